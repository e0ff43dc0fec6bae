#pragma once
// The application object. It gives every window the form font and Qt's own texts in
// Russian, and an exception that escapes an event handler is shown in the error message
// box and the program goes on, with a dialog that was open staying open.

#include <QApplication>
#include <exception>
#include <utility>

namespace controls {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows what escaped a handler: the text of the exception in the error message box.
    static void showException(const std::exception& error);
};

// An event handler as the program connects it: a failure that escapes it is shown in the
// error message box right here, as the application's default handler does. Catching it
// before it unwinds through Qt's own frames matters: they are not written for exceptions,
// and would leak or skip their clean-up on the way to notify().
template <class Handler> auto guarded(Handler handler) {
    return [handler = std::move(handler)]() {
        try {
            handler();
        } catch (const std::exception& error) {
            Application::showException(error);
        }
    };
}

} // namespace controls

#pragma once
// The application object. An exception that escapes an event handler is shown in the
// error message box and the program goes on, with a dialog that was open staying open.

#include <QApplication>
#include <exception>

namespace controls {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows what escaped a handler: the text of the exception in the error message box.
    static void showException(const std::exception& error);
};

} // namespace controls

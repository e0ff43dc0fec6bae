#pragma once
// Input for widget tests, delivered the way the window system delivers it: keys to the
// window, which routes them to its focus widget (through focus proxies, popups and
// shortcuts), mouse events at a point of the window. QTest::keyClicks cannot type
// Cyrillic, so text goes one character at a time with its own text.

#include <QApplication>
#include <QPointer>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <memory>

namespace guitest {

inline QWindow* windowOf(QWidget* widget) {
    return widget->window()->windowHandle();
}

// Shows a top-level widget and waits until it has the keyboard.
inline bool showActive(QWidget* window) {
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// The key code a keyboard would report for a character.
inline Qt::Key keyFor(QChar c) {
    if (c == u' ')
        return Qt::Key_Space;
    return Qt::Key(c.toUpper().unicode());
}

// The text X11 attaches to a key that types no printable character.
inline QString textFor(Qt::Key key, Qt::KeyboardModifiers mods) {
    if ((mods & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(key - Qt::Key_A + 1));
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QStringLiteral("\r");
    case Qt::Key_Backspace: return QStringLiteral("\b");
    case Qt::Key_Tab: return QStringLiteral("\t");
    case Qt::Key_Escape: return QStringLiteral("\x1b");
    case Qt::Key_Delete: return QStringLiteral("\x7f");
    case Qt::Key_Space: return QStringLiteral(" ");
    default: return QString();
    }
}

// Presses and releases key in the window of widget, which routes it to its focus widget.
inline void key(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::sendKeyEvent(QTest::Click, windowOf(widget), key, textFor(key, mods), mods);
}

// Types text in the window of widget, one character at a time.
inline void type(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        const Qt::KeyboardModifiers mods = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        QTest::sendKeyEvent(QTest::Click, windowOf(widget), keyFor(c), QString(c), mods);
    }
}

inline QPoint inWindow(QWidget* widget, QPoint pos) {
    return widget->mapTo(widget->window(), pos);
}

inline void mouse(QTest::MouseAction action, QWidget* widget, QPoint pos,
                  Qt::KeyboardModifiers mods = Qt::NoModifier,
                  Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseEvent(action, windowOf(widget), button, mods, inWindow(widget, pos));
}

// A move with the left button held, as in a drag.
inline void drag(QWidget* widget, QPoint to) {
    QTest::mouseMove(windowOf(widget), inWindow(widget, to));
}

// Turns the wheel over widget by notches (positive: away from the user, up).
inline void wheel(QWidget* widget, QPoint pos, int notches) {
    QWheelEvent event(pos, widget->mapToGlobal(pos), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// Turns the wheel with the pointer over pos of widget, delivered to its window as the window
// system delivers it: the window finds the control under the pointer, which takes the
// focus if its policy says so, and an ignored turn goes on to the control's parents.
// (A wheel event sent straight to a widget takes none of these steps.)
inline void wheelAt(QWidget* widget, QPoint pos, int notches,
                    Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPoint at = inWindow(widget, pos);
    QWheelEvent event(at, widget->window()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, mods, Qt::NoScrollPhase, false);
    // Handed to the application object as Qt Test hands over its key events: sendEvent
    // would mark the event as the program's own.
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(windowOf(widget), &event);
}

// Lets happen whatever the program has left for the event loop to do at once: a timer of
// no delay started now fires after every one started before it, and so does a box or a
// click queued that way. What a test then finds has already happened, or never will.
inline bool settle() {
    auto fired = std::make_shared<bool>(false);
    QTimer::singleShot(0, qApp, [fired] { *fired = true; });
    return QTest::qWaitFor([fired] { return *fired; });
}

// Acts on every modal window that opens while it lives, as soon as the window is active,
// from inside the window's own event loop. Set it up before the action that opens one.
class OnModal {
public:
    explicit OnModal(std::function<void(QWidget*)> act) : act_(std::move(act)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }
    // How many modal windows were handled.
    int count() const { return count_; }
    bool done() const { return count_ > 0; }

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == last_ || !modal->isActiveWindow())
            return;
        last_ = modal;
        ++count_;
        // Acted on outside this timer's own handler, which Qt does not run again while it
        // is running: the action may open another modal window that needs handling.
        QTimer::singleShot(0, modal, [this, modal] { act_(modal); });
    }

    std::function<void(QWidget*)> act_;
    QTimer timer_;
    QPointer<QWidget> last_;
    int count_ = 0;
};

} // namespace guitest

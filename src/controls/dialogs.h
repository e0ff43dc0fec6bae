#pragma once
// The program's two message windows. In both the text can be selected with the mouse, and
// Ctrl+C copies the selection, or else the whole message as a Windows message box copies
// its own: the title, the text and the buttons between lines of dashes.

#include <QRect>
#include <QString>
#include <functional>

class QWidget;

namespace controls {

// The one-line message dialog: modal, captioned with the application title, no icon, the
// text unchanged and word-wrapped to at most half the screen's width, one "OK" button
// that Enter, Escape and the close box all press; centred on the screen.
void showMessage(const QString& text);
// A piece of outside text to quote in such a message (what the user searched for, say),
// shortened at its end with "…" where the message would be wider than its box: a word too
// long to wrap would otherwise be cut off, and what follows it with it. rest: the other
// characters of the message, whose width the line also needs.
QString fitForMessage(const QString& piece, const QString& rest);

// The error message box: the system message box with the application title, the stop
// icon, one OK button, and the text with a period appended (see withPeriod).
void showErrorBox(const QString& text);

// The text with "." appended, unless it is empty or its last character's code is at most
// that of ".".
QString withPeriod(const QString& text);

// Moves window so that its frame stands in the middle of area (the desktop, or the frame
// of the window that owns it); an edge that would fall left of or above 0 becomes 0.
void centreWindow(QWidget* window, const QRect& area);

// Centres window on area() the first time it is shown, by its frame. Where the frame is
// not known before the window is mapped (X11), that of framedLike (a window the window
// manager frames alike, such as the owner) stands in for it; when the window first becomes
// active, and the window manager has framed it, it is centred once more for its own frame
// if that is another. Later showings are left alone.
void centreAtFirstShowing(QWidget* window, std::function<QRect()> area,
                          QWidget* framedLike = nullptr);

} // namespace controls

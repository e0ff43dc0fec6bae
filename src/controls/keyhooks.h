#pragma once
// Two keyboard rules the classic forms had and Qt widgets lack.

#include <QAbstractButton>
#include <QKeyEvent>
#include <QList>
#include <QPushButton>
#include <QWidget>
#include <functional>

namespace controls {

using KeyPressHandler = std::function<void(QChar& key)>;

// Runs handler for every key press that produces a character in field (letters, digits,
// space, punctuation, Backspace, control characters such as Ctrl+C), before the field
// acts on it. Keys that produce no character (Delete, arrows, Home, End, function keys,
// Tab) do not run it. A handler that sets the character to a null QChar swallows the key.
// For an editable combo box pass the combo box, which receives its line edit's keys.
void setKeyPressHandler(QWidget* field, KeyPressHandler handler);

// The default button: Enter without Shift, Ctrl or Alt in any of fields clicks button
// when it is enabled, and the key goes no further (no key-press handler sees it, whichever
// of the two was set first). An editable combo box with its list dropped down leaves
// Enter to the list, which closes.
void setDefaultButton(QAbstractButton* button, const QList<QWidget*>& fields);

// Lets Enter without Shift, Ctrl or Alt click each of buttons while it has the focus, as
// Space already does. Outside a dialog Qt's push buttons ignore Enter unless they are told
// to take it.
void setEnterClicksFocusedButton(const QList<QPushButton*>& buttons);

// The character a key press types, as the classic platform reported it: Backspace "\b",
// Enter "\r", Escape "\x1b", Ctrl+letter the control character (Ctrl+C "\x03") whatever
// text the window system attached, a null QChar for keys that type nothing (Delete,
// arrows, Home, End, function keys, modifiers alone).
QChar typedCharacter(const QKeyEvent* event);

} // namespace controls

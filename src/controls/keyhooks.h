#pragma once
// Two keyboard rules the classic forms had and Qt widgets lack.

#include <QAbstractButton>
#include <QList>
#include <QWidget>
#include <functional>

namespace controls {

using KeyPressHandler = std::function<void(QChar& key)>;

// Runs handler for every key press that produces a character in field (letters, digits,
// space, punctuation, Backspace, control characters such as Ctrl+C), before the field
// acts on it. Keys that produce no character (Delete, arrows, Home, End, function keys)
// do not run it.
void setKeyPressHandler(QWidget* field, KeyPressHandler handler);

// The default button: Enter without Shift, Ctrl or Alt in any of fields clicks button,
// and the key goes no further (no key-press handler sees it).
void setDefaultButton(QAbstractButton* button, const QList<QWidget*>& fields);

} // namespace controls

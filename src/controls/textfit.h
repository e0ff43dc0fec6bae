#pragma once
// How large a single-line edit must be to show a text whole, without scrolling it.

#include <QSize>
#include <QString>

class QLineEdit;

namespace controls {

// The text, the frame on each side, the edit's own inner margins and text margins, and
// the caret. (An edit's size hint asks for more: room for icons and a minimum width.)
QSize sizeToShow(const QLineEdit* edit, const QString& text);

} // namespace controls

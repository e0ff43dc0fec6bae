#pragma once
// A one-line field never holds a line break: text pasted, dropped or set with several lines
// keeps only what stands before the first break, as a classic one-line edit keeps it.

class QLineEdit;

namespace controls {

void keepOnOneLine(QLineEdit* edit);

} // namespace controls

#pragma once
// When a field counts as left. The classic controls checked their text only when the focus
// moved to another control of the same window, not when another window or a menu took the
// keyboard for a while and gave it back.

#include <Qt>

namespace controls {

inline bool isTemporaryFocusChange(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
           reason == Qt::MenuBarFocusReason;
}

} // namespace controls

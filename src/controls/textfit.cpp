/*
 * Adds up a line edit's size from its current style, font and text margins, so a result goes stale
 * when any of these change.
 */
#include "controls/textfit.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>

namespace controls {

QSize sizeToShow(const QLineEdit* edit, const QString& text) {
    const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    const QMargins margins = edit->textMargins();
    constexpr int innerWidth = 2;  // what QLineEdit keeps free left and right
    constexpr int innerHeight = 1; // and above and below
    constexpr int caret = 1;
    const QFontMetrics metrics = edit->fontMetrics();
    // With a frame of 2, no text margins and a text 50 wide and 16 high: 50+4+4+1 = 59 by 16+4+2 =
    // 22.
    return {metrics.horizontalAdvance(text) + 2 * frame + 2 * innerWidth + margins.left() +
                margins.right() + caret,
            metrics.height() + 2 * frame + 2 * innerHeight + margins.top() + margins.bottom()};
}

} // namespace controls

#include "controls/memo.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QWheelEvent>

namespace controls {

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Break at spaces, and inside a word only when it is wider than the memo.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
}

void Memo::keyPressEvent(QKeyEvent* event) {
    // The classic memo started a new line for Shift+Enter and Ctrl+Enter as for Enter. Qt
    // would insert a line separator inside the paragraph for Shift+Enter, a character the
    // catalog's code page lacks, and nothing at all for Ctrl+Enter.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    constexpr Qt::KeyboardModifiers kDropped = Qt::ShiftModifier | Qt::ControlModifier;
    if (enter && (event->modifiers() & kDropped)) {
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~kDropped, event->text(),
                        event->isAutoRepeat(), event->count());
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void Memo::wheelEvent(QWheelEvent* event) {
    // The classic platform sent the wheel to the focused control only.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QPlainTextEdit::wheelEvent(event);
}

qreal Memo::textWidth() const {
    // Before the memo is first shown its viewport has not been fitted to it yet; the
    // vertical scroll bar is always there, so the width it will have is known.
    int width = viewport()->width();
    if (testAttribute(Qt::WA_PendingResizeEvent))
        width = contentsRect().width() - verticalScrollBar()->sizeHint().width();
    return qMax<qreal>(1, width - 2 * document()->documentMargin());
}

QStringList Memo::displayLines() const {
    QStringList lines;
    if (document()->isEmpty())
        return lines;
    const qreal width = textWidth();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        // A block's own layout is what the user sees once it has been laid out at the
        // memo's width; before the memo is shown it may have been laid out at no width.
        const QTextLayout* shown = block.layout();
        if (shown && shown->lineCount() > 0 && qFuzzyCompare(shown->lineAt(0).width(), width)) {
            for (int i = 0; i < shown->lineCount(); ++i) {
                const QTextLine line = shown->lineAt(i);
                lines << text.mid(line.textStart(), line.textLength());
            }
            continue;
        }
        // Not laid out yet: lay it out as the memo will, with the block's font and the
        // document's wrapping at the width of the text area.
        QTextLayout layout(text, block.charFormat().font().resolve(document()->defaultFont()));
        layout.setTextOption(document()->defaultTextOption());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << text.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return lines;
}

} // namespace controls

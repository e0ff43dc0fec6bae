#pragma once
// The note field: a multi-line edit that wraps long lines at its width; Enter starts a new
// line and Tab leaves it.

#include <QPlainTextEdit>
#include <QStringList>

namespace controls {

class Memo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit Memo(QWidget* parent = nullptr);

    // The lines as the memo displays them, in order: a long line that wraps counts as
    // several, each keeping the spaces at which it was broken. An empty memo has no lines;
    // otherwise a text that ends with a line break ends with an empty line, which the
    // caller may drop (the classic memo's line list did not count it). Correct also
    // before the memo is first shown.
    QStringList displayLines() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    qreal textWidth() const;
};

} // namespace controls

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

    // The lines as the memo displays them: a long line that wraps counts as several.
    QStringList displayLines() const;
};

} // namespace controls

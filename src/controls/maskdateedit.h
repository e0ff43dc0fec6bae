#pragma once
// The date-given field: three digit pairs with the user's date separator, day and month
// optional, year required. Its text always has eight characters, a space in every
// unfilled position.

#include <QLineEdit>

namespace controls {

class MaskDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MaskDateEdit(QChar separator, QWidget* parent = nullptr);

    // The eight-character text: separators in place, a space for every unfilled position.
    QString maskedText() const;
    // Sets the field from a stored text: aligned on its two separators, each part brought
    // back to two positions by empty positions in front, remaining spaces left empty.
    void setFromStored(const QString& stored);
    // Every position unfilled.
    void clearPositions();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace controls

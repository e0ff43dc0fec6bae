#pragma once
// The date-given field: three digit pairs with the user's date separator, day and month
// optional, year required, "_" shown in every unfilled position. Its text always has
// eight characters, a space in every unfilled position. Leaving the field after changing
// it while a year digit is missing shows an error and keeps the focus (an empty field is
// no date and is accepted); Escape restores the text it had on entry.

#include <QLineEdit>
#include <QPointer>

namespace controls {

class MaskDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MaskDateEdit(QChar separator, QWidget* parent = nullptr);

    // The eight-character text: separators in place, a space for every unfilled position.
    QString maskedText() const;
    // Sets the field from a stored text: aligned on its two separators (whatever they are:
    // the catalog may come from a PC with other regional settings), each part brought back
    // to two positions by empty positions in front, remaining spaces left empty, and shown
    // with the user's separator.
    void setFromStored(const QString& stored);
    // The text a record takes from the field: the masked text, or, while the field has not
    // been edited since setFromStored, the stored text itself when the field could not show
    // all of it (no two separators, more than two digits in a part).
    QString textToStore() const;
    // Every position unfilled.
    void clearPositions();
    // The check made on leaving the field, for a command that takes the date without the
    // field being left (Enter clicks the default button): when the field was changed and
    // a year digit is missing, shows the error, puts the focus in the field and returns
    // false.
    bool validateEdit();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Both year digits, or no digit at all.
    bool isAcceptable() const;
    void reportIncompleteDate();

    QChar separator_;
    QString enteredText_;          // the text when the field got the focus, for Escape
    QString stored_;               // the text setFromStored was given
    bool storedIsShown_ = true;    // the field reproduces stored_, separators aside
    bool untouched_ = true;        // not edited by the user since set by the program
    bool untouchedAtEntry_ = true; // untouched_ when the field got the focus, for Escape
    bool refocusing_ = false;      // taking the focus back after a failed check
    bool away_ = false;            // another window or a menu has the keyboard for a while
    bool errorPending_ = false;    // the error box is on its way
    QPointer<QObject> clickEater_; // swallows the click that tried to leave the field
};

} // namespace controls

#include "controls/maskdateedit.h"

#include "controls/dialogs.h"
#include "controls/focus.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace controls {

namespace {

// An unfilled position: shown as "_", so that the six places can be seen, and stored as a
// space.
const QChar kShownBlank = u'_';
const QChar kStoredBlank = u' ';

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Right-aligns one part of a stored date in its two positions: empty positions go in
// front, and anything that is not a digit becomes an empty position.
QString twoPositions(QString part) {
    if (part.size() > 2)
        part = part.right(2);
    part = part.rightJustified(2, kShownBlank);
    for (QChar& c : part) {
        if (!isDigit(c))
            c = kShownBlank;
    }
    return part;
}

// A stored text without the spaces that reading a catalog line trims.
QString withoutOuterSpaces(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin] == kStoredBlank)
        ++begin;
    while (end > begin && text[end - 1] == kStoredBlank)
        --end;
    return text.mid(begin, end - begin);
}

// Swallows the mouse press that tried to take the focus away from an incomplete date,
// and its release: the click is lost, as it was on the classic platform, instead of
// pressing a button or selecting a row while the focus is back in the field.
class ClickEater : public QObject {
public:
    explicit ClickEater(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: return true;
        case QEvent::MouseButtonRelease:
            // Deleted later: the filter list is being walked right now.
            qApp->removeEventFilter(this);
            deleteLater();
            return true;
        default: return false;
        }
    }
};

} // namespace

MaskDateEdit::MaskDateEdit(QChar separator, QWidget* parent)
    : QLineEdit(parent), separator_(separator) {
    // In Qt "0" is an optional digit and "9" a required one. The separator is escaped in
    // case it is a character with a meaning of its own in a mask.
    const QString sep = QStringLiteral("\\") + separator;
    setInputMask(QStringLiteral("00") + sep + QStringLiteral("00") + sep + QStringLiteral("99;") +
                 kShownBlank);
    enteredText_ = displayText();
    // Only the user's edits count: the program's own setText does not emit this.
    connect(this, &QLineEdit::textEdited, this, [this] { untouched_ = false; });
}

QString MaskDateEdit::maskedText() const {
    // The display keeps every position; text() would drop the unfilled ones.
    QString text = displayText();
    text.replace(kShownBlank, kStoredBlank);
    return text;
}

bool MaskDateEdit::isAcceptable() const {
    // A date with both year digits, or no date at all: a date given may be taken back.
    if (hasAcceptableInput())
        return true;
    for (QChar c : displayText())
        if (c >= u'0' && c <= u'9')
            return false;
    return true;
}

bool MaskDateEdit::validateEdit() {
    if (!isModified() || isAcceptable())
        return true;
    refocusing_ = !hasFocus();
    setFocus(Qt::OtherFocusReason);
    refocusing_ = false;
    reportIncompleteDate();
    return false;
}

void MaskDateEdit::setFromStored(const QString& stored) {
    // The separators are the two characters that are neither digits nor spaces, wherever
    // they stand: a catalog written under other regional settings, or on another PC, has
    // other ones than the user's, and splitting on the user's would shift the digits.
    QList<qsizetype> marks;
    for (qsizetype i = 0; i < stored.size(); ++i)
        if (!isDigit(stored[i]) && stored[i] != kStoredBlank)
            marks << i;
    QString parts[3];
    QString withOurSeparators = stored;
    if (marks.size() == 2) {
        parts[0] = stored.left(marks[0]);
        parts[1] = stored.mid(marks[0] + 1, marks[1] - marks[0] - 1);
        parts[2] = stored.mid(marks[1] + 1);
        withOurSeparators[marks[0]] = separator_;
        withOurSeparators[marks[1]] = separator_;
    } else {
        // No date the field can hold: shown as best it reads, split on the user's separator.
        int part = 0;
        for (QChar c : stored) {
            if (c == separator_ && part < 2)
                ++part;
            else
                parts[part] += c;
        }
    }
    setText(twoPositions(parts[0]) + separator_ + twoPositions(parts[1]) + separator_ +
            twoPositions(parts[2]));
    // What the field cannot show must not be lost by a Change of another field.
    const QString expected = withoutOuterSpaces(withOurSeparators);
    stored_ = stored;
    storedIsShown_ = expected.isEmpty() || withoutOuterSpaces(maskedText()) == expected;
    untouched_ = true;
}

QString MaskDateEdit::textToStore() const {
    return untouched_ && !storedIsShown_ ? stored_ : maskedText();
}

void MaskDateEdit::clearPositions() {
    setText(QString());
    stored_.clear();
    storedIsShown_ = true;
    untouched_ = true;
}

void MaskDateEdit::focusInEvent(QFocusEvent* event) {
    // Coming back from the error box, a menu or another window is not a new entry: Escape
    // must still restore what the field held before the user first came in.
    const bool returning = refocusing_ || (away_ && isTemporaryFocusChange(event->reason()));
    refocusing_ = false;
    away_ = false;
    if (!returning) {
        enteredText_ = displayText();
        untouchedAtEntry_ = untouched_;
        setModified(false);
    }
    QLineEdit::focusInEvent(event);
}

void MaskDateEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (isTemporaryFocusChange(event->reason())) {
        away_ = true;
        return;
    }
    away_ = false;
    if (!isModified() || isAcceptable() || !isVisible() || !isEnabled())
        return;

    // Take the focus back at once, while the focus change is still under way, so that the
    // widget that was about to get it never acts with the focus. Qt allows this: the
    // pending focus-in of the other widget is dropped. The box itself waits for the
    // event loop, outside the focus change.
    if (event->reason() == Qt::MouseFocusReason && !clickEater_)
        clickEater_ = new ClickEater(this);
    refocusing_ = true;
    setFocus(Qt::OtherFocusReason);
    refocusing_ = false;
    if (!errorPending_) {
        errorPending_ = true;
        QTimer::singleShot(0, this, &MaskDateEdit::reportIncompleteDate);
    }
}

void MaskDateEdit::reportIncompleteDate() {
    errorPending_ = false;
    // A release that has not come yet will go to the box, not to the main window.
    delete clickEater_;
    QApplication::beep();
    showErrorBox(QStringLiteral("Invalid input value.  Use escape key to abandon changes"));
}

void MaskDateEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && isModified()) {
        setText(enteredText_);
        untouched_ = untouchedAtEntry_;
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace controls

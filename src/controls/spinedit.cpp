#include "controls/spinedit.h"

#include "controls/focus.h"
#include "controls/keyhooks.h"
#include "regional/regional.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>
#include <algorithm>
#include <optional>

namespace controls {

namespace {

// The text as a whole number with an optional sign, or nothing when it is not one.
// Overlong numbers saturate: all that matters of them is that they lie beyond the range.
std::optional<long long> wholeNumber(const QString& text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
        value = qMin(value * 10 + (text[i].unicode() - u'0'), 1'000'000LL);
    }
    return negative ? -value : value;
}

// Enter is the one control character refused ("\r"; Ctrl+J's "\n" is not Enter).
bool isAcceptedCharacter(QChar c) {
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' ||
           c == regional::decimalSeparator() || (c.unicode() < 0x20 && c != u'\r');
}

} // namespace

SpinEdit::SpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    lineEdit()->setMaxLength(999);
    lineEdit()->setText(QStringLiteral("1"));
    // The wheel acts on the focused control only (wheelEvent), so it must not take the focus.
    setFocusPolicy(Qt::StrongFocus);
}

QString SpinEdit::text() const {
    return lineEdit()->text();
}

void SpinEdit::setText(const QString& text) {
    lineEdit()->setText(text);
}

void SpinEdit::stepBy(int steps) {
    // A text that is not a number steps from the minimum, as the classic control did.
    const long long from = wholeNumber(text()).value_or(minimum());
    setText(QString::number(std::clamp<long long>(from + steps, minimum(), maximum())));
    selectAll();
}

void SpinEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // Steps by the base class, which calls stepBy; these keys type nothing. The classic
        // control stepped by 1 whatever the modifiers; Qt's would step by 10 with Ctrl.
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ControlModifier,
                        event->text(), event->isAutoRepeat(), event->count());
        QAbstractSpinBox::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // The classic control had no page step.
        event->accept();
        return;
    default: break;
    }
    QChar typed = typedCharacter(event);
    if (typed.isNull()) {
        QAbstractSpinBox::keyPressEvent(event);
        return;
    }
    if (!isAcceptedCharacter(typed)) {
        // Accepted, so that a refused Enter does not travel on to the window's buttons.
        QApplication::beep();
        event->accept();
        return;
    }
    if (onKeyPress) {
        onKeyPress(typed);
        if (typed.isNull()) {
            event->accept();
            return;
        }
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void SpinEdit::wheelEvent(QWheelEvent* event) {
    // The classic platform sent the wheel to the focused control only, and stepped by 1
    // per notch with Ctrl as without.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QWheelEvent plain(event->position(), event->globalPosition(), event->pixelDelta(),
                      event->angleDelta(), event->buttons(),
                      event->modifiers() & ~Qt::ControlModifier, event->phase(), event->inverted(),
                      event->source());
    QAbstractSpinBox::wheelEvent(&plain);
    event->setAccepted(plain.isAccepted());
}

void SpinEdit::focusOutEvent(QFocusEvent* event) {
    // Only numbers out of range change; any other text is left for the reader to judge.
    const auto number = wholeNumber(text());
    if (number && !isTemporaryFocusChange(event->reason())) {
        if (*number < minimum())
            setText(QString::number(minimum()));
        else if (*number > maximum())
            setText(QString::number(maximum()));
    }
    QAbstractSpinBox::focusOutEvent(event);
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const {
    // Both ways always: stepping also brings an out-of-range text back into range.
    return StepUpEnabled | StepDownEnabled;
}

QValidator::State SpinEdit::validate(QString& input, int& pos) const {
    // Keys are filtered as they are typed; a pasted text is taken as it is.
    Q_UNUSED(input);
    Q_UNUSED(pos);
    return QValidator::Acceptable;
}

} // namespace controls

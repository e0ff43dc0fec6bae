#include "controls/keyhooks.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPointer>

namespace controls {

namespace {

bool isEnterKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// Enter counts only without Shift, Ctrl and Alt (the keypad's own flag does not matter).
bool isPlainEnter(const QKeyEvent* event) {
    return isEnterKey(event) &&
           !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

// A push button told to take Enter clicks on it whatever the modifiers; the rule is Enter
// alone, so Enter with a modifier is dropped before the button sees it.
class PlainEnterOnly : public QObject {
public:
    explicit PlainEnterOnly(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        return isEnterKey(key) && !isPlainEnter(key);
    }
};

// Both rules of one field live in one filter, so that their order does not depend on the
// order in which they were installed: the default button sees Enter first.
class FieldKeys : public QObject {
    Q_OBJECT
public:
    explicit FieldKeys(QWidget* field) : QObject(field) { field->installEventFilter(this); }

    static FieldKeys* of(QWidget* field) {
        if (auto* keys = field->findChild<FieldKeys*>(QString(), Qt::FindDirectChildrenOnly))
            return keys;
        return new FieldKeys(field);
    }

    KeyPressHandler handler;
    QPointer<QAbstractButton> defaultButton;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (defaultButton && isPlainEnter(key) && !listIsOpen(watched)) {
            if (defaultButton->isEnabled())
                defaultButton->click();
            return true;
        }
        if (handler) {
            QChar typed = typedCharacter(key);
            if (!typed.isNull()) {
                handler(typed);
                if (typed.isNull())
                    return true;
            }
        }
        return false;
    }

private:
    // While a combo box's list is dropped down its keys go to the list; this only guards
    // against a key sent to the combo box itself meanwhile.
    static bool listIsOpen(QObject* watched) {
        auto* combo = qobject_cast<QComboBox*>(watched);
        return combo && combo->view() && combo->view()->isVisible();
    }
};

} // namespace

void setKeyPressHandler(QWidget* field, KeyPressHandler handler) {
    FieldKeys::of(field)->handler = std::move(handler);
}

void setDefaultButton(QAbstractButton* button, const QList<QWidget*>& fields) {
    for (QWidget* field : fields)
        FieldKeys::of(field)->defaultButton = button;
}

void setEnterClicksFocusedButton(const QList<QPushButton*>& buttons) {
    for (QPushButton* button : buttons) {
        button->setAutoDefault(true);
        button->installEventFilter(new PlainEnterOnly(button));
    }
}

QChar typedCharacter(const QKeyEvent* event) {
    switch (event->key()) {
    // X11 attaches "\x7f" to Delete; the classic platform typed nothing for it. Tab moves
    // the focus and types nothing either.
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return {};
    case Qt::Key_Return:
    case Qt::Key_Enter: return u'\r';
    case Qt::Key_Backspace: return u'\b';
    case Qt::Key_Escape: return QChar(0x1b);
    default: break;
    }
    // Ctrl+letter is a control character on every platform the program knew, but some
    // window systems (and synthetic events) attach the plain letter. Ctrl+Alt is AltGr.
    const Qt::KeyboardModifiers mods = event->modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && event->key() >= Qt::Key_A &&
        event->key() <= Qt::Key_Z)
        return QChar(event->key() - Qt::Key_A + 1);
    if (event->text().isEmpty())
        return {};
    return event->text().front();
}

} // namespace controls

#include "keyhooks.moc"

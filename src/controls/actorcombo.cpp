#include "controls/actorcombo.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QWheelEvent>
#include <algorithm>
#include <iterator>
#include <vector>

namespace controls {

namespace {

// What the user sees in a combo box's edit: its text, cursor and selection, to put back
// where the combo box replaced the text from its list.
class EditState {
public:
    explicit EditState(const QLineEdit* edit)
        : text_(edit->text()), cursor_(edit->cursorPosition()),
          selectionStart_(edit->selectionStart()), selectionLength_(edit->selectionLength()) {}

    const QString& text() const { return text_; }

    void restore(QLineEdit* edit) const {
        if (edit->text() != text_)
            edit->setText(text_);
        restoreCursor(edit);
    }

    // The same as an edit of the text `from`, which the user can undo as their own (setting
    // the text anew would leave nothing to undo).
    void restoreUndoably(QLineEdit* edit, const QString& from) const {
        const QSignalBlocker blocker(edit); // no completion, no second following
        edit->setText(from);
        edit->selectAll();
        edit->insert(text_);
        restoreCursor(edit);
    }

private:
    void restoreCursor(QLineEdit* edit) const {
        if (selectionStart_ >= 0 && selectionLength_ > 0) {
            const bool cursorAtStart = cursor_ == selectionStart_;
            edit->setSelection(cursorAtStart ? selectionStart_ + selectionLength_ : selectionStart_,
                               cursorAtStart ? -selectionLength_ : selectionLength_);
        } else {
            edit->setCursorPosition(cursor_);
        }
    }

    QString text_;
    int cursor_;
    int selectionStart_;
    int selectionLength_;
};

} // namespace

ActorCombo::ActorCombo(QWidget* parent) : QComboBox(parent), collator_(QLocale::system()) {
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    // The items are plain texts: a list of strings holds them in a fraction of the memory
    // that the combo box's default item objects take, which for a catalog of thousands of
    // actors is most of what the window uses.
    setModel(new QStringListModel(this));
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    if (!completer())
        setCompleter(new QCompleter(model(), this));
    completer()->setCompletionMode(QCompleter::InlineCompletion);
    completer()->setCaseSensitivity(Qt::CaseInsensitive);
    // The line edit has already put the completion behind the typed letters, keeping their
    // case; this runs after it and shows the item as the list spells it.
    connect(completer(), qOverload<const QString&>(&QCompleter::highlighted), this,
            &ActorCombo::showCompletion);
    connect(lineEdit(), &QLineEdit::textChanged, this, &ActorCombo::followText);
    setEditText(QString());
    // The wheel acts on the focused control only (wheelEvent), so it must not take the focus.
    setFocusPolicy(Qt::StrongFocus);
    view()->installEventFilter(this);
}

bool ActorCombo::eventFilter(QObject* watched, QEvent* event) {
    if (watched != view() || currentIndex() >= 0)
        return QComboBox::eventFilter(watched, event);
    // The list opened over a text of the user's own, which no item is.
    switch (event->type()) {
    case QEvent::FocusIn:
        // An item view that gets the focus makes its first item current; here the user's
        // text stays current, and Down moves to the first item.
        static_cast<QObject*>(view())->event(event);
        view()->selectionModel()->clear();
        return true;
    case QEvent::KeyPress: {
        // Enter with no item chosen closes the list and leaves the text; Qt's list would
        // stay open.
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !view()->currentIndex().isValid()) {
            hidePopup();
            return true;
        }
        break;
    }
    default: break;
    }
    return QComboBox::eventFilter(watched, event);
}

void ActorCombo::wheelEvent(QWheelEvent* event) {
    // The classic platform sent the wheel to the focused control only: turning it over
    // another field must not change the actor unseen.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void ActorCombo::followText() {
    // The current item is the one the field shows, or none for a text of the user's own:
    // the list opens on it, Enter in the open list takes it, and Down steps from it.
    const EditState shown(lineEdit());
    const int item = shown.text().isEmpty()
                         ? -1
                         : findText(shown.text(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (following_ || item == currentIndex())
        return;
    following_ = true;
    const int before = currentIndex();
    {
        const QSignalBlocker blocker(this);
        setCurrentIndex(item);
    }
    // No item at all would have emptied the field. The text was the item's until the user
    // changed it: that change stays theirs to undo.
    if (before >= 0 && item < 0)
        shown.restoreUndoably(lineEdit(), itemText(before));
    else
        shown.restore(lineEdit());
    following_ = false;
}

void ActorCombo::showCompletion(const QString& item) {
    QLineEdit* edit = lineEdit();
    const int typed = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    if (edit->text() != item)
        edit->setText(item);
    // Cursor after the typed letters, the rest selected, so the next letter replaces it.
    edit->setSelection(int(item.size()), typed - int(item.size()));
}

template <class Change> void ActorCombo::keepingEditText(Change change) {
    // A combo box fills its edit text from the current item when the list changes under
    // it (the first item into an empty list becomes current); the user's text wins here.
    const EditState shown(lineEdit());
    const bool hadCurrent = currentIndex() >= 0;
    const QString currentItem = hadCurrent ? itemText(currentIndex()) : QString();

    const QSignalBlocker blocker(this);
    change();
    setCurrentIndex(hadCurrent ? findText(currentItem, Qt::MatchExactly | Qt::MatchCaseSensitive)
                               : -1);
    shown.restore(lineEdit());
}

void ActorCombo::insertSorted(const QString& actor) {
    // After any equal items, so that items keep the order in which they came.
    int low = 0;
    int high = count();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (collator_.compare(itemText(middle), actor) <= 0)
            low = middle + 1;
        else
            high = middle;
    }
    keepingEditText([&] { insertItem(low, actor); });
}

void ActorCombo::insertSorted(QStringList actors) {
    if (actors.isEmpty())
        return;
    // The items are sorted already: sort the new ones and merge the two runs, then
    // replace the list once, by the merged one itself rather than a copy of it. Inserting
    // items one by one would move the list's tail for every item. Comparing strings
    // directly costs less here than building sort keys.
    const auto before = [this](const QString& a, const QString& b) {
        return collator_.compare(a, b) < 0;
    };
    std::stable_sort(actors.begin(), actors.end(), before);
    const QStringList items = static_cast<const QStringListModel*>(model())->stringList();
    QStringList sorted;
    sorted.reserve(items.size() + actors.size());
    // Equal items keep the order in which they came: the old ones first.
    std::merge(items.cbegin(), items.cend(), actors.cbegin(), actors.cend(),
               std::back_inserter(sorted), before);
    actors = QStringList(); // the texts live on in sorted; only the list goes

    keepingEditText([&] { static_cast<QStringListModel*>(model())->setStringList(sorted); });
}

} // namespace controls

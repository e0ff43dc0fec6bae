#include "controls/actorcombo.h"

#include <QCompleter>
#include <QLineEdit>
#include <QSignalBlocker>
#include <algorithm>
#include <iterator>
#include <vector>

namespace controls {

ActorCombo::ActorCombo(QWidget* parent) : QComboBox(parent), collator_(QLocale::system()) {
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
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
    setEditText(QString());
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
    QLineEdit* edit = lineEdit();
    const QString text = edit->text();
    const int cursor = edit->cursorPosition();
    const int selectionStart = edit->selectionStart();
    const int selectionLength = edit->selectionLength();
    const bool hadCurrent = currentIndex() >= 0;
    const QString currentItem = hadCurrent ? itemText(currentIndex()) : QString();

    const QSignalBlocker blocker(this);
    change();
    setCurrentIndex(hadCurrent ? findText(currentItem, Qt::MatchExactly | Qt::MatchCaseSensitive)
                               : -1);
    if (edit->text() != text)
        edit->setText(text);
    if (selectionStart >= 0 && selectionLength > 0) {
        const bool cursorAtStart = cursor == selectionStart;
        edit->setSelection(cursorAtStart ? selectionStart + selectionLength : selectionStart,
                           cursorAtStart ? -selectionLength : selectionLength);
    } else {
        edit->setCursorPosition(cursor);
    }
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

void ActorCombo::insertSorted(const QStringList& actors) {
    if (actors.isEmpty())
        return;
    // The items are sorted already: sort the new ones and merge the two runs, then
    // rebuild the list once. Inserting items one by one would move the list's tail for
    // every item. Comparing strings directly costs less here than building sort keys.
    const auto before = [this](const QString& a, const QString& b) {
        return collator_.compare(a, b) < 0;
    };
    QStringList added = actors;
    std::stable_sort(added.begin(), added.end(), before);
    QStringList items;
    items.reserve(count());
    for (int i = 0; i < count(); ++i)
        items << itemText(i);
    QStringList sorted;
    sorted.reserve(items.size() + added.size());
    // Equal items keep the order in which they came: the old ones first.
    std::merge(items.cbegin(), items.cend(), added.cbegin(), added.cend(),
               std::back_inserter(sorted), before);

    keepingEditText([&] {
        clear();
        insertItems(0, sorted);
    });
}

} // namespace controls

#include "controls/actorcombo.h"

#include <QCompleter>
#include <QLineEdit>
#include <QSignalBlocker>
#include <algorithm>
#include <numeric>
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
    QStringList all;
    all.reserve(count() + actors.size());
    for (int i = 0; i < count(); ++i)
        all << itemText(i);
    all += actors;

    // One sort over collation keys, then one rebuild of the list: inserting items one by
    // one would move the list's tail for every item.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(all.size());
    for (const QString& actor : std::as_const(all))
        keys.push_back(collator_.sortKey(actor));
    std::vector<qsizetype> order(all.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return keys[a].compare(keys[b]) < 0; });
    QStringList sorted;
    sorted.reserve(all.size());
    for (qsizetype i : order)
        sorted << all[i];

    keepingEditText([&] {
        clear();
        insertItems(0, sorted);
    });
}

} // namespace controls

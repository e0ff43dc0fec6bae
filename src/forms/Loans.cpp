/*
 * Lists the lent-out films in a table with a summary line above it, and lets the user mark a
 * film's disks as returned. Opening and returning both end in showLent, which collects the lent
 * rows anew from the shared record store, so summary, table and button state come from one
 * reading. The store itself is changed only through the owner's returnFilm callback.
 */
#include "forms/Loans.h"

#include <QPushButton>
#include <QTableView>
#include <array>
#include <vector>

#include "controls/application.h"

namespace {

using Column = RecordListModel::Column;
using SortBy = RecordListModel::SortBy;

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

const std::array<Column, 5> kLentColumns{{
    {u"№", catalog::colNum, 40, SortBy::Number, kRight},
    {u"Название фильма", catalog::colName, 210, SortBy::Text, kLeft},
    {u"Кому", catalog::colOut, 150, SortBy::Text, kLeft},
    {u"Дата", catalog::colDatOut, 70, SortBy::Date, kLeft},
    {u"Дней", RecordListModel::kDaysSinceGiven, 45, SortBy::Days, kRight},
}};

// The list is first sorted by the given-to name.
int givenToColumn() {
    // Looked up by field, so reordering the columns keeps the initial sort; with the present order
    // this gives 2.
    for (std::size_t c = 0; c < kLentColumns.size(); ++c)
        if (kLentColumns[c].field == catalog::colOut)
            return int(c);
    return 0;
}

} // namespace

TfmLoans::TfmLoans(const catalog::RecordStore& records, QWidget* parent)
    : RecordListForm(records, kLentColumns, QStringLiteral("Отданные диски"), givenToColumn(),
                     parent) {
    setWindowTitle(QStringLiteral("Отданные диски"));
    btReturn = new QPushButton(QStringLiteral("&Возврат"));
    btReturn->setAccessibleName(QStringLiteral("Возврат"));
    btReturn->setAccessibleDescription(
        QStringLiteral("Отметить, что диски выбранного фильма вернули"));
    addButton(btReturn);
    connect(btReturn, &QPushButton::clicked, this, controls::guarded([this] { btReturnClick(); }));
}

QString TfmLoans::summaryText(const catalog::LentSummary& summary) {
    // With nothing lent, the disk and people counts are left out. Otherwise 3 films, 5 disks and 2
    // people give "Отдано фильмов: 3, дисков: 5, людям: 2."
    if (summary.films == 0)
        return QStringLiteral("Отдано фильмов: 0.");
    return QStringLiteral("Отдано фильмов: %1, дисков: %2, людям: %3.")
        .arg(summary.films)
        .arg(summary.disks)
        .arg(summary.people);
}

void TfmLoans::refresh() {
    // The owner takes a value above 0 as a chosen record, so a choice from an earlier opening must
    // not linger.
    chosenRow_ = 0;
    showLent(0);
}

void TfmLoans::showLent(int current) {
    const std::vector<int> rows = catalog::lentRows(records_);
    setSummary(summaryText(catalog::summarizeLent(records_, rows)));
    showRows(rows, current);
    btReturn->setEnabled(!rows.empty());
}

void TfmLoans::btReturnClick() {
    const int current = currentRow();
    // The callback needs the record's row in the store, which differs from its place in the sorted
    // table.
    if (current < 0 || !returnFilm || !returnFilm(model_->recordRow(current)))
        return;
    // The row after the returned one has come into its place.
    showLent(current);
    // Enter goes on opening the film marked, not returning another one.
    sgList->setFocus();
}

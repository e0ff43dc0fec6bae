#include "forms/Found.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <array>

namespace {

using Column = RecordListModel::Column;
using SortBy = RecordListModel::SortBy;

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

const std::array<Column, 4> kFoundColumns{{
    {u"№", catalog::colNum, 40, SortBy::Number, Qt::AlignRight | Qt::AlignVCenter},
    {u"Название фильма", catalog::colName, 200, SortBy::Text, kLeft},
    {u"В главной роли", catalog::colRol, 180, SortBy::Text, kLeft},
    {u"Кому", catalog::colOut, 100, SortBy::Text, kLeft},
}};

} // namespace

TfmFound::TfmFound(const catalog::RecordStore& records, QWidget* parent)
    : RecordListForm(records, kFoundColumns, QStringLiteral("Найденные фильмы"), 0, parent) {}

void TfmFound::showFound(const QString& text, const std::vector<int>& rows) {
    chosenRow_ = 0;
    setWindowTitle(QStringLiteral("Найдено: %1").arg(rows.size()));
    // A long search text would run past the window: it is shortened where it ends.
    const QString line = QStringLiteral("Фильмы, в которых есть «%1»:");
    const int room = sgList->width() - Label1->fontMetrics().horizontalAdvance(line.arg(QString()));
    setSummary(line.arg(Label1->fontMetrics().elidedText(text, Qt::ElideRight, room)));
    // Each search starts in the film list's order.
    sgList->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    showRows(rows, 0);
}

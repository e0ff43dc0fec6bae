#pragma once
// Some of the catalog's records as a window's table shows them (the lent disks, every match
// of a search), in the order of the column sorted by. A window describes its columns in a
// table of its own: a new column is a line there.

#include <QAbstractTableModel>
#include <QCollator>
#include <QDate>
#include <QString>
#include <optional>
#include <span>
#include <vector>

#include "core/recordstore.h"

class RecordListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // How a column's rows are put in order; ties always go by record row.
    enum class SortBy {
        Number, // the record number
        Text,   // the text as the actor list orders names: the user's language, case aside
        Date,   // dates in their order, texts that read as no date after them in both orders
        Days,   // numbers in their order, empty cells after them in both orders
    };
    // The field of a column that shows the days since the disks were given, counted from the
    // record's date given out.
    static constexpr int kDaysSinceGiven = -1;
    struct Column {
        const char16_t* title;
        int field; // the record's field the column shows (catalog::Column), or kDaysSinceGiven
        int width; // in pixels, as designed
        SortBy sortBy;
        Qt::Alignment alignment;
    };

    RecordListModel(std::span<const Column> columns, QObject* parent = nullptr);

    const std::span<const Column>& columns() const { return columns_; }
    // The first column that shows the field, or -1.
    int columnOf(int field) const;

    // Reads the given rows of the store anew, sorted by the column in that order.
    void load(const catalog::RecordStore& store, const std::vector<int>& rows, int sortColumn,
              Qt::SortOrder order);
    // The record row shown in a model row; 0 for none.
    int recordRow(int modelRow) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    struct Entry {
        int row = 0;
        std::vector<QString> cells;
        std::optional<QDate> date;  // the date given, where it reads as one
        std::optional<qint64> days; // since then, to today
    };
    void arrange(int column, Qt::SortOrder order);

    std::span<const Column> columns_;
    QCollator collator_;
    std::vector<Entry> entries_;
    std::vector<int> order_; // the entry shown in each row
};

#pragma once
// The lent records as the lent-disks window's table shows them, in the order of the column
// sorted by. Its columns are described once, in the table kLentColumns: a new column is a
// line there.

#include <QAbstractTableModel>
#include <QCollator>
#include <QDate>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "core/recordstore.h"

class LentListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // How a column's rows are put in order; ties always go by record number.
    enum class SortBy {
        Number, // the record number
        Text,   // the text as the actor list orders names: the user's language, case aside
        Date,   // dates in their order, texts that read as no date after them
    };
    struct Column {
        const char16_t* title;
        int field; // the record's field the column shows (catalog::Column)
        int width; // in pixels, as designed
        SortBy sortBy;
        Qt::Alignment alignment;
    };
    static const std::array<Column, 4> kColumns;
    // The column the list is first sorted by: the given-to name.
    static int givenToColumn();

    explicit LentListModel(QObject* parent = nullptr);

    // Reads the given rows of the store anew, sorted by the given-to name.
    void load(const catalog::RecordStore& store, const std::vector<int>& rows);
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
        std::array<QString, kColumns.size()> cells;
        std::optional<QDate> date; // the date given, where it reads as one
    };
    void arrange(int column, Qt::SortOrder order);

    QCollator collator_;
    std::vector<Entry> entries_;
    std::vector<int> order_; // the entry shown in each row
};

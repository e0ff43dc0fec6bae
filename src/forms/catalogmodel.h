#pragma once
// Views over the one record store: the film list (number and name of each record, with
// the header row) and the record table (all eight fields). Neither keeps a copy: both read
// the store and follow its changes.

#include <QAbstractTableModel>
#include <vector>

#include "core/catalog.h"

class CatalogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Kind {
        FilmList,   // model row i is catalog row i + 1; row 0 is the horizontal header
        RecordTable // model row i is catalog row i, row 0 included, as the hidden grid has it
    };

    CatalogModel(const catalog::RecordStore& store, Kind kind, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The store reports to one observer; this forwards its changes to every model.
    class Observers : public catalog::StoreObserver {
    public:
        void add(CatalogModel* model) { models_.push_back(model); }
        void beginReset() override;
        void endReset() override;
        void beginInsertRows(int first, int last) override;
        void endInsertRows() override;
        void beginRemoveRows(int first, int last) override;
        void endRemoveRows() override;
        void rowsChanged(int first, int last) override;

    private:
        std::vector<CatalogModel*> models_;
    };

private:
    int modelRow(int catalogRow) const;
    int catalogRow(int modelRow) const;

    const catalog::RecordStore& store_;
    Kind kind_;
};

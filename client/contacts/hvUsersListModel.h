#pragma once
#include <QAbstractItemModel>

#include <utility>
#include <vector>

#include "client/contacts/hvUsersList.h"

// The item model over a user list's rows. The rows belong to hvUsersList; the model only hands
// them to the view and passes on the list's own insertions, moves and changes, so a change of one
// user reaches the view as a change of that user's row.
class hvUsersListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // Extra roles the delegate reads.
    enum Roles { StateImageRole = Qt::UserRole + 1, IsParentRole, PlaceRole, CellFillRole };
    static constexpr int ColumnCount = 5;

    explicit hvUsersListModel(hvUsersList& list);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The list drives the model through these.
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    void BeginInsert(const QModelIndex& parent, int row) { beginInsertRows(parent, row, row); }
    void EndInsert() { endInsertRows(); }
    void BeginRemove(const QModelIndex& parent, int row) { beginRemoveRows(parent, row, row); }
    void BeginInsertRange(const QModelIndex& parent, int first, int last) { beginInsertRows(parent, first, last); }
    void BeginRemoveRange(const QModelIndex& parent, int first, int last) { beginRemoveRows(parent, first, last); }
    void EndRemove() { endRemoveRows(); }
    bool BeginMove(const QModelIndex& parent, int from, int to) { return beginMoveRows(parent, from, from, parent, to); }
    void EndMove() { endMoveRows(); }
    void BeginLayout();
    void EndLayout();
    void RowChanged(const QModelIndex& first, const QModelIndex& last) { emit dataChanged(first, last); }
    void HeaderChanged() { emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1); }

private:
    hvUsersList& list_;
    std::vector<std::pair<const hvUsersList::Node*, int>> layoutNodes_;
    QModelIndexList layoutIndexes_;
};

#pragma once
// The item models behind the administration panel's lists: each holds only the order of the
// shown rows (indexes into the panel's arrays), so filtering and sorting never rebuild widgets.
#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

class TfAdminPanel;

class RestrictionListModel : public QAbstractTableModel {
public:
    RestrictionListModel(TfAdminPanel& panel, QObject* parent) : QAbstractTableModel(parent), Panel(panel) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;
    void SetRows(std::vector<int> rows);
    // The record index of a row, -1 outside the list.
    int RecordAt(int row) const;

    std::vector<int> Rows;
    QStringList Captions;

private:
    TfAdminPanel& Panel;
};

// One row per shown rights item: its name and its channels text.
class RightsListModel : public QAbstractListModel {
public:
    struct Row {
        QString Name;
        QString ChannelsText;
    };
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(Rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    void SetRows(std::vector<Row> rows);
    // The row of a name (exact), -1 when not shown.
    int RowOf(const QString& name) const;

    std::vector<Row> Rows;
};

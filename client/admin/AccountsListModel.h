#pragma once
#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QIcon>
#include <QString>
#include <vector>

// The server's list of registered accounts as the accounts page shows it.
//
// The whole list lives only as the compact byte string `AccountsListData` (what the cache file
// holds: server identity, arrival time, the server's payload). The model keeps just the rows that
// pass the fast-search filter, rebuilt from those bytes, and sorts them itself, so a list of
// 100,000 accounts is filtered and sorted without building a widget per row.

// One row of the accounts tree.
struct sAccountsListClient {
    QString name;
    qint32 registered = 0;   // registration day number (days since 1899-12-30)
    QString address;         // dotted text, "N/A" when unknown
    QString hardwareId;      // 32 lower-case hex digits
    quint8 female = 0;       // 0 male, 1 female
};

// The compare event of the accounts tree, computed from the second row towards the first: the
// tree's descending direction lists rows in rising order. Column 1 compares names only; the
// other columns fall back to the names on a tie.
int CompareAccountRows(const sAccountsListClient& first, const sAccountsListClient& second, int column);

// Lists smaller than this many bytes are downloaded when the page is shown; larger ones go
// through the cache rule (a copy from the same day is used, an older one is offered first).
constexpr qint32 AccountsListDownloadLimit = 0x10000;
bool AccountsListIsLarge(qint32 accountsListSize);

// The cache file's place below the data folder (which ends with "/").
QString AccountsCachePath(const QString& dataFolder);
// Host of the server address, then the port's three little-endian bytes, each turned into one
// character through the system's ANSI code page.
QString AccountsCacheIdentity(const QString& serverAddress);
// Identity (W8) + arrival time (f64) + payload: the bytes of the cache file.
QByteArray MakeAccountsListData(const QString& identity, double received, const QByteArray& payload);

// What the page does with the cache when the list is large.
struct sAccountsCacheChoice {
    QByteArray data;         // AccountsListData from the cache; empty for none or another server
    double received = 0;     // the cache's arrival time (0 without a cache)
    bool useSilently = false;   // same calendar day: show it without asking
    bool offerOld = false;      // an older copy of this server: offer it beside the download
};
sAccountsCacheChoice ReadAccountsCache(const QString& path, const QString& identity, double now);

// AccountsListData without the record of that name (exact comparison); the count lowered by
// one (its low 16 bits, as the server writes it). Empty data stays empty; a name not in the list leaves the records as they were.
QByteArray RemoveAccountFromListData(const QByteArray& data, const QString& name);

class AccountsListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit AccountsListModel(QObject* parent = nullptr);

    // The bytes the rows are built from; call Rebuild to show them.
    void SetListData(const QByteArray& accountsListData);
    const QByteArray& ListData() const { return m_data; }
    void ClearList();

    // Rebuilds the rows from the bytes with the filter (matched lower-cased against the name,
    // the address, the hardware id and the short-date text), then sorts them.
    void Rebuild(const QString& filter);

    // Header of the data: identity (empty without data), arrival time and the number of records
    // (the announced count, or more when the 16-bit count of a longer list has wrapped).
    const QString& Identity() const { return m_identity; }
    double Received() const { return m_received; }
    int RecordCount() const { return m_count; }

    // The tree's sort state: a new column sorts descending (rising order), the same column
    // reverses the direction.
    void HeaderClick(int column);
    void SetSort(int column, Qt::SortOrder order);
    int SortColumn() const { return m_sortColumn; }
    Qt::SortOrder SortOrder() const { return m_sortOrder; }

    int RowCount() const { return int(m_rows.size()); }
    const sAccountsListClient& Row(int row) const { return m_rows[size_t(row)]; }
    // Short-date text of a registration day number, in the system's format.
    QString DateText(qint32 day) const;

    void SetIcons(const QIcon& male, const QIcon& female);
    void SetHeaderTexts(const QStringList& texts);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    void sortRows();

    QByteArray m_data;
    QString m_identity;
    double m_received = 0;
    int m_count = 0;
    std::vector<sAccountsListClient> m_rows;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    QIcon m_icons[2];
    QStringList m_headers;
    mutable QHash<qint32, QString> m_dateTexts;
};

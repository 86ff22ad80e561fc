#pragma once
#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QIcon>
#include <QString>
#include <vector>

// The server's list of registered accounts as the accounts page shows it.
//
// The list arrives as the compact byte string `AccountsListData` (what the cache file holds:
// server identity, arrival time, the server's payload). The model reads those bytes once per new
// list into its records, with the keys the search and the sort need made up front (lower-cased
// texts, case-folded names, numeric addresses, and per column a rank that orders the records the
// way the compare event does). The rows shown are then a list of record numbers: a keystroke of
// the fast search filters the records without reading the bytes again, and a sort is a stable
// ordering of those numbers by an integer rank, so a list of 100,000 accounts is filtered and
// sorted within a keystroke.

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

// The text with every UTF-16 unit case-folded the way the case-insensitive comparison of the
// compare event folds it: two folded texts compared unit by unit order exactly as the originals
// compared without regard to case.
QString FoldedCompareKey(const QString& text);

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
// Whether two accounts-list data differ at most in the time they were received.
bool SameAccountsListButTime(const QByteArray& a, const QByteArray& b);
// The time an accounts-list data was received (0 when it holds none).
double AccountsListTime(const QByteArray& data);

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

    // The bytes the rows are built from; call Rebuild to show them. The same bytes again keep the
    // records already read.
    void SetListData(const QByteArray& accountsListData);
    const QByteArray& ListData() const { return m_data; }
    void ClearList();

    // Rebuilds the rows from the records with the filter (matched lower-cased against the name,
    // the address, the hardware id and the short-date text), then sorts them; rows equal under
    // the sort stay in the order of the list.
    void Rebuild(const QString& filter);

    // Header of the data: identity (empty without data), arrival time and the number of records
    // (the announced count, or more when the 16-bit count of a longer list has wrapped).
    const QString& Identity() const { return m_identity; }
    double Received() const { return m_received; }
    int RecordCount() const { return m_count; }
    // Records read from list data so far (what reading lists has cost).
    quint64 RecordsRead() const { return m_recordsReadCount; }

    // The tree's sort state: a new column sorts descending (rising order), the same column
    // reverses the direction. A sort is stable: rows equal under the new column keep the order
    // they had, and selected rows (persistent indexes) move with their records.
    void HeaderClick(int column);
    void SetSort(int column, Qt::SortOrder order);
    int SortColumn() const { return m_sortColumn; }
    Qt::SortOrder SortOrder() const { return m_sortOrder; }

    int RowCount() const { return int(m_shown.size()); }
    const sAccountsListClient& Row(int row) const { return m_records[size_t(m_shown[size_t(row)])]; }
    // Short-date text of a registration day number, in the system's format.
    QString DateText(qint32 day) const;

    void SetIcons(const QIcon& male, const QIcon& female);
    // The height of every row (the icon size and its margin), 0 for the style's own.
    void SetRowHeight(int height);
    void SetHeaderTexts(const QStringList& texts);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    // Reads the records from m_data when the bytes changed since the last read.
    void readRecords();
    // Forgets the records parsed from the list and their search and sort keys.
    void clearParsedRecords();
    // The rank of every record under the compare event of a sort column: records that compare
    // equal share a rank, and a lower rank comes first in rising order.
    const std::vector<int>& ranks(int column);
    void sortRows();

    QByteArray m_data;
    bool m_recordsRead = false;
    quint64 m_recordsReadCount = 0;
    QString m_identity;
    double m_received = 0;
    int m_count = 0;
    // Every record of the list, in the order of the bytes, and what search and sort compare.
    std::vector<sAccountsListClient> m_records;
    struct sSearchTexts {
        QString name, address, hardwareId;   // lower-cased
        int day = 0;                         // index into m_days
    };
    std::vector<sSearchTexts> m_search;
    std::vector<qint32> m_days;              // the distinct registration days
    std::vector<QString> m_foldedHardwareIds;
    std::vector<qint64> m_addressKeys;       // -1 for "N/A", else the address as a number
    // Index 0..3 the data columns; 4 any other column, which orders by name alone.
    std::vector<int> m_ranks[5];
    // The rows shown: record numbers in display order.
    std::vector<int> m_shown;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    QIcon m_icons[2];
    int m_rowHeight = 0;
    QStringList m_headers;
    mutable QHash<qint32, QString> m_dateTexts;
};

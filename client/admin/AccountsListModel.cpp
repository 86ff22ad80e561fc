#include "client/admin/AccountsListModel.h"

#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/text/ServerAddress.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "platform/AnsiCodePage.h"

#include <QDate>
#include <QLocale>
#include <algorithm>
#include <cmath>

// The count travels in 16 bits, so the server's count of a list of more than 65,535 accounts
// has wrapped: the records it announces are read (a short list giving empty fields), and then any
// further whole records that follow.
static bool MoreAccountRecords(const hvDataGet& reader, int index, int announced)
{
    constexpr int smallestRecord = 1 + 1 + 4 + 1 + 1;
    return index < announced || reader.Remaining() >= smallestRecord;
}

int CompareAccountRows(const sAccountsListClient& first, const sAccountsListClient& second, int column)
{
    const int byName = second.name.compare(first.name, Qt::CaseInsensitive);
    if (column == 1)
        return byName;
    int result = 0;
    if (column == 0) {
        if (first.registered > second.registered)
            result = -1;
        else if (first.registered < second.registered)
            result = 1;
    } else if (column == 2) {
        result = CompareIPv4Text(second.address, first.address);
    } else if (column == 3) {
        result = second.hardwareId.compare(first.hardwareId, Qt::CaseInsensitive);
    }
    return result != 0 ? result : byName;
}

bool AccountsListIsLarge(qint32 accountsListSize)
{
    return accountsListSize >= AccountsListDownloadLimit;
}

QString AccountsCachePath(const QString& dataFolder)
{
    return dataFolder + QStringLiteral("Cache/data5.hvacl");
}

QString AccountsCacheIdentity(const QString& serverAddress)
{
    QString identity = GetHostOfAddress(serverAddress);
    const QByteArray port = U24ToBin(GetPortOfAddress(serverAddress));
    for (char byte : port) {
        // One character per byte, also for a zero byte, so that the identity always has the host
        // and exactly three more characters.
        const QString c = AnsiToString(QByteArray(1, byte));
        identity += c.isEmpty() ? QChar(0) : c.at(0);
    }
    return identity;
}

QByteArray MakeAccountsListData(const QString& identity, double received, const QByteArray& payload)
{
    return PackStringW8(identity) + DoubleToBin(received) + payload;
}

sAccountsCacheChoice ReadAccountsCache(const QString& path, const QString& identity, double now)
{
    sAccountsCacheChoice choice;
    if (!FileOrFolderExists(path))
        return choice;
    choice.data = ReadFileBytes(path);
    hvDataGet reader;
    reader.SetData(choice.data);
    const QString stored = reader.ReadStringW8();
    choice.received = reader.ReadDouble();
    if (stored != identity)
        choice.data.clear();
    if (!choice.data.isEmpty()) {
        if (std::trunc(choice.received) == std::trunc(now))
            choice.useSilently = true;
        else
            choice.offerOld = true;
    }
    return choice;
}

QByteArray RemoveAccountFromListData(const QByteArray& data, const QString& name)
{
    if (data.isEmpty())
        return data;
    hvDataGet reader;
    reader.SetData(data);
    QByteArray result = PackStringW8(reader.ReadStringW8());
    result += DoubleToBin(reader.ReadDouble());
    const int count = reader.ReadWord();
    QByteArray records;
    int kept = 0;
    for (int i = 0; MoreAccountRecords(reader, i, count); ++i) {
        const int flags = reader.ReadByte();
        const QString recordName = reader.ReadStringW8();
        const qint32 registered = reader.ReadInt();
        const QByteArray address = reader.ReadStringA8();
        const QByteArray hardwareId = reader.ReadStringA8();
        if (recordName == name)
            continue;
        AppendByte(records, flags);
        AppendStringW8(records, recordName);
        AppendInt(records, registered);
        AppendStringA8(records, address);
        AppendStringA8(records, hardwareId);
        ++kept;
    }
    return result + WordToBin(kept) + records;
}

AccountsListModel::AccountsListModel(QObject* parent) : QAbstractTableModel(parent) {}

void AccountsListModel::SetListData(const QByteArray& accountsListData)
{
    m_data = accountsListData;
}

void AccountsListModel::ClearList()
{
    beginResetModel();
    m_data.clear();
    m_identity.clear();
    m_received = 0;
    m_count = 0;
    m_rows.clear();
    endResetModel();
}

QString AccountsListModel::DateText(qint32 day) const
{
    auto it = m_dateTexts.constFind(day);
    if (it != m_dateTexts.constEnd())
        return *it;
    const QString text = QLocale::system().toString(QDate(1899, 12, 30).addDays(day), QLocale::ShortFormat);
    m_dateTexts.insert(day, text);
    return text;
}

void AccountsListModel::Rebuild(const QString& filter)
{
    beginResetModel();
    m_rows.clear();
    hvDataGet reader;
    reader.SetData(m_data);
    m_identity = reader.ReadStringW8();
    m_received = reader.ReadDouble();
    const int announced = reader.ReadWord();
    const QString needle = filter.toLower();
    m_rows.reserve(size_t(needle.isEmpty() ? announced : 0));
    int i = 0;
    for (; MoreAccountRecords(reader, i, announced); ++i) {
        sAccountsListClient row;
        const int flags = reader.ReadByte();
        row.name = reader.ReadStringW8();
        row.registered = reader.ReadInt();
        row.address = BinToIPv4(reader.ReadStringA8());
        row.hardwareId = QString::fromLatin1(BinToHex16(reader.ReadStringA8()));
        row.female = (flags & 1) ? 1 : 0;
        if (!needle.isEmpty()) {
            const bool shown = row.name.toLower().contains(needle) || row.address.toLower().contains(needle)
                               || row.hardwareId.toLower().contains(needle)
                               || DateText(row.registered).toLower().contains(needle);
            if (!shown)
                continue;
        }
        m_rows.push_back(std::move(row));
    }
    m_count = i;
    sortRows();
    endResetModel();
}

void AccountsListModel::sortRows()
{
    const int column = m_sortColumn;
    if (m_sortOrder == Qt::AscendingOrder)
        std::stable_sort(m_rows.begin(), m_rows.end(), [column](const sAccountsListClient& a, const sAccountsListClient& b) {
            return CompareAccountRows(a, b, column) < 0;
        });
    else
        std::stable_sort(m_rows.begin(), m_rows.end(), [column](const sAccountsListClient& a, const sAccountsListClient& b) {
            return CompareAccountRows(a, b, column) > 0;
        });
}

void AccountsListModel::SetSort(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
}

void AccountsListModel::HeaderClick(int column)
{
    if (column != m_sortColumn)
        sort(column, Qt::DescendingOrder);
    else
        sort(column, m_sortOrder == Qt::DescendingOrder ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void AccountsListModel::sort(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged();
    SetSort(column, order);
    sortRows();
    emit layoutChanged();
}

void AccountsListModel::SetIcons(const QIcon& male, const QIcon& female)
{
    m_icons[0] = male;
    m_icons[1] = female;
    if (!m_rows.empty())
        emit dataChanged(index(0, 1), index(RowCount() - 1, 1), {Qt::DecorationRole});
}

void AccountsListModel::SetHeaderTexts(const QStringList& texts)
{
    m_headers = texts;
    emit headerDataChanged(Qt::Horizontal, 0, 3);
}

int AccountsListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : RowCount();
}

int AccountsListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant AccountsListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= RowCount())
        return {};
    const sAccountsListClient& row = Row(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0: return DateText(row.registered);
        case 1: return row.name;
        case 2: return row.address;
        case 3: return row.hardwareId;
        default: return {};
        }
    }
    if (role == Qt::DecorationRole && index.column() == 1)
        return m_icons[row.female ? 1 : 0];
    return {};
}

QVariant AccountsListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

#include "client/admin/AccountsListModel.h"

#include <cstring>

#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/text/ServerAddress.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "platform/AnsiCodePage.h"

#include <QCollator>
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
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const int byName = collator.compare(second.name, first.name);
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

namespace {
// The size of the identity and the time at the start of an accounts-list data; -1 without them.
qsizetype accountsListHeadSize(const QByteArray& data)
{
    if (data.isEmpty())
        return -1;
    const qsizetype head = 1 + 2 * qsizetype(quint8(data[0])) + 8;
    return data.size() >= head ? head : -1;
}
}  // namespace

bool SameAccountsListButTime(const QByteArray& a, const QByteArray& b)
{
    const qsizetype head = accountsListHeadSize(a);
    if (head < 0 || a.size() != b.size() || accountsListHeadSize(b) != head)
        return false;
    return std::memcmp(a.constData(), b.constData(), size_t(head - 8)) == 0
           && std::memcmp(a.constData() + head, b.constData() + head, size_t(a.size() - head)) == 0;
}

double AccountsListTime(const QByteArray& data)
{
    const qsizetype head = accountsListHeadSize(data);
    if (head < 0)
        return 0;
    hvDataGet reader;
    reader.SetData(data);
    reader.ReadStringW8();
    return reader.ReadDouble();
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
    // The panel hands the same bytes again for every keystroke; only new bytes are read again,
    // and a list received again the same takes only its new time.
    if (m_recordsRead && accountsListData == m_data)
        return;
    if (m_recordsRead && SameAccountsListButTime(accountsListData, m_data)) {
        m_data = accountsListData;
        m_received = AccountsListTime(m_data);
        return;
    }
    m_data = accountsListData;
    m_recordsRead = false;
}

void AccountsListModel::clearParsedRecords()
{
    m_records.clear();
    m_search.clear();
    m_days.clear();
    m_foldedHardwareIds.clear();
    m_addressKeys.clear();
    for (std::vector<int>& r : m_ranks)
        r.clear();
}

void AccountsListModel::ClearList()
{
    beginResetModel();
    m_data.clear();
    m_recordsRead = false;
    m_identity.clear();
    m_received = 0;
    m_count = 0;
    clearParsedRecords();
    m_shown.clear();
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

QString FoldedCompareKey(const QString& text)
{
    // Unit by unit, as the case-insensitive comparison does it: a low surrogate after a high one
    // is folded as part of its code point, every other unit on its own. The text is copied only
    // when a unit changes.
    QString key = text;
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    char16_t previous = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t unit = units[i];
        char16_t folded;
        if (QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(previous))
            folded = QChar::lowSurrogate(QChar::toCaseFolded(QChar::surrogateToUcs4(previous, unit)));
        else
            folded = char16_t(QChar::toCaseFolded(char32_t(unit)));
        if (folded != unit)
            key[i] = QChar(folded);
        previous = unit;
    }
    return key;
}

void AccountsListModel::readRecords()
{
    if (m_recordsRead)
        return;
    m_recordsRead = true;
    clearParsedRecords();
    hvDataGet reader;
    reader.SetData(m_data);
    m_identity = reader.ReadStringW8();
    m_received = reader.ReadDouble();
    const int announced = reader.ReadWord();
    // A record takes at least eight bytes, so the bytes left bound what the list can hold.
    const size_t expected = size_t(qMax(announced, int(reader.Remaining() / 8)));
    m_records.reserve(expected);
    m_search.reserve(expected);
    m_foldedHardwareIds.reserve(expected);
    m_addressKeys.reserve(expected);
    QHash<qint32, int> dayIndex;
    const QString none = BinToIPv4(QByteArray());
    const QString noneLower = none.toLower();
    int i = 0;
    for (; MoreAccountRecords(reader, i, announced); ++i) {
        sAccountsListClient row;
        const int flags = reader.ReadByte();
        row.name = reader.ReadStringW8();
        row.registered = reader.ReadInt();
        const QByteArray address = reader.ReadStringA8();
        row.address = BinToIPv4(address);
        row.hardwareId = QString::fromLatin1(BinToHex16(reader.ReadStringA8()));
        row.female = (flags & 1) ? 1 : 0;

        sSearchTexts texts;
        texts.name = row.name.toLower();
        texts.address = row.address == none ? noneLower : row.address.toLower();
        texts.hardwareId = row.hardwareId.toLower();
        auto day = dayIndex.constFind(row.registered);
        if (day == dayIndex.constEnd()) {
            day = dayIndex.insert(row.registered, int(m_days.size()));
            m_days.push_back(row.registered);
        }
        texts.day = *day;
        m_search.push_back(std::move(texts));
        m_foldedHardwareIds.push_back(FoldedCompareKey(row.hardwareId));
        // The address text is "N/A" or four dotted octets made from these very bytes.
        qint64 key = -1;
        if (row.address != none) {
            const auto* b = reinterpret_cast<const uchar*>(address.constData());
            key = (qint64(b[0]) << 24) | (qint64(b[1]) << 16) | (qint64(b[2]) << 8) | qint64(b[3]);
        }
        m_addressKeys.push_back(key);
        m_records.push_back(std::move(row));
        ++m_recordsReadCount;
    }
    m_count = i;
}

const std::vector<int>& AccountsListModel::ranks(int column)
{
    const int slot = column >= 0 && column <= 3 ? column : 4;
    std::vector<int>& rank = m_ranks[slot];
    const size_t n = m_records.size();
    if (rank.size() == n)
        return rank;
    std::vector<int> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = int(i);
    // Writes the ranks from records sorted by `less`, with `same` telling equal neighbours.
    auto assign = [&](auto less, auto same) {
        std::sort(order.begin(), order.end(), less);
        rank.assign(n, 0);
        int r = 0;
        for (size_t k = 0; k < n; ++k) {
            if (k > 0 && !same(order[k - 1], order[k]))
                ++r;
            rank[size_t(order[k])] = r;
        }
    };
    if (slot == 1 || slot == 4) {
        // Names sort as people read them: the user's locale's order, letter case aside. The keys
        // are made once per sort, so each comparison is a plain byte comparison.
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        if (collator.locale().language() == QLocale::C) {
            // The C locale has no order of its own: the names' units, letter case aside (the
            // collator's sort keys would not ignore case there).
            std::vector<QString> keys;
            keys.reserve(n);
            for (const sAccountsListClient& row : m_records)
                keys.push_back(FoldedCompareKey(row.name));
            assign([&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; },
                   [&keys](int a, int b) { return keys[size_t(a)] == keys[size_t(b)]; });
            return rank;
        }
        std::vector<QCollatorSortKey> keys;
        keys.reserve(n);
        for (const sAccountsListClient& row : m_records)
            keys.push_back(collator.sortKey(row.name));
        assign([&keys](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; },
               [&keys](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) == 0; });
        return rank;
    }
    // The other columns fall back to the names on a tie.
    const std::vector<int>& byName = ranks(1);
    auto tieByName = [&byName](int a, int b, auto c) {
        return c != 0 ? c < 0 : byName[size_t(a)] < byName[size_t(b)];
    };
    if (slot == 0) {
        assign(
            [&](int a, int b) {
                const qint32 x = m_records[size_t(a)].registered, y = m_records[size_t(b)].registered;
                return tieByName(a, b, x < y ? -1 : (x > y ? 1 : 0));
            },
            [&](int a, int b) {
                return m_records[size_t(a)].registered == m_records[size_t(b)].registered
                       && byName[size_t(a)] == byName[size_t(b)];
            });
    } else if (slot == 2) {
        assign(
            [&](int a, int b) {
                const qint64 x = m_addressKeys[size_t(a)], y = m_addressKeys[size_t(b)];
                return tieByName(a, b, x < y ? -1 : (x > y ? 1 : 0));
            },
            [&](int a, int b) {
                return m_addressKeys[size_t(a)] == m_addressKeys[size_t(b)] && byName[size_t(a)] == byName[size_t(b)];
            });
    } else {
        assign(
            [&](int a, int b) {
                return tieByName(a, b, m_foldedHardwareIds[size_t(a)].compare(m_foldedHardwareIds[size_t(b)]));
            },
            [&](int a, int b) {
                return m_foldedHardwareIds[size_t(a)] == m_foldedHardwareIds[size_t(b)]
                       && byName[size_t(a)] == byName[size_t(b)];
            });
    }
    return rank;
}

void AccountsListModel::Rebuild(const QString& filter)
{
    beginResetModel();
    readRecords();
    m_shown.clear();
    const QString needle = filter.toLower();
    if (needle.isEmpty()) {
        m_shown.resize(m_records.size());
        for (size_t i = 0; i < m_shown.size(); ++i)
            m_shown[i] = int(i);
    } else {
        // The date texts are few: each distinct day is tested once.
        std::vector<char> dayShown(m_days.size());
        for (size_t d = 0; d < m_days.size(); ++d)
            dayShown[d] = DateText(m_days[d]).toLower().contains(needle) ? 1 : 0;
        for (size_t i = 0; i < m_search.size(); ++i) {
            const sSearchTexts& t = m_search[i];
            if (t.name.contains(needle) || t.address.contains(needle) || t.hardwareId.contains(needle)
                || dayShown[size_t(t.day)])
                m_shown.push_back(int(i));
        }
    }
    sortRows();
    endResetModel();
}

void AccountsListModel::sortRows()
{
    // A stable counting sort of the shown record numbers by their rank: rows of one rank keep
    // their order, as a stable sort by the compare event would keep them. The descending
    // direction lists rising ranks (the compare event is computed from the second row).
    const std::vector<int>& rank = ranks(m_sortColumn);
    const bool rising = m_sortOrder == Qt::DescendingOrder;
    int top = 0;
    for (int record : m_shown)
        top = std::max(top, rank[size_t(record)]);
    std::vector<int> start(size_t(top) + 2, 0);
    for (int record : m_shown) {
        const int r = rank[size_t(record)];
        ++start[size_t(rising ? r : top - r) + 1];
    }
    for (size_t k = 1; k < start.size(); ++k)
        start[k] += start[k - 1];
    std::vector<int> sorted(m_shown.size());
    for (int record : m_shown) {
        const int r = rank[size_t(record)];
        sorted[size_t(start[size_t(rising ? r : top - r)]++)] = record;
    }
    m_shown.swap(sorted);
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
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    SetSort(column, order);
    const QModelIndexList before = persistentIndexList();
    const std::vector<int> previous = before.isEmpty() ? std::vector<int>() : m_shown;
    sortRows();
    if (!before.isEmpty()) {
        // The view's current row and selection stay on their accounts.
        std::vector<int> rowOfRecord(m_records.size(), -1);
        for (size_t row = 0; row < m_shown.size(); ++row)
            rowOfRecord[size_t(m_shown[row])] = int(row);
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& index : before)
            after.append(index.isValid() && index.row() < int(previous.size())
                             ? this->index(rowOfRecord[size_t(previous[size_t(index.row())])], index.column())
                             : QModelIndex());
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void AccountsListModel::SetIcons(const QIcon& male, const QIcon& female)
{
    m_icons[0] = male;
    m_icons[1] = female;
    if (!m_shown.empty())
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

void AccountsListModel::SetRowHeight(int height)
{
    if (height == m_rowHeight)
        return;
    m_rowHeight = height;
    if (RowCount() > 0)
        emit dataChanged(index(0, 0), index(RowCount() - 1, columnCount() - 1), {Qt::SizeHintRole});
    else
        emit layoutChanged();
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
    // Only the height counts: the columns have their own widths.
    if (role == Qt::SizeHintRole && m_rowHeight > 0)
        return QSize(0, m_rowHeight);
    return {};
}

QVariant AccountsListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

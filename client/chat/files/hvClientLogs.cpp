#include "client/chat/files/hvClientLogs.h"

#include "client/chat/files/HistoryFileName.h"
#include "client/chat/files/HistoryLogRecord.h"
#include "client/chat/files/VclTime.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/text/NameRules.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/hvDataGet.h"
#include "platform/IniFile.h"
#include "platform/TickCount.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

bool HistoryReplayRunning = false;

namespace {

constexpr int kSessionFileLimit = 500;
constexpr qint64 kMinFreeBytes = 2000000;

qint64 systemFreeSpace(const QString& folder)
{
    struct statvfs st {};
    if (::statvfs(QFile::encodeName(folder).constData(), &st) != 0)
        return -1;
    return qint64(st.f_bfree) * qint64(st.f_frsize);
}

// The history is its owner's alone, whichever profile holds it: the folders and logs made here
// are closed to others by their own modes, not only by the folders above them (a portable or
// -cfg_ profile lies wherever the user put it).
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kLogMode = 0600;

void makeFolder(const QString& path)
{
    ::mkdir(QFile::encodeName(path).constData(), kFolderMode);   // an existing folder is fine
}

// Every missing folder of the path, each made private.
void makeFolders(const QString& path)
{
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'), path.endsWith(QLatin1Char('/')) ? -2 : -1);
    if (cut > 0 && !QFileInfo(path.left(cut)).isDir())
        makeFolders(path.left(cut));
    makeFolder(path);
}

testseams::FreeSpaceSeam& freeSpaceSeam()
{
    static testseams::FreeSpaceSeam seam;
    return seam;
}

} // namespace

void testseams::SetFreeSpaceSeam(FreeSpaceSeam seam) { freeSpaceSeam() = std::move(seam); }

hvClientLogs::hvClientLogs() = default;

hvClientLogs::~hvClientLogs() { FlushGroupedRecords(); }

QString hvClientLogs::MonthFolder(int month) const
{
    return HistoryFolder + m_account + QLatin1Char('/') + MonthFolderName(month) + QLatin1Char('/');
}

QString hvClientLogs::SystemFolder() const { return HistoryFolder + m_account + QStringLiteral("/System/"); }

void hvClientLogs::PrepareHistoryFolder(const QString& folder)
{
    FlushGroupedRecords();
    HistoryFolder = folder;
    if (!HistoryFolder.isEmpty() && !HistoryFolder.endsWith(QLatin1Char('/')))
        HistoryFolder += QLatin1Char('/');
    const QString settings = HistoryFolder + QStringLiteral("ViewerSettings.ini");
    if (!QFile::exists(settings)) {
        makeFolders(HistoryFolder);
        WriteFileBytes(QByteArray("\xFF\xFE", 2), settings);
    }
    makeFolder(HistoryFolder + QStringLiteral("Events"));
}

void hvClientLogs::WriteViewerKey(const QString& key, const QString& value)
{
    // Without a prepared history folder the path would fall into the working folder.
    if (HistoryFolder.isEmpty())
        return;
    TMemIniFile ini(HistoryFolder + QStringLiteral("ViewerSettings.ini"));
    ini.WriteString(QStringLiteral("Main"), key, value);
    ini.UpdateFile();
}

void hvClientLogs::SetAccount(const QString& login)
{
    FlushGroupedRecords();
    SaveClearingData();
    if (!HistoryFolder.isEmpty()) {
        makeFolder(HistoryFolder + login);
        makeFolder(HistoryFolder + login + QStringLiteral("/System"));
    }
    m_account = login;
    LoadImageIndex(login);
    LoadClearingData(login);
    ApplyClearingChanges(login);
    WriteViewerKey(QStringLiteral("CurrentUser"), login);
}

void hvClientLogs::SaveViewerLanguage(const QString& language) { WriteViewerKey(QStringLiteral("Language"), language); }

bool hvClientLogs::KindEnabled(int kind, const QString& logName) const
{
    switch (kind) {
    case hlChannels: {
        const int mode = ChannelHistoryMode ? ChannelHistoryMode(logName) : 0;
        if (mode == 1)
            return true;
        if (mode == 2)
            return false;
        return Channels != 0;
    }
    case hlUsers:
    case hlPersonal:
        return Users != 0;
    case hlEvents:
        return Events != 0;
    default:
        return false;
    }
}

QString hvClientLogs::BuildLogPath(const QString& logName, int kind) { return BuildLogPathAt(logName, kind, VclNow()); }

QString hvClientLogs::BuildLogPathAt(const QString& logName, int kind, double time)
{
    const int month = VclMonthNumber(time);
    if (kind == hlEvents)
        return HistoryFolder + QStringLiteral("Events/") + MonthFolderName(month) + QStringLiteral(".hvlog");
    const QString folder = MonthFolder(month);
    const QString sub = folder + (kind == hlChannels ? QStringLiteral("Channels") : QStringLiteral("Users"));
    // Folders made in this run are not asked for again; AppendRecord makes them anew should
    // someone remove them meanwhile.
    if (!m_madeFolders.contains(sub)) {
        makeFolder(folder);
        makeFolder(sub);
        m_madeFolders.insert(sub);
    }
    return sub + QLatin1Char('/') + MakeSafeFileName(logName) + QStringLiteral(".hvlog");
}

bool hvClientLogs::IsFirstWriteThisSession(const QString& path)
{
    if (m_sessionFiles.contains(path, Qt::CaseSensitive))
        return false;
    m_sessionFiles.append(path);
    if (m_sessionFiles.size() > kSessionFileLimit)
        m_sessionFiles.removeFirst();
    return true;
}

bool hvClientLogs::WriteLogRecord(int kind, const QString& logName, const sLogRecord& record, bool grouped)
{
    QByteArray bytes = EncodeLogRecord(record);
    const QString path = BuildLogPath(logName, kind);
    // The first record of a file in this run follows a session marker.
    if (IsFirstWriteThisSession(path))
        bytes.prepend(EncodeSessionMarker(record.time));
    if (bytes.size() >= kLogRecordSizeLimit)
        return false;
    if (grouped)
        keepGrouped(path, bytes);
    else
        AppendRecord(path, bytes);
    CountWrite(kind, bytes.size());
    return true;
}

void hvClientLogs::keepGrouped(const QString& path, const QByteArray& bytes)
{
    // Without an event loop there is no turn to wait for.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || HistoryFolder.isEmpty()) {
        AppendRecord(path, bytes);
        return;
    }
    if (m_grouped.empty()) {
        if (!m_flushContext) {
            m_flushContext = std::make_unique<QObject>();
            QObject::connect(app, &QCoreApplication::aboutToQuit, m_flushContext.get(), [this] { FlushGroupedRecords(); });
        }
        // A zero timer keeps the loop from sleeping until it has run.
        QTimer::singleShot(0, m_flushContext.get(), [this] { FlushGroupedRecords(); });
    }
    m_grouped.emplace_back(path, bytes);
}

void hvClientLogs::FlushGroupedRecords()
{
    if (m_grouped.empty())
        return;
    std::vector<std::pair<QString, QByteArray>> kept;
    kept.swap(m_grouped);
    // One append per log, its records in their order, and where each record ends. Measured
    // (bench_channelbursts, 5,000 joins, optimised build): the open, lock, checks and close of one
    // append per join line had taken most of a join's time.
    struct Log {
        QString path;
        QByteArray bytes;
        std::vector<qint64> ends;
    };
    std::vector<Log> logs;
    for (auto& [path, bytes] : kept) {
        auto it = std::find_if(logs.begin(), logs.end(), [&](const Log& l) { return l.path == path; });
        if (it == logs.end()) {
            logs.push_back({path, std::move(bytes), {}});
            it = logs.end() - 1;
        } else {
            it->bytes += bytes;
        }
        it->ends.push_back(it->bytes.size());
    }
    for (const Log& l : logs)
        appendNow(l.path, l.bytes, &l.ends);
}

void hvClientLogs::AppendRecord(const QString& path, const QByteArray& bytes)
{
    FlushGroupedRecords();
    appendNow(path, bytes, nullptr);
}

void hvClientLogs::appendNow(const QString& path, const QByteArray& bytes, const std::vector<qint64>* recordEnds)
{
    // One write with O_APPEND: a crash can lose only the record being written, never tear an
    // earlier one. No history folder, no history: a relative path would land in the working folder.
    if (HistoryFolder.isEmpty())
        return;
    const QByteArray native = QFile::encodeName(path);
    auto openLog = [&] {
        int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kLogMode);
        if (fd < 0 && errno == ENOENT && !m_account.isEmpty()
            && path.startsWith(HistoryFolder + m_account + QLatin1Char('/'))) {
            // The month folder went away while the program ran (the viewer or the user removed it).
            makeFolders(path.left(path.lastIndexOf(QLatin1Char('/'))));
            fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kLogMode);
        }
        return fd;
    };
    // The history viewer rewrites a damaged or trimmed log under this same lock and puts the new
    // file in place of the old one in one rename (or removes it when nothing is left). An append
    // that waited for the lock therefore checks that the name still leads to the file it holds,
    // and otherwise opens the file that is there now, so no record lands in a replaced file.
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        fd = openLog();
        if (fd < 0)
            return;
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0
            && (::stat(native.constData(), &named) != 0 || named.st_ino != held.st_ino || named.st_dev != held.st_dev)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0)
        return;
    // A kill can cut a write short only where it crosses a page of the file (the kernel copies
    // page by page and looks for a fatal signal between them). Several records go in as writes
    // that each end with the record reaching over the next page boundary, so that at most that
    // record is at stake, as with one write per record; the others are whole or not there.
    const qint64 page = qint64(::sysconf(_SC_PAGESIZE)) > 0 ? qint64(::sysconf(_SC_PAGESIZE)) : 4096;
    struct stat before {};
    qint64 fileSize = recordEnds && ::fstat(fd, &before) == 0 ? qint64(before.st_size) : -1;
    size_t nextRecord = 0;
    qint64 done = 0;
    while (done < bytes.size()) {
        qint64 end = bytes.size();
        if (recordEnds && fileSize >= 0) {
            const qint64 boundary = (fileSize + done) / page * page + page - fileSize;
            while (nextRecord < recordEnds->size() && (*recordEnds)[nextRecord] <= done)
                ++nextRecord;
            size_t r = nextRecord;
            while (r < recordEnds->size() && (*recordEnds)[r] < boundary)
                ++r;
            if (r < recordEnds->size())
                end = (*recordEnds)[r];
        }
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(end - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
}

void hvClientLogs::CountWrite(int kind, qint64 n)
{
    if (kind == hlChannels)
        AddWrittenBytes(false, n);
    else if (kind == hlUsers || kind == hlPersonal)
        AddWrittenBytes(true, n);
}

void hvClientLogs::WriteTextMessage(int kind, const QString& logName, const QString& text, const QByteArray& ipv4,
                                    const QString& author, double time, quint8 flags)
{
    if (HistoryReplayRunning || !KindEnabled(kind, logName) || !HasFreeDiskSpace())
        return;
    sLogRecord record;
    record.time = time != 0 ? time : VclNow();
    record.kind = LogKind::Text;
    record.flags = flags & 0x3F;
    record.name = author;
    record.ipv4 = ipv4;
    record.text = text;
    WriteLogRecord(kind, logName, record);
}

void hvClientLogs::WriteUserEvent(int kind, quint8 recordKind, bool female, const QString& stateText,
                                  const QByteArray& ipv4, const QString& userName, const QString& logName)
{
    if (HistoryReplayRunning || !KindEnabled(kind, logName) || !HasFreeDiskSpace())
        return;
    sLogRecord record;
    record.time = VclNow();
    record.kind = recordKind;
    record.flags = female ? 0x01 : 0x00;
    record.name = userName;
    record.ipv4 = ipv4;
    if (recordKind == LogKind::UserState)
        record.text = stateText;
    // A join or leave line is no one's message: it may wait for the turn's end with the others.
    WriteLogRecord(kind, logName, record, recordKind == LogKind::UserEntered || recordKind == LogKind::UserLeft);
}

void hvClientLogs::WriteImageMessage(int kind, const QString& logName, const QByteArray& picture, quint8 pictureType,
                                     const QByteArray& ipv4, const QString& author, double time)
{
    if (HistoryReplayRunning || !KindEnabled(kind, logName) || !HasFreeDiskSpace())
        return;
    sLogRecord record;
    record.time = time != 0 ? time : VclNow();
    record.kind = LogKind::Image;
    record.name = author;
    record.ipv4 = ipv4;
    record.pictureId = Images == 1 ? NextPictureId : 0;
    if (WriteLogRecord(kind, logName, record) && Images == 1)
        StoreImage(kind, picture, pictureType, record.time);
}

void hvClientLogs::WriteDeletedMessage(const QString& channel, const QString& author, const QString& reason, double time)
{
    if (HistoryReplayRunning || !KindEnabled(0, channel) || !HasFreeDiskSpace())
        return;
    sLogRecord record;
    record.time = time;
    record.kind = LogKind::Deleted;
    record.name = author;
    record.text = reason;
    const QByteArray bytes = EncodeLogRecord(record);
    if (bytes.size() >= kLogRecordSizeLimit)
        return;
    AppendRecord(BuildLogPathAt(channel, 0, time), bytes);
    AddWrittenBytes(false, bytes.size());
}

QString hvClientLogs::TrimTrailingQuotation(const QString& text)
{
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    int r = lines.size() - 1;
    while (r >= 4 && lines[r].startsWith(QStringLiteral("> > ")))
        --r;
    if (r == lines.size() - 1)
        return text;
    // Line r introduces the quotation only when it is the bare quote mark; otherwise it is text.
    int keep = r + 1;
    if (lines[r] == QStringLiteral("> ") && r > 3)
        keep = r;
    lines = lines.mid(0, keep);
    QString joined = lines.join(QStringLiteral("\r\n"));
    int end = joined.size();
    while (end > 0 && joined.at(end - 1).isSpace())
        --end;
    return joined.left(end);
}

void hvClientLogs::WritePersonalMessage(const QString& otherUser, const QString& author, const QByteArray& recipients,
                                        const QByteArray& pictureData, qint32 picturePosition, bool hasPicture,
                                        const QString& text, const QByteArray& ipv4)
{
    if (HistoryReplayRunning || Users == 0 || !HasFreeDiskSpace())
        return;
    sLogRecord record;
    record.time = VclNow();
    record.kind = LogKind::Personal;
    record.flags = hasPicture ? 0x01 : 0x00;
    record.name = author;
    record.ipv4 = ipv4;
    record.text = TrimTrailingQuotation(text);
    record.picturePosition = picturePosition;
    record.pictureId = NextPictureId;
    const QByteArray bytes = EncodeLogRecord(record);
    AddWrittenBytes(true, bytes.size());

    QStringList names;
    hvDataGet get;
    get.SetData(recipients);
    const int count = get.ReadU24();
    // Each name takes at least its count byte, so no more names than bytes can follow.
    for (int i = 0; i < count && get.Remaining() > 0; ++i)
        names.append(get.ReadStringW8());
    if (names.isEmpty())
        names.append(otherUser);
    // Each recipient's file is the one its private chat window writes to.
    for (const QString& name : names)
        AppendRecord(BuildLogPathAt(HistoryFileName(name), 3, record.time), bytes);

    if (hasPicture && !pictureData.isEmpty() && quint8(pictureData[0]) == 1)
        StoreImage(hlPersonal, pictureData.mid(1), 1, record.time);
}

bool hvClientLogs::HasFreeDiskSpace()
{
    if (HistoryFolder.isEmpty())
        return true;
    const quint32 tick = GetTickCount();
    if (tick < m_freeTick)
        m_freeTick = tick;
    const qint64 f = m_freeBytes;
    quint32 interval;
    if (f > 15000000000LL)
        interval = 60000;
    else if (f > 5000000000LL)
        interval = 20000;
    else if (f > 1000000000LL)
        interval = 5000;
    else if (f < 10000000LL)
        interval = 150;
    else if (f < 50000000LL)
        interval = 300;
    else
        interval = 1000;
    if (f == 0 || tick - m_freeTick > interval) {
        m_freeTick = tick;
        const qint64 answer = freeSpaceSeam() ? freeSpaceSeam()(HistoryFolder) : systemFreeSpace(HistoryFolder);
        if (answer < 0) {
            m_freeBytes = 50000000;
            return true;
        }
        m_freeBytes = answer;
    }
    return m_freeBytes >= kMinFreeBytes;
}

int hvClientLogs::FindMonth(qint32 month) const
{
    for (size_t i = 0; i < m_totals.size(); ++i)
        if (m_totals[i].month == month)
            return int(i);
    return -1;
}

void hvClientLogs::AddWrittenBytes(bool users, qint64 n)
{
    const int month = VclMonthNumber(VclNow());
    int i = FindMonth(month);
    if (i < 0) {
        if (int(m_totals.size()) >= kMaxMonthTotals)
            return;
        m_totals.push_back({month, 0, 0});
        i = int(m_totals.size()) - 1;
    }
    if (users)
        m_totals[i].users += n;
    else
        m_totals[i].channels += n;
    m_saved = false;
    m_writingMonth = month;
    EnforceTextLimits();
}

void hvClientLogs::EnforceTextLimits()
{
    if (m_account.isEmpty())
        return;
    // The month being written into is never deleted: the record just written must stay.
    for (int pass = 0; pass < 2; ++pass) {
        const bool users = pass == 1;
        const qint64 limit = qint64(users ? LimitUsersText : LimitChannelsText) * 1000000;
        qint64 sum = 0;
        for (const sLogMonthTotal& t : m_totals)
            sum += users ? t.users : t.channels;
        if (sum <= limit)
            continue;
        for (sLogMonthTotal& t : m_totals) {
            qint64& total = users ? t.users : t.channels;
            if (total <= 0 || t.month == m_writingMonth)
                continue;
            DeleteMonthLogs(users ? hlUsers : hlChannels, t.month);
            total = 0;
            m_saved = false;
            RemoveEmptyMonths();
            SaveClearingData();
            return;
        }
    }
}

void hvClientLogs::DeleteMonthLogs(int kind, int month)
{
    FlushGroupedRecords();
    const QString folder = MonthFolder(month) + (kind == hlChannels ? QStringLiteral("Channels/") : QStringLiteral("Users/"));
    const QStringList logs = QDir(folder).entryList({QStringLiteral("*.hvlog")}, QDir::Files);
    for (const QString& name : logs)
        QFile::remove(folder + name);
    for (;;) {
        const int i = FindImageEntryOfMonth(month, quint8(kind));
        if (i < 0)
            break;
        DeleteImageFile(m_images[i].fileNumber, month, quint8(kind));
    }
    SaveImageIndex();
}

int hvClientLogs::FindImageEntry(qint32 fileNumber, qint32 month, quint8 kind) const
{
    for (size_t i = 0; i < m_images.size(); ++i)
        if (m_images[i].fileNumber == fileNumber && m_images[i].month == month && m_images[i].kind == kind)
            return int(i);
    return -1;
}

int hvClientLogs::FindImageEntryOfMonth(qint32 month, quint8 kind) const
{
    for (size_t i = 0; i < m_images.size(); ++i)
        if (m_images[i].month == month && m_images[i].kind == kind)
            return int(i);
    return -1;
}

void hvClientLogs::StoreImage(int kind, const QByteArray& bytes, quint8 type, double time)
{
    if (HistoryReplayRunning || m_account.isEmpty())
        return;
    // The picture goes into the folder of the month its record carries, where the viewer looks.
    const int month = VclMonthNumber(time != 0 ? time : VclNow());
    const qint32 id = NextPictureId;
    const qint32 fileNumber = ImageStoreFileNumber(id);
    const QString folder = MonthFolder(month);
    makeFolder(folder);
    makeFolder(ImageStoreFolder(folder, kind));
    AppendRecord(ImageStorePath(folder, kind, fileNumber), EncodeImageRecord(id, type, bytes));
    ++NextPictureId;

    int i = FindImageEntry(fileNumber, month, quint8(kind));
    if (i < 0) {
        if (int(m_images.size()) >= kMaxImageIndexEntries)
            DeleteImageFile(m_images[0].fileNumber, m_images[0].month, m_images[0].kind);
        m_images.push_back({fileNumber, month, quint8(kind), 0});
        i = int(m_images.size()) - 1;
    }
    m_images[i].bytes += qint32(bytes.size() + 9);

    const qint64 limit = qint64(kind == hlChannels ? LimitChannelsImages : LimitUsersImages) * 1000000;
    for (;;) {
        qint64 sum = 0;
        int first = -1;
        for (size_t j = 0; j < m_images.size(); ++j) {
            if (m_images[j].kind != quint8(kind))
                continue;
            sum += m_images[j].bytes;
            if (first < 0)
                first = int(j);
        }
        if (sum <= limit || first < 0)
            break;
        DeleteImageFile(m_images[first].fileNumber, m_images[first].month, m_images[first].kind);
    }
    SaveImageIndex();
}

void hvClientLogs::DeleteImageFile(qint32 fileNumber, qint32 month, quint8 kind)
{
    const int i = FindImageEntry(fileNumber, month, kind);
    if (i < 0)
        return;
    const QString path = ImageStorePath(MonthFolder(month), kind, fileNumber);
    m_images.erase(m_images.begin() + i);
    QFile::remove(path);
}

void hvClientLogs::LoadClearingData(const QString& account)
{
    m_saved = true;
    m_totals.clear();
    const QString system = HistoryFolder + account + QStringLiteral("/System/");
    DecodeMonthTotals(ReadCheckedPair(system + QStringLiteral("clearing_data_0.hvlcd"),
                                      system + QStringLiteral("clearing_data_1.hvlcd")),
                      m_totals);
}

void hvClientLogs::SaveClearingData()
{
    if (m_saved || m_account.isEmpty())
        return;
    WriteCheckedPair(EncodeMonthTotals(m_totals), SystemFolder() + QStringLiteral("clearing_data_0.hvlcd"),
                     SystemFolder() + QStringLiteral("clearing_data_1.hvlcd"));
    m_saved = true;
}

void hvClientLogs::LoadImageIndex(const QString& account)
{
    const QString system = HistoryFolder + account + QStringLiteral("/System/");
    DecodeImageIndex(ReadCheckedPair(system + QStringLiteral("images_indx_0.hvlii"),
                                     system + QStringLiteral("images_indx_1.hvlii")),
                     NextPictureId, m_images);
}

void hvClientLogs::SaveImageIndex()
{
    if (m_account.isEmpty())
        return;
    WriteCheckedPair(EncodeImageIndex(NextPictureId, m_images), SystemFolder() + QStringLiteral("images_indx_0.hvlii"),
                     SystemFolder() + QStringLiteral("images_indx_1.hvlii"));
}

void hvClientLogs::ApplyClearingChanges(const QString& account)
{
    const QString path = HistoryFolder + account + QStringLiteral("/System/clearing_changes.hvlcc");
    const QByteArray file = ReadFileBytes(path);
    if (file.isEmpty())
        return;
    std::vector<sClearingChange> changes;
    bool totalsChanged = false, indexChanged = false;
    if (DecodeClearingChanges(file, changes)) {
        for (const sClearingChange& c : changes) {
            if (c.lead == '<') {
                const int i = FindMonth(c.month);
                if (i < 0)
                    continue;
                if (c.kind == hlChannels)
                    m_totals[i].channels = qMax<qint64>(0, m_totals[i].channels - c.bytes);
                else if (c.kind == hlUsers || c.kind == hlPersonal)
                    m_totals[i].users = qMax<qint64>(0, m_totals[i].users - c.bytes);
                totalsChanged = true;
            } else {
                const int i = FindImageEntry(c.fileNumber, c.month, c.kind);
                if (i < 0)
                    continue;
                m_images[i].bytes = qMax<qint32>(0, m_images[i].bytes - c.bytes);
                indexChanged = true;
            }
        }
    }
    if (totalsChanged) {
        RemoveEmptyMonths();
        m_saved = false;
        SaveClearingData();
    }
    if (indexChanged) {
        RemoveEmptyImageEntries();
        SaveImageIndex();
    }
    QFile::remove(path);
}

void hvClientLogs::RemoveEmptyMonths()
{
    std::erase_if(m_totals, [](const sLogMonthTotal& t) { return t.users <= 0 && t.channels <= 0; });
}

void hvClientLogs::RemoveEmptyImageEntries()
{
    std::erase_if(m_images, [](const sLogImageIndexEntry& e) { return e.bytes <= 0; });
}

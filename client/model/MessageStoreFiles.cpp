#include "client/model/MessageStoreFiles.h"

#include "client/foundation/text/NameRules.h"
#include "client/foundation/text/ServerAddress.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "platform/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString MessageStoreServerPart(const QString& serverAddress)
{
    return MakeSafeFileName(GetHostOfAddress(serverAddress)) + QLatin1Char('_')
        + QString::number(GetPortOfAddress(serverAddress));
}

QString MessageStoreFolder(const QString& historyRoot, const QString& account)
{
    return historyRoot + MakeSafeFileName(account) + QStringLiteral("/System/");
}

QString MessageStorePath(const QString& historyRoot, const QString& account, const QString& serverAddress)
{
    return MessageStoreFolder(historyRoot, account) + QStringLiteral("msg_data_") + MessageStoreServerPart(serverAddress)
        + QStringLiteral(".hvrm");
}

QString OldMessageStorePath(const QString& historyRoot, const QString& account, const QString& serverAddress)
{
    return MessageStoreFolder(historyRoot, account) + QStringLiteral("messages5_")
        + MessageStoreServerPart(serverAddress) + QStringLiteral(".hvrm");
}

QString UnreadMessagesPath(const QString& historyRoot, const QString& account, const QString& serverAddress)
{
    return MessageStoreFolder(historyRoot, account) + QStringLiteral("msg_unread_")
        + MessageStoreServerPart(serverAddress) + QStringLiteral(".hvpcl");
}

QString UnreadPrivateChatsPath(const QString& historyRoot, const QString& account, const QString& serverAddress)
{
    return MessageStoreFolder(historyRoot, account) + QStringLiteral("prv_unread")
        + MessageStoreServerPart(serverAddress) + QStringLiteral(".hvpcl");
}

QByteArray BuildStoreRecord(const sStoredMessage& m)
{
    QByteArray r;
    AppendByte(r, 0);
    AppendInt(r, m.Id);
    AppendStringW8(r, m.SenderName.left(255));
    AppendDouble(r, m.Time);
    AppendStringA24(r, m.Body);
    AppendStringA24(r, m.Picture);
    AppendStringA16(r, m.Files);
    return r;
}

QList<sStoredMessage> ParseStoreRecords(const QByteArray& bytes, bool oldForm, int limit, int* end)
{
    QList<sStoredMessage> out;
    hvDataGet d;
    d.SetData(bytes);
    int taken = 0;
    while (out.size() < limit && d.Remaining() > 0) {
        sStoredMessage m;
        if (!oldForm) {
            d.ReadByte();
            m.Id = d.ReadInt();
        }
        m.SenderName = d.ReadStringW8();
        m.Time = d.ReadDouble();
        m.Body = d.ReadStringA24();
        if (m.Body.size() < 2)
            break;
        m.Picture = d.ReadStringA24();
        m.Files = d.ReadStringA16();
        out.append(m);
        taken = d.Position();
    }
    if (end)
        *end = taken;
    return out;
}

namespace {

// Reads the record at the reader's position when every one of its fields is there; the reader
// then stands behind it. False (the position undefined) when a field runs past the end.
bool readWholeRecord(hvDataGet& d, sStoredMessage& m)
{
    if (d.Remaining() < 5)
        return false;
    d.ReadByte();
    m.Id = d.ReadInt();
    // A counted field that does not fit reads as empty without moving: that is how a field cut
    // short shows, as opposed to a field that is empty.
    auto counted = [&d](auto read, auto& target) {
        const int before = d.Position();
        target = read();
        return d.Position() != before;
    };
    if (!counted([&] { return d.ReadStringW8(); }, m.SenderName) || d.Remaining() < 8)
        return false;
    m.Time = d.ReadDouble();
    return counted([&] { return d.ReadStringA24(); }, m.Body) && counted([&] { return d.ReadStringA24(); }, m.Picture)
        && counted([&] { return d.ReadStringA16(); }, m.Files);
}

// The end of the record that starts at `at` when it is whole and its body holds at least its
// item count (what a reading in sequence takes); 0 otherwise.
qint64 recordEnd(const QByteArray& bytes, qint64 at, sStoredMessage* out = nullptr)
{
    hvDataGet d;
    d.SetData(bytes);
    d.Skip(at);
    sStoredMessage m;
    if (!readWholeRecord(d, m) || m.Body.size() < 2)
        return 0;
    if (out)
        *out = std::move(m);
    return d.Position();
}

// Whether a packed text is exactly its items: a count and that many counted UTF-16 texts.
bool isWholePackedText(const QByteArray& body)
{
    hvDataGet d;
    d.SetData(body);
    const int items = d.ReadWord();
    for (int i = 0; i < items; ++i) {
        const int before = d.Position();
        d.ReadStringW16();
        if (d.Position() == before)
            return false;
    }
    return d.Remaining() == 0;
}

// How far past `now` a message's time may lie and still pass for a record found inside damage:
// the server's clock may run ahead of this one, but not by years.
constexpr double kStoreTimeAheadDays = 3650;

// The first place at or after `from` where a plausible record starts, one that a guess inside
// damaged bytes can trust; bytes.size() when there is none.
qint64 findNextStoreRecord(const QByteArray& bytes, qint64 from, double now)
{
    const qint64 size = bytes.size();
    const uchar* const data = reinterpret_cast<const uchar*>(bytes.constData());
    for (qint64 q = from; q < size; ++q) {
        if (data[q] != 0)
            continue;
        // The time is looked at first, without copying anything: it turns away nearly every
        // place that is no record.
        if (size - q < 6)
            break;
        const qint64 timeAt = q + 6 + 2 * qint64(data[q + 5]);
        if (size - timeAt < 8)
            continue;
        double time = 0;
        memcpy(&time, data + timeAt, 8);
        if (!std::isfinite(time) || !(time > 0) || time > now + kStoreTimeAheadDays)
            continue;
        sStoredMessage m;
        const qint64 end = recordEnd(bytes, q, &m);
        if (end == 0 || !isWholePackedText(m.Body))
            continue;
        if (end == size || recordEnd(bytes, end) != 0)
            return q;
    }
    return size;
}

}  // namespace

QByteArray RepairStoreBytes(const QByteArray& bytes, double now)
{
    const qint64 size = bytes.size();
    QByteArray out;
    out.reserve(size);
    qint64 p = 0;
    // One forward pass: whole records are copied; where none can be read the pass moves on to the
    // next plausible one, and only the bytes in between are lost.
    while (p < size) {
        const qint64 end = recordEnd(bytes, p);
        if (end != 0) {
            // A record whose lengths were damaged can read whole by swallowing the records after
            // it; when nothing whole follows it and a plausible record begins inside it, that
            // one wins.
            bool keep = true;
            if (end < size && recordEnd(bytes, end) == 0)
                keep = findNextStoreRecord(bytes, p + 1, now) >= end;
            if (keep) {
                out.append(bytes.constData() + p, end - p);
                p = end;
                continue;
            }
        }
        p = findNextStoreRecord(bytes, p + 1, now);
    }
    return out.size() == bytes.size() ? bytes : out;
}

QString DamagedStoreCopyPath(const QString& path)
{
    return path + QStringLiteral(".damaged");
}

bool KeepDamagedStoreCopy(const QString& path, const QByteArray& bytes)
{
    const QString copy = DamagedStoreCopyPath(path);
    if (QFileInfo(copy).isFile())
        return true;
    const QByteArray native = QFile::encodeName(copy);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool written = hvWriteAll(fd, bytes.constData(), bytes.size()) && ::fsync(fd) == 0;
    if (::close(fd) != 0)
        written = false;
    if (!written)
        ::unlink(native.constData());
    return written;
}

QByteArray BuildUnreadIds(const QList<qint32>& ids)
{
    QByteArray out;
    for (qint32 id : ids)
        AppendInt(out, id);
    return out;
}

QList<qint32> ParseUnreadIds(const QByteArray& bytes)
{
    QList<qint32> ids;
    hvDataGet d;
    d.SetData(bytes);
    while (d.Remaining() >= 4)
        ids.append(d.ReadInt());
    return ids;
}

QByteArray BuildUnreadPrivateChats(const QStringList& names)
{
    const int n = qMin<int>(names.size(), MaxUnreadPrivateChats);
    QByteArray out;
    AppendByte(out, n);
    for (int i = 0; i < n; ++i)
        AppendStringW8(out, names[i]);
    return out;
}

QStringList ParseUnreadPrivateChats(const QByteArray& bytes)
{
    QStringList names;
    hvDataGet d;
    d.SetData(bytes);
    const int n = d.ReadByte();
    for (int i = 0; i < n; ++i)
        names.append(d.ReadStringW8());
    return names;
}

static bool makeFolderFor(const QString& path)
{
    return QDir().mkpath(QFileInfo(path).absolutePath());
}

bool WriteStoreFile(const QByteArray& bytes, const QString& path)
{
    // A path made without a history root names the working folder: refused.
    if (QFileInfo(path).isRelative())
        return false;
    if (bytes.isEmpty()) {
        // A held version goes first, so that nothing brings the file back after its removal.
        hvReleaseReplacement(path);
        return !QFileInfo::exists(path) || QFile::remove(path);
    }
    if (!makeFolderFor(path))
        return false;
    // Written beside and renamed into place: a failed write leaves the old store whole. These are
    // the user's messages and marks: on the disk now, never held for a start that could be
    // killed first.
    hvReplaceFileOptions options;
    options.writeAtOnce = true;
    return hvReplaceFile(path, bytes, options);
}

bool AppendStoreFile(const QByteArray& bytes, const QString& path)
{
    if (bytes.isEmpty())
        return true;
    if (QFileInfo(path).isRelative() || !makeFolderFor(path))
        return false;
    // A held version of the file is written first: the release would otherwise put it over
    // these bytes.
    if (!hvReleaseReplacement(path))
        return false;
    // Written straight to the descriptor: a buffered file would try to write the rest again
    // before it let the file be cut back.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    const off_t before = st.st_size;
    // On the disk before the caller goes on: the receipt that follows lets the server forget the
    // message. (A file that cannot be synced, such as a pipe, is taken as written.)
    bool ok = hvWriteAll(fd, bytes.constData(), bytes.size())
              && (::fdatasync(fd) == 0 || errno == EINVAL || errno == EROFS);
    if (!ok) {
        // A record cut halfway would be read as the start of the next one: take it back.
        while (::ftruncate(fd, before) != 0 && errno == EINTR) {
        }
    }
    if (::close(fd) != 0)
        ok = false;
    return ok;
}

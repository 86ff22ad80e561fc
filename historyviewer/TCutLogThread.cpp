/*
 * Removes a time span from the month files one after another and queues the pictures named by the
 * removed records, so that pictures files are rewritten in batches. Execute calls CutMonthFile for
 * each month; that hands picture ids to CutPicture, which flushes the batch when the target file
 * changes, and a last flush follows the loop. The changes list collects each written cut and is
 * saved at the end, except for events. No lock guards this state, so Changes may be read only once
 * the run has ended.
 */
#include "historyviewer/TCutLogThread.h"
#include "platform/FileWrite.h"

#include "historyviewer/LogFiles.h"
#include "client/chat/files/HistoryLogRecord.h"
#include "client/chat/files/VclTime.h"

#include <QDir>
#include <QFile>
#include <cstring>

TCutLogThread::TCutLogThread(int k, const QString& n, const QString& s, double st, double en, const QString& h,
                             QObject* parent)
    : QThread(parent), kind(k), name(n), source(s), cutStart(st), cutEnd(en), hist(h)
{
}

void TCutLogThread::Execute()
{
    // The members outlive a run, so without this a second Execute would report the first run's
    // cuts again.
    changes.clear();
    heldPath.clear();
    heldPictures.clear();
    // Any other kind would fall into the user branch of the path below, so it ends the run before
    // a path is built.
    if (kind < 0 || kind > 2)
        return;
    // The months of both bounds are included: a period within one month gives one pass, and an end
    // in an earlier month than the start gives none.
    for (int m = VclMonthNumber(cutStart); m <= VclMonthNumber(cutEnd); ++m) {
        QString path;
        if (kind == hlEvents)
            path = hist + QStringLiteral("Events/") + MonthFolderName(m) + QStringLiteral(".hvlog");
        else
            path = hist + source + QLatin1Char('/') + MonthFolderName(m)
                   + (kind == hlChannels ? QStringLiteral("/Channels/") : QStringLiteral("/Users/")) + name + QStringLiteral(".hvlog");
        // Closing the viewer asks the run to stop: it does so between two month files, never
        // inside a rewrite, and still reports what it has cut so far.
        if (isInterruptionRequested())
            break;
        CutMonthFile(path, m);
    }
    // The last batch is still in memory here, since CutPicture flushes only on a change of path.
    FlushImagesFile();
    if (kind == hlEvents || changes.empty())
        return;
    AppendClearingChanges(hist + source + QStringLiteral("/System/clearing_changes.hvlcc"), changes);
}

void TCutLogThread::CutMonthFile(const QString& path, int monthIndex)
{
    if (!QFile::exists(path))
        return;
    qint32 removed = 0;
    std::vector<std::pair<qint32, double>> pictures;
    const bool written = LogFiles::RewriteLockedFile(path, [&](QByteArray& bytes) {
        const qint64 size = bytes.size();
        const char* data = bytes.constData();
        // a is the offset of the first record to cut and b the offset just behind the last; -1
        // means not found yet. With records at 0, 40 and 90 and only the middle one in the period,
        // a is 40 and b is 90, so 50 bytes go.
        qint64 p = 0, a = -1, b = -1;
        while (p < size) {
            sLogRecordHead head;
            if (ReadLogRecordHead(data + p, size - p, head) != LogHead::Head || head.Size() > size - p) {
                // Damage or a torn last record: cut no further than up to it, so no record behind
                // it is lost; the viewer's repair mends the rest.
                b = p;
                break;
            }
            if (head.time > cutEnd) {
                b = p;
                break;
            }
            // Once a is set, a later record dated before the start is cut as well, which keeps the
            // cut one contiguous range.
            if (head.time >= cutStart || a >= 0) {
                if (a < 0)
                    a = p;
                if (head.kind == LogKind::Image || head.kind == LogKind::Personal) {
                    sLogRecord record;
                    qint64 used = 0;
                    if (DecodeWholeLogRecord(data + p, size - p, record, used) == LogDecode::Record
                        && (record.kind == LogKind::Image || (record.flags & 0x01)))
                        pictures.push_back({record.pictureId, head.time});
                }
            }
            p += head.Size();
        }
        if (a < 0)
            return false;
        // No later record and no damage ended the scan, so the cut runs to the end of the file.
        if (b < 0)
            b = size;
        removed = qint32(b - a);
        bytes.remove(a, b - a);
        return true;
    });
    // Pictures are queued only after the month file was written; otherwise records that stayed
    // could refer to pictures already removed.
    if (!written || removed == 0)
        return;
    sClearingChange change;
    change.lead = '<';
    change.kind = quint8(kind);
    change.month = monthIndex;
    change.bytes = removed;
    changes.push_back(change);
    for (const auto& [id, time] : pictures)
        CutPicture(id, time);
}

QString TCutLogThread::ImagesPath(qint32 id, double time) const
{
    if (kind == hlEvents)
        return {};
    // A hundred ids share one file: ids 1200 to 1299 all lead to images_12.
    return hist + source + QLatin1Char('/') + MonthFolderName(VclMonthNumber(time))
           + (kind == hlChannels ? QStringLiteral("/Channels/") : QStringLiteral("/Users/")) + QStringLiteral("images_")
           + QString::number(id / 100) + QStringLiteral(".hvlid");
}

void TCutLogThread::CutPicture(qint32 id, double time)
{
    const QString path = ImagesPath(id, time);
    if (path.isEmpty())
        return;
    // The flush has to come before the new path is stored, because it rewrites the file that
    // heldPath names.
    if (path != heldPath) {
        FlushImagesFile();
        heldPath = path;
    }
    heldPictures.push_back({id, VclMonthNumber(time)});
}

void TCutLogThread::FlushImagesFile()
{
    if (heldPath.isEmpty() || heldPictures.empty()) {
        heldPictures.clear();
        return;
    }
    std::vector<sClearingChange> found;
    // All held pictures share one path and so the same id / 100; the first one speaks for the
    // batch.
    const qint32 fileNumber = heldPictures.front().id / 100;
    const bool written = QFile::exists(heldPath) && LogFiles::RewriteLockedFile(heldPath, [&](QByteArray& bytes) {
        for (const sPendingPicture& picture : heldPictures) {
            // Each search starts at the front again, since a removal shifts the offsets of
            // everything behind it.
            qint64 p = 0;
            // An entry is the byte 0x11, a 4-byte id, a 3-byte length with the low byte first,
            // then the data. Length bytes 2C 01 00 mean 300, so that entry takes 308 bytes.
            while (p + 8 <= bytes.size() && quint8(bytes[p]) == 0x11) {
                qint32 id;
                std::memcpy(&id, bytes.constData() + p + 1, 4);
                const qint64 l = qint64(quint8(bytes[p + 5])) | qint64(quint8(bytes[p + 6])) << 8
                                 | qint64(quint8(bytes[p + 7])) << 16;
                if (p + 8 + l > bytes.size())
                    break;
                if (id == picture.id) {
                    bytes.remove(p, 8 + l);
                    sClearingChange change;
                    change.lead = 'F';
                    change.fileNumber = fileNumber;
                    change.kind = quint8(kind);
                    change.month = picture.month;
                    change.bytes = qint32(8 + l);
                    found.push_back(change);
                    break;
                }
                p += 8 + l;
            }
        }
        return !found.empty();
    });
    // Only what reached the disk counts as removed.
    if (written)
        changes.insert(changes.end(), found.begin(), found.end());
    heldPictures.clear();
}

bool AppendClearingChanges(const QString& path, const std::vector<sClearingChange>& changes)
{
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    std::vector<sClearingChange> all;
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = existing.readAll();
        existing.close();
        // Entries of a file that fails to decode are dropped, including those read before the
        // failure, and the new file starts with this run's cuts.
        if (!DecodeClearingChanges(bytes, all))
            all.clear();
    }
    all.insert(all.end(), changes.begin(), changes.end());
    // Replaced whole or not at all: a cut-off file would lose the record of every earlier cut.
    return hvReplaceFile(path, EncodeClearingChanges(all));
}

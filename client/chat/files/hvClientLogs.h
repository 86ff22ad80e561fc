#pragma once
#include "client/chat/files/HistoryLogRecord.h"
#include "client/chat/files/HistorySystemFiles.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QObject;

// Set while the client replays messages it has shown before; nothing is logged meanwhile.
extern bool HistoryReplayRunning;

// The history writer: appends records to one log per conversation and month below HistoryFolder,
// keeps the month totals and the picture index of the current account and keeps the folder within
// the user's limits. Paths use "/"; HistoryFolder ends with "/".
class hvClientLogs {
public:
    hvClientLogs();
    ~hvClientLogs();
    hvClientLogs(const hvClientLogs&) = delete;
    hvClientLogs& operator=(const hvClientLogs&) = delete;

    QString HistoryFolder;

    // Switches and limits of [History] in the main settings.
    quint8 Users = 1, Channels = 1, Events = 1, Images = 1, MessagesForMultipleRecipients = 0;
    qint32 LimitUsersText = 500, LimitUsersImages = 300, LimitChannelsText = 500, LimitChannelsImages = 200;

    // The History mode of a channel (its local setting number 3): 1 logs, 2 does not, anything else
    // follows `Channels`. Set by the channel store; unset means "follow Channels".
    std::function<int(const QString& channel)> ChannelHistoryMode;

    void PrepareHistoryFolder(const QString& folder);
    void SetAccount(const QString& login);
    void SaveViewerLanguage(const QString& language);
    const QString& Account() const { return m_account; }

    void WriteTextMessage(int kind, const QString& logName, const QString& text, const QByteArray& ipv4,
                          const QString& author, double time, quint8 flags);
    void WriteUserEvent(int kind, quint8 recordKind, bool female, const QString& stateText, const QByteArray& ipv4,
                        const QString& userName, const QString& logName);
    void WriteImageMessage(int kind, const QString& logName, const QByteArray& picture, quint8 pictureType,
                           const QByteArray& ipv4, const QString& author, double time);
    void WriteDeletedMessage(const QString& channel, const QString& author, const QString& reason, double time);
    void WritePersonalMessage(const QString& otherUser, const QString& author, const QByteArray& recipients,
                              const QByteArray& pictureData, qint32 picturePosition, bool hasPicture,
                              const QString& text, const QByteArray& ipv4);

    // The join and leave lines of a burst (thousands of users entering a channel) are appended
    // together: each record is encoded, counted and given its session marker as it comes, and the
    // turn's records go into their logs in order, one append per log, when the event loop comes
    // round (it never sleeps with records kept), before any other record is written, and on quit.
    // Nothing else waits: a message, a personal message, a state or topic line is on disk when
    // its write returns. Writes the kept records now.
    void FlushGroupedRecords();
    bool GroupedRecordsPending() const { return !m_grouped.empty(); }

    QString BuildLogPath(const QString& logName, int kind);
    QString BuildLogPathAt(const QString& logName, int kind, double time);
    bool IsFirstWriteThisSession(const QString& path);

    // Totals, limits and the picture store.
    bool HasFreeDiskSpace();
    void AddWrittenBytes(bool users, qint64 n);
    void EnforceTextLimits();
    void DeleteMonthLogs(int kind, int month);
    void StoreImage(int kind, const QByteArray& bytes, quint8 type, double time = 0);
    void DeleteImageFile(qint32 fileNumber, qint32 month, quint8 kind);
    void LoadClearingData(const QString& account);
    void SaveClearingData();
    void LoadImageIndex(const QString& account);
    void SaveImageIndex();
    void ApplyClearingChanges(const QString& account);
    int FindMonth(qint32 month) const;
    int FindImageEntry(qint32 fileNumber, qint32 month, quint8 kind) const;
    int FindImageEntryOfMonth(qint32 month, quint8 kind) const;
    void RemoveEmptyMonths();
    void RemoveEmptyImageEntries();

    qint32 NextPictureId = 100;
    const std::vector<sLogMonthTotal>& MonthTotals() const { return m_totals; }
    const std::vector<sLogImageIndexEntry>& ImageIndex() const { return m_images; }
    bool TotalsSaved() const { return m_saved; }

    // Trims a trailing quotation ("> > " lines from line 4 on) off a personal message.
    static QString TrimTrailingQuotation(const QString& text);

private:
    bool KindEnabled(int kind, const QString& logName) const;
    QString MonthFolder(int month) const;   // <history>/<account>/YYYY_MM/
    QString SystemFolder() const;
    // Appends one record to the log of that kind and name; false when it is too large to keep.
    bool WriteLogRecord(int kind, const QString& logName, const sLogRecord& record, bool grouped = false);
    // Writes the kept records first, so that every log keeps the order of its records.
    void AppendRecord(const QString& path, const QByteArray& bytes);
    // `recordEnds`: where each of several records ends in `bytes`.
    void appendNow(const QString& path, const QByteArray& bytes, const std::vector<qint64>* recordEnds);
    void keepGrouped(const QString& path, const QByteArray& bytes);
    void CountWrite(int kind, qint64 n);
    void WriteViewerKey(const QString& key, const QString& value);

    QStringList m_sessionFiles;
    QSet<QString> m_madeFolders;
    std::vector<sLogMonthTotal> m_totals;
    bool m_saved = true;
    QString m_account;
    std::vector<sLogImageIndexEntry> m_images;
    qint64 m_freeBytes = 0;
    quint32 m_freeTick = 0;
    int m_writingMonth = 0;   // month of the record being counted; never deleted by the limits
    // The turn's join and leave records, in order, by log; and what brings the loop's turn end.
    std::vector<std::pair<QString, QByteArray>> m_grouped;
    std::unique_ptr<QObject> m_flushContext;
};

namespace testseams {

// Free bytes of the volume holding the folder (-1: unknown), in place of the file system's answer.
// Empty: the file system.
using FreeSpaceSeam = std::function<qint64(const QString& folder)>;
void SetFreeSpaceSeam(FreeSpaceSeam seam);

}  // namespace testseams

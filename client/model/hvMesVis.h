#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>
#include <memory>
#include <vector>

// A list of personal messages with one current position: the model behind the windows that
// page through messages one at a time. Two process-wide lists exist: the received messages and
// the composer's drafts. User-interface thread only.
class hvMesVis {
public:
    static constexpr int Slots = 5000;
    // Add refuses a record once this many are held (the last slot is never filled).
    static constexpr int MaxRecords = Slots - 1;
    static constexpr int MaxFiles = 10;

    struct sMessageFile {
        QByteArray Id;  // MD5 of the content: names the file in the server's store and the cache
        QString Name;
        QByteArray Data;  // filled by the composer only
        // The composer's attachments: the file on disk, read piece by piece when it is sent, and
        // its modification time when it was attached (milliseconds since 1970).
        QString Path;
        qint64 Modified = 0;
        qint32 Size = 0;
        quint8 Downloaded = 0;
    };

    struct sMessageVisual {
        qint32 Id = 0;
        quint8 Read = 0;
        QByteArray Recipients;
        QString SenderName;
        double Time = 0;
        QString DraftText;
        QByteArray Body;
        QByteArray Picture;
        std::array<sMessageFile, MaxFiles> Files;
        qint32 FileCount = 0;
    };

    constexpr hvMesVis() = default;
    ~hvMesVis();
    hvMesVis(const hvMesVis&) = delete;
    hvMesVis& operator=(const hvMesVis&) = delete;

    qint32 Current = -1;
    qint32 Count = 0;

    void Clear();
    bool Add(const QByteArray& recipients, const QString& senderName, qint32 id, quint8 read,
             const QByteArray& files, const QByteArray& body, const QByteArray& picture, const QString& draftText,
             double time);
    qint32 NewUniqueId() const;
    int FindById(qint32 id) const;

    QByteArray GetRecipients() const;
    QString GetSenderName() const;
    double GetTime() const;
    QString GetDraftText() const;
    QByteArray GetPicture() const;
    QByteArray GetBody() const;

    void ClearFiles(int index);
    void Delete(int index);
    bool HasNext() const;
    bool HasPrevious() const;
    int CountAfter() const;
    int CountBefore() const;

    // Record i, 0 <= i < Count; the owner reads and writes its fields directly.
    sMessageVisual& At(int index) { return *records_[size_t(index)]; }
    const sMessageVisual& At(int index) const { return *records_[size_t(index)]; }

    // The attachment list as the store keeps it when rewriting: count, the entries, then one
    // Downloaded byte per entry.
    QByteArray PackFiles(int index) const;

private:
    const sMessageVisual* current() const;
    // Grows as records are added, up to MaxRecords; slots at Count and beyond are empty.
    std::vector<std::unique_ptr<sMessageVisual>> records_;
    // The ids of the records, sorted (one entry per record): a new id is checked against them
    // without a pass over the list, which made a burst of thousands of arrivals quadratic (user
    // CPU of a burst of 3,000: 359 ms, from 531 ms).
    std::vector<qint32> sortedIds_;
};

// Reads an attachment list into the record: every announced entry is read, so that whatever
// follows stays aligned, and the first MaxFiles are kept.
void ReadAttachmentList(const QByteArray& files, hvMesVis::sMessageVisual& record);

extern hvMesVis ReceivedMessages;
extern hvMesVis DraftHistory;

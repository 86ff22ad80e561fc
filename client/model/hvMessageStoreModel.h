#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "client/model/ArrivalSettling.h"
#include "client/model/MessageStoreFiles.h"

class hvMesVis;
class hvReceivedMessageText;

// The sender name of the server's own notices: they are listed but never stored.
extern const QString ServerSenderName;

// Where the open store lives, asked for at every use: the account and the server change.
struct sMessageStorePlace {
    QString HistoryRoot;  // ends with "/"
    QString Owner;        // the account whose store is open; empty while none is
    QString ServerAddress;
    // Arrivals reach the store only while the program is logged in under an account.
    bool LoggedIn = false;
};

// The received personal messages: the list the messages window pages through and the files that
// keep it across runs (the store and the unread list). The protocol handler writes arrivals here
// whether a window exists or not; the window reads the list and hears of changes through the
// signals. User-interface thread only.
class hvMessageStoreModel : public QObject {
    Q_OBJECT
public:
    // What the store needs of the program around it.
    class Host {
    public:
        virtual sMessageStorePlace StorePlace() const = 0;
        // A store or unread file the disk did not take.
        virtual void StoreWriteFailed(const QString& path) = 0;
        // A stored arrival found the list full and waits on disk behind it.
        virtual void ListFull() = 0;
        // A store, or an older one being converted, held records that could not be read: the
        // file as it was is kept at `copy` (said once, when the copy is made).
        virtual void DamagedStoreKept(const QString& copy) = 0;
        // The unread marks were written, or a store was loaded: the notifiers follow.
        virtual void UnreadMarksChanged() = 0;

    protected:
        ~Host() = default;
    };

    hvMessageStoreModel(hvMesVis& list, Host& host);
    ~hvMessageStoreModel() override;

    hvMesVis& List() { return list_; }
    const hvMesVis& List() const { return list_; }

    // A message that has just arrived, read 0, listed at once, its record appended to the store
    // and its unread mark to the unread file. `onDisk` is called once both are on the disk, with
    // false when the store was to keep it and the disk did not take them: at once when no run of
    // arrivals is open (hvArrivalRun), else after the run's records and marks were written
    // together, away from this thread, with the calls of the run's arrivals in their order.
    void AddReceived(const QString& sender, const hvReceivedMessageText& text, const QByteArray& files,
                     const QByteArray& picture, double time, std::function<void(bool written)> onDisk);
    // The same written at once, whatever run is open: false when the disk did not take it.
    bool AddReceived(const QString& sender, const hvReceivedMessageText& text, const QByteArray& files,
                     const QByteArray& picture, double time);
    // `call` once every arrival handed to the disk before it is written and its call made: an
    // arrival that is not stored is answered in its place among the others.
    void AfterArrivalWrites(std::function<void()> call);
    // Waits for every arrival handed to the disk to be written and makes its call. Every write of
    // the store or the unread file, and every reading of them, comes after this.
    void FinishArrivalWrites();
    // Arrivals wait to be written, or their calls to be made.
    bool ArrivalWritesPending() const;
    // The client that answers for the arrivals goes, and its link with it. What was handed to the
    // disk is written and its calls made first, so that each receipt leaves on the link still
    // open: a message listed in the last moments before a quit was otherwise on the disk with
    // its receipt never sent, and the server delivered it again at the next log-in, to be kept
    // twice. The notifiers' update that waits for the arrivals to pause goes with the client
    // whose notifiers it updates (it came into the next client made in the same process).
    void ClientClosing();
    // The notifiers wait to be brought up to date once the arrivals pause.
    bool NotifierUpdatePending() const { return notifierUpdate_.Pending(); }
    // Synced writes made for arrivals so far (one per file per run of arrivals).
    int ArrivalWriteGroups() const { return arrivalGroups_; }
    // A message into the list (id -1: a new id); store 1 appends it to the store file, and with
    // read 0 its unread mark to the unread file, both on the disk when this returns (the receipt
    // to the server may go then); the notifiers hear of the mark once a burst of arrivals is in
    // (hvArrivalSettling). False when a record or mark to be written did not reach the disk (the
    // message is listed all the same).
    bool AddMessage(const QString& sender, const QByteArray& body, qint32 id, quint8 read, quint8 store,
                    const QByteArray& files, const QByteArray& picture, double time);

    // The most arrivals written together: a longer run is written in several groups. (A burst of
    // 3,000 made 164 synced writes instead of 6,000 and was answered in 1.0 s instead of 30.5 s,
    // with 148 ms of system CPU instead of 2,332 ms, the window answering within 46 ms.)
    static constexpr int kArrivalsPerWrite = 64;

    QString GetStorePath(const QString& account) const;
    // Replaces the list with the store of `account` (the older form converted) and its unread
    // marks.
    void LoadStore(const QString& account);
    // Writes the list and the messages waiting behind it as the store of `account`; false when
    // nothing was written.
    bool SaveStore(const QString& account);
    // Writes the unread marks whole, then the notifiers follow.
    void SaveUnreadList();
    // Messages were taken out of the list: waiting ones move in and the store is rewritten, so
    // that a closed message never comes back after a restart.
    void MessagesRemoved();
    // Forgets the list, the waiting messages and the pending write, touching no file.
    void Reset();

    // Messages beyond what the list holds, in the store's order: the ones a full list had no
    // place for (arrivals included), the stored ones written back behind the list on every
    // rewrite, all taken into the list, oldest first, as messages are closed. Each keeps its
    // unread mark.
    struct sOverflowMessage {
        sStoredMessage Message;
        bool Unread = false;
        // False for a message the store never keeps (the server's notice, an arrival with no
        // store open): it waits in memory only.
        bool Stored = true;
    };
    QList<sOverflowMessage> StoreOverflow;
    // The store on disk holds damage that could not be taken out when it was opened (no copy of
    // it could be kept): arrivals then rewrite the store whole instead of appending behind it.
    bool StoreDamaged = false;

signals:
    // A message went into the list at `index`; -1 when the full list left it waiting on disk.
    void MessageAdded(int index);
    // A store being loaded took every held message out of the list.
    void ListCleared();

private:
    bool addMessage(const QString& sender, const QByteArray& body, qint32 id, quint8 read, quint8 store,
                    const QByteArray& files, const QByteArray& picture, double time, std::function<void(bool)>* onDisk);
    QString storeOwner() const;
    void storeFailed(const QString& path);
    // Writes the record of a message just added (or kept behind the list) to the store.
    bool storeArrival(const sStoredMessage& message);
    // Takes waiting stored messages into the list while it has room.
    void takeFromOverflow();
    // The unread file written whole, beside and renamed, as the list's marks are now; false when
    // it was not written.
    bool writeUnreadFile();
    // The unread marks of the list and the messages waiting behind it, in the file's order.
    QList<qint32> unreadIds() const;
    // A run's arrivals, written together when the run closes.
    struct sArrivalGroup;
    class ArrivalWriter;
    // Appends an arrival to the open run's group (and makes one), false when it must be written
    // at once.
    bool deferArrival(const QByteArray& record, bool storable, bool unread,
                      std::function<void(bool)>& onDisk);
    // Hands the open run's group to the writer.
    void submitArrivals();
    // Calls the arrivals of the groups the writer finished.
    void deliverWritten();
    std::unique_ptr<sArrivalGroup> group_;
    std::unique_ptr<ArrivalWriter> writer_;
    int arrivalGroups_ = 0;
    // The notifiers follow the marks once the arrivals pause.
    hvArrivalSettling notifierUpdate_{[this] { host_.UnreadMarksChanged(); }};
    // What this run last put in the unread file, while it is known to be what the file holds:
    // an arrival's mark then goes behind it as 4 bytes, the same file as the whole list written
    // anew, instead of the whole list per arrival.
    QList<qint32> unreadOnDisk_;
    QString unreadOnDiskPath_;
    bool unreadOnDiskKnown_ = false;

    hvMesVis& list_;
    Host& host_;
};

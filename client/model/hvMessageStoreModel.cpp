#include "client/model/hvMessageStoreModel.h"

#include "client/chat/files/VclTime.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/model/ReceivedMessageText.h"
#include "client/model/hvMesVis.h"
#include "platform/FileWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QSet>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

const QString ServerSenderName = QStringLiteral("Halvenor server");

namespace {

sStoredMessage storedOf(const hvMesVis::sMessageVisual& r, const QByteArray& files)
{
    sStoredMessage m;
    m.Id = r.Id;
    m.SenderName = r.SenderName;
    m.Time = r.Time;
    m.Body = r.Body;
    m.Picture = r.Picture;
    m.Files = files;
    return m;
}

}  // namespace

// The records and marks of a run of arrivals, written by one synced append to each file.
struct hvMessageStoreModel::sArrivalGroup {
    // Whether each arrival's call waits on the disk (a message the store keeps), in order.
    std::vector<std::pair<bool, std::function<void(bool)>>> calls;
    QString storePath;
    QByteArray records;
    bool marks = false;
    QString unreadPath;
    // The new marks behind what the unread file holds when it is `unreadSize` bytes long; else
    // the file is written whole.
    QByteArray unreadAppend;
    qint64 unreadSize = -1;
    QByteArray unreadWhole;
    // What the writer did.
    bool storeWritten = true;
    bool unreadWritten = true;

    void write()
    {
        if (!records.isEmpty())
            storeWritten = AppendStoreFile(records, storePath);
        if (!marks)
            return;
        // As one arrival at a time: the marks follow the records, an append that fails is taken
        // back and the file written whole instead.
        if (!unreadAppend.isEmpty() && QFileInfo(unreadPath).size() == unreadSize
            && AppendStoreFile(unreadAppend, unreadPath))
            return;
        unreadWritten = WriteStoreFile(unreadWhole, unreadPath);
    }
};

// One thread that writes the groups in the order they were handed in, so that the user-interface
// thread never waits on the disk while a burst comes in; it tells the model on its thread as each
// group is done. Every group handed in is written before the thread ends.
class hvMessageStoreModel::ArrivalWriter {
public:
    explicit ArrivalWriter(hvMessageStoreModel& model) : model_(model), thread_([this] { run(); }) {}
    ~ArrivalWriter()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void Submit(std::unique_ptr<sArrivalGroup> group)
    {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(group));
        }
        wake_.notify_all();
    }
    // Waits until every group handed in is written.
    void WaitIdle()
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }
    // A group handed in is not yet written, or its calls not yet made.
    bool Pending()
    {
        std::lock_guard lock(mutex_);
        return !queue_.empty() || busy_ || !written_.empty();
    }
    std::deque<std::unique_ptr<sArrivalGroup>> TakeWritten()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(written_, {});
    }

private:
    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                return;
            std::unique_ptr<sArrivalGroup> group = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
            lock.unlock();
            group->write();
            lock.lock();
            busy_ = false;
            written_.push_back(std::move(group));
            if (queue_.empty())
                idle_.notify_all();
            QMetaObject::invokeMethod(&model_, [m = &model_] { m->deliverWritten(); }, Qt::QueuedConnection);
        }
    }

    hvMessageStoreModel& model_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::unique_ptr<sArrivalGroup>> queue_;
    std::deque<std::unique_ptr<sArrivalGroup>> written_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

hvMessageStoreModel::hvMessageStoreModel(hvMesVis& list, Host& host) : list_(list), host_(host) {}

hvMessageStoreModel::~hvMessageStoreModel() = default;

QString hvMessageStoreModel::storeOwner() const { return host_.StorePlace().Owner; }

void hvMessageStoreModel::AddReceived(const QString& sender, const hvReceivedMessageText& text,
                                      const QByteArray& files, const QByteArray& picture, double time,
                                      std::function<void(bool written)> onDisk)
{
    const bool written = addMessage(sender, text.Packed(), -1, 0, 1, files, picture, time, &onDisk);
    if (onDisk)
        onDisk(written);
}

bool hvMessageStoreModel::AddReceived(const QString& sender, const hvReceivedMessageText& text,
                                      const QByteArray& files, const QByteArray& picture, double time)
{
    FinishArrivalWrites();
    return addMessage(sender, text.Packed(), -1, 0, 1, files, picture, time, nullptr);
}

bool hvMessageStoreModel::AddMessage(const QString& sender, const QByteArray& body, qint32 id, quint8 read,
                                     quint8 store, const QByteArray& files, const QByteArray& picture, double time)
{
    return addMessage(sender, body, id, read, store, files, picture, time, nullptr);
}

bool hvMessageStoreModel::addMessage(const QString& sender, const QByteArray& body, qint32 id, quint8 read,
                                     quint8 store, const QByteArray& files, const QByteArray& picture, double time,
                                     std::function<void(bool)>* onDisk)
{
    bool written = true;
    const bool added = list_.Add(QByteArray(), sender, id, read, files, body, picture, QString(), time);
    const sMessageStorePlace place = host_.StorePlace();
    // Without a history root there is no account folder: the paths would name the working folder.
    const bool storable = store == 1 && sender != ServerSenderName && !place.Owner.isEmpty()
                          && !place.HistoryRoot.isEmpty() && place.LoggedIn;
    // Inside a run of arrivals, the record and the mark go to the disk with the run's others and
    // `onDisk` is called then; else they are written here, after what was handed on before.
    const bool deferred = onDisk && hvArrivalRun::Open() && !StoreDamaged;
    if (!deferred && (storable || onDisk))
        FinishArrivalWrites();
    QByteArray record;
    if (added) {
        if (storable) {
            if (deferred)
                record = BuildStoreRecord(storedOf(list_.At(list_.Count - 1), files));
            else
                written = storeArrival(storedOf(list_.At(list_.Count - 1), files));
        }
    } else {
        // The list is full: the message waits behind the list (no held message gives up its
        // place, nor its attachments on the server) and comes into the list as messages are
        // closed. A stored one waits on disk; the server's notice, or a message with no store
        // open, waits in memory, as it would have been listed.
        sOverflowMessage kept;
        kept.Message.Id = list_.NewUniqueId();
        for (int i = 0; i < StoreOverflow.size(); ++i) {
            if (StoreOverflow[i].Message.Id == kept.Message.Id) {
                kept.Message.Id = list_.NewUniqueId();
                i = -1;
            }
        }
        kept.Message.SenderName = sender;
        kept.Message.Time = time;
        kept.Message.Body = body;
        kept.Message.Picture = picture;
        kept.Message.Files = files;
        kept.Unread = read == 0;
        kept.Stored = storable;
        StoreOverflow.append(kept);
        if (storable) {
            if (deferred)
                record = BuildStoreRecord(kept.Message);
            else
                written = storeArrival(kept.Message);
        }
        host_.ListFull();
    }
    if (deferred) {
        deferArrival(record, storable, storable && read == 0, *onDisk);
        if (read == 0)
            notifierUpdate_.Note();
        emit MessageAdded(added ? list_.Count - 1 : -1);
        return true;
    }
    if (read == 0) {
        // The marks go to the disk with the record, before the caller answers the server: a
        // kill right after must not bring the message back as read. The file holds the list's
        // marks (the new one appended behind those it holds, else written whole, so that a write
        // that failed before is made good now and ids of messages no longer held drop out). The
        // notifiers follow once the arrivals pause: a burst of 3,000 starts or flashes them once,
        // not once per message (it started 3,000 notifier programs in about 15 s of their CPU).
        if (storable)
            written = writeUnreadFile() && written;
        notifierUpdate_.Note();
    }
    emit MessageAdded(added ? list_.Count - 1 : -1);
    return written;
}

bool hvMessageStoreModel::deferArrival(const QByteArray& record, bool storable, bool unread,
                                       std::function<void(bool)>& onDisk)
{
    const QString path = storable ? GetStorePath(storeOwner()) : QString();
    // A run's group goes to one store; a longer run is written in groups of kArrivalsPerWrite, so
    // that the first receipts of a burst of thousands do not wait for the last arrivals.
    if (group_ && ((storable && !group_->storePath.isEmpty() && group_->storePath != path)
                   || int(group_->calls.size()) >= kArrivalsPerWrite))
        submitArrivals();
    if (!group_) {
        group_ = std::make_unique<sArrivalGroup>();
        hvArrivalRun::AtClose([this] { submitArrivals(); });
    }
    if (storable) {
        group_->storePath = path;
        group_->records += record;
        group_->marks = group_->marks || unread;
    }
    group_->calls.emplace_back(storable, std::move(onDisk));
    onDisk = nullptr;
    return true;
}

void hvMessageStoreModel::submitArrivals()
{
    if (!group_)
        return;
    std::unique_ptr<sArrivalGroup> group = std::move(group_);
    if (group->marks) {
        const sMessageStorePlace place = host_.StorePlace();
        const QList<qint32> ids = unreadIds();
        group->unreadPath = UnreadMessagesPath(place.HistoryRoot, place.Owner, place.ServerAddress);
        group->unreadWhole = BuildUnreadIds(ids);
        // The marks the file holds as this run last wrote them, with the new ones behind: only
        // those are appended (the size the file must have is checked as it is written).
        if (unreadOnDiskKnown_ && unreadOnDiskPath_ == group->unreadPath && ids.size() > unreadOnDisk_.size()
            && std::equal(unreadOnDisk_.cbegin(), unreadOnDisk_.cend(), ids.cbegin())) {
            group->unreadAppend = BuildUnreadIds(ids.mid(unreadOnDisk_.size()));
            group->unreadSize = qint64(unreadOnDisk_.size()) * 4;
        }
        // Taken as written; a failure found when the group is done makes the next write whole.
        unreadOnDisk_ = ids;
        unreadOnDiskPath_ = group->unreadPath;
        unreadOnDiskKnown_ = true;
    }
    if (!group->records.isEmpty() || group->marks)
        ++arrivalGroups_;
    // A group with nothing to write goes through the writer all the same: its calls keep their
    // place behind those of the groups handed on before.
    if (!writer_)
        writer_ = std::make_unique<ArrivalWriter>(*this);
    writer_->Submit(std::move(group));
}

void hvMessageStoreModel::deliverWritten()
{
    if (!writer_)
        return;
    for (std::unique_ptr<sArrivalGroup>& group : writer_->TakeWritten()) {
        if (!group->storeWritten)
            storeFailed(group->storePath);
        if (!group->unreadWritten) {
            unreadOnDiskKnown_ = false;
            storeFailed(group->unreadPath);
        }
        const bool written = group->storeWritten && group->unreadWritten;
        for (auto& [onDisk, call] : group->calls)
            call(!onDisk || written);
    }
}

void hvMessageStoreModel::AfterArrivalWrites(std::function<void()> call)
{
    std::function<void(bool)> onDisk = [call = std::move(call)](bool) { call(); };
    if (hvArrivalRun::Open()) {
        deferArrival(QByteArray(), false, false, onDisk);
        return;
    }
    FinishArrivalWrites();
    onDisk(true);
}

bool hvMessageStoreModel::ArrivalWritesPending() const { return group_ || (writer_ && writer_->Pending()); }

void hvMessageStoreModel::ClientClosing()
{
    FinishArrivalWrites();
    notifierUpdate_.Cancel();
}

void hvMessageStoreModel::FinishArrivalWrites()
{
    submitArrivals();
    if (!writer_)
        return;
    writer_->WaitIdle();
    deliverWritten();
}

bool hvMessageStoreModel::storeArrival(const sStoredMessage& message)
{
    if (StoreDamaged) {
        // Appending behind damage would lose the record at the next reading: the store is
        // written whole, without the damage, instead.
        return SaveStore(storeOwner());
    }
    const QString path = GetStorePath(storeOwner());
    if (AppendStoreFile(BuildStoreRecord(message), path))
        return true;
    storeFailed(path);
    return false;
}

void hvMessageStoreModel::takeFromOverflow()
{
    while (list_.Count < hvMesVis::MaxRecords && !StoreOverflow.isEmpty()) {
        const sOverflowMessage waiting = StoreOverflow.takeFirst();
        const sStoredMessage& m = waiting.Message;
        list_.Add(QByteArray(), m.SenderName, m.Id, waiting.Unread ? 0 : 1, m.Files, m.Body, m.Picture, QString(),
                  m.Time);
    }
}

void hvMessageStoreModel::storeFailed(const QString& path) { host_.StoreWriteFailed(path); }

QString hvMessageStoreModel::GetStorePath(const QString& account) const
{
    const sMessageStorePlace place = host_.StorePlace();
    return MessageStorePath(place.HistoryRoot, account, place.ServerAddress);
}

bool hvMessageStoreModel::SaveStore(const QString& account)
{
    FinishArrivalWrites();
    if (account.isEmpty() || host_.StorePlace().HistoryRoot.isEmpty())
        return false;
    QByteArray bytes;
    for (int i = 0; i < list_.Count; ++i) {
        const hvMesVis::sMessageVisual& r = list_.At(i);
        if (r.SenderName == ServerSenderName)
            continue;
        bytes += BuildStoreRecord(storedOf(r, list_.PackFiles(i)));
    }
    for (const sOverflowMessage& waiting : StoreOverflow)
        if (waiting.Stored)
            bytes += BuildStoreRecord(waiting.Message);
    const QString path = GetStorePath(account);
    if (!WriteStoreFile(bytes, path)) {
        storeFailed(path);
        return false;
    }
    StoreDamaged = false;
    return true;
}

void hvMessageStoreModel::SaveUnreadList()
{
    FinishArrivalWrites();
    writeUnreadFile();
    notifierUpdate_.Cancel();
    host_.UnreadMarksChanged();
}

QList<qint32> hvMessageStoreModel::unreadIds() const
{
    QList<qint32> ids;
    for (int i = 0; i < list_.Count; ++i)
        if (list_.At(i).Read == 0)
            ids.append(list_.At(i).Id);
    for (const sOverflowMessage& waiting : StoreOverflow)
        if (waiting.Unread && waiting.Stored)
            ids.append(waiting.Message.Id);
    return ids;
}

bool hvMessageStoreModel::writeUnreadFile()
{
    const sMessageStorePlace place = host_.StorePlace();
    if (place.Owner.isEmpty() || place.HistoryRoot.isEmpty())
        return false;
    const QList<qint32> ids = unreadIds();
    const QString path = UnreadMessagesPath(place.HistoryRoot, place.Owner, place.ServerAddress);
    // The file holds what this run last wrote to it (its size says nothing was torn off or added
    // since) and the marks are those with one more behind them (an arrival): the id is appended,
    // synced before this returns like the whole file. Writing the whole list per arrival made a
    // burst of 3,000 write 18 MB and replace the file 3,000 times. An append that fails is taken
    // back and the file written whole instead.
    if (unreadOnDiskKnown_ && unreadOnDiskPath_ == path && ids.size() == unreadOnDisk_.size() + 1
        && std::equal(unreadOnDisk_.cbegin(), unreadOnDisk_.cend(), ids.cbegin())
        && QFileInfo(path).size() == qint64(unreadOnDisk_.size()) * 4) {
        if (AppendStoreFile(BuildUnreadIds({ids.last()}), path)) {
            unreadOnDisk_.append(ids.last());
            return true;
        }
    }
    unreadOnDiskKnown_ = false;
    if (WriteStoreFile(BuildUnreadIds(ids), path)) {
        unreadOnDisk_ = ids;
        unreadOnDiskPath_ = path;
        unreadOnDiskKnown_ = true;
        return true;
    }
    storeFailed(path);
    return false;
}

void hvMessageStoreModel::MessagesRemoved()
{
    FinishArrivalWrites();
    takeFromOverflow();
    SaveStore(storeOwner());
}

void hvMessageStoreModel::Reset()
{
    // What was handed to the disk is written; its calls are made.
    FinishArrivalWrites();
    list_.Clear();
    list_.Current = -1;
    StoreOverflow.clear();
    StoreDamaged = false;
    unreadOnDiskKnown_ = false;
    notifierUpdate_.Cancel();
}

void hvMessageStoreModel::LoadStore(const QString& account)
{
    FinishArrivalWrites();
    if (list_.Count > 0) {
        list_.Clear();
        list_.Current = -1;
        emit ListCleared();
    }
    StoreOverflow.clear();
    StoreDamaged = false;
    // The unread file is read below as another run left it: the next mark writes it whole.
    unreadOnDiskKnown_ = false;
    const sMessageStorePlace place = host_.StorePlace();
    const QString& root = place.HistoryRoot;
    // No history root, no account folder: nothing is read from, or written into, the working
    // folder.
    if (root.isEmpty()) {
        host_.UnreadMarksChanged();
        return;
    }
    const QString path = MessageStorePath(root, account, place.ServerAddress);
    const QString oldPath = OldMessageStorePath(root, account, place.ServerAddress);
    bool convert = false;
    QByteArray bytes;
    if (FileOrFolderExists(path)) {
        bytes = ReadFileBytes(path);
        // A record torn by a crash, or damage inside, is taken out before anything is appended:
        // behind it a new record would be read as part of the damage. The damaged file is kept
        // beside the store; without that copy the store is left as it is until it is next
        // written whole.
        const QByteArray repaired = RepairStoreBytes(bytes, VclNow());
        if (repaired.size() != bytes.size()) {
            const bool copied = !QFileInfo(DamagedStoreCopyPath(path)).isFile() && KeepDamagedStoreCopy(path, bytes);
            if (!QFileInfo(DamagedStoreCopyPath(path)).isFile() || !WriteStoreFile(repaired, path))
                StoreDamaged = true;
            else if (copied)
                host_.DamagedStoreKept(DamagedStoreCopyPath(path));
            bytes = repaired;
        }
    } else if (FileOrFolderExists(oldPath)) {
        bytes = ReadFileBytes(oldPath);
        convert = true;
    }
    int readUpTo = 0;
    const QList<sStoredMessage> records = ParseStoreRecords(bytes, convert, INT_MAX, &readUpTo);
    for (int i = 0; i < records.size(); ++i) {
        const sStoredMessage& m = records[i];
        if (i < hvMesVis::MaxRecords) {
            AddMessage(m.SenderName, m.Body, m.Id, 1, 0, m.Files, m.Picture, m.Time);
        } else {
            // Kept as they are (with a fresh id when the older form had none) and written back
            // behind the list.
            sOverflowMessage kept;
            kept.Message = m;
            if (kept.Message.Id < 0)
                kept.Message.Id = list_.NewUniqueId();
            StoreOverflow.append(kept);
        }
    }
    if (convert) {
        // The older store goes only once the current one holds its messages.
        QByteArray converted;
        for (int i = 0; i < list_.Count; ++i) {
            const hvMesVis::sMessageVisual& r = list_.At(i);
            if (r.SenderName != ServerSenderName)
                converted += BuildStoreRecord(storedOf(r, list_.PackFiles(i)));
        }
        for (const sOverflowMessage& waiting : StoreOverflow)
            converted += BuildStoreRecord(waiting.Message);
        // The older file goes only once the new one is on the disk, its name flushed too where
        // the file system can: a kill or a power cut in between leaves one of the two whole.
        if (WriteStoreFile(converted, path)) {
            hvSyncFolder(MessageStoreFolder(root, account));
            // Records behind a damaged one could not be read: the older file is kept beside the
            // new store, as a damaged store is, rather than going with them.
            const QString copy = DamagedStoreCopyPath(path);
            if (readUpTo == bytes.size())
                QFile::remove(oldPath);
            else if (!QFileInfo::exists(copy) && QFile::rename(oldPath, copy))
                host_.DamagedStoreKept(copy);
        } else {
            storeFailed(path);
        }
    }
    const QList<qint32> unread = ParseUnreadIds(ReadFileBytes(UnreadMessagesPath(root, account, place.ServerAddress)));
    for (qint32 id : unread) {
        const int i = list_.FindById(id);
        if (i >= 0)
            list_.At(i).Read = 0;
    }
    if (!StoreOverflow.isEmpty()) {
        const QSet<qint32> unreadIds(unread.begin(), unread.end());
        for (sOverflowMessage& waiting : StoreOverflow)
            waiting.Unread = unreadIds.contains(waiting.Message.Id);
    }
    host_.UnreadMarksChanged();
}

#include "client/model/hvMesVis.h"

#include <algorithm>

#include "client/chat/files/VclTime.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"

#include <QRandomGenerator>

constinit hvMesVis ReceivedMessages;
constinit hvMesVis DraftHistory;

hvMesVis::~hvMesVis() { Clear(); }

void hvMesVis::Clear()
{
    for (int i = 0; i < Count; ++i)
        records_[size_t(i)].reset();
    Count = 0;
    sortedIds_.clear();
}

void ReadAttachmentList(const QByteArray& files, hvMesVis::sMessageVisual& record)
{
    for (auto& f : record.Files)
        f = hvMesVis::sMessageFile();
    hvDataGet d;
    d.SetData(files);
    const int n = d.ReadByte();
    // A list from another user may announce more than a record holds: every entry is read all
    // the same, so that the Downloaded bytes after them are found where they are.
    for (int i = 0; i < n; ++i) {
        hvMesVis::sMessageFile f;
        f.Id = d.ReadStringA8();
        f.Name = d.ReadStringW8();
        f.Size = d.ReadInt();
        if (i < hvMesVis::MaxFiles)
            record.Files[size_t(i)] = f;
    }
    record.FileCount = qMin(n, hvMesVis::MaxFiles);
    if (d.Remaining() > 0) {
        for (int i = 0; i < n; ++i) {
            const int flag = d.ReadByte();
            if (i < hvMesVis::MaxFiles)
                record.Files[size_t(i)].Downloaded = flag != 0 ? 1 : 0;
        }
    }
}

bool hvMesVis::Add(const QByteArray& recipients, const QString& senderName, qint32 id, quint8 read,
                   const QByteArray& files, const QByteArray& body, const QByteArray& picture,
                   const QString& draftText, double time)
{
    if (Count >= MaxRecords)
        return false;
    auto record = std::make_unique<sMessageVisual>();
    record->Id = id < 0 ? NewUniqueId() : id;
    record->Read = read;
    record->Recipients = recipients;
    record->SenderName = senderName;
    record->Time = time;
    record->DraftText = draftText;
    record->Body = body;
    record->Picture = picture;
    ReadAttachmentList(files, *record);
    if (records_.size() <= size_t(Count))
        records_.resize(size_t(Count) + 1);
    sortedIds_.insert(std::lower_bound(sortedIds_.begin(), sortedIds_.end(), record->Id), record->Id);
    records_[size_t(Count)] = std::move(record);
    ++Count;
    if (Current == -1)
        Current = 0;
    return true;
}

qint32 hvMesVis::NewUniqueId() const
{
    for (;;) {
        const qint32 id = qint32(QRandomGenerator::system()->bounded(2000000000u));
        if (!std::binary_search(sortedIds_.cbegin(), sortedIds_.cend(), id))
            return id;
    }
}

int hvMesVis::FindById(qint32 id) const
{
    for (int i = 0; i < Count; ++i)
        if (records_[size_t(i)]->Id == id)
            return i;
    return -1;
}

const hvMesVis::sMessageVisual* hvMesVis::current() const
{
    if (Current < 0 || Count <= 0 || Current >= Count)
        return nullptr;
    return records_[size_t(Current)].get();
}

QByteArray hvMesVis::GetRecipients() const { return current() ? current()->Recipients : QByteArray(); }
QString hvMesVis::GetSenderName() const { return current() ? current()->SenderName : QString(); }
double hvMesVis::GetTime() const { return current() ? current()->Time : VclNow(); }
QString hvMesVis::GetDraftText() const { return current() ? current()->DraftText : QString(); }
QByteArray hvMesVis::GetPicture() const { return current() ? current()->Picture : QByteArray(); }
QByteArray hvMesVis::GetBody() const { return current() ? current()->Body : QByteArray(); }

void hvMesVis::ClearFiles(int index)
{
    sMessageVisual& r = At(index);
    for (auto& f : r.Files) {
        f.Id.clear();
        f.Name.clear();
        f.Data.clear();
    }
    r.FileCount = 0;
}

void hvMesVis::Delete(int index)
{
    if (Count == 0) {
        Current = -1;
        return;
    }
    if (index >= 0 && index < Count) {
        const auto at = std::lower_bound(sortedIds_.begin(), sortedIds_.end(), records_[size_t(index)]->Id);
        if (at != sortedIds_.end() && *at == records_[size_t(index)]->Id)
            sortedIds_.erase(at);
    }
    for (int i = index; i < Count - 1; ++i)
        records_[size_t(i)] = std::move(records_[size_t(i + 1)]);
    records_[size_t(Count - 1)].reset();
    --Count;
    if (Count == 0) {
        Current = -1;
    } else if (Current >= index) {
        --Current;
        if (Current < 0)
            Current = 0;
    }
}

bool hvMesVis::HasNext() const { return Count >= 1 && Current != Count - 1; }
bool hvMesVis::HasPrevious() const { return Count >= 1 && Current != 0; }
int hvMesVis::CountAfter() const { return Count >= 1 ? Count - Current - 1 : 0; }
int hvMesVis::CountBefore() const { return Count >= 1 ? Current : 0; }

QByteArray hvMesVis::PackFiles(int index) const
{
    const sMessageVisual& r = At(index);
    QByteArray out;
    AppendByte(out, r.FileCount);
    for (int i = 0; i < r.FileCount; ++i) {
        const sMessageFile& f = r.Files[size_t(i)];
        AppendStringA8(out, f.Id);
        AppendStringW8(out, f.Name);
        AppendInt(out, f.Size);
    }
    for (int i = 0; i < r.FileCount; ++i)
        AppendByte(out, r.Files[size_t(i)].Downloaded);
    return out;
}

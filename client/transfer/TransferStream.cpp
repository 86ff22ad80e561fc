// The two peer streams: data records from the sender (the file list, then the files' bytes in
// blocks whose size follows the receiver's pace) and control records from the receiver; writing
// what arrives, resuming after a broken link, and the progress figures.
#include "client/transfer/TransferEngine.h"

#include <algorithm>

#include <utility>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "platform/SocketSendFile.h"
#include "platform/TickCount.h"

namespace {

constexpr qint64 kListRawMax = 40000000;
constexpr int kListRecordMax = 7999995;
constexpr qint32 kBodyMax = 8000100;

QString wireName(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return n;
}

}  // namespace

TransferSpanSource::~TransferSpanSource()
{
    if (Descriptor >= 0)
        ::close(Descriptor);
}

void TransferEngine::StartSending()
{
    Running = true;
    host.TransferStarted();
    PeerWaiting = true;
    SendNextDataRecord();
}

void TransferEngine::SendNextDataRecord()
{
    const int gen = generation;
    for (;;) {
        if (Idle || gen != generation)
            return;
        if (!ListSent) {
            QByteArray raw;
            raw.reserve(int(std::clamp<qint64>(qint64(FileCount) * 300, 50000, 10000000)));
            AppendInt(raw, FileCount);
            for (int i = 0; i < FileCount; ++i) {
                AppendInt64(raw, FileSizes[i]);
                AppendStringW16(raw, wireName(FileNames[i]));
                if (raw.size() > kListRawMax) {
                    EndTransfer(TransferEndReason::ListTooLarge);
                    return;
                }
            }
            QByteArray record;
            AppendByte(record, 1);
            record += CompressString(raw);
            if (record.size() > kListRecordMax || (RelayMode && record.size() > kRelayBlockMax)) {
                EndTransfer(TransferEndReason::ListTooLarge);
                return;
            }
            OutRecord = record;
            ListSent = true;
        } else if (OutRecord.isEmpty()) {
            if (TotalSent >= TotalSize)
                return;
            // A direct link sends the file bytes from the files; the relay carries them in its
            // packets, so they are read into the record.
            const bool fromFiles = !RelayMode;
            QByteArray record;
            if (fromFiles) {
                record = QByteArray(1, '\0');
                OutSpans.clear();
            } else {
                record = takeSpare(SpareRecord, 1 + BlockSize);
                record.resize(1 + BlockSize);
                record[0] = 0;
            }
            qint64 filled = 0;
            for (;;) {
                if (CurrentFile < 0 || CurrentFile >= FileCount) {
                    EndTransfer(TransferEndReason::OfferMismatch);
                    return;
                }
                if (!InputFile.IsOpen()) {
                    if (FileSizes[CurrentFile] != 0) {
                        if (!openInput(CurrentFile, 0))
                            return;
                    } else if (GetFileSizeOf(BaseFolders[CurrentFile] + FileNames[CurrentFile]) != 0) {
                        // Nothing is read of an empty file; it must only still be empty (one that
                        // is gone, or a folder, measures empty too).
                        EndTransfer(TransferEndReason::OfferMismatch);
                        return;
                    }
                }
                if (InputFile.IsOpen()) {
                    // Never more than the file had when it was offered: bytes it gained since
                    // would shift every later byte of the stream.
                    const qint64 pos = InputFile.Position;
                    const qint64 want = qMin<qint64>(BlockSize - filled, FileSizes[CurrentFile] - pos);
                    if (want > 0 && fromFiles) {
                        TransferFileSpan* last = OutSpans.isEmpty() ? nullptr : &OutSpans.last();
                        if (last && last->Source == InputFile.Source && last->Offset + last->Length == pos)
                            last->Length += want;
                        else
                            OutSpans.append({InputFile.Source, CurrentFile, pos, want});
                        InputFile.Position = pos + want;
                        filled += want;
                    } else if (want > 0) {
                        filled += readInput(record.data() + 1 + filled, want);
                    }
                }
                if (filled == BlockSize)
                    break;
                // The block is not full, so the file has been read to its end: a file that gave
                // fewer bytes than it had when offered would shift every later byte.
                if (InputFile.IsOpen() && InputFile.Position != FileSizes[CurrentFile]) {
                    EndTransfer(TransferEndReason::OfferMismatch);
                    return;
                }
                if (CurrentFile == FileCount - 1) {
                    InputFile.Close();
                    break;
                }
                ++CurrentFile;
                InputFile.Close();
            }
            if (!fromFiles)
                record.resize(int(1 + filled));
            TotalSent += filled;
            OutRecord = record;
        }
        if (!PeerWaiting)
            return;
        HandOnRecord();
        PeerWaiting = false;
        UpdateProgress();
    }
}

bool TransferEngine::openInput(int index, qint64 offset)
{
    InputFile.Close();
    const QString path = BaseFolders[index] + FileNames[index];
    // Not blocking: something that only opens once a writer comes (a pipe put in the file's
    // place) must not hold the transfer up; it is no plain file and ends it below.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        // A file that is gone no longer has the size it was offered with; one that is there
        // with that size but cannot be opened is unreadable.
        if (qint64(GetFileSizeOf(path)) != FileSizes[index]) {
            EndTransfer(TransferEndReason::OfferMismatch);
        } else {
            UnreadablePath = path;
            EndTransfer(TransferEndReason::UnreadableFile);
        }
        return false;
    }
    // Owned from here on: every way out below closes it.
    auto source = std::make_shared<TransferSpanSource>(descriptor);
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        UnreadablePath = path;
        EndTransfer(TransferEndReason::UnreadableFile);
        return false;
    }
    if (!S_ISREG(status.st_mode) || qint64(status.st_size) != FileSizes[index]) {
        EndTransfer(TransferEndReason::OfferMismatch);
        return false;
    }
    InputFile.Source = std::move(source);
    InputFile.Path = path;
    InputFile.Position = offset;
    return true;
}

qint64 TransferEngine::readInput(char* data, qint64 length)
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::pread(InputFile.Source->Descriptor, data + done, size_t(length - done),
                                  off_t(InputFile.Position + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    InputFile.Position += done;
    return done;
}

bool TransferEngine::takeSpansIntoRecord()
{
    qint64 extra = 0;
    for (const TransferFileSpan& span : OutSpans)
        extra += span.Length;
    if (extra == 0)
        return true;
    qsizetype at = OutRecord.size();
    OutRecord.resize(at + extra);
    for (const TransferFileSpan& span : OutSpans) {
        for (qint64 done = 0; done < span.Length;) {
            const ssize_t n = ::pread(span.Source->Descriptor, OutRecord.data() + at, size_t(span.Length - done),
                                      off_t(span.Offset + done));
            if (n <= 0) {
                // The file is shorter than it was when offered: the stream cannot go on.
                OutSpans.clear();
                OutRecord.clear();
                EndTransfer(TransferEndReason::OfferMismatch);
                return false;
            }
            done += n;
            at += n;
        }
    }
    OutSpans.clear();
    return true;
}

void TransferEngine::HandOnRecord()
{
    if (OutRecord.isEmpty())
        return;
    ++RecordsHandedOn;
    qint64 spanBytes = 0;
    for (const TransferFileSpan& span : OutSpans)
        spanBytes += span.Length;
    const bool accepted = !NormalDirection;
    hvMemString& queue = accepted ? AcceptedQueue : ConnectQueue;
    const bool direct = !RelayMode && queue.Used() == 0 && InFlightRecord.isEmpty();
    // Only a record sent from where it lies on a direct link leaves its file bytes in the files.
    if (!direct && spanBytes > 0) {
        if (!takeSpansIntoRecord())
            return;
        spanBytes = 0;
    }
    const QByteArray length = U24ToBin(OutRecord.size() + spanBytes);
    if (RelayMode) {
        QByteArray p;
        AppendByte(p, 20);
        AppendStringW8(p, PeerName);
        AppendStringA24(p, length + OutRecord);
        host.SendSignal(p);
    } else {
        if (direct) {
            // The usual case: the record before has left, so this one is sent from where it was
            // prepared; a block of megabytes is neither copied into the queue nor read into
            // memory first.
            InFlightHead = length;
            InFlightRecord = std::move(OutRecord);
            InFlightSpans = std::move(OutSpans);
            InFlightSent = 0;
            InFlightOnAccepted = accepted;
        } else {
            queue.Append(length);
            queue.Append(OutRecord);
        }
        OutRecord.clear();
        OutSpans.clear();
        if (accepted)
            FlushAcceptedQueue();
        else
            FlushConnectQueue();
    }
    OutRecord.clear();
    OutSpans.clear();
}

void TransferEngine::SendNextBlock()
{
    PeerWaiting = true;
    if (OutRecord.isEmpty())
        return;
    HandOnRecord();
    PeerWaiting = false;
    UpdateProgress();
    SendNextDataRecord();
}

void TransferEngine::AdaptBlockSize()
{
    const quint32 now = GetTickCount();
    if (LastAckTick == 0) {
        BlockSize = kBlockMin;
        LastAckTick = now;
    } else {
        const quint32 t = now - LastAckTick;
        if (!(t >= 300 && t < 1000 && BlockSize < 100000)) {
            const qint64 old = BlockSize;
            qint64 next;
            if (t < 50)
                next = old * 8;
            else if (t < 150)
                next = old * 4;
            else if (t < 300)
                next = old * 2;
            else if (t < 700)
                next = old;
            else if (t < 900)
                next = old / 2;
            else if (t < 1200)
                next = old / 3;
            else if (t < 2000)
                next = old / 4;
            else
                next = old / 8;
            if (AckSamples < 20)
                ++AckSamples;
            qint64 size;
            if (AckSamples >= 6 && AckSamples <= 10)
                size = (old + next) / 2;
            else if (AckSamples > 10)
                size = (3 * old + next) / 4;
            else
                size = next;
            BlockSize = qint32(std::clamp<qint64>(size, kBlockMin, kBlockMax));
        }
        BlockSize = qBound(kBlockMin, BlockSize, kBlockMax);
        LastAckTick = now;
    }
    if (RelayMode)
        BlockSize = qMin(BlockSize, kRelayBlockMax);
}

void TransferEngine::ParseControlStream(const QByteArray& bytes)
{
    tmStopReconnect.stop();
    QByteArray buf = ControlRemainder + bytes;
    ControlRemainder.clear();
    const int gen = generation;
    int pos = 0;
    while (pos < buf.size()) {
        const int length = quint8(buf[pos]);
        if (buf.size() - pos < 1 + length) {
            ControlRemainder = buf.mid(pos);
            return;
        }
        const QByteArray record = buf.mid(pos + 1, length);
        pos += 1 + length;
        if (record.isEmpty())
            continue;
        switch (quint8(record[0])) {
        case 5:
            FinishSending();
            return;
        case 7:
            ++NextBlockRequests;
            FirstAckReceived = true;
            AdaptBlockSize();
            SendNextBlock();
            break;
        case 8:
            StartSending();
            break;
        case 10: {
            // The resume point: a flag, an i32 file index, the i64 total and the i64 offset.
            if (record.size() != 22)
                break;
            PeerWaiting = true;
            InputFile.Close();
            OutRecord.clear();
            OutSpans.clear();
            hvDataGet g;
            g.SetData(record);
            g.Skip(1);
            const int flag = g.ReadByte();
            const qint32 index = g.ReadInt();
            const qint64 total = g.ReadInt64();
            const qint64 offset = g.ReadInt64();
            if (flag != 0) {
                if (index < 0 || index >= FileCount || offset < 0 || offset > FileSizes[index] || total < 0) {
                    EndTransfer(TransferEndReason::OfferMismatch);
                    return;
                }
                qint64 before = 0;
                for (int i = 0; i < index; ++i)
                    before += FileSizes[i];
                if (total != before + offset) {
                    EndTransfer(TransferEndReason::OfferMismatch);
                    return;
                }
                CurrentFile = index;
                TotalSent = total;
                if (FileSizes[index] == 0) {
                    // An empty file that gained bytes no longer matches the offer; one that has
                    // not is no place to resume from.
                    if (GetFileSizeOf(BaseFolders[index] + FileNames[index]) != 0)
                        EndTransfer(TransferEndReason::OfferMismatch);
                    else
                        EndTransfer(TransferEndReason::EmptyResumeObject);
                    return;
                }
                if (!openInput(index, offset))
                    return;
            } else {
                ListSent = false;
                CurrentFile = 0;
                TotalSent = 0;
            }
            SendNextDataRecord();
            break;
        }
        default:
            break;
        }
        if (gen != generation)
            return;
    }
}

void TransferEngine::SendControl(int op, const QByteArray& payload)
{
    QByteArray record;
    AppendByte(record, 1 + payload.size());
    AppendByte(record, op);
    record += payload;
    if (RelayMode) {
        QByteArray p;
        AppendByte(p, 20);
        AppendStringW8(p, PeerName);
        AppendStringA24(p, record);
        host.SendSignal(p);
    } else if (NormalDirection) {
        AcceptedQueue.Append(record);
        FlushAcceptedQueue();
    } else {
        ConnectQueue.Append(record);
        FlushConnectQueue();
    }
}

void TransferEngine::SendResumePosition()
{
    QByteArray p;
    AppendByte(p, ListReceived);
    AppendInt(p, CurrentFile);
    AppendInt64(p, TotalWritten);
    AppendInt64(p, WrittenOfFile);
    SendControl(10, p);
}

bool TransferEngine::takeFileList(const QByteArray& body)
{
    const QByteArray raw = DecompressString(body);
    hvDataGet g;
    g.SetData(raw);
    if (g.Remaining() < 4 || quint32(g.ReadInt()) != quint32(FileCount))
        return false;
    QStringList names;
    QVector<qint64> sizes(FileCount, 0);
    names.reserve(FileCount);
    qint64 sum = 0;
    for (int i = 0; i < FileCount; ++i) {
        if (g.Remaining() < 10)
            return false;
        const qint64 size = g.ReadInt64();
        const int units = g.ReadWord();
        if (g.Remaining() < units * 2)
            return false;
        g.Skip(-2);
        const QString name = LauncherSafeReceivedName(ReceiveFolder, SafeReceivedName(g.ReadStringW16()));
        if (size < 0 || size > kMaxTotal || name.isEmpty() || (name.endsWith(QLatin1Char('/')) && size != 0))
            return false;
        sum += size;
        if (sum > TotalSize)
            return false;
        sizes[i] = size;
        names.append(name);
    }
    if (sum != TotalSize)
        return false;
    // A list that comes again on a new link must be the same list.
    if (ListReceived && (names != FileNames || sizes != FileSizes))
        return false;
    FileNames = names;
    FileSizes = sizes;
    NoteFolderEntries();
    return true;
}

void TransferEngine::ParseDataStream(const QByteArray& bytes)
{
    ParseDataStream(bytes.constData(), bytes.size());
}

void TransferEngine::ParseDataStream(const char* bytes, qsizetype length)
{
    tmStopReconnect.stop();
    // An incomplete header from the last read goes in front; otherwise the bytes are read where
    // they are.
    QByteArray joined;
    if (!HeaderRemainder.isEmpty()) {
        joined = HeaderRemainder;
        joined.append(bytes, length);
        HeaderRemainder.clear();
        bytes = joined.constData();
        length = joined.size();
    }
    const int gen = generation;
    qsizetype pos = 0;
    while (pos < length) {
        if (gen != generation || Idle)
            return;
        if (ExpectedBodyLength == 0) {
            if (length - pos < 4) {
                HeaderRemainder = QByteArray(bytes + pos, length - pos);
                return;
            }
            const qint32 n = qint32(quint8(bytes[pos])) | (qint32(quint8(bytes[pos + 1])) << 8)
                             | (qint32(quint8(bytes[pos + 2])) << 16);
            const int type = quint8(bytes[pos + 3]);
            pos += 4;
            if (type == 2) {
                SendResumePosition();
                continue;
            }
            if (type == 100)
                continue;
            if (type != 0 && type != 1) {
                EndTransfer(TransferEndReason::UnknownRecord);
                return;
            }
            if (n - 1 > kBodyMax) {
                EndTransfer(TransferEndReason::RecordTooLong);
                return;
            }
            // An empty block or list carries nothing; a new record while a complete block still
            // waits, or a block before the list, was never asked for.
            if (n <= 1 || BlockWaiting || (type == 0 && !ListReceived)) {
                EndTransfer(TransferEndReason::UnknownRecord);
                return;
            }
            ExpectedBodyLength = n - 1;
            ReceivedBodyLength = 0;
            if (type == 0)
                LargestBlockReceived = qMax(LargestBlockReceived, n - 1);
            RecordIsList = type == 1;
            RecordBody = takeSpare(SpareBody, ExpectedBodyLength);
        }
        const int take = int(qMin<qsizetype>(length - pos, ExpectedBodyLength - ReceivedBodyLength));
        RecordBody.append(bytes + pos, take);
        ReceivedBodyLength += take;
        pos += take;
        if (!RecordIsList)
            DataBytesReceived += take;
        if (ReceivedBodyLength != ExpectedBodyLength)
            return;
        if (!takeCompleteRecord())
            return;
    }
}

QByteArray TransferEngine::takeSpare(QByteArray& spare, qsizetype n)
{
    QByteArray buffer;
    if (spare.capacity() >= n && spare.isDetached())
        buffer = std::move(spare);
    spare = QByteArray();
    buffer.resize(0);
    buffer.reserve(n);
    return buffer;
}

void TransferEngine::keepSpare(QByteArray& spare, QByteArray& used)
{
    // The larger of the two stays; resize keeps the memory, clear would give it back.
    if (used.capacity() > spare.capacity() && used.isDetached()) {
        spare = std::move(used);
        spare.resize(0);
    }
    used = QByteArray();
}

void TransferEngine::BodyBytesArrived(int n)
{
    tmStopReconnect.stop();
    ReceivedBodyLength += n;
    if (!RecordIsList)
        DataBytesReceived += n;
    if (ReceivedBodyLength == ExpectedBodyLength)
        takeCompleteRecord();
}

bool TransferEngine::canReceiveIntoFile() const
{
    return !RecordIsList && RecordBody.isEmpty() && WriteBuffer.isEmpty() && !WritingBlock && !BlockWaiting
           && !AllReceived && OutputFile.isOpen() && !SkipCurrentFile && (OutputFile.openMode() & QIODevice::WriteOnly)
           && CurrentFile >= 0 && CurrentFile < FileCount && WrittenOfFile < FileSizes[CurrentFile];
}

bool TransferEngine::openNextForReceiving()
{
    int next = CurrentFile + 1;
    // Folders between two files are made on the way, so that a block crossing from one folder
    // into the next still goes from the socket into its files; a folder made here stands when
    // the block is written from memory after all, and making it again there is harmless.
    while (next < FileCount && FileNames[next].endsWith(QLatin1Char('/'))) {
        const ConfinedFolder* root = receiveRoot();
        if (!root || !root->MakeFolders(FileNames[next]) || !closeOutput()) {
            EndTransfer(TransferEndReason::UnwritableFile);
            return false;
        }
        CurrentFile = next;
        WrittenOfFile = 0;
        ++next;
    }
    if (next >= FileCount || FileSizes[next] == 0)
        return false;
    const int fd = createReceived(next);
    // A file that exists may need the replace question, which is asked with the block in memory.
    if (fd < 0 && errno == EEXIST)
        return false;
    if (!closeOutput()) {
        if (fd >= 0) {
            ::close(fd);
            removeReceived(next);
        }
        EndTransfer(TransferEndReason::UnwritableFile);
        return false;
    }
    CurrentFile = next;
    WrittenOfFile = 0;
    if (fd < 0) {
        EndTransfer(TransferEndReason::UnwritableFile);
        return false;
    }
    attachOutput(fd, false);
    return true;
}

bool TransferEngine::takeCompleteRecord()
{
    ExpectedBodyLength = ReceivedBodyLength = 0;
    if (RecordIsList) {
        const QByteArray body = std::move(RecordBody);
        RecordBody.clear();
        if (!takeFileList(body)) {
            EndTransfer(TransferEndReason::OfferMismatch);
            return false;
        }
        SendControl(7);
        ListReceived = 1;
        return true;
    }
    if (AllReceived) {
        RecordBody.clear();
        return true;
    }
    if (!WriteBuffer.isEmpty() || WritingBlock) {
        BlockWaiting = true;
        return true;
    }
    WriteBuffer = std::move(RecordBody);
    RecordBody.clear();
    if (std::exchange(NextBlockRequested, false)) {
        // Requested before the write: only what may be left of the request goes now.
        if (NormalDirection)
            FlushAcceptedQueue();
        else
            FlushConnectQueue();
    } else if (TotalWritten + WriteBuffer.size() != TotalSize) {
        SendControl(7);
    }
    WriteReceivedData();
    return true;
}

const ConfinedFolder* TransferEngine::receiveRoot()
{
    if (ReceiveRoot.IsOpen() && ReceiveRoot.Path() == ReceiveFolder)
        return &ReceiveRoot;
    if (!PeerLevelFolder.isEmpty() && ReceiveFolder == PeerLevelFolder) {
        // The level named after the peer: someone who could put a link there (a shared folder)
        // would otherwise choose where the peer's files land.
        const QString folder = ReceiveFolder.chopped(1);
        const qsizetype cut = folder.lastIndexOf(QLatin1Char('/'));
        return ReceiveRoot.OpenLevel(folder.left(cut + 1), folder.mid(cut + 1)) ? &ReceiveRoot : nullptr;
    }
    return ReceiveRoot.Open(ReceiveFolder) ? &ReceiveRoot : nullptr;
}

int TransferEngine::createReceived(int index)
{
    const ConfinedFolder* root = receiveRoot();
    if (!root) {
        errno = ENOENT;
        return -1;
    }
    const QString& name = FileNames[index];
    // One step for a new file in a folder that exists, the usual case.
    int fd = root->OpenFile(name, O_WRONLY | O_CREAT | O_EXCL);
    if (fd < 0 && errno == ENOENT) {
        // A list may name a file before (or without) the folder that holds it.
        const int cut = int(name.lastIndexOf(QLatin1Char('/')));
        if (cut > 0 && root->MakeFolders(name.left(cut)))
            fd = root->OpenFile(name, O_WRONLY | O_CREAT | O_EXCL);
    }
    return fd;
}

TransferEngine::OutputOpen TransferEngine::openOutputFor(int index)
{
    SkipCurrentFile = false;
    int fd = createReceived(index);
    if (fd < 0 && errno == EEXIST) {
        const ConfinedFolder* root = receiveRoot();
        struct stat status {};
        // Only a plain file inside the folder is ever written over; a link there could lead
        // anywhere.
        if (!root || !root->Stat(FileNames[index], status) || !S_ISREG(status.st_mode)) {
            EndTransfer(TransferEndReason::UnwritableFile);
            return OutputOpen::Ended;
        }
        if (!host.AutoReplaceFiles() && !ReplaceAll && !SkipAll) {
            if (!(ReplaceAnswered && ReplaceQuestionFile == index)) {
                // Asked from a socket event: the block waits for the answer, which comes later.
                if (!ReplaceQuestionOpen || ReplaceQuestionFile != index) {
                    withdrawReplaceQuestion();
                    ReplaceQuestionFile = index;
                    ReplaceQuestionOpen = true;
                    host.AskReplace(ReceiveFolder + FileNames[index], qint64(status.st_size), FileSizes[index]);
                }
                return OutputOpen::Asked;
            }
            const ReplaceAnswer answer = ReplaceAnswerGiven;
            ReplaceAnswered = false;
            ReplaceQuestionFile = -1;
            switch (answer) {
            case ReplaceAnswer::Yes: break;
            case ReplaceAnswer::YesToAll: ReplaceAll = true; break;
            case ReplaceAnswer::NoToAll: SkipAll = true; break;
            case ReplaceAnswer::No: SkipCurrentFile = true; break;
            }
        }
        if (ReplaceAll)
            SkipCurrentFile = false;
        if (SkipAll)
            SkipCurrentFile = true;
        root = receiveRoot();
        if (SkipCurrentFile)
            fd = root ? root->OpenFile(FileNames[index], O_RDONLY) : -1;
        else
            fd = createReplacement(index);
    }
    if (fd < 0) {
        EndTransfer(TransferEndReason::UnwritableFile);
        return OutputOpen::Ended;
    }
    attachOutput(fd, SkipCurrentFile);
    return OutputOpen::Opened;
}

void TransferEngine::withdrawReplaceQuestion()
{
    const bool open = std::exchange(ReplaceQuestionOpen, false);
    ReplaceAnswered = false;
    ReplaceQuestionFile = -1;
    if (open)
        host.WithdrawReplaceQuestion();
}

void TransferEngine::AnswerReplaceQuestion(ReplaceAnswer answer)
{
    if (!ReplaceQuestionOpen || Idle)
        return;
    ReplaceQuestionOpen = false;
    ReplaceAnswered = true;
    ReplaceAnswerGiven = answer;
    // The block that waited is written on now. When the link was set up anew meanwhile, nothing
    // waits: the block comes again from where the writing stopped, and takes the answer then.
    if (std::exchange(BlockAwaitingAnswer, false))
        WriteReceivedData();
}

void TransferEngine::attachOutput(int descriptor, bool skipped)
{
    OutputFile.close();
    if (!OutputFile.open(descriptor, skipped ? QIODevice::ReadOnly : QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
        ::close(descriptor);
}

int TransferEngine::createReplacement(int index)
{
    const ConfinedFolder* root = receiveRoot();
    if (!root) {
        errno = ENOENT;
        return -1;
    }
    const QString& name = FileNames[index];
    const qsizetype cut = name.lastIndexOf(QLatin1Char('/'));
    // Hidden, beside the file, and taken by creating it: nothing already there is written into.
    const QString stem = name.left(cut + 1) + QLatin1Char('.') + name.mid(cut + 1) + QStringLiteral(".part");
    for (int n = 0; n < 1000; ++n) {
        const QString candidate = n == 0 ? stem : stem + QString::number(n);
        const int fd = root->OpenFile(candidate, O_WRONLY | O_CREAT | O_EXCL);
        if (fd >= 0) {
            ReplacementFile = index;
            ReplacementName = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

bool TransferEngine::closeOutput()
{
    OutputFile.close();
    if (ReplacementFile < 0)
        return true;
    const int index = std::exchange(ReplacementFile, -1);
    const QString temporary = std::exchange(ReplacementName, QString());
    const ConfinedFolder* root = receiveRoot();
    if (!root)
        return false;
    const bool whole = index == CurrentFile && index < FileSizes.size() && WrittenOfFile == FileSizes[index];
    if (whole && root->RenameFile(temporary, FileNames[index]))
        return true;
    root->RemoveFile(temporary);
    return !whole;
}

void TransferEngine::removeReceived(int index)
{
    if (index < 0 || index >= FileNames.size() || FileNames[index].isEmpty()
        || FileNames[index].endsWith(QLatin1Char('/')))
        return;
    if (const ConfinedFolder* root = receiveRoot())
        root->RemoveFile(FileNames[index]);
}

bool TransferEngine::writeOutputAt(const char* data, qint64 length, qint64 offset)
{
    // The file's bytes go where they belong whatever its position says: a block's start may
    // have gone straight from the socket into the file.
    return hvWriteFileAt(OutputFile.handle(), data, length, offset) == 0;
}

void TransferEngine::WriteReceivedData()
{
    const int gen = generation;
    WritingBlock = true;
    for (;;) {
        // A block written on after the replace question goes on from where it stopped.
        qint64 p = std::exchange(WritePosition, 0);
        for (;;) {
            if (CurrentFile < 0 || CurrentFile >= FileCount) {
                WritingBlock = false;
                EndTransfer(TransferEndReason::OfferMismatch);
                return;
            }
            if (!OutputFile.isOpen()) {
                const QString& name = FileNames[CurrentFile];
                if (name.endsWith(QLatin1Char('/'))) {
                    const ConfinedFolder* root = receiveRoot();
                    if (!root || !root->MakeFolders(name)) {
                        WritingBlock = false;
                        EndTransfer(TransferEndReason::UnwritableFile);
                        return;
                    }
                    goto objectDone;
                }
                switch (openOutputFor(CurrentFile)) {
                case OutputOpen::Opened: break;
                case OutputOpen::Ended: WritingBlock = false; return;
                // The block waits for the answer (WritingBlock stays set, so a block that
                // arrives meanwhile waits behind it and no further block is asked for).
                case OutputOpen::Asked:
                    WritePosition = p;
                    BlockAwaitingAnswer = true;
                    return;
                }
            }
            {
                const qint64 c = qMin(FileSizes[CurrentFile] - WrittenOfFile, qint64(WriteBuffer.size()) - p);
                if (c > 0) {
                    if (!SkipCurrentFile && !writeOutputAt(WriteBuffer.constData() + p, c, WrittenOfFile)) {
                        WritingBlock = false;
                        failWrite();
                        return;
                    }
                    WrittenOfFile += c;
                    TotalWritten += c;
                    p += c;
                }
            }
        objectDone:
            if (CurrentFile == FileCount - 1) {
                if (TotalWritten == TotalSize) {
                    if (!closeOutput()) {
                        WritingBlock = false;
                        EndTransfer(TransferEndReason::UnwritableFile);
                        return;
                    }
                    AllReceived = true;
                    receivingFinishedTick = GetTickCount();
                    tmReceivingFinished.start();
                    SendControl(5);
                }
                break;
            }
            if (p < WriteBuffer.size()) {
                if (!closeOutput()) {
                    WritingBlock = false;
                    EndTransfer(TransferEndReason::UnwritableFile);
                    return;
                }
                ++CurrentFile;
                WrittenOfFile = 0;
                continue;
            }
            if (WrittenOfFile != FileSizes[CurrentFile])
                break;
            if (!closeOutput()) {
                WritingBlock = false;
                EndTransfer(TransferEndReason::UnwritableFile);
                return;
            }
            ++CurrentFile;
            WrittenOfFile = 0;
            if (FileSizes[CurrentFile] != 0)
                break;
        }
        WritingBlock = false;
        if (gen != generation)
            return;
        keepSpare(SpareBody, WriteBuffer);
        UpdateProgress();
        if (gen != generation || !BlockWaiting || AllReceived)
            return;
        BlockWaiting = false;
        WriteBuffer = std::move(RecordBody);
        RecordBody.clear();
        SendControl(7);
        if (gen != generation)
            return;
        WritingBlock = true;
    }
}

void TransferEngine::failWrite()
{
    // A disk that refuses the bytes ends the transfer: nothing may be reported as received that
    // is not on the disk, and no cut-off file stays behind (a replacement goes, and the file it was
    // to replace stays).
    const bool replacing = ReplacementFile >= 0 && ReplacementFile == CurrentFile;
    closeOutput();
    if (!SkipCurrentFile && !replacing)
        removeReceived(CurrentFile);
    EndTransfer(TransferEndReason::UnwritableFile);
}

void TransferEngine::ResetBuffers()
{
    // A block that waited for the replace question is dropped with the rest: the new link
    // resumes from what was written, and the question stays open for the block that comes again.
    WritingBlock = false;
    BlockAwaitingAnswer = false;
    WritePosition = 0;
    if (!IsReceiver && !FirstAckReceived) {
        ListSent = false;
        CurrentFile = 0;
        TotalSent = 0;
        InputFile.Close();
    }
    SpeedSampleCount = 0;
    HeaderRemainder.clear();
    ControlRemainder.clear();
    OutRecord.clear();
    OutSpans.clear();
    RecordBody.clear();
    WriteBuffer.clear();
    BlockWaiting = false;
    NextBlockRequested = false;
    ExpectedBodyLength = 0;
    ReceivedBodyLength = 0;
    ConnectQueue.Clear();
    AcceptedQueue.Clear();
    InFlightHead.clear();
    InFlightRecord.clear();
    InFlightSpans.clear();
    InFlightSent = 0;
    SpareRecord = QByteArray();
    SpareBody = QByteArray();
    BlockSize = kBlockMin;
    LastAckTick = 0;
    AckSamples = 0;
}

void TransferEngine::UpdateProgress()
{
    TransferProgress pr;
    const qint64 done = IsReceiver ? TotalWritten : TotalSent;
    const qint64 delta = done - LastProgressDone;
    LastProgressDone = done;
    pr.Done = done;
    pr.Percent = TotalSize != 0 ? int(double(done) / double(TotalSize) * 100.0) : 0;
    if (done == TotalSize)
        pr.Percent = 100;
    if (Running) {
        // Files are counted, not the folders between them: a folder of one file is "1 / 1". While
        // a folder entry is current, the position is that of the file that follows it.
        const qint32 files = FileCount - qint32(FolderEntries.size());
        const qint32 foldersBefore =
            qint32(std::lower_bound(FolderEntries.begin(), FolderEntries.end(), CurrentFile) - FolderEntries.begin());
        const qint32 position = qBound(qMin<qint32>(1, files), CurrentFile - foldersBefore + 1, files);
        pr.FilePosition = QStringLiteral("%1 / %2").arg(position).arg(files);
    }
    if (delta == 0) {
        pr.ClearSpeed = done < TotalSize;
        host.ProgressChanged(pr);
        return;
    }
    const quint32 now = GetTickCount();
    const quint32 interval = LastProgressTick == 0 ? 0 : now - LastProgressTick;
    LastProgressTick = now;
    if (SpeedSampleCount == 50) {
        for (int i = 1; i < 50; ++i) {
            SpeedSampleTicks[i - 1] = SpeedSampleTicks[i];
            SpeedSampleBytes[i - 1] = SpeedSampleBytes[i];
        }
        SpeedSampleCount = 49;
    }
    CountedBytes += delta;
    SpeedSampleTicks[SpeedSampleCount] = now;
    SpeedSampleBytes[SpeedSampleCount] = CountedBytes;
    ++SpeedSampleCount;
    if (SpeedSampleCount > 1 && interval != 0) {
        const quint32 span = SpeedSampleTicks[SpeedSampleCount - 1] - SpeedSampleTicks[0];
        const qint64 bytes = SpeedSampleBytes[SpeedSampleCount - 1] - SpeedSampleBytes[0];
        qint64 speed = span == 0 ? 0 : qint64(double(bytes) / (double(span) * 0.001));
        if (speed < 0)
            speed = 1;
        pr.HasSpeed = true;
        pr.Speed = speed;
        if (speed != 0) {
            pr.HasTimeLeft = true;
            pr.SecondsLeft = (TotalSize - done) / speed;
        }
    }
    host.ProgressChanged(pr);
}

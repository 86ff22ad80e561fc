#include "historyviewer/PeriodReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

quint32 ReadLe(const uchar* p, int width)
{
    quint32 v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

} // namespace

bool LocateLogFields(const char* raw, qint64 size, sLogFields& f)
{
    // The layout DecodeLogRecord reads, located without copying anything out.
    const uchar* d = reinterpret_cast<const uchar*>(raw);
    f = sLogFields{};
    if (size < kLogHeadSize)
        return false;
    f.kind = d[12];
    qint64 pos = kLogHeadSize;
    if (f.kind == LogKind::SessionMarker)
        return size == pos;
    if (!IsKnownLogKind(f.kind))
        return true;
    if (size - pos < 2)
        return false;
    f.flags = d[pos++];
    f.nameUnits = d[pos++];
    if (size - pos < f.nameUnits * 2)
        return false;
    f.name = pos;
    pos += f.nameUnits * 2;
    if (f.kind != LogKind::Deleted) {
        if (size - pos < 4)
            return false;
        f.ipv4 = pos;
        pos += 4;
    }
    auto text = [&] {
        if (size - pos < 3)
            return false;
        f.textUnits = ReadLe(d + pos, 3);
        pos += 3;
        if (size - pos < f.textUnits * 2)
            return false;
        f.text = pos;
        pos += f.textUnits * 2;
        return true;
    };
    switch (f.kind) {
    case LogKind::UserState:
    case LogKind::Text:
    case LogKind::Deleted:
        if (!text())
            return false;
        break;
    case LogKind::Image:
        if (size - pos < 4)
            return false;
        pos += 4;
        break;
    case LogKind::Personal:
        if (!text())
            return false;
        if (f.flags & 0x01) {
            if (size - pos < 8)
                return false;
            pos += 8;
        }
        break;
    default:
        break;
    }
    return pos == size;
}

// ---- LogSourceFile ----

bool LogSourceFile::Open()
{
    if (!tried) {
        tried = true;
        // Unbuffered: every read goes straight into the reader's own bytes (ReadAt).
        open = file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) && file.handle() >= 0;
        size = open ? file.size() : 0;
    }
    return open;
}

bool LogSourceFile::ReadAt(qint64 from, char* dst, qint64 n)
{
    if (!open || from < 0 || n < 0 || from + n > size)
        return false;
    // One positioned read per piece, not a seek and a read through the file object's layers: a
    // run of finds through a 100 MB month reads a piece of the month at every hit it shows, and on
    // a virtual machine every system call is dear (the seeks and the layers took a third of the
    // reading's time in BM_FindEveryHitOfAMonth's profile). With the 4 KiB first piece, four runs
    // in turns (optimised, load 24-28): opening the month and finding every hit 1.69-2.15 times
    // grep -c with case (2.13-3.70 before), 1.29-2.28 times grep -ci without (1.63-2.15); CPU per
    // round (opening, finds, starting grep) 149-164 ms against 160-249 ms with case.
    const int fd = file.handle();
    qint64 got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, dst + got, size_t(n - got), off_t(from + got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        got += r;
    }
    bytesRead += n;
    return true;
}

// ---- LogForwardReader ----

LogForwardReader::LogForwardReader(LogSourceFile& f, qint64 from, qint64 p)
    : file(f), piece(std::clamp<qint64>(kFirstPiece, kLogHeadSize, std::max<qint64>(p, kLogHeadSize))),
      maxPiece(std::max<qint64>(p, kLogHeadSize)), bufferStart(from), at(from), next(from)
{
}

bool LogForwardReader::Hold(qint64 from, qint64 n)
{
    const qint64 have = bufferStart + buffer.size();
    if (from >= bufferStart && from + n <= have)
        return true;
    // What lies before `from` is done with; a record stepped over by its length is not read.
    ++generation;
    if (from >= have) {
        buffer.clear();
        bufferStart = from;
    } else if (from > bufferStart) {
        buffer.remove(0, from - bufferStart);
        bufferStart = from;
    }
    const qint64 held = bufferStart + buffer.size();
    const qint64 until = std::min(file.Size(), std::max(from + n, held + piece));
    if (until <= held)
        return from + n <= held;
    const qint64 old = buffer.size();
    buffer.resize(old + (until - held));
    if (!file.ReadAt(held, buffer.data() + old, until - held)) {
        buffer.resize(old);
        return false;
    }
    piece = std::min(piece * 2, maxPiece);
    return from + n <= bufferStart + buffer.size();
}

LogForwardReader::Step LogForwardReader::Next()
{
    at = next;
    if (at >= file.Size())
        return Step::End;
    const qint64 rest = file.Size() - at;
    if (!Hold(at, std::min<qint64>(rest, kLogHeadSize)))
        return Step::End;
    switch (ReadLogRecordHead(Data(), std::min<qint64>(rest, kLogHeadSize), head)) {
    case LogHead::Damaged:
        return Step::Damaged;
    case LogHead::NeedMore:
        return Step::End;   // a head cut at the file's size
    case LogHead::Head:
        break;
    }
    next = at + head.Size();
    return Step::Record;
}

bool LogForwardReader::Seek(qint64 offset)
{
    if (offset < bufferStart || offset > bufferStart + buffer.size())
        return false;
    at = next = offset;
    return true;
}

bool LogForwardReader::Whole()
{
    return next <= file.Size() && Hold(at, head.Size());
}

// ---- LogBackReader ----

LogBackReader::LogBackReader(LogSourceFile& f, qint64 end, double n, qint64 p)
    : file(f), now(n), bufferStart(end), knownStart(end), boundary(end), atFileEnd(end == f.Size()),
      piece(std::max<qint64>(p, 1)), want(piece)
{
}

LogBackReader::Step LogBackReader::Prev()
{
    while (left == 0) {
        if (boundary <= 0 && pending.empty())
            return Step::Start;
        // Everything from the boundary on has been returned.
        if (bufferStart + buffer.size() > boundary)
            buffer.truncate(boundary - bufferStart);
        ready.clear();
        failed.clear();
        want = piece;
        const Found found = NextPiece();
        atFileEnd = false;
        if (found != Found::Yes)
            return Step::Lost;
        left = ready.size();
    }
    --left;
    knownStart = ready[left];
    return Step::Record;
}

bool LogBackReader::IsTarget(qint64 q) const
{
    return q == boundary || std::binary_search(pending.begin(), pending.end(), q);
}

LogBackReader::Found LogBackReader::NextPiece()
{
    const qint64 newEnd = pending.empty() ? boundary : pending.front();
    for (;;) {
        const qint64 from = std::max<qint64>(0, newEnd - want);
        if (from < bufferStart) {
            QByteArray bytes(bufferStart - from, Qt::Uninitialized);
            if (!file.ReadAt(from, bytes.data(), bytes.size()))
                return Found::Error;
            buffer.prepend(bytes);
            bufferStart = from;
        }
        std::vector<qint64> chain;
        qint64 landed = 0;
        bool found = false;
        if (bufferStart == 0) {
            // From the file's start every record start is known: all of it is the file's.
            const Walked walked = Walk(0, chain, landed);
            if (walked == Walked::Failed)
                return Found::No;
            if (walked == Walked::Cut)
                boundary = landed;
            found = true;
        } else {
            // A chain that lands on a known record start is taken before one that ends in a record
            // cut at the file's end: a message may hold the head of a record that seems to run past
            // the end. A cut record is trusted only once everything a whole record holding its
            // head could start at lies in the bytes read (so that such a record's own chain would
            // have been found) and whole records lead to it.
            std::vector<qint64> cutChain;
            qint64 cutAt = -1;
            const char* const data = buffer.constData();
            for (qint64 p = bufferStart; p < newEnd && !found; ++p) {
                const void* hit = std::memchr(data + (p - bufferStart), kLogLeadByte, size_t(newEnd - p));
                if (!hit)
                    break;
                p = bufferStart + (static_cast<const char*>(hit) - data);
                if (failed.count(p))
                    continue;
                sLogRecordHead head;
                if (ReadLogRecordHead(data + (p - bufferStart), boundary - p, head) != LogHead::Head
                    || !IsPlausibleLogHead(head, now) || !IsKnownLogKind(head.kind))
                    continue;
                qint64 end = 0;
                switch (Walk(p, chain, end)) {
                case Walked::Landed:
                    landed = end;
                    found = true;
                    break;
                case Walked::Cut:
                    if (cutAt < 0 && !chain.empty() && end - bufferStart >= kLogRecordSizeLimit) {
                        cutChain = chain;
                        cutAt = end;
                    }
                    break;
                case Walked::Failed:
                    break;
                }
            }
            if (!found && cutAt >= 0) {
                chain = std::move(cutChain);
                landed = boundary = cutAt;
                found = true;
            }
        }
        if (found) {
            // The pending records from the landing place on are confirmed; those in front of it
            // were not records. The new chain waits for the piece in front of it, unless it
            // starts at the file's start.
            const auto firstKept = std::lower_bound(pending.begin(), pending.end(), landed);
            ready.assign(firstKept, pending.end());
            readyEnd = boundary;
            if (bufferStart == 0 && !chain.empty() && chain.front() == 0) {
                ready.insert(ready.begin(), chain.begin(), chain.end());
                pending.clear();
                boundary = 0;
            } else {
                pending = std::move(chain);
                boundary = landed;
            }
            return Found::Yes;
        }
        if (newEnd - bufferStart >= kMaxSearchPieces * piece)
            return Found::No;
        want *= 2;
    }
}

LogBackReader::Walked LogBackReader::Walk(qint64 from, std::vector<qint64>& out, qint64& end)
{
    out.clear();
    const char* const data = buffer.constData();
    qint64 q = from;
    while (true) {
        if (q != from && IsTarget(q)) {
            end = q;
            return Walked::Landed;
        }
        if (q >= boundary || failed.count(q))
            break;
        const qint64 rest = boundary - q;
        sLogRecordHead head;
        const LogHead h = ReadLogRecordHead(data + (q - bufferStart), rest, head);
        if (h == LogHead::Damaged)
            break;
        if (h == LogHead::NeedMore || head.Size() > rest) {
            // A record cut at the file's size is the one being written: the records before it
            // are the file's. Found from a guessed start, it must be short, as a real one is.
            if (atFileEnd && pending.empty() && (from == 0 || rest < kLogRecordSizeLimit)) {
                end = q;
                return Walked::Cut;
            }
            break;
        }
        sLogFields fields;
        if (!LocateLogFields(data + (q - bufferStart), head.Size(), fields))
            break;
        out.push_back(q);
        q += head.Size();
    }
    for (const qint64 p : out)
        failed.insert(p);
    failed.insert(q);
    out.clear();
    return Walked::Failed;
}

// ---- LogPeriod ----

LogPeriod::LogPeriod(std::vector<sPeriodSource> s, double st, double en, double n, QStringList ex, QStringList fs)
    : sources(std::move(s)), start(st), end(en), now(n), exact(std::move(ex)), fromStart(std::move(fs))
{
    files.resize(sources.size());
    tried.assign(sources.size(), 0);
}

LogSourceFile* LogPeriod::File(int source)
{
    if (source < 0 || source >= SourceCount())
        return nullptr;
    if (!tried[size_t(source)]) {
        tried[size_t(source)] = 1;
        auto file = std::make_unique<LogSourceFile>(sources[size_t(source)].path);
        if (file->Open())
            files[size_t(source)] = std::move(file);
    }
    return files[size_t(source)].get();
}

bool LogPeriod::DeletionFrom(const sPeriodPos& pos)
{
    if (!deletionsKnown) {
        deletionsKnown = true;
        for (int source = 0; source < SourceCount(); ++source) {
            LogSourceFile* file = File(source);
            if (!file)
                continue;
            LogForwardReader reader(*file, 0, 4 << 20);
            LogForwardReader::Step step;
            while ((step = reader.Next()) == LogForwardReader::Step::Record)
                if (reader.Head().kind == LogKind::Deleted) {
                    anyDeletion = true;
                    lastDeletion = {source, reader.Offset()};
                }
            // What lies past damage is not known: a deletion may be there.
            if (step == LogForwardReader::Step::Damaged) {
                anyDeletion = true;
                lastDeletion = {SourceCount(), 0};
                break;
            }
        }
    }
    return anyDeletion && pos <= lastDeletion;
}

qint64 LogPeriod::BytesRead() const
{
    qint64 n = 0;
    for (const auto& f : files)
        if (f)
            n += f->BytesRead();
    return n;
}

// ---- PeriodForward ----

PeriodForward::PeriodForward(LogPeriod& p, sPeriodPos from, qint64 pc)
    : period(p), piece(pc), source(from.source), last(from), position(from)
{
}

bool PeriodForward::Rewind(const sPeriodPos& to)
{
    if (!reader || to.source != source || !reader->Seek(to.offset))
        return false;
    position = last = to;
    return true;
}

PeriodStep PeriodForward::Next(sPeriodRecord* out)
{
    for (;;) {
        if (source >= period.SourceCount())
            return PeriodStep::End;
        if (!reader) {
            LogSourceFile* file = period.File(source);
            if (!file) {
                position = {++source, 0};
                continue;
            }
            reader = std::make_unique<LogForwardReader>(*file, position.source == source ? position.offset : 0, piece);
            ++readers;
        }
        const LogForwardReader::Step step = reader->Next();
        auto nextSource = [&] {
            reader.reset();
            position = {++source, 0};
        };
        // A file repaired in this view already ends at damage that is still there, as it always did.
        if (step == LogForwardReader::Step::Damaged && period.Exact(source)) {
            nextSource();
            continue;
        }
        if (step == LogForwardReader::Step::Damaged) {
            damaged = source;
            return PeriodStep::Damaged;
        }
        if (step == LogForwardReader::Step::End) {
            nextSource();
            continue;
        }
        const sLogRecordHead& head = reader->Head();
        position = {source, reader->NextOffset()};
        // A record more than a day after the end ends its file; one up to a day after it, one
        // before the start and one of a kind not shown are stepped over by their length.
        if (head.time > period.End() + 1) {
            nextSource();
            continue;
        }
        if (!period.Shows(head.time) || !IsKnownLogKind(head.kind))
            continue;
        if (!reader->Whole()) {
            nextSource();   // cut at the file's size
            continue;
        }
        last = {source, reader->Offset()};
        bool whole = false;
        if (out) {
            qint64 used = 0;
            whole = DecodeWholeLogRecord(reader->Data(), reader->Size(), out->record, used) == LogDecode::Record;
            out->pos = last;
        } else {
            sLogFields fields;
            whole = LocateLogFields(reader->Data(), reader->Size(), fields);
        }
        if (!whole && period.Exact(source)) {
            nextSource();
            continue;
        }
        if (!whole) {
            damaged = source;
            return PeriodStep::Damaged;
        }
        return PeriodStep::Record;
    }
}

// ---- PeriodBackward ----

PeriodBackward::PeriodBackward(LogPeriod& p) : period(p), source(p.SourceCount() - 1) {}

PeriodBackward::PeriodBackward(LogPeriod& p, sPeriodPos before)
    : period(p), source(before.source), firstEnd(before.offset)
{
}

bool PeriodBackward::StartSource(qint64 end)
{
    back.reset();
    indexed = false;
    gave = false;
    if (period.FromStart(source))
        return IndexSource(end);
    back = std::make_unique<LogBackReader>(*period.File(source), end, period.Now(), period.Piece());
    return true;
}

bool PeriodBackward::IndexSource(qint64 end)
{
    // The file from its start forwards, by the rules of the forward reading; the records shown
    // are kept by place, and their bytes read again in pieces as they are asked for.
    back.reset();
    index.clear();
    indexBytes.clear();
    indexBytesStart = 0;
    period.NoteReadFromStart();
    LogSourceFile& file = *period.File(source);
    LogForwardReader reader(file, 0, 4 << 20);
    for (;;) {
        const LogForwardReader::Step step = reader.Next();
        if (step == LogForwardReader::Step::End)
            break;
        if (step == LogForwardReader::Step::Damaged) {
            if (period.Exact(source))
                break;
            damaged = source;
            return false;
        }
        if (reader.Offset() >= end)
            break;
        if (reader.NextOffset() > end && end < file.Size()) {
            // The records read from behind began at a place that is no record start.
            damaged = source;
            return false;
        }
        const sLogRecordHead& head = reader.Head();
        if (head.time > period.End() + 1)
            break;
        if (!period.Shows(head.time) || !IsKnownLogKind(head.kind))
            continue;
        if (!reader.Whole())
            break;
        sLogFields fields;
        if (!LocateLogFields(reader.Data(), reader.Size(), fields)) {
            if (period.Exact(source))
                break;
            damaged = source;
            return false;
        }
        index.emplace_back(reader.Offset(), reader.Size());
    }
    indexed = true;
    indexLeft = index.size();
    return true;
}

PeriodStep PeriodBackward::Prev(sPeriodRecord& out)
{
    for (;;) {
        if (source < 0)
            return PeriodStep::End;
        if (!back && !indexed) {
            LogSourceFile* file = period.File(source);
            if (!file) {
                --source;
                first = false;
                continue;
            }
            const qint64 end = first && firstEnd >= 0 ? std::min(firstEnd, file->Size()) : file->Size();
            first = false;
            if (!StartSource(end))
                return PeriodStep::Damaged;
            continue;
        }
        auto nextSource = [&] {
            back.reset();
            indexed = false;
            --source;
        };
        if (indexed) {
            if (indexLeft == 0) {
                nextSource();
                continue;
            }
            const auto [offset, size] = index[--indexLeft];
            if (offset < indexBytesStart || offset + size > indexBytesStart + indexBytes.size()) {
                // A piece of about a megabyte ending with this record, in whole records.
                size_t k = indexLeft;
                while (k > 0 && offset + size - index[k - 1].first <= (1 << 20))
                    --k;
                indexBytesStart = index[k].first;
                indexBytes.resize(offset + size - indexBytesStart);
                if (!period.File(source)->ReadAt(indexBytesStart, indexBytes.data(), indexBytes.size())) {
                    nextSource();
                    continue;
                }
            }
            qint64 used = 0;
            if (DecodeWholeLogRecord(indexBytes.constData() + (offset - indexBytesStart), size, out.record, used)
                != LogDecode::Record) {
                damaged = source;
                return PeriodStep::Damaged;
            }
            out.pos = {source, offset};
            return PeriodStep::Record;
        }
        const LogBackReader::Step step = back->Prev();
        if (step == LogBackReader::Step::Start) {
            nextSource();
            continue;
        }
        if (step == LogBackReader::Step::Lost) {
            if (!IndexSource(back->KnownStart()))
                return PeriodStep::Damaged;
            continue;
        }
        sLogRecordHead head;
        ReadLogRecordHead(back->Data(), back->Size(), head);
        // A record more than a day after the end ends the file: the records after it are not
        // shown. Met after records of the file were given, the file's times are out of order.
        if (head.time > period.End() + 1 && gave) {
            reordered = source;
            return PeriodStep::Reordered;
        }
        if (!period.Shows(head.time) || !IsKnownLogKind(head.kind))
            continue;
        qint64 used = 0;
        if (DecodeWholeLogRecord(back->Data(), back->Size(), out.record, used) != LogDecode::Record) {
            damaged = source;
            return PeriodStep::Damaged;
        }
        out.pos = {source, back->Offset()};
        gave = true;
        return PeriodStep::Record;
    }
}

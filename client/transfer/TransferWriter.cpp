// Writing received blocks to their files beside the thread that reads the socket.
#include "client/transfer/TransferWriter.h"

#include <cerrno>
#include <unistd.h>

OutputDescriptor::~OutputDescriptor()
{
    if (Descriptor >= 0)
        ::close(Descriptor);
}

ReceivedBlockWriter::ReceivedBlockWriter(QObject* c, Done d) : context(c), done(std::move(d)) {}

ReceivedBlockWriter::~ReceivedBlockWriter()
{
    if (!thread)
        return;
    {
        std::lock_guard<std::mutex> g(lock);
        stopping = true;
    }
    changed.notify_all();
    thread->wait();
}

void ReceivedBlockWriter::Write(const QByteArray& block, QVector<BlockWrite> writes)
{
    if (!thread) {
        thread.reset(QThread::create([this] { run(); }));
        thread->setObjectName(QStringLiteral("transfer writer"));
        thread->start();
    }
    {
        std::lock_guard<std::mutex> g(lock);
        job.Id = ++lastId;
        job.Block = block;
        job.Writes = std::move(writes);
        hasJob = true;
        finished = false;
    }
    busy = true;
    changed.notify_all();
}

BlockWriteResult ReceivedBlockWriter::Wait()
{
    if (!busy)
        return {};
    std::unique_lock<std::mutex> g(lock);
    changed.wait(g, [this] { return finished && finishedId == lastId; });
    finished = false;
    busy = false;
    return std::move(result);
}

void ReceivedBlockWriter::deliver(quint64 id)
{
    BlockWriteResult r;
    {
        std::lock_guard<std::mutex> g(lock);
        // Wait took it already.
        if (!finished || finishedId != id || id != lastId)
            return;
        finished = false;
        r = std::move(result);
    }
    busy = false;
    done(r);
}

BlockWriteResult ReceivedBlockWriter::writeAll(const Job& j)
{
    BlockWriteResult r;
    for (int i = 0; i < j.Writes.size(); ++i) {
        const BlockWrite& w = j.Writes[i];
        qint64 at = 0;
        // A stretch that does not lie inside the block is never read.
        bool ok = w.File && w.BlockOffset >= 0 && w.Length >= 0 && w.BlockOffset + w.Length <= j.Block.size();
        if (!ok)
            r.Error = EINVAL;
        while (ok && at < w.Length) {
            const size_t want = size_t(qMin<qint64>(w.Length - at, qint64(1) << 30));
            const ssize_t n = ::pwrite(w.File->Descriptor, j.Block.constData() + w.BlockOffset + at, want,
                                       off_t(w.FileOffset + at));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // A disk that takes nothing more without saying why is full.
                r.Error = n < 0 ? errno : ENOSPC;
                ok = false;
                break;
            }
            at += n;
        }
        if (!ok) {
            for (int k = i; k < j.Writes.size(); ++k)
                r.Unwritten.append(j.Writes[k].Path);
            break;
        }
    }
    return r;
}

void ReceivedBlockWriter::run()
{
    for (;;) {
        Job j;
        {
            std::unique_lock<std::mutex> g(lock);
            changed.wait(g, [this] { return hasJob || stopping; });
            if (!hasJob)
                return;
            j = std::move(job);
            job = Job();
            hasJob = false;
        }
        BlockWriteResult r = writeAll(j);
        const quint64 id = j.Id;
        // The block and the files go back before the result does: the engine reuses the block's
        // memory, and a file it has closed is closed when its last write is done.
        j = Job();
        {
            std::lock_guard<std::mutex> g(lock);
            result = std::move(r);
            finished = true;
            finishedId = id;
        }
        changed.notify_all();
        QMetaObject::invokeMethod(context, [this, id] { deliver(id); }, Qt::QueuedConnection);
    }
}

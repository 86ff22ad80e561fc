#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVector>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// A received file open for writing, shared by the engine and the writes on their way to it: the
// file stays open until the last of them is done, whatever the engine has moved on to.
class OutputDescriptor {
public:
    explicit OutputDescriptor(int descriptor) : Descriptor(descriptor) {}
    ~OutputDescriptor();
    OutputDescriptor(const OutputDescriptor&) = delete;
    OutputDescriptor& operator=(const OutputDescriptor&) = delete;
    const int Descriptor;
};

// One stretch of a received block and where in which file it goes.
struct BlockWrite {
    std::shared_ptr<OutputDescriptor> File;
    QString Path;
    qint64 FileOffset = 0;
    qint64 BlockOffset = 0;
    qint64 Length = 0;
};

// How the writing of one block ended: the files that did not get all their bytes (the one that
// failed and every one after it in the block), empty when everything is on disk.
struct BlockWriteResult {
    QStringList Unwritten;
    int Error = 0;   // errno of the failed write
};

// Writes received blocks to their files on a thread of its own, so that the next block comes in
// from the socket while the one before goes to disk. One block at a time: the sender sends the
// next one only when asked, and it is asked for when the one before is handed here, so a block
// that completes meanwhile waits for this one (two blocks in memory at most).
class ReceivedBlockWriter {
public:
    using Done = std::function<void(const BlockWriteResult&)>;
    // done runs on the thread of context (the engine's), once for each block, unless Wait took
    // the block's result first.
    ReceivedBlockWriter(QObject* context, Done done);
    ~ReceivedBlockWriter();
    ReceivedBlockWriter(const ReceivedBlockWriter&) = delete;
    ReceivedBlockWriter& operator=(const ReceivedBlockWriter&) = delete;

    // Starts writing the stretches of the block; the writer keeps its own reference to the block
    // and to each file. Not while Busy.
    void Write(const QByteArray& block, QVector<BlockWrite> writes);
    // A block was handed over and its result has not been taken yet.
    bool Busy() const { return busy; }
    // Waits until the block on its way is written and returns its result, which then is not
    // delivered to done. At once when not Busy.
    BlockWriteResult Wait();

private:
    struct Job {
        quint64 Id = 0;
        QByteArray Block;
        QVector<BlockWrite> Writes;
    };
    void run();
    void deliver(quint64 id);
    static BlockWriteResult writeAll(const Job& job);

    QObject* context;
    Done done;
    bool busy = false;
    quint64 lastId = 0;
    std::mutex lock;
    std::condition_variable changed;
    bool hasJob = false;
    bool stopping = false;
    Job job;
    // The result of the last block, kept until deliver or Wait takes it.
    bool finished = false;
    quint64 finishedId = 0;
    BlockWriteResult result;
    std::unique_ptr<QThread> thread;
};

#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

class QIODevice;

// Drives zlib over two streams in fixed 4096-byte chunks, so memory beyond the two streams stays
// constant. CompressString and DecompressString are its everyday users.
class TZlib {
public:
    static constexpr int kChunk = 4096;
    static constexpr int kAborted = -7;
    // Decompression that would produce more than this fails like a broken stream: a few bytes
    // from the network must not be able to claim unbounded memory.
    static constexpr qint64 kDefaultOutputLimit = 64LL * 1024 * 1024;

    TZlib();
    virtual ~TZlib();
    TZlib(const TZlib&) = delete;
    TZlib& operator=(const TZlib&) = delete;

    // 0 on success, -7 when aborted, else the zlib error code. Output goes to `output`.
    int Compress(QIODevice& input, QIODevice& output, int level);
    int Decompress(QIODevice& input, QIODevice& output);

    // Progress 0..100 of the running call.
    int ProgressPercent() const;
    // The arithmetic behind it: 100 for an empty input; the division form above 10,000,000 bytes
    // keeps the product from overflowing.
    static int PercentOf(quint64 consumed, quint64 total);
    // Refills the input buffer from the input stream when it is empty; returns the bytes available.
    int FillInput();
    // Writes the filled part of the output buffer to the output stream; returns the bytes written.
    int FlushOutput();
    // Setting the flag also sets the status to -7; the running call stops at its next step.
    void SetAbort(bool abort);

    // Most bytes Decompress may write; above it the call fails with Z_BUF_ERROR. <= 0: no limit.
    void SetOutputLimit(qint64 limit) { m_outputLimit = limit; }
    int Status() const { return m_status; }

    std::function<void(TZlib* sender, int percent)> OnProgress;
    std::function<void(TZlib* sender, const QString& text, int code)> OnMessage;

protected:
    virtual void DoProgress(int percent);
    virtual void DoMessage(const QString& text, int code);

private:
    struct Stream;
    int Run(QIODevice& input, QIODevice& output, bool compress, int level);

    std::unique_ptr<Stream> m_stream;
    QIODevice* m_input = nullptr;
    QIODevice* m_output = nullptr;
    qint64 m_totalInput = 0;
    qint64 m_consumed = 0;
    qint64 m_written = 0;
    qint64 m_outputLimit = 0;
    int m_status = 0;
    bool m_writeFailed = false;
    char m_inBuffer[kChunk];
    char m_outBuffer[kChunk];
    bool m_abort = false;
};

// The zlib stream (level 5) of the bytes.
QByteArray CompressString(const QByteArray& bytes);
// Empty in, empty out; a valid stream gives its bytes (trailing bytes after it are ignored); a
// broken stream, or one that would inflate past 64 MiB, gives the one-byte text "0".
QByteArray DecompressString(const QByteArray& bytes);
// The same with its own cap in place of 64 MiB, for fields whose sender can never make more:
// a stream that would inflate past `limit` bytes gives "0" as a broken one does.
QByteArray DecompressString(const QByteArray& bytes, qint64 limit);

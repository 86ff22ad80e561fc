/*
 * Pumps bytes from one device through zlib to another, using two fixed buffers. Compress and
 * Decompress both enter Run, which resets the per-call state, then loops over refilling input, one
 * zlib step and flushing output, and finally closes the zlib stream and reports the outcome. The
 * buffers, counters, status and abort flag are members, so one object can serve only one call at a
 * time. The two string functions wrap this in memory buffers with a new engine per call.
 */
#include "client/foundation/wire/TZlib.h"

#include <QBuffer>
#include <zlib.h>

// Defined here so that the header needs no zlib include. zlib's internal state points back to its
// z_stream, so the struct must stay at one address from init to end.
struct TZlib::Stream {
    z_stream z {};
};

TZlib::TZlib() : m_stream(std::make_unique<Stream>()) {}

// Defaulted here and not in the header, because deleting the Stream needs its complete type.
TZlib::~TZlib() = default;

void TZlib::DoProgress(int percent)
{
    if (OnProgress)
        OnProgress(this, percent);
}

void TZlib::DoMessage(const QString& text, int code)
{
    if (OnMessage)
        OnMessage(this, text, code);
}

int TZlib::PercentOf(quint64 consumed, quint64 total)
{
    if (total == 0)
        return 100;
    quint64 percent;
    // For 5,000,000 of 20,000,000 bytes the second form gives 5,000,000 / 200,000 = 25. The cap at
    // 100 matters when more is consumed than the total measured at the start, as with an input
    // that grew meanwhile.
    if (total <= 10000000)
        percent = consumed * 100 / total;
    else
        percent = consumed / (total / 100);
    return int(qMin<quint64>(percent, 100));
}

int TZlib::ProgressPercent() const
{
    return PercentOf(quint64(qMax<qint64>(0, m_consumed)), quint64(qMax<qint64>(0, m_totalInput)));
}

int TZlib::FillInput()
{
    z_stream& z = m_stream->z;
    // Refilling waits until zlib has used up the buffer, since next_in still points into it and a
    // new read would overwrite unread bytes. A read error counts as end of input.
    if (z.avail_in == 0 && m_input) {
        const qint64 got = m_input->read(m_inBuffer, kChunk);
        z.next_in = reinterpret_cast<Bytef*>(m_inBuffer);
        z.avail_in = got > 0 ? uInt(got) : 0;
    }
    return int(z.avail_in);
}

int TZlib::FlushOutput()
{
    z_stream& z = m_stream->z;
    // avail_out is the free space: with 1000 left, 3096 bytes are waiting to be written.
    const int filled = kChunk - int(z.avail_out);
    if (filled > 0 && m_output) {
        // A failed write is only noted here; Run turns it into Z_ERRNO once its loop has ended.
        if (m_output->write(m_outBuffer, filled) != filled)
            m_writeFailed = true;
        m_written += filled;
    }
    z.next_out = reinterpret_cast<Bytef*>(m_outBuffer);
    z.avail_out = kChunk;
    return filled;
}

// Meant for use during a call, for example from OnProgress: Run clears the flag when it starts, so
// an abort set beforehand is lost. Passing false clears the flag but leaves the status as it is.
void TZlib::SetAbort(bool abort)
{
    m_abort = abort;
    if (abort)
        m_status = kAborted;
}

int TZlib::Compress(QIODevice& input, QIODevice& output, int level)
{
    return Run(input, output, true, level);
}

int TZlib::Decompress(QIODevice& input, QIODevice& output)
{
    return Run(input, output, false, 0);
}

int TZlib::Run(QIODevice& input, QIODevice& output, bool compress, int level)
{
    z_stream& z = m_stream->z;
    // Zeroed allocator pointers make zlib use its default allocators. The output limit is not
    // reset here and carries over from call to call.
    z = z_stream {};
    m_status = Z_OK;
    m_abort = false;
    m_writeFailed = false;
    m_input = &input;
    m_output = &output;
    // Counted from the device's current position, which need not be its start.
    m_totalInput = input.size() - input.pos();
    m_consumed = 0;
    m_written = 0;
    z.next_in = reinterpret_cast<Bytef*>(m_inBuffer);
    z.avail_in = 0;
    z.next_out = reinterpret_cast<Bytef*>(m_outBuffer);
    z.avail_out = kChunk;

    m_status = compress ? deflateInit(&z, level) : inflateInit(&z);
    if (m_status != Z_OK) {
        DoMessage(QStringLiteral("Zlib Error"), m_status);
        m_input = m_output = nullptr;
        return m_status;
    }

    // Consumption is measured by how far avail_in dropped: 4096 before and 96 after adds 4000.
    auto step = [&](int flush) {
        const uInt before = z.avail_in;
        const int rc = compress ? deflate(&z, flush) : inflate(&z, flush);
        m_consumed += before - z.avail_in;
        return rc;
    };
    // Tested after each flush: with a limit of 10000, totals of 4096 and 8192 pass, and 12288 ends
    // the call.
    auto overLimit = [&] { return !compress && m_outputLimit > 0 && m_written > m_outputLimit; };

    if (compress) {
        // Feed everything without flushing, then finish until deflate has nothing more to say.
        while (!m_abort && FillInput() > 0) {
            // When the output buffer fills first, input is left over; FillInput then reports that
            // remainder and the loop feeds it again.
            const int rc = step(Z_NO_FLUSH);
            FlushOutput();
            if (rc != Z_OK) {
                m_status = rc;
                break;
            }
            DoProgress(ProgressPercent());
        }
        while (!m_abort && m_status == Z_OK) {
            // Z_OK here means that deflate needs more output room, so it is called again until it
            // returns Z_STREAM_END.
            const int rc = step(Z_FINISH);
            const int written = FlushOutput();
            if (rc != Z_OK) {
                m_status = rc;
                break;
            }
            if (written == 0)
                break;
        }
    } else {
        // Inflate until the end of the stream. Running out of input before that end, or making
        // no progress, means the stream was cut short.
        while (!m_abort) {
            // Zero bytes here is not yet a failure, because inflate may still hold output that did
            // not fit in the last chunk.
            const int available = FillInput();
            const uInt outBefore = z.avail_out;
            const int rc = step(Z_NO_FLUSH);
            // Has to be taken before FlushOutput, which resets avail_out.
            const bool produced = z.avail_out != outBefore;
            FlushOutput();
            // Comes before the end-of-stream test, so a stream that both ends and passes the limit
            // in one step is still refused.
            if (overLimit()) {
                m_status = Z_BUF_ERROR;
                break;
            }
            if (rc == Z_STREAM_END) {
                m_status = Z_STREAM_END;
                break;
            }
            if (rc == Z_BUF_ERROR && available == 0 && !produced) {
                m_status = Z_BUF_ERROR;
                break;
            }
            // Z_NEED_DICT lands here as well, as no dictionary is ever supplied.
            if (rc != Z_OK && rc != Z_BUF_ERROR) {
                m_status = rc;
                break;
            }
            if (available == 0 && !produced) {
                m_status = Z_BUF_ERROR;
                break;
            }
            DoProgress(ProgressPercent());
        }
    }
    // Replaces only a successful status, so an earlier zlib error keeps its own code.
    if (m_writeFailed && !m_abort && (m_status == Z_OK || m_status == Z_STREAM_END))
        m_status = Z_ERRNO;

    // The abort flag is tested after this callback, so an abort requested from it still makes the
    // call return kAborted.
    DoProgress(ProgressPercent());
    if (compress)
        deflateEnd(&z);
    else
        inflateEnd(&z);

    int result;
    if (m_abort) {
        m_status = kAborted;
        DoMessage(QStringLiteral("User Abort"), kAborted);
        result = kAborted;
    } else if (m_status != Z_OK && m_status != Z_STREAM_END) {
        DoMessage(QStringLiteral("Zlib Error"), m_status);
        result = m_status;
    } else {
        m_status = Z_OK;
        DoMessage(QStringLiteral("Success"), 0);
        result = Z_OK;
    }
    m_input = nullptr;
    m_output = nullptr;
    return result;
}

namespace {

// Runs one pass of a fresh engine from bytes in memory to bytes in memory; rc receives what the
// pass returned.
template <class Pass>
QByteArray runInMemory(const QByteArray& bytes, int& rc, Pass pass)
{
    QByteArray source = bytes;
    QBuffer input(&source);
    input.open(QIODevice::ReadOnly);
    QByteArray target;
    QBuffer output(&target);
    output.open(QIODevice::WriteOnly);
    TZlib zlib;
    rc = pass(zlib, input, output);
    output.close();
    // Holds whatever was written, even after a failed pass; rc tells the caller whether it is
    // complete.
    return target;
}

}

QByteArray CompressString(const QByteArray& bytes)
{
    int rc = 0;
    // Empty input still gives a complete, non-empty zlib stream, because the finishing loop runs
    // without any input.
    return runInMemory(bytes, rc, [](TZlib& zlib, QIODevice& input, QIODevice& output) {
        return zlib.Compress(input, output, 5);
    });
}

QByteArray DecompressString(const QByteArray& bytes)
{
    return DecompressString(bytes, TZlib::kDefaultOutputLimit);
}

QByteArray DecompressString(const QByteArray& bytes, qint64 limit)
{
    // Without this test, empty input would count as a stream cut short and give "0".
    if (bytes.isEmpty())
        return QByteArray();
    int rc = 0;
    const QByteArray target = runInMemory(bytes, rc, [limit](TZlib& zlib, QIODevice& input, QIODevice& output) {
        zlib.SetOutputLimit(limit);
        return zlib.Decompress(input, output);
    });
    // Partial output is dropped. A valid stream whose content is the single character "0" gives
    // the same result, so the caller cannot tell the two apart.
    if (rc != 0)
        return QByteArrayLiteral("0");
    return target;
}

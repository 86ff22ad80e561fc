#pragma once
// A moment to kill a client at: its write into one file waits. The file is made a pipe that is
// already full and held open at both ends by the test, so the client's write into it blocks
// until the pipe is read; HoldsOpen tells when the client is inside that write.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class FullPipe {
public:
    FullPipe() = default;
    FullPipe(const FullPipe&) = delete;
    FullPipe& operator=(const FullPipe&) = delete;
    ~FullPipe() { Close(); }

    // Puts the full pipe in place of the file at `path` (its folder must exist).
    bool Make(const QString& path)
    {
        QFile::remove(path);
        const QByteArray native = QFile::encodeName(path);
        if (::mkfifo(native.constData(), 0600) != 0)
            return false;
        readEnd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        writeEnd = ::open(native.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (readEnd < 0 || writeEnd < 0)
            return false;
        const QByteArray page(4096, 'x');
        while (::write(writeEnd, page.constData(), size_t(page.size())) > 0) {
        }
        while (::write(writeEnd, "x", 1) > 0) {
        }
        return errno == EAGAIN;
    }
    void Close()
    {
        if (readEnd >= 0)
            ::close(readEnd);
        if (writeEnd >= 0)
            ::close(writeEnd);
        readEnd = writeEnd = -1;
    }

private:
    int readEnd = -1;
    int writeEnd = -1;
};

// Whether the process has the file open (it is inside its write to it).
inline bool HoldsOpen(qint64 pid, const QString& path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (QFile::symLinkTarget(fds.filePath(fd)) == target)
            return true;
    return false;
}

#include "platform/FileWrite.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <cerrno>
#include <unistd.h>

bool hvWriteAll(int fileDescriptor, const char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(fileDescriptor, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

bool hvReplaceFile(const QString& path, const QByteArray& bytes, const hvReplaceFileOptions& options,
                   QString* errorString)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(options.directWriteFallback);
    // commit() writes what is still buffered without looking at the result and renames the
    // cut-off file over the old one, so every byte is flushed and checked before it.
    const bool ok = file.open(QIODevice::WriteOnly)
                    && (!options.setPermissions || file.setPermissions(options.permissions))
                    && file.write(bytes) == bytes.size() && file.flush() && file.commit();
    if (!ok) {
        if (errorString)
            *errorString = file.errorString();
        file.cancelWriting();
    }
    return ok;
}

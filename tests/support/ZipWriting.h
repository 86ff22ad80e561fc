#pragma once
// Zip archives written by the tests and benchmarks, with the library the program reads them with.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <minizip/zip.h>
#include <zlib.h>

namespace zipwriting {

enum class Method {
    Smaller,   // deflated when that makes the entry smaller, else stored, as zip tools do
    Stored,
    Deflated,
};

struct Entry {
    QByteArray name;  // UTF-8, marked as such in the archive
    QByteArray data;
    Method method = Method::Smaller;
};

inline bool deflates(const QByteArray& data)
{
    uLongf packed = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(packed), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &packed, reinterpret_cast<const Bytef*>(data.constData()),
                  uLong(data.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        return false;
    // The zlib wrapper adds six bytes a zip entry does not have.
    return qsizetype(packed) - 6 < data.size();
}

// Writes the entries in their order into a new archive at path (a file there is replaced).
inline bool writeZip(const QString& path, const QList<Entry>& entries)
{
    QFile::remove(path);
    zipFile z = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!z)
        return false;
    bool ok = true;
    for (const Entry& e : entries) {
        const bool deflated = e.method == Method::Deflated || (e.method == Method::Smaller && deflates(e.data));
        zip_fileinfo info {};
        ok = ok
             && zipOpenNewFileInZip4_64(z, e.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                        deflated ? Z_DEFLATED : 0, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8,
                                        Z_DEFAULT_STRATEGY, nullptr, 0, 0, 0x0800, 0)
                    == ZIP_OK
             && zipWriteInFileInZip(z, e.data.constData(), unsigned(e.data.size())) == ZIP_OK
             && zipCloseFileInZip(z) == ZIP_OK;
    }
    return zipClose(z, nullptr) == ZIP_OK && ok;
}

}  // namespace zipwriting

#include "client/foundation/text/CheckedFile.h"

#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/wire/Md5Hex.h"

namespace {

constexpr int kDigestBytes = 16;

// The content of one copy when its digest matches.
bool validContent(const QString& path, QByteArray& content)
{
    const QByteArray bytes = FileOrFolderExists(path) ? ReadFileBytes(path) : QByteArray();
    if (bytes.size() < kDigestBytes)
        return false;
    const QByteArray body = bytes.left(bytes.size() - kDigestBytes);
    const QByteArray stored = bytes.right(kDigestBytes);
    if (MD5Hex(body) != BinToHex16(stored))
        return false;
    content = body;
    return true;
}

} // namespace

QByteArray ReadCheckedFile(const QString& primaryPath, const QString& sparePath)
{
    QByteArray content;
    if (validContent(primaryPath, content)) {
        if (FileOrFolderExists(sparePath))
            WriteFileBytes(QByteArray(), sparePath);
        return content;
    }
    if (validContent(sparePath, content))
        return content;
    return QByteArray();
}

void WriteCheckedFile(const QByteArray& content, const QString& primaryPath, const QString& sparePath)
{
    const QByteArray bytes = content + HexToBin16(MD5Hex(content));
    WriteFileBytes(bytes, primaryPath);
    WriteFileBytes(bytes, sparePath);
}

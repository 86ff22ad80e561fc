/*
 * Saves bytes or a picture to a path the user chose, turning a failure into an error box and a
 * false result. A picture is encoded completely in memory first and then takes the same route as
 * plain bytes. The box is already closed when false comes back, so a caller need not report the
 * failure again.
 */
#include "client/foundation/dialogs/SaveUserFile.h"

#include "client/foundation/dialogs/MessageBox.h"
#include "client/language/LangString.h"
#include "platform/FileWrite.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QString>

namespace {

bool sayNotWritten(const QString& path, const QString& reason)
{
    QString text = LangString(QStringLiteral("System"), 66);
    if (text.isEmpty())
        text = QStringLiteral("%NAME% could not be written. %ERROR%");
    text.replace(QStringLiteral("%NAME%"), QDir::toNativeSeparators(path));
    text.replace(QStringLiteral("%ERROR%"), reason);
    ShowMessageBox(text, mbIconError, mbButtonsOK);
    return false;
}

}  // namespace

bool SaveUserFile(const QString& path, const QByteArray& bytes)
{
    hvReplaceFileOptions options;
    options.writeAtOnce = true;
    QString error;
    if (hvReplaceFile(path, bytes, options, &error))
        return true;
    return sayNotWritten(path, error);
}

bool SaveUserPicture(const QString& path, const QImage& image, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    // Failing here returns before path is touched, so a picture that cannot be encoded leaves an
    // existing file there as it was.
    if (image.isNull() || !writer.write(image))
        return sayNotWritten(path, writer.errorString());
    buffer.close();
    return SaveUserFile(path, bytes);
}

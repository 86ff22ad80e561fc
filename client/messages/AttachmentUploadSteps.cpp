#include "client/messages/AttachmentUploadSteps.h"

#include "client/composer/hvComposer.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/parts/ServerLink.h"
#include "client/messages/ComposerText.h"
#include "client/messages/PersonalMessagePackets.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>

void SendNextAttachmentUploadPiece(hvLinks* links, hvAttachmentUpload& upload, qint32 offset)
{
    QDialog* progress = Composer.ServerFileProgressForm;
    if (!progress || !links)
        return;
    QProgressBar* bar = progress->findChild<QProgressBar*>();
    const sUploadStep step = upload.Next(offset, bar ? bar->value() : -1);
    if (step.Failed) {
        if (progress->isVisible())
            progress->done(QDialog::Rejected);
        const int index = upload.UploadIndex;
        if (index >= 0 && index < upload.Files.size())
            ShowMessageBox(composerLang("Messages", 19) + QLatin1Char('\n') + upload.Files[index].Path,
                           mbIconInformation, mbButtonsOK);
        return;
    }
    if (step.Command != 0)
        ServerLinkOf(*links).SendPacket(step.Command, step.Payload);
    if (bar && step.Percent >= 0)
        bar->setValue(step.Percent);
    if (step.Completed) {
        Composer.ServerFileDone = true;
        if (progress->isVisible())
            progress->done(QDialog::Accepted);
    }
}

qint64 FileModifiedMs(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.lastModified().toMSecsSinceEpoch() : 0;
}

bool AttachedFileUnchanged(const QString& path, qint64 size, qint64 modifiedMs, const QByteArray& digest)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() != size)
        return false;
    if (modifiedMs != 0 && info.lastModified().toMSecsSinceEpoch() == modifiedMs)
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Md5);
    return hash.addData(&file) && hash.result() == digest;
}

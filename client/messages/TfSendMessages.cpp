#include "client/messages/TfSendMessages.h"

#include "client/chat/hvComposer.h"
#include "client/foundation/startup/TfChatClient.h"
#include "client/messages/PersonalMessagePackets.h"

#include <QDialog>
#include <QProgressBar>

TfSendMessages* fSendMessages = nullptr;

// The composer's upload into the server's file store; the server's offsets drive it.
hvAttachmentUpload ComposerUpload;

TfSendMessages::TfSendMessages(QWidget* parent) : QWidget(parent) {}

TfSendMessages::~TfSendMessages()
{
    if (fSendMessages == this)
        fSendMessages = nullptr;
}

void TfSendMessages::ApplyLanguage()
{
    // Waits for the form's controls.
}

QString TfSendMessages::FormatRecipients(int) const
{
    // Waits for the composer's recipient list; until then there are no recipients.
    return QString();
}

bool TfSendMessages::StartMessage(const QByteArray&, const QString&, const QByteArray&)
{
    // Waits for the composer's drafts; until then no draft is started and the caller keeps
    // what it would have handed over.
    return false;
}

void TfSendMessages::SendNextAttachmentPiece(qint32 offset)
{
    QDialog* progress = Composer.ServerFileProgressForm;
    if (!progress || !fChatClient)
        return;
    QProgressBar* bar = progress->findChild<QProgressBar*>();
    const sUploadStep step = ComposerUpload.Next(offset, bar ? bar->value() : -1);
    if (step.Command != 0)
        fChatClient->SendPacket(step.Command, step.Payload);
    if (bar && step.Percent >= 0)
        bar->setValue(step.Percent);
    if (step.Completed) {
        Composer.ServerFileDone = true;
        if (progress->isVisible())
            progress->done(QDialog::Accepted);
    }
}

void TfSendMessages::ResendPending(const QString& name, int n)
{
    if (!fChatClient)
        return;
    for (const QByteArray& payload : PendingPersonalMessages.TakeForResend(name, n))
        fChatClient->SendPacket(242, payload);
}

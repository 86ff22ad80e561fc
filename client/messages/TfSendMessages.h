#pragma once
#include <QByteArray>
#include <QWidget>

// The personal message composer. One instance, created at start-up in the fixed form order and kept until exit.
class TfSendMessages : public QWidget {
    Q_OBJECT
public:
    explicit TfSendMessages(QWidget* parent = nullptr);
    ~TfSendMessages() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
    // The recipients as text (mode 3: for the activity report); empty while there is none.
    QString FormatRecipients(int mode) const;
    // A new draft to the packed recipient list, with the packed text being answered; true once
    // the composer holds it.
    bool StartMessage(const QByteArray& recipients, const QString& draftText, const QByteArray& answered);
    // Server code 95 sub 1 while the composer uploads its attachments.
    void SendNextAttachmentPiece(qint32 offset);
    // Server code 60 sub 2: sends again up to n of the pending messages to that account.
    void ResendPending(const QString& name, int n);
};

extern TfSendMessages* fSendMessages;

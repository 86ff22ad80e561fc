#pragma once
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
};

extern TfSendMessages* fSendMessages;

#pragma once
#include <QWidget>

// The received personal messages. One instance, created at start-up in the fixed form order and kept until exit.
class TfMessages : public QWidget {
    Q_OBJECT
public:
    explicit TfMessages(QWidget* parent = nullptr);
    ~TfMessages() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();

    // Shows the message of that id (a click on its notification).
    void ShowMessageById(quint32 id);
    // The sender of the message shown; empty when none is shown.
    QString GetShownSenderName() const;
};

extern TfMessages* fMessages;

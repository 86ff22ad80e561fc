#pragma once
#include <QWidget>

// The tray pop-up window. One instance, created at start-up in the fixed form order and kept until exit.
class TfChatInTip : public QWidget {
    Q_OBJECT
public:
    explicit TfChatInTip(QWidget* parent = nullptr);
    ~TfChatInTip() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
};

extern TfChatInTip* fChatInTip;

#pragma once
#include <QWidget>

// The channel list. One instance, created at start-up in the fixed form order and kept until exit.
class TfChannels : public QWidget {
    Q_OBJECT
public:
    explicit TfChannels(QWidget* parent = nullptr);
    ~TfChannels() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
};

extern TfChannels* fChannels;

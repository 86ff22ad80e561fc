#pragma once
#include <QWidget>

// The bulletin-board post editor. One instance, created at start-up in the fixed form order and kept until exit.
class TfAddBulletin : public QWidget {
    Q_OBJECT
public:
    explicit TfAddBulletin(QWidget* parent = nullptr);
    ~TfAddBulletin() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
};

extern TfAddBulletin* fAddBulletin;

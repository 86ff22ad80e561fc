#pragma once
#include <QWidget>

// The user information. One instance, created at start-up in the fixed form order and kept until exit.
class TfUserInfo : public QWidget {
    Q_OBJECT
public:
    explicit TfUserInfo(QWidget* parent = nullptr);
    ~TfUserInfo() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
};

extern TfUserInfo* fUserInfo;

#pragma once
#include <QWidget>

// The detached user-list window. One instance, created at start-up in the fixed form order and kept until exit.
class TfUsersStat : public QWidget {
    Q_OBJECT
public:
    explicit TfUsersStat(QWidget* parent = nullptr);
    ~TfUsersStat() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
};

extern TfUsersStat* fUsersStat;

#pragma once
#include <QWidget>

// The bulletin-board browser. One instance, created at start-up in the fixed form order and kept until exit.
class TfForum : public QWidget {
    Q_OBJECT
public:
    explicit TfForum(QWidget* parent = nullptr);
    ~TfForum() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
};

extern TfForum* fForum;

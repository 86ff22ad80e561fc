#pragma once
#include <QDialog>

// The editor of a list of lines. One instance, created at start-up in the fixed form order and kept until exit.
class TfEditList : public QDialog {
    Q_OBJECT
public:
    explicit TfEditList(QWidget* parent = nullptr);
    ~TfEditList() override;
};

extern TfEditList* fEditList;

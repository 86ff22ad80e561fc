#pragma once
#include <QDialog>

// The picker of an account, address, range or group. One instance, created at start-up in the fixed form order and kept until exit.
class TfAddUserObject : public QDialog {
    Q_OBJECT
public:
    explicit TfAddUserObject(QWidget* parent = nullptr);
    ~TfAddUserObject() override;
};

extern TfAddUserObject* fAddUserObject;

#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;
class QWidget;

// Edits a list of lines in a memo. One instance, built the first time it is used and kept until
// exit.
class TfEditList : public QDialog {
    Q_OBJECT
public:
    explicit TfEditList(QWidget* parent = nullptr);
    ~TfEditList() override;

    // True when confirmed; the list is replaced by the memo's lines, trimmed, without blank lines
    // and, with dropDuplicates, without repeats (compared without regard to letter case).
    bool Execute(QStringList& list, bool dropDuplicates, QWidget* parent);
    // True when confirmed; removed gets the old lines no longer present, added is appended the
    // new ones. The old list is not changed.
    bool ExecuteWithChanges(const QStringList& oldList, QStringList& removed, QStringList& added, QWidget* parent);
    void ApplyLanguage();

    QPlainTextEdit* mNewList;
    QWidget* pButtons1;
    QWidget* pButtons2;
    QPushButton* btOK;
    QPushButton* btCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QStringList takenLines(bool dropDuplicates) const;
    bool run(const QStringList& lines, QWidget* parent);
    bool confirmed = false;
};

extern FormHolder<TfEditList> fEditList;

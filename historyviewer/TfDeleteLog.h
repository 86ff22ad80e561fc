#pragma once
#include <QDialog>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimeEdit;
class TfLogViewerMain;
class TCutLogThread;

// The deletion dialog: source, object, name and period of the history to cut; the cutting runs
// on a worker thread while the dialog shows only its waiting label.
class TfDeleteLog : public QDialog {
    Q_OBJECT
public:
    explicit TfDeleteLog(TfLogViewerMain& main);

    QGroupBox* gbSource = nullptr;
    QGroupBox* gbObject = nullptr;
    QGroupBox* gbPeriod = nullptr;
    QComboBox* cbCutLogSource = nullptr;
    QComboBox* cbCutLogObject = nullptr;
    QComboBox* cbeCutLogName = nullptr;
    QDateEdit* dtpCutStartDate = nullptr;
    QTimeEdit* dtpCutStartTime = nullptr;
    QDateEdit* dtpCutEndDate = nullptr;
    QTimeEdit* dtpCutEndTime = nullptr;
    QLabel* lbPeriodFrom = nullptr;
    QLabel* lbPeriodTo = nullptr;
    QLabel* lbPleaseWait = nullptr;
    QPushButton* btDelete = nullptr;
    QPushButton* btCancel = nullptr;

    int GetCutObjectKind() const;
    double GetCutStart() const;
    double GetCutEnd() const;
    void SetStart(double time);
    void SetEnd(double time);
    void cbCutLogSourceChange();
    void cbeCutLogNameDropDown();
    void btDeleteClick();
    void CutLogThreadTerminate();
    // Enables the inputs again (what showing the dialog does).
    void ResetInputs();
    bool Running() const { return thread != nullptr; }
    // Asks a running deletion to stop at its next safe point (between two month files).
    void RequestStop();
    // Stops a running deletion at its next safe point and waits for it.
    void StopAndWait();

private:
    TfLogViewerMain& main;
    TCutLogThread* thread = nullptr;
};

#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class hvDataGet;
class hvLinks;

// The ban and restriction editor: imposes a restriction, or replaces one, and waits for the
// server's verdict. One instance, built the first time it is used and kept until exit; shown
// without blocking the panel.
class TfAddRestriction : public QDialog {
    Q_OBJECT
public:
    // Links: those of the main form the window works for, or nullptr when there is none.
    explicit TfAddRestriction(hvLinks* links, QWidget* parent = nullptr);
    ~TfAddRestriction() override;

    // Sets the texts of the controls from the loaded language file.

    void Prepare();
    void UpdateLayout();
    void SelectDefaultAreaRadio();
    void UpdateButtons();
    void SelectChannel(const QString& name);
    // Builds and sends packet 230 (sub-code 0 with the affected-users check, else 1); false
    // when the inputs gave nothing to send.
    bool SendRestriction(bool precheck);
    void SetWaiting(bool waiting);
    void HandleReply(hvDataGet& data);
    // Items equal to the old name take the new one; the selection stays.
    void RenameChannel(const QString& oldName, const QString& newName);

    void btAddClick();
    void btReplaceClick();
    // The user-name box (created by Prepare when missing).
    QComboBox* UserNameBox() const { return cbUser; }
    void SetUserName(const QString& name);
    // Checks rbSphere1..3.
    void CheckAreaRadio(int number);
    // The area code that the chosen kind and variant give; -1 when none.
    int AreaCode() const;
    // The trimmed reason, cut to 255 characters.
    QString ReasonText() const;

    QGroupBox* gbObject = nullptr;
    QComboBox* cbObject = nullptr;
    QCheckBox* cbIdentificatorUserName = nullptr;
    QCheckBox* cbIdentificatorUserIP = nullptr;
    QCheckBox* cbIdentificatorUserHardwareID = nullptr;
    QLineEdit* eIP = nullptr;
    QLineEdit* leIPRangeFrom = nullptr;
    QLineEdit* leIPRangeTo = nullptr;
    QLineEdit* eHardwareID_32 = nullptr;
    QGroupBox* gbSphere = nullptr;
    QComboBox* cbSphere = nullptr;
    QComboBox* cbChannels = nullptr;
    QRadioButton* rbSphere1 = nullptr;
    QRadioButton* rbSphere2 = nullptr;
    QRadioButton* rbSphere3 = nullptr;
    QGroupBox* gbExpiryDate = nullptr;
    QSpinBox* seDays = nullptr;
    QSpinBox* seHours = nullptr;
    QSpinBox* seMins = nullptr;
    QGroupBox* gbReason = nullptr;
    QComboBox* cbeReason = nullptr;
    QCheckBox* cbAnonymousRestriction = nullptr;
    QLabel* stWait = nullptr;
    QPushButton* btReplace = nullptr;
    QPushButton* btAdd = nullptr;
    QPushButton* btCancel = nullptr;

    bool ReplaceMode = false;
    qint32 ReplaceId = 0;
    bool Waiting = false;
    // The area kind of each position of cbSphere: 0 chat, 1 channel, 2 bulletin board.
    QList<int> AreaKinds;
    bool AllChannelsEntry = false;

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The main form's links, or nullptr when the window works for none.
    hvLinks* const links_;
    QComboBox* cbUser = nullptr;
    QWidget* userRow = nullptr;
};

extern FormHolder<TfAddRestriction> fAddRestriction;

#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QDialog>
#include <QString>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;

// The per-channel local settings: for each listed channel seven modes (program default, on, off). A
// mode is stored when another channel is shown and when the dialog closes. One instance, built the
// first time it is used and kept until exit.
class TfChannelSettings : public QDialog {
    Q_OBJECT
public:
    static constexpr int kModes = 7;

    explicit TfChannelSettings(QWidget* parent = nullptr);
    ~TfChannelSettings() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();

    void OpenChannel(const QString& name);
    void ShowChannel(const QString& name);
    void StoreShownChannel();
    void EnableModes(bool enable);
    void FillList();

    void lbChannelSettingsListClick();
    void btAddClick();
    void btDeleteClick();
    void miCopyClick();
    // The name of the channel being edited (the group box's caption).
    QString ShownChannel() const;

    QListWidget* lbChannelSettingsList;
    QPushButton* btAdd;
    QPushButton* btDelete;
    QGroupBox* gbChannel;
    QLabel* lbModes[kModes];
    QComboBox* cbNewMessagesIndicationMode;
    QComboBox* cbTrayPopupMessagesMode;
    QComboBox* cbSoundsMode;
    QComboBox* cbHistoryMode;
    QComboBox* cbEnterLeaveMessagesMode;
    QComboBox* cbChangeStateMessagesMode;
    QComboBox* cbVideoClipsMode;
    QComboBox* Modes[kModes];
    QPushButton* btClose;
    QMenu* pmChannelSettingsList;
    QAction* miCopy;
    QAction* miDelete;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void selectNameLocked(const QString& name);
    // Widens the mode rows and the window where a text needs more room than the design gives.
    void fitTexts();
};

extern FormHolder<TfChannelSettings> fChannelSettings;

#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

#include "client/extensions/PluginSlotInfo.h"
#include "client/shell/MainSettings.h"
#include "client/shell/OptionsPages.h"
#include "client/parts/FormWindows.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TfChatClient;
class OptionsPageBuilder;
class ExtensionsPart;
class hvLinks;

// One control and the setting it edits: Show copies the setting into the control, the change
// test and Apply compare and store through the same pair, Defaults sets the default value.
// Each is a row of the settings table (SettingDescriptors.h) that names a control.
struct sOptionBinding {
    const char* control;
    const char* control2;   // the second radio of a pair, the other radios of three
    const char* control3;
    OptionsPage page;
    OptionKind kind;
    int param;              // the row of a sounds-list binding
    int lockId;             // the enforced-settings identifier that locks it, 0 when none
    std::function<int(const hvLinks&)> get;
    std::function<void(hvLinks&, int)> set;
    std::function<int(const hvLinks&)> defaultValue;   // empty: Defaults leaves the control alone
    // Stored by a step of its own in Apply (ports, icon size, spell check, option flags).
    bool ownStep;
    // Defaults sets it even while it is disabled.
    bool defaultWhenDisabled;
};

// Every control of the pages that maps to one setting value.
const QList<sOptionBinding>& OptionBindings();

// A plug-in as the plug-ins page lists it.
using sOptionsPluginRow = sPluginSlotInfo;

// The settings dialog. One instance, built the first time it is used and kept until exit.
class TfOptions : public QDialog, public hvSettingsWindow {
    Q_OBJECT
public:
    explicit TfOptions(QWidget* parent = nullptr);
    ~TfOptions() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
    // Enables every control that enforced settings can lock.
    void EnableAllSettings() override;
    // Disables the controls the server's enforced settings locked (the session keeps their
    // names) and shows the enforced values in them at once, so that an open dialog cannot
    // store the value the user had there before the lock.
    void ApplyServerLocks() override;
    // The server announced stored channel messages: the box for them becomes visible.
    void RevealStoredMessagesOption() override;
    // The server's feature flags: the address lock (bit 0x80 of the first byte) and the
    // password mode of screen access (bit 0x20 of the second byte).
    void ApplyServerFlags(uint8_t flags1, uint8_t flags2);
    // The connection ended: the address box is free again.
    void UnlockServerAddress() override;
    // The server's lock of the address box: disabled in its page's colour, with the button that
    // lifts the lock; or free again.
    void SetServerAddressLocked(bool locked);

    // Opens the contact-group editor; the server's contact-group packets enable and disable it.
    QPushButton* btOpenGroupsConfigure = nullptr;

    // Blinks the tray-icon previews of the taskbar page: switched on during start-up and never
    // off, it ticks every 500 ms whether the dialog is shown or not.
    QTimer* tmOptionsTrayIconsBlink = nullptr;
    void tmOptionsTrayIconsBlinkTimer();
    // The previews show their icon in this phase and are blank in the other.
    bool TrayIconsBlinkPhase = true;

    // Fills every control from the settings (what showing the dialog does first).
    void FillControls();
    bool SettingsChanged() const;
    void UpdateApplyButton();
    void UpdateDependentControls();
    void UpdateProxyButton();
    void UpdateOfflineInGroupsEnabling();
    void UpdateDesktopAccessDescription();
    // True when some control of the page differs from its Defaults value.
    bool PageDiffersFromDefaults(int page) const;
    static QString DefaultSkinName();
    void AddRecentServerAddress(const QString& address);
    void SaveServerList();
    void RefreshPluginButtons();
    void StopPlugin(int slot) override;
    // Shows `Plugins` in the list and the tree (the page's node only while one is known).
    void ShowPluginRows();
    void SelectPage(int page);
    int CurrentPage() const;

    void btApplyClick();
    void btOkClick();
    void btCancelClick();
    void btDefaultsClick();
    void btConfigureProxyClick();
    void btChangeServerAddressClick();
    void btDesktopAccessSetPasswordClick();
    void btChangeDirClick();
    void btPlayClick();
    void cbSkinScaleChange();
    void cbSoundsDClick();
    // The tray switched every sound on or off: the sounds page shows it, so that Apply keeps it.
    void ShowSoundsSwitch(bool soundsOn) override;
    void cbProxyEnabledClick();
    void cbDesktopAccessModeChange();
    void cbeServerNewAddressPortChange();
    void tbTrayIconChange(int track);
    void tvOptionsChange();
    void lvPluginsChange();
    void btStartPluginClick();
    void btStopPluginClick();
    void btConfigurePluginClick();
    void btAboutPluginClick();
    // The three icon pictures of the icon-size choice check the radio beside them.
    void imIconUser16Click();
    void imIconUser24Click();
    void imIconUser32Click();

    // True while Show or Defaults fill the controls.
    static bool OptionsFilling;
    bool SkinScaleFilling = false;
    QByteArray PendingDesktopPassword;
    QList<sOptionsPluginRow> Plugins;

    // Controls the dialog's code reaches directly (every control has its object name).
    QTreeWidget* tvOptions = nullptr;
    QStackedWidget* pcOptions = nullptr;
    QWidget* Pages[OptionsPageCount] = {};
    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;
    QPushButton* btApply = nullptr;
    QPushButton* btDefaults = nullptr;
    QComboBox* cbeServerNewAddressPort = nullptr;
    QString ServerAddressText() const override;
    QPushButton* btChangeServerAddress = nullptr;
    QComboBox* cbLang = nullptr;
    QCheckBox* cbProxyEnabled = nullptr;
    QPushButton* btConfigureProxy = nullptr;
    QComboBox* cbSkinScale = nullptr;
    QComboBox* cbSkin = nullptr;
    QLabel* pFontExample[3] = {};
    QPushButton* btFont[3] = {};
    sFontSettings ExampleFont[3];
    QCheckBox* cbPublicChannelsPreviousMessages = nullptr;
    QLineEdit* eFilesDir = nullptr;
    QPushButton* btChangeDir = nullptr;
    QListWidget* cbSounds = nullptr;
    QPushButton* btPlay = nullptr;
    QComboBox* cbDesktopAccessMode = nullptr;
    QLabel* lbDesktopAccessModeDescription = nullptr;
    QGroupBox* gbDesktopAccessPassword = nullptr;
    QLabel* iTray[4] = {};
    QLabel* imIconUser[3] = {};
    QListWidget* lvPlugins = nullptr;
    QPushButton* btStartPlugin = nullptr;
    QPushButton* btStopPlugin = nullptr;
    QPushButton* btConfigurePlugin = nullptr;
    QPushButton* btAboutPlugin = nullptr;

    // The control of a binding (or any control) by its object name.
    QWidget* Control(const char* name) const;
    int ControlValue(const sOptionBinding& b) const;
    void SetControlValue(const sOptionBinding& b, int value);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPages();
    // Multiplies the form's design size and the places of its own controls by the screen scale.
    void ScaleDesignPlaces(double scale);
    // One page each, in a file of its own (TfOptionsPage<Page>.cpp).
    void BuildGeneralPage(OptionsPageBuilder& b);
    void BuildNetworkPage(OptionsPageBuilder& b);
    void BuildHistoryPage(OptionsPageBuilder& b);
    void BuildFileTransferPage(OptionsPageBuilder& b);
    void BuildSoundsPage(OptionsPageBuilder& b);
    void BuildControlsPage(OptionsPageBuilder& b);
    void BuildChannelsViewPage(OptionsPageBuilder& b);
    void BuildMainWindowViewPage(OptionsPageBuilder& b);
    void BuildPluginsPage(OptionsPageBuilder& b);
    void BuildUsersViewPage(OptionsPageBuilder& b);
    void BuildTaskbarPage(OptionsPageBuilder& b);
    void BuildScreenStreamPage(OptionsPageBuilder& b);
    void BuildVideoCallsMainPage(OptionsPageBuilder& b);
    void FillSkinList(int scale);
    void FillPluginList();
    // Configure and About: the plug-in's own window when it runs and exports it.
    void ShowPluginWindow(bool sPluginSlotInfo::*exported, void (ExtensionsPart::*show)(int));
    // [Started] <file name> of Config/Plugins.ini.
    void WritePluginStarted(const QString& fileName, bool started) const;
    void SetExampleFont(int i, const sFontSettings& font);
    void ChooseExampleFont(int i);
    void ChooseIconSize(int size);
    // The user icons of the list's graphic pack in the three sizes, beside the size radios.
    void LoadIconPictures();
    QString DefaultReceivedFolder() const;
    bool FolderDiffers() const;
    bool FontsDiffer(bool withCharset) const;
    bool LockedByServer(const sOptionBinding& b) const;
    sFontSettings StoredFont(int i) const;
    void SetStoredFont(int i, const sFontSettings& font);
    sFontSettings DefaultExampleFont(int i) const;
};

extern FormHolder<TfOptions> fOptions;

#include "client/shell/ShellSettingsPart.h"

#include <limits>
#include "client/parts/Checkpoints.h"
#include "client/parts/ServerLink.h"
#include "client/shell/EnforcedSettings.h"
#include "client/shell/MainSettingsAccess.h"
#include "platform/FileWrite.h"

#include <QFile>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "client/parts/ChatLines.h"
#include "client/parts/FormFacts.h"
#include "client/parts/ApplicationState.h"
#include "client/protocol/Connection.h"
#include "client/shell/ShellSkinPart.h"
#include "client/shell/ShellTrayPart.h"
#include "client/shell/TfFirstStart.h"
#include "client/shell/AutostartEntry.h"
#include "client/shell/ClientOptionFlags.h"
#include <QAction>
#include <QCoreApplication>
#include "client/shell/WindowPositions.h"
#include "platform/Autostart.h"
#include "platform/PrivateFolder.h"
#include "platform/IniFile.h"
#include "platform/TickCount.h"
#include "client/parts/ChatInput.h"


ShellSettingsPart::ShellSettingsPart()
{
    ResetWindowPlaceFlags(WindowPlaces);
    // The desktop session's entry follows the switch at once, whoever turned it.
    mainSettings_.Listen([this](const sMainSettingsChange& change) {
        if (!change.loaded && change.Changed(&sMainSettingsRecord::AutoLoad))
            UpdateAutostart();
    });
}

ShellSettingsPart::~ShellSettingsPart() = default;

namespace {

// Files that hold a password or a password digest are readable by their owner only.
constexpr int kPrivateFileMode = 0600;

QString WithSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void PutPictureFlags(hvLinks& c, const sMainSettingsRecord& s)
{
    auto flags = uint16_t(c.connection().OptionFlags());
    flags = WithOptionSetting(flags, kOptionNoPicturesBit, s.Pictures);
    flags = WithOptionSetting(flags, kOptionNoStoredMessagesBit, s.PublicChannelsStoredMessages);
    c.connection().SetOptionFlags(flags);
}

void TakePictureFlags(const hvLinks& c, sMainSettingsRecord& s)
{
    const auto flags = uint16_t(c.connection().OptionFlags());
    s.Pictures = OptionSettingOn(flags, kOptionNoPicturesBit);
    s.PublicChannelsStoredMessages = OptionSettingOn(flags, kOptionNoStoredMessagesBit);
}

// The connection works from its own copy of the settings in effect.
void PutConnectionSettings(hvLinks& c, const sNetworkSettingsRecord& n)
{
    ConnectSettings settings = c.connection().ConnectionSettings();
    settings.Server_address = n.Server_address;
    settings.Client_UDP_port = n.Client_UDP_port;
    settings.ProxyEnabled = n.Proxy.Enabled;
    settings.ProxyAddress = n.Proxy.Address;
    settings.ProxyPort = n.Proxy.Port;
    settings.ProxyAuthentication = n.Proxy.Authentication;
    settings.ProxyLogin = n.Proxy.Login;
    settings.ProxyPassword = n.Proxy.Password;
    c.connection().SetConnectionSettings(settings);
}

void FillFirstStartDialog(TfFirstStart* dialog, const sNetworkSettingsRecord& n)
{
    dialog->eAddress->setText(n.Server_address);
    dialog->cbProxyEnabled->setChecked(n.Proxy.Enabled);
    dialog->eProxyAddress->setText(n.Proxy.Address);
    dialog->seProxyPort->setValue(n.Proxy.Port);
    dialog->cbProxyAuthentication->setChecked(n.Proxy.Authentication);
    dialog->eProxyLogin->setText(n.Proxy.Login);
    dialog->eProxyPassword->setText(n.Proxy.Password);
    dialog->UpdateProxyAuthFields();
    dialog->UpdateProxyPanel();
}

double ScaleOf(const hvLinks& c) { return c.formFacts().ScreenScale > 0.0 ? c.formFacts().ScreenScale : 1.0; }

// Saved pixel sizes carry the screen scale they were taken at, in percent, beside them in
// Config/Position.ini: "Scale" for the two panel sizes, "PlacesScale" for the window places of
// Config/Windows.hvpos. A size with no recorded scale was saved at 100 %, as older files were.
const QString kSizesScaleKey = QStringLiteral("Scale");
const QString kPlacesScaleKey = QStringLiteral("PlacesScale");

int ScalePercent(double scale) { return qRound(scale * 100.0); }

int SavedScalePercent(const TMemIniFile& ini, const QString& key)
{
    const int percent = ini.ReadInteger(QStringLiteral("Main"), key, 100);
    // Screens run from 100 % to a few hundred; anything else is no scale we could have written.
    return percent >= 25 && percent <= 1000 ? percent : 100;
}

}  // namespace

int ConvertSavedPixels(qint64 pixels, int savedPercent, double scale)
{
    // A damaged file may hold any 32-bit value (or a difference of two): it is taken at the bound
    // first, so that neither the scaled size nor the edge it gives is out of an int's range.
    pixels = qBound(-kMaxSavedPixels, pixels, kMaxSavedPixels);
    if (savedPercent == ScalePercent(scale))
        return int(pixels);
    const double converted = double(pixels) * scale * 100.0 / savedPercent;
    constexpr double kMaxConverted = double(kMaxSavedPixels) * 64;
    return int(qBound(-kMaxConverted, converted, kMaxConverted));
}

namespace {

// The far edge of a window whose near edge is `edge` and whose size is `size`, kept in range.
int EdgeAt(int edge, int size)
{
    constexpr qint64 kLowest = std::numeric_limits<int>::min(), kHighest = std::numeric_limits<int>::max();
    return int(qBound(kLowest, qint64(edge) + size, kHighest));
}

}  // namespace

QString ShellSettingsPart::ConfigPath(const char* fileName) const
{
    // Without a data folder nothing is read or written (never a file beside the working folder).
    const QString folder = WithSlash(formFacts().DataFolder);
    if (folder.isEmpty())
        return QString();
    return folder + QStringLiteral("Config/") + QString::fromLatin1(fileName);
}

// ---------------------------------------------------------------------------------------------
// Defaults.ini and Config/Main.ini

void ShellSettingsPart::LoadDefaults(const QString& path)
{
    const TMemIniFile ini(path);
    DefaultLanguage = ini.ReadString(QStringLiteral("Defaults"), QStringLiteral("Language"), QString());
    if (DefaultLanguage.isEmpty())
        DefaultLanguage = DefaultLanguageForSystem();
    DefaultServerAddress = ini.ReadString(QStringLiteral("Defaults"), QStringLiteral("ServerAddress"), QString());
}

void ShellSettingsPart::LoadMainSettings(const QString& path)
{
    TMemIniFile ini(path);
    MainSettingsEnvironment env;
    env.PortableMode = formFacts().PortableMode;
    env.ScreenScale = ScaleOf(links());
    env.VersionText = formFacts().ProgramVersionText;
    env.DefaultLanguage = DefaultLanguage;
    env.DefaultSkinName = DefaultSkinName();
    env.Today = TodayDayNumber();
    const bool languageAbsent =
        ini.ReadString(QStringLiteral("Main"), QStringLiteral("Language"), QStringLiteral(":null")) == QLatin1String(":null");
    const bool changed = mainSettings_.Load(ini, env);
    if (languageAbsent && !DefaultLanguage.isEmpty())
        chatLines().SaveViewerLanguage(DefaultLanguage);
    PutPictureFlags(links(), MainSettings());
    chatInput().SetSendMessageShortcut(MainSettings().Ctrl_Enter);
    if (changed)
        ini.UpdateFile(kPrivateFileMode);
}

void ShellSettingsPart::SaveMainSettings()
{
    const QString path = ConfigPath("Main.ini");
    if (path.isEmpty())
        return;
    TMemIniFile ini(path);
    TakePictureFlags(links(), *mainSettings_.Change());
    mainSettings_.Save(ini);
    ini.UpdateFile(kPrivateFileMode);   // a failure keeps the values in memory for the next save
}

// ---------------------------------------------------------------------------------------------
// Config/Network.ini

void ShellSettingsPart::LoadNetworkSettings(const QString& path)
{
    const TMemIniFile ini(path);
    ReadNetworkSettings(ini, sNetworkSettings, DefaultServerAddress);
    PutConnectionSettings(links(), sNetworkSettings);
    const QString listPath = QFileInfo(path).absolutePath() + QStringLiteral("/ServerList.txt");
    RecentServerAddresses.LoadFromFile(listPath);
    RecentServerAddresses.Add(sNetworkSettings.Server_address, listPath);
}

void ShellSettingsPart::SaveNetworkSettings(const QString& path)
{
    TMemIniFile ini(path);
    WriteNetworkSettings(ini, sNetworkSettings);
    ini.UpdateFile(kPrivateFileMode);
}

void ShellSettingsPart::RunFirstStartDialog()
{
    if (!sNetworkSettings.Server_address.isEmpty())
        return;
    // A start already given up (no language file, no skin) ends here: the program is ending,
    // and a modal window asked now would only stand there without its texts until it is closed.
    if (Application.Terminated())
        return;
    // A main window already shown paints before the dialog is built, so it appears at once and the
    // dialog a moment later over it; input stays queued until the dialog holds it.
    if (formWindow().isVisible()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (Application.Terminated())
            return;
    }
    if (!fFirstStart.Get())
        return;
    FillFirstStartDialog(fFirstStart.Get(), sNetworkSettings);
    fFirstStart->exec();
    if (!serverLink().IsConnected() && !sNetworkSettings.Server_address.isEmpty())
        connection().StartConnecting();
}

// ---------------------------------------------------------------------------------------------
// Config/Windows.hvpos and Config/Position.ini

void ShellSettingsPart::EnsureSettingsTimers()
{
    if (saveWindowsTimer_)
        return;
    QObject* owner = &formWindow();
    saveWindowsTimer_ = std::make_unique<QTimer>();
    saveWindowsTimer_->setInterval(50);
    QObject::connect(saveWindowsTimer_.get(), &QTimer::timeout, owner, [this] { tmSaveWindowsTimer(); });
    splitSaveTimer_ = std::make_unique<QTimer>();
    splitSaveTimer_->setInterval(700);
    QObject::connect(splitSaveTimer_.get(), &QTimer::timeout, owner, [this] { tmSplitSaveTimer(); });
}

QTimer* ShellSettingsPart::tmSaveWindows()
{
    EnsureSettingsTimers();
    return saveWindowsTimer_.get();
}

QTimer* ShellSettingsPart::tmSplitSave()
{
    EnsureSettingsTimers();
    return splitSaveTimer_.get();
}

void ShellSettingsPart::LoadWindowPositions()
{
    QByteArray bytes;
    QFile file(ConfigPath("Windows.hvpos"));
    // Eight entries of at most 256 bytes each is all the file can usefully hold.
    if (file.open(QIODevice::ReadOnly))
        bytes = file.read(8 * 256);
    ParseWindowPositions(bytes, WindowPlaces);
    // The places were saved at some scale: their sizes are taken to the current one, so a window
    // saved at a larger scale does not come back too large (or the other way round). The records
    // then hold current-scale pixels; the next save notes that scale.
    const double scale = ScaleOf(links());
    const int saved = SavedScalePercent(TMemIniFile(ConfigPath("Position.ini")), kPlacesScaleKey);
    if (saved == ScalePercent(scale))
        return;
    for (int slot = 1; slot <= kWindowPlaceSlots; ++slot) {
        sWindowPlace& place = WindowPlaces[slot];
        if (place.NoSavedPlace)
            continue;
        place.Right = EdgeAt(place.Left, ConvertSavedPixels(qint64(place.Right) - place.Left, saved, scale));
        place.Bottom = EdgeAt(place.Top, ConvertSavedPixels(qint64(place.Bottom) - place.Top, saved, scale));
    }
}

void ShellSettingsPart::ScheduleSaveWindowPositions()
{
    lastWindowsChangeTick_ = GetTickCount();
    if (!tmSaveWindows()->isActive())
        tmSaveWindows()->start();
}

void ShellSettingsPart::tmSaveWindowsTimer()
{
    formFacts().TraceCheckpoint(checkpoint::tmSaveWindowsTimer);
    if (uint32_t(GetTickCount() - lastWindowsChangeTick_) <= 200)
        return;
    hvReplaceFile(ConfigPath("Windows.hvpos"), BuildWindowPositions(WindowPlaces));
    tmSaveWindows()->stop();
    // The records are in pixels of the current scale: note it unless it is noted already (no note
    // reads as 100 %).
    TMemIniFile ini(ConfigPath("Position.ini"));
    const int percent = ScalePercent(ScaleOf(links()));
    if (SavedScalePercent(ini, kPlacesScaleKey) != percent) {
        ini.WriteInteger(QStringLiteral("Main"), kPlacesScaleKey, percent);
        ini.UpdateFile();
    }
}

void ShellSettingsPart::LoadPanelSizes()
{
    const double scale = ScaleOf(links());
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The work area's right and bottom coordinates, not its width and height; the saved
        // placement of the main window replaces this size when the window is shown.
        const QRect area = screen->availableGeometry();
        formWindow().resize(area.x() + area.width(), area.y() + area.height());
    }
    QSize screenSize(0, 0);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        screenSize = screen->size();
    const TMemIniFile ini(ConfigPath("Position.ini"));
    // Saved sizes are converted from the scale they were saved at; the defaults are already at
    // the current scale.
    const int saved = SavedScalePercent(ini, kSizesScaleKey);
    PanelSizeUserList = ini.ReadInteger(QStringLiteral("Main"), QStringLiteral("Size1"), int(200 * scale));
    if (ini.ValueExists(QStringLiteral("Main"), QStringLiteral("Size1")))
        PanelSizeUserList = ConvertSavedPixels(PanelSizeUserList, saved, scale);
    if (PanelSizeUserList < 0 || PanelSizeUserList > screenSize.width() + 1000)
        PanelSizeUserList = int(220 * scale);
    PanelSizeInput = ini.ReadInteger(QStringLiteral("Main"), QStringLiteral("Size2"), int(21 * scale));
    if (ini.ValueExists(QStringLiteral("Main"), QStringLiteral("Size2")))
        PanelSizeInput = ConvertSavedPixels(PanelSizeInput, saved, scale);
    if (PanelSizeInput < 0 || PanelSizeInput > screenSize.height() + 1000)
        PanelSizeInput = int(21 * scale);
}

void ShellSettingsPart::tmSplitSaveTimer()
{
    formFacts().TraceCheckpoint(checkpoint::tmSplitSaveTimer);
    const int width = shellSkinPart().CurrentUserListWidth();
    const int height = shellSkinPart().CurrentInputPanelHeight();
    // Nothing while the user-list panel does not exist or no chat window is current.
    if (width < 0 || height < 0)
        return;
    SavePanelSizes(width, height);
}

void ShellSettingsPart::SavePanelSizes(int width, int height)
{
    if (width == PanelSizeUserList && height == PanelSizeInput)
        return;
    PanelSizeUserList = width;
    PanelSizeInput = height;
    TMemIniFile ini(ConfigPath("Position.ini"));
    ini.WriteInteger(QStringLiteral("Main"), QStringLiteral("Size1"), PanelSizeUserList);
    ini.WriteInteger(QStringLiteral("Main"), QStringLiteral("Size2"), PanelSizeInput);
    ini.WriteInteger(QStringLiteral("Main"), kSizesScaleKey, ScalePercent(ScaleOf(links())));
    ini.UpdateFile();
}

// ---------------------------------------------------------------------------------------------
// Start with the desktop session and Config/Commands.ini

void ShellSettingsPart::UpdateAutostart()
{
    if (shellTrayPart().miTrayAutoLoadWithWindows)
        shellTrayPart().miTrayAutoLoadWithWindows->setChecked(MainSettings().AutoLoad);
    if (!MainSettings().Registry || formFacts().PortableMode)
        return;
    const AutostartEntry entry = ComposeAutostartEntry(formFacts().StartupOptions);
    const QString program =
        formFacts().ProgramFile.isEmpty() ? QCoreApplication::applicationFilePath() : formFacts().ProgramFile;
    auto isOurs = [&program, &entry](const QString& valueName) {
        return AutostartEntryStarts(valueName, program, entry.Arguments);
    };
    // The one entry earlier versions kept for every profile goes when it starts this profile:
    // the profile has an entry of its own now, and would otherwise start twice.
    const QString base = QLatin1String(kAutostartBaseName);
    if (entry.ValueName != base && isOurs(base))
        DeleteAutostartEntry(base);
    // Failures are not reported; the menu check mark still shows the setting.
    if (!MainSettings().AutoLoad) {
        DeleteAutostartEntry(entry.ValueName);
        return;
    }
    // The entry would start whatever lies at the program's path at the next log-in. Where any
    // user may write (a copy run from the temporary folder), another user could put his own
    // program there, or make it again under that name once it is gone: no entry is written for
    // such a program, and one an earlier start wrote for it goes.
    if (!NearestPlaceAnybodyMayWrite(program).isEmpty()) {
        if (isOurs(entry.ValueName))
            DeleteAutostartEntry(entry.ValueName);
        return;
    }
    WriteAutostartEntry(entry.ValueName, entry.Look, program, entry.Arguments);
}

void ShellSettingsPart::miTrayAutoLoadWithWindowsClick()
{
    formFacts().TraceCheckpoint(checkpoint::miTrayAutoLoadWithWindowsClick);
    mainSettings_.Set(&sMainSettingsRecord::AutoLoad, !MainSettings().AutoLoad);
    SaveMainSettings();
}

void ShellSettingsPart::LoadExternalCommands()
{
    const TMemIniFile ini(ConfigPath("Commands.ini"));
    ReadExternalCommands(ini, ExternalCommands);
}

void ShellSettingsPart::SaveExternalCommands()
{
    TMemIniFile ini(ConfigPath("Commands.ini"));
    WriteExternalCommands(ini, ExternalCommands);
    ini.UpdateFile();
}

void ShellSettingsPart::WithdrawThirdDesktopAccessMode()
{
    if (MainSettings().DesktopAccessMode == 2)
        mainSettings_.Set(&sMainSettingsRecord::DesktopAccessMode, 1);
}

namespace {
// The settings of the program's main form, for the free functions below.
ShellSettingsPart& formSettings() { return hvLinks::OfMainForm()->shellSettingsPart(); }
}  // namespace

const sMainSettingsRecord& CurrentMainSettings() { return formSettings().MainSettings(); }
hvMainSettingsStore& CurrentMainSettingsStore() { return formSettings().MainSettingsStore(); }
sNetworkSettingsRecord& CurrentNetworkSettings() { return formSettings().sNetworkSettings; }
void SaveCurrentMainSettings() { formSettings().SaveMainSettings(); }
void ScheduleWindowPositionsSave() { formSettings().ScheduleSaveWindowPositions(); }
EnforcedSettingsState& CurrentEnforcedSettings() { return formSettings().Enforced(); }
sExternalCommand* CurrentExternalCommands() { return formSettings().ExternalCommands; }
void SaveCurrentExternalCommands() { formSettings().SaveExternalCommands(); }

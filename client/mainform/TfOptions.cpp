#include "client/mainform/TfOptions.h"
#include "client/parts/Links.h"
#include "client/extensions/ExtensionsPart.h"
#include "client/foundation/dialogs/Choosers.h"
#include "client/extensions/PluginStateIcons.h"
#include "client/mainform/OptionsPageBuilder.h"
#include "client/foundation/text/ChooserFolder.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <iterator>
#include <optional>

#include "client/chat/TfChannelSettings.h"
#include "client/contacts/TfIgnore.h"
#include "client/contacts/TfUserGroupsConfigure.h"
#include "client/contacts/TfUserListExternalCommandsConfigure.h"
#include "client/contacts/hvUsersList.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/dialogs/TfInputBox.h"
#include "client/parts/ChatLines.h"
#include "client/parts/MainForm.h"
#include "client/parts/UserListOptions.h"
#include "client/mainform/FoundationPart.h"
#include "client/language/LanguagePart.h"
#include "client/messages/MessagesPart.h"
#include "client/protocol/Connection.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/Sounds.h"
#include "client/shell/ShellTrayPart.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/media/TfVideoFormat.h"
#include "client/shell/EnforcedSettings.h"
#include "client/shell/ClientOptionFlags.h"
#include "client/shell/SettingDescriptors.h"
#include "client/shell/TfChangeAddressWarningDialog.h"
#include "platform/IniFile.h"
#include "client/shell/TfProxySetup.h"
#include "client/shell/hvGraphics.h"
#include "client/shell/ShellSkinPart.h"
#include "client/parts/ChatSurface.h"

FORM_GLOBAL(TfOptions, fOptions);

namespace {
// The features reach the settings dialog through client/parts/FormWindows.h.
const bool settingsWindowNamed = [] {
    SetSettingsWindowSource([](bool build) -> hvSettingsWindow* { return build ? static_cast<TfOptions*>(fOptions) : fOptions.Made(); });
    return true;
}();
}  // namespace

QString TfOptions::ServerAddressText() const { return cbeServerNewAddressPort->currentText(); }
bool TfOptions::OptionsFilling = false;

namespace {

constexpr int kTreeNodesWithoutPlugins = 14;

// The page of each tree node by its absolute index; -1 for the two parent nodes, which pass the
// selection on to their first child.
constexpr int kNodePage[] = {pgGeneral,      pgNetwork,  -1,         pgMainWindowView, pgChannelsView,
                             pgUsersView,    pgTaskbar,  pgControls, pgSounds,         pgHistory,
                             -1,             pgFileTransfer, pgVideoCallsMain, pgScreenStream, pgPlugins};

const char* const kPageNames[OptionsPageCount] = {
    "tsGeneral",     "tsNetwork",        "tsHistory", "tsFileTransfer", "tsSounds",       "tsControls",
    "tsChannelsView", "tsMainWindowView", "tsPlugins", "tsUsersView",    "tsTaskbar",      "tsScreenStream",
    "tsVideoCallsMain"};

double OptionsScaleOf(const hvLinks& c) { return c.foundationPart().ScreenScale > 0 ? c.foundationPart().ScreenScale : 1.0; }

// A text of the loaded language file; none while there is no main form.
QString FormText(const QString& section, int index)
{
    const hvLinks* form = hvLinks::OfMainForm();
    return form ? form->languageTexts().GetLangString(section, index) : QString();
}

// The control of a setting, as its row of the settings table describes it.
sOptionBinding BindingOf(const sSettingDescriptor& d)
{
    sOptionBinding b{d.control, d.control2, d.control3, d.page, d.kind, d.param, d.lockId,
                     [&d](const hvLinks& c) { return d.ClientValue(c); },
                     [&d](hvLinks& c, int v) { d.SetClientValue(c, v); },
                     nullptr, d.ownStep, d.defaultWhenDisabled};
    if (d.dialogDefault)
        b.defaultValue = [&d](const hvLinks& c) { return d.ClientDefault(OptionsScaleOf(c)); };
    return b;
}

QList<sOptionBinding> MakeBindings()
{
    QList<sOptionBinding> r;
    for (const sSettingDescriptor& d : SettingDescriptors())
        if (d.OnPage())
            r << BindingOf(d);
    return r;
}

bool SameFont(const sFontSettings& a, const sFontSettings& b)
{
    return a.Name == b.Name && a.Size == b.Size && a.Bold == b.Bold && a.Italic == b.Italic
           && a.UnderLine == b.UnderLine && a.StrikeOut == b.StrikeOut;
}

QFont ToQFont(const sFontSettings& f)
{
    QFont font(f.Name);
    if (f.Size > 0)
        font.setPointSize(f.Size);
    font.setBold(f.Bold);
    font.setItalic(f.Italic);
    font.setUnderline(f.UnderLine);
    font.setStrikeOut(f.StrikeOut);
    return font;
}

sFontSettings FromQFont(const QFont& font)
{
    sFontSettings f;
    f.Name = font.family();
    f.Size = font.pointSize();
    f.Bold = font.bold();
    f.Italic = font.italic();
    // The dialog offers no effects: underline and strike-out are never chosen here.
    return f;
}

QString WithTrailingSeparator(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

}  // namespace

const QList<sOptionBinding>& OptionBindings()
{
    static const QList<sOptionBinding> bindings = MakeBindings();
    return bindings;
}

// ---------------------------------------------------------------------------------------------
// Building the form

TfOptions::TfOptions(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fOptions"));
    setWindowTitle(QStringLiteral("Options"));
    setFixedSize(536, 516);
    tmOptionsTrayIconsBlink = new QTimer(this);
    tmOptionsTrayIconsBlink->setInterval(500);
    connect(tmOptionsTrayIconsBlink, &QTimer::timeout, this, &TfOptions::tmOptionsTrayIconsBlinkTimer);
    BuildPages();
    // The form's own places are design pixels: they grow with the screen as its fonts do, or at
    // 150 % the pages' texts would be cut and scroll in a form of the 100 % size.
    if (const hvLinks* form = hvLinks::OfMainForm())
        ScaleDesignPlaces(OptionsScaleOf(*form));
    // The icon pictures come with the first showing: the dialog is made at start-up, before the
    // graphic packs are read, and a missing picture would stop start-up with a message box.
}

void TfOptions::ScaleDesignPlaces(double scale)
{
    if (scale <= 1.0)
        return;
    const auto scaled = [scale](int v) { return int(v * scale + 0.5); };
    const QSize design = size();
    for (QWidget* w : {static_cast<QWidget*>(tvOptions), static_cast<QWidget*>(pcOptions), static_cast<QWidget*>(btOk),
                       static_cast<QWidget*>(btCancel), static_cast<QWidget*>(btApply), static_cast<QWidget*>(btDefaults)}) {
        const QRect r = w->geometry();
        w->setGeometry(scaled(r.x()), scaled(r.y()), scaled(r.width()), scaled(r.height()));
    }
    tvOptions->setIndentation(scaled(tvOptions->indentation()));
    setFixedSize(scaled(design.width()), scaled(design.height()));
}

TfOptions::~TfOptions()
{
    if (fOptions == this)
        fOptions = nullptr;
}

QWidget* TfOptions::Control(const char* name) const
{
    return name ? findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
}

void TfOptions::BuildPages()
{
    tvOptions = new QTreeWidget(this);
    tvOptions->setObjectName(QStringLiteral("tvOptions"));
    tvOptions->setHeaderHidden(true);
    tvOptions->setRootIsDecorated(false);
    tvOptions->setIndentation(19);
    tvOptions->setItemsExpandable(false);
    tvOptions->setGeometry(8, 8, 169, 469);
    const char* captions[] = {"Общие", "Сеть", "Вид", "Основное окно", "Каналы", "Пользователи", "Панель задач",
                              "Управление", "Звуки", "Ведение истории", "Функции", "Передача файлов",
                              "Аудио- и видеосвязь", "Передача экрана"};
    QTreeWidgetItem* parentNode = nullptr;
    for (int i = 0; i < kTreeNodesWithoutPlugins; ++i) {
        const bool child = (i >= 3 && i <= 5) || (i >= 11 && i <= 13);
        auto* node = child ? new QTreeWidgetItem(parentNode) : new QTreeWidgetItem(tvOptions);
        node->setText(0, QString::fromUtf8(captions[i]));
        if (i == 2 || i == 10)
            parentNode = node;
    }
    tvOptions->expandAll();
    tvOptions->installEventFilter(this);
    // The tree never collapses.
    connect(tvOptions, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* item) { item->setExpanded(true); });
    connect(tvOptions, &QTreeWidget::currentItemChanged, this, [this] { tvOptionsChange(); });

    pcOptions = new QStackedWidget(this);
    pcOptions->setObjectName(QStringLiteral("pcOptions"));
    pcOptions->setGeometry(184, 8, 344, 469);
    for (int p = 0; p < OptionsPageCount; ++p) {
        Pages[p] = new QWidget;
        Pages[p]->setObjectName(QString::fromLatin1(kPageNames[p]));
        // A language with long texts can make a page wider than its area: it then scrolls.
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->setWidget(Pages[p]);
        pcOptions->addWidget(scroll);
    }

    OptionsPageBuilder b(this);
    BuildGeneralPage(b);
    BuildNetworkPage(b);
    BuildHistoryPage(b);
    BuildFileTransferPage(b);
    BuildSoundsPage(b);
    BuildControlsPage(b);
    BuildChannelsViewPage(b);
    BuildMainWindowViewPage(b);
    BuildPluginsPage(b);
    BuildUsersViewPage(b);
    BuildTaskbarPage(b);
    BuildScreenStreamPage(b);
    BuildVideoCallsMainPage(b);

    btOk = new QPushButton(QStringLiteral("OK"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btApply = new QPushButton(QStringLiteral("Apply"), this);
    btApply->setObjectName(QStringLiteral("btApply"));
    btOk->setGeometry(292, 484, 75, 25);
    btCancel->setGeometry(373, 484, 75, 25);
    btApply->setGeometry(454, 484, 75, 25);
    btDefaults = new QPushButton(QStringLiteral("Defaults"), this);
    btDefaults->setObjectName(QStringLiteral("btDefaults"));
    btDefaults->setGeometry(418, 450, 110, 25);
    btDefaults->raise();
    btOk->setAutoDefault(false);
    btCancel->setAutoDefault(false);
    btApply->setAutoDefault(false);
    btDefaults->setAutoDefault(false);
    connect(btOk, &QPushButton::clicked, this, &TfOptions::btOkClick);
    connect(btCancel, &QPushButton::clicked, this, &TfOptions::btCancelClick);
    connect(btApply, &QPushButton::clicked, this, &TfOptions::btApplyClick);
    connect(btDefaults, &QPushButton::clicked, this, &TfOptions::btDefaultsClick);
    // Binding rows and their change handlers: every value change updates the buttons.
    for (QSlider* s : findChildren<QSlider*>())
        connect(s, &QSlider::valueChanged, this, b.changed);
    pcOptions->setCurrentIndex(pgGeneral);
}

// ---------------------------------------------------------------------------------------------
// Control values

int TfOptions::ControlValue(const sOptionBinding& b) const
{
    QWidget* w = Control(b.control);
    switch (b.kind) {
    case OptionKind::Check:
        return static_cast<QCheckBox*>(w)->isChecked() ? 1 : 0;
    case OptionKind::Spin:
        return static_cast<QSpinBox*>(w)->value();
    case OptionKind::Radio2:
        return static_cast<QRadioButton*>(w)->isChecked() ? 1 : 0;
    case OptionKind::Radio3:
        if (static_cast<QRadioButton*>(w)->isChecked())
            return 0;
        return static_cast<QRadioButton*>(Control(b.control2))->isChecked() ? 1 : 2;
    case OptionKind::Combo:
        return static_cast<QComboBox*>(w)->currentIndex();
    case OptionKind::Track:
        return static_cast<QSlider*>(w)->value();
    case OptionKind::Toggle:
        return static_cast<QToolButton*>(w)->isChecked() ? 1 : 0;
    case OptionKind::SoundRow:
        return cbSounds->item(b.param)->checkState() == Qt::Checked ? 1 : 0;
    }
    return 0;
}

void TfOptions::SetControlValue(const sOptionBinding& b, int value)
{
    QWidget* w = Control(b.control);
    switch (b.kind) {
    case OptionKind::Check:
        static_cast<QCheckBox*>(w)->setChecked(value != 0);
        break;
    case OptionKind::Spin:
        static_cast<QSpinBox*>(w)->setValue(value);
        break;
    case OptionKind::Radio2:
        static_cast<QRadioButton*>(value ? w : Control(b.control2))->setChecked(true);
        break;
    case OptionKind::Radio3:
        static_cast<QRadioButton*>(value == 0 ? w : value == 1 ? Control(b.control2) : Control(b.control3))
            ->setChecked(true);
        break;
    case OptionKind::Combo:
        // A stored item the box does not hold now (the password access mode before the server
        // allows it) leaves the box as it is; selecting it would select nothing.
        if (value >= 0 && value < static_cast<QComboBox*>(w)->count())
            static_cast<QComboBox*>(w)->setCurrentIndex(value);
        break;
    case OptionKind::Track:
        static_cast<QSlider*>(w)->setValue(value);
        break;
    case OptionKind::Toggle:
        static_cast<QToolButton*>(w)->setChecked(value != 0);
        break;
    case OptionKind::SoundRow:
        cbSounds->item(b.param)->setCheckState(value ? Qt::Checked : Qt::Unchecked);
        break;
    }
}

bool TfOptions::LockedByServer(const sOptionBinding& b) const
{
    const hvLinks* form = hvLinks::OfMainForm();
    if (!form || b.lockId == 0)
        return false;
    const EnforcedSettingsState& state = form->shellSettingsPart().Enforced();
    return state.IsLocked(QString::fromLatin1(b.control)) || (b.control2 && state.IsLocked(QString::fromLatin1(b.control2)));
}

sFontSettings TfOptions::StoredFont(int i) const
{
    const sMainSettingsRecord& s = hvLinks::OfMainForm()->mainSettings().Values();
    return i == 0 ? s.Font : i == 1 ? s.Font2 : s.FontBB;
}

void TfOptions::SetStoredFont(int i, const sFontSettings& font)
{
    const auto edit = hvLinks::OfMainForm()->mainSettings().Store().Change();
    sMainSettingsRecord& s = *edit;
    (i == 0 ? s.Font : i == 1 ? s.Font2 : s.FontBB) = font;
}

sFontSettings TfOptions::DefaultExampleFont(int i) const
{
    if (i == 2)
        return SettingRow(SettingName::BoardFont).FontDefault();
    sFontSettings f;
    const FoundationPart& foundation = hvLinks::OfMainForm()->foundationPart();
    const QFont& q = i == 0 ? foundation.DefaultChatFont : foundation.DefaultPopupFont;
    f.Name = q.family();
    f.Size = q.pointSize() > 0 ? q.pointSize() : 0;
    f.Bold = q.bold();
    f.Italic = q.italic();
    f.UnderLine = q.underline();
    f.StrikeOut = q.strikeOut();
    return f;
}

void TfOptions::SetExampleFont(int i, const sFontSettings& font)
{
    ExampleFont[i] = font;
    pFontExample[i]->setFont(ToQFont(font));
}

void TfOptions::ChooseExampleFont(int i)
{
    QFont font = ToQFont(ExampleFont[i]);
    if (!::ChooseFont(font, this))
        return;
    SetExampleFont(i, FromQFont(font));
    UpdateDependentControls();
}

bool TfOptions::FontsDiffer(bool) const
{
    // The stored fonts carry no character set, so name, size and style decide.
    for (int i = 0; i < 3; ++i)
        if (!SameFont(ExampleFont[i], StoredFont(i)))
            return true;
    return false;
}

QString TfOptions::DefaultReceivedFolder() const
{
    const hvLinks* form = hvLinks::OfMainForm();
    return form ? form->foundationPart().ReceivedFilesFolder : QString();
}

bool TfOptions::FolderDiffers() const
{
    const QString stored = hvLinks::OfMainForm()->mainSettings().Values().ReceivedFilesDirectory;
    const QString shown = eFilesDir->text() == DefaultReceivedFolder() ? QString() : eFilesDir->text();
    return shown != stored;
}

QString TfOptions::DefaultSkinName() { return ::DefaultSkinName(); }

// ---------------------------------------------------------------------------------------------
// Show

void TfOptions::showEvent(QShowEvent* event)
{
    if (imIconUser[0]->pixmap().isNull())
        LoadIconPictures();
    FillControls();
    QDialog::showEvent(event);
}

void TfOptions::FillSkinList(int scale)
{
    QStringList skins;
    hvLinks::OfMainForm()->shellSkinPart().ListSkins(scale, skins);
    const QSignalBlocker block(cbSkin);
    cbSkin->clear();
    cbSkin->addItems(skins);
    const int current = skins.indexOf(hvLinks::OfMainForm()->mainSettings().Values().CurrentSkin);
    cbSkin->setCurrentIndex(current >= 0 ? current : (skins.isEmpty() ? -1 : 0));
}

void TfOptions::FillPluginList()
{
    Plugins = hvLinks::OfMainForm() ? hvLinks::OfMainForm()->extensionsPart().ScanPlugins() : QList<sOptionsPluginRow>();
    ShowPluginRows();
}

void TfOptions::ShowPluginRows()
{
    // The page's node exists only while at least one plug-in is known.
    QTreeWidgetItemIterator it(tvOptions);
    int nodes = 0;
    for (; *it; ++it)
        ++nodes;
    if (!Plugins.isEmpty() && nodes == kTreeNodesWithoutPlugins) {
        auto* node = new QTreeWidgetItem(tvOptions);
        node->setText(0, FormText(QStringLiteral("Plugins"), 0));
    } else if (Plugins.isEmpty() && nodes > kTreeNodesWithoutPlugins) {
        delete tvOptions->takeTopLevelItem(tvOptions->topLevelItemCount() - 1);
    }
    const QSignalBlocker block(lvPlugins);
    lvPlugins->clear();
    for (const sOptionsPluginRow& p : Plugins) {
        auto* item = new QListWidgetItem(p.DisplayName, lvPlugins);
        item->setData(Qt::UserRole, p.Started ? 1 : 0);
        item->setIcon(PluginStateIcon(p.Started));
    }
    RefreshPluginButtons();
}

void TfOptions::WritePluginStarted(const QString& fileName, bool started) const
{
    // A failure to write is ignored: the start or stop itself still counts.
    const hvLinks* form = hvLinks::OfMainForm();
    if (!form || form->foundationPart().DataFolder.isEmpty())
        return;
    TMemIniFile ini(form->foundationPart().DataFolder + QStringLiteral("Config/Plugins.ini"));
    ini.WriteString(QStringLiteral("Started"), fileName, started ? QStringLiteral("1") : QStringLiteral("0"));
    ini.UpdateFile();
}

void TfOptions::FillControls()
{
    hvLinks* c = hvLinks::OfMainForm();
    if (!c)
        return;
    if (c->foundationPart().PortableMode)
        Control("cbAutoLoad")->setEnabled(false);
    OptionsFilling = true;
    FillPluginList();
    for (const sOptionBinding& b : OptionBindings()) {
        if (b.kind == OptionKind::Combo && QLatin1String(b.control) == QLatin1String("cbSkinScale"))
            continue;
        SetControlValue(b, b.get(*c));
    }
    PendingDesktopPassword = c->mainSettings().Values().DesktopPassword;
    SkinScaleFilling = true;
    cbSkinScale->setCurrentIndex(qBound(0, c->mainSettings().Values().SkinScale, 3));
    SkinScaleFilling = false;
    FillSkinList(cbSkinScale->currentIndex());
    {
        const QSignalBlocker block(cbLang);
        cbLang->clear();
        cbLang->addItems(c->languagePart().LanguageList);
        cbLang->setCurrentIndex(c->languagePart().LanguageList.indexOf(c->mainSettings().Values().Language));
    }
    {
        const QSignalBlocker block(cbeServerNewAddressPort);
        cbeServerNewAddressPort->clear();
        cbeServerNewAddressPort->addItems(c->shellSettingsPart().RecentServerAddresses.Addresses);
        cbeServerNewAddressPort->setEditText(c->shellSettingsPart().sNetworkSettings.PendingServer_address);
    }
    for (int i = 0; i < 3; ++i)
        SetExampleFont(i, StoredFont(i));
    const QString folder = c->mainSettings().Values().ReceivedFilesDirectory;
    eFilesDir->setText(folder.isEmpty() ? DefaultReceivedFolder() : folder);
    const bool soundsOn = c->mainSettings().Values().Sounds;
    cbSounds->setEnabled(soundsOn);
    btPlay->setEnabled(soundsOn && cbSounds->currentRow() >= 0);
    if (fProxySetup.Get())
        fProxySetup->FillFrom(c->shellSettingsPart().sNetworkSettings.PendingProxy);
    UpdateProxyButton();
    UpdateDesktopAccessDescription();
    for (int t = 1; t <= 4; ++t)
        tbTrayIconChange(t);
    tvOptions->expandAll();
    SelectPage(pgGeneral);
    OptionsFilling = false;
    UpdateApplyButton();
    UpdateOfflineInGroupsEnabling();
}

// ---------------------------------------------------------------------------------------------
// Pages and the tree

void TfOptions::SelectPage(int page)
{
    QTreeWidgetItemIterator it(tvOptions);
    for (int index = 0; *it; ++it, ++index) {
        if (index < int(std::size(kNodePage)) && kNodePage[index] == page) {
            tvOptions->setCurrentItem(*it);
            break;
        }
    }
    pcOptions->setCurrentIndex(page);
}

int TfOptions::CurrentPage() const { return pcOptions->currentIndex(); }

void TfOptions::tvOptionsChange()
{
    QTreeWidgetItem* current = tvOptions->currentItem();
    if (!current)
        return;
    int index = 0;
    QTreeWidgetItemIterator it(tvOptions);
    for (; *it && *it != current; ++it)
        ++index;
    if (index >= int(std::size(kNodePage)))
        return;
    if (kNodePage[index] < 0) {
        // A parent node passes the selection on to its first child.
        tvOptions->setCurrentItem(current->child(0));
        return;
    }
    pcOptions->setCurrentIndex(kNodePage[index]);
    UpdateDependentControls();
}

void TfOptions::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        btCancel->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfOptions::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == imIconUser[0]) {
            imIconUser16Click();
            return true;
        }
        if (watched == imIconUser[1]) {
            imIconUser24Click();
            return true;
        }
        if (watched == imIconUser[2]) {
            imIconUser32Click();
            return true;
        }
        for (int i = 0; i < 3; ++i)
            if (watched == pFontExample[i]) {
                ChooseExampleFont(i);
                return true;
            }
    }
    if (watched == tvOptions && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Up) {
        // Moving up skips the two parent nodes.
        if (CurrentPage() == pgMainWindowView) {
            SelectPage(pgNetwork);
            return true;
        }
        if (CurrentPage() == pgFileTransfer) {
            SelectPage(pgHistory);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfOptions::imIconUser16Click() { ChooseIconSize(0); }
void TfOptions::imIconUser24Click() { ChooseIconSize(1); }
void TfOptions::imIconUser32Click() { ChooseIconSize(2); }

void TfOptions::ChooseIconSize(int size)
{
    static const char* const radios[] = {"rbUserList16", "rbUserList24", "rbUserList32"};
    auto* radio = static_cast<QRadioButton*>(Control(radios[size]));
    // A size the server locked stays as it is.
    if (radio->isEnabled())
        radio->setChecked(true);
    UpdateDependentControls();
}

void TfOptions::LoadIconPictures()
{
    static const char* const icons[] = {"User16", "User24", "User32"};
    for (int k = 0; k < 3; ++k)
        imIconUser[k]->setPixmap(QPixmap::fromImage(MainGraphics.GetIcon(QStringLiteral("UserList"), QLatin1String(icons[k]))));
}

// ---------------------------------------------------------------------------------------------
// The change test and the dependent controls

bool TfOptions::SettingsChanged() const
{
    const hvLinks* c = hvLinks::OfMainForm();
    if (!c)
        return false;
    const sNetworkSettingsRecord& n = c->shellSettingsPart().sNetworkSettings;
    const QString address = cbeServerNewAddressPort->currentText().trimmed();
    if (address.isEmpty() || address != n.PendingServer_address)
        return true;
    if (fProxySetup.Made()) {
        const sProxySettings shown = fProxySetup->Values(cbProxyEnabled->isChecked());
        if (shown != n.PendingProxy)
            return true;
    } else if (cbProxyEnabled->isChecked() != n.PendingProxy.Enabled) {
        return true;
    }
    for (const sOptionBinding& b : OptionBindings())
        if (ControlValue(b) != b.get(*c))
            return true;
    if (FontsDiffer(true) || FolderDiffers())
        return true;
    if (PendingDesktopPassword != c->mainSettings().Values().DesktopPassword)
        return true;
    if (cbSkin->currentIndex() >= 0 && cbSkin->currentText() != c->mainSettings().Values().CurrentSkin)
        return true;
    if (cbLang->currentIndex() >= 0 && cbLang->currentText() != c->mainSettings().Values().Language)
        return true;
    return false;
}

void TfOptions::UpdateApplyButton()
{
    if (OptionsFilling)
        return;
    btApply->setEnabled(SettingsChanged());
}

bool TfOptions::PageDiffersFromDefaults(int page) const
{
    const hvLinks* c = hvLinks::OfMainForm();
    for (const sOptionBinding& b : OptionBindings()) {
        if (b.page != page || !b.defaultValue)
            continue;
        if (qstrcmp(b.control, "cbPublicChannelsPreviousMessages") == 0 && cbPublicChannelsPreviousMessages->isHidden())
            continue;
        if (ControlValue(b) != b.defaultValue(*c))
            return true;
    }
    if (page == pgMainWindowView) {
        if (cbSkin->currentText() != DefaultSkinName())
            return true;
        for (int i = 0; i < 3; ++i) {
            const sFontSettings d = DefaultExampleFont(i);
            if (ExampleFont[i].Name != d.Name || ExampleFont[i].Size != d.Size || ExampleFont[i].Bold != d.Bold
                || ExampleFont[i].Italic != d.Italic)
                return true;
        }
    }
    if (page == pgFileTransfer && eFilesDir->text() != DefaultReceivedFolder())
        return true;
    return false;
}

void TfOptions::UpdateDependentControls()
{
    if (OptionsFilling)
        return;
    const bool privateTray = static_cast<QCheckBox*>(Control("cbTrayPrivateChannelNotification"))->isChecked();
    const bool publicTray = static_cast<QCheckBox*>(Control("cbTrayPublicChannelNotification"))->isChecked();
    for (const char* n : {"tbTrayIcon4", "iTray_4", "sbTrayIcon4_blink"})
        Control(n)->setVisible(privateTray);
    for (const char* n : {"tbTrayIcon3", "iTray_3", "sbTrayIcon3_blink"})
        Control(n)->setVisible(publicTray);
    const int page = CurrentPage();
    if (page == pgGeneral || page == pgPlugins) {
        btDefaults->hide();
    } else {
        btDefaults->show();
        btDefaults->setEnabled(PageDiffersFromDefaults(page));
    }
    UpdateApplyButton();
}

void TfOptions::UpdateProxyButton() { btConfigureProxy->setEnabled(cbProxyEnabled->isChecked()); }

void TfOptions::UpdateOfflineInGroupsEnabling()
{
    for (const char* p : {"Primary", "Secondary"}) {
        QWidget* box = findChild<QWidget*>(QStringLiteral("cb%1UserListShowOfflineUsersInGroups").arg(QLatin1String(p)));
        auto* channels = findChild<QRadioButton*>(QStringLiteral("rb%1UserListGroupChannels").arg(QLatin1String(p)));
        // A box the server locked stays disabled.
        if (box->property("Tag").toInt() == 0)
            box->setEnabled(channels->isChecked());
    }
}

void TfOptions::UpdateDesktopAccessDescription()
{
    const int index = cbDesktopAccessMode->currentIndex();
    const int text = index == 0 ? 127 : index == 1 ? 129 : 131;
    lbDesktopAccessModeDescription->setText(FormText(QStringLiteral("Options"), text));
    gbDesktopAccessPassword->setVisible(index == 2);
}

// ---------------------------------------------------------------------------------------------
// Handlers of the pages

void TfOptions::cbeServerNewAddressPortChange()
{
    QLineEdit* edit = cbeServerNewAddressPort->lineEdit();
    const QString text = edit->text();
    QString cleaned = text;
    cleaned.remove(QLatin1Char(' '));
    cleaned = cleaned.trimmed();
    if (cleaned != text) {
        const int caret = edit->cursorPosition();
        const QSignalBlocker block(cbeServerNewAddressPort);
        edit->setText(cleaned);
        edit->setCursorPosition(qMin(caret, int(cleaned.size())));
    }
    UpdateApplyButton();
}

void TfOptions::cbSkinScaleChange()
{
    if (SkinScaleFilling)
        return;
    FillSkinList(cbSkinScale->currentIndex());
    UpdateDependentControls();
}

void TfOptions::cbSoundsDClick()
{
    const bool off = static_cast<QCheckBox*>(Control("cbSoundsD"))->isChecked();
    cbSounds->setEnabled(!off);
    btPlay->setEnabled(!off && cbSounds->currentRow() >= 0);
    UpdateDependentControls();
}

void TfOptions::ShowSoundsSwitch(bool soundsOn)
{
    static_cast<QCheckBox*>(Control("cbSoundsD"))->setChecked(!soundsOn);
    cbSounds->setEnabled(soundsOn);
    btPlay->setEnabled(soundsOn);
}

void TfOptions::btPlayClick()
{
    const int row = cbSounds->currentRow();
    const hvLinks* form = hvLinks::OfMainForm();
    if (row >= 0 && form)
        form->sounds().PlayEventSound(EventSound(row), QString(), SoundSwitch::Overridden);
}

void TfOptions::cbProxyEnabledClick()
{
    UpdateProxyButton();
    UpdateDependentControls();
}

void TfOptions::btConfigureProxyClick()
{
    if (fProxySetup.Get())
        fProxySetup->Execute();
    UpdateDependentControls();
}

void TfOptions::btChangeServerAddressClick()
{
    if (fChangeAddressWarningDialog.Get())
        fChangeAddressWarningDialog->exec();
}

void TfOptions::UnlockServerAddress() { SetServerAddressLocked(false); }

void TfOptions::SetServerAddressLocked(bool locked)
{
    btChangeServerAddress->setVisible(locked);
    // Locked, the box takes the colour of the page it stands on, so that it no longer looks like
    // a field to type into; unlocked, the colour of an edit field again.
    const QPalette& page = cbeServerNewAddressPort->parentWidget()->palette();
    QPalette palette = cbeServerNewAddressPort->palette();
    palette.setColor(QPalette::Base, page.color(locked ? QPalette::Window : QPalette::Base));
    cbeServerNewAddressPort->setPalette(palette);
    cbeServerNewAddressPort->setEnabled(!locked);
}

void TfOptions::cbDesktopAccessModeChange()
{
    UpdateDesktopAccessDescription();
    UpdateDependentControls();
}

void TfOptions::btDesktopAccessSetPasswordClick()
{
    if (!fInputBox.Get() || !hvLinks::OfMainForm())
        return;
    QString text;
    if (!fInputBox->Execute(hvLinks::OfMainForm()->languageTexts().GetLangString(QStringLiteral("General"), 2), text, this, QString(), true))
        return;
    // An empty password is hashed like any other.
    PendingDesktopPassword = HexToBin16(MD5Hex(text));
    UpdateDependentControls();
}

void TfOptions::btChangeDirClick()
{
    // The folder set now, when it exists, else where the last choice was made.
    const QString current = eFilesDir->text();
    const QString start = !current.isEmpty() && QFileInfo(current).isDir() ? current : chooserfolder::StartFolder();
    const QString folder =
        ::ChooseFolder(this, FormText(QStringLiteral("Options"), 34), start);
    chooserfolder::RememberFolder(folder);
    if (!folder.isEmpty())
        eFilesDir->setText(WithTrailingSeparator(folder));
    UpdateDependentControls();
}

void TfOptions::tbTrayIconChange(int track)
{
    auto* bar = findChild<QSlider*>(QStringLiteral("tbTrayIcon%1").arg(track));
    if (hvLinks::OfMainForm() && bar) {
        const QImage& icon = MainGraphics.GetIcon(QStringLiteral("TrayIcons"),
                                                  QStringLiteral("State%1_%2").arg(track).arg(bar->value() + 1));
        iTray[track - 1]->setPixmap(QPixmap::fromImage(icon));
    }
    UpdateDependentControls();
}

void TfOptions::tmOptionsTrayIconsBlinkTimer()
{
    TrayIconsBlinkPhase = !TrayIconsBlinkPhase;
    const bool publicTray = static_cast<QCheckBox*>(Control("cbTrayPublicChannelNotification"))->isChecked();
    const bool privateTray = static_cast<QCheckBox*>(Control("cbTrayPrivateChannelNotification"))->isChecked();
    if (publicTray) {
        const bool blink = static_cast<QToolButton*>(Control("sbTrayIcon3_blink"))->isChecked();
        iTray[2]->setVisible(blink ? TrayIconsBlinkPhase : true);
    }
    if (privateTray) {
        const bool blink = static_cast<QToolButton*>(Control("sbTrayIcon4_blink"))->isChecked();
        iTray[3]->setVisible(blink ? TrayIconsBlinkPhase : true);
    }
}

// ---------------------------------------------------------------------------------------------
// Defaults

void TfOptions::btDefaultsClick()
{
    const int page = CurrentPage();
    if (page == pgGeneral || page == pgPlugins || !hvLinks::OfMainForm())
        return;
    OptionsFilling = true;
    if (page == pgMainWindowView) {
        if (cbSkinScale->currentIndex() != 0) {
            cbSkinScale->setCurrentIndex(0);   // rebuilds the skin list
        }
        const int skin = cbSkin->findText(DefaultSkinName());
        if (skin >= 0)
            cbSkin->setCurrentIndex(skin);
        for (int i = 0; i < 3; ++i)
            SetExampleFont(i, DefaultExampleFont(i));
    }
    for (const sOptionBinding& b : OptionBindings()) {
        if (b.page != page || !b.defaultValue)
            continue;
        if (qstrcmp(b.control, "cbSkinScale") == 0)
            continue;
        if (qstrcmp(b.control, "cbPublicChannelsPreviousMessages") == 0 && cbPublicChannelsPreviousMessages->isHidden())
            continue;
        // A control the server locked keeps its value.
        if (!b.defaultWhenDisabled && !Control(b.control)->isEnabled())
            continue;
        SetControlValue(b, b.defaultValue(*hvLinks::OfMainForm()));
    }
    if (page == pgFileTransfer && btChangeDir->isEnabled())
        eFilesDir->setText(DefaultReceivedFolder());
    if (page == pgSounds) {
        const bool off = static_cast<QCheckBox*>(Control("cbSoundsD"))->isChecked();
        cbSounds->setEnabled(!off);
    }
    OptionsFilling = false;
    if (page == pgUsersView)
        UpdateOfflineInGroupsEnabling();
    if (page == pgNetwork)
        UpdateProxyButton();
    if (page == pgScreenStream)
        UpdateDesktopAccessDescription();
    UpdateDependentControls();
}

// ---------------------------------------------------------------------------------------------
// Apply

void TfOptions::btApplyClick()
{
    hvLinks* c = hvLinks::OfMainForm();
    if (!c)
        return;
    // One change of the settings for the stored values: who listens hears once, when they are
    // all stored and before the notifiers, the files and the notice.
    std::optional<hvMainSettingsStore::Edit> edit;
    edit.emplace(c->mainSettings().Store());
    sMainSettingsRecord& s = **edit;
    sNetworkSettingsRecord& n = c->shellSettingsPart().sNetworkSettings;
    bool networkMark = false;
    bool noticeMark = false;
    auto binding = [](const char* name) -> const sOptionBinding& {
        for (const sOptionBinding& b : OptionBindings())
            if (qstrcmp(b.control, name) == 0)
                return b;
        Q_UNREACHABLE();
    };
    // A control the server locked stores nothing: its setting is the enforced value.
    auto store = [&](const sOptionBinding& b) {
        if (!LockedByServer(b))
            b.set(*c, ControlValue(b));
    };

    // 1. Server address (pending; takes effect at the next start).
    const QString address = cbeServerNewAddressPort->currentText().trimmed();
    if (address != n.PendingServer_address) {
        n.PendingServer_address = address;
        AddRecentServerAddress(address);
        networkMark = noticeMark = true;
    }
    // 2. Proxy (pending).
    if (fProxySetup.Made()) {
        if (fProxySetup->Address().isEmpty() && cbProxyEnabled->isChecked()) {
            cbProxyEnabled->setChecked(false);
            UpdateProxyButton();
            UpdateDependentControls();
        }
        const sProxySettings shown = fProxySetup->Values(cbProxyEnabled->isChecked());
        if (shown != n.PendingProxy) {
            n.PendingProxy = shown;
            networkMark = noticeMark = true;
        }
    } else if (cbProxyEnabled->isChecked() != n.PendingProxy.Enabled) {
        n.PendingProxy.Enabled = cbProxyEnabled->isChecked();
        networkMark = noticeMark = true;
    }
    // 3. Screen sharing.
    store(binding("cbDesktopAccessMode"));
    store(binding("rbDesktopPasswordAccessMode1"));
    s.DesktopPassword = PendingDesktopPassword;
    // 5. UDP port: only while its box is enabled.
    auto* udp = static_cast<QSpinBox*>(Control("seUDPVoicePort"));
    if (udp->isEnabled() && !LockedByServer(binding("seUDPVoicePort")) && udp->value() != n.Client_UDP_port) {
        n.Client_UDP_port = udp->value();
        networkMark = noticeMark = true;
    }
    // 4, 6, 7, 9, 11, 13, 14, 16, 22: the plain settings (the desktop session's entry follows
    // the start switch).
    for (const sOptionBinding& b : OptionBindings())
        if (!b.ownStep)
            store(b);
    // 8. TCP port: only while its box is enabled; no notice.
    auto* tcp = static_cast<QSpinBox*>(Control("seTCPFileTransferPort"));
    if (tcp->isEnabled() && !LockedByServer(binding("seTCPFileTransferPort")) && tcp->value() != n.Client_TCP_port) {
        n.Client_TCP_port = tcp->value();
        networkMark = true;
    }
    // 10. Sounds (the tray menu's check mark follows the change).
    store(binding("cbSoundsD"));
    // 12. The send command's shortcut (the send item shows the key).
    store(binding("rbCtrlEnter"));
    // 14. Received-files folder: the default folder is stored as empty.
    if (btChangeDir->isEnabled() && !c->shellSettingsPart().Enforced().IsLocked(QStringLiteral("btChangeDir"))) {
        const QString folder = eFilesDir->text();
        s.ReceivedFilesDirectory = folder == DefaultReceivedFolder() ? QString() : folder;
    }
    // 15. The two option flags: packet 241 when either changed.
    const sOptionBinding& pictures = binding("cbShowPictures");
    const sOptionBinding& stored = binding("cbPublicChannelsPreviousMessages");
    if (ControlValue(pictures) != pictures.get(*c) || ControlValue(stored) != stored.get(*c)) {
        const uint16_t before = uint16_t(c->connection().OptionFlags());
        store(pictures);
        store(stored);
        if (uint16_t(c->connection().OptionFlags()) != before)
            SendClientOptionFlags(*c, uint16_t(c->connection().OptionFlags()));
    }
    // 17. Fonts (the chat views and the board follow theirs).
    for (int i = 0; i < 3; ++i) {
        if (SameFont(ExampleFont[i], StoredFont(i)))
            continue;
        SetStoredFont(i, ExampleFont[i]);
    }
    // 18. Skin.
    if (cbSkin->currentIndex() >= 0
        && (cbSkin->currentText() != s.CurrentSkin || cbSkinScale->currentIndex() != s.SkinScale)) {
        s.SkinScale = cbSkinScale->currentIndex();
        c->shellSkinPart().ApplySkin(cbSkin->currentText());
    }
    // 19. Language and spell check.
    const sOptionBinding& spell = binding("cbSpellcheckEnabled");
    const bool spellDiffers = !LockedByServer(spell) && ControlValue(spell) != spell.get(*c);
    if (cbLang->currentIndex() >= 0 && (cbLang->currentText() != s.Language || spellDiffers)) {
        store(spell);
        s.Language = cbLang->currentText();
        c->languagePart().LoadLanguage();
        c->chatLines().SaveViewerLanguage(s.Language);
    }
    // 20. Icon size (the user lists follow it).
    const sOptionBinding& iconSize = binding("rbUserList16");
    if (!LockedByServer(iconSize) && ControlValue(iconSize) != iconSize.get(*c))
        store(iconSize);
    // 21. Both user lists take their options; each rebuilds or relays out what changed and
    // writes its own settings file. A control the server locked hands on the enforced value.
    for (int list = 0; list < 2; ++list) {
        const char* prefix = list == 0 ? "Primary" : "Secondary";
        auto value = [&](const char* pattern) -> quint8 {
            const QByteArray name = QByteArray(pattern).replace("%", prefix);
            const sOptionBinding& b = binding(name.constData());
            return quint8(LockedByServer(b) ? b.get(*c) : ControlValue(b));
        };
        c->userLists().ApplyUserListOptions(list, value("rb%UserListGroupGroups"), value("cb%UserListColumnsIP"),
                                value("cb%UserListShowOther"), value("cb%UserListShowOfflineUsersInGroups"),
                                value("cb%UserListGridLinesVert"), value("cb%UserListGridLinesHoriz"),
                                value("cb%UserListViewFastSearch"), value("cb%UserListColumnsAP"),
                                value("cb%UserListColumnsIT"));
    }
    // 22. Spell check (also when no language entry is selected).
    store(spell);
    edit.reset();
    // 23. Notifiers and the tray icon.
    c->chatSurface().UpdateTrayUnreadState();
    c->messagesPart().UpdateMessageNotifiers();
    c->chatSurface().UpdateChannelNotifiers();
    c->shellTrayPart().UpdateTrayIcon(1);
    // 24, 25. The files.
    if (networkMark && !c->foundationPart().DataFolder.isEmpty())
        c->shellSettingsPart().SaveNetworkSettings(c->foundationPart().DataFolder + QStringLiteral("Config/Network.ini"));
    c->mainSettings().Save();
    UpdateApplyButton();
    if (!c->mainSettings().Values().Sounds)
        c->sounds().PlaySoundFile(QString());
    if (noticeMark)
        ShowMessageBox(c->languageTexts().GetLangString(QStringLiteral("System"), 7), mbIconInformation, mbButtonsOK);
}

void TfOptions::btOkClick()
{
    btApplyClick();
    accept();
}

void TfOptions::btCancelClick() { reject(); }

// ---------------------------------------------------------------------------------------------
// Recent servers and plug-ins

void TfOptions::AddRecentServerAddress(const QString& address)
{
    const hvLinks* form = hvLinks::OfMainForm();
    if (!form || form->foundationPart().DataFolder.isEmpty())
        return;
    form->shellSettingsPart().RecentServerAddresses.Add(address, form->foundationPart().DataFolder + QStringLiteral("Config/ServerList.txt"));
}

void TfOptions::SaveServerList()
{
    const hvLinks* form = hvLinks::OfMainForm();
    if (form && !form->foundationPart().DataFolder.isEmpty())
        form->shellSettingsPart().RecentServerAddresses.SaveToFile(form->foundationPart().DataFolder + QStringLiteral("Config/ServerList.txt"));
}

void TfOptions::RefreshPluginButtons()
{
    const int row = lvPlugins->currentRow();
    const bool valid = row >= 0 && row < Plugins.size();
    const bool started = valid && Plugins[row].Started;
    btStartPlugin->setEnabled(valid && !started);
    btStopPlugin->setEnabled(started);
    btConfigurePlugin->setEnabled(started && Plugins[row].HasOptions);
    btAboutPlugin->setEnabled(started && Plugins[row].HasAbout);
}

void TfOptions::lvPluginsChange() { RefreshPluginButtons(); }

void TfOptions::btStartPluginClick()
{
    const int row = lvPlugins->currentRow();
    if (row < 0 || row >= Plugins.size() || Plugins[row].Started || !hvLinks::OfMainForm()) {
        RefreshPluginButtons();
        return;
    }
    // The older built-in spell-check plug-in cannot run in this version.
    if (Plugins[row].DisplayName == QStringLiteral("SpellChecker - проверка орфографии")) {
        ShowMessageBox(QStringLiteral("Плагин \"") + Plugins[row].DisplayName +
                           QStringLiteral("\" несовместим с текущей версией программы Halvenor client. Если Вы "
                                          "желаете использовать данный плагин, Вам необходимо его обновить."),
                       mbIconError, mbButtonsOK);
        return;
    }
    if (!hvLinks::OfMainForm()->extensionsPart().StartPlugin(row)) {
        ShowMessageBox(hvLinks::OfMainForm()->languageTexts().GetLangString(QStringLiteral("Plugins"), 4)
                           .replace(QStringLiteral("%NAME%"), Plugins[row].FileName),
                       mbIconError, mbButtonsOK);
        return;
    }
    Plugins[row].Started = true;
    lvPlugins->item(row)->setData(Qt::UserRole, 1);
    lvPlugins->item(row)->setIcon(PluginStateIcon(true));
    RefreshPluginButtons();
    WritePluginStarted(Plugins[row].FileName, true);
}

void TfOptions::btStopPluginClick()
{
    const int row = lvPlugins->currentRow();
    if (row < 0) {
        RefreshPluginButtons();
        return;
    }
    StopPlugin(row);
}

void TfOptions::ShowPluginWindow(bool sPluginSlotInfo::*exported, void (ExtensionsPart::*show)(int))
{
    const int row = lvPlugins->currentRow();
    const hvLinks* form = hvLinks::OfMainForm();
    if (row >= 0 && row < Plugins.size() && Plugins[row].Started && Plugins[row].*exported && form)
        (form->extensionsPart().*show)(row);
    else
        RefreshPluginButtons();
}

void TfOptions::btConfigurePluginClick()
{
    ShowPluginWindow(&sPluginSlotInfo::HasOptions, &ExtensionsPart::ShowPluginOptions);
}

void TfOptions::btAboutPluginClick() { ShowPluginWindow(&sPluginSlotInfo::HasAbout, &ExtensionsPart::ShowPluginAbout); }

void TfOptions::StopPlugin(int slot)
{
    if (slot < 0 || slot >= Plugins.size() || !Plugins[slot].Started || !hvLinks::OfMainForm()) {
        RefreshPluginButtons();
        return;
    }
    WritePluginStarted(Plugins[slot].FileName, false);
    Plugins[slot].Started = false;
    if (isVisible() && lvPlugins->item(slot)) {
        lvPlugins->item(slot)->setData(Qt::UserRole, 0);
        lvPlugins->item(slot)->setIcon(PluginStateIcon(false));
    }
    hvLinks::OfMainForm()->extensionsPart().StopPluginSlot(slot);
    RefreshPluginButtons();
}

// ---------------------------------------------------------------------------------------------
// Server locks

void TfOptions::EnableAllSettings()
{
    for (const sOptionBinding& b : OptionBindings()) {
        if (b.lockId == 0)
            continue;
        for (const char* name : {b.control, b.control2, b.control3})
            if (QWidget* w = Control(name))
                w->setEnabled(true);
    }
    btChangeDir->setEnabled(true);
    cbSounds->setEnabled(!static_cast<QCheckBox*>(Control("cbSoundsD"))->isChecked());
    if (const hvLinks* form = hvLinks::OfMainForm(); form && form->foundationPart().PortableMode)
        Control("cbAutoLoad")->setEnabled(false);
    for (const char* n : {"cbPrimaryUserListShowOfflineUsersInGroups", "cbSecondaryUserListShowOfflineUsersInGroups"})
        Control(n)->setProperty("Tag", 0);
    UpdateOfflineInGroupsEnabling();
}

void TfOptions::ApplyServerLocks()
{
    hvLinks* c = hvLinks::OfMainForm();
    if (!c)
        return;
    const EnforcedSettingsState& state = c->shellSettingsPart().Enforced();
    // The user-list options the server imposed are already the lists' own: the controls below
    // read them from there.
    const bool wasFilling = OptionsFilling;
    OptionsFilling = true;
    for (const sOptionBinding& b : OptionBindings()) {
        if (!LockedByServer(b))
            continue;
        for (const char* name : {b.control, b.control2, b.control3})
            if (QWidget* w = Control(name))
                w->setEnabled(false);
        // The control shows the enforced value at once: whatever the user had put there before
        // the lock must not be stored by the next Apply.
        SetControlValue(b, b.get(*c));
    }
    if (state.IsLocked(QStringLiteral("btChangeDir"))) {
        btChangeDir->setEnabled(false);
        const QString folder = c->mainSettings().Values().ReceivedFilesDirectory;
        eFilesDir->setText(folder.isEmpty() ? DefaultReceivedFolder() : folder);
    }
    for (const char* n : {"cbPrimaryUserListShowOfflineUsersInGroups", "cbSecondaryUserListShowOfflineUsersInGroups"})
        if (state.IsLocked(QString::fromLatin1(n)))
            Control(n)->setProperty("Tag", 1);
    OptionsFilling = wasFilling;
    UpdateOfflineInGroupsEnabling();
    if (isVisible())
        UpdateDependentControls();
}

void TfOptions::ApplyServerFlags(uint8_t flags1, uint8_t flags2)
{
    SetServerAddressLocked((flags1 & 0x80) != 0);
    if (flags2 & 0x20) {
        if (cbDesktopAccessMode->count() == 2) {
            const QSignalBlocker block(cbDesktopAccessMode);
            cbDesktopAccessMode->addItem(FormText(QStringLiteral("Options"), 130));
        }
    } else {
        const hvLinks* form = hvLinks::OfMainForm();
        if (form && form->mainSettings().Values().DesktopAccessMode == 2)
            form->mainSettings().Store().Set(&sMainSettingsRecord::DesktopAccessMode, 1);
        if (cbDesktopAccessMode->count() == 3) {
            cbDesktopAccessMode->removeItem(2);
            // The dialog shows the stored mode again: a choice not yet applied is not stored by
            // the server's change.
            const int stored = form ? form->mainSettings().Values().DesktopAccessMode : 1;
            cbDesktopAccessMode->setCurrentIndex(qBound(0, stored, 1));
        }
    }
}

void TfOptions::RevealStoredMessagesOption()
{
    if (cbPublicChannelsPreviousMessages->isVisible() || !cbPublicChannelsPreviousMessages->isHidden())
        return;
    cbPublicChannelsPreviousMessages->show();
}

// ---------------------------------------------------------------------------------------------
// Language

void TfOptions::ApplyLanguage()
{
    // The language subsystem sets the texts of the controls from its binding table; what remains
    // here are the texts that depend on the form's state.
    const hvLinks* form = hvLinks::OfMainForm();
    if (!form)
        return;
    const double scale = OptionsScaleOf(*form);
    const QString automatic = scale > 1.75 ? QStringLiteral("225%") : scale > 1.25 ? QStringLiteral("150%") : QStringLiteral("100%");
    const int selected = cbSkinScale->currentIndex();
    {
        const QSignalBlocker block(cbSkinScale);
        QString text = form->languageTexts().GetLangString(QStringLiteral("Options"), 102);
        const int at = text.indexOf(QStringLiteral("%VALUE%"));
        if (at >= 0)
            text.replace(at, 7, automatic);
        cbSkinScale->setItemText(0, text);
        cbSkinScale->setItemText(1, QStringLiteral("100%"));
        cbSkinScale->setItemText(2, QStringLiteral("150%"));
        cbSkinScale->setItemText(3, QStringLiteral("225%"));
        cbSkinScale->setCurrentIndex(selected);
    }
    QTreeWidgetItemIterator it(tvOptions);
    int nodes = 0;
    for (; *it; ++it)
        ++nodes;
    if (nodes > kTreeNodesWithoutPlugins)
        tvOptions->topLevelItem(tvOptions->topLevelItemCount() - 1)
            ->setText(0, form->languageTexts().GetLangString(QStringLiteral("Plugins"), 0));
    UpdateDesktopAccessDescription();
}

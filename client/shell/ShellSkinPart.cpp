#include "client/shell/ShellSkinPart.h"
#include "platform/AccessibleRoles.h"
#include "client/parts/Checkpoints.h"
#include "client/parts/UserListOptions.h"
#include "client/parts/MessageWindows.h"
#include "client/parts/MainMenus.h"
#include "client/shell/SkinPrefetch.h"
#include "client/foundation/dialogs/Choosers.h"
#include "client/foundation/text/ChooserFolder.h"
#include "client/foundation/text/LatinText.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/parts/ChatLines.h"
#include "client/parts/FormFacts.h"
#include "client/parts/LanguageTexts.h"
#include "client/parts/MediaLines.h"
#include "client/parts/MainMenus.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/parts/ApplicationState.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/text/TextFormat.h"
#include "client/shell/SkinFiles.h"
#include "client/shell/SkinImage.h"
#include "client/shell/SkinSurface.h"
#include "client/shell/WindowPositions.h"
#include "client/shell/hvBtSmilies.h"
#include "client/shell/hvGraphics.h"
#include "client/shell/Banners.h"
#include "platform/TickCount.h"
#include "client/parts/ChatInput.h"
#include "client/parts/ChatSurface.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QIcon>
#include <QPixmap>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace {


// The borders of the main window by their layout names.
hvBorders& B(int index) { return MainGraphics.borders[index]; }

QRect placeOf(const sWindowPlace& p) { return QRect(QPoint(p.Left, p.Top), QPoint(p.Right - 1, p.Bottom - 1)); }

void storePlace(sWindowPlace& p, const QRect& r)
{
    p.Left = r.left();
    p.Top = r.top();
    p.Right = r.left() + r.width();
    p.Bottom = r.top() + r.height();
}

void setGeometryIfDiffers(QWidget* w, int l, int t, int width, int height)
{
    const QRect r(l, t, qMax(0, width), qMax(0, height));
    if (w->geometry() != r)
        w->setGeometry(r);
}

QScreen* screenNearest(const QRect& r)
{
    QScreen* best = QGuiApplication::primaryScreen();
    int bestDistance = INT_MAX;
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect g = s->geometry();
        if (g.intersects(r))
            return s;
        const QPoint d = g.center() - r.center();
        if (d.manhattanLength() < bestDistance) {
            bestDistance = d.manhattanLength();
            best = s;
        }
    }
    return best;
}

QRect fitInto(QRect r, const QRect& area)
{
    if (r.width() > area.width())
        r.setWidth(area.width());
    if (r.height() > area.height())
        r.setHeight(area.height());
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

}  // namespace

ShellSkinPart::ShellSkinPart() = default;

ShellSkinPart::~ShellSkinPart()
{
    // The images on the main window go with it; the skin store outlives the window and must not
    // keep pointing at them. The detached list's two buttons have no window here and go now.
    if (!MainSurface)
        return;
    for (int n = 0; n < hvGraphics::ButtonCount; ++n) {
        SkinImage*& image = MainGraphics.buttons[n].image;
        if (image && !image->parentWidget())
            delete image;
        image = nullptr;
    }
    for (hvBorders& set : MainGraphics.borders) {
        for (auto& piece : set.pieces)
            piece.image = nullptr;
        set.background = nullptr;
    }
    MainGraphics.topicPanel.image = nullptr;
    MainGraphics.namePanel.image = nullptr;
    MainGraphics.statePanel.image = nullptr;
    MainGraphics.statePanel.OnCaptionTooWide = nullptr;
    MainGraphics.OnButtonClick = nullptr;
}


// ---- Skin names and the list ----

QString ShellSkinPart::GetSkinScaleSuffix(int scale) const
{
    switch (scale) {
    case 0: {
        const double s = formFacts().ScreenScale;
        if (s > 1.75)
            return S("_225");
        if (s > 1.25)
            return S("_150");
        return QString();
    }
    case 2: return S("_150");
    case 3: return S("_225");
    default: return QString();
    }
}

bool ShellSkinPart::MatchSkinScale(QString& name, int scale) const
{
    const QString suffix = GetSkinScaleSuffix(scale);
    if (suffix.isEmpty()) {
        if (name.size() <= 4)
            return true;
        const QString tail = name.right(4);
        return tail != QLatin1String("_150") && tail != QLatin1String("_225");
    }
    if (name.size() > suffix.size() && name.endsWith(suffix, Qt::CaseSensitive)) {
        name.chop(suffix.size());
        return true;
    }
    return false;
}

const QStringList& ShellSkinPart::ListSkinMenu(int scale)
{
    ListSkins(scale, SkinList);
    return SkinList;
}

void ShellSkinPart::ListSkins(int scale, QStringList& list)
{
    list.clear();
    const QString folder = formFacts().ProgramFolder + S("Skins/");
    const QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    auto addUnique = [&list](const QString& name) {
        for (const QString& n : list)
            if (n.compare(name, Qt::CaseInsensitive) == 0)
                return;
        list.append(name);
    };
    for (const QString& e : entries) {
        if (!QFileInfo(ResolvePathIgnoringCase(folder + e + S("/main.ini"))).isFile())
            continue;
        QString name = e;
        if (MatchSkinScale(name, scale))
            addUnique(name);
    }
    for (const QString& e : entries) {
        if (!e.toLower().endsWith(QLatin1String(".zip")))
            continue;
        QString name = e.left(e.size() - 4);
        if (MatchSkinScale(name, scale))
            addUnique(name);
    }
    std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    while (list.size() > 200)
        list.removeLast();
}

void ShellSkinPart::SkinMenuItemClick(int tag)
{
    if (tag >= 0 && tag < SkinList.size())
        ApplySkin(SkinList[tag]);
}

// ---- The switch ----

QString ShellSkinPart::skinRoot(const QString& name) const
{
    hvLinks& c = links();
    const QString suffix = GetSkinScaleSuffix(c.mainSettings().Values().SkinScale);
    const QString base = name == QLatin1String(";std") ? c.mainSettings().Values().CurrentSkin : name;
    return c.formFacts().ProgramFolder + S("Skins/") + base + suffix + QLatin1Char('/');
}

void ShellSkinPart::StartSkinPrefetch() { SkinPrefetch::Start(skinRoot(S(";std"))); }

void ShellSkinPart::AskSkinFilesAfterFirstWindow()
{
    if (!SkinPrefetch::HandedOutStillMatch() && SkinApplied)
        ApplySkin(S(";std"));
}

void ShellSkinPart::ApplySkin(const QString& name)
{
    hvLinks& c = links();
    const QString base = name == QLatin1String(";std") ? c.mainSettings().Values().CurrentSkin : name;
    const QString root = skinRoot(name);
    if (OpenSkinStore(c.formFacts().ProgramFolder, root) && LoadAndApplySkin(root)) {
        SkinApplied = true;
        AppliedSkinRoot = root;
        UserListWidth = c.shellSettingsPart().PanelSizeUserList;
        InputHeight = c.shellSettingsPart().PanelSizeInput;
        RelayoutMainWindow(true);
        c.userLists().UpdateDetachedUserListLayout();
        if (name != QLatin1String(";std")) {
            c.mainSettings().Store().Set(&sMainSettingsRecord::CurrentSkin, name);
            c.mainSettings().Save();
        }
        return;
    }
    QString text = c.languageTexts().GetLangString(S("MainWindow"), 64);
    const int at = text.indexOf(S("%SKIN%"));
    if (at >= 0)
        text.replace(at, 6, base);
    ShowMessageBox(text, mbIconError, mbButtonsOK);
    const QString fallback = DefaultSkinName();
    if (name == fallback || (name == QLatin1String(";std") && c.mainSettings().Values().CurrentSkin == fallback)) {
        c.formFacts().StartupFailed = true;
        Application.Terminate();
        return;
    }
    ApplySkin(fallback);
}

bool ShellSkinPart::LoadAndApplySkin(const QString& skinRoot)
{
    hvLinks& c = links();
    const bool first = !SkinApplied;
    const bool oldSystemFrame = MainGraphics.SystemFrame;
    SkinSurface* surface = EnsureMainSurface();
    MainGraphics.installedFonts = c.formFacts().InstalledFonts;
    if (!MainGraphics.LoadSkin(skinRoot))
        return false;
    // A skin shows every button it has pictures for.
    HideIdlePanelButtons();
    c.chatLines().ShowSmiliesPanel(false);
    QString trimmed = skinRoot;
    trimmed.chop(1);
    const QString skinFolder = GetLastPathPart(trimmed);
    // The emoticon panel's tabs and frame must load with the skin; the panel itself comes with the
    // chat windows.
    BtSmilies.installedFonts = c.formFacts().InstalledFonts;
    if (!BtSmilies.LoadFromSkin(skinRoot + S("SmiliesPanel/Buttons/")))
        return false;
    if (!SmiliesPanelBorders.LoadFromSkin(skinFolder, S("SmiliesPanel"), false))
        return false;
    // A composer not built yet loads its panel's skin when it is built.
    c.messageWindows().SkinComposerSmiliesPanel(skinRoot);
    // The skinned pieces report to the windows that own what they stand for: a tab caption
    // "LNGn" is the language's System text n, a click on a header panel is the chat windows'
    // header command, and a press on a main-panel button closes the emoticon panel first.
    BtSmilies.SystemText = [&c](int n) { return c.languageTexts().GetLangString(S("System"), n); };
    MainGraphics.topicPanel.OnClick = [&c](int tag, Qt::MouseButton b) { c.chatSurface().ChatHeaderButtonClick(tag, b); };
    MainGraphics.namePanel.OnClick = [&c](int tag, Qt::MouseButton b) { c.chatSurface().ChatHeaderButtonClick(tag, b); };
    MainGraphics.statePanel.OnClick = [&c](int tag, Qt::MouseButton b) { c.chatSurface().ChatHeaderButtonClick(tag, b); };
    MainGraphics.statePanel.OnCaptionTooWide = [this] { RelayoutMainWindow(false); };
    MainGraphics.OnHideSmiliesPanel = [&c] { c.chatLines().ShowSmiliesPanel(false); };
    // Views: backgrounds in their draw styles.
    ChatView->SetBackground(MainGraphics.chatBackground, MainGraphics.chatDrawStyle);
    InputView->SetBackground(MainGraphics.inputBackground, MainGraphics.inputDrawStyle);
    UserListView->SetBackground(QImage(), S("none"));
    c.chatSurface().ApplySkinToChatWindows();
    // The chat area shows the conference background colour where no view covers it.
    {
        const quint32 bg = MainGraphics.conferenceBackground;
        QPalette pal = pChatWindow->palette();
        pal.setColor(QPalette::Window, QColor(int(bg & 0xFF), int((bg >> 8) & 0xFF), int((bg >> 16) & 0xFF)));
        pChatWindow->setPalette(pal);
        pChatWindow->setAutoFillBackground(true);
    }
    // Panel buttons 13 and 14 follow the docked state with the skinned frame.
    if (!MainGraphics.SystemFrame) {
        const bool docked = WindowPlaces[1].Maximized;
        if (SkinImage* b = MainGraphics.buttons[14].image)
            b->setVisible(docked && !MainGraphics.buttons[14].normal.isNull());
        if (SkinImage* b = MainGraphics.buttons[13].image)
            b->setVisible(!docked && !MainGraphics.buttons[13].normal.isNull());
    }
    // The exit button stays hidden while the server forbids leaving the client.
    if (SkinImage* b = MainGraphics.buttons[4].image)
        b->setVisible(!c.shellSettingsPart().ExitHidden);
    LastTabsWidth = 0;
    createBorderImages();
    c.userLists().ApplyUserListsSkin(skinRoot);
    // The conference's tile area shows the user list's background: the new skin's.
    c.mediaLines().sbVideoConferenceULResize();
    // Text panels.
    hvBtPanel* panels[3] = {&MainGraphics.topicPanel, &MainGraphics.namePanel, &MainGraphics.statePanel};
    for (int i = 0; i < 3; ++i) {
        hvBtPanel* panel = panels[i];
        panel->DestroyImage();
        auto* image = new SkinImage(surface);
        image->Tag = 10 + i;
        image->OnMouseEnter = [panel](SkinImage*) { panel->ImageMouseEnter(); };
        image->OnMouseLeave = [panel](SkinImage*) { panel->ImageMouseLeave(); };
        image->OnMouseDown = [panel](SkinImage*, Qt::MouseButton b, int x, int y) { panel->ImageMouseDown(b, x, y); };
        image->OnMouseUp = [panel](SkinImage*, Qt::MouseButton b, int x, int y) { panel->ImageMouseUp(b, x, y); };
        image->OnMouseMove = [panel](SkinImage*, int x, int y) { panel->ImageMouseMove(x, y); };
        panel->ParentMouseDown = [this, image](Qt::MouseButton b, int x, int y) {
            const QPoint p = image->mapTo(MainSurface, QPoint(x, y));
            FormMouseDown(b, p.x(), p.y());
        };
        panel->ParentMouseMove = [this, image](int x, int y) {
            const QPoint p = image->mapTo(MainSurface, QPoint(x, y));
            FormMouseMove(p.x(), p.y());
        };
        panel->image = image;
        // A button to assistive technology, named by its caption, its hint as the description.
        SetAccessibleRole(image, QAccessible::Button, panel->caption);
        SetKeyboardButton(image);
        image->show();
    }
    // The topic panel carries the topic menu as its context menu.
    if (QWidget* topicImage = MainGraphics.topicPanel.image) {
        topicImage->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(topicImage, &QWidget::customContextMenuRequested, topicImage, [&c, topicImage](const QPoint& pos) {
            c.chatSurface().TopicMenu()->popup(topicImage->mapToGlobal(pos));
        });
    }
    MainGraphics.BringButtonsToFront();
    // The window frame: skinned (no system frame) or the system's.
    QWidget& w = c.formWindow();
    const bool wasVisible = w.isVisible();
    const bool frameless = !MainGraphics.SystemFrame;
    const bool isFrameless = w.windowFlags().testFlag(Qt::FramelessWindowHint);
    if (!first && oldSystemFrame != MainGraphics.SystemFrame && WindowPlaces[1].Maximized) {
        if (MainGraphics.SystemFrame) {
            DockToWorkArea(false);
            w.setWindowFlag(Qt::FramelessWindowHint, false);
            w.setWindowState(Qt::WindowMaximized);
            WindowPlaces[1].Maximized = true;
        } else {
            w.setWindowFlag(Qt::FramelessWindowHint, true);
            w.setWindowState(Qt::WindowNoState);
            DockToWorkArea(true);
        }
    } else if (frameless != isFrameless) {
        w.setWindowFlag(Qt::FramelessWindowHint, frameless);
    }
    if (!frameless)
        w.clearMask();
    if (wasVisible && !w.isVisible())
        w.show();
    return true;
}

void ShellSkinPart::ApplySkinToLateForm(QWidget* form, const char*)
{
    // The windows that take skin pieces belong to the features (the detached user list, the
    // message composer).
    links().userLists().SkinLateForm(form);
    links().messageWindows().SkinLateForm(form);
}

void ShellSkinPart::CreateDetachedListButtons()
{
    for (int n : {16, 17}) {
        hvGraphics::sMyButtons& b = MainGraphics.buttons[n];
        if (b.image)
            continue;
        b.image = new SkinImage(links().userLists().DetachedUserListWindow());
        MainGraphics.BindButtonEvents(n);
        // As the skin leaves a button it has no pictures for.
        if (SkinApplied && !b.hasPictures)
            b.image->hide();
        MainGraphics.FitButtonImage(n);
    }
    links().userLists().BindDetachedUserListFrameButton(MainGraphics.buttons[16].image);
}

void ShellSkinPart::ColorFileTransferFrames()
{
    const QPalette pal = QApplication::palette();
    const QColor F = pal.color(QPalette::Button);
    const QColor W = pal.color(QPalette::Base);
    auto blend = [](int f, int w, float k) { return int(float(f) + float(w - f) * k) & 0xFF; };
    TransferFrameBrush = F;
    TransferFramePen = QColor(blend(F.red(), W.red(), -3.31578946113586f), blend(F.green(), W.green(), -3.0909090042114302f),
                              blend(F.blue(), W.blue(), -1.51282048225403f));
}

void ShellSkinPart::SetSkinActiveLook(quint8 active)
{
    if (!SkinApplied)
        return;
    if (!MainGraphics.SystemFrame)
        B(hvGraphics::bTop).SetFocused(active);
    for (int i : {hvGraphics::bMainPanel, hvGraphics::bAdvertising, hvGraphics::bChannelsList, hvGraphics::bChat,
                  hvGraphics::bInput, hvGraphics::bUserList, hvGraphics::bUserListSearch})
        B(i).SetFocused(active);
    MainGraphics.topicPanel.SetActive(active);
    MainGraphics.namePanel.SetActive(active);
    MainGraphics.statePanel.SetActive(active);
}

void ShellSkinPart::LoadGraphicPacks()
{
    MainGraphics.LoadGraphicPacks(formFacts().ProgramFolder);
    // Every window carries the program's icon: the pack's first online tray icon.
    const int icon = MainGraphics.Find(S("trayicons"), S("state1_1"), 4);
    if (icon >= 0 && !MainGraphics.Picture(icon).isNull())
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(MainGraphics.objects[icon].picture)));
}

// ---- Surface and images ----

QWidget* ShellSkinPart::EnsureMainSurfaceArea() { return EnsureMainSurface(); }
QWidget* ShellSkinPart::MainSurfaceArea() const { return MainSurface; }
QWidget* ShellSkinPart::UserListArea() const { return UserListView; }
QWidget* ShellSkinPart::InputArea() const { return InputView; }

SkinSurface* ShellSkinPart::EnsureMainSurface()
{
    if (MainSurface)
        return MainSurface;
    hvLinks& c = links();
    MainSurface = new SkinSurface(&c.formWindow());
    c.formWindow().setCentralWidget(MainSurface);
    MainSurface->OnMouseDown = [this](Qt::MouseButton b, int x, int y) { FormMouseDown(b, x, y); };
    MainSurface->OnMouseMove = [this](int x, int y) { FormMouseMove(x, y); };
    MainSurface->OnResize = [this] { FormResize(); };
    pChatWindow = new QWidget(MainSurface);
    pChatWindow->setObjectName(S("pChatWindow"));
    ChatView = new SkinView(pChatWindow);
    UserListView = new SkinView(MainSurface);
    UserListView->setObjectName(S("UserList"));
    InputView = new SkinView(MainSurface);
    InputView->setObjectName(S("InputWindow"));
    UserListSearchEdit = new QLineEdit(MainSurface);
    UserListSearchEdit->setObjectName(S("eUserListSearch"));
    UserListSearchEdit->hide();
    // The conference's speaker panel (on the chat area) and tile area (on the user list's place)
    // are made when a conference first needs them; its timers are made now.
    c.mediaLines().CreateConferenceTimers();
    return MainSurface;
}

void ShellSkinPart::createBorderImages()
{
    SkinSurface* surface = EnsureMainSurface();
    auto bind = [this](SkinImage* image) {
        image->OnMouseDown = [this, image](SkinImage*, Qt::MouseButton b, int x, int y) {
            const QPoint p = image->mapTo(MainSurface, QPoint(x, y));
            FormMouseDown(b, p.x(), p.y());
        };
        image->OnMouseMove = [this, image](SkinImage*, int x, int y) {
            const QPoint p = image->mapTo(MainSurface, QPoint(x, y));
            FormMouseMove(p.x(), p.y());
        };
    };
    auto background = [&](hvBorders& set) {
        auto* image = new SkinImage(surface);
        bind(image);
        set.background = image;
        image->show();
    };
    B(hvGraphics::bTop).DestroyImages();
    if (!MainGraphics.SystemFrame)
        background(B(hvGraphics::bTop));
    for (int i : {hvGraphics::bMainPanel, hvGraphics::bAdvertising, hvGraphics::bChannelsList}) {
        B(i).DestroyImages();
        background(B(i));
    }
    for (int i : {hvGraphics::bChat, hvGraphics::bUserList, hvGraphics::bUserListSearch, hvGraphics::bInput})
        B(i).DestroyImages();
    for (int piece = 0; piece < 8; ++piece) {
        for (int i : {hvGraphics::bChat, hvGraphics::bUserList, hvGraphics::bUserListSearch, hvGraphics::bInput,
                      hvGraphics::bMainPanel, hvGraphics::bAdvertising, hvGraphics::bTop, hvGraphics::bChannelsList}) {
            if (i == hvGraphics::bTop && MainGraphics.SystemFrame)
                continue;
            auto* image = new SkinImage(surface);
            image->Tag = piece;
            bind(image);
            B(i).pieces[piece].image = image;
            image->show();
        }
    }
    B(hvGraphics::bUserListSearch).SetVisible(B(hvGraphics::bUserListSearch).visible);
    bindGrips();
}

void ShellSkinPart::bindGrips()
{
    auto grip = [this](SkinImage* image, bool width) {
        if (!image)
            return;
        image->OnMouseMove = nullptr;
        image->setCursor(width ? Qt::SplitHCursor : Qt::SplitVCursor);
        if (width)
            image->OnMouseDown = [this](SkinImage*, Qt::MouseButton b, int, int) { UserListGripMouseDown(b); };
        else
            image->OnMouseDown = [this](SkinImage*, Qt::MouseButton b, int, int) { InputGripMouseDown(b); };
    };
    auto piece = [](int set, int index) { return static_cast<SkinImage*>(B(set).pieces[index].image); };
    grip(piece(hvGraphics::bUserList, hvBorders::Left), true);
    grip(piece(hvGraphics::bUserListSearch, hvBorders::Left), true);
    grip(piece(hvGraphics::bChat, hvBorders::Right), true);
    grip(piece(hvGraphics::bUserList, hvBorders::Bottom), false);
    grip(piece(hvGraphics::bChat, hvBorders::Bottom), false);
    grip(piece(hvGraphics::bInput, hvBorders::Top), false);
}

// ---- Main-panel buttons ----

void ShellSkinPart::CreatePanelButtons()
{
    hvLinks& c = links();
    SkinSurface* surface = EnsureMainSurface();
    for (int n = 0; n < hvGraphics::ButtonCount; ++n) {
        // The detached list's two buttons sit on its window and come with it.
        if (n == 10 || n == 16 || n == 17 || MainGraphics.buttons[n].image)
            continue;
        MainGraphics.buttons[n].image = new SkinImage(surface);
    }
    MainGraphics.OnButtonClick = [this](int n) { MainPanelButtonClick(n); };
    MainGraphics.BindButtonEvents();
    PanelButtonsCreated = true;
    if (c.userLists().DetachedUserListMade())
        CreateDetachedListButtons();
    for (int n : {9, 14, 18})
        MainGraphics.buttons[n].image->hide();
    HideIdlePanelButtons();
    // The main menu and the window's shortcuts come with the buttons that pop the menu up.
    c.mainMenus().BuildMainMenu();
    c.formFacts().EnterStartupStage(824);
}

void ShellSkinPart::SetPanelButtonEnabled(int number, bool enabled)
{
    MainGraphics.SetButtonEnabled(number, enabled && PanelButtonCanAct(number) ? 1 : 0);
}

bool ShellSkinPart::PanelButtonCanAct(int number) const
{
    if (number == 1)
        return messageWindows().CanStartMessage();
    return true;
}

void ShellSkinPart::HideIdlePanelButtons()
{
    for (int n = 0; n < hvGraphics::ButtonCount; ++n) {
        if (PanelButtonCanAct(n))
            continue;
        MainGraphics.SetButtonEnabled(n, 0);
        if (SkinImage* image = MainGraphics.buttons[n].image)
            image->hide();
    }
}

void ShellSkinPart::CreateImageLists()
{
    hvLinks& c = links();
    auto fill = [](sImageList& list, int w, int h, bool masked, const QString& pack, const QStringList& names) {
        list = sImageList();
        list.width = w;
        list.height = h;
        list.masked = masked;
        for (const QString& name : names) {
            // GetIcon hands a placeholder for a missing icon, so every slot is filled.
            QImage icon = MainGraphics.GetIcon(pack, name);
            if (icon.size() != QSize(w, h) && !icon.isNull() && w > 0 && h > 0)
                icon = icon.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            list.images.append(icon);
        }
    };
    fill(imPopUserList, 16, 16, false, S("UserList"), {S("pm_SendMessage"), S("pm_SendFile"), S("pm_VideoCall"), S("pm_Desktop")});
    fill(ilVideoConferenceButtons, 38, 38, true, S("VideoConference"),
         {S("Disconnect"), S("DesktopStart"), S("DesktopStop"), S("FullScreen"), S("Devices")});
    fill(ilVideoConferenceButtonsMini, 48, 20, true, S("VideoConference"), {S("SpeakerStart"), S("SpeakerStop")});
    const double scale = c.formFacts().ScreenScale;
    const QString size = scale >= 1.75 ? S("32") : scale >= 1.5 ? S("24") : S("16");
    const QImage& first = MainGraphics.GetIcon(S("StateIcons"), size + S("_0"));
    QStringList states;
    for (int i = 0; i <= 6; ++i)
        states.append(size + QLatin1Char('_') + QString::number(i));
    fill(ilStateModeIcons, first.width(), first.height(), true, S("StateIcons"), states);
}

void ShellSkinPart::MainPanelButtonClick(int number)
{
    // The buttons open the feature windows: the main menu part runs their commands.
    mainMenus().MainPanelButtonClick(number);
}

void ShellSkinPart::SendPictureToCurrentWindow()
{
    hvLinks& c = links();
    const QString window = c.chatLines().CurrentChatWindowName();
    int maxBytes = 0, maxSide = 0;
    c.chatInput().GetPictureLimits(window, maxBytes, maxSide);
    if (maxBytes == 0 || maxSide == 0) {
        ShowMessageBox(c.languageTexts().GetLangString(S("MainWindow"), 59), mbIconInformation, mbButtonsOK);
        return;
    }
    const QString file = ChooseFileToOpen(&c.formWindow(), c.languageTexts().GetLangString(S("MainWindow"), 0), chooserfolder::StartFolder(), S("All (*.jpg *.jpeg *.bmp *.png);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;Bitmap (*.bmp);;PNG Image (*.png)"));
    chooserfolder::RememberFile(file);
    if (file.isEmpty() || !IsSendablePictureName(file))
        return;
    if (c.chatInput().ConfirmPrivateSend(window))
        c.chatInput().SendPicture(window, file);
}

bool ShellSkinPart::IsSendablePictureName(const QString& file)
{
    QString ext = QFileInfo(file).suffix().toLower();
    if (ext == QLatin1String("jpeg"))
        ext = S("jpg");
    return ext == QLatin1String("jpg") || ext == QLatin1String("bmp") || ext == QLatin1String("png");
}

// ---- Layout ----

QRegion ShellSkinPart::MainWindowRegion(int W, int H) const
{
    QRegion region(0, 0, W, H);
    for (int i = 0; i < MainGraphics.rectCounts[0]; ++i) {
        hvGraphics::TRectSkin r = MainGraphics.rects[0][i];
        if (r.left < 0)
            r.left += W;
        if (r.top < 0)
            r.top += H;
        if (r.right < 0)
            r.right += W + 1;
        if (r.bottom < 0)
            r.bottom += H + 1;
        region = region.xored(QRegion(r.left, r.top, r.right - r.left, r.bottom - r.top));
    }
    return region;
}

void ShellSkinPart::RelayoutMainWindow(bool full)
{
    if (!SkinApplied || !MainSurface)
        return;
    hvLinks& c = links();
    const int W = MainSurface->width();
    const int H = MainSurface->height();
    hvBorders& top = B(hvGraphics::bTop);
    hvBorders& panel = B(hvGraphics::bMainPanel);
    hvBorders& ad = B(hvGraphics::bAdvertising);
    hvBorders& tabs = B(hvGraphics::bChannelsList);
    hvBorders& chat = B(hvGraphics::bChat);
    hvBorders& list = B(hvGraphics::bUserList);
    hvBorders& search = B(hvGraphics::bUserListSearch);
    hvBorders& input = B(hvGraphics::bInput);
    // 1. Region and top band.
    int y = 0;
    if (!MainGraphics.SystemFrame) {
        const QRegion region = MainWindowRegion(W, H);
        if (c.formWindow().mask() != region)
            c.formWindow().setMask(region);
        top.PlaceAround(top.leftWidth, top.topHeight, W - top.leftWidth - top.rightWidth, top.backgroundHeight);
        y = top.outerHeight;
    }
    // 2. Main panel.
    panel.PlaceAround(panel.leftWidth, y + panel.topHeight, panel.backgroundWidth, H - y - panel.topHeight - panel.bottomHeight);
    const int X = panel.outerLeft + panel.outerWidth;
    // 3. Banner row, as high as the server's banner row asks.
    BannerRowHeight = c.shellSkinPart().Banners().BannerRowHeight;
    MainGraphics.BannersShown = BannerRowHeight > 0;
    if (BannerRowHeight > 0) {
        if (full) {
            ad.PlaceAround(X + ad.leftWidth, y + ad.topHeight, W - X - ad.leftWidth - ad.rightWidth, BannerRowHeight);
            c.shellSkinPart().LayoutAdvObjects();
            ad.SetVisible(true);
        }
        y += ad.outerHeight;
    } else {
        ad.SetVisible(false);
    }
    // 4. Tab row.
    tabs.PlaceAround(X + tabs.leftWidth, y + tabs.topHeight, W - X - tabs.leftWidth - tabs.rightWidth, tabs.backgroundHeight);
    y = tabs.outerTop + tabs.outerHeight;
    // 5. Tabs are laid out by the channel tabs for this width.
    const int tabsWidth = W - MainGraphics.tabSpaceLeft - MainGraphics.tabSpaceRight;
    if (tabsWidth != LastTabsWidth) {
        LastTabsWidth = tabsWidth;
        c.chatSurface().LayoutChatTabs();
    }
    // 6-7.
    const int chatLeft = X + chat.leftWidth;
    int U = std::min(UserListWidth, W - chatLeft - chat.rightWidth - list.leftWidth - list.rightWidth - 50);
    // 8. Text panels.
    hvBtPanel& topic = MainGraphics.topicPanel;
    hvBtPanel& name = MainGraphics.namePanel;
    hvBtPanel& state = MainGraphics.statePanel;
    const int listSpan = U + list.leftWidth + list.rightWidth;
    const int nameWidth = listSpan / 2;
    // The state panel gets at least the room its caption needs (its font grows with the skin's
    // scale while the user-list width may have been saved narrower); the topic gives it up.
    const int stateWidth = std::max(listSpan - nameWidth, std::min(state.CaptionWidth(), W - X - nameWidth));
    const int topicWidth = W - X - nameWidth - stateWidth;
    if (topic.image) {
        topic.image->move(X, y);
        topic.SetWidth(topicWidth);
    }
    if (name.image) {
        name.image->move(X + topicWidth, y);
        name.SetWidth(nameWidth);
    }
    if (state.image) {
        state.image->move(X + topicWidth + nameWidth, y);
        state.SetWidth(stateWidth);
    }
    if (topic.image)
        y = topic.image->y() + topic.image->height();
    // 9-11. Chat panel.
    const int chatTop = y + chat.topHeight;
    int I = std::max(InputHeight, MainGraphics.inputMinHeight);
    I = std::min(I, H - chatTop - chat.bottomHeight - input.topHeight - input.bottomHeight - 30);
    const int K = I + input.topHeight + input.bottomHeight;
    const int CW = W - X - chat.leftWidth - chat.rightWidth - U - list.leftWidth - list.rightWidth;
    const int CH = H - chatTop - chat.bottomHeight - K;
    setGeometryIfDiffers(pChatWindow, chatLeft, chatTop, CW, CH);
    // 12. The conference panel of the current channel.
    c.mediaLines().UpdateConferencePanel();
    // 13. Chat views fill the panel below the conference speaker panel; a view that was at its
    // end stays there.
    const int R = c.mediaLines().ShownSpeakerPanelHeight();
    setGeometryIfDiffers(ChatView, 0, 0, CW, std::max(5, CH));
    c.chatSurface().FitChatViews(CW, std::max(5, CH - R), R);
    // 14.
    chat.PlaceAround(pChatWindow->x(), pChatWindow->y(), pChatWindow->width(), pChatWindow->height());
    // 15. Input band, under the user list to the right edge.
    const int inputLeft = X + input.leftWidth;
    const int inputTop = pChatWindow->y() + pChatWindow->height() + chat.bottomHeight + input.topHeight;
    setGeometryIfDiffers(InputView, inputLeft, inputTop, W - inputLeft - input.rightWidth, I);
    c.chatSurface().FitChatInputs(InputView->width(), InputView->height());
    input.PlaceAround(InputView->x(), InputView->y(), InputView->width(), InputView->height());
    // 16. Fast search.
    const int listLeft = pChatWindow->x() + pChatWindow->width() + chat.rightWidth;
    if (UserListFastSearch && !c.mediaLines().ConferenceTileAreaShown()) {
        UserListSearchEdit->show();
        setGeometryIfDiffers(UserListSearchEdit, listLeft + search.leftWidth, y + search.topHeight,
                             listSpan - search.leftWidth - search.rightWidth, UserListSearchEdit->sizeHint().height());
        search.PlaceAround(UserListSearchEdit->x(), UserListSearchEdit->y(), UserListSearchEdit->width(), UserListSearchEdit->height());
        search.SetVisible(true);
        y = search.outerTop + search.outerHeight;
    } else {
        UserListSearchEdit->hide();
        search.SetVisible(false);
    }
    // 17. User list.
    const int listTop = y + list.topHeight;
    setGeometryIfDiffers(UserListView, listLeft + list.leftWidth, listTop, U, H - listTop - list.bottomHeight - K);
    list.PlaceAround(UserListView->x(), UserListView->y(), UserListView->width(), UserListView->height());
    // 18. The conference tile area covers the user list.
    if (c.mediaLines().ConferenceTileAreaShown()) {
        QWidget* tiles = c.mediaLines().ConferenceTileArea();
        if (tiles->pos() != UserListView->pos())
            tiles->move(UserListView->pos());
        if (tiles->size() != UserListView->size()) {
            tiles->resize(UserListView->size());
            c.mediaLines().sbVideoConferenceULResize();
            c.mediaLines().ArrangeUserListVideo();
        }
    }
    // 19. Buttons.
    MainGraphics.PlaceButtons();
    // 20. Size constraints.
    const int minW = std::max(MainGraphics.mainWindowMinWidth, chatLeft + chat.rightWidth + list.leftWidth + list.rightWidth + 100);
    const int minH = std::max(MainGraphics.mainWindowMinHeight,
                              chatTop + chat.bottomHeight + input.topHeight + input.bottomHeight + MainGraphics.inputMinHeight + 30);
    if (c.formWindow().minimumWidth() != minW)
        c.formWindow().setMinimumWidth(minW);
    if (c.formWindow().minimumHeight() != minH)
        c.formWindow().setMinimumHeight(minH);
}

void ShellSkinPart::FormResize()
{
    formFacts().TraceCheckpoint(checkpoint::FormResize);
    hvLinks& c = links();
    const bool skinned = SkinApplied && MainSurface;
    if (skinned) {
        hvBorders& chat = B(hvGraphics::bChat);
        hvBorders& list = B(hvGraphics::bUserList);
        hvBorders& input = B(hvGraphics::bInput);
        const int maxList = c.formWindow().width() - pChatWindow->x() - chat.rightWidth - list.leftWidth - list.rightWidth - 50;
        if (maxList < UserListWidth)
            UserListWidth = maxList;
        const int maxInput = c.formWindow().height() - pChatWindow->y() - chat.bottomHeight - input.topHeight - input.bottomHeight - 30;
        if (maxInput < InputHeight)
            InputHeight = maxInput;
        RelayoutMainWindow(true);
    }
    // The placement is recorded with or without a skin: a window that has only the system frame
    // (no skin could be applied yet) still comes back where the user left it.
    sWindowPlace& place = WindowPlaces[1];
    if (!place.Placed || Placing)
        return;
    const QRect normal = c.formWindow().normalGeometry().isValid() ? c.formWindow().normalGeometry() : c.formWindow().geometry();
    if (skinned && !MainGraphics.SystemFrame) {
        if (!place.Maximized && placeOf(place) != normal) {
            storePlace(place, normal);
            c.shellSettingsPart().ScheduleSaveWindowPositions();
        }
    } else {
        const bool maximized = c.formWindow().isMaximized();
        if (placeOf(place) != normal || place.Maximized != maximized) {
            storePlace(place, normal);
            place.Maximized = maximized;
            c.shellSettingsPart().ScheduleSaveWindowPositions();
        }
    }
}

void ShellSkinPart::DockToWorkArea(bool dock)
{
    hvLinks& c = links();
    sWindowPlace& place = WindowPlaces[1];
    Placing = true;
    if (dock) {
        if (!place.Maximized)
            storePlace(place, c.formWindow().geometry());
        QScreen* screen = screenNearest(placeOf(place));
        if (screen)
            c.formWindow().setGeometry(screen->availableGeometry());
        if (SkinImage* b = MainGraphics.buttons[14].image)
            b->setVisible(true);
        if (SkinImage* b = MainGraphics.buttons[13].image)
            b->setVisible(false);
    } else {
        c.formWindow().setGeometry(placeOf(place));
        if (SkinImage* b = MainGraphics.buttons[13].image)
            b->setVisible(true);
        if (SkinImage* b = MainGraphics.buttons[14].image)
            b->setVisible(false);
    }
    Placing = false;
    if (dock != place.Maximized) {
        place.Maximized = dock;
        c.shellSettingsPart().ScheduleSaveWindowPositions();
    }
}

// Where the window goes when it is placed for the first time: its saved place on the screen
// nearest to it, or a new window's size in the middle of the main screen.
QRect ShellSkinPart::firstPlacement() const
{
    const sWindowPlace& place = WindowPlaces[1];
    if (!place.NoSavedPlace) {
        QScreen* screen = screenNearest(placeOf(place));
        return screen ? fitInto(placeOf(place), screen->availableGeometry()) : placeOf(place);
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const double scale = links().formFacts().ScreenScale;
    QRect rect(0, 0, int(770 * scale), int(470 * scale));
    rect.moveCenter(area.center());
    return fitInto(rect, area);
}

void ShellSkinPart::GiveMainWindowItsFirstSize()
{
    const sWindowPlace& place = WindowPlaces[1];
    if (!place.Loaded || place.Placed || place.Maximized)
        return;
    // The window and its inside take the size now, while hidden; showing it then lays nothing out
    // again.
    QWidget& w = links().formWindow();
    w.resize(firstPlacement().size());
    if (QLayout* layout = w.layout())
        layout->activate();
}

void ShellSkinPart::ApplyMainWindowPlacement()
{
    hvLinks& c = links();
    sWindowPlace& place = WindowPlaces[1];
    const bool custom = SkinApplied && !MainGraphics.SystemFrame;
    if (place.Loaded && place.Placed && custom) {
        QScreen* screen = screenNearest(placeOf(place));
        if (screen)
            storePlace(place, fitInto(placeOf(place), screen->availableGeometry()));
        DockToWorkArea(place.Maximized);
        return;
    }
    if (!place.Loaded || place.Placed)
        return;
    const QRect rect = firstPlacement();
    Placing = true;
    c.formWindow().setGeometry(rect);
    Placing = false;
    storePlace(place, rect);
    if (custom)
        DockToWorkArea(place.Maximized);
    else
        c.formWindow().setWindowState(place.Maximized ? Qt::WindowMaximized : Qt::WindowNoState);
    place.Placed = true;
}

void ShellSkinPart::FormMouseDown(Qt::MouseButton button, int x, int y)
{
    hvLinks& c = links();
    c.chatLines().ShowSmiliesPanel(false);
    if (button == Qt::RightButton) {
        c.mainMenus().PopupMainMenu(ClickMenuPoint());
        return;
    }
    if (button != Qt::LeftButton || MainGraphics.SystemFrame || !SkinApplied)
        return;
    const QPoint global = MainSurface->mapToGlobal(QPoint(x, y));
    const QRect frame = c.formWindow().frameGeometry();
    const int code = MainGraphics.HitTestFrame(frame.width(), frame.height(), 0, global.y() - frame.top(), global.x() - frame.left());
    if (code < 0)
        return;
    QWindow* handle = c.formWindow().windowHandle();
    if (code <= 7) {
        if (WindowPlaces[1].Maximized || !handle)
            return;
        static const Qt::Edges edges[8] = {Qt::TopEdge | Qt::LeftEdge,     Qt::TopEdge | Qt::RightEdge, Qt::BottomEdge | Qt::RightEdge,
                                           Qt::BottomEdge | Qt::LeftEdge, Qt::LeftEdge,                Qt::TopEdge,
                                           Qt::RightEdge,                 Qt::BottomEdge};
        handle->startSystemResize(edges[code]);
        return;
    }
    const uint32_t now = GetTickCount();
    if (x == LastFrameClickX && y == LastFrameClickY && now - LastFrameClickTick < 700) {
        DockToWorkArea(!WindowPlaces[1].Maximized);
        LastFrameClickX = LastFrameClickY = -1;
    } else {
        LastFrameClickTick = now;
        LastFrameClickX = x;
        LastFrameClickY = y;
    }
    if (!WindowPlaces[1].Maximized && handle)
        handle->startSystemMove();
}

void ShellSkinPart::FormMouseMove(int x, int y)
{
    hvLinks& c = links();
    if (MainGraphics.SystemFrame || !SkinApplied || !MainSurface)
        return;
    QWidget* under = MainSurface->childAt(x, y);
    if (!under)
        under = MainSurface;
    if (WindowPlaces[1].Maximized) {
        under->unsetCursor();
        return;
    }
    const QPoint global = MainSurface->mapToGlobal(QPoint(x, y));
    const QRect frame = c.formWindow().frameGeometry();
    const int code = MainGraphics.HitTestFrame(frame.width(), frame.height(), 0, global.y() - frame.top(), global.x() - frame.left());
    hvGraphics::ShowFrameCursor(under, code);
}

QTimer* ShellSkinPart::tmResize()
{
    if (!resizeTimer_) {
        resizeTimer_ = std::make_unique<QTimer>();
        resizeTimer_->setInterval(10);
        QObject::connect(resizeTimer_.get(), &QTimer::timeout, [this] { tmResizeTimer(); });
    }
    return resizeTimer_.get();
}

void ShellSkinPart::UserListGripMouseDown(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    chatLines().ShowSmiliesPanel(false);
    ResizeMode = ResizeModes::UserListWidth;
    UserListWidthDragX = QCursor::pos().x();
    tmResize()->start();
}

void ShellSkinPart::InputGripMouseDown(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    chatLines().ShowSmiliesPanel(false);
    ResizeMode = ResizeModes::InputHeight;
    InputHeightDragY = QCursor::pos().y();
    tmResize()->start();
}

void ShellSkinPart::tmResizeTimer()
{
    hvLinks& c = links();
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        tmResize()->stop();
        return;
    }
    if (!SkinApplied || !pChatWindow)
        return;
    const QPoint cursor = QCursor::pos();
    hvBorders& chat = B(hvGraphics::bChat);
    hvBorders& list = B(hvGraphics::bUserList);
    hvBorders& input = B(hvGraphics::bInput);
    if (ResizeMode == ResizeModes::UserListWidth) {
        int X = cursor.x();
        if (X == UserListWidthDragX)
            return;
        int N = UserListWidth + UserListWidthDragX - X;
        if (N < 50) {
            X += N - 50;
            N = 50;
        }
        const int M = c.formWindow().width() - pChatWindow->x() - chat.rightWidth - list.leftWidth - list.rightWidth - 50;
        if (M < N) {
            X += N - M;
            N = M;
        }
        if (N == UserListWidth)
            return;
        UserListWidth = N;
        UserListWidthDragX = X;
        RelayoutMainWindow(true);
        c.shellSettingsPart().tmSplitSave()->start();
    } else if (ResizeMode == ResizeModes::InputHeight) {
        int Y = cursor.y();
        if (Y == InputHeightDragY)
            return;
        int N = InputView->height() + InputHeightDragY - Y;
        if (N < MainGraphics.inputMinHeight) {
            Y += N - MainGraphics.inputMinHeight;
            N = MainGraphics.inputMinHeight;
        }
        const int M = c.formWindow().height() - pChatWindow->y() - chat.bottomHeight - input.topHeight - input.bottomHeight - 30;
        if (N > M) {
            Y += N - M;
            N = M;
        }
        if (N == InputView->height())
            return;
        InputHeight = N;
        InputHeightDragY = Y;
        RelayoutMainWindow(true);
        c.shellSettingsPart().tmSplitSave()->start();
    }
}

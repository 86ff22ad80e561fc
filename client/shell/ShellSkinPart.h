#pragma once
#include <QColor>
#include <QImage>
#include <QList>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <memory>
#include "client/parts/Links.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/Skin.h"

class QLineEdit;
class QMouseEvent;
class QTimer;
class QWidget;
class SkinImage;
class SkinSurface;
class SkinView;
class TfChatClient;
class hvDataGet;
struct BannerRow;

// The main form's members for skins and the skinned main window: the skin list and the switch
// to a skin, the main-panel buttons, the layout of the skinned window with its region, grips and
// docking, and the start-up steps that read the graphic packs.
class ShellSkinPart : public hvLinks, public hvPanelButtons, public hvSkin {
public:
    // Skin names and the list.
    QString GetSkinScaleSuffix(int scale) const;
    bool MatchSkinScale(QString& name, int scale) const;
    void ListSkins(int scale, QStringList& list);
    void SkinMenuItemClick(int tag);
    QStringList SkinList;
    const QStringList& ListSkinMenu(int scale);

    // The switch to a skin.
    void ApplySkin(const QString& name);
    bool LoadAndApplySkin(const QString& skinRoot);
    void ColorFileTransferFrames();
    void SetSkinActiveLook(quint8 active);
    bool SkinApplied = false;
    bool IsSkinApplied() const override { return SkinApplied; }
    // The folder of the skin last applied (ends with "/"), for windows built after it.
    QString AppliedSkinRoot;
    QString AppliedSkinFolder() const override { return AppliedSkinRoot; }
    // A window built after the skin was applied takes the skin's pieces it shows.
    void ApplySkinToLateForm(QWidget* form, const char* className);
    // The file-transfer window's frame colours (brush and pen) set at start-up.
    QColor TransferFrameBrush{236, 233, 216};
    QColor TransferFramePen{173, 165, 157};

    // Graphic packs, start-up stage 24.
    void LoadGraphicPacks();

    // Image lists built from the packs' icons in start-up stage 80; the user-list menu, the
    // conference panel and the state menu take them when they exist.
    using sImageList = hvSkinImageList;
    void CreateImageLists();
    sImageList imPopUserList;
    sImageList ilVideoConferenceButtons;
    sImageList ilVideoConferenceButtonsMini;
    sImageList ilStateModeIcons;
    const hvSkinImageList& UserListMenuImages() const override { return imPopUserList; }
    const hvSkinImageList& ConferenceButtonImages() const override { return ilVideoConferenceButtons; }
    const hvSkinImageList& ConferenceMiniButtonImages() const override { return ilVideoConferenceButtonsMini; }
    const hvSkinImageList& StateModeImages() const override { return ilStateModeIcons; }

    // Main-panel buttons.
    void CreatePanelButtons();
    bool PanelButtonsCreated = false;
    bool ArePanelButtonsCreated() const override { return PanelButtonsCreated; }
    // Buttons 16 and 17 on the detached user-list window, made with that window.
    void CreateDetachedListButtons() override;
    void MainPanelButtonClick(int number);
    // Enables or disables a main-panel button for the subsystem that owns the state behind it
    // (connection, server flags, current window, emoticon pack).
    void SetPanelButtonEnabled(int number, bool enabled) override;
    // False for a button whose command has nothing to run yet (the envelope, button 1, while
    // personal messages cannot be written): such a button is hidden and never enabled, so its
    // click and its shortcut cannot pass for a command that failed without a word.
    bool PanelButtonCanAct(int number) const;
    void HideIdlePanelButtons();
    // Button 5: asks for a picture and sends it to the current chat window when it may take one.
    void SendPictureToCurrentWindow();
    static bool IsSendablePictureName(const QString& file);

    // Layout of the skinned main window.
    void RelayoutMainWindow(bool full) override;
    void DockToWorkArea(bool dock);
    void ApplyMainWindowPlacement();
    // Once the skin's name is known at the start: its pictures are decoded on a second thread
    // while the start goes on (see SkinPrefetch.h).
    void StartSkinPrefetch();
    // Once the first window has shown: the skin's pictures a pack handed out unasked while the
    // start ran are asked about, and a skin of which a picture changed on the disk since its pack
    // was made is loaded again, showing that picture as the disk has it.
    void AskSkinFilesAfterFirstWindow();
    // Before the skin first lays the window out: the size its first placement will give it, so
    // that the window is laid out once, at that size.
    void GiveMainWindowItsFirstSize();
    void FormResize();
    void FormMouseDown(Qt::MouseButton button, int x, int y);
    void FormMouseMove(int x, int y);
    void UserListGripMouseDown(Qt::MouseButton button);
    void InputGripMouseDown(Qt::MouseButton button);
    void tmResizeTimer();
    // The cut-out region of the main window for a client size (the XOR of the skin's rectangles).
    QRegion MainWindowRegion(int width, int height) const;

    // The areas the layout places. The chat, user-list and input views are plain skinned
    // surfaces until the chat windows and user lists put their own widgets into them.
    SkinSurface* MainSurface = nullptr;
    QWidget* pChatWindow = nullptr;
    SkinView* ChatView = nullptr;
    SkinView* UserListView = nullptr;
    SkinView* InputView = nullptr;
    QLineEdit* UserListSearchEdit = nullptr;
    bool UserListFastSearch = false;
    QWidget* MainSurfaceArea() const override;
    QWidget* ChatArea() const override { return pChatWindow; }
    QWidget* UserListArea() const override;
    QWidget* InputArea() const override;
    QLineEdit* UserListSearchBox() const override { return UserListSearchEdit; }
    void SetUserListFastSearch(bool shown) override { UserListFastSearch = shown; }
    int UserListWidth = 200;
    // The sizes the grips set, as the panel-size saving reads them; -1 before the layout exists.
    int CurrentUserListWidth() const { return SkinApplied ? UserListWidth : -1; }
    int CurrentInputPanelHeight() const { return SkinApplied ? InputHeight : -1; }
    int InputHeight = 21;
    int BannerRowHeight = 0;
    int LastTabsWidth = 0;
    // Set while the placement itself moves or resizes the main window, so that it is not recorded
    // as the user's own move.
    bool Placing = false;
    bool IsPlacing() const { return Placing; }
    enum class ResizeModes { None, UserListWidth, InputHeight };
    ResizeModes ResizeMode = ResizeModes::None;
    int UserListWidthDragX = 0;
    int InputHeightDragY = 0;
    uint32_t LastFrameClickTick = 0;
    int LastFrameClickX = -1;
    int LastFrameClickY = -1;
    QTimer* tmResize();
    // The main form's layout surface, created on first use.
    SkinSurface* EnsureMainSurface();
    QWidget* EnsureMainSurfaceArea() override;

    // The banner row at the top of the main window (ShellBanners.cpp): server code 58 brings a
    // new row, 59 a piece of a banner's picture.
    BannerRow& Banners() override;
    void HandleBannerRow(hvDataGet& data);
    void HandleBannerData(hvDataGet& data);
    void FreeAdvObjects();
    void LoadAdvObjects(int first);
    void LayoutAdvObjects() override;
    void AdvObjectClick(int index);
    void nCopyLinkClick();

public:
    ShellSkinPart();
    ~ShellSkinPart();

private:
    QRect firstPlacement() const;
    // The folder of the skin of that name at the chosen scale (";std": the current skin).
    QString skinRoot(const QString& name) const;
    void createBorderImages();
    void bindGrips();
    std::unique_ptr<QTimer> resizeTimer_;
    std::unique_ptr<BannerRow> bannerRow;
};


#pragma once
#include "client/shell/hvBorders.h"
#include "client/shell/hvBtPanel.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class SkinImage;

// The store of the current skin and of the graphic packs. Its one instance, MainGraphics, lives
// for the whole run; LoadSkin overwrites the skin fields in place.
class hvGraphics {
public:
    struct sGraphicsObject {
        QImage picture;  // the bitmap, icon, PNG or JPEG picture, by kind
        quint8 kind = 10;
        QString name;
        QString pack;
        // Where the picture is read from on first use: a pack holds far more pictures than a
        // start shows, so they are listed at start and each is decoded when first asked for.
        QString archive;
        QString entry;
    };
    struct sMyButtons {
        int Top = 0;
        int Left = 0;
        QString graphicName;
        SkinImage* image = nullptr;
        bool enabled = true;
        QImage normal, over, pressed, disabled;
        bool hasPictures = false;
        // Where the skin keeps this button's pictures. The normal look is read with the skin;
        // the hover, pressed and disabled looks are read the first time the button shows them
        // (most are never shown in a session, and a start shows none of the first two).
        QString pictureFolder;
        quint8 looksRead = 0;
    };
    struct TRectSkin {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    enum MainBorder { bChat = 0, bUserList, bUserListSearch, bInput, bMainPanel, bTop, bAdvertising, bChannelsList };
    enum UserListBorder { bUL2Top = 0, bUL2, bUL2Search };
    static constexpr int MaxGraphicsObjects = 512;
    static constexpr int ButtonCount = 20;

    hvGraphics();
    ~hvGraphics();
    hvGraphics(const hvGraphics&) = delete;
    hvGraphics& operator=(const hvGraphics&) = delete;

    // Skin.
    bool LoadSkin(const QString& skinRoot);

    // Graphic packs: what every pack holds is listed (listed again, what was listed before is
    // forgotten); each picture is read from its pack when first asked for.
    void LoadGraphicPacks(const QString& programFolder);
    // The object of the picture; -1 when the packs lack it (nothing
    // reported: a lookup reports a missing picture).
    int Find(const QString& pack, const QString& name, quint8 kind);
    const QImage& GetIcon(const QString& pack, const QString& name);
    const QImage& GetBitmap(const QString& pack, const QString& name);
    const QImage& GetPng(const QString& pack, const QString& name);
    // What a lookup hands out for a picture the packs lack.
    static QImage MissingPicture();
    int LoadFromDefaultPack(const QString& pack, const QString& name, quint8 kind);
    // Object n's picture, read from its pack now if it was not yet.
    const QImage& Picture(int n);

    // Main-panel buttons.
    void BindButtonEvents();
    // One button's part of BindButtonEvents, and its picture's size, for a button made later.
    void BindButtonEvents(int number);
    void FitButtonImage(int number);
    void PlaceButtons();
    void SetButtonEnabled(int number, quint8 enabled);
    bool IsButtonEnabled(int number) const;
    void BringButtonsToFront();
    void ButtonMouseEnter(SkinImage* image);
    void ButtonMouseLeave(SkinImage* image);
    void ButtonMouseDown(SkinImage* image, Qt::MouseButton button);
    void ButtonMouseUp(SkinImage* image);
    void ButtonClick(SkinImage* image);

    // Skinned frame.
    int HitTestFrame(int width, int height, quint8 window, int y, int x) const;
    // The resize cursor of a frame code of HitTestFrame (0 to 7) on the widget; any other code
    // gives the widget back its own cursor.
    static void ShowFrameCursor(QWidget* under, int code);
    void StartFrameDrag(QWidget* form, quint8 window);

    void Cleanup();

    // Fields, in the order the skin fills them.
    TRectSkin rects[2][100];
    int rectCounts[2] = {0, 0};
    QStringList installedFonts;
    hvBorders borders[8];
    hvBtPanel topicPanel;
    hvBtPanel namePanel;
    hvBtPanel statePanel;
    int mainMoveRegionHeight = 20;
    hvBorders userListBorders[3];
    int userListMoveRegionHeight = 20;
    hvBorders trayPopupBorders;
    QString trayPopupDrawStyle;
    QImage trayPopupBackground;
    QImage tabLeft[3];
    QImage tabCenter[3];
    QImage tabRight[3];
    int tabTop = 0, tabWidth = 100, tabDistance = 0, tabSpaceLeft = 0, tabSpaceRight = 0;
    int tabTextSpaceLeft = 0, tabTextSpaceRight = 0, tabTextSpaceTop = 0, tabTextSpaceBottom = 0;
    QString tabDrawStyle;
    quint32 tabFontColors[3] = {};
    QString tabFontNames[3];
    int tabFontSizes[3] = {8, 8, 8};
    bool tabFontBold[3] = {};
    bool tabFontItalic[3] = {};
    int mainWindowMinHeight = 300;
    int mainWindowMinWidth = 300;
    int inputMinHeight = 21;
    bool UserListSystemFrame = true;
    bool SystemFrame = true;
    sGraphicsObject objects[MaxGraphicsObjects];
    int objectCount = 0;
    sMyButtons buttons[ButtonCount];
    QString chatDrawStyle;
    QImage chatBackground;
    QString inputDrawStyle;
    QImage inputBackground;
    QString smiliesDrawStyle;
    QImage smiliesBackground;
    QImage userListIcons[11][3];
    quint32 inputTextColor = 0;
    quint32 conferenceBackground = 0xFFFFFF;
    quint32 colorMain = 0, colorSystem = 0x808080, colorMyMessages = 0, colorOtherMessages = 0, colorErrors = 0,
            colorMyNick = 0, colorHyperlink = 0, colorHyperlinkOver = 0;

    // What the buttons and lookups reach outside the store: the button click, hiding the
    // emoticon panel, whether server banners are shown, and the program's end.
    std::function<void(int number)> OnButtonClick;
    std::function<void()> OnHideSmiliesPanel;
    bool BannersShown = false;
    QString ProgramFolder;

    static const char* const ButtonGraphicNames[ButtonCount];
    static bool IsMandatoryButton(int number);

private:
    void Init();
    // The steps of LoadSkin, in its order.
    bool loadSkinMainWindow(const QString& skinRoot);
    bool loadSkinChatView(const QString& skinRoot);
    bool loadSkinInputEditor(const QString& skinRoot);
    bool loadSkinSmiliesPanel(const QString& skinRoot);
    bool loadSkinTrayPopups(const QString& skinRoot);
    void loadSkinTabSettings(const QString& skinRoot);
    bool loadSkinCutOutRects(const QString& skinRoot);
    bool loadSkinBorders(const QString& skinRoot, const QString& skinFolder);
    bool loadSkinTextPanels(const QString& skinRoot);
    bool loadSkinUserListWindow(const QString& skinRoot, const QString& skinFolder);
    bool loadSkinTabPictures(const QString& skinRoot);
    bool loadSkinUserListIcons(const QString& skinRoot);
    void fitButtonImages();
    enum ButtonLook : quint8 { LookOver = 1, LookPressed = 2, LookDisabled = 4 };
    // A button's hover, pressed or disabled picture, read from the skin when first asked for.
    const QImage& buttonLook(sMyButtons& b, ButtonLook look);
    const QImage& lookup(const QString& pack, const QString& name, quint8 kind);
    static void reportMissing(const QString& text);
    void loadPackArchive(const QString& archivePath);
    QImage placeholder_;  // see placeholder()
    const QImage& placeholder();
};

extern hvGraphics MainGraphics;

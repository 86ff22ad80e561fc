/*
 * Loads a skin into the main window's pictures, sizes and colours, keeps a table of pictures from
 * graphic packs, and drives the panel buttons and the dragging of skinned windows. LoadSkin runs
 * its loaders in a fixed order and stops at the first failure. Packs work in two stages:
 * LoadGraphicPacks lists the archive entries, and the Get methods decode an entry when it is first
 * asked for, falling back to the default pack and then to a placeholder. Buttons are tied to their
 * controls by Tag, the index into buttons, which BindButtonEvents sets and the mouse handlers
 * read.
 */
#include "client/shell/hvGraphics.h"
#include "platform/AccessibleRoles.h"
#include <QMainWindow>

#include "client/parts/MainForm.h"
#include "client/parts/Links.h"
#include "client/foundation/text/LatinText.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/pictures/PictureKinds.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/text/TextFormat.h"
#include "client/shell/SkinFiles.h"
#include "client/shell/SkinImage.h"
#include "platform/IniFile.h"

#include <sys/stat.h>

#include <QCursor>
#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QFileInfo>
#include <QWidget>
#include <QWindow>
#include "client/parts/ChatLines.h"

// The index is the button's number across this class, and it does not follow the names: 7 is
// MainPanel_8 and 18 is MainPanel_7. Slots 11 and 16 share a name, as do 12 and 17, and so read
// the same ini section and picture folder. The empty name at 10 marks a slot that loading, binding
// and placing skip.
const char* const hvGraphics::ButtonGraphicNames[ButtonCount] = {
    "MainPanel_0", "MainPanel_1", "MainPanel_2", "MainPanel_3", "MainPanel_4", "Picture",  "Smilies_1",
    "MainPanel_8", "MainPanel_5", "MainPanel_6", "",            "Halvenor",    "BIcon_0",  "BIcon_1",
    "BIcon_2",     "BIcon_3",     "Halvenor",    "BIcon_0",     "MainPanel_7", "File"};

namespace {

const char* const UserListIconFiles[11] = {"man_0.ico",   "man_1.ico",    "man_0a.ico",   "man_1a.ico",
                                           "woman_0.ico", "woman_1.ico",  "woman_0a.ico", "woman_1a.ico",
                                           "offline.ico", "groups_0.ico", "groups_1.ico"};
// Slots in load order: groups before offline.
const int UserListIconOrder[11] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 8};
const char* const SizePrefixes[3] = {"", "24_", "32_"};
const char* const TabStates[3] = {"normal/", "active/", "new/"};
const char* const TabFontSections[3] = {"Normal_font", "Active_font", "New_font"};


// The default is given as text and parsed like a value from the file, so it must be in a form
// ParseColour takes.
quint32 readColour(const TMemIniFile& ini, const char* section, const char* key, const char* def)
{
    return ParseColour(ini.ReadString(S(section), S(key), S(def)).toLatin1());
}

// Four comma-separated decimal integers; false when the text is not exactly that.
bool parseRect(const QString& text, hvGraphics::TRectSkin& r)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].toInt(&ok, 10);
        if (!ok)
            return false;
    }
    // r is written only after all four parts parse, so a failure leaves it as it was: "1,2,3" and
    // "1,2,3,x" both end above.
    r = {v[0], v[1], v[2], v[3]};
    return true;
}

}  // namespace

hvGraphics::hvGraphics() { Init(); }

hvGraphics::~hvGraphics() { Cleanup(); }

void hvGraphics::Init()
{
    objectCount = 0;
    rectCounts[0] = rectCounts[1] = 0;
    for (int i = 0; i < ButtonCount; ++i) {
        buttons[i].graphicName = S(ButtonGraphicNames[i]);
        buttons[i].enabled = true;
    }
}

void hvGraphics::Cleanup()
{
    // Assigning an empty object releases the slot's picture and texts, which lowering objectCount
    // alone would not do.
    for (int i = 0; i < objectCount; ++i)
        objects[i] = sGraphicsObject();
    objectCount = 0;
}

// Mandatory buttons must have pictures or the skin fails to load; the rest may be left out of a
// skin and are then hidden.
bool hvGraphics::IsMandatoryButton(int n) { return (n >= 0 && n <= 6) || n == 8 || n == 9 || n == 18; }

// skinRoot has to end in a slash, because file names are appended to it directly. The border sets
// take the last folder name instead: for Skins/Blue/ they get Blue.
bool hvGraphics::LoadSkin(const QString& skinRoot)
{
    QString trimmed = skinRoot;
    if (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const QString skinFolder = GetLastPathPart(trimmed);
    // The panels read their fonts while loading, so they need the list of installed families
    // beforehand.
    for (hvBtPanel* p : {&topicPanel, &namePanel, &statePanel})
        p->installedFonts = installedFonts;

    // Each step stops the load at the first picture or value it cannot take; the fields filled
    // before it keep what they were given.
    if (!loadSkinMainWindow(skinRoot) || !loadSkinChatView(skinRoot) || !loadSkinInputEditor(skinRoot) ||
        !loadSkinSmiliesPanel(skinRoot) || !loadSkinTrayPopups(skinRoot))
        return false;
    loadSkinTabSettings(skinRoot);
    if (!loadSkinCutOutRects(skinRoot) || !loadSkinBorders(skinRoot, skinFolder) || !loadSkinTextPanels(skinRoot) ||
        !loadSkinUserListWindow(skinRoot, skinFolder) || !loadSkinTabPictures(skinRoot) ||
        !loadSkinUserListIcons(skinRoot))
        return false;
    // Last, because the controls take their size from the normal pictures read above.
    fitButtonImages();
    return true;
}

// The main window's sizes and its panel buttons.
bool hvGraphics::loadSkinMainWindow(const QString& skinRoot)
{
    TMemIniFile ini;
    LoadSkinIni(ini, skinRoot + S("Main.ini"));
    mainWindowMinWidth = ini.ReadInteger(S("Size"), S("MainWindowMinWidth"), 300);
    mainWindowMinHeight = ini.ReadInteger(S("Size"), S("MainWindowMinHeight"), 300);
    inputMinHeight = ini.ReadInteger(S("Size"), S("InputWindowMinHeight"), 21);
    mainMoveRegionHeight = ini.ReadInteger(S("Size"), S("MainWindowPosChangeRegionHeight"), 20);
    userListMoveRegionHeight = ini.ReadInteger(S("Size"), S("UserListWindowPosChangeRegionHeight"), 20);

    // The main-panel buttons.
    for (int n = 0; n < ButtonCount; ++n) {
        if (n == 10)
            continue;
        sMyButtons& b = buttons[n];
        const QString section = S("Button_") + b.graphicName;
        const QString folder = skinRoot + S("Buttons/") + b.graphicName + QLatin1Char('/');
        // An optional button is present when its normal.png is. Going from a skin without it to
        // one with it shows the control again, undoing the hide below.
        if (IsMandatoryButton(n) || SkinFileExists(folder + S("normal.png"))) {
            b.Left = ini.ReadInteger(section, S("Left"), 0);
            b.Top = ini.ReadInteger(section, S("Top"), 0);
            if (!IsMandatoryButton(n) && b.image)
                b.image->show();
            b.hasPictures = true;
            // The other looks must be there; they are read when first shown.
            if (!LoadSkinPng(b.normal, folder + S("normal.png")) || !SkinFileExists(folder + S("over.png")) ||
                !SkinFileExists(folder + S("pressed.png")) || !SkinFileExists(folder + S("disabled.png")))
                return false;
            // The empty pictures and the zero looksRead make buttonLook read from the new folder
            // instead of showing the former skin's looks.
            b.over = b.pressed = b.disabled = QImage();
            b.pictureFolder = folder;
            b.looksRead = 0;
        } else {
            b.Left = 0;
            b.Top = -10;
            if (b.image)
                b.image->hide();
            b.normal = b.over = b.pressed = b.disabled = QImage();
            b.hasPictures = false;
            b.pictureFolder.clear();
            b.looksRead = 0;
        }
    }
    return true;
}

// The chat view's background and colours.
bool hvGraphics::loadSkinChatView(const QString& skinRoot)
{
    TMemIniFile ini;
    LoadSkinIni(ini, skinRoot + S("ChatWindow/properties.ini"));
    chatDrawStyle = ini.ReadString(S("Background"), S("DrawStyle"), S("tiled")).toLower();
    // ValueExists separates a missing key from one that is present: a missing key yields the
    // number directly, and the text default "0" passed to readColour is not reached.
    conferenceBackground = ini.ValueExists(S("VideoConferenceWindow"), S("BackgroundColor"))
                               ? readColour(ini, "VideoConferenceWindow", "BackgroundColor", "0")
                               : 0xFFFFFF;
    auto colourOr = [&ini](const char* key, quint32 def) {
        return ini.ValueExists(S("FontColors"), S(key)) ? readColour(ini, "FontColors", key, "0") : def;
    };
    colorMain = colourOr("Main", 0x000000);
    colorSystem = colourOr("System", 0x808080);
    colorMyMessages = readColour(ini, "FontColors", "MyMessages", "RGB (0,0,110)");
    colorOtherMessages = readColour(ini, "FontColors", "OtherMessages", "RGB (0,0,160)");
    colorErrors = readColour(ini, "FontColors", "Errors", "RGB (255,0,0)");
    colorMyNick = readColour(ini, "FontColors", "MyNick", "RGB (0,0,110)");
    colorHyperlink = colourOr("HyperlinkNormal", 0xFF0000);
    colorHyperlinkOver = colourOr("HyperlinkOver", 0x800000);
    return LoadSkinPngAsBitmap(chatBackground, skinRoot + S("ChatWindow/background.png"));
}

// The input editor's background and text colour.
bool hvGraphics::loadSkinInputEditor(const QString& skinRoot)
{
    TMemIniFile ini;
    LoadSkinIni(ini, skinRoot + S("InputWindow/properties.ini"));
    inputDrawStyle = ini.ReadString(S("Background"), S("DrawStyle"), S("tiled")).toLower();
    inputTextColor = readColour(ini, "Font", "Color", "RGB (0,0,0)");
    return LoadSkinPngAsBitmap(inputBackground, skinRoot + S("InputWindow/background.png"));
}

// The emoticon panel's background.
bool hvGraphics::loadSkinSmiliesPanel(const QString& skinRoot)
{
    TMemIniFile ini;
    LoadSkinIni(ini, skinRoot + S("SmiliesPanel/properties.ini"));
    smiliesDrawStyle = ini.ReadString(S("Background"), S("DrawStyle"), S("tiled")).toLower();
    return LoadSkinPngAsBitmap(smiliesBackground, skinRoot + S("SmiliesPanel/background.png"));
}

// The tray pop-ups' background.
bool hvGraphics::loadSkinTrayPopups(const QString& skinRoot)
{
    TMemIniFile ini;
    LoadSkinIni(ini, skinRoot + S("TrayPopupMessages/properties.ini"));
    trayPopupDrawStyle = ini.ReadString(S("Background"), S("DrawStyle"), S("tiled")).toLower();
    return LoadSkinPngAsBitmap(trayPopupBackground, skinRoot + S("TrayPopupMessages/focused/background.png"));
}

// The channel tabs' places and fonts; a font the desktop lacks falls back to the default one.
void hvGraphics::loadSkinTabSettings(const QString& skinRoot)
{
    TMemIniFile ini;
    LoadSkinIni(ini, skinRoot + S("ChannelsList/Buttons/properties.ini"));
    tabDrawStyle = ini.ReadString(S("Background"), S("DrawStyle"), S("tiled"));
    tabWidth = ini.ReadInteger(S("Size"), S("Width"), 100);
    tabTop = ini.ReadInteger(S("Position"), S("Top"), 0);
    tabSpaceLeft = ini.ReadInteger(S("Position"), S("SpaceLeft"), 0);
    tabSpaceRight = ini.ReadInteger(S("Position"), S("SpaceRight"), 0);
    tabDistance = ini.ReadInteger(S("Position"), S("Distance"), 0);
    tabTextSpaceLeft = ini.ReadInteger(S("Text"), S("SpaceLeft"), 0);
    tabTextSpaceTop = ini.ReadInteger(S("Text"), S("SpaceTop"), 0);
    tabTextSpaceRight = ini.ReadInteger(S("Text"), S("SpaceRight"), 0);
    tabTextSpaceBottom = ini.ReadInteger(S("Text"), S("SpaceBottom"), 0);
    for (int s = 0; s < 3; ++s) {
        const QString sec = S(TabFontSections[s]);
        tabFontColors[s] = ParseColour(ini.ReadString(sec, S("Color"), S("RGB (0,0,0)")).toLatin1());
        tabFontNames[s] = ini.ReadString(sec, S("Name"), S("Tahoma"));
        tabFontSizes[s] = ini.ReadInteger(sec, S("Size"), 8);
        tabFontBold[s] = ini.ReadBool(sec, S("Bold"), false);
        tabFontItalic[s] = ini.ReadBool(sec, S("Italic"), false);
    }
    // A Top of -25 brings up the warning and becomes -10; -10 itself passes without one.
    if (tabTop < -10) {
        ShowMessageBox(S("Skin warning: ChannelsList\\Buttons\\properties.ini\\Position\\Top < -10"), mbIconWarning,
                       mbButtonsOK);
        tabTop = -10;
    }
    // The size and the bold and italic flags are replaced along with the name, so a missing font
    // at 14 bold becomes Tahoma at 8, plain.
    for (int s = 0; s < 3; ++s) {
        if (!installedFonts.contains(tabFontNames[s])) {
            tabFontNames[s] = S("Tahoma");
            tabFontSizes[s] = 8;
            tabFontBold[s] = tabFontItalic[s] = false;
        }
    }
}

// The rectangles cut out of the main window and the detached user list.
bool hvGraphics::loadSkinCutOutRects(const QString& skinRoot)
{
    if (SkinFileExists(skinRoot + S("Transparent.ini"))) {
        TMemIniFile ini;
        LoadSkinIni(ini, skinRoot + S("Transparent.ini"));
        const char* const sections[2] = {"MainWindow", "UserList2"};
        for (int set = 0; set < 2; ++set) {
            int count = ini.ReadInteger(S(sections[set]), S("RectsCount"), 0);
            // Keys count from Rect1 while slots count from 0, so 99 rectangles end in slot 98. A
            // count of 150 is cut to 99 and a negative one gives none.
            count = qBound(0, count, 99);
            rectCounts[set] = count;
            for (int n = 1; n <= count; ++n) {
                QString text = ini.ReadString(S(sections[set]), S("Rect") + QString::number(n), S("0,0,0,0"));
                text.remove(QLatin1Char(' '));
                TRectSkin& r = rects[set][n - 1];
                // An empty value resets the rectangle rather than keeping an earlier skin's.
                if (text.isEmpty())
                    r = TRectSkin();
                else if (!parseRect(text, r))
                    return false;
                // A left or top above zero moves one pixel outwards, so 10 becomes 9 and 0 stays
                // 0. The swaps come afterwards, so left ends up no greater than right and top no
                // greater than bottom.
                if (r.left > 0)
                    --r.left;
                if (r.top > 0)
                    --r.top;
                if (r.right < r.left)
                    std::swap(r.left, r.right);
                if (r.bottom < r.top)
                    std::swap(r.top, r.bottom);
            }
        }
    } else {
        rectCounts[0] = rectCounts[1] = 0;
    }
    return true;
}

// The border sets of the main window.
bool hvGraphics::loadSkinBorders(const QString& skinRoot, const QString& skinFolder)
{
    struct Area {
        int index;
        const char* name;
        bool background;
    };
    const Area areas[] = {{bChat, "ChatWindow", false},   {bUserList, "UserList", false},
                          {bUserListSearch, "UserListSearch", false}, {bInput, "InputWindow", false},
                          {bMainPanel, "MainPanel", true}};
    for (const Area& a : areas)
        if (!borders[a.index].LoadFromSkin(skinFolder, S(a.name), a.background))
            return false;
    // A skin with a Top folder supplies its own top border and clears SystemFrame; one without it
    // sets the flag again, so switching skins works in both directions.
    if (SkinFileExists(skinRoot + S("Top/"))) {
        if (!borders[bTop].LoadFromSkin(skinFolder, S("Top"), true))
            return false;
        SystemFrame = false;
    } else {
        SystemFrame = true;
    }
    if (!borders[bAdvertising].LoadFromSkin(skinFolder, S("Advertising"), true) ||
        !borders[bChannelsList].LoadFromSkin(skinFolder, S("ChannelsList"), true))
        return false;
    return true;
}

// The topic, name and state panels.
bool hvGraphics::loadSkinTextPanels(const QString& skinRoot)
{
    return topicPanel.LoadFromSkin(skinRoot + S("Topic/")) && namePanel.LoadFromSkin(skinRoot + S("Name/")) &&
           statePanel.LoadFromSkin(skinRoot + S("State/"));
}

// The detached user-list window and the tray pop-up template.
bool hvGraphics::loadSkinUserListWindow(const QString& skinRoot, const QString& skinFolder)
{
    // Same rule as for Top in loadSkinBorders, with a flag of its own: the detached list may keep
    // the system frame while the main window drops it.
    if (SkinFileExists(skinRoot + S("UserList2Top/"))) {
        if (!userListBorders[bUL2Top].LoadFromSkin(skinFolder, S("UserList2Top"), true))
            return false;
        UserListSystemFrame = false;
    } else {
        UserListSystemFrame = true;
    }
    if (!userListBorders[bUL2Search].LoadFromSkin(skinFolder, S("UserList2Search"), false) ||
        !userListBorders[bUL2].LoadFromSkin(skinFolder, S("UserList2"), false) ||
        !trayPopupBorders.LoadFromSkin(skinFolder, S("TrayPopupMessages"), false))
        return false;
    return true;
}

// The channel tabs' pictures.
bool hvGraphics::loadSkinTabPictures(const QString& skinRoot)
{
    const QString tabs = skinRoot + S("ChannelsList/Buttons/");
    for (int s = 0; s < 3; ++s)
        if (!LoadSkinPng(tabLeft[s], tabs + S(TabStates[s]) + S("left.png")))
            return false;
    for (int s = 0; s < 3; ++s)
        if (!LoadSkinPngAsBitmap(tabCenter[s], tabs + S(TabStates[s]) + S("center.png")))
            return false;
    for (int s = 0; s < 3; ++s)
        if (!LoadSkinPng(tabRight[s], tabs + S(TabStates[s]) + S("right.png")))
            return false;
    return true;
}

// The user-list icons, in each of the three sizes.
bool hvGraphics::loadSkinUserListIcons(const QString& skinRoot)
{
    for (int size = 0; size < 3; ++size) {
        for (int slot : UserListIconOrder) {
            const QString plain = skinRoot + S("UserListIcons/") + S(UserListIconFiles[slot]);
            QString file = plain;
            // The larger sizes are optional in a skin: size 1 looks for 24_man_0.ico and takes
            // man_0.ico when it is absent. Size 0 has no such fallback, so a plain icon that does
            // not load fails the skin.
            if (size > 0) {
                const QString prefixed = skinRoot + S("UserListIcons/") + S(SizePrefixes[size]) + S(UserListIconFiles[slot]);
                if (SkinFileExists(prefixed))
                    file = prefixed;
            }
            if (!LoadSkinIcon(userListIcons[slot][size], file))
                return false;
        }
    }
    return true;
}

// Reads a look's picture at its first use. looksRead holds one bit per look and is set before the
// read, so a picture that fails is not tried again at each mouse event. The reference points into
// the button, and its content changes with the next skin.
const QImage& hvGraphics::buttonLook(sMyButtons& b, ButtonLook look)
{
    QImage& picture = look == LookOver ? b.over : look == LookPressed ? b.pressed : b.disabled;
    if (!(b.looksRead & look) && !b.pictureFolder.isEmpty()) {
        b.looksRead |= look;
        const char* file = look == LookOver ? "over.png" : look == LookPressed ? "pressed.png" : "disabled.png";
        // A picture that does not decode leaves the button as it is.
        LoadSkinPng(picture, b.pictureFolder + S(file));
    }
    return picture;
}

// Button images take their normal picture's size.
void hvGraphics::fitButtonImages()
{
    for (int n = 0; n < ButtonCount; ++n)
        FitButtonImage(n);
}

void hvGraphics::FitButtonImage(int n)
{
    if (n == 10 || !buttons[n].image)
        return;
    // A button without a normal picture shrinks to nothing rather than keeping the previous skin's
    // size.
    buttons[n].image->resize(buttons[n].normal.isNull() ? QSize(0, 0) : buttons[n].normal.size());
}

// ---- Graphic packs ----

namespace {

// A pack's name: its archive's file name up to the first dot, lower-cased.
QString packNameOf(const QString& archivePath)
{
    const QString file = GetLastPathPart(archivePath).toLower();
    // Cutting at the first dot, not the last, means Smiles.v2.zip is named smiles.
    const qsizetype dot = file.indexOf(QLatin1Char('.'));
    return dot < 0 ? file : file.left(dot);
}

}  // namespace

// Adds one row per archive entry without decoding anything. An entry Sub/Smile.PNG is listed as
// sub/smile, so its folder is part of the name a caller asks for. Rows of a kind outside 1 to 4
// get no archive path, and Picture returns them empty. Entries beyond MaxGraphicsObjects are
// dropped.
void hvGraphics::loadPackArchive(const QString& archivePath)
{
    hvSkinArchive reader;
    if (!reader.Bind(archivePath))
        return;
    const QString pack = packNameOf(archivePath);
    for (const QString& entry : reader.EntryNames()) {
        if (objectCount >= MaxGraphicsObjects)
            return;
        sGraphicsObject& o = objects[objectCount];
        // Clearing the slot first matters after LoadGraphicPacks has reset the count: a picture or
        // path left there would pass for this entry's.
        o = sGraphicsObject();
        o.kind = ExtensionToPictureKind(GetNormalisedExtension(entry));
        const QString lower = entry.toLower();
        const int dot = lower.indexOf(QLatin1Char('.'));
        o.name = dot < 0 ? lower : lower.left(dot);
        o.pack = pack;
        if (o.kind >= 1 && o.kind <= 4) {
            o.archive = archivePath;
            o.entry = entry;
        }
        ++objectCount;
    }
}

void hvGraphics::LoadGraphicPacks(const QString& programFolder)
{
    // The packs are listed anew: what was listed of them before is forgotten, so that loading
    // again does not add the table again.
    ProgramFolder = programFolder;
    // References handed out by earlier lookups point into these slots, so they show other pictures
    // once the slots are filled anew.
    objectCount = 0;
    QStringList custom;
    QStringList defaults;
    if (QFileInfo(programFolder + S("Graphics/Custom")).isDir())
        ListFolderTree(custom, programFolder + S("Graphics/Custom/"));
    if (QFileInfo(programFolder + S("Graphics/Default")).isDir())
        ListFolderTree(defaults, programFolder + S("Graphics/Default/"));
    auto lastPart = [](QString p) {
        if (p.endsWith(QLatin1Char('/')))
            p.chop(1);
        return GetLastPathPart(p).toLower();
    };
    // A custom archive replaces the default one of the same file name, ignoring case, as a whole.
    // Pictures that only the default one has are still found later through LoadFromDefaultPack.
    for (const QString& c : custom) {
        const QString name = lastPart(c);
        for (int i = 0; i < defaults.size(); ++i) {
            if (lastPart(defaults[i]) == name) {
                defaults.removeAt(i);
                break;
            }
        }
    }
    // Find takes the first match and the defaults are listed first, so a default Smiles.zip wins
    // over a custom Smiles.v2.zip for a picture both hold.
    QStringList all = defaults + custom;
    for (const QString& path : all) {
        if (path.endsWith(QLatin1Char('/')) || GetNormalisedExtension(GetLastPathPart(path)) != QLatin1String("zip"))
            continue;
        loadPackArchive(path);
    }
}

// Compares all three keys, kind included, so an icon and a bitmap of one name are separate
// entries. Rows are stored in lower case, which is why the arguments are lowered.
int hvGraphics::Find(const QString& packIn, const QString& nameIn, quint8 kind)
{
    const QString pack = packIn.toLower();
    const QString name = nameIn.toLower();
    for (int i = 0; i < objectCount; ++i)
        if (objects[i].kind == kind && objects[i].pack == pack && objects[i].name == name)
            return i;
    return -1;
}

// Fetches a picture the table does not hold, such as one missing from a custom pack that replaced
// the default archive. The name must arrive in lower case, since it is compared with lowered entry
// names. The picture is decoded at once and added as a new row, so the next lookup ends in Find.
// Returns the row, or -1 when the archive, the entry or a free slot is missing.
int hvGraphics::LoadFromDefaultPack(const QString& pack, const QString& name, quint8 kind)
{
    // The lookups lower-case the pack name; the archive's own name may be in any case.
    const QString archive = ResolvePathIgnoringCase(ProgramFolder + S("Graphics/Default/") + pack + S(".zip"));
    hvSkinArchive reader;
    if (!reader.Bind(archive))
        return -1;
    for (const QString& entry : reader.EntryNames()) {
        const quint8 k = ExtensionToPictureKind(GetNormalisedExtension(entry));
        const QString lower = entry.toLower();
        const int dot = lower.indexOf(QLatin1Char('.'));
        const QString n = dot < 0 ? lower : lower.left(dot);
        if (k != kind || n != name)
            continue;
        if (objectCount >= MaxGraphicsObjects)
            return -1;
        sGraphicsObject& o = objects[objectCount];
        o = sGraphicsObject();
        o.kind = kind;
        o.name = name;
        o.pack = pack;
        static const char* const formats[5] = {nullptr, "jpg", "bmp", "png", "ico"};
        o.picture = DecodeSkinPicture(reader.Extract(entry), kind <= 4 ? formats[kind] : nullptr);
        return objectCount++;
    }
    return -1;
}

namespace {

// What tells one file on disk from a file put in its place.
struct FileIdentity {
    bool valid = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};
    static FileIdentity Of(const QString& path)
    {
        FileIdentity id;
        struct stat st {};
        // A failed stat leaves valid false. Two failed identities compare equal, which is why
        // Picture also tests now.valid.
        if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
            id.valid = true;
            id.device = st.st_dev;
            id.inode = st.st_ino;
            id.size = st.st_size;
            id.modified = st.st_mtim;
        }
        return id;
    }
    // Size and modification time catch a file rewritten in place, where device and inode stay the
    // same.
    bool operator==(const FileIdentity& o) const
    {
        return valid == o.valid && device == o.device && inode == o.inode && size == o.size
            && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

}  // namespace

// Decodes the row's picture on first use; n must be a row below objectCount. Clearing archive and
// entry afterwards marks the row as done, whether or not decoding worked, so a broken picture
// stays empty and lookup shows the placeholder in its place.
const QImage& hvGraphics::Picture(int n)
{
    sGraphicsObject& o = objects[n];
    if (!o.archive.isEmpty()) {
        static const char* const formats[5] = {nullptr, "jpg", "bmp", "png", "ico"};
        // The pack archive the last picture came from stays open (pictures are asked for pack by
        // pack, and opening an archive reads its whole directory again), as long as the file on
        // disk is the one it opened: a pack replaced since is opened anew.
        static hvSkinArchive reader;
        static FileIdentity readerFile;
        // Taken before Bind: a file swapped in between the two calls differs from the stored
        // identity next time and is reopened.
        const FileIdentity now = FileIdentity::Of(o.archive);
        bool open = reader.FileName() == o.archive && reader.IsOpen() && now.valid && now == readerFile;
        if (!open) {
            open = reader.Bind(o.archive);
            readerFile = open ? now : FileIdentity();
        }
        // o.kind is 1 to 4 here, because loadPackArchive sets an archive path for those kinds
        // alone.
        if (open)
            o.picture = DecodeSkinPicture(reader.Extract(o.entry), formats[o.kind]);
        o.archive.clear();
        o.entry.clear();
    }
    return o.picture;
}

// Goes from the table to the default pack and then to the placeholder; an entry that exists but
// does not decode also gives the placeholder, without a report.
const QImage& hvGraphics::lookup(const QString& packIn, const QString& nameIn, quint8 kind)
{
    if (const int i = Find(packIn, nameIn, kind); i >= 0)
        return Picture(i).isNull() ? placeholder() : objects[i].picture;
    const QString pack = packIn.toLower();
    const QString name = nameIn.toLower();
    const int loaded = LoadFromDefaultPack(pack, name, kind);
    if (loaded >= 0)
        return objects[loaded].picture.isNull() ? placeholder() : objects[loaded].picture;
    // A missing picture is drawn as the placeholder and reported once as a line of the system
    // window. Lookups run inside server command handlers and in the middle of drawing a view, so
    // neither a message box (which would stop the reading of the server) nor ending the program
    // fits; the line is added once the current handler has returned.
    reportMissing(S("Graphics file not found: ") + pack + QLatin1Char('\\') + name);
    if (objectCount >= MaxGraphicsObjects)
        return placeholder();
    // The row added here is what keeps the report to one: the next request for this name is
    // answered by Find.
    sGraphicsObject& o = objects[objectCount++];
    o = sGraphicsObject();
    o.kind = kind;
    o.pack = pack;
    o.name = name;
    o.picture = placeholder();
    return o.picture;
}

void hvGraphics::reportMissing(const QString& text)
{
    // The line goes to the main window that asked, if it still exists by then.
    QPointer<QMainWindow> target = MainFormWindow();
    if (!target)
        return;
    // With target as context, Qt drops the call if the window is destroyed first. The check inside
    // also covers another window having become the main one by then.
    QTimer::singleShot(0, target, [target, text] {
        if (target && target == MainFormWindow())
            hvLinks::OfMainForm()->chatLines().AddSystemLine(text, S(";sys"), true, true, S("error"));
    });
}

const QImage& hvGraphics::placeholder()
{
    // Drawn when first wanted: most runs never miss a picture, and the set itself is made before
    // the program's main() runs, when drawing would start the painting machinery early.
    if (placeholder_.isNull())
        placeholder_ = MissingPicture();
    return placeholder_;
}

QImage hvGraphics::MissingPicture()
{
    // A grey frame with a cross: plainly a stand-in, at the size the lookups' callers expect.
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x8a, 0x93, 0xa2), 2));
    p.setBrush(QColor(0xf2, 0xf3, 0xf5));
    // The 2-pixel outline is centred on the edge from 2 to 30, so it reaches from 1 to 31 and
    // stays within the 32 pixels.
    p.drawRect(QRectF(2, 2, 28, 28));
    p.setPen(QPen(QColor(0xd6, 0x3b, 0x3b), 2.5));
    p.drawLine(QPointF(10, 10), QPointF(22, 22));
    p.drawLine(QPointF(22, 10), QPointF(10, 22));
    return image;
}

// The kind numbers index the formats tables above: 2 is bmp, 3 png and 4 ico.
const QImage& hvGraphics::GetIcon(const QString& pack, const QString& name) { return lookup(pack, name, 4); }
const QImage& hvGraphics::GetBitmap(const QString& pack, const QString& name) { return lookup(pack, name, 2); }
const QImage& hvGraphics::GetPng(const QString& pack, const QString& name) { return lookup(pack, name, 3); }

// ---- Main-panel buttons ----

void hvGraphics::BindButtonEvents()
{
    for (int n = 0; n < ButtonCount; ++n)
        BindButtonEvents(n);
}

// Buttons whose control has not been created are skipped, so this has to run again for one made
// later. It can be repeated, as it replaces the handlers.
void hvGraphics::BindButtonEvents(int n)
{
    SkinImage* image = buttons[n].image;
    if (n == 10 || !image)
        return;
    image->Tag = n;
    // A button to assistive technology, named by its hint from the language file.
    SetAccessibleRole(image, QAccessible::Button);
    image->show();
    if (n == 16)
        return;  // the detached list's window binds its own drag handlers to it
    SetKeyboardButton(image);
    image->OnMouseEnter = [this](SkinImage* i) { ButtonMouseEnter(i); };
    image->OnMouseLeave = [this](SkinImage* i) { ButtonMouseLeave(i); };
    image->OnMouseDown = [this](SkinImage* i, Qt::MouseButton b, int, int) { ButtonMouseDown(i, b); };
    image->OnMouseUp = [this](SkinImage* i, Qt::MouseButton, int, int) { ButtonMouseUp(i); };
    image->OnClick = [this](SkinImage* i) { ButtonClick(i); };
}

// Needs the advertising border placed first, since its outer left and height are read here.
// Negative positions count from the far edge: in a parent 800 wide, a Left of -40 becomes 760.
void hvGraphics::PlaceButtons()
{
    const hvBorders& banner = borders[bAdvertising];
    const int bannerLeft = banner.outerLeft;
    const int bannerHeight = banner.outerHeight;
    for (int n = 0; n < ButtonCount; ++n) {
        sMyButtons& b = buttons[n];
        if (n == 10 || !b.image || !b.image->parentWidget())
            continue;
        const QWidget* parent = b.image->parentWidget();
        const int cw = parent->width();
        const int ch = parent->height();
        const int left = b.Left >= 0 ? b.Left : cw + b.Left;
        int extra = 0;
        // A top-anchored MainPanel_ button to the right of the banner's left edge moves down by
        // its height: Top 30 with a banner 60 high gives 90. Buttons counted from the bottom keep
        // their place.
        if (BannersShown && b.Top >= 0 && left > bannerLeft && b.graphicName.contains(S("MainPanel_")))
            extra = bannerHeight;
        const int top = b.Top >= 0 ? b.Top + extra : ch + b.Top;
        if (b.image->pos() != QPoint(left, top))
            b.image->move(left, top);
        // Giving the button its present state assigns its picture again, so a newly loaded skin
        // shows.
        SetButtonEnabled(n, IsButtonEnabled(n) ? 1 : 0);
    }
}

// Only 1 enables; other values disable. The flag in buttons and the control's own state change
// together, because the mouse handlers test the first and IsButtonEnabled the second. A missing
// picture leaves the one on show.
void hvGraphics::SetButtonEnabled(int number, quint8 enabled)
{
    if (number < 0 || number >= ButtonCount)
        return;
    sMyButtons& b = buttons[number];
    if (!b.image)
        return;
    if (enabled == 1) {
        b.enabled = true;
        b.image->setEnabled(true);
        if (!b.normal.isNull())
            b.image->AssignPng(b.normal);
    } else {
        b.enabled = false;
        b.image->setEnabled(false);
        if (const QImage& disabled = buttonLook(b, LookDisabled); !disabled.isNull())
            b.image->AssignPng(disabled);
    }
}

bool hvGraphics::IsButtonEnabled(int number) const
{
    if (number < 0 || number >= ButtonCount || !buttons[number].image)
        return false;
    return buttons[number].image->isEnabled();
}

void hvGraphics::BringButtonsToFront()
{
    for (int n = 0; n < ButtonCount; ++n)
        if (n != 10 && buttons[n].image)
            buttons[n].image->raise();
}

void hvGraphics::ButtonMouseEnter(SkinImage* image)
{
    sMyButtons& b = buttons[image->Tag];
    if (b.enabled) {
        if (const QImage& over = buttonLook(b, LookOver); !over.isNull())
            image->AssignPng(over);
    }
}

void hvGraphics::ButtonMouseLeave(SkinImage* image)
{
    sMyButtons& b = buttons[image->Tag];
    // A disabled button is left alone, or it would lose its disabled picture when the pointer
    // goes.
    if (b.enabled && !b.normal.isNull())
        image->AssignPng(b.normal);
}

void hvGraphics::ButtonMouseDown(SkinImage* image, Qt::MouseButton button)
{
    const int n = image->Tag;
    // Pressing one of buttons 0 to 9 except 6, Smilies_1, calls OnHideSmiliesPanel. This comes
    // before the checks below, so it happens for whichever mouse button was used.
    if (n >= 0 && n <= 9 && n != 6 && OnHideSmiliesPanel)
        OnHideSmiliesPanel();
    sMyButtons& b = buttons[n];
    if (button == Qt::LeftButton && b.enabled) {
        if (const QImage& pressed = buttonLook(b, LookPressed); !pressed.isNull())
            image->AssignPng(pressed);
    }
}

void hvGraphics::ButtonMouseUp(SkinImage*) {}

void hvGraphics::ButtonClick(SkinImage* image)
{
    const int n = image->Tag;
    sMyButtons& b = buttons[n];
    if (!b.enabled)
        return;
    // The pressed look is replaced here rather than on release, as ButtonMouseUp is empty. The
    // callback runs last, so nothing is done to the button after it.
    if (const QImage& over = buttonLook(b, LookOver); !over.isNull())
        image->AssignPng(over);
    if (OnButtonClick)
        OnButtonClick(n);
}

// ---- Skinned frame ----

int hvGraphics::HitTestFrame(int width, int height, quint8 window, int y, int x) const
{
    // Codes 0 to 3 are the corners clockwise from the top left, 4 to 7 the left, top, right and
    // bottom edges, 8 the strip that moves the window and -1 the inside. Note that y is passed
    // before x. In a window 400 wide, x = 395 and y = 8 give r = 5 and so code 1.
    const int r = width - x;
    const int b = height - y;
    const int M = window == 1 ? userListMoveRegionHeight : mainMoveRegionHeight;
    // Corners are tested before edges, as their 10-pixel squares overlap the 3-pixel edge bands;
    // the move strip comes last, so its top 3 pixels still resize.
    if (x <= 10 && y <= 10)
        return 0;
    if (r <= 10 && y <= 10)
        return 1;
    if (r <= 10 && b <= 10)
        return 2;
    if (x <= 10 && b <= 10)
        return 3;
    if (x <= 3)
        return 4;
    if (y <= 3)
        return 5;
    if (r <= 3)
        return 6;
    if (b <= 3)
        return 7;
    if (y <= M)
        return 8;
    return -1;
}

void hvGraphics::StartFrameDrag(QWidget* form, quint8 window)
{
    if (!form)
        return;
    // Both the frame and the mouse position are in screen coordinates, so their difference is the
    // point inside the window.
    const QRect frame = form->frameGeometry();
    const QPoint mouse = QCursor::pos();
    const int code = HitTestFrame(frame.width(), frame.height(), window, mouse.y() - frame.top(), mouse.x() - frame.left());
    if (code < 0) {
        form->setCursor(Qt::ArrowCursor);
        return;
    }
    QWindow* handle = form->windowHandle();
    if (!handle)
        return;
    // Code 8 has to leave here, since edges has entries for 0 to 7 only. Move and resize are both
    // handed to the window system, which follows the mouse from there on.
    if (code == 8) {
        handle->startSystemMove();
        return;
    }
    static const Qt::Edges edges[8] = {Qt::TopEdge | Qt::LeftEdge,     Qt::TopEdge | Qt::RightEdge, Qt::BottomEdge | Qt::RightEdge,
                                       Qt::BottomEdge | Qt::LeftEdge, Qt::LeftEdge,                Qt::TopEdge,
                                       Qt::RightEdge,                 Qt::BottomEdge};
    handle->startSystemResize(edges[code]);
}

void hvGraphics::ShowFrameCursor(QWidget* under, int code)
{
    // Same order as the codes of HitTestFrame: opposite corners share a diagonal. The move strip
    // and the inside, 8 and -1, go back to the inherited cursor.
    static const Qt::CursorShape shapes[8] = {Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor,
                                              Qt::SizeBDiagCursor, Qt::SizeHorCursor,   Qt::SizeVerCursor,
                                              Qt::SizeHorCursor,   Qt::SizeVerCursor};
    if (code >= 0 && code <= 7)
        under->setCursor(shapes[code]);
    else
        under->unsetCursor();
}

// Skins on disk: names and scales, the list, folder and zip skins, the description files, the
// switch with its fallback, and the graphic packs.
#include "client/foundation/dialogs/MessageBox.h"
#include "client/mainform/TfChatClient.h"
#include "client/mainform/hvApplication.h"
#include "client/shell/SkinFiles.h"
#include "client/shell/SkinImage.h"
#include "client/shell/hvGraphics.h"
#include "platform/IniFile.h"
#include "tests/shell/skins/SkinFixture.h"

#include <QCoreApplication>
#include <QSet>

#include <gtest/gtest.h>
#include "tests/support/SystemLinesHeard.h"
#include "client/mainform/FoundationPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/ShellSkinPart.h"

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace skinfixture;

// Shared ground for the skin tests. Each test gets its own temporary program folder, a fresh
// client form and a record of the message boxes shown, so a test starts with no skins on disk and
// writes the ones it needs. The pack tests further down derive from it.
class SkinStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, but TearDown still runs; form is
        // then null and deleting null does nothing.
        ASSERT_TRUE(dir.isValid());
        // Application outlives a single test, and a test that ends the start leaves it terminated.
        // It is reset here and in TearDown so that the state does not carry over.
        Application.ResetForTest();
        // The tests build paths by plain concatenation, so program must end in a slash.
        program = dir.path() + QLatin1Char('/');
        form = new TfChatClient();
        fChatClient = form;
        form->foundationPart().ProgramFolder = program;
        form->foundationPart().DataFolder = program;
        QDir().mkpath(program + QStringLiteral("Config"));
        // A fixed font list makes the font checks independent of the machine: DejaVu Sans counts
        // as installed and other names fall back. Tests that make their own hvGraphics must copy
        // this list into it before LoadSkin.
        form->foundationPart().InstalledFonts = {QStringLiteral("DejaVu Sans")};
        // Boxes are answered with OK at once and only their text is kept, so a test can count the
        // messages and does not wait for a user.
        SetMessageBoxHook([this](const sShownMessageBox& box) {
            messages.append(box.text);
            return mbResultOK;
        });
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it has to be taken off before the fixture is
        // destroyed.
        SetMessageBoxHook(nullptr);
        delete form;
        fChatClient = nullptr;
        Application.ResetForTest();
    }
    // Removes the whole folder tree when the fixture is destroyed, which is after TearDown has
    // deleted the form.
    QTemporaryDir dir;
    QString program;
    TfChatClient* form = nullptr;
    // Texts of the boxes shown, in order. The size is checked as often as the wording, because a
    // fallback must report once for each failed skin.
    QStringList messages;
};

TEST_F(SkinStore, ScaleSuffixes)
{
    // Setting 0 follows the screen: 1.25 still gives no suffix, 1.5 and 1.75 give _150, and 2.0
    // gives _225. Settings 1 to 3 fix the suffix whatever the screen, so setting 2 at scale 1.0
    // still gives _150. Values outside that range, here 7 and -1, give no suffix instead of
    // following the screen.
    struct Case {
        int setting;
        double screen;
        const char* suffix;
    } cases[] = {{0, 1.0, ""},    {0, 1.25, ""},     {0, 1.5, "_150"}, {0, 1.75, "_150"}, {0, 2.0, "_225"},
                 {1, 2.0, ""},    {2, 1.0, "_150"},  {3, 1.0, "_225"}, {7, 2.0, ""},      {-1, 1.5, ""}};
    for (const Case& c : cases) {
        form->foundationPart().ScreenScale = c.screen;
        EXPECT_EQ(form->shellSkinPart().GetSkinScaleSuffix(c.setting), QLatin1String(c.suffix)) << c.setting << " " << c.screen;
    }
}

TEST_F(SkinStore, NameMatchingCutsTheSuffix)
{
    // The name is passed by reference and cut on a match: Modern_150 under setting 2 loses its
    // last four characters and becomes Modern.
    QString a = QStringLiteral("Modern_150");
    EXPECT_TRUE(form->shellSkinPart().MatchSkinScale(a, 2));
    EXPECT_EQ(a, QStringLiteral("Modern"));
    QString b = QStringLiteral("Modern");
    // Setting 2 demands its suffix, so a plain name does not match.
    EXPECT_FALSE(form->shellSkinPart().MatchSkinScale(b, 2));
    QString c = QStringLiteral("_150");
    EXPECT_FALSE(form->shellSkinPart().MatchSkinScale(c, 2));  // not longer than the suffix
    EXPECT_TRUE(form->shellSkinPart().MatchSkinScale(c, 1));   // four characters always match without a suffix
    QString d = QStringLiteral("Old_225");
    // Without a suffix of its own, setting 1 has to turn away names that carry another scale's
    // suffix, or Old_225 would be listed as a separate skin.
    EXPECT_FALSE(form->shellSkinPart().MatchSkinScale(d, 1));
}

TEST_F(SkinStore, ListTakesEachScaleOnceAndSorted)
{
    // The description is written as MAIN.INI, while other tests use Main.ini or main.ini: the list
    // must find it in any of these spellings. One section header is enough for a folder to be
    // listed.
    for (const char* name : {"Modern", "Modern_150", "zeta", "Alpha"})
        writeFile(program + QStringLiteral("Skins/") + QLatin1String(name) + QStringLiteral("/MAIN.INI"), "[Size]\r\n");
    // A folder without a description file is not a skin and must stay out of the list.
    QDir().mkpath(program + QStringLiteral("Skins/NoDescription"));
    // The list goes by the archive's name alone, so a file that is no zip at all still appears
    // under setting 3.
    writeFile(program + QStringLiteral("Skins/Modern_225.zip"), "not read by the list");
    // Same name as the Modern folder but for case. The two must give one entry, spelled as the
    // folder is.
    writeFile(program + QStringLiteral("Skins/modern.zip"), "x");
    writeFile(program + QStringLiteral("Skins/Beta.ZIP"), "x");
    writeFile(program + QStringLiteral("Skins/readme.txt"), "x");
    QStringList list;
    form->shellSkinPart().ListSkins(1, list);
    // Modern_150 and Modern_225 are left out because they belong to other scales, readme.txt
    // because it is neither folder nor zip. Beta.ZIP shows that the extension may be in capitals.
    EXPECT_EQ(list, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Modern"), QStringLiteral("zeta")}));
    // The same list object is used again without clearing it. ListSkins must replace its contents,
    // otherwise the four names from above would still be there.
    form->shellSkinPart().ListSkins(2, list);
    EXPECT_EQ(list, QStringList{QStringLiteral("Modern")});
    form->shellSkinPart().ListSkins(3, list);
    EXPECT_EQ(list, QStringList{QStringLiteral("Modern")});
}

TEST_F(SkinStore, ListStopsAtTwoHundred)
{
    // The names run from S000 to S204, padded to three digits so that their text order is also
    // their number order.
    for (int i = 0; i < 205; ++i)
        writeFile(program + QStringLiteral("Skins/S%1.zip").arg(i, 3, 10, QLatin1Char('0')), "x");
    QStringList list;
    form->shellSkinPart().ListSkins(1, list);
    ASSERT_EQ(list.size(), 200);
    // With the cut at 200 the names S200 to S204 are dropped, so the last one kept is S199.
    EXPECT_EQ(list.last(), QStringLiteral("S199"));
}

TEST_F(SkinStore, ArchiveEntriesAreFoundLowerCaseOnly)
{
    const QString src = program + QStringLiteral("src/");
    writeFile(src + QStringLiteral("top/left.bmp"), "x");
    writeFile(src + QStringLiteral("Chat/properties.ini"), "[A]\r\nB=1\r\n");
    // The false keeps the entry names as written. The check on the capital C below depends on
    // that.
    ASSERT_TRUE(zipFolder(src, program + QStringLiteral("Skins/Z.zip"), false));
    const QString root = program + QStringLiteral("Skins/Z/");
    // Opening the store sets SkinInArchive and decides where the later SkinFileExists and Load
    // calls look, so it has to come before them.
    ASSERT_TRUE(OpenSkinStore(program, root));
    EXPECT_TRUE(SkinInArchive);
    QString entry = root + QStringLiteral("ChatWindow/Properties.INI");
    // Changes the path in place: the root of the open skin is cut off and the rest is put in lower
    // case, which is the form looked up in the archive.
    SkinZipEntryName(entry);
    EXPECT_EQ(entry, QStringLiteral("chatwindow/properties.ini"));
    // A closing slash asks for a folder. Top/ is found because the lookup puts it in lower case
    // and the archive holds files under top/.
    EXPECT_TRUE(SkinFileExists(root + QStringLiteral("Top/")));
    EXPECT_TRUE(SkinFileExists(root + QStringLiteral("top/left.bmp")));
    EXPECT_FALSE(SkinFileExists(root + QStringLiteral("Chat/properties.ini")));  // stored with a capital C
    EXPECT_FALSE(SkinFileExists(root + QStringLiteral("nothing.png")));
    QImage picture;
    EXPECT_FALSE(LoadSkinPng(picture, root + QStringLiteral("missing.png")));
    // The picture is filled first so that the null check after the load proves that the load
    // emptied it.
    picture = solid(2, 2, Qt::red);
    // In an archive a missing bitmap counts as loaded, unlike the missing PNG above. Code that
    // calls this must be ready for a null picture after a true result.
    EXPECT_TRUE(LoadSkinBitmap(picture, root + QStringLiteral("missing.bmp")));  // loads empty
    EXPECT_TRUE(picture.isNull());
    // The entry is there but holds the single byte x, which does not decode. Only absence is
    // forgiven, not bad content.
    EXPECT_FALSE(LoadSkinBitmap(picture, root + QStringLiteral("top/left.bmp")));  // there, but no picture
}

// A border bitmap missing from a zip skin leaves that piece empty and the skin loads; the same
// bitmap missing from a folder skin makes the skin unusable.
TEST_F(SkinStore, BitmapMissingFromAnArchiveSkinLoadsEmpty)
{
    copyDefaultSkin(program, QStringLiteral("Holey"));
    // This is the file behind pieces[0] of the first topic state, so only that piece may come out
    // empty while pieces[1] still has its picture.
    const QString piece = QStringLiteral("Topic/normal/focused/borders/left.bmp");
    ASSERT_TRUE(QFile::remove(program + QStringLiteral("Skins/Holey/") + piece));
    // The archive is made after the file is removed, so both forms of the skin lack the same
    // bitmap and differ only in how they are stored.
    ASSERT_TRUE(zipFolder(program + QStringLiteral("Skins/Holey"), program + QStringLiteral("Skins/Zipped.zip")));

    const QString zipRoot = program + QStringLiteral("Skins/Zipped/");
    ASSERT_TRUE(OpenSkinStore(program, zipRoot));
    ASSERT_TRUE(SkinInArchive);
    hvGraphics packed;
    // Set before LoadSkin, which checks the skin's font names against this list.
    packed.installedFonts = form->foundationPart().InstalledFonts;
    EXPECT_TRUE(packed.LoadSkin(zipRoot));
    EXPECT_TRUE(packed.topicPanel.states[0].pieces[0].sourceActive.isNull());
    EXPECT_FALSE(packed.topicPanel.states[0].pieces[1].sourceActive.isNull());
    EXPECT_FALSE(packed.chatBackground.isNull());

    const QString folderRoot = program + QStringLiteral("Skins/Holey/");
    // The store is switched from the archive to the folder before the second load, because the
    // open store decides whether a missing bitmap is forgiven.
    ASSERT_TRUE(OpenSkinStore(program, folderRoot));
    ASSERT_FALSE(SkinInArchive);
    hvGraphics loose;
    loose.installedFonts = form->foundationPart().InstalledFonts;
    EXPECT_FALSE(loose.LoadSkin(folderRoot));
}

TEST_F(SkinStore, FolderWithoutMainIniOpensTheArchiveBesideIt)
{
    // The folder is empty on purpose. Without a description in it the store has to go on to
    // Twin.zip beside it instead of failing.
    QDir().mkpath(program + QStringLiteral("Skins/Twin"));
    const QString src = program + QStringLiteral("src/");
    writeFile(src + QStringLiteral("main.ini"), "[Size]\r\n");
    ASSERT_TRUE(zipFolder(src, program + QStringLiteral("Skins/Twin.zip")));
    EXPECT_TRUE(OpenSkinStore(program, program + QStringLiteral("Skins/Twin/")));
    EXPECT_TRUE(SkinInArchive);
    // With neither a folder nor an archive of that name the open fails.
    EXPECT_FALSE(OpenSkinStore(program, program + QStringLiteral("Skins/Nowhere/")));
}

TEST_F(SkinStore, DescriptionLinesAreCutAtDoubleSlash)
{
    // Three places for the double slash: at the start of a line, after a value, and inside a
    // value. The cut knows nothing of quoting or addresses, so the last value keeps only what
    // stands before its first double slash.
    writeFile(program + QStringLiteral("Skins/D/Main.ini"),
              "// header\r\n[Size]\r\nMainWindowMinWidth=640 // wide enough\r\nUrl=http://example//x\r\n");
    ASSERT_TRUE(OpenSkinStore(program, program + QStringLiteral("Skins/D/")));
    TMemIniFile ini;
    EXPECT_TRUE(LoadSkinIni(ini, program + QStringLiteral("Skins/D/Main.ini")));
    // The space left in front of the cut comment must not spoil the number.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Size"), QStringLiteral("MainWindowMinWidth"), 0), 640);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Size"), QStringLiteral("Url"), QString()), QStringLiteral("http:"));
    // The ini still holds the sections of the load above. A failed load has to empty it, so that
    // values of one file are not taken for those of another.
    EXPECT_FALSE(LoadSkinIni(ini, program + QStringLiteral("Skins/D/none.ini")));
    EXPECT_TRUE(ini.ReadSections().isEmpty());
}

TEST_F(SkinStore, OfflineIconFallsBackToTheOnlineManOnly)
{
    copyDefaultSkin(program, QStringLiteral("Icons"));
    const QString icons = program + QStringLiteral("Skins/Icons/UserListIcons/");
    // Both offline icons are removed, so each load below succeeds only if that name has a
    // fallback.
    QFile::remove(icons + QStringLiteral("offline.ico"));
    QFile::remove(icons + QStringLiteral("24_offline.ico"));
    ASSERT_TRUE(OpenSkinStore(program, program + QStringLiteral("Skins/Icons/")));
    QImage icon;
    EXPECT_TRUE(LoadSkinIcon(icon, icons + QStringLiteral("offline.ico")));
    EXPECT_FALSE(icon.isNull());
    // The fallback is tied to the exact name offline.ico. The same icon with the 24_ prefix has
    // none, and its load fails.
    EXPECT_FALSE(LoadSkinIcon(icon, icons + QStringLiteral("24_offline.ico")));
}

TEST_F(SkinStore, DefaultSkinLoadsAsFolderAndAsArchive)
{
    copyDefaultSkin(program, QStringLiteral("Modern"));
    copyDefaultSkin(program, QStringLiteral("Packed-src"));
    ASSERT_TRUE(zipFolder(program + QStringLiteral("Skins/Packed-src"), program + QStringLiteral("Skins/Packed.zip")));
    // The same checks run on the folder and on the archive made from a copy of it, so the two ways
    // of storing a skin must give the same result.
    for (const char* name : {"Modern", "Packed"}) {
        const QString root = program + QStringLiteral("Skins/") + QLatin1String(name) + QLatin1Char('/');
        ASSERT_TRUE(OpenSkinStore(program, root)) << name;
        // A new object for each skin, so nothing loaded from the folder can make the archive pass.
        hvGraphics g;
        g.installedFonts = form->foundationPart().InstalledFonts;
        EXPECT_TRUE(g.LoadSkin(root)) << name;
        EXPECT_FALSE(g.SystemFrame);
        EXPECT_FALSE(g.UserListSystemFrame);  // the detached list has its own dark band
        EXPECT_EQ(g.rectCounts[1], 8);
        EXPECT_EQ(g.rectCounts[0], 8);
        EXPECT_EQ(g.borders[hvGraphics::bMainPanel].backgroundWidth, 48);
        EXPECT_FALSE(g.chatBackground.isNull());
        EXPECT_FALSE(g.userListIcons[8][2].isNull());
        // The value keeps red in the lowest byte: 36 is 0x24, 110 is 0x6E and 230 is 0xE6, which
        // gives 0xE66E24.
        EXPECT_EQ(g.colorHyperlink, 0xE66E24u);  // RGB(36,110,230) with the comment cut off
        // The skin's font name is kept because it is in the installed list given above.
        EXPECT_EQ(g.tabFontNames[1], QStringLiteral("DejaVu Sans"));
        EXPECT_TRUE(g.tabFontBold[1]);
    }
}

TEST_F(SkinStore, TransparentRectanglesAreReadAndAdjusted)
{
    copyDefaultSkin(program, QStringLiteral("T"));
    // One file with four cases: a count above the limit, a rectangle with its corners swapped and
    // spaces around the numbers, a missing Rect2 and an empty Rect3. Rect1 in the file is index 0
    // in rects.
    QByteArray text = "[MainWindow]\r\nRectsCount=150\r\nRect1= 5, 6, 1, 2\r\nRect3=\r\n";
    writeFile(program + QStringLiteral("Skins/T/Transparent.ini"), text);
    const QString root = program + QStringLiteral("Skins/T/");
    ASSERT_TRUE(OpenSkinStore(program, root));
    hvGraphics g;
    // Put in before the load to prove that the empty Rect3 clears the old rectangle instead of
    // leaving it.
    g.rects[0][2] = {7, 7, 9, 9};  // an earlier skin's value
    ASSERT_TRUE(g.LoadSkin(root));
    // A count of 150 is cut to 99.
    EXPECT_EQ(g.rectCounts[0], 99);
    // The file has no section for the second set of rectangles, so its count is 0.
    EXPECT_EQ(g.rectCounts[1], 0);
    // From 5, 6, 1, 2 the smaller of each pair becomes left and top, 1 and 2. The larger becomes
    // right and bottom less one: 5 gives 4 and 6 gives 5.
    EXPECT_EQ(g.rects[0][0].left, 1);
    EXPECT_EQ(g.rects[0][0].top, 2);
    EXPECT_EQ(g.rects[0][0].right, 4);
    EXPECT_EQ(g.rects[0][0].bottom, 5);
    EXPECT_EQ(g.rects[0][1].right, 0);  // a missing key reads 0,0,0,0
    EXPECT_EQ(g.rects[0][2].left, 0);   // an empty value resets the rectangle
    EXPECT_EQ(g.rects[0][2].bottom, 0);
    writeFile(program + QStringLiteral("Skins/T/Transparent.ini"), "[MainWindow]\r\nRectsCount=1\r\nRect1=1,2,x,4\r\n");
    // A value that is not a number, here x, refuses the whole skin; it is not read as 0.
    EXPECT_FALSE(g.LoadSkin(root));
    // The file is optional. Without it the load succeeds and the count goes back to 0 although the
    // object had rectangles from an earlier load.
    QFile::remove(program + QStringLiteral("Skins/T/Transparent.ini"));
    EXPECT_TRUE(g.LoadSkin(root));
    EXPECT_EQ(g.rectCounts[0], 0);
}

TEST_F(SkinStore, OptionalButtonsSwitchOffMandatoryOnesFail)
{
    copyDefaultSkin(program, QStringLiteral("B"));
    const QString root = program + QStringLiteral("Skins/B/");
    // Only the normal look is removed. That alone makes an optional button count as absent from
    // the skin.
    QFile::remove(root + QStringLiteral("Buttons/File/normal.png"));
    ASSERT_TRUE(OpenSkinStore(program, root));
    hvGraphics g;
    QWidget host;
    // The images are attached before LoadSkin, because the load places and sizes them. Button 19
    // is the one whose picture was removed; button 5 is there for comparison.
    for (int n : {5, 19})
        g.buttons[n].image = new SkinImage(&host);
    ASSERT_TRUE(g.LoadSkin(root));
    // A button that is switched off goes to left 0 and top -10 with size 0 by 0, so it takes up no
    // room in the window.
    EXPECT_EQ(g.buttons[19].Top, -10);
    EXPECT_EQ(g.buttons[19].Left, 0);
    EXPECT_TRUE(g.buttons[19].image->isHidden());
    EXPECT_EQ(g.buttons[19].image->size(), QSize(0, 0));
    // A button that the skin does have takes the size of its normal picture.
    EXPECT_EQ(g.buttons[5].image->size(), g.buttons[5].normal.size());
    QFile::remove(root + QStringLiteral("Buttons/Picture/normal.png"));
    // The same removal for the Picture button makes the load fail, since that button is mandatory.
    EXPECT_FALSE(g.LoadSkin(root));
}

// A button's hover, pressed and disabled looks are read from the skin when the button first
// shows them, each once; the skin is still refused when one of them is missing.
TEST_F(SkinStore, ButtonLooksAreReadWhenFirstShownAndMustExist)
{
    copyDefaultSkin(program, QStringLiteral("L"));
    ASSERT_TRUE(zipFolder(program + QStringLiteral("Skins/L"), program + QStringLiteral("Skins/Lz.zip")));
    for (const char* name : {"L", "Lz"}) {
        SCOPED_TRACE(name);
        const QString root = program + QStringLiteral("Skins/") + QLatin1String(name) + QLatin1Char('/');
        ASSERT_TRUE(OpenSkinStore(program, root));
        hvGraphics g;
        QWidget host;
        g.buttons[0].image = new SkinImage(&host);
        ASSERT_TRUE(g.LoadSkin(root));
        hvGraphics::sMyButtons& b = g.buttons[0];
        EXPECT_FALSE(b.normal.isNull());
        // The load fills only the normal look. The other three stay null until they are shown.
        EXPECT_TRUE(b.over.isNull());
        EXPECT_TRUE(b.pressed.isNull());
        EXPECT_TRUE(b.disabled.isNull());
        // Each look comes from the skin's own file as the button shows it.
        QImage expectOver, expectPressed, expectDisabled;
        // The expected pictures are read straight from the store, apart from the buttons, so that
        // the comparison does not rest on the code under test having cached them.
        ASSERT_TRUE(LoadSkinPng(expectOver, root + QStringLiteral("Buttons/MainPanel_0/over.png")));
        ASSERT_TRUE(LoadSkinPng(expectPressed, root + QStringLiteral("Buttons/MainPanel_0/pressed.png")));
        ASSERT_TRUE(LoadSkinPng(expectDisabled, root + QStringLiteral("Buttons/MainPanel_0/disabled.png")));
        g.ButtonMouseEnter(b.image);
        EXPECT_EQ(b.image->PictureImage(), expectOver);
        // Showing the hover look must not read the pressed one along with it.
        EXPECT_TRUE(b.pressed.isNull());
        g.ButtonMouseDown(b.image, Qt::LeftButton);
        EXPECT_EQ(b.image->PictureImage(), expectPressed);
        // Disabling replaces the picture at once, even though the button is still held down.
        g.SetButtonEnabled(0, 0);
        EXPECT_EQ(b.image->PictureImage(), expectDisabled);
        // Enabling goes back to the normal look, not to the hover or pressed look shown before.
        g.SetButtonEnabled(0, 1);
        EXPECT_EQ(b.image->PictureImage(), b.normal);
        g.ButtonMouseEnter(b.image);
        EXPECT_EQ(b.image->PictureImage(), expectOver);
    }
    // Read once: a look already shown stays as it was read; one never shown is read from the
    // skin as it is then, and one that does not decode leaves the button as it was.
    const QString root = program + QStringLiteral("Skins/L/");
    const QString button = root + QStringLiteral("Buttons/MainPanel_0/");
    {
        ASSERT_TRUE(OpenSkinStore(program, root));
        hvGraphics g;
        QWidget host;
        g.buttons[0].image = new SkinImage(&host);
        ASSERT_TRUE(g.LoadSkin(root));
        // Reads and keeps the hover look before the files are changed. The pressed look is left
        // unread, so the two take different paths below.
        g.ButtonMouseEnter(g.buttons[0].image);
        const QImage firstOver = g.buttons[0].image->PictureImage();
        ASSERT_TRUE(QFile::rename(button + QStringLiteral("over.png"), button + QStringLiteral("over.keep")));
        ASSERT_TRUE(QFile::rename(button + QStringLiteral("pressed.png"), button + QStringLiteral("pressed.keep")));
        // The replacement exists but does not decode. The hover look must still come from what was
        // kept, while the pressed look has to try this file and fail.
        writeFile(button + QStringLiteral("over.png"), "no picture");
        writeFile(button + QStringLiteral("pressed.png"), "no picture");
        g.ButtonMouseLeave(g.buttons[0].image);
        g.ButtonMouseEnter(g.buttons[0].image);
        EXPECT_EQ(g.buttons[0].image->PictureImage(), firstOver);
        g.ButtonMouseDown(g.buttons[0].image, Qt::LeftButton);
        // The failed read leaves the hover picture on the button instead of blanking it.
        EXPECT_EQ(g.buttons[0].image->PictureImage(), firstOver);
        // The failed read must not be kept as a picture either.
        EXPECT_TRUE(g.buttons[0].pressed.isNull());
        for (const char* look : {"over", "pressed"}) {
            // QFile::rename does not overwrite an existing file, so the replacement has to go
            // before the kept file can take its name back.
            ASSERT_TRUE(QFile::remove(button + QLatin1String(look) + QStringLiteral(".png")));
            ASSERT_TRUE(QFile::rename(button + QLatin1String(look) + QStringLiteral(".keep"),
                                      button + QLatin1String(look) + QStringLiteral(".png")));
        }
    }

    // Every look must be there.
    for (const char* look : {"over.png", "pressed.png", "disabled.png"}) {
        SCOPED_TRACE(look);
        // One look at a time is moved away and put back at the end of the round, so each refusal
        // comes from a single missing file.
        ASSERT_TRUE(QFile::rename(button + QLatin1String(look), button + QStringLiteral("away")));
        ASSERT_TRUE(OpenSkinStore(program, root));
        hvGraphics refused;
        EXPECT_FALSE(refused.LoadSkin(root));
        ASSERT_TRUE(QFile::rename(button + QStringLiteral("away"), button + QLatin1String(look)));
    }
    ASSERT_TRUE(OpenSkinStore(program, root));
    hvGraphics whole;
    // With all looks back in place the same skin loads, which shows that the refusals came from
    // the missing files and not from damage left by the steps above.
    EXPECT_TRUE(whole.LoadSkin(root));
}

// Skin files are opened by the name as written and searched for without regard to case only
// when that name is not there; folders and pipes are never read as files.
TEST_F(SkinStore, SkinFilesAreFoundByTheirNameOrWithoutRegardToCase)
{
    const QString root = program + QStringLiteral("Skins/C/");
    writeFile(root + QStringLiteral("Main.ini"), "[Size]\r\n");
    writeFile(root + QStringLiteral("ChatWindow/properties.ini"), "[Background]\r\nDrawStyle=Stretched\r\n");
    ASSERT_TRUE(OpenSkinStore(program, root));
    ASSERT_FALSE(SkinInArchive);
    QByteArray bytes;
    EXPECT_TRUE(ReadSkinFileBytes(root + QStringLiteral("ChatWindow/properties.ini"), bytes));
    EXPECT_EQ(bytes, QByteArray("[Background]\r\nDrawStyle=Stretched\r\n"));
    // Cleared so that the second read cannot pass on the bytes left by the first.
    bytes.clear();
    EXPECT_TRUE(ReadSkinFileBytes(root + QStringLiteral("chatwindow/PROPERTIES.INI"), bytes));
    EXPECT_EQ(bytes, QByteArray("[Background]\r\nDrawStyle=Stretched\r\n"));
    EXPECT_FALSE(ReadSkinFileBytes(root + QStringLiteral("ChatWindow"), bytes));
    EXPECT_FALSE(ReadSkinFileBytes(root + QStringLiteral("ChatWindow/none.ini"), bytes));
    writeFile(root + QStringLiteral("Empty.ini"), QByteArray());
    // An empty file is a successful read with no bytes. The old content makes sure the buffer is
    // really emptied.
    bytes = "left over";
    EXPECT_TRUE(ReadSkinFileBytes(root + QStringLiteral("Empty.ini"), bytes));
    EXPECT_TRUE(bytes.isEmpty());

    EXPECT_TRUE(SkinFileExists(root + QStringLiteral("ChatWindow/")));
    EXPECT_TRUE(SkinFileExists(root + QStringLiteral("chatWINDOW/")));
    EXPECT_TRUE(SkinFileExists(root + QStringLiteral("ChatWindow/properties.ini")));
    EXPECT_TRUE(SkinFileExists(root + QStringLiteral("CHATWINDOW/Properties.ini")));
    EXPECT_FALSE(SkinFileExists(root + QStringLiteral("ChatWindow")));  // a folder asked for as a file
    EXPECT_FALSE(SkinFileExists(root + QStringLiteral("ChatWindow/properties.ini/")));  // and the other way
    EXPECT_FALSE(SkinFileExists(root + QStringLiteral("chatwindow")));
    EXPECT_FALSE(SkinFileExists(root + QStringLiteral("Nothing/")));

    // A pipe in the place of a skin file is refused at once rather than waited on. Should the
    // read wait, a writer opens the pipe after five seconds and lets it go.
    const QByteArray fifo = QFile::encodeName(root + QStringLiteral("Transparent.ini"));
    // Opening a pipe for reading normally blocks until a writer appears, so a read that does not
    // look at the file type first would hang the test here.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // Both flags are shared between the test thread and the rescue thread, hence atomic.
    std::atomic<bool> done{false};
    std::atomic<bool> rescued{false};
    std::thread rescue([&] {
        // 500 rounds of 10 milliseconds make the five seconds. The loop ends early once the read
        // has returned.
        for (int i = 0; i < 500 && !done; ++i)
            usleep(10000);
        if (!done) {
            rescued = true;
            // With O_NONBLOCK the open fails at once when no reader waits, so the rescue thread
            // cannot hang in its turn. If a reader does wait, the open succeeds and the close
            // gives it the end of the file.
            const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    });
    const bool read = ReadSkinFileBytes(root + QStringLiteral("Transparent.ini"), bytes);
    // Set before the join, or the join would wait out the full five seconds on a good run as well.
    done = true;
    rescue.join();
    EXPECT_FALSE(read);
    EXPECT_FALSE(rescued) << "the read waited on the pipe";
    // The existence check tells only folders from the rest, so a pipe counts as present although
    // reading it is refused.
    EXPECT_TRUE(SkinFileExists(root + QStringLiteral("Transparent.ini")));
}

// Names looked up without regard to case come from a listing of the folder that is kept while
// the folder is unchanged; a file added since, or added to a folder changed a moment ago even
// where its modification time reads the same, is found.
TEST_F(SkinStore, AFileAddedAfterItsFolderWasListedIsFoundWithoutRegardToCase)
{
    const QString root = program + QStringLiteral("Skins/L/");
    const QString folder = root + QStringLiteral("Buttons/");
    writeFile(root + QStringLiteral("Main.ini"), "[Size]\r\n");
    writeFile(folder + QStringLiteral("One.png"), "1");
    // A folder skin, whatever store an earlier test left open.
    ASSERT_TRUE(OpenSkinStore(program, root));
    ASSERT_FALSE(SkinInArchive);
    const QByteArray encoded = QFile::encodeName(folder);
    // Sets the folder's modification time to the one given.
    const auto setTime = [&encoded](timespec modified) {
        const timespec times[2] = {modified, modified};
        return ::utimensat(AT_FDCWD, encoded.constData(), times, 0) == 0;
    };
    const auto secondsAgo = [](int seconds) {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        now.tv_sec -= seconds;
        return now;
    };
    // An hour-old folder gets a new modification time when the file is added, and that gives the
    // change away. In the other two cases the old time is put back, so an equal time on a folder
    // changed one or two seconds ago must not be taken as proof that nothing was added.
    const struct {
        int ageSeconds;  // of the folder, set again after the file is added
        bool keepsTheTime;
    } cases[] = {{3600, false}, {1, true}, {2, true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ageSeconds);
        // Taken once per case and used for both settings, so the time before and after the new
        // file is the same to the nanosecond.
        const timespec modified = secondsAgo(c.ageSeconds);
        ASSERT_TRUE(setTime(modified));
        // This lookup makes the listing that the later ones might wrongly reuse. The result
        // carries the spelling found on disk, not the one asked for.
        EXPECT_EQ(ResolvePathIgnoringCase(folder + QStringLiteral("ONE.PNG")), folder + QStringLiteral("One.png"));
        // A new name in each round, Added1.png to Added3.png, so that no round finds a file known
        // from an earlier listing.
        const QString added = QStringLiteral("Added%1.png").arg(++n);
        writeFile(folder + added, "2");
        if (c.keepsTheTime) {
            ASSERT_TRUE(setTime(modified));
        }
        EXPECT_EQ(ResolvePathIgnoringCase(folder + added.toUpper()), folder + added);
        EXPECT_TRUE(SkinFileExists(folder + added.toLower()));
    }
    // Of two names differing only in case, the same one is taken every time.
    writeFile(folder + QStringLiteral("twin.png"), "a");
    writeFile(folder + QStringLiteral("Twin.png"), "b");
    // The old time lets the listing be kept, so the second pass of the loop may be answered from
    // it and must still pick the same file.
    ASSERT_TRUE(setTime(secondsAgo(3600)));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(ResolvePathIgnoringCase(folder + QStringLiteral("TWIN.PNG")), folder + QStringLiteral("Twin.png"));
    // When nothing matches, the path comes back as it was given, so the caller's own open is what
    // fails.
    EXPECT_EQ(ResolvePathIgnoringCase(folder + QStringLiteral("none.png")), folder + QStringLiteral("none.png"));
    // Folders on the way are found the same way, at any depth, and a name under a missing one is not.
    EXPECT_EQ(ResolvePathIgnoringCase(program + QStringLiteral("skins/l/BUTTONS/one.PNG")), folder + QStringLiteral("One.png"));
    // A closing slash is kept in the result, so a folder path can go straight into further
    // concatenation.
    EXPECT_EQ(ResolvePathIgnoringCase(root + QStringLiteral("buttons/")), folder);
    EXPECT_EQ(ResolvePathIgnoringCase(root + QStringLiteral("Nothing/one.png")), root + QStringLiteral("Nothing/one.png"));
}

TEST_F(SkinStore, ATabTopBelowMinusTenIsWarnedAndClamped)
{
    copyDefaultSkin(program, QStringLiteral("W"));
    const QString root = program + QStringLiteral("Skins/W/");
    // Two separate faults in one file: a top one below the limit, and a font that is not in the
    // installed list.
    writeFile(root + QStringLiteral("ChannelsList/Buttons/properties.ini"), "[Position]\r\nTop=-11\r\n[Normal_font]\r\nName=No Such Font\r\nSize=12\r\nBold=1\r\n");
    ASSERT_TRUE(OpenSkinStore(program, root));
    hvGraphics g;
    ASSERT_TRUE(g.LoadSkin(root));
    EXPECT_EQ(g.tabTop, -10);
    // Exactly one message: the tab position is reported, while the font is replaced silently.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Skin warning: ChannelsList\\Buttons\\properties.ini\\Position\\Top < -10"));
    // The font falls back as a whole. Size 12 and bold are dropped together with the unknown name,
    // leaving Tahoma 8 in plain weight.
    EXPECT_EQ(g.tabFontNames[0], QStringLiteral("Tahoma"));
    EXPECT_EQ(g.tabFontSizes[0], 8);
    EXPECT_FALSE(g.tabFontBold[0]);
}

TEST_F(SkinStore, BrokenCustomSkinFallsBackToTheDefault)
{
    copyDefaultSkin(program, QStringLiteral("Modern"));
    copyDefaultSkin(program, QStringLiteral("Broken"));
    // The description stays in place, so the skin still opens as a store and fails only while its
    // pictures are loaded.
    QFile::remove(program + QStringLiteral("Skins/Broken/ChatWindow/background.png"));
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::CurrentSkin, QStringLiteral("Broken"));
    // The buttons are created before ApplySkin, so that the skin has images to place its button
    // pictures on.
    form->shellSkinPart().CreatePanelButtons();
    form->shellSkinPart().ApplySkin(QStringLiteral("Broken"));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(form->shellSkinPart().SkinApplied);
    EXPECT_FALSE(form->foundationPart().StartupFailed);
    // The fallback is also written to the settings, so the next start asks for Modern and not for
    // the broken skin again.
    EXPECT_EQ(form->shellSettingsPart().MainSettings().CurrentSkin, QStringLiteral("Modern"));
    EXPECT_FALSE(Application.Terminated());
}

TEST_F(SkinStore, MissingCurrentSkinAtStartAppliesAndStoresTheDefault)
{
    copyDefaultSkin(program, QStringLiteral("Modern"));
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::CurrentSkin, QStringLiteral("Gone"));
    form->shellSkinPart().CreatePanelButtons();
    // Here ApplySkin gets ;std in place of a skin's name, while the settings name a skin that is
    // not on disk. One message reports it, then Modern is applied and stored.
    form->shellSkinPart().ApplySkin(QStringLiteral(";std"));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(form->shellSkinPart().SkinApplied);
    EXPECT_EQ(form->shellSettingsPart().MainSettings().CurrentSkin, QStringLiteral("Modern"));
}

TEST_F(SkinStore, BrokenDefaultSkinEndsTheStart)
{
    copyDefaultSkin(program, QStringLiteral("Modern"));
    QFile::remove(program + QStringLiteral("Skins/Modern/Topic/normal/focused/background.png"));
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::CurrentSkin, QStringLiteral("Modern"));
    form->shellSkinPart().CreatePanelButtons();
    form->shellSkinPart().ApplySkin(QStringLiteral(";std"));
    // The current skin is already the default, so there is nothing left to fall back to: one
    // message, and the start ends without trying Modern a second time.
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(form->foundationPart().StartupFailed);
    EXPECT_TRUE(Application.Terminated());
    EXPECT_FALSE(form->shellSkinPart().SkinApplied);
}

TEST_F(SkinStore, BrokenDefaultAfterABrokenCustomSkinShowsTwoMessagesThenEnds)
{
    // This Modern can be opened, because it has a description, but it has no pictures to load.
    // Other does not exist at all.
    writeFile(program + QStringLiteral("Skins/Modern/Main.ini"), "[Size]\r\n");
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::CurrentSkin, QStringLiteral("Other"));
    form->shellSkinPart().CreatePanelButtons();
    form->shellSkinPart().ApplySkin(QStringLiteral("Other"));
    // One message for the custom skin and one for the default that was tried after it.
    EXPECT_EQ(messages.size(), 2);
    EXPECT_TRUE(form->foundationPart().StartupFailed);
}

// ---- Graphic packs ----

class GraphicPacks : public SkinStore {
protected:
    // Builds one pack: writes the pictures under packsrc in a folder named after the file and zips
    // that folder into Graphics. The source folder is not emptied first, so a second call with the
    // same file name would also pack pictures left from the first.
    void pack(const QString& folder, const QString& file, const QMap<QString, QImage>& pictures)
    {
        const QString src = program + QStringLiteral("packsrc/") + file + QLatin1Char('/');
        for (auto it = pictures.begin(); it != pictures.end(); ++it) {
            const QString ext = QFileInfo(it.key()).suffix().toLower();
            // The file's extension picks the format it is written in. Anything other than ico and
            // bmp becomes PNG.
            writeImage(src + it.key(), it.value(), ext == QLatin1String("ico") ? "ICO" : ext == QLatin1String("bmp") ? "BMP" : "PNG");
        }
        // A fatal failure here leaves only this helper, not the test that called it.
        ASSERT_TRUE(zipFolder(src, program + QStringLiteral("Graphics/") + folder + QLatin1Char('/') + file, false));
    }
};

TEST_F(GraphicPacks, CustomPackReplacesTheDefaultWholeAndMissingPicturesComeOnDemand)
{
    // The custom pack has one of the default's two pictures in another colour, so the colour
    // returned tells which pack it came from. The two file names differ in case and must still be
    // taken as one pack.
    pack(QStringLiteral("Default"), QStringLiteral("UserList.zip"),
         {{QStringLiteral("Male16.ico"), solid(16, 16, Qt::blue)}, {QStringLiteral("Female16.ico"), solid(16, 16, Qt::red)}});
    pack(QStringLiteral("Custom"), QStringLiteral("userlist.zip"), {{QStringLiteral("Male16.ico"), solid(16, 16, Qt::green)}});
    // The pack's name ends at the first dot: Icons.old.zip is asked for as icons. It holds the
    // same picture name as icon and as PNG in different sizes, to show that the kinds are kept
    // apart.
    pack(QStringLiteral("Default"), QStringLiteral("Icons.old.zip"),
         {{QStringLiteral("Male16.ico"), solid(16, 16, Qt::blue)}, {QStringLiteral("Male16.png"), solid(8, 8, Qt::yellow)}});
    hvGraphics g;
    g.LoadGraphicPacks(program);
    // Every pack is listed at load: the custom pack alone (it replaces the default one whole) and
    // the other pack's two pictures.
    EXPECT_EQ(g.objectCount, 3);
    EXPECT_EQ(g.GetIcon(QStringLiteral("UserList"), QStringLiteral("MALE16")).pixelColor(3, 3), QColor(Qt::green));
    EXPECT_EQ(g.objectCount, 3);
    // The custom pack has no female16, so the default pack is searched at the moment of asking and
    // the picture found there is added to the table.
    EXPECT_EQ(g.GetIcon(QStringLiteral("userlist"), QStringLiteral("female16")).pixelColor(3, 3), QColor(Qt::red));
    EXPECT_EQ(g.objectCount, 4);  // read once from the default pack
    // Compares addresses, not pixels: both spellings must lead to the same stored picture instead
    // of a second copy.
    EXPECT_EQ(&g.GetIcon(QStringLiteral("userlist"), QStringLiteral("Female16")), &g.GetIcon(QStringLiteral("USERLIST"), QStringLiteral("female16")));
    EXPECT_EQ(g.GetIcon(QStringLiteral("icons"), QStringLiteral("male16")).width(), 16);
    EXPECT_EQ(g.GetPng(QStringLiteral("icons"), QStringLiteral("male16")).width(), 8);
    EXPECT_EQ(g.objectCount, 4);
    // Kind 3 is PNG and kind 4 is icon. Find gives an index for Picture, or -1, and leaves the
    // table as it was.
    const int png = g.Find(QStringLiteral("Icons"), QStringLiteral("MALE16"), 3);
    ASSERT_GE(png, 0);
    EXPECT_EQ(g.Picture(png).width(), 8);
    EXPECT_EQ(g.Find(QStringLiteral("icons"), QStringLiteral("female16"), 4), -1);
    EXPECT_EQ(g.objectCount, 4);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(GraphicPacks, APictureIsReadFromItsPackWhenFirstAskedFor)
{
    // A pack holds more pictures than a start shows: each is read when first asked for, the same
    // one from then on.
    pack(QStringLiteral("Default"), QStringLiteral("Other.zip"),
         {{QStringLiteral("a.png"), solid(4, 4, Qt::blue)}, {QStringLiteral("b.png"), solid(4, 4, Qt::red)}});
    hvGraphics g;
    g.LoadGraphicPacks(program);
    // Both pictures are counted after listing alone, before either has been asked for, so reading
    // one later does not raise the count.
    EXPECT_EQ(g.objectCount, 2);
    EXPECT_EQ(g.GetPng(QStringLiteral("other"), QStringLiteral("a")).pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(g.objectCount, 2);
    // The pack changes on disk after the start: a picture already read stays as it was read, one
    // not read yet comes from the pack as it is now.
    QDir(program + QStringLiteral("packsrc")).removeRecursively();
    QFile::remove(program + QStringLiteral("Graphics/Default/Other.zip"));
    pack(QStringLiteral("Default"), QStringLiteral("Other.zip"),
         {{QStringLiteral("a.png"), solid(4, 4, Qt::green)}, {QStringLiteral("b.png"), solid(4, 4, Qt::yellow)}});
    // Picture a was read before the change and stays blue. Picture b had only been listed, so it
    // comes out yellow from the new archive.
    EXPECT_EQ(g.GetPng(QStringLiteral("other"), QStringLiteral("a")).pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(g.GetPng(QStringLiteral("other"), QStringLiteral("b")).pixelColor(1, 1), QColor(Qt::yellow));
    EXPECT_EQ(&g.GetPng(QStringLiteral("other"), QStringLiteral("b")), &g.GetPng(QStringLiteral("OTHER"), QStringLiteral("B")));
    EXPECT_EQ(g.objectCount, 2);
    EXPECT_TRUE(messages.isEmpty());
}

// Listing the packs again forgets what was listed of them: each pack is listed once however often
// the packs are loaded, and the table of pictures does not fill up with copies.
TEST_F(GraphicPacks, FindingThePacksAgainListsEachPackOnce)
{
    pack(QStringLiteral("Default"), QStringLiteral("Other.zip"),
         {{QStringLiteral("a.png"), solid(4, 4, Qt::blue)}, {QStringLiteral("b.png"), solid(4, 4, Qt::red)}});
    hvGraphics g;
    // Each load lists two pictures. If earlier listings were kept, the table would reach its limit
    // about halfway through these rounds.
    for (int round = 0; round < hvGraphics::MaxGraphicsObjects; ++round) {
        g.LoadGraphicPacks(program);
        ASSERT_EQ(g.GetPng(QStringLiteral("other"), QStringLiteral("b")).pixelColor(1, 1), QColor(Qt::red)) << round;
        ASSERT_EQ(g.objectCount, 2) << round;
    }
    EXPECT_TRUE(messages.isEmpty());
}

// Lookups run inside server command handlers: a missing picture stops nothing. It is drawn as a
// placeholder and named once in the system window, an icon as much as a PNG.
TEST_F(GraphicPacks, MissingPicturesGetOnePlaceholderAndOneSystemLine)
{
    hvGraphics g;
    // There is no Graphics folder here, so every lookup below is for a missing picture, and
    // loading without packs must itself stay silent.
    g.LoadGraphicPacks(program);
    const QImage& a = g.GetPng(QStringLiteral("Other"), QStringLiteral("Nothing"));
    const QImage& b = g.GetPng(QStringLiteral("other"), QStringLiteral("nothing"));
    // The second lookup, in another case, returns the placeholder stored by the first. That is
    // also why each name is reported only once.
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a.size(), QSize(32, 32));
    EXPECT_EQ(a, hvGraphics::MissingPicture());
    const QImage& icon = g.GetIcon(QStringLiteral("Channels"), QStringLiteral("FileDownload"));
    EXPECT_EQ(icon, hvGraphics::MissingPicture());
    EXPECT_EQ(&icon, &g.GetIcon(QStringLiteral("channels"), QStringLiteral("filedownload")));
    // Nothing is shown or ended while the lookups' caller still runs.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(Application.Terminated());
    // The line is not there yet: it is put off until the event loop runs, so the lookup's caller
    // finishes first.
    EXPECT_EQ(testpeer::SystemLines().Count(QStringLiteral(";sys")), 0);
    QCoreApplication::processEvents();
    // One line per picture, although each was asked for twice, in the order of the first lookups
    // and with names in lower case.
    EXPECT_EQ(testpeer::SystemLines().Texts(QStringLiteral(";sys")),
              (QStringList{QStringLiteral("Graphics file not found: other\\nothing"),
                           QStringLiteral("Graphics file not found: channels\\filedownload")}));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(Application.Terminated());
}

// The placeholder is drawn, not blank: it shows where a picture is missing.
TEST_F(GraphicPacks, ThePlaceholderIsAVisibleMark)
{
    const QImage mark = hvGraphics::MissingPicture();
    ASSERT_EQ(mark.size(), QSize(32, 32));
    // A blank picture would give one colour. At least three means that there is a drawing on the
    // background.
    QSet<QRgb> colours;
    for (int y = 0; y < mark.height(); ++y)
        for (int x = 0; x < mark.width(); ++x)
            colours.insert(mark.pixel(x, y));
    EXPECT_GE(colours.size(), 3);
    EXPECT_NE(mark.pixelColor(16, 16), mark.pixelColor(4, 16));  // the cross in the middle of the frame
}

TEST_F(GraphicPacks, ShippedPacksHoldEveryPictureTheProgramAsksFor)
{
    hvGraphics g;
    // Reads the packs of the real program folder, not of the temporary one. This test checks the
    // shipped files against the names listed below.
    g.LoadGraphicPacks(testenv::programFolder());
    // One row per pack and kind. A pack with pictures of several kinds has several rows, because
    // the kind decides which getter is called.
    struct Want {
        const char* pack;
        int kind;
        QStringList names;
    };
    // Seven names for the first state, five for the second and three each for the third and
    // fourth, 18 in all.
    QStringList tray;
    for (int i = 1; i <= 7; ++i)
        tray << QStringLiteral("State1_%1").arg(i);
    for (int i = 1; i <= 5; ++i)
        tray << QStringLiteral("State2_%1").arg(i);
    for (int i = 1; i <= 3; ++i)
        tray << QStringLiteral("State3_%1").arg(i) << QStringLiteral("State4_%1").arg(i);
    // Three sizes with seven states each, from 16_0 to 32_6, 21 names in all.
    QStringList states;
    for (const char* s : {"16", "24", "32"})
        for (int i = 0; i <= 6; ++i)
            states << QStringLiteral("%1_%2").arg(QLatin1String(s)).arg(i);
    // U+0421 is the Cyrillic capital that looks like a Latin C. The close button names in the
    // RemoteControl pack begin with it, and a name typed with the Latin letter would not match, so
    // it is spelled out by its code.
    const QString es(QChar(0x0421));
    const Want wants[] = {
        {"UserList", 4, {"Male16", "Male24", "Male32", "Female16", "Female24", "Female32", "User16", "User24", "User32", "UserHidden16",
                         "UserHidden24", "UserHidden32", "Group16", "Group24", "Group32", "pm_SendMessage", "pm_SendFile", "pm_VideoCall", "pm_Desktop"}},
        {"StateIcons", 4, states},
        {"TrayIcons", 4, tray},
        {"GroupsConfigure", 4, {"NewGroup", "NewUser", "Delete", "Up", "Down", "NewGroup_disabled", "NewUser_disabled", "Delete_disabled",
                                "Up_disabled", "Down_disabled"}},
        {"Channels", 4, {"FileDownload", "FilePlay", "FileSave", "FileShowInFolder", "History"}},
        {"Other", 4, {"FileDownload32", "FileExecute32", "FileOpenFolder32", "FileSave32"}},
        {"Other", 3, {"PictureScaleWatermark", "DesktopStreamCursor"}},
        {"VideoConference", 4, {"AcceptCall", "AudioStart", "AudioStop", "ChangeCamera", "DesktopStart", "DesktopStop", "FullScreen",
                                "Settings", "VideoStart", "VideoStop", "Disconnect", "Devices", "SpeakerStart", "SpeakerStop"}},
        {"VideoConference", 2, {"NoCam"}},
        {"VideoConference", 3, {"SpeakerBackground", "UserIcon", "UserListAudioStatus"}},
        {"UserIcons", 3, {"Male", "Female", "User", "Group"}},
        {"SendMessage", 3, {"AttachFile_normal", "AttachFile_over", "AttachFile_pressed", "Importance_normal", "Importance_over",
                            "Importance_pressed", "InsertSmile_normal", "InsertSmile_over", "InsertSmile_pressed"}},
        {"BulletinBoard", 3, {"Delete", "Edit"}},
        // The administration panel's list buttons.
        {"ListButtons", 4, {"Add", "Delete", "Edit", "Up", "Down", "Play", "Add_disabled", "Delete_disabled", "Edit_disabled",
                            "Up_disabled", "Down_disabled", "Play_disabled"}},
        {"RemoteControl", 3, {"ConfigureButton_normal", "ConfigureButton_over", "ConfigureButton_pressed", "WindowButton_normal",
                              "WindowButton_over", "WindowButton_pressed", es + "loseButton_normal", es + "loseButton_over",
                              es + "loseButton_pressed", "RequestIcon"}},
    };
    for (const Want& w : wants) {
        for (const QString& name : w.names) {
            const QString pack = QLatin1String(w.pack);
            // Kind 4 goes to the icons, 3 to the PNGs and the remaining kind 2 to the bitmaps.
            const QImage& img = w.kind == 4 ? g.GetIcon(pack, name) : w.kind == 3 ? g.GetPng(pack, name) : g.GetBitmap(pack, name);
            EXPECT_FALSE(img.isNull()) << w.pack << " " << name.toStdString();
            // The null check alone is not enough, because a missing picture comes back as the
            // placeholder, which is not null.
            EXPECT_NE(img, hvGraphics::MissingPicture()) << w.pack << " " << name.toStdString();
        }
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    // Reports of missing pictures wait for the event loop, so it has to run before the count of
    // system lines means anything.
    QCoreApplication::processEvents();
    EXPECT_EQ(testpeer::SystemLines().Count(QStringLiteral(";sys")), 0)
        << testpeer::SystemLines().Texts(QStringLiteral(";sys")).join(QLatin1Char('\n')).toStdString();
}

}  // namespace

// The composer's own emoticon panel over a small pack: the smilies button opens it, a click on a
// picture puts the emoticon's code at the editor's caret, tabs, favourites through the right-click
// menu, the hint, and the pack's download offer.
#include "tests/messages/ComposerFixture.h"

#include <QMenu>
#include <stdexcept>

#include "client/chat/files/SmiliesPack.h"
#include "client/foundation/pictures/PictureCodec.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/shell/SkinImage.h"
#include "client/parts/TestSeams.h"
#include "richview/RichView.h"

#include <QScrollBar>
#include "client/parts/ChatLines.h"
#include "client/protocol/ConnectionPart.h"
#include "client/accounts/hvAccounts.h"
#include "client/chat/ChatPart.h"
#include "client/chat/ChatStores.h"
#include "client/chat/SmiliesPanel.h"
#include "tests/support/SystemLinesHeard.h"
#include "client/mainform/FoundationPart.h"

namespace {

// A flat 12 by 12 picture is encoded to real JPEG bytes, so each pack entry holds data that can be
// decoded and laid out like any other picture.
QByteArray ComposerSmilieJpeg(QRgb colour)
{
    QImage image(12, 12, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray out;
    EncodeBitmapToJpeg(image, out, 90);
    return out;
}

// Where an item of a view is drawn, found by the view's own hit test.
QPoint ComposerSmiliePoint(RichView* view, int item)
{
    // The view is probed row by row in steps of two pixels, fine enough that a 12 pixel picture
    // can't slip between them. The first hit lies at the item's upper left edge, so the result
    // moves two pixels further in.
    for (int y = 0; y < view->viewport()->height(); y += 2)
        for (int x = 0; x < view->viewport()->width(); x += 2)
            if (view->HitTest(QPoint(x, y)).item == item)
                return QPoint(x + 2, y + 2);
    // An item that is not drawn gives (-1, -1); callers check x before clicking.
    return QPoint(-1, -1);
}

}  // namespace

// Smilies is a global that outlives the single test, so SetUp fills it with a known pack and
// TearDown empties it again. Tests that change groups, sizes or favourites rely on that reset.
class ComposerSmilies : public ComposerTest {
protected:
    void SetUp() override {
        ComposerTest::SetUp();
        // The tests compare plain pixel numbers, such as tab widths of 33 and 34, so the scale is
        // pinned to one.
        client->foundationPart().ScreenScale = 1.0;
        // The old folder has to be kept before the next line overwrites it. Favourites are then
        // written under the temporary folder, where the tests read the file back.
        savedDataFolder = Smilies.DataFolder;
        Smilies.DataFolder = packFolder.path() + QLatin1Char('/');
        QDir().mkpath(packFolder.path() + "/Config");
        // In state 3 the panel shows pictures. The download tests set 1 to get the offer and
        // expect 2 once the download has been asked for.
        Smilies.State = 3;
        Smilies.Width = 100;
        Smilies.Height = 60;
        Smilies.Favourites.clear();
        Smilies.CurrentGroupName.clear();
        // An emoticon's group number is its index in this list, so 1 means Faces and 3 means Food.
        // The entry at 0 gets no tab of its own, and the composer uses number 0 for the
        // favourites.
        Smilies.Groups = {{QStringLiteral("hidden")}, {QStringLiteral("Faces")}, {QStringLiteral("Animals")},
                          {QStringLiteral("Food")}};
        Smilies.Smilies.clear();
        Add(":)", 1, qRgb(250, 200, 0));
        Add(":(", 1, qRgb(0, 0, 250));
        Add(":cat:", 2, qRgb(120, 80, 40));
        Add("|pie|", 3, qRgb(200, 100, 100));
        ++Smilies.Generation;
        // The count depends on Groups, so it has to be taken again whenever a test replaces that
        // list.
        Smilies.CountVisibleGroups();
        // The composer opens with the text "ab", which the caret tests build on.
        ASSERT_TRUE(fSendMessages->StartMessage(PackRecipientList({"ann"}), QStringLiteral("ab"), QByteArray()));
    }
    void TearDown() override {
        Smilies.State = 0;
        Smilies.Groups.clear();
        Smilies.Smilies.clear();
        Smilies.Favourites.clear();
        Smilies.CurrentGroupName.clear();
        Smilies.ExpectedSize = 0;
        Smilies.PackData.clear();
        // This runs before packFolder is destroyed with the fixture, so the global never keeps the
        // path of a deleted folder.
        Smilies.DataFolder = savedDataFolder;
        ComposerTest::TearDown();
    }
    // Emoticons are appended in call order, and the expected picture lists depend on that order.
    static void Add(const char* code, int group, QRgb colour) {
        hvSmilies::sSmilie s;
        s.code = QString::fromLatin1(code);
        s.group = quint8(group);
        s.type = 1;
        s.picture = ComposerSmilieJpeg(colour);
        Smilies.Smilies.push_back(s);
    }
    TfSendMessages& w() { return *fSendMessages; }
    // Reads the codes back from the view itself, in the order shown. Items that are not clickable
    // pictures are skipped, so the result tells which group is on display.
    QStringList Pictures() const {
        QStringList codes;
        RichView* v = fSendMessages->rvSmilies;
        for (int i = 0; i < v->ItemCount(); ++i)
            if (v->GetItemType(i) == RVItemType::HotPicture) codes << v->GetItemText(i);
        return codes;
    }
    // Item numbers change when the view is rebuilt, so look them up right before use instead of
    // keeping them.
    int ItemOf(const QString& code) const {
        RichView* v = fSendMessages->rvSmilies;
        for (int i = 0; i < v->ItemCount(); ++i)
            if (v->GetItemText(i) == code) return i;
        return -1;
    }
    // Tabs are found by object name and missing numbers are skipped, so a position in the result
    // is not a group number. Without favourites, position 2 holds the tab of group 3; with them,
    // position 0 is the favourites and the others move up by one.
    QList<SkinImage*> Tabs() const {
        QList<SkinImage*> out;
        for (int t = 0; t < 11; ++t)
            if (auto* tab = fSendMessages->pSmilies->findChild<SkinImage*>(QStringLiteral("ComposerSmiliesTab%1").arg(t)))
                out << tab;
        return out;
    }
    // Without a skin the tab row has no height and the view lies over it, so the tab's own
    // click handler stands in for the mouse.
    static void ClickTab(SkinImage* tab) {
        // A failed ASSERT leaves this helper but not the calling test, which carries on with the
        // failure recorded.
        ASSERT_TRUE(tab->OnClick);
        tab->OnClick(tab);
    }
    void OpenWithButton() {
        QTest::mouseClick(w().imInsertSmileNormal, Qt::LeftButton, {}, QPoint(2, 2));
    }
    // A right click on an emoticon, then one of the menu's items.
    void MenuOn(const QString& code, const char* action) {
        const int item = ItemOf(code);
        ASSERT_GE(item, 0) << code.toStdString();
        // The signal is emitted by hand with the item number, so no position on screen has to be
        // found.
        emit w().rvSmilies->RVMouseDown(Qt::RightButton, QPoint(), item, 0);
        QAction* a = w().pmSmilie->findChild<QAction*>(QLatin1String(action));
        // findChild sees only actions owned by the menu, while actions() also lists those added to
        // it but owned elsewhere.
        if (!a)
            for (QAction* candidate : w().pmSmilie->actions())
                if (candidate->objectName() == QLatin1String(action)) a = candidate;
        ASSERT_NE(a, nullptr) << action;
        // A user can't pick a greyed item, so a disabled action counts as a failure here.
        ASSERT_TRUE(a->isEnabled()) << action;
        w().pmSmilie->hide();
        a->trigger();
    }
    QTemporaryDir packFolder;
    QString savedDataFolder;
};

TEST_F(ComposerSmilies, AClickedEmoticonLandsAtTheEditorsCaretAndClosesThePanel) {
    w().rvSendMes->SetCaret(0, 1);   // between "a" and "b"
    OpenWithButton();
    ASSERT_FALSE(w().pSmilies->isHidden());
    EXPECT_EQ(Pictures(), QStringList({":)", ":("}));
    // The hit test needs a laid out view, so the point can be found only after the panel is open.
    const QPoint at = ComposerSmiliePoint(w().rvSmilies, ItemOf(":("));
    ASSERT_GE(at.x(), 0);
    QTest::mouseClick(w().rvSmilies->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(w().rvSendMes->GetPlainText(), QStringLiteral("a:(b"));
    EXPECT_TRUE(w().pSmilies->isHidden());
    EXPECT_TRUE(w().btSend->isEnabled());
}

TEST_F(ComposerSmilies, TheButtonTogglesThePanelAtTheInputsBottomLeftCorner) {
    OpenWithButton();
    ASSERT_FALSE(w().pSmilies->isHidden());
    const QPoint corner = w().pInput->mapTo(w().Panel1, QPoint(0, w().pInput->height()));
    EXPECT_EQ(w().pSmilies->x(), corner.x());
    EXPECT_EQ(w().pSmilies->y() + w().pSmilies->height(), corner.y());
    OpenWithButton();
    EXPECT_TRUE(w().pSmilies->isHidden());
}

TEST_F(ComposerSmilies, ThreeGroupsShareTheViewsWidthAndAClickedTabShowsItsGroup) {
    w().ShowSmiliesPanel(true);
    const QList<SkinImage*> tabs = Tabs();
    ASSERT_EQ(tabs.size(), 3);
    // The width of 100 is split three ways: 100 / 3 gives 33, and the last tab takes the remaining
    // pixel, 33 + 33 + 34.
    EXPECT_EQ(tabs[0]->width(), 33);
    EXPECT_EQ(tabs[1]->width(), 33);
    EXPECT_EQ(tabs[2]->width(), 34);
    EXPECT_EQ(tabs[1]->x(), tabs[0]->x() + 33);
    EXPECT_EQ(tabs[2]->Tag, 3);
    ClickTab(tabs[2]);
    EXPECT_EQ(Pictures(), QStringList({"|pie|"}));
    EXPECT_EQ(w().ShownSmiliesGroup, 3);
    // Reopening shows the group used last; the main window's panel shares the remembered name.
    w().ShowSmiliesPanel(false);
    w().ShowSmiliesPanel(true);
    EXPECT_EQ(Pictures(), QStringList({"|pie|"}));
    EXPECT_EQ(Smilies.CurrentGroupName, QStringLiteral("Food"));
}

TEST_F(ComposerSmilies, OneVisibleGroupHasNoTabsAndThePicturesStartUnderTheFrame) {
    Smilies.Groups = {{QStringLiteral("HIDDEN")}, {QStringLiteral("Faces")}};
    // The first two entries are both in group 1; the other two belong to groups that the new list
    // no longer has.
    Smilies.Smilies.resize(2);
    Smilies.CountVisibleGroups();
    w().ShowSmiliesPanel(true);
    EXPECT_TRUE(Tabs().isEmpty());
    EXPECT_EQ(w().rvSmilies->y(), 0) << "no frame is loaded, so its top piece has no height";
    EXPECT_EQ(Pictures(), QStringList({":)", ":("}));
}

TEST_F(ComposerSmilies, TheFirstFavouriteAddsItsTabAndTheLastOneShownTakesItAway) {
    w().ShowSmiliesPanel(true);
    ASSERT_EQ(Tabs().size(), 3);
    MenuOn(":)", "miAddSmilieToFavorites");
    EXPECT_EQ(Smilies.Favourites, QStringList({":)"}));
    ASSERT_EQ(Tabs().size(), 4) << "the favourites got their tab";
    EXPECT_EQ(Pictures(), QStringList({":)", ":("})) << "the shown group stays";
    // The file is UTF-16 little endian: two bytes of byte order mark, four for the code and four
    // for the line end, ten in all. The length is passed explicitly because the text contains zero
    // bytes.
    EXPECT_EQ(msgtest::FileBytes(packFolder.path() + "/Config/FavoriteSmilies.txt"),
              QByteArray("\xFF\xFE:\0)\0\r\0\n\0", 10));
    ClickTab(Tabs()[0]);
    EXPECT_EQ(Pictures(), QStringList({":)"}));
    // The menu offers only what applies: a favourite can be removed, not added again.
    emit w().rvSmilies->RVMouseDown(Qt::RightButton, QPoint(), ItemOf(":)"), 0);
    w().pmSmilie->hide();
    // Position 1 in the menu adds a favourite and position 2 removes it.
    EXPECT_FALSE(w().pmSmilie->actions()[1]->isEnabled());
    EXPECT_TRUE(w().pmSmilie->actions()[2]->isEnabled());
    MenuOn(":)", "miDeleteFromFavorites");
    EXPECT_TRUE(Smilies.Favourites.isEmpty());
    EXPECT_EQ(Tabs().size(), 3) << "rebuilt without the favourites";
    // The favourites file follows each change: empty again now.
    EXPECT_EQ(msgtest::FileBytes(packFolder.path() + "/Config/FavoriteSmilies.txt"), QByteArray("\xFF\xFE", 2));
}

TEST_F(ComposerSmilies, TheMenusInsertPutsTheCodeIntoTheEditor) {
    // Offset 2 in the last item is the end of "ab", so the code is expected after both letters.
    w().rvSendMes->SetCaret(w().rvSendMes->ItemCount() - 1, 2);
    w().ShowSmiliesPanel(true);
    MenuOn(":(", "miInsertSmilie");
    EXPECT_EQ(w().rvSendMes->GetPlainText(), QStringLiteral("ab:("));
    EXPECT_TRUE(w().pSmilies->isHidden());
}

TEST_F(ComposerSmilies, AnEmoticonsHintShowsSlashesForBars) {
    w().ShowSmiliesPanel(true);
    ClickTab(Tabs()[2]);
    ASSERT_TRUE(w().rvSmilies->OnItemHint);
    EXPECT_EQ(w().rvSmilies->OnItemHint(ItemOf("|pie|")), QStringLiteral("/pie/"));
}

TEST_F(ComposerSmilies, APackToDownloadIsOfferedInKbAndAClickAsksForItFromTheStart) {
    Smilies.State = 1;
    Smilies.ExpectedSize = 153600;
    w().ShowSmiliesPanel(true);
    RichView* view = w().rvSmilies;
    ASSERT_EQ(view->ItemCount(), 1);
    // 153600 / 1024 = 150, the size put into the language text.
    EXPECT_EQ(view->GetItemText(0), Lang(client, "System", 27).replace("%SIZE%", "150 Kb"));
    // Counted beforehand so that packets sent earlier don't matter.
    const size_t before = SentWith(216).size();
    emit view->Jump(0);
    ASSERT_EQ(SentWith(216).size(), before + 1);
    // The payload is the offset to start from, zero for a fresh download.
    EXPECT_EQ(SentWith(216).back().second, IntToBin(0));
    EXPECT_EQ(Smilies.State, 2);
    ASSERT_EQ(w().rvSmilies->ItemCount(), 1);
    EXPECT_EQ(w().rvSmilies->GetItemText(0), QStringLiteral("0%"));
}

// The main window's download timer starting the download shows its progress in the composer too.
TEST_F(ComposerSmilies, ADownloadStartedByTheTimerShowsInTheComposersPanel) {
    Smilies.State = 1;
    Smilies.ExpectedSize = 153600;
    w().ShowSmiliesPanel(true);
    ASSERT_EQ(w().rvSmilies->ItemCount(), 1);
    // Proves the offer is still showing, so the later "0%" can come only from the timer's run.
    ASSERT_NE(w().rvSmilies->GetItemText(0), QStringLiteral("0%"));
    const QString login = Accounts.CurrentLogin;
    Accounts.CurrentLogin = QStringLiteral("me");
    client->connectionPart().Connected = true;
    // The download is armed first so that the next call finds it due.
    SmiliesPanel.ArmDownload(client->chatPart().links());
    client->chatLines().RunDueSmiliesDownload();
    // The login is global too, so it is put back before the checks.
    Accounts.CurrentLogin = login;
    EXPECT_EQ(Smilies.State, 2);
    ASSERT_EQ(w().rvSmilies->ItemCount(), 1);
    EXPECT_EQ(w().rvSmilies->GetItemText(0), QStringLiteral("0%"));
}

// Removing one of several favourites while the favourites are shown rebuilds the view without it.
TEST_F(ComposerSmilies, RemovingAFavouriteWhileTheFavouritesAreShownTakesItOffTheView) {
    w().ShowSmiliesPanel(true);
    // Two favourites are needed, so that removing one leaves the favourites group with something
    // to show.
    MenuOn(":)", "miAddSmilieToFavorites");
    MenuOn(":(", "miAddSmilieToFavorites");
    ASSERT_EQ(Tabs().size(), 4);
    ClickTab(Tabs()[0]);
    ASSERT_EQ(w().ShownSmiliesGroup, 0);
    ASSERT_EQ(Pictures(), QStringList({":)", ":("}));
    MenuOn(":)", "miDeleteFromFavorites");
    EXPECT_EQ(Pictures(), QStringList({":("}));
}

// The pictures are laid out without the scroll bar; it shows when they reach within two pixels
// of the view's bottom.
TEST_F(ComposerSmilies, TheScrollBarShowsOnlyWhenThePicturesComeWithinTwoPixelsOfTheBottom) {
    OpenWithButton();
    // A child widget reports itself visible only while its parents are, so the scroll bar checks
    // mean nothing with the panel closed.
    ASSERT_TRUE(w().pSmilies->isVisible());
    const int document = w().rvSmilies->DocumentHeight();
    ASSERT_GT(document, 0);
    const struct {
        int height;
        // For a document 16 pixels high, views of 17 and 18 would get the bar and one of 19 would
        // not.
        bool bar;
    } cases[] = {{document + 1, true}, {document + 2, true}, {document + 3, false}, {60, false}};
    for (const auto& k : cases) {
        Smilies.Height = k.height;
        w().BuildSmiliesPanel();
        ASSERT_EQ(w().rvSmilies->height(), k.height);
        EXPECT_EQ(w().rvSmilies->verticalScrollBar()->isVisible(), k.bar) << k.height;
        EXPECT_EQ(w().rvSmilies->DocumentHeight(), document) << "the same pictures, laid out again";
    }
    // The favourites (group 0) follow the same rule: a bar left from a crowded group goes when
    // they fit.
    Smilies.Favourites = {QStringLiteral(":cat:")};
    // First a view too tight for its pictures is built, to bring the bar up. The view is then
    // enlarged without a rebuild, so it is ShowSmiliesGroup that has to take the bar away.
    Smilies.Height = document + 1;
    w().BuildSmiliesPanel();
    ASSERT_TRUE(w().rvSmilies->verticalScrollBar()->isVisible());
    w().rvSmilies->resize(w().rvSmilies->width(), 60);
    w().ShowSmiliesGroup(0);
    ASSERT_EQ(w().ShownSmiliesGroup, 0);
    EXPECT_FALSE(w().rvSmilies->verticalScrollBar()->isVisible());
}

TEST_F(ComposerSmilies, AFaultWhileBuildingThePanelIsReportedAsModuleForty) {
    // The hook throws at step 0 of the panel's build, and the report is expected to carry the
    // module and that step as "40 (0)".
    testseams::SetModuleStepSeam([](ErrorModule module, int code) {
        if (module == ErrorModule::EmoticonPanel && code == 0)
            throw std::runtime_error("broken skin");
    });
    w().BuildSmiliesPanel();
    // The hook is global and would also break the second build below, so it is removed first.
    testseams::SetModuleStepSeam({});
    const QStringList lines = testpeer::SystemLines().Texts(QStringLiteral(";sys"));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("Error in module 40 (0)"))) << lines.last().toStdString();
    // The next build goes through.
    w().BuildSmiliesPanel();
    // An unchanged number of lines shows that the second build reported no error.
    EXPECT_EQ(testpeer::SystemLines().Texts(QStringLiteral(";sys")).size(), lines.size());
}

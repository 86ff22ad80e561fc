// The main window's emoticon panel over a small pack: tabs, pictures, inserting codes,
// favourites, and the pack's download offer and progress.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QBuffer>
#include <QtTest/QTest>
#include <QTemporaryDir>

#include "client/accounts/hvAccounts.h"
#include "client/chat/ChatStores.h"
#include "client/chat/SmiliesPanel.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/pictures/PictureCodec.h"
#include "client/mainform/TfChatClient.h"
#include "client/mainform/ShellMenuPart.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/shell/SkinImage.h"
#include "client/shell/hvBorders.h"
#include "client/shell/hvBtSmilies.h"
#include "richview/RVStyle.h"
#include "richview/RichView.h"
#include "client/parts/ChatLines.h"
#include "client/mainform/FoundationPart.h"
#include "client/language/LanguagePart.h"
#include "client/protocol/ConnectionPart.h"
#include "richview/RichViewEdit.h"
#include "client/model/hvChatUsers.h"
#include "platform/TickCount.h"
#include "client/accounts/LoginPart.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/parts/ChatSurface.h"

namespace {

QByteArray SmallJpeg(QRgb colour)
{
    QImage image(12, 12, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray out;
    EncodeBitmapToJpeg(image, out, 90);
    return out;
}

struct SmiliesPanelTest : ::testing::Test {
    TfChatClient* c = nullptr;
    std::vector<std::pair<int, QByteArray>> sent;
    QTemporaryDir data;
    RVStyle style;
    RichViewEdit* input = nullptr;

    void SetUp() override {
        c = new TfChatClient();
        c->connectionPart().Connected = true;
        c->foundationPart().ScreenScale = 1.0;
        c->connectionPart().PacketCapture = [this](int command, const QByteArray& payload) { sent.emplace_back(command, payload); };
        QByteArray lng = QByteArray(30, '=') + "System=====\r\n";
        for (int i = 0; i < 40; ++i) lng += "System#" + QByteArray::number(i) + " %SIZE%\r\n";
        c->languagePart().LanguageFile.LoadFromBytes(lng);
        Accounts.CurrentLogin = QStringLiteral("me");
        input = new RichViewEdit(c);
        input->SetStyle(&style);
        SmiliesPanel.Input = input;
        SmiliesPanel.ChatArea = input;
        Smilies.DataFolder = data.path() + QLatin1Char('/');
        Smilies.State = 3;
        Smilies.Width = 100;
        Smilies.Height = 60;
        Smilies.Favourites.clear();
        Smilies.CurrentGroupName.clear();
        Smilies.Groups = {{QStringLiteral("hidden")}, {QStringLiteral("Faces")}, {QStringLiteral("Animals")},
                          {QStringLiteral("Food")}};
        Smilies.Smilies.clear();
        auto add = [](const char* code, int group, QRgb colour) {
            hvSmilies::sSmilie s;
            s.code = QString::fromLatin1(code);
            s.group = quint8(group);
            s.type = 1;
            s.picture = SmallJpeg(colour);
            Smilies.Smilies.push_back(s);
        };
        add(":)", 1, qRgb(250, 200, 0));
        add(":(", 1, qRgb(0, 0, 250));
        add(":cat:", 2, qRgb(120, 80, 40));
        add(":pie:", 3, qRgb(200, 100, 100));
        // A new table, as parsing a pack makes: pictures made from the last one do not count.
        ++Smilies.Generation;
        Smilies.CountVisibleGroups();
    }
    void TearDown() override {
        SmiliesPanel.Input.clear();
        SmiliesPanel.ChatArea.clear();
        delete c;
        Smilies.State = 0;
        Smilies.Groups.clear();
        Smilies.Smilies.clear();
        Smilies.Favourites.clear();
        Smilies.CurrentGroupName.clear();
        Smilies.DataFolder.clear();
        Smilies.ExpectedSize = 0;
        Smilies.PackData.clear();
        Smilies.DueTick = 0;
        Accounts.CurrentLogin.clear();
    }

    QStringList Pictures() const {
        QStringList codes;
        RichView* v = SmiliesPanel.rvSmilies;
        for (int i = 0; v && i < v->ItemCount(); ++i)
            if (v->GetItemType(i) == RVItemType::HotPicture) codes << v->GetItemText(i);
        return codes;
    }
};

TEST_F(SmiliesPanelTest, ThreeGroupsShareTheViewsWidthAndTheFirstIsShown) {
    c->chatLines().ShowSmiliesPanel(true);
    ASSERT_TRUE(c->chatSurface().SmiliesPanelShown());
    ASSERT_TRUE(BtSmilies.tabs[0] && BtSmilies.tabs[1] && BtSmilies.tabs[2]);
    EXPECT_EQ(BtSmilies.tabs[3], nullptr);
    EXPECT_EQ(BtSmilies.tabs[0]->width(), 33);
    EXPECT_EQ(BtSmilies.tabs[1]->width(), 33);
    EXPECT_EQ(BtSmilies.tabs[2]->width(), 34);
    EXPECT_EQ(BtSmilies.tabs[1]->x(), BtSmilies.tabs[0]->x() + 33);
    EXPECT_EQ(SmiliesPanel.rvSmilies->width(), 100);
    EXPECT_EQ(SmiliesPanel.rvSmilies->height(), 60);
    // Group 0 is hidden while there are no favourites: the panel opens on "Faces".
    EXPECT_EQ(Pictures(), QStringList({":)", ":("}));
    EXPECT_EQ(BtSmilies.tabStates[0], 3);

    // Another tab shows its group; the active one does nothing.
    SmiliesPanel.TabClick(*c, 2);
    EXPECT_EQ(Pictures(), QStringList({":pie:"}));
    EXPECT_EQ(BtSmilies.tabStates[2], 3);
    EXPECT_EQ(BtSmilies.tabStates[0], 0);
    SmiliesPanel.rvSmilies->Clear();
    SmiliesPanel.TabClick(*c, 2);
    EXPECT_TRUE(Pictures().isEmpty());
    // The panel reopens on the group used last.
    c->chatLines().ShowSmiliesPanel(false);
    c->chatLines().ShowSmiliesPanel(true);
    EXPECT_EQ(Pictures(), QStringList({":pie:"}));
}

// The group tabs are page tabs to assistive technology, named by their groups, the shown group's
// tab the selected one; pressing one through it shows its group as a click does.
TEST_F(SmiliesPanelTest, TheGroupTabsArePageTabsNamedByTheirGroups) {
    // A skin's tab pictures, 16 pixels high, so the tabs have a height to be clicked in.
    hvBtSmilies::sBtSmiliesState saved[4];
    for (int l = 0; l < 4; ++l) {
        saved[l] = BtSmilies.looks[l];
        BtSmilies.looks[l].center = QImage(4, 16, QImage::Format_ARGB32);
        BtSmilies.looks[l].center.fill(Qt::lightGray);
    }
    struct Restore {
        hvBtSmilies::sBtSmiliesState* saved;
        ~Restore() { for (int l = 0; l < 4; ++l) BtSmilies.looks[l] = saved[l]; }
    } restore{saved};
    c->chatLines().ShowSmiliesPanel(true);
    ASSERT_TRUE(BtSmilies.tabs[0] && BtSmilies.tabs[1] && BtSmilies.tabs[2]);
    const QStringList groups{QStringLiteral("Faces"), QStringLiteral("Animals"), QStringLiteral("Food")};
    for (int t = 0; t < 3; ++t) {
        QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(BtSmilies.tabs[t]);
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->role(), QAccessible::PageTab);
        EXPECT_EQ(tab->text(QAccessible::Name), groups[t]);
        EXPECT_EQ(tab->state().selected, t == 0) << t;
        EXPECT_EQ(tab->state().checked, t == 0) << t;   // a reader says "checked" of the current tab only
    }
    QAccessibleInterface* food = QAccessible::queryAccessibleInterface(BtSmilies.tabs[2]);
    ASSERT_NE(food->actionInterface(), nullptr);
    ASSERT_TRUE(food->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    food->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(Pictures(), QStringList({":pie:"}));
    EXPECT_TRUE(food->state().selected);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(BtSmilies.tabs[0])->state().selected);
}

// Escape in the open panel closes the panel and gives the input the focus back; the main window,
// which Escape closes otherwise, stays.
TEST_F(SmiliesPanelTest, EscapeClosesThePanelAndNotTheMainWindow) {
    c->shellMenuPart().BuildMainMenu();   // as the start-up does: the main window's keys work from then on
    testseams::SetForegroundSeam([] { return true; });
    c->resize(400, 300);
    c->show();
    c->chatLines().ShowSmiliesPanel(true);
    ASSERT_TRUE(c->chatSurface().SmiliesPanelShown());
    QTest::keyClick(SmiliesPanel.rvSmilies, Qt::Key_Escape);
    EXPECT_FALSE(c->chatSurface().SmiliesPanelShown());
    EXPECT_TRUE(c->isVisible());
    EXPECT_FALSE(c->isMinimized());
    EXPECT_TRUE(input->hasFocus() || QApplication::focusWidget() == input || !c->isActiveWindow());
    testseams::SetForegroundSeam(nullptr);
}

TEST_F(SmiliesPanelTest, OneVisibleGroupHasNoTabs) {
    Smilies.Groups = {{QStringLiteral("hidden")}, {QStringLiteral("Faces")}};
    Smilies.Smilies.resize(2);
    c->chatLines().ShowSmiliesPanel(true);
    EXPECT_EQ(BtSmilies.tabs[0], nullptr);
    EXPECT_EQ(SmiliesPanel.rvSmilies->y(), SmiliesPanelBorders.topHeight);
    EXPECT_EQ(Pictures(), QStringList({":)", ":("}));
}

TEST_F(SmiliesPanelTest, APictureClickInsertsItsCodeAndClosesThePanel) {
    c->chatLines().ShowSmiliesPanel(true);
    RichView* view = SmiliesPanel.rvSmilies;
    int second = -1;
    for (int i = 0; i < view->ItemCount(); ++i)
        if (view->GetItemText(i) == QLatin1String(":(")) second = i;
    ASSERT_GE(second, 0);
    emit view->Jump(second);
    EXPECT_EQ(input->GetPlainText(), QStringLiteral(":("));
    EXPECT_FALSE(c->chatSurface().SmiliesPanelShown());
}

TEST_F(SmiliesPanelTest, FavouritesGetTheirOwnTab) {
    c->chatLines().ShowSmiliesPanel(true);
    SmiliesPanel.MenuTag = 2;   // ":cat:"
    SmiliesPanel.AddToFavouritesClick(*c);
    EXPECT_EQ(Smilies.Favourites, QStringList({":cat:"}));
    EXPECT_NE(Smilies.Groups[0].name, QStringLiteral("hidden"));
    ASSERT_TRUE(BtSmilies.tabs[3]);
    // The shown group stays the one chosen before.
    EXPECT_EQ(Pictures(), QStringList({":)", ":("}));
    SmiliesPanel.TabClick(*c, 0);
    EXPECT_EQ(Pictures(), QStringList({":cat:"}));
    SmiliesPanel.MenuTag = 2;
    SmiliesPanel.DeleteFromFavouritesClick(*c);
    EXPECT_TRUE(Smilies.Favourites.isEmpty());
    EXPECT_EQ(BtSmilies.tabs[3], nullptr);
}

TEST_F(SmiliesPanelTest, APackToDownloadIsOfferedThenShowsItsProgress) {
    Smilies.State = 1;
    Smilies.ExpectedSize = 20480;
    c->chatLines().ShowSmiliesPanel(true);
    RichView* view = SmiliesPanel.rvSmilies;
    ASSERT_EQ(view->ItemCount(), 1);
    EXPECT_EQ(view->GetItemText(0), QStringLiteral("System#27 20 KB"));
    emit view->Jump(0);
    EXPECT_EQ(Smilies.State, 2);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, 216);
    EXPECT_EQ(sent[0].second, IntToBin(0));
    ASSERT_EQ(view->ItemCount(), 1);
    EXPECT_EQ(view->GetItemText(0), QStringLiteral("0%"));
    Smilies.PackData = QByteArray(10240, 'x');
    SmiliesPanel.Refresh(*c);
    EXPECT_EQ(SmiliesPanel.rvSmilies->GetItemText(0), QStringLiteral("50%"));
}

TEST_F(SmiliesPanelTest, OpeningThePanelStartsAWaitingDownloadAtOnce) {
    Smilies.State = 1;
    Smilies.ExpectedSize = 1000;
    Smilies.DueTick = 0x7FFFFFF0;   // far away
    SmiliesPanel.ArmDownload(*c);
    c->chatLines().RunDueSmiliesDownload();
    EXPECT_EQ(Smilies.State, 2);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, 216);
    EXPECT_FALSE(SmiliesPanel.tmSmiliesDownload->isActive());
}

// A disconnect in the middle of a download: the pack waits for the next login, the panel that
// showed the percentage closes, and neither a waiting nor a running download goes on.
TEST_F(SmiliesPanelTest, TheSessionsEndStopsTheDownloadAndClosesThePanelsProgress) {
    Smilies.State = 1;
    Smilies.ExpectedSize = 20480;
    c->chatLines().ShowSmiliesPanel(true);
    emit SmiliesPanel.rvSmilies->Jump(0);
    ASSERT_EQ(Smilies.State, 2);
    Smilies.DueTick = 0x7FFFFFF0;
    SmiliesPanel.ArmDownload(*c);
    c->chatLines().SmiliesSessionEnded();
    EXPECT_EQ(Smilies.State, 0);
    EXPECT_FALSE(SmiliesPanel.tmSmiliesDownload->isActive());
    EXPECT_FALSE(c->chatSurface().SmiliesPanelShown());
    // The panel cannot be opened again until a login announces a pack.
    c->chatLines().ShowSmiliesPanel(true);
    EXPECT_FALSE(c->chatSurface().SmiliesPanelShown());
}

// A login announces its pack: a panel left open from before closes (it may show another pack).
TEST_F(SmiliesPanelTest, ALoginClosesAnOpenPanel) {
    c->foundationPart().DataFolder = data.path() + QLatin1Char('/');
    c->chatLines().ShowSmiliesPanel(true);
    ASSERT_TRUE(c->chatSurface().SmiliesPanelShown());
    Accounts.SetPendingLogin(QStringLiteral("me"), QByteArray(16, 'm'));
    const QByteArray body = ByteToBin(0x02) + PackStringA8(QByteArray()) + PackStringW8(QString()) + QByteArray(20, '\0');
    hvDataGet accepted;
    accepted.SetData(body);
    c->loginPart().HandleLoginAccepted(accepted);
    EXPECT_FALSE(c->chatSurface().SmiliesPanelShown());
    Accounts.Init();
}

// A login before its user list: the download of a new pack is spread by the size of the last
// list the client had (the session's end emptied the list itself), so not every client of a
// restarted server asks for the pack at once.
TEST_F(SmiliesPanelTest, ThePacksDownloadIsSpreadByTheLastListsSize) {
    quint32 now = 0x10000000;
    SetTickCountSource([&now] { return now; });
    QByteArray announcement(16, 'n');
    announcement += IntToBin(20480);
    struct Case {
        int lastCount;
        bool atOnce;
    };
    for (const Case& k : {Case{14, true}, Case{15, false}, Case{600, false}}) {
        SCOPED_TRACE(k.lastCount);
        ChatUsers.Clear();
        ChatUsers.LastKnownCount = k.lastCount;
        c->chatLines().SelectSmiliesPack(announcement);
        ASSERT_EQ(Smilies.State, 1);
        if (k.atOnce)
            EXPECT_EQ(Smilies.DueTick - now, 500u);
        else
            EXPECT_GE(Smilies.DueTick - now, 1000u);
    }
    ChatUsers.LastKnownCount = 0;
    SetTickCountSource(nullptr);
}

}  // namespace

namespace {

// Each rebuild keeps the panel's bottom-left corner on the chat area's, also when the panel
// grows by a tab row.
TEST_F(SmiliesPanelTest, RebuildsKeepThePanelOnTheChatAreasBottomLeftCorner) {
    Smilies.Groups = {{QStringLiteral("hidden")}, {QStringLiteral("Faces")}};
    Smilies.Smilies.resize(2);
    Smilies.CountVisibleGroups();
    input->setGeometry(20, 30, 300, 200);
    const int savedTabHeight = BtSmilies.tabHeight;
    BtSmilies.tabHeight = 18;
    c->chatLines().ShowSmiliesPanel(true);
    ASSERT_TRUE(c->chatSurface().SmiliesPanelShown());
    QWidget* panel = SmiliesPanel.rvSmilies->parentWidget();
    ASSERT_NE(panel, nullptr);
    auto bottomLeft = [&] { return panel->mapTo(c, QPoint(0, panel->height())); };
    EXPECT_EQ(bottomLeft(), QPoint(20, 230));
    const int before = panel->height();
    SmiliesPanel.MenuTag = 1;
    SmiliesPanel.AddToFavouritesClick(*c);
    ASSERT_TRUE(BtSmilies.tabs[0]);
    EXPECT_GT(panel->height(), before);
    EXPECT_EQ(bottomLeft(), QPoint(20, 230));
    SmiliesPanel.MenuTag = 1;
    SmiliesPanel.DeleteFromFavouritesClick(*c);
    EXPECT_EQ(panel->height(), before);
    EXPECT_EQ(bottomLeft(), QPoint(20, 230));
    BtSmilies.tabHeight = savedTabHeight;
}

// The panel shows GIF and JPEG emoticons; a picture of any other type stays out even when it
// would decode.
TEST_F(SmiliesPanelTest, OnlyGifAndJpegPicturesAreShown) {
    static const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                                        0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00,
                                        0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    QByteArray png;
    {
        QImage image(12, 12, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    struct Extra { const char* code; quint8 type; QByteArray picture; };
    for (const Extra& e : {Extra{":gif:", 0, QByteArray(reinterpret_cast<const char*>(gif), sizeof gif)},
                           Extra{":png:", 3, png}, Extra{":bmp:", 2, png}}) {
        hvSmilies::sSmilie s;
        s.code = QString::fromLatin1(e.code);
        s.group = 1;
        s.type = e.type;
        s.picture = e.picture;
        Smilies.Smilies.push_back(s);
    }
    c->chatLines().ShowSmiliesPanel(true);
    EXPECT_EQ(Pictures(), QStringList({":)", ":(", ":gif:"}));
}

}  // namespace

#include "client/chat/markup/SmiliesPanelView.h"

namespace {

// The view side both panels share, at the edges of its ranges.
TEST_F(SmiliesPanelTest, TabWidthsShareTheWidthAndTheLastTakesTheRest) {
    struct Case { int width, n; QList<int> widths; };
    const Case cases[] = {
        {100, 3, {33, 33, 34}}, {100, 1, {100}}, {2, 3, {0, 0, 2}}, {99, 3, {33, 33, 33}}, {100, 0, {}}, {100, -1, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.width << " over " << k.n);
        EXPECT_EQ(SmiliesPanelView::TabWidths(k.width, k.n), k.widths);
    }
}

TEST_F(SmiliesPanelTest, FavouritesTakeOnlyEmoticonsOfThePack) {
    const int count = Smilies.SmilieCount();
    for (int outside : {-1, count}) {
        EXPECT_FALSE(SmiliesPanelView::AddFavourite(Smilies, outside)) << outside;
        EXPECT_FALSE(SmiliesPanelView::IsFavourite(Smilies, outside)) << outside;
        EXPECT_FALSE(SmiliesPanelView::RemoveFavourite(Smilies, outside)) << outside;
    }
    EXPECT_TRUE(Smilies.Favourites.isEmpty());
    // The menu's own index past the end changes nothing either.
    c->chatLines().ShowSmiliesPanel(true);
    SmiliesPanel.MenuTag = count;
    SmiliesPanel.AddToFavouritesClick(*c);
    EXPECT_TRUE(Smilies.Favourites.isEmpty());
    EXPECT_TRUE(SmiliesPanelView::AddFavourite(Smilies, count - 1));
    EXPECT_FALSE(SmiliesPanelView::AddFavourite(Smilies, count - 1)) << "once is enough";
    EXPECT_EQ(Smilies.Favourites, QStringList({":pie:"}));
    EXPECT_TRUE(SmiliesPanelView::RemoveFavourite(Smilies, count - 1));
    EXPECT_TRUE(Smilies.Favourites.isEmpty());
    EXPECT_TRUE(SmiliesPanelView::AddFavourite(Smilies, 0));
    EXPECT_EQ(Smilies.Favourites, QStringList({":)"}));
}

TEST_F(SmiliesPanelTest, GroupsOutsideThePackAreNeitherShownNorRemembered) {
    const int count = Smilies.GroupCount();
    EXPECT_FALSE(SmiliesPanelView::VisibleGroup(Smilies, -1));
    EXPECT_FALSE(SmiliesPanelView::VisibleGroup(Smilies, count));
    EXPECT_TRUE(SmiliesPanelView::VisibleGroup(Smilies, count - 1));
    Smilies.Groups[1].name = QStringLiteral("HiDdEn");
    EXPECT_FALSE(SmiliesPanelView::VisibleGroup(Smilies, 1)) << "any case hides a group";
    EXPECT_EQ(SmiliesPanelView::VisibleGroups(Smilies), QList<int>({2, 3}));
    // The first visible group when nothing is remembered, and the remembered one after.
    EXPECT_EQ(SmiliesPanelView::ResolveGroup(Smilies, -1), 2);
    EXPECT_EQ(Smilies.CurrentGroupName, QStringLiteral("Animals"));
    EXPECT_EQ(SmiliesPanelView::ResolveGroup(Smilies, 3), 3);
    EXPECT_EQ(SmiliesPanelView::ResolveGroup(Smilies, -1), 3);
    EXPECT_EQ(SmiliesPanelView::ResolveGroup(Smilies, count), count);
    EXPECT_EQ(Smilies.CurrentGroupName, QStringLiteral("Food")) << "a group past the end is not remembered";
    c->chatLines().ShowSmiliesPanel(true);
    EXPECT_EQ(SmiliesPanelView::Fill(SmiliesPanel.rvSmilies, Smilies, ChatMarkupWriter(), count, {}, nullptr), -1);
    EXPECT_EQ(SmiliesPanel.rvSmilies->ItemCount(), 0);
    EXPECT_EQ(SmiliesPanelView::Fill(SmiliesPanel.rvSmilies, Smilies, ChatMarkupWriter(), count - 1, {}, nullptr), count - 1);
    EXPECT_EQ(Pictures(), QStringList({":pie:"}));
}

TEST_F(SmiliesPanelTest, OnlyPicturesAndAWaitingDownloadOfferAreClickable) {
    c->chatLines().ShowSmiliesPanel(true);
    RichView* view = SmiliesPanel.rvSmilies;
    int emoticon = -1;
    EXPECT_EQ(SmiliesPanelView::Clicked(view, Smilies, -1, &emoticon), SmiliesPanelView::Click::Nothing);
    EXPECT_EQ(SmiliesPanelView::Clicked(view, Smilies, view->ItemCount(), &emoticon), SmiliesPanelView::Click::Nothing);
    EXPECT_EQ(SmiliesPanelView::Clicked(view, Smilies, view->ItemCount() - 1, &emoticon), SmiliesPanelView::Click::Emoticon);
    EXPECT_EQ(emoticon, 1);
    EXPECT_EQ(SmiliesPanelView::EmoticonAt(view, Smilies, view->ItemCount()), -1);
    // The offer's link does nothing once the download runs.
    Smilies.State = 1;
    Smilies.ExpectedSize = 2048;
    c->chatLines().ShowSmiliesPanel(true);
    ASSERT_EQ(view->ItemCount(), 1);
    EXPECT_EQ(SmiliesPanelView::Clicked(view, Smilies, 0, nullptr), SmiliesPanelView::Click::DownloadOffer);
    EXPECT_EQ(SmiliesPanelView::EmoticonAt(view, Smilies, 0), -1) << "the offer is no emoticon";
    Smilies.State = 2;
    EXPECT_EQ(SmiliesPanelView::Clicked(view, Smilies, 0, nullptr), SmiliesPanelView::Click::Nothing);
}

}  // namespace

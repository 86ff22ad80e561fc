// The channel list window and the new channel dialog: loading, search, sorting, joining, creating,
// closing and changing a topic. The window on its own is made with a set of fake parts and
// observed through its list and what it asks of them; the panel button that opens it, the join
// and the topic the chat and contacts parts send, through a connected main form.
#include "tests/chat/ChannelWindowsFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QToolTip>
#include <QTreeView>
#include <QTreeView>
#include <QtTest/QTest>
#include "client/parts/ChatLines.h"
#include "client/contacts/ContactsPart.h"
#include "client/shell/ShellSkinPart.h"
#include "tests/support/FakeParts.h"
#include "tests/support/ShownAsTyped.h"
#include "client/foundation/wire/hvDataGet.h"
#include "platform/TickCount.h"

namespace {

// One channel as the server lists it. The strings are bare pointers to UTF-8 text, so a caller
// that builds them at run time must keep the bytes alive until the body is made.
struct Entry {
    const char* name;
    int users;
    const char* topic;
};

// Writes the count word, then name, user count and topic for each entry. A declared value of zero
// or more replaces the real count, so a body can claim more than it holds: one entry with 65535
// gives a count of 65535 followed by a single channel. With -1 the count is the number of entries.
QByteArray ChannelListBody(std::initializer_list<Entry> entries, int declared = -1) {
    QByteArray p;
    AppendWord(p, declared < 0 ? int(entries.size()) : declared);
    for (const Entry& e : entries) {
        AppendStringW8(p, QString::fromUtf8(e.name));
        AppendWord(p, e.users);
        AppendStringW8(p, QString::fromUtf8(e.topic));
    }
    return p;
}

// Reads the names in the window's current node order, so one comparison checks both the sorting
// and which rows a search left.
QStringList Names() {
    QStringList out;
    for (const auto& n : fChannels->Nodes()) out << n.Name;
    return out;
}

// The window made with fake parts standing as the main form (the new channel and topic dialogs it
// opens are made for the main form), with the texts the tests read.
class ChannelListTest : public ::testing::Test {
protected:
    void SetUp() override {
        parts.StandAsMainForm();
        // The clock stands still unless a test adds to now, which makes the search pause exact.
        // The lambda holds this fixture, so TearDown has to take it out again.
        SetTickCountSource([this] { return now; });
        Text(QStringLiteral("Topic"), 2, QStringLiteral("(no topic)"));
        Text(QStringLiteral("Administration"), 36, QStringLiteral("Close this channel?"));
        while (Channels.Count() > 0) Channels.RemoveChannel(Channels.Items[0]->Name);
        fNewChannel = new TfNewChannel();
        fChangeTopic = new TfChangeTopic(parts.links());
        fChannels = new TfChannels(parts.links());
        // Every message box is answered here without being shown, and its text is kept for the
        // tests. A box with buttons equal to 1 gets boxAnswer, any other gets 1.
        SetMessageBoxHook([this](const sShownMessageBox& box) {
            boxes << box.text;
            return box.buttons == 1 ? boxAnswer : 1;
        });
    }
    // The hooks capture this fixture and must not outlive it. The tick source goes last, so the
    // windows still have the test's clock while they are deleted.
    void TearDown() override {
        SetMessageBoxHook(nullptr);
        delete fChannels;
        delete fChangeTopic;
        delete fNewChannel;
        while (Channels.Count() > 0) Channels.RemoveChannel(Channels.Items[0]->Name);
        SetTickCountSource(nullptr);
    }
    // Pads the section with empty lines until the index exists. Index 2 in a new section gives two
    // empty lines and then the text.
    void Text(const QString& section, int index, const QString& text) {
        QStringList& lines = parts.languageTexts.texts[section];
        while (lines.size() <= index) lines << QString();
        lines[index] = text;
    }
    // The list as the server sends it, handed to the window as the chat part hands it on.
    void Load(const QByteArray& body) {
        // The reader lives just for this call, yet later searches bring rows back, so the window
        // cannot depend on it after loading.
        hvDataGet data;
        data.SetData(body);
        fChannels->LoadChannelList(data);
    }
    // The entries are picked for their edge cases: beta and epsilon tie at 12 users, Alpha has a
    // capital letter and no topic, and the counts 12, 112 and 120 all contain "12" while 7 does
    // not.
    void LoadStandard() {
        Load(ChannelListBody({{"beta", 12, "Chess and Go"},
                              {"Alpha", 112, ""},
                              {"gamma", 120, "news"},
                              {"delta", 7, "Sports"},
                              {"epsilon", 12, "tea"}}));
    }
    // Types into the search box and lets the pause pass.
    void Search(const QString& text) {
        // Setting the text starts the pause, 501 ms takes the clock just past its 500 ms limit,
        // and calling the timer's handler directly spares the test a real wait.
        fChannels->eFastSearch->setText(text);
        now += 501;
        fChannels->tmFastSearchTimer();
    }
    // Gives -1 for a name that is not listed; the match is case-sensitive. Rows move with sorting
    // and searching, so look the row up again after either.
    int RowOf(const QString& name) { return int(Names().indexOf(name)); }
    // Runs an action once the next modal dialog is open.
    template <class F>
    void WhenModal(F action) { QTimer::singleShot(0, action); }
    // The channel packets (command 227) the window sent itself.
    QList<QByteArray> ChannelPackets() const { return parts.serverLink.SentWith(227); }
    // The pattern is anchored at the start alone, so it catches both JoinChannel, which carries
    // the two options, and JoinChannelByName.
    QStringList Joins() const {
        return parts.chatLines.calls.filter(QRegularExpression(QStringLiteral("^JoinChannel")));
    }

    // The windows are built from this set's links, so it has to outlive them; TearDown deletes
    // them while this member still exists.
    FakePartSet parts;
    uint32_t now = 0x20000000;
    QStringList boxes;
    // 6 agrees to the question about closing a channel and 7 declines it.
    int boxAnswer = 6;
};

// What opens the window and what the chat and contacts parts do with a join or a topic, through a
// connected main form.
class ChannelListSessionTest : public ChannelWindowsTest {
protected:
    // Takes the route of a received packet through the connected client instead of calling the
    // window, unlike the loader of the fixture with fake parts.
    void Load(const QByteArray& body) { Dispatch(36, body); }
    void LoadStandard() {
        Load(ChannelListBody({{"beta", 12, "Chess and Go"}, {"Alpha", 112, ""}}));
    }
};

// The first click shows the window with its waiting label and sends one empty request 232. The
// second click finds it visible and must not ask again; the label goes once the list arrives.
TEST_F(ChannelListSessionTest, PanelButtonAsksForTheListOnlyWhenTheWindowWasHidden) {
    client->shellSkinPart().MainPanelButtonClick(2);
    EXPECT_TRUE(fChannels->isVisible());
    EXPECT_TRUE(fChannels->stWait->isVisible());
    ASSERT_EQ(SentWith(232).size(), 1u);
    EXPECT_TRUE(SentWith(232)[0].second.isEmpty());
    client->shellSkinPart().MainPanelButtonClick(2);
    EXPECT_EQ(SentWith(232).size(), 1u);
    LoadStandard();
    EXPECT_FALSE(fChannels->stWait->isVisible());
}

// The window opens on the work area of the main window's screen, whole: centred on the screen the
// first time, and brought back in when it was left partly outside.
TEST_F(ChannelListSessionTest, TheWindowOpensWithinTheScreensWorkArea) {
    QWidget& main = client->formWindow();
    QScreen* screen = main.screen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    // An empty lastPlace means a first showing. The other places each break the area differently:
    // hanging out at the bottom right, one pixel beyond the top left, and one pixel too wide and
    // too high, which moving alone cannot cure, so the window has to shrink.
    const struct {
        const char* what;
        QRect mainPlace;
        QRect lastPlace;  // where the user left the window before, when it was shown before
    } cases[] = {
        {"main window in the middle", QRect(area.center() - QPoint(200, 150), QSize(400, 300)), {}},
        {"main window at the bottom right", QRect(area.right() - 150, area.bottom() - 100, 300, 300), {}},
        {"main window at the top left", QRect(area.left() - 100, area.top() - 50, 300, 300), {}},
        {"left below the right edge", QRect(area.topLeft(), QSize(300, 300)),
         QRect(area.right() - 100, area.bottom() - 40, 520, 360)},
        {"left above the left edge", QRect(area.topLeft(), QSize(300, 300)),
         QRect(area.left() - 1, area.top() - 1, 520, 360)},
        {"larger than the screen", QRect(area.topLeft(), QSize(300, 300)),
         QRect(area.left(), area.top(), area.width() + 1, area.height() + 1)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // A new window for each case, because one that has been shown before would no longer count
        // as opening for the first time.
        delete fChannels;
        fChannels = new TfChannels(hvLinks::OfMainForm());
        main.setGeometry(k.mainPlace);
        if (!k.lastPlace.isNull()) {
            // Opening and closing once makes the next click a second showing; the geometry is set
            // while the window is hidden, as if the user had left it there.
            client->shellSkinPart().MainPanelButtonClick(2);
            fChannels->close();
            fChannels->setGeometry(k.lastPlace);
        }
        client->shellSkinPart().MainPanelButtonClick(2);
        ASSERT_TRUE(fChannels->isVisible());
        // The frame is measured, not just the client area, so the title bar and borders must fit
        // on the screen too.
        const QRect shown = fChannels->frameGeometry();
        EXPECT_TRUE(area.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
        // Shown the first time, it stands in the middle of the screen wherever the main window is.
        if (k.lastPlace.isNull()) {
            // The tolerance of 2 covers the rounding of both centres to whole pixels.
            EXPECT_LE((shown.center() - area.center()).manhattanLength(), 2);
        }
        fChannels->close();
    }
}

TEST_F(ChannelListTest, LoadOrdersByUsersThenNameAndFillsTheMissingTopic) {
    LoadStandard();
    // The counts run 120, 112, 12, 12, 7. At the tie beta comes before epsilon: names run from A
    // to Z even though the counts descend.
    EXPECT_EQ(Names(), (QStringList{"gamma", "Alpha", "beta", "epsilon", "delta"}));
    EXPECT_EQ(fChannels->Nodes()[1].Topic, QStringLiteral("(no topic)"));
    EXPECT_EQ(fChannels->SortColumn(), 1);
    EXPECT_TRUE(fChannels->SortDescending());
    const QAbstractItemModel* m = fChannels->VSTChannelsList->model();
    EXPECT_EQ(m->data(m->index(0, 1)).toString(), QStringLiteral("120"));
}

TEST_F(ChannelListTest, HeaderClicksSortByNameBothWaysAndByTopic) {
    LoadStandard();
    // The first click on the name column sorts from A to Z, and a second click on the same column
    // turns it round.
    fChannels->VSTChannelsListHeaderClick(0);
    EXPECT_EQ(Names(), (QStringList{"Alpha", "beta", "delta", "epsilon", "gamma"}));
    fChannels->VSTChannelsListHeaderClick(0);
    EXPECT_EQ(Names(), (QStringList{"gamma", "epsilon", "delta", "beta", "Alpha"}));
    fChannels->VSTChannelsListHeaderClick(2);
    // Descending is right for an A to Z order here, because the comparator reverses text: Chess
    // and Go, news, Sports, tea.
    EXPECT_TRUE(fChannels->SortDescending());
    // Topics alphabetically, case ignored (where the no-topic text falls depends on the locale).
    QStringList byTopic = Names();
    byTopic.removeAll(QStringLiteral("Alpha"));
    EXPECT_EQ(byTopic, (QStringList{"beta", "gamma", "delta", "epsilon"}));
}

// Counts compare the usual way but names and topics compare in reverse, so one descending sort
// puts the largest count first and text from A to Z. With 5 users each, "a" against "b" gives 1,
// and descending order then places "a" first. Changing one sign without the other would break the
// tie order in the loaded list.
TEST(ChannelListOrder, ComparatorTable) {
    struct Case {
        sChannelListNode a, b;
        int column;
        int expected;
    };
    // Equal names give 0 even when the topics differ, so the topic is no tie-breaker in the name
    // column; in the other two columns the name is.
    const Case cases[] = {
        {{"a", 1, "x"}, {"b", 1, "x"}, 0, 1},    // names reversed: a after b in ascending order
        {{"B", 1, "x"}, {"a", 1, "x"}, 0, -1},   // case ignored
        {{"a", 1, "x"}, {"a", 1, "y"}, 0, 0},
        {{"a", 5, "x"}, {"b", 9, "x"}, 1, -1},
        {{"a", 9, "x"}, {"b", 5, "x"}, 1, 1},
        {{"a", 5, "x"}, {"b", 5, "x"}, 1, 1},    // equal counts: names decide
        {{"a", 5, "x"}, {"b", 5, "y"}, 2, 1},
        {{"b", 5, "Y"}, {"a", 5, "y"}, 2, -1},   // equal topics: names decide
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareChannelNodes(c.a, c.b, c.column), c.expected) << c.a.Name.toStdString() << " " << c.column;
}

TEST_F(ChannelListTest, SearchMatchesNameTopicAndUserCountAsText) {
    LoadStandard();
    // Finds 120, 112 and both 12s as pieces of text and drops delta with 7. A numeric comparison
    // would have kept two rows.
    Search(QStringLiteral("12"));
    EXPECT_EQ(Names(), (QStringList{"gamma", "Alpha", "beta", "epsilon"}));
    Search(QStringLiteral("CHESS"));
    EXPECT_EQ(Names(), (QStringList{"beta"}));
    // Alpha was sent with an empty topic, so this match shows that the search sees the text filled
    // in for it.
    Search(QStringLiteral("no top"));
    EXPECT_EQ(Names(), (QStringList{"Alpha"}));
    Search(QString());
    EXPECT_EQ(Names().size(), 5);
}

TEST_F(ChannelListTest, SearchWaitsForThePauseAndSkipsAnUnchangedText) {
    LoadStandard();
    fChannels->eFastSearch->setText(QStringLiteral("tea"));
    EXPECT_TRUE(fChannels->tmFastSearch->isActive());
    // The pause must be exceeded, not just reached: at 500 ms the handler leaves the list alone,
    // and one more millisecond lets the search run.
    now += 500;
    fChannels->tmFastSearchTimer();
    EXPECT_EQ(Names().size(), 5);   // not yet: exactly 500 ms
    now += 1;
    fChannels->tmFastSearchTimer();
    EXPECT_EQ(Names(), (QStringList{"epsilon"}));
    EXPECT_FALSE(fChannels->tmFastSearch->isActive());
    // Typed and deleted again within the pause: the list is not rebuilt (its sort stays).
    fChannels->VSTChannelsListHeaderClick(0);
    fChannels->eFastSearch->setText(QStringLiteral("teax"));
    fChannels->eFastSearch->setText(QStringLiteral("tea"));
    // This row is not in the loaded body and does not contain "tea", so a rebuild would drop it.
    // Finding it afterwards proves that the list was left as it was.
    fChannels->AddChannelNode(QStringLiteral("marker"), QStringLiteral("t"), 1);
    now += 600;
    fChannels->tmFastSearchTimer();
    EXPECT_TRUE(Names().contains(QStringLiteral("marker")));
}

TEST_F(ChannelListTest, HostileCountReadsOnlyWhatIsThere) {
    // The count promises 65535 channels but the data ends after one, so reading has to stop at the
    // end of the data and keep what was complete.
    Load(ChannelListBody({{"one", 1, "t"}}, 65535));
    EXPECT_EQ(Names(), (QStringList{"one"}));
    // One byte is half a count word. It yields no channels, and the row from the previous load
    // must go as well.
    Load(QByteArray("\x05", 1));
    EXPECT_TRUE(Names().isEmpty());
}

TEST_F(ChannelListTest, EnterInTheListJoinsTheSelectedChannelAndCloses) {
    fChannels->show();
    LoadStandard();
    fChannels->SelectRow(RowOf(QStringLiteral("beta")));
    // Enter in the search box joins nothing.
    QTest::keyClick(fChannels->eFastSearch, Qt::Key_Return);
    EXPECT_TRUE(Joins().isEmpty());
    QTest::keyClick(fChannels->VSTChannelsList, Qt::Key_Return);
    EXPECT_EQ(Joins(), QStringList{"JoinChannelByName beta"});
    EXPECT_FALSE(fChannels->isVisible());
    // Closing discards the list and its saved body: a search after it finds nothing.
    EXPECT_TRUE(Names().isEmpty());
    // Called directly, this skips the pause and the empty text would match every row, so an empty
    // result means there is no body left to rebuild from.
    fChannels->ApplyFastSearch(QString());
    EXPECT_TRUE(Names().isEmpty());
}

TEST_F(ChannelListTest, DoubleClickOnAnEmptyAreaJoinsNothing) {
    // The height leaves bare space under the single row, where the first double click lands, 5
    // pixels above the bottom edge.
    fChannels->resize(500, 400);
    fChannels->show();
    Load(ChannelListBody({{"one", 1, "t"}}));
    QWidget* vp = fChannels->VSTChannelsList->viewport();
    QTest::mouseDClick(vp, Qt::LeftButton, {}, QPoint(20, vp->height() - 5));
    EXPECT_TRUE(Joins().isEmpty());
    const QRect row = fChannels->VSTChannelsList->visualRect(fChannels->VSTChannelsList->model()->index(0, 0));
    // The plain click selects the row first. The single join recorded at the end shows that this
    // click did not join by itself.
    QTest::mouseClick(vp, Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(vp, Qt::LeftButton, {}, row.center());
    EXPECT_EQ(Joins(), QStringList{"JoinChannelByName one"});
}

TEST_F(ChannelListTest, CreateSendsTheNameWithBothOptions) {
    LoadStandard();
    // The action has to be queued before the click, because the click does not return until the
    // dialog is closed; the zero timer then fires inside the dialog's own event loop.
    WhenModal([] {
        QTest::keyClicks(fNewChannel->eChanName, QStringLiteral("new room"));
        fNewChannel->cbChannelVisible->setChecked(false);
        fNewChannel->cbChannelInviteOnly->setChecked(true);
        fNewChannel->eChanName->setFocus();
        QTest::keyClick(fNewChannel->eChanName, Qt::Key_Return);
    });
    fChannels->btCreateChannelClick();
    // The two digits are the options in order: 0 for visible, which was unchecked, and 1 for
    // invite only.
    EXPECT_EQ(Joins(), QStringList{"JoinChannel new room 0 1"});
}

TEST_F(ChannelListTest, JoiningAHiddenChannelHidesTheOptionsAndCancelSendsNothing) {
    WhenModal([] {
        EXPECT_TRUE(fNewChannel->cbChannelVisible->isHidden());
        EXPECT_TRUE(fNewChannel->cbChannelInviteOnly->isHidden());
        // With the options hidden, OK moves up to where the first of them stood, and the dialog
        // ends below the button with a margin equal to the one above the name box.
        EXPECT_EQ(fNewChannel->btOK->y(), fNewChannel->cbChannelVisible->y());
        EXPECT_EQ(fNewChannel->height(), fNewChannel->btOK->y() + fNewChannel->btOK->height() + fNewChannel->eChanName->y());
        QTest::keyClicks(fNewChannel->eChanName, QStringLiteral("secret"));
        QTest::keyClick(fNewChannel, Qt::Key_Escape);
    });
    fChannels->btJoinToChannelClick();
    EXPECT_TRUE(Joins().isEmpty());
    EXPECT_TRUE(fNewChannel->eChanName->text().isEmpty());
    // The same dialog object opens again. A name left over from the cancelled round would show up
    // here as "secretsecret".
    WhenModal([] {
        QTest::keyClicks(fNewChannel->eChanName, QStringLiteral("secret"));
        QTest::mouseClick(fNewChannel->btOK, Qt::LeftButton);
    });
    fChannels->btJoinToChannelClick();
    EXPECT_EQ(Joins(), QStringList{"JoinChannelByName secret"});
}

TEST_F(ChannelListSessionTest, JoiningAJoinedChannelSendsNothingAndSixteenJoinedBlockEveryJoin) {
    Channels.AddChannel(QStringLiteral("beta"), 0, 0, QString(), QString(), 0, QString(), QByteArray(), 0);
    // The spaces around the name are dropped before the comparison, so this is the channel already
    // joined.
    client->chatLines().JoinChannelByName(QStringLiteral(" beta "));
    EXPECT_TRUE(SentWith(250).empty());
    // Spaces and semicolon both go, so the request carries "main", after a leading zero byte.
    client->chatLines().JoinChannelByName(QStringLiteral(" ma;in "));
    ASSERT_EQ(SentWith(250).size(), 1u);
    EXPECT_EQ(SentWith(250)[0].second, ByteToBin(0) + PackStringW8(QStringLiteral("main")));
    // beta and c1 to c15 make sixteen. Both ways of joining must then stop, and the count of
    // requests stays at the one sent for "main".
    for (int i = 1; i < 16; ++i)
        Channels.AddChannel(QStringLiteral("c%1").arg(i), 0, 0, QString(), QString(), 0, QString(), QByteArray(), 0);
    client->chatLines().JoinChannelByName(QStringLiteral("other"));
    client->chatLines().JoinChannel(QStringLiteral("other"), true, false);
    EXPECT_EQ(SentWith(250).size(), 1u);
}

TEST_F(ChannelListTest, PopupItemsFollowSelectionAndChannelRights) {
    LoadStandard();
    fChannels->VSTChannelsList->clearSelection();
    fChannels->pmChannelPopup();
    // Covers the separators too: with nothing selected, not one entry of the menu may show.
    for (QAction* a : fChannels->pmChannel->actions()) EXPECT_FALSE(a->isVisible());
    fChannels->SelectRow(0);
    fChannels->pmChannelPopup();
    // The rights are asked for instead of assumed, so the test holds whether or not the account
    // may manage the channel.
    const bool manage = Accounts.CanManageChannel(fChannels->Nodes()[0].Name);
    EXPECT_TRUE(fChannels->nCopyChanname->isVisible());
    EXPECT_TRUE(fChannels->nSeparator1->isVisible());
    EXPECT_TRUE(fChannels->nSeparator2->isVisible());
    EXPECT_EQ(fChannels->nChangeTopic->isVisible(), manage);
    EXPECT_EQ(fChannels->nCloseChannel->isVisible(), manage);
    fChannels->nCopyChannameClick();
    EXPECT_EQ(QApplication::clipboard()->text(), fChannels->Nodes()[0].Name);
}

TEST_F(ChannelListTest, CloseAnsweredNoKeepsTheRowAndYesSendsAndRemovesIt) {
    LoadStandard();
    fChannels->SelectRow(RowOf(QStringLiteral("delta")));
    // After a refusal neither the server nor the list may notice anything: no packet goes out and
    // all five rows stay.
    boxAnswer = 7;
    fChannels->nCloseChannelClick();
    EXPECT_TRUE(ChannelPackets().isEmpty());
    EXPECT_EQ(Names().size(), 5);
    EXPECT_EQ(boxes.value(0), QStringLiteral("Close this channel?"));
    boxAnswer = 6;
    fChannels->nCloseChannelClick();
    // A leading byte 2 closes the channel under command 227; topic changes use the same command
    // with a leading 0. The row leaves the list at once, without a new list from the server.
    EXPECT_EQ(ChannelPackets(), QList<QByteArray>{ByteToBin(2) + PackStringW8(QStringLiteral("delta"))});
    EXPECT_FALSE(Names().contains(QStringLiteral("delta")));
}

TEST_F(ChannelListTest, ChangeTopicSendsTheNewTopicAndShowsTheNoTopicTextForAnEmptyOne) {
    LoadStandard();
    fChannels->SelectRow(RowOf(QStringLiteral("Alpha")));
    WhenModal([] {
        // The no-topic text is offered as an empty topic.
        EXPECT_TRUE(fChangeTopic->Edit->text().isEmpty());
        fChangeTopic->Edit->setText(QStringLiteral("Fresh"));
        QTest::mouseClick(fChangeTopic->btOK, Qt::LeftButton);
    });
    fChannels->nChangeTopicClick();
    // The topic comes first and the channel second in the recorded call.
    EXPECT_EQ(parts.accountPanels.calls, QStringList{"SendChannelTopic Fresh Alpha"});
    EXPECT_EQ(fChannels->Nodes()[size_t(RowOf(QStringLiteral("Alpha")))].Topic, QStringLiteral("Fresh"));
    WhenModal([] {
        fChangeTopic->Edit->clear();
        QTest::mouseClick(fChangeTopic->btOK, Qt::LeftButton);
    });
    fChannels->nChangeTopicClick();
    // The two spaces enclose an empty topic. The server is sent nothing in its place, while the
    // row shows the no-topic text, so that text never travels as a real topic.
    EXPECT_EQ(parts.accountPanels.calls.value(1), QStringLiteral("SendChannelTopic  Alpha"));
    EXPECT_EQ(fChannels->Nodes()[size_t(RowOf(QStringLiteral("Alpha")))].Topic, QStringLiteral("(no topic)"));
}

TEST_F(ChannelListSessionTest, TopicRequestsCutAt255AndSkipTheKnownTopic) {
    Channels.AddChannel(QStringLiteral("room"), 0, 0, QStringLiteral("same"), QString(), 0, QString(), QByteArray(), 0);
    // The channel already has this topic, so no packet may go out.
    client->contactsPart().SendChannelTopic(QStringLiteral("same"), QStringLiteral("room"));
    EXPECT_TRUE(SentWith(227).empty());
    const QString t255(255, QLatin1Char('x'));
    client->contactsPart().SendChannelTopic(t255, QStringLiteral("room"));
    // 255 characters pass whole and 300 are cut to the first 255; the request is shortened, not
    // refused.
    client->contactsPart().SendChannelTopic(QString(300, QLatin1Char('y')), QStringLiteral("room"));
    ASSERT_EQ(SentWith(227).size(), 2u);
    EXPECT_EQ(SentWith(227)[0].second, ByteToBin(0) + PackStringW8(QStringLiteral("room")) + PackStringW8(t255));
    EXPECT_EQ(SentWith(227)[1].second,
              ByteToBin(0) + PackStringW8(QStringLiteral("room")) + PackStringW8(QString(255, QLatin1Char('y'))));
}

// The new channel dialog on its own.
class NewChannelTest : public ChannelWindowsTest {
protected:
    // Shown without a modal loop, so the tests can drive the dialog directly and need no queued
    // action.
    void Open() { fNewChannel->show(); }
};

TEST_F(NewChannelTest, ForbiddenCharactersVanishAndLeadingPunctuationIsDropped) {
    Open();
    // Four characters go, the tab among them, and the letters on both sides close up to "abc".
    // Text set by code is filtered just like typed text.
    fNewChannel->eChanName->setText(QStringLiteral("ab&;/\tc"));
    EXPECT_EQ(fNewChannel->eChanName->text(), QStringLiteral("abc"));
    fNewChannel->eChanName->setText(QStringLiteral("..,room"));
    EXPECT_EQ(fNewChannel->eChanName->text(), QStringLiteral("room"));
    EXPECT_TRUE(fNewChannel->btOK->isEnabled());
}

TEST_F(NewChannelTest, TrailingSpaceDisablesOkUntilTheNextLetter) {
    Open();
    // The space has to stay in the box, or a name of two words could not be typed; just OK waits,
    // since the name may not end in a space.
    QTest::keyClicks(fNewChannel->eChanName, QStringLiteral("my "));
    EXPECT_EQ(fNewChannel->eChanName->text(), QStringLiteral("my "));
    EXPECT_FALSE(fNewChannel->btOK->isEnabled());
    QTest::keyClicks(fNewChannel->eChanName, QStringLiteral("x"));
    EXPECT_TRUE(fNewChannel->btOK->isEnabled());
}

TEST_F(NewChannelTest, ThirtyTwoCharactersFitAndTheThirtyThirdDoesNot) {
    Open();
    // The keys arrive one at a time, so the 33rd is refused while the first 32 stay and remain
    // acceptable.
    QTest::keyClicks(fNewChannel->eChanName, QString(33, QLatin1Char('n')));
    EXPECT_EQ(fNewChannel->eChanName->text().size(), 32);
    EXPECT_TRUE(fNewChannel->btOK->isEnabled());
}

TEST_F(NewChannelTest, EveryWayOutButOkEmptiesTheName) {
    Open();
    QTest::keyClicks(fNewChannel->eChanName, QStringLiteral("abc"));
    fNewChannel->close();
    EXPECT_TRUE(fNewChannel->eChanName->text().isEmpty());
    Open();
    QTest::keyClicks(fNewChannel->eChanName, QStringLiteral("abc"));
    QTest::mouseClick(fNewChannel->btCancel, Qt::LeftButton);
    EXPECT_TRUE(fNewChannel->eChanName->text().isEmpty());
    Open();
    QTest::keyClicks(fNewChannel->eChanName, QStringLiteral("abc"));
    // OK keeps the name, so it can still be read once the dialog has closed.
    QTest::mouseClick(fNewChannel->btOK, Qt::LeftButton);
    EXPECT_EQ(fNewChannel->eChanName->text(), QStringLiteral("abc"));
}

TEST_F(NewChannelTest, ADisabledVisibleOptionStaysUncheckedAtEveryShowing) {
    fNewChannel->cbChannelVisible->setChecked(false);
    fNewChannel->cbChannelVisible->setEnabled(false);
    Open();
    EXPECT_FALSE(fNewChannel->cbChannelVisible->isChecked());
    // The options are set afresh at a showing, so the dialog must be closed before the next Open
    // can have an effect.
    fNewChannel->close();
    fNewChannel->cbChannelVisible->setEnabled(true);
    Open();
    // Enabled again, the visible option returns to checked, although it was unchecked before;
    // invite only starts unchecked.
    EXPECT_TRUE(fNewChannel->cbChannelVisible->isChecked());
    EXPECT_FALSE(fNewChannel->cbChannelInviteOnly->isChecked());
}

TEST_F(ChannelListTest, GridLinesAreDrawnAndOnlyATooNarrowCellShowsItsTextAsAHint) {
    Load(ChannelListBody({{"lobby", 3, "A topic long enough to overflow its narrow column by far"}}));
    fChannels->show();
    QTreeView* tree = fChannels->VSTChannelsList;
    QHeaderView* header = tree->header();
    // Otherwise the last column would stretch over the spare width, and the topic might fit and
    // give no hint.
    header->setStretchLastSection(false);
    header->resizeSection(0, 100);
    header->resizeSection(2, 60);
    const QRect name = tree->visualRect(tree->model()->index(0, 0));
    const QRect topic = tree->visualRect(tree->model()->index(0, 2));
    ASSERT_TRUE(name.isValid());
    // The lines lie on the cells' bottom and right edges.
    const QImage shot = tree->viewport()->grab().toImage();
    const QColor grid = tree->palette().color(QPalette::Midlight);
    // The samples lie 2 pixels away from the corner, on the bottom and right edges; the third
    // point, inside the cell, must differ, or a cell filled with the grid colour would pass.
    EXPECT_EQ(shot.pixelColor(name.left() + 2, name.bottom()).name(), grid.name());
    EXPECT_EQ(shot.pixelColor(name.right(), name.top() + 2).name(), grid.name());
    EXPECT_NE(shot.pixelColor(name.left() + 2, name.top() + 1).name(), grid.name());

    struct Case {
        QRect cell;
        QString hint;
    };
    for (const Case& c : {Case{name, QString()}, Case{topic, QStringLiteral("A topic long enough to overflow its narrow column by far")}}) {
        // Clears the previous hint, which could otherwise be read as this cell's. The name cell
        // expects none, because "lobby" fits in 100 pixels.
        QToolTip::hideText();
        const QPoint at = c.cell.center();
        QHelpEvent help(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &help);
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), c.hint);
    }
    QToolTip::hideText();
}

}  // namespace

namespace {

// A too narrow cell's hint is the channel's name or topic, the server's text: shown as typed.
TEST_F(ChannelListTest, ACellsHintShowsTheNameOrTopicAsTyped) {
    for (const QString& typed : {shown::PictureText, shown::BoldText}) {
        SCOPED_TRACE(typed.toStdString());
        // The forty letters make the name too wide for its 60-pixel column, since a cell that fits
        // shows no hint.
        const QString name = QStringLiteral("#") + typed + QString(40, QLatin1Char('n'));
        const QString topic = typed + QStringLiteral(" a topic long enough to overflow its narrow column by far");
        // These arrays own the bytes that the entry below merely points to, so they must be named
        // variables and not temporaries.
        const QByteArray nameBytes = name.toUtf8(), topicBytes = topic.toUtf8();
        Load(ChannelListBody({{nameBytes.constData(), 3, topicBytes.constData()}}));
        fChannels->show();
        QTreeView* tree = fChannels->VSTChannelsList;
        QHeaderView* header = tree->header();
        header->setStretchLastSection(false);
        header->resizeSection(0, 60);
        header->resizeSection(2, 60);
        const struct {
            int column;
            QString text;
        } cells[] = {{0, name}, {2, topic}};
        for (const auto& cell : cells) {
            const QModelIndex index = tree->model()->index(0, cell.column);
            // Checks the hint twice: as it appears over the cell, and as the model hands it out.
            // Both have to read as the text that was sent.
            EXPECT_EQ(shown::HintAt(tree->viewport(), tree->visualRect(index).center()), cell.text);
            EXPECT_EQ(shown::AsRead(index.data(Qt::ToolTipRole).toString()), cell.text);
        }
    }
}

}  // namespace

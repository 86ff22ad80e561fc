// The participant tiles: one per member of the current conference channel, placed in rows by
// name, with a caption that fits its name and shows the audio mark, pictures centred above the
// caption, and the mouse commands of a tile.
#include "tests/media/ConferenceFixture.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QtTest/QTest>

#include "client/contacts/hvUsersList.h"
#include "client/contacts/hvUsersTree.h"
#include "client/contacts/hvUsersTreeAccessible.h"
#include "client/language/LangString.h"
#include "client/parts/MediaLines.h"
#include "richview/RichViewEdit.h"
#include "client/parts/ChatLines.h"
#include "client/contacts/ContactsPart.h"
#include "client/media/MediaPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/ShellSkinPart.h"

namespace {

ConferenceRecordFields tileFields(int width = 160, int height = 120)
{
    ConferenceRecordFields f;
    f.flags = 0x01 | 0x10 | 0x20;
    f.tileWidth = width;
    f.tileHeight = height;
    return f;
}

}  // namespace

TEST_F(ConferenceTest, TilesAreOnePerMemberSizedByTheSettings)
{
    JoinConference(tileFields());
    ASSERT_TRUE(client->mediaPart().ConferenceTileAreaShown());
    EXPECT_EQ(client->mediaPart().sbVideoConferenceUL->geometry(), client->shellSkinPart().UserListView->geometry());
    EXPECT_TRUE(UsersListMain.ConferencePanelVisible);
    EXPECT_EQ(UserListVideo.Count(), 4);
    EXPECT_EQ(UserListVideo.TileWidth, 162);
    EXPECT_EQ(UserListVideo.TileHeight, 120 + 20 + 2);
    for (const auto& t : UserListVideo.Tiles)
        EXPECT_EQ(t->picture->size(), QSize(162, 142));
}

// Tiles 162 wide in an area 530 wide: three to a row at x = 10, 182, 354, the fourth on the next
// row; an area 500 wide takes two.
TEST_F(ConferenceTest, TilesFillRowsByTheAreaWidth)
{
    JoinConference(tileFields());
    const struct {
        int width;
        QList<QPoint> places;
    } cases[] = {
        {530, {{10, 10}, {182, 10}, {354, 10}, {10, 10 + 142 + 10}}},
        {500, {{10, 10}, {182, 10}, {10, 162}, {182, 162}}},
        {171, {{10, 10}, {10, 162}, {10, 314}, {10, 466}}},
    };
    for (const auto& c : cases) {
        client->mediaPart().sbVideoConferenceUL->resize(c.width, 1000);
        UserListVideo.Arrange(false);
        QList<QPoint> got;
        for (const QString& name : {QStringLiteral("ann"), QStringLiteral("ben"), QStringLiteral("cid"), QStringLiteral("me")})
            got << UserListVideo.Tiles[size_t(UserListVideo.FindByName(name))]->picture->pos();
        EXPECT_EQ(got, c.places) << c.width;
    }
}

// Members bob, Alice and carol are placed as Alice, bob, carol whatever their order in the channel.
TEST_F(ConferenceTest, TilesAreOrderedByName)
{
    for (const QString& n : {QStringLiteral("bob"), QStringLiteral("Alice"), QStringLiteral("carol")})
        AddOnline(n);
    Join(QStringLiteral("main"), {QStringLiteral("bob"), QStringLiteral("Alice"), QStringLiteral("carol")});
    Settings(tileFields());
    client->mediaPart().btVideoConferenceConnectClick();
    client->mediaPart().sbVideoConferenceUL->resize(600, 1000);
    UserListVideo.Arrange(false);
    QList<QPair<int, QString>> byX;
    for (const auto& t : UserListVideo.Tiles)
        byX << qMakePair(t->picture->x(), t->name);
    std::sort(byX.begin(), byX.end());
    EXPECT_EQ(byX[0].second, QStringLiteral("Alice"));
    EXPECT_EQ(byX[1].second, QStringLiteral("bob"));
    EXPECT_EQ(byX[2].second, QStringLiteral("carol"));
}

// Rebuilding while the conference channel is not a joined channel leaves no tiles.
TEST_F(ConferenceTest, RebuildOutsideAJoinedChannelLeavesNoTiles)
{
    JoinConference(tileFields());
    client->chatLines().SwitchChatWindow(QStringLiteral(";sys"), false);
    UserListVideo.Rebuild();
    EXPECT_EQ(UserListVideo.Count(), 0);
}

// A long name ends in ".." within the caption's width, and further shortened with the audio mark.
TEST_F(ConferenceTest, CaptionShortensLongNames)
{
    const QString longName = QStringLiteral("averyveryverylongparticipantname");
    AddOnline(longName);
    Join(QStringLiteral("main"), {QStringLiteral("me"), longName});
    Settings(tileFields(80, 60));
    client->mediaPart().btVideoConferenceConnectClick();
    const int i = UserListVideo.FindByName(longName);
    ASSERT_GE(i, 0);
    // The caption strip's text: the dark ink in the strip right of x0.
    auto inkSpan = [&](int x0) {
        const QImage& p = UserListVideo.Tiles[size_t(i)]->picture->Picture();
        int first = p.width(), last = -1;
        for (int y = UserListVideo.TileHeight - 18; y < UserListVideo.TileHeight - 2; ++y)
            for (int x = x0; x < p.width(); ++x)
                if (qGray(p.pixel(x, y)) < 100) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return qMakePair(first, last);
    };
    const auto plain = inkSpan(0);
    ASSERT_GE(plain.second, 0);
    EXPECT_LE(plain.second - plain.first + 1, 82 - 4);
    EXPECT_NEAR((plain.first + plain.second) / 2.0, 82 / 2.0, 4.0) << "centred over the tile";
    UserListVideo.SetAudioActive(longName, true);
    const auto marked = inkSpan(21);
    ASSERT_GE(marked.second, 0);
    EXPECT_LE(marked.second - marked.first + 1, 82 - 23);
    EXPECT_NEAR((marked.first + marked.second) / 2.0, 20 + 62 / 2.0, 4.0) << "centred right of the mark";
}

// A picture smaller than the picture area is centred, with the placeholder left around it; the
// caption stays as it was.
TEST_F(ConferenceTest, PictureIsCentredAboveTheCaption)
{
    JoinConference(tileFields());
    const int i = UserListVideo.FindByName(QStringLiteral("ann"));
    const QImage before = UserListVideo.Tiles[size_t(i)]->picture->Picture();
    QImage red(100, 80, QImage::Format_RGB32);
    red.fill(Qt::red);
    UserListVideo.DrawFrame(QStringLiteral("ann"), red);
    const QImage& after = UserListVideo.Tiles[size_t(i)]->picture->Picture();
    const int left = (162 - 100) / 2;
    const int top = (142 + 1 - 20) / 2 - 80 / 2;
    EXPECT_EQ(after.pixelColor(left, top), QColor(Qt::red));
    EXPECT_EQ(after.pixelColor(left + 99, top + 79), QColor(Qt::red));
    EXPECT_EQ(after.pixelColor(left - 1, top), before.pixelColor(left - 1, top));
    EXPECT_EQ(after.pixelColor(left, top + 80), before.pixelColor(left, top + 80));
    for (int x = 0; x < 162; x += 7)
        EXPECT_EQ(after.pixelColor(x, 142 - 10), before.pixelColor(x, 142 - 10)) << x;
}

// The audio mark follows the speaker's playback and the own microphone.
TEST_F(ConferenceTest, AudioMarkFollowsPlaybackAndMicrophone)
{
    JoinConference(tileFields());
    const int own = UserListVideo.FindByName(QStringLiteral("me"));
    client->mediaPart().tmVideoConferenceDeviceControllerTimer();
    ASSERT_TRUE(VideoConfWaveIn.IsOpen());
    EXPECT_TRUE(UserListVideo.Tiles[size_t(own)]->audioActive);
    client->mediaPart().ConferenceMicMuted = true;
    client->mediaPart().tmVideoConferenceDeviceControllerTimer();
    EXPECT_FALSE(UserListVideo.Tiles[size_t(own)]->audioActive);
    // The audio mark is drawn as a line at x = 20 in the caption strip.
    const int ann = UserListVideo.FindByName(QStringLiteral("ann"));
    const QColor lineBefore = UserListVideo.Tiles[size_t(ann)]->picture->Picture().pixelColor(20, 142 - 5);
    Conf(5, PackStringW8(QStringLiteral("ann")) + PackStringA24(confwire::BuildPcmRecord(QByteArray(6400, '\0'))));
    EXPECT_TRUE(UserListVideo.Tiles[size_t(ann)]->audioActive);
    EXPECT_NE(UserListVideo.Tiles[size_t(ann)]->picture->Picture().pixelColor(20, 142 - 5), lineBefore);
}

// The user list reads the user's own row with the microphone off while the user has muted it in
// the joined conference, and not once the conference is left; another participant is read as
// speaking while heard, and never as muted: nothing tells whether another microphone is off.
TEST_F(ConferenceTest, TheUserListReadsTheOwnMutedMicrophone)
{
    // The language file's words, or the English ones where it has none.
    const auto says = [](const QStringList& states, const char* section, int text, const char* english) {
        const QString word = LangString(QString::fromLatin1(section), text);
        return (!word.isEmpty() && states.contains(word)) || states.contains(QString::fromLatin1(english));
    };
    const auto muted = [&says](const QStringList& s) { return says(s, "MainWindow", 114, "Microphone off"); };
    // A user list of this client, as the main window makes one; its rows are online users whose
    // program is active.
    hvUsersList list;
    QWidget host;
    list.Tree = new hvUsersTree(list, &host);
    list.OptionsMenu = new QMenu(&host);
    list.Options.IniPath = dataFolder.filePath(QStringLiteral("UsersList1.ini"));
    list.Setup(1, hvLinks::OfMainForm());
    const auto states = [&list](const char* name) {
        hvUsersList::Node row;
        row.Data.Name = QString::fromLatin1(name);
        row.Data.Place = 0;
        row.Data.AppActive = true;
        return UserRowStates(list, &row).split(QStringLiteral(", "));
    };
    // The microphones of all participants, no tiles over the list.
    ConferenceRecordFields fields;
    fields.flags = 0x01 | 0x20;
    JoinConference(fields);
    ASSERT_NE(list.FormLinks(), nullptr);
    client->mediaPart().tmVideoConferenceDeviceControllerTimer();
    EXPECT_FALSE(client->mediaLines().OwnVoiceMuted());
    EXPECT_FALSE(muted(states("me")));
    client->mediaPart().ConferenceMicMuted = true;
    client->mediaPart().tmVideoConferenceDeviceControllerTimer();
    EXPECT_TRUE(client->mediaLines().OwnVoiceMuted());
    EXPECT_TRUE(muted(states("me"))) << states("me").join(QLatin1Char('|')).toStdString();
    Conf(5, PackStringW8(QStringLiteral("ann")) + PackStringA24(confwire::BuildPcmRecord(QByteArray(6400, '\0'))));
    EXPECT_TRUE(says(states("ann"), "UserList", 57, "Speaking")) << states("ann").join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(muted(states("ann")));
    EXPECT_FALSE(muted(states("ben")));
    client->mediaLines().LeaveConference(QStringLiteral("main"), false);
    EXPECT_FALSE(client->mediaLines().OwnVoiceMuted());
    EXPECT_FALSE(muted(states("me")));
    list.Detach();
}

// Removing a tile moves the last one into its slot; adding an existing name does nothing.
TEST_F(ConferenceTest, RemovingMovesTheLastTileIntoTheGap)
{
    JoinConference(tileFields());
    const QString last = UserListVideo.Tiles.back()->name;
    const QString first = UserListVideo.Tiles.front()->name;
    UserListVideo.RemoveUser(first);
    EXPECT_EQ(UserListVideo.Count(), 3);
    EXPECT_EQ(UserListVideo.Tiles.front()->name, last);
    EXPECT_EQ(UserListVideo.Tiles.front()->picture->Tag, 0);
    UserListVideo.AddUser(last);
    EXPECT_EQ(UserListVideo.Count(), 3);
    UserListVideo.RemoveUser(QStringLiteral("nobody"));
    EXPECT_EQ(UserListVideo.Count(), 3);
}

// A click on a tile runs the list's default action on its user (the private chat when that is
// the default); a middle click addresses him in the chat input.
TEST_F(ConferenceTest, TileMouseCommands)
{
    JoinConference(tileFields());
    MediaPicture* tile = UserListVideo.Tiles[size_t(UserListVideo.FindByName(QStringLiteral("ann")))]->picture;
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DefaultPrivate, true);
    UserListVideo.TileClick(tile->Tag);
    client->contactsPart().tULExecTimer();
    EXPECT_TRUE(client->chatLines().OpenChatWindowNames().contains(QStringLiteral("&ann")));
    client->chatLines().SwitchChatWindow(QStringLiteral("main"), false);
    // Back in the channel its tiles are built anew.
    tile = UserListVideo.Tiles[size_t(UserListVideo.FindByName(QStringLiteral("ann")))]->picture;
    UserListVideo.TileMouseDown(tile->Tag);
    UserListVideo.TileMouseUp(tile->Tag, kMouseMiddle);
    client->contactsPart().tULExecTimer();
    ASSERT_NE(ChanVis.CurrentInput(), nullptr);
    EXPECT_EQ(ChanVis.CurrentInput()->GetPlainText(), QStringLiteral("ann> "));
}

// The first and the last tile answer a click, each with its own user; one past the last is no tile.
TEST_F(ConferenceTest, TheFirstAndTheLastTileAnswerAClick)
{
    JoinConference(tileFields());
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DefaultPrivate, true);
    const int count = UserListVideo.Count();
    ASSERT_GE(count, 2);
    for (const int index : {0, count - 1}) {
        const QString name = UserListVideo.Tiles[size_t(index)]->name;
        UserListVideo.TileClick(index);
        client->contactsPart().tULExecTimer();
        EXPECT_TRUE(client->chatLines().OpenChatWindowNames().contains(QLatin1Char('&') + name)) << index;
        client->chatLines().SwitchChatWindow(QStringLiteral("main"), false);
    }
    const QStringList open = client->chatLines().OpenChatWindowNames();
    UserListVideo.TileClick(UserListVideo.Count());
    client->contactsPart().tULExecTimer();
    EXPECT_EQ(client->chatLines().OpenChatWindowNames(), open);
}

// A middle button released over another tile than it was pressed on does nothing.
TEST_F(ConferenceTest, MouseUpOnAnotherTileDoesNothing)
{
    JoinConference(tileFields());
    UserListVideo.TileMouseDown(0);
    UserListVideo.TileMouseUp(1, kMouseMiddle);
    client->contactsPart().tULExecTimer();
    ASSERT_NE(ChanVis.CurrentInput(), nullptr);
    EXPECT_TRUE(ChanVis.CurrentInput()->GetPlainText().isEmpty());
}

// A tile is a bitmap of its own for every member: the server's size is held to what the area can
// show across and the screen downwards (the tiles scroll), one pixel past it is made smaller in
// its proportions, and a picture of the server's size is fitted into it. An area made narrower
// than the tiles builds them again at its width.
TEST_F(ConferenceTest, TilesAreHeldToWhatTheAreaAndTheScreenCanShow)
{
    JoinConference(tileFields());
    const QSize screen = UserListVideo.TileArea->screen()->availableGeometry().size();
    const int caption = UserListVideo.CaptionHeight();
    const int widest = std::min(screen.width(), UserListVideo.TileArea->contentsRect().width()) - 2;
    const int tallest = screen.height() - caption - 2;
    ASSERT_GT(widest, 160);
    const struct {
        QSize record, shown;
    } cases[] = {
        {{160, 120}, {160, 120}},
        {{0, 120}, {0, 120}},
        {{widest, 10}, {widest, 10}},
        {{widest + 1, 100}, {widest, int(100.0 * widest / (widest + 1))}},
        {{10, tallest}, {10, tallest}},
        {{20, tallest + 1}, {int(20.0 * tallest / (tallest + 1)), tallest}},
        {{4096, 4096}, {std::min(widest, tallest), std::min(widest, tallest)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.record.width() << "x" << c.record.height());
        Settings(tileFields(c.record.width(), c.record.height()));
        ASSERT_EQ(UserListVideo.Count(), 4);
        EXPECT_EQ(UserListVideo.ShownPictureSize(), c.shown);
        for (const auto& t : UserListVideo.Tiles)
            EXPECT_EQ(t->picture->Picture().size(), c.shown + QSize(2, caption + 2));
        EXPECT_LE(UserListVideo.UserIconPicture.width(), widest + 2);
        EXPECT_LE(UserListVideo.UserIconPicture.height(), screen.height());
    }
    // A picture of the server's size shows whole in the smaller tile, the caption untouched.
    const int side = std::min(widest, tallest);
    QImage red(4096, 4096, QImage::Format_RGB32);
    red.fill(Qt::red);
    UserListVideo.DrawFrame(QStringLiteral("ann"), red);
    const QImage& tile = UserListVideo.Tiles[size_t(UserListVideo.FindByName(QStringLiteral("ann")))]->picture->Picture();
    EXPECT_EQ(tile.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(tile.pixelColor(side, side), QColor(Qt::red));
    EXPECT_NE(tile.pixelColor(tile.width() / 2, tile.height() - 2), QColor(Qt::red));
    // The area made narrower: the tiles follow it; made as wide again, they grow back.
    const QSize area = client->mediaPart().sbVideoConferenceUL->size();
    client->mediaPart().sbVideoConferenceUL->resize(150, area.height());
    client->mediaPart().ArrangeUserListVideo();
    const int narrow = UserListVideo.TileArea->contentsRect().width() - 2;
    ASSERT_LT(narrow, side);
    EXPECT_EQ(UserListVideo.ShownPictureSize(), QSize(narrow, narrow));
    ASSERT_EQ(UserListVideo.Count(), 4);
    EXPECT_EQ(UserListVideo.Tiles[0]->picture->Picture().width(), narrow + 2);
    client->mediaPart().sbVideoConferenceUL->resize(area);
    client->mediaPart().ArrangeUserListVideo();
    EXPECT_EQ(UserListVideo.Tiles[0]->picture->Picture().width(), side + 2);
}

// The tiles are built again only when the size they are shown at changes: a flood of records that
// leave it as it was touches no tile, whatever else they change.
TEST_F(ConferenceTest, TilesAreBuiltAgainOnlyWhenTheirShownSizeChanges)
{
    JoinConference(tileFields(4096, 4096));
    // Guarded: a tile built again deletes the one before.
    const auto tiles = [] {
        std::vector<QPointer<MediaPicture>> out;
        for (const auto& t : UserListVideo.Tiles)
            out.emplace_back(t->picture);
        return out;
    };
    const std::vector<QPointer<MediaPicture>> first = tiles();
    ASSERT_EQ(first.size(), 4u);
    for (int i = 0; i < 200; ++i) {
        const int sideOfRecord = i % 2 ? 4096 : 2048;   // both held to the same shown size
        ConferenceRecordFields f = tileFields(sideOfRecord, sideOfRecord);
        f.flags |= i % 3 == 0 ? 0x04 : 0;
        f.audioBufferMs = 100 + i;
        f.tileQuality = quint8(i);
        Settings(f);
    }
    for (const QPointer<MediaPicture>& tile : first)
        EXPECT_FALSE(tile.isNull()) << "no tile was built again";
    EXPECT_EQ(tiles(), first);
    Settings(tileFields(160, 120));
    for (const QPointer<MediaPicture>& tile : first)
        EXPECT_TRUE(tile.isNull());
    EXPECT_EQ(UserListVideo.TileWidth, 162);
}

// Members who go offline and come back, or leave the channel and join it again, many times a
// second: each costs a few comparisons of names (to find his place among the tiles), not a sort
// of every tile, and the tiles stay in the order of their names.
TEST_F(ConferenceTest, AMemberComingOrGoingCostsAFewComparisonsNotASortOfAllTiles)
{
    QStringList members{QStringLiteral("me"), QStringLiteral("ann"), QStringLiteral("ben"), QStringLiteral("cid")};
    for (int i = 0; i < 252; ++i) {
        const QString name = QStringLiteral("u%1").arg(i, 3, 10, QLatin1Char('0'));
        AddOnline(name);
        members << name;
    }
    Join(QStringLiteral("main"), members);
    Settings(tileFields(20, 10));
    client->mediaPart().btVideoConferenceConnectClick();
    ASSERT_EQ(UserListVideo.Count(), 256);
    const auto inNameOrder = [] {
        QList<QPair<int, int>> places;   // (y, x) of the tiles in name order
        QStringList names;
        for (const auto& t : UserListVideo.Tiles)
            names << t->name;
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
        for (const QString& n : names) {
            const QPoint p = UserListVideo.Tiles[size_t(UserListVideo.FindByName(n))]->picture->pos();
            places.append({p.y(), p.x()});
        }
        return std::is_sorted(places.begin(), places.end());
    };
    ASSERT_TRUE(inNameOrder());
    const struct {
        const char* what;
        std::function<void(const QString&)> goAndComeBack;
    } cases[] = {
        {"offline and online, then joining again",
         [this](const QString& name) {
             Dispatch(22, PackStringW8(name));
             AddOnline(name);
             Dispatch(23, PackStringW8(name) + PackStringW8(QStringLiteral("main")));
         }},
        {"leaving and joining",
         [this](const QString& name) {
             Dispatch(24, PackStringW8(name) + PackStringW8(QStringLiteral("main")));
             Dispatch(23, PackStringW8(name) + PackStringW8(QStringLiteral("main")));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 50; ++i) {
            const QString name = QStringLiteral("u%1").arg(i * 5, 3, 10, QLatin1Char('0'));
            const quint64 before = UserListVideo.NameComparisons;
            c.goAndComeBack(name);
            ASSERT_GE(UserListVideo.FindByName(name), 0);
            // Placing one tile among 256: about 2 x 8 comparisons, where sorting them all took
            // tens of thousands.
            EXPECT_LE(UserListVideo.NameComparisons - before, 24u) << name.toStdString();
        }
        EXPECT_EQ(UserListVideo.Count(), 256);
        EXPECT_TRUE(inNameOrder());
    }
}

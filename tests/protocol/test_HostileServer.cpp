// A server that means harm, played by the test peer: each test sends the kind of traffic that
// once made the client grow without bound or take numbers it cannot hold, and checks the bound.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

#include "client/accounts/hvAccounts.h"
#include "client/chat/ChatStores.h"
#include "tests/support/SystemLinesHeard.h"
#include "client/chat/files/FileCache.h"
#include "client/chat/files/VclTime.h"
#include "client/chat/hvChanVis.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/mainform/TfChatClient.h"
#include "client/mainform/ServerCommandTable.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/shell/Banners.h"
#include "client/protocol/ConnectionEvents.h"
#include "client/shell/EnforcedSettings.h"
#include "platform/AsyncSocket.h"
#include "platform/TickCount.h"
#include "richview/RichView.h"
#include "tests/support/ConnectionRig.h"
#include "tests/support/SessionBodies.h"
#include "tests/support/TestPeer.h"
#include "client/parts/ChatLines.h"
#include "client/mainform/FoundationPart.h"
#include "client/shell/MainSettings.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/parts/ChatSurface.h"

namespace {

using namespace testpeer::sections;

QByteArray restrictionNotice(int kind, double days, bool inChat)
{
    QByteArray p;
    AppendByte(p, kind);
    AppendStringW8(p, QString());
    AppendDouble(p, days);
    AppendStringW8(p, QStringLiteral("why"));
    AppendByte(p, inChat ? 1 : 0);
    return p;
}

struct HostileServer : ::testing::Test {
    ConnectionRig rig;
    TestPeer peer;
    TfChatClient& c = *rig.client;
    QString data;

    void SetUp() override
    {
        data = rig.dataFolder.path() + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("Config/Accounts")));
        c.foundationPart().DataFolder = data;
        ASSERT_TRUE(peer.Listen());
        rig.ConnectTo(peer);
        ASSERT_TRUE(peer.TakePacket(244));
        ASSERT_TRUE(rig.WaitForMode(1));
    }
    void TearDown() override
    {
        c.connectionPart().Events().tmReconnect.stop();
        c.connectionPart().Events().tmtstcn.stop();
        c.connectionPart().CloseServerSocket();
    }

    // Sends the commands and waits until the dispatcher has seen them all.
    void Send(const std::vector<std::pair<int, QByteArray>>& commands)
    {
        const int before = rig.bodies.size();
        for (const auto& [code, payload] : commands)
            peer.SendCommand(code, payload);
        ASSERT_TRUE(rig.WaitForBodies(before + int(commands.size())));
    }
};

}

// A handler that runs a loop of its own (as a modal dialog inside it would) holds the parser
// while the socket's events keep coming.
std::function<void()> nestedLoopInHandler;
void handlerWithNestedLoop(hvLinks&, hvDataGet&)
{
    if (nestedLoopInHandler)
        nestedLoopInHandler();
}

TEST_F(HostileServer, ANestedLoopInAHandlerStopsTheReadingUntilTheParserDrains)
{
    // 75 runs a loop from inside the frame parser; meanwhile the server sends 12 MB more.
    constexpr int frames = 12;
    constexpr int frameBytes = 1000000;
    const qsizetype oneFrame = ConnectionPart::MaxFrameBody + 4;
    qsizetype largestInLoop = 0;
    bool pausedInLoop = false;
    const int before = rig.bodies.size();
    nestedLoopInHandler = [&] {
        testpeer::PumpUntil([&] { return c.connectionPart().ReceivePaused; });
        testpeer::PumpFor(300);
        largestInLoop = c.connectionPart().ReceiveBuffer.size();
        pausedInLoop = c.connectionPart().ReceivePaused;
        EXPECT_EQ(rig.bodies.size(), before) << "nothing is parsed while the handler runs";
    };
    const ServerCommandHandler own = ReplaceServerCommandHandler(75, &handlerWithNestedLoop);
    peer.SendCommand(75, QByteArray());
    for (int i = 0; i < frames; ++i)
        peer.SendCommand(11, QByteArray(frameBytes, char('a' + i)));

    const bool all = rig.WaitForBodies(before + frames);
    ReplaceServerCommandHandler(75, own);
    nestedLoopInHandler = nullptr;
    ASSERT_TRUE(all) << "reading resumes once the handler returned";
    EXPECT_TRUE(pausedInLoop);
    // One largest frame waiting, at most one read more, and what the parser consumed before
    // the loop (under one largest frame) may still sit in front.
    EXPECT_GE(largestInLoop, oneFrame);
    EXPECT_LE(largestInLoop, 2 * oneFrame + 16384);
    EXPECT_FALSE(c.connectionPart().ReceivePaused);
    for (int i = 0; i < frames; ++i)
        EXPECT_EQ(rig.bodies[before + i], QByteArray(1, '\x0B') + QByteArray(frameBytes, char('a' + i))) << i;
    EXPECT_TRUE(c.connectionPart().Connected);
}

TEST_F(HostileServer, AServerBoxOpensAfterItsHandlerAndTheFramesAreHandledWhileItIsOpen)
{
    // 41 raises a box; the 12 MB that follow are parsed while it is open.
    constexpr int frames = 12;
    constexpr int frameBytes = 1000000;
    const int before = rig.bodies.size();
    int parsedInBox = -1;
    SetMessageBoxHook([&](const sShownMessageBox&) {
        testpeer::PumpUntil([&] { return rig.bodies.size() == before + 1 + frames; });
        parsedInBox = rig.bodies.size() - before;
        return mbResultOK;
    });
    peer.SendCommand(41, restrictionNotice(1, 1.0, false));
    for (int i = 0; i < frames; ++i)
        peer.SendCommand(11, QByteArray(frameBytes, char('a' + i)));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return parsedInBox >= 0; }));
    EXPECT_EQ(parsedInBox, 1 + frames) << "the box held the parser";
    EXPECT_FALSE(c.connectionPart().ReceivePaused);
    EXPECT_TRUE(c.connectionPart().Connected);
}

TEST_F(HostileServer, ManyBoxesInARowKeepTheBufferWithinItsBound)
{
    // Every frame opens a box, and each box's loop reads on: what the parser consumed must not
    // pile up in front of the buffer across the boxes.
    constexpr int boxes = 8;
    qsizetype largest = 0;
    const int before = rig.bodies.size();
    SetMessageBoxHook([&](const sShownMessageBox&) {
        testpeer::PumpFor(150);
        largest = qMax(largest, c.connectionPart().ReceiveBuffer.size());
        return mbResultOK;
    });
    for (int i = 0; i < boxes; ++i) {
        peer.SendCommand(41, restrictionNotice(1, 1.0, false));
        peer.SendCommand(11, QByteArray(1500000, 'x'));
    }
    ASSERT_TRUE(rig.WaitForBodies(before + 2 * boxes));
    EXPECT_LE(largest, 2 * (ConnectionPart::MaxFrameBody + 4) + 16384);
}

TEST_F(HostileServer, GreetingsThatInflateHugelyAreBoundedInTheSystemWindow)
{
    // Each greeting inflates to 1.5 million characters: its line is written as sent, and the
    // system window's view lays out no more than a chat text of each.
    c.chatLines().OpenChatWindow(QStringLiteral(";sys"), ChatWindowOpening::Silent);
    RichView* view = ChanVis.ViewOf(QStringLiteral(";sys"));
    ASSERT_NE(view, nullptr);
    constexpr int greetings = 6;
    constexpr int chars = 1500000;
    const auto shownText = [view] {
        qint64 shown = 0;
        for (int item = 0; item < view->ItemCount(); ++item)
            shown += view->GetItemText(item).size();
        return shown;
    };
    const qint64 before = shownText();
    for (int i = 0; i < greetings; ++i) {
        QByteArray p;
        AppendWord(p, 595);
        AppendStringA16(p, CompressString(StringWToBin(QString(chars, QChar(u'A' + i)))));
        AppendByte(p, 0);  // no login template
        AppendStringW8(p, QString());
        Send({{9, p}});
        // Each greeting's line, with its time and what else its login reply writes.
        EXPECT_LE(shownText() - before, qint64(i + 1) * (ChatTextMaxUnits + 256)) << i;
    }
    const QStringList texts = testpeer::SystemLines().Texts(QStringLiteral(";sys"));
    int greetingLines = 0;
    for (const QString& t : texts)
        greetingLines += t.size() == chars ? 1 : 0;
    EXPECT_EQ(greetingLines, greetings);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.last(), QString(chars, QChar(u'A' + greetings - 1))) << "the newest greeting is written whole";
    // The newest greeting is the view's last line, cut to the chat text's length.
    const QString last = view->GetItemText(view->ItemCount() - 1);
    EXPECT_TRUE(last.endsWith(QString(64, QChar(u'A' + greetings - 1))));
    EXPECT_LE(last.size(), ChatTextMaxUnits);
}

// The server chooses the banners' keys, so every new key is one more picture on disk: banners go
// into the file cache, whose bounds make room by dropping the least recently used entries.
TEST_F(HostileServer, BannersKeepTheFileCacheWithinItsBoundsLeastRecentlyUsedOut)
{
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    const QString folder = cache.path() + QLatin1Char('/');
    double today = 46000;
    struct Restore {
        ~Restore()
        {
            SetCacheFolder(QString());
            SetVclClock({});
        }
    } restore;
    SetVclClock([&today] { return today; });
    SetCacheFolder(folder);
    // The cache is full by count: the lower numbers used the longer ago.
    auto other = [](int i) { return QByteArray::number(i).rightJustified(32, '0'); };
    for (int i = 0; i < kCacheMaxEntries; ++i) {
        today = 45990 + i / 1000.0;
        StoreCachedFile(QByteArray("old"), other(i), QStringLiteral("jpg"));
    }
    today = 46000;

    // A row of three new banners; each one the client asks for comes in one piece.
    auto keyOf = [](int n) { return QByteArray(16, char('a' + n)); };
    QByteArray row;
    AppendByte(row, 30);
    AppendByte(row, 3);
    for (int i = 0; i < 3; ++i) {
        AppendByte(row, 0);
        AppendByte(row, 3);
        AppendStringA8(row, keyOf(i));
        AppendStringW16(row, QString());
        AppendWord(row, i * 50);
        AppendByte(row, 0);
    }
    peer.SendCommand(58, row);
    for (int i = 0; i < 3; ++i) {
        PeerFrame request;
        ASSERT_TRUE(peer.TakePacket(215, &request));
        hvDataGet d;
        d.SetData(request.payload);
        const int index = d.ReadByte();
        const QByteArray key = d.ReadStringA8();
        QByteArray piece;
        AppendByte(piece, index);
        AppendStringA8(piece, key);
        AppendU24(piece, 0);
        AppendByte(piece, 1);
        AppendStringA24(piece, QByteArray(1000, char(index)));
        peer.SendCommand(59, piece);
    }
    const QString lastName = QString::fromLatin1(BannerCacheKey(keyOf(2))) + QStringLiteral(".hvad");
    ASSERT_TRUE(testpeer::PumpUntil([&] { return QFile::exists(folder + lastName); }));
    QStringList names;
    for (const sCacheFileItem& item : CacheFiles())
        names << item.name;
    EXPECT_EQ(names.size(), kCacheMaxEntries);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(names.contains(QString::fromLatin1(BannerCacheKey(keyOf(i))) + QStringLiteral(".hvad"))) << i;
        const QString oldest = QString::fromLatin1(other(i)) + QStringLiteral(".jpg");
        EXPECT_FALSE(names.contains(oldest)) << "least recently used out: " << i;
        EXPECT_FALSE(QFile::exists(folder + oldest)) << i;
    }
    EXPECT_TRUE(names.contains(QString::fromLatin1(other(3)) + QStringLiteral(".jpg")));
}

TEST_F(HostileServer, SettingsFramesThatChangeNothingOnDiskLeaveTheFileAlone)
{
    // The value goes one way and back in each frame: the settings are saved each time, but the
    // file would not change and so is not written again (a write would date it now).
    const QString path = data + QStringLiteral("Config/Main.ini");
    Send({{92, Command92({{10050, 0, {}}}, 0)}});
    ASSERT_TRUE(QFile::exists(path));
    const QDateTime past = QDateTime::currentDateTime().addYears(-5);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(past, QFileDevice::FileModificationTime));
    }
    const QByteArray bytes = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const int savesBefore = c.shellSettingsPart().Enforced().MainSettingsSaves;
    for (int i = 0; i < 20; ++i)
        Send({{92, Command92({{10050, 1, {}}, {10050, 0, {}}}, 0)}});
    EXPECT_EQ(c.shellSettingsPart().Enforced().MainSettingsSaves, savesBefore + 20);
    EXPECT_LT(QFileInfo(path).lastModified(), past.addDays(1)) << "written although nothing in it changed";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);

    // A frame that does change a value is written.
    Send({{92, Command92({{10050, 1, {}}}, 0)}});
    EXPECT_GT(QFileInfo(path).lastModified(), past.addDays(1));
}

TEST_F(HostileServer, ImposedSettingsStayWithinWhatTheyCanBe)
{
    struct Case {
        int id, value;
        int sMainSettingsRecord::*field;
        int expected;
    };
    const Case cases[] = {
        {10340, 80, &sMainSettingsRecord::Quality, 80},            // 80 × 0.875 + 10 = 80: the edge
        {10340, 81, &sMainSettingsRecord::Quality, 81},            // one step past: as imposed
        {10340, 103, &sMainSettingsRecord::Quality, 100},          // past the highest JPEG quality
        {10340, 2147483647, &sMainSettingsRecord::Quality, 100},
        {10340, -12, &sMainSettingsRecord::Quality, 10},           // below 10: 10
        {10340, -2147483647 - 1, &sMainSettingsRecord::Quality, 10},
        {10130, 999, &sMainSettingsRecord::TrayPopupMessagesTime, 999},
        {10130, 1000, &sMainSettingsRecord::TrayPopupMessagesTime, 999},
        {10130, 1, &sMainSettingsRecord::TrayPopupMessagesTime, 1},
        {10130, 0, &sMainSettingsRecord::TrayPopupMessagesTime, 1},
        {10130, -2147483647 - 1, &sMainSettingsRecord::TrayPopupMessagesTime, 1},
    };
    for (const Case& k : cases) {
        Send({{92, Command92({{k.id, k.value, {}}}, 0)}});
        EXPECT_EQ(c.shellSettingsPart().MainSettings().*(k.field), k.expected) << k.id << " = " << k.value;
    }
    EXPECT_GE(c.shellSettingsPart().Enforced().QualityTrackPosition, 0);
    EXPECT_LE(c.shellSettingsPart().Enforced().QualityTrackPosition, 100);

    // The user-list item size: a byte of 0..2, anything else the small size 0.
    const std::pair<int, int> sizes[] = {{2, 2}, {3, 0}, {258, 2}, {-1, 0}, {1, 1}};
    for (const auto& [value, expected] : sizes) {
        Send({{92, Command92({{10046, value, {}}}, 0)}});
        EXPECT_EQ(c.shellSettingsPart().MainSettings().UserListItemSize, expected) << value;
    }
}

TEST_F(HostileServer, RestrictionDurationsThatAreNoNumberOrEndlessAreClamped)
{
    // Shown in the chat: the line carries days, hours and minutes (in that order in the rig's
    // language texts).
    struct Case {
        double days;
        const char* shown;
    } cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), "|%SERV%|%CODE%|%PORT%|%PORT%|%DAYS%|%HOURS%|1|why|"},
        {std::numeric_limits<double>::infinity(), "|2147483647|0|0|why|"},
        {-std::numeric_limits<double>::infinity(), "|%SERV%|%CODE%|%PORT%|%PORT%|%DAYS%|%HOURS%|1|why|"},
        {1e300, "|2147483647|0|0|why|"},
    };
    for (const Case& k : cases) {
        rig.ClearLines();
        Send({{41, restrictionNotice(1, k.days, true)}});
        ASSERT_FALSE(rig.Lines().isEmpty()) << k.days;
        EXPECT_TRUE(rig.Lines().last().text.contains(QString::fromLatin1(k.shown)))
            << k.days << ": " << rig.Lines().last().text.toStdString();
    }
    EXPECT_TRUE(c.connectionPart().Connected);
}

TEST_F(HostileServer, APasswordDigestThatIsNotSixteenBytesIsNotSaved)
{
    const int countBefore = Accounts.Count;
    Accounts.Count = 1;
    Accounts.SavedAccounts[0] = hvAccounts::sAccounts{};
    Accounts.SavedAccounts[0].Login = QStringLiteral("ann");
    Accounts.SavedAccounts[0].SavePassword = true;
    Accounts.SavedAccounts[0].Password = QByteArray("00112233445566778899aabbccddeeff");
    int boxes = 0;
    SetMessageBoxHook([&](const sShownMessageBox&) {
        ++boxes;
        return mbResultOK;
    });
    struct Case {
        int kind;
        int digestBytes;
        bool saved;
    } cases[] = {{2, 15, false}, {2, 17, false}, {2, 0, false}, {1, 15, false}, {1, 17, false}, {2, 16, true}};
    for (const Case& k : cases) {
        Accounts.SavedAccounts[0].Password = QByteArray("00112233445566778899aabbccddeeff");
        boxes = 0;
        QByteArray p;
        AppendByte(p, k.kind);
        AppendStringW8(p, QStringLiteral("ann"));
        AppendStringA8(p, QByteArray(k.digestBytes, '\x7F'));
        if (k.kind == 2)
            AppendByte(p, 1);
        Send({{61, p}});
        if (k.saved) {
            EXPECT_EQ(Accounts.SavedAccounts[0].Password, QByteArray(16, '\x7F').toHex()) << k.kind;
            EXPECT_EQ(boxes, 1);
        } else {
            EXPECT_EQ(Accounts.SavedAccounts[0].Password, QByteArray("00112233445566778899aabbccddeeff"))
                << k.kind << " with " << k.digestBytes << " bytes";
            EXPECT_EQ(boxes, 0);
        }
    }
    SetMessageBoxHook(nullptr);
    Accounts.SavedAccounts[0] = hvAccounts::sAccounts{};
    Accounts.Count = countBefore;
}

TEST_F(HostileServer, AServerThatStopsReadingEndsTheLinkWhenTheSendQueueOverflows)
{
    peer.StopReading();
    const QByteArray chunk(1 << 20, 'q');
    int sent = 0;
    while (c.connectionPart().Connected && sent < 200) {
        c.connectionPart().SendPacket(200, chunk);
        ++sent;
        if (c.connectionPart().Connected) {
            ASSERT_LE(c.connectionPart().SendBuffer.size(), ConnectionPart::MaxSendBuffer);
        }
        testpeer::PumpFor(1);
    }
    EXPECT_FALSE(c.connectionPart().Connected) << "still connected after " << sent << " MB";
    EXPECT_EQ(c.connectionPart().ServerSocket, 0u);
    EXPECT_TRUE(c.connectionPart().SendBuffer.isEmpty());
    EXPECT_GE(sent, 32);
    ASSERT_TRUE(rig.HasLine(MW, 41, QStringLiteral("error_nc")));
    bool coded = false;
    for (const auto& l : rig.Lines())
        coded = coded || (l.index == 41 && l.text.contains(QStringLiteral("%1 - ").arg(WSAENOBUFS)));
    EXPECT_TRUE(coded);
    EXPECT_TRUE(c.connectionPart().ReconnectTimerActive()) << "reconnects as after a send error";
}

TEST_F(HostileServer, TheSystemWindowIsTrimmedLikeTheOtherChatViews)
{
    // Notices to the system window, as many as the server likes: the view keeps its line limit.
    c.chatLines().OpenChatWindow(QStringLiteral(";sys"), ChatWindowOpening::Silent);
    RichView* view = ChanVis.ViewOf(QStringLiteral(";sys"));
    ASSERT_NE(view, nullptr);
    const int limit = c.chatSurface().GetViewLineLimit();
    QByteArray notice;
    AppendByte(notice, 4);
    AppendStringW8(notice, QStringLiteral("#gone"));
    std::vector<std::pair<int, QByteArray>> commands(size_t(limit / 2 + 200), {60, notice});
    Send(commands);
    EXPECT_LE(view->ItemCount(), limit);
    EXPECT_GT(view->ItemCount(), limit - 10);
}

TEST_F(HostileServer, OneModuleLineRepeatedIsShownOnceASecondInItsOwnWords)
{
    // A join of a user who is not online writes a module line; the server sends a thousand.
    uint32_t now = 5000000;
    SetTickCountSource([&] { return now; });
    testpeer::SystemLines().Clear();
    QByteArray join;
    AppendStringW8(join, QStringLiteral("nobody"));
    AppendStringW8(join, QStringLiteral("#main"));
    const std::vector<std::pair<int, QByteArray>> burst(1000, {23, join});
    Send(burst);
    const QString line = QStringLiteral("Module 17 (2) is activated");
    EXPECT_EQ(testpeer::SystemLines().Texts(QStringLiteral(";sys")), QStringList({line}));
    now += 999;
    Send({{23, join}});
    EXPECT_EQ(testpeer::SystemLines().Count(QStringLiteral(";sys")), 1) << "still within the second of the shown line";
    now += 1;
    Send({{23, join}});
    EXPECT_EQ(testpeer::SystemLines().Texts(QStringLiteral(";sys")),
              QStringList({line, line}));
    // Another line is shown at once, and so is the first one again after a quiet second.
    c.foundationPart().ReportModuleError(ErrorModule::OnlineListMismatch, 0, false);
    now += 1000;
    Send({{23, join}});
    EXPECT_EQ(testpeer::SystemLines().Texts(QStringLiteral(";sys")).mid(2),
              QStringList({QStringLiteral("Module 17 (0) is activated"), line}));
    SetTickCountSource(nullptr);
}

// The file-transfer notifier's command line and window: options in any order with strangers
// between them, hexadecimal that decodes to nothing when it is malformed, the window standing
// minimised in the taskbar with the client's caption, a restore attempt reported as one click,
// the caption, flash and quit messages of the client, and the session's end reported as closed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QtTest/QTest>
#include <QtEndian>

#include "platform/NotifierContract.h"
#include "platform/TaskbarClickWatch.h"
#include "tests/notify/PumpUntil.h"
#include "tests/notify/StillTicks.h"
#include "transfernotify/TransferNotifyLine.h"
#include "transfernotify/TransferNotifyWindow.h"

namespace {

using namespace notifier;

QStringList transferLine(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* i : items)
        out << QString::fromUtf8(i);
    return out;
}

// A caption message carrying `units` as its count and `text` as what follows.
QByteArray countedCaption(quint16 units, const QString& text)
{
    QByteArray out = CodeMessage(CD_NOTIFIER_CAPTION);
    out.append(char(units & 0xFF));
    out.append(char(units >> 8));
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

TEST(TransferNotifyLine, OptionsInAnyOrderWithStrangersBetweenThem)
{
    const sTransferNotifyLine a = ParseTransferNotifyLine(
        transferLine({"-halvenor", "-flash", "1", "stray", "-popup_window", "fFilesTransfer", "-Caption", "x",
                      "-customdata", "0d", "-data_window", "TfChatClient-7-1", "-caption", "610062006300"}));
    EXPECT_EQ(a.CustomData, QByteArray(1, '\x0d'));
    EXPECT_EQ(a.Caption, QStringLiteral("abc"));
    EXPECT_EQ(a.DataWindow, QStringLiteral("TfChatClient-7-1"));
    EXPECT_EQ(a.PopupWindow, QStringLiteral("fFilesTransfer"));
    EXPECT_TRUE(a.Flash());
    EXPECT_TRUE(a.Complete());

    // What the client builds is read back as it was meant.
    notifier::sCommandLine built;
    built.CustomData = QByteArray(1, char(KindFileTransfer));
    built.Caption = QStringLiteral("ab");
    built.DataWindow = QStringLiteral("main");
    built.PopupWindow = QStringLiteral("fFilesTransfer");
    built.Flash = false;
    const QStringList args = CommandLineArguments(built);
    EXPECT_TRUE(args.contains(QStringLiteral("61006200")));
    const sTransferNotifyLine b = ParseTransferNotifyLine(args);
    EXPECT_EQ(b.CustomData, built.CustomData);
    EXPECT_EQ(b.Caption, QStringLiteral("ab"));
    EXPECT_EQ(b.DataWindow, QStringLiteral("main"));
    EXPECT_EQ(b.PopupWindow, QStringLiteral("fFilesTransfer"));
    EXPECT_FALSE(b.Flash());
}

TEST(TransferNotifyLine, TheFirstItemIsNoOptionAndALaterValueWins)
{
    const struct {
        QStringList line;
        const char* caption;
        const char* data;
        const char* flash;
    } cases[] = {
        // Twice: the later value holds.
        {transferLine({"-halvenor", "-caption", "6100", "-caption", "6200", "-data_window", "w1", "-data_window", "w2"}),
         "b", "w2", ""},
        // The first item stands for the program path, even when it looks like an option.
        {transferLine({"-caption", "6100", "-data_window", "w"}), "", "w", ""},
        // An option in the last place has no value and is skipped.
        {transferLine({"-halvenor", "-data_window", "w", "-flash"}), "", "w", ""},
        // An option's value is taken whatever it looks like, and not read again as an option.
        {transferLine({"-halvenor", "-data_window", "-flash", "1"}), "", "-flash", ""},
        {transferLine({"-halvenor", "-flash", "-data_window", "w"}), "", "", "-data_window"},
        // Names are compared exactly, case included.
        {transferLine({"-halvenor", "-Data_Window", "w", "-FLASH", "1"}), "", "", ""},
        {transferLine({"-halvenor"}), "", "", ""},
        {QStringList(), "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.join(' ').toStdString());
        const sTransferNotifyLine l = ParseTransferNotifyLine(c.line);
        EXPECT_EQ(l.Caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(l.DataWindow, QString::fromUtf8(c.data));
        EXPECT_EQ(l.FlashText, QString::fromUtf8(c.flash));
    }
}

TEST(TransferNotifyLine, FlashingAtStartIsTheOneTextOne)
{
    for (const char* value : {"1", "0", "01", "1 ", "true", ""}) {
        const sTransferNotifyLine l =
            ParseTransferNotifyLine(transferLine({"-halvenor", "-flash", value, "-data_window", "w"}));
        EXPECT_EQ(l.Flash(), QByteArray(value) == "1") << value;
    }
}

TEST(TransferNotifyLine, BothWindowsAreNeeded)
{
    const struct {
        QStringList line;
        bool complete;
    } cases[] = {
        {transferLine({"-halvenor", "-data_window", "d", "-popup_window", "p"}), true},
        {transferLine({"-halvenor", "-data_window", "d"}), false},
        {transferLine({"-halvenor", "-popup_window", "p"}), false},
        {transferLine({"-halvenor", "-data_window", "", "-popup_window", "p"}), false},
        {transferLine({"-halvenor", "-data_window", "d", "-popup_window", ""}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseTransferNotifyLine(c.line).Complete(), c.complete) << c.line.join(' ').toStdString();
}

TEST(TransferNotifyLine, HexadecimalAndCaptionBytes)
{
    const struct {
        const char* hex;
        QByteArray bytes;
    } cases[] = {
        {"0A02010000", QByteArray("\x0a\x02\x01\x00\x00", 5)},
        {"0a0B", QByteArray("\x0a\x0b", 2)},
        // The last digit of each range is a digit.
        {"9fF9", QByteArray("\x9f\xf9", 2)},
        {"09af", QByteArray("\x09\xaf", 2)},
        // One past either end of each range is not.
        {"0:", QByteArray()},
        {"0g", QByteArray()},
        {"/0", QByteArray()},
        {"@0", QByteArray()},
        {"`0", QByteArray()},
        {"", QByteArray()},
        {"0", QByteArray()},          // odd: nothing
        {"0A0", QByteArray()},
        {"0G", QByteArray()},         // not hexadecimal: nothing
        {"0A 2", QByteArray()},
        {"+1", QByteArray()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TransferNotifyHexBytes(QString::fromLatin1(c.hex)), c.bytes) << c.hex;

    EXPECT_EQ(TransferNotifyCaptionText(QByteArray("a\0b\0", 4)), QStringLiteral("ab"));
    EXPECT_EQ(TransferNotifyCaptionText(QByteArray("a\0b", 3)), QString()) << "odd byte count";
    EXPECT_EQ(TransferNotifyCaptionText(QByteArray()), QString());
    // Code units are kept as they are, an unpaired surrogate included.
    EXPECT_EQ(TransferNotifyCaptionText(QByteArray("\x00\xd8", 2)), QString(QChar(0xD800)));
    // An odd number of digits makes the caption empty.
    EXPECT_EQ(ParseTransferNotifyLine(transferLine({"-halvenor", "-caption", "61006"})).Caption, QString());
}

struct TransferNotifyWindowTest : ::testing::Test {
    void make(bool flash)
    {
        line = ParseTransferNotifyLine(transferLine({"-halvenor", "-customdata", "0D",
                                                     "-data_window", "main", "-popup_window", "fFilesTransfer"}));
        line.Caption = QStringLiteral("Files");
        line.FlashText = flash ? QStringLiteral("1") : QStringLiteral("0");
        window = std::make_unique<TransferNotifyWindow>(
            line, [this](const QByteArray& m) { reports << m; }, [this](int code) { exits << code; });
        window->Start();
    }
    void TearDown() override
    {
        window.reset();
        QGuiApplication::setApplicationDisplayName(QString());
    }
    sTransferNotifyLine line;
    QList<QByteArray> reports;
    QList<int> exits;
    std::unique_ptr<TransferNotifyWindow> window;
};

TEST_F(TransferNotifyWindowTest, StandsMinimisedWithItsCaptionAndFlashesAsAsked)
{
    for (bool flash : {true, false}) {
        SCOPED_TRACE(flash);
        make(flash);
        EXPECT_TRUE(window->isMinimized());
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Files"));
        EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Files"));
        EXPECT_EQ(window->Flashing(), flash);
        EXPECT_FALSE(window->windowIcon().isNull());
        EXPECT_TRUE(reports.isEmpty());
    }
    // Not flashing at start, it still flashes when asked.
    EXPECT_EQ(window->HandleClientMessage(CodeMessage(WM_NOTIFIER_FLASH)), 1);
    EXPECT_TRUE(window->Flashing());
    EXPECT_EQ(window->HandleClientMessage(CodeMessage(WM_NOTIFIER_STOP_FLASH)), 1);
    EXPECT_FALSE(window->Flashing());
}

TEST_F(TransferNotifyWindowTest, EachRestoreAttemptIsOneClickAndTheWindowStaysInTheTaskbar)
{
    // The tick count stands still while the window system's echoes come in, however long a
    // loaded machine takes to deliver them; the test moves it on by hand between the clicks.
    StillTicks ticks;
    uint32_t& now = ticks.now;
    make(true);
    for (int click = 1; click <= 2; ++click) {
        SCOPED_TRACE(click);
        window->showNormal();
        ASSERT_EQ(reports.size(), click);
        EXPECT_EQ(reports.last(), ReportMessage(CD_NOTIFIER_CLICKED, QByteArray(1, '\x0d')));
        ASSERT_TRUE(notifytest::PumpUntil([&] { return window->isMinimized(); }, 10000));
        // The window system's echoes of going back are no second click.
        QTest::qWait(200);
        EXPECT_TRUE(window->isMinimized());
        EXPECT_EQ(reports.size(), click);
        now += TaskbarClickWatch::kClickSettleMs;
    }
    EXPECT_TRUE(exits.isEmpty());
}

TEST_F(TransferNotifyWindowTest, TheCaptionMessageSetsTheWindowTextAndTheTitle)
{
    make(false);
    EXPECT_EQ(window->HandleClientMessage(CaptionMessage(QStringLiteral("abc"))), 1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("abc"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("abc"));

    // A count that needs more bytes than the message holds gives an empty caption; a count that
    // fits exactly is read whole.
    EXPECT_EQ(window->HandleClientMessage(countedCaption(3, QStringLiteral("xyz"))), 1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("xyz"));
    EXPECT_EQ(window->HandleClientMessage(countedCaption(4, QStringLiteral("xyz"))), 1);
    EXPECT_EQ(window->windowTitle(), QString());
    EXPECT_EQ(window->HandleClientMessage(countedCaption(2, QStringLiteral("xyz"))), 1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("xy"));
    // No count at all: empty too.
    EXPECT_EQ(window->HandleClientMessage(CodeMessage(CD_NOTIFIER_CAPTION)), 1);
    EXPECT_EQ(window->windowTitle(), QString());

    // Fewer than four bytes, or another first number, change nothing.
    window->HandleClientMessage(CaptionMessage(QStringLiteral("kept")));
    EXPECT_EQ(window->HandleClientMessage(CaptionMessage(QStringLiteral("no")).left(3)), 0);
    QByteArray other = CaptionMessage(QStringLiteral("no"));
    other[0] = char(other[0] + 1);
    EXPECT_EQ(window->HandleClientMessage(other), 0);
    EXPECT_EQ(window->HandleClientMessage(QByteArray()), 0);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("kept"));
    EXPECT_TRUE(exits.isEmpty());
}

TEST_F(TransferNotifyWindowTest, QuitEndsAfterTheAnswerAndClosingEndsWithoutAWord)
{
    make(true);
    EXPECT_EQ(window->HandleClientMessage(CodeMessage(NOTIFIER_QUIT)), 1);
    EXPECT_TRUE(exits.isEmpty());
    ASSERT_TRUE(notifytest::PumpUntil([&] { return !exits.isEmpty(); }));
    EXPECT_EQ(exits, QList<int>{0});
    window->close();
    EXPECT_EQ(exits, QList<int>{0}) << "one end only";

    make(true);
    exits.clear();
    window->close();
    EXPECT_EQ(exits, QList<int>{0});
    EXPECT_TRUE(reports.isEmpty()) << "closing it tells the client nothing";
}

TEST_F(TransferNotifyWindowTest, TheSessionsEndIsReportedAsClosed)
{
    make(false);
    window->SessionEnding();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0], ReportMessage(CD_NOTIFIER_CLOSED, QByteArray(1, '\x0d')));
    EXPECT_TRUE(exits.isEmpty());
}

}  // namespace

// The tray popups: stacking from the corner of the work area, expiry and sliding with a
// hand-moved clock, the limits on their number, repeated popups, and clicks.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <functional>

#include "client/chat/files/VclTime.h"
#include "client/mainform/TfChatClient.h"
#include "client/parts/ChatLines.h"
#include "client/messages/TfChatInTip.h"
#include "client/messages/hvTrayPopupMessages.h"
#include "richview/RichView.h"
#include "tests/support/TestPictures.h"
#include "richview/RVGraphic.h"
#include "client/parts/ChatSurface.h"

namespace {

// The test clock counts in days, so one second is 1/86400 of its unit.
constexpr double kSecond = 1.0 / 86400.0;

// The popup stack is one global object, so each test sets it back to a known state and swaps its
// surroundings (work area, scale, permission, timers) for callbacks into the fixture. No real
// timer runs: time moves only when a test changes `now`, and the stack reacts to it in `Tick`.
class TrayPopups : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock reads `now` through the fixture at each call, so adding to `now` is enough to
        // move time for the stack.
        SetVclClock([this] { return now; });
        TrayPopupMessages.Clear();
        // The memory of the last popup is reset on its own. Each test starts at the same clock
        // value, so a key left by an earlier test could make the first popup look like a repeat
        // within the second.
        TrayPopupMessages.LastKey.clear();
        TrayPopupMessages.LastTime = 0;
        TrayPopupMessages.Animation = false;
        TrayPopupMessages.DisplayTime = 6;
        auto& env = TrayPopupMessages.Env;
        // Assigning a fresh environment first drops every callback set before; `env` is a
        // reference, so the lines below fill in the stack's own copy.
        env = hvTrayPopupMessagesClass::sEnvironment();
        env.WorkArea = [] { return QRect(0, 0, 1000, 700); };
        env.ScreenScale = [] { return 1.0; };
        env.PopupsAllowed = [this] { return allowed; };
        // Answers true only when the timer was off, so a second start while it is running reports
        // false. The flag stands in for the timer and lets a test see whether the stack wants
        // ticks.
        env.StartTickTimer = [this] {
            const bool wasOff = !ticking;
            ticking = true;
            return wasOff;
        };
        env.StopTickTimer = [this] { ticking = false; };
        env.StartClickTimer = [this] { ++clicks; };
    }
    void TearDown() override {
        // The callbacks and the clock hold a pointer to this fixture, so they must be taken out
        // before it is destroyed. The popups go first, while the environment they were made in is
        // still in place.
        TrayPopupMessages.Clear();
        TrayPopupMessages.Env = hvTrayPopupMessagesClass::sEnvironment();
        SetVclClock(nullptr);
    }
    // Tests that need several popups at the same moment must vary the title or the text, because
    // an equal pair within a second is dropped as a repeat.
    void Add(const QString& title, const QString& text = QStringLiteral("text"), const QString& window = "#a") {
        TrayPopupMessages.AddTextPopup(title, text, QByteArray(), 0, window, 0, 0);
    }
    // Moves the clock first and then runs a single animation step, so that one step has to cover
    // the whole time passed: `Tick(1)` is one step of a second, not many small ones.
    void Tick(double seconds) {
        now += seconds * kSecond;
        TrayPopupMessages.Animate();
    }
    // Index 0 is the oldest popup. The entries move down when an older one goes, so the same index
    // can mean another popup after a `Tick` or an `Add`; keep the window pointer to follow one
    // popup.
    const hvTrayPopupMessagesClass::sTrayPopupMessage& P(int i) const { return TrayPopupMessages.Popups[size_t(i)]; }

    // At this size a double still resolves steps well under a microsecond, so the millisecond
    // differences in the tests are not lost in rounding.
    double now = 46000.0;
    bool allowed = true;
    bool ticking = false;
    int clicks = 0;
};

TEST_F(TrayPopups, WithoutAnimationPopupsStackFromTheCornerAndExpire) {
    Add("one");
    ASSERT_EQ(TrayPopupMessages.PopupCount, 1);
    EXPECT_TRUE(ticking);
    TfChatInTip* first = P(0).Window;
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(first->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(first->windowFlags() & Qt::FramelessWindowHint);
    // `QRect::right()` and `bottom()` give the last pixel inside, hence the added 1 to reach the
    // edge of the 1000 by 700 work area.
    EXPECT_EQ(first->geometry().right() + 1, 1000);
    EXPECT_EQ(first->geometry().bottom() + 1, 700);
    Tick(1);
    Add("two");
    TfChatInTip* second = P(1).Window;
    // The newest stands in the corner; the older one moved up above it.
    EXPECT_EQ(second->geometry().bottom() + 1, 700);
    EXPECT_EQ(first->geometry().bottom() + 1, second->geometry().top());
    // The first is gone once more than six seconds passed since it was shown.
    Tick(4.999);
    // The first popup is now 1 + 4.999 = 5.999 seconds old and stays; the next tick makes it 6.001
    // and it goes. The second was shown a second later, so it is 5.001 old then and goes after one
    // more second.
    EXPECT_EQ(TrayPopupMessages.PopupCount, 2);
    Tick(0.002);
    EXPECT_EQ(TrayPopupMessages.PopupCount, 1);
    EXPECT_EQ(P(0).Window, second);
    Tick(1.0);
    EXPECT_EQ(TrayPopupMessages.PopupCount, 0);
    // The timer flag is read after a further tick on the empty stack.
    Tick(0.01);
    EXPECT_FALSE(ticking);
}

// A popup the stack makes works for the main form standing then: its text's markup is read as the
// form's chat reads it. Without a main form the text shows as it came.
TEST_F(TrayPopups, APopupReadsItsMarkupAsTheMainFormDoesAndShowsItAsItIsWithoutOne) {
    const struct {
        bool form;
        QString shown;
    } cases[] = {{true, QStringLiteral("bold words")}, {false, QStringLiteral("[b]bold[/b] words")}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.form ? "with a main form" : "without a main form");
        std::unique_ptr<TfChatClient> form;
        if (k.form) {
            form = std::make_unique<TfChatClient>();
            // The stack finds the form through this global pointer, so it is set before the popup
            // is made.
            fChatClient = form.get();
            form->chatSurface().CreateTextStyles();
        }
        Add(QStringLiteral("ann in #a"), QStringLiteral("[b]bold[/b] words"));
        ASSERT_EQ(TrayPopupMessages.PopupCount, 1);
        const QString text = P(0).Window->rvTrayPopupMessage->GetPlainText();
        EXPECT_TRUE(text.contains(k.shown)) << text.toStdString();
        TrayPopupMessages.Clear();
        // The second case adds the same title and text with the clock standing still, so without
        // this it would be dropped as a repeat of the first.
        TrayPopupMessages.LastKey.clear();
        // The form is destroyed at the end of this pass, so the global pointer must not outlive
        // it; the popups made for it were cleared above.
        fChatClient = nullptr;
    }
}

TEST_F(TrayPopups, TheSamePopupWithinASecondIsShownOnce) {
    Add("t", "x");
    Add("t", "x");
    EXPECT_EQ(TrayPopupMessages.PopupCount, 1);
    now += 0.99 * kSecond;
    Add("t", "x");
    EXPECT_EQ(TrayPopupMessages.PopupCount, 1);
    // Now 1.01 seconds after the popup was shown, but only 0.02 after the repeat that was dropped.
    // It is shown, so a dropped repeat does not start the second anew.
    now += 0.02 * kSecond;
    Add("t", "x");
    EXPECT_EQ(TrayPopupMessages.PopupCount, 2);
    // No time has passed, but the text differs, so it is not a repeat.
    Add("t", "y");
    EXPECT_EQ(TrayPopupMessages.PopupCount, 3);
}

TEST_F(TrayPopups, NothingPopsUpWhileNotAllowed) {
    allowed = false;
    Add("t");
    EXPECT_EQ(TrayPopupMessages.PopupCount, 0);
}

TEST_F(TrayPopups, ASixteenthRemovesTheOldestAndMoreThanTenExpireEarly) {
    for (int i = 0; i < 11; ++i) Add(QStringLiteral("p%1").arg(i));
    EXPECT_EQ(TrayPopupMessages.PopupCount, 11);
    // The oldest of eleven goes at the next tick.
    Tick(0.01);
    EXPECT_EQ(TrayPopupMessages.PopupCount, 10);
    // Nine more on top of ten would make nineteen; with no tick in between, the limit of fifteen
    // has to hold in the adding itself.
    for (int i = 11; i < 20; ++i) Add(QStringLiteral("p%1").arg(i));
    EXPECT_LE(TrayPopupMessages.PopupCount, 15);
    TrayPopupMessages.Clear();
    // Fifteen kept (their early expiry undone by hand): the sixteenth pushes out the oldest.
    TrayPopupMessages.DisplayTime = 999;
    for (int i = 0; i < 15; ++i) {
        TrayPopupMessages.AddTextPopup(QStringLiteral("q%1").arg(i), "t", QByteArray(), 0, "#a", 0, 0);
        for (int k = 0; k < TrayPopupMessages.PopupCount; ++k) TrayPopupMessages.Popups[size_t(k)].ShownTime = now;
    }
    ASSERT_EQ(TrayPopupMessages.PopupCount, 15);
    TfChatInTip* oldest = P(0).Window;
    TfChatInTip* second = P(1).Window;
    // A `QPointer` turns null when its widget is destroyed, so the check below shows that the
    // window itself is gone when `Add` returns, not merely its entry. `oldest` must not be used
    // after that.
    QPointer<TfChatInTip> watch(oldest);
    Add("q15");
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(P(0).Window, second);
}

TEST_F(TrayPopups, WithAnimationAPopupSlidesUpAndLeavesToTheRight) {
    TrayPopupMessages.Animation = true;
    Add("slide");
    const int height = P(0).Height;
    // Tall enough that the first step of 3 pixels cannot finish the slide.
    ASSERT_GT(height, 10);
    EXPECT_TRUE(P(0).SlidingIn);
    // It starts with its top at the bottom edge of the work area, so nothing of it shows yet.
    EXPECT_EQ(P(0).Y, 700);
    // 300 pixels a second.
    Tick(0.01);
    EXPECT_NEAR(P(0).Y, 700 - 3, 0.01);
    EXPECT_TRUE(P(0).SlidingIn);
    // Cut at the bottom of the work area while it comes up.
    EXPECT_EQ(P(0).Window->height(), 3);
    // Together with the first 3 pixels this step would carry it 3 pixels too far, so the exact
    // position below shows that it stops at its target.
    Tick(double(height) / 300.0);
    EXPECT_FALSE(P(0).SlidingIn);
    EXPECT_EQ(P(0).Y, 700 - height);
    EXPECT_EQ(P(0).Window->height(), height);
    // Leaving: the window's width is added to the target, 800 pixels a second.
    const double age = 0.01 + double(height) / 300.0;
    Tick(5.99 - age);
    EXPECT_FALSE(P(0).Leaving);
    Tick(0.02);
    ASSERT_EQ(TrayPopupMessages.PopupCount, 1);
    EXPECT_TRUE(P(0).Leaving);
    const int width = P(0).Window->width();
    ASSERT_GT(width, 16);
    EXPECT_EQ(P(0).TargetX, 1000 + width);
    // The step in which it starts to leave already moves it: 0.02 seconds at 800 pixels a second
    // are 16 pixels. The width is checked above to be more than that, so it cannot be gone yet.
    EXPECT_NEAR(P(0).X, 1000 + 16, 0.01);
    // 16 + (width - 17) leaves it one pixel short of its target, so it still counts; the next step
    // of 2 pixels passes the target and removes it.
    Tick(double(width - 17) / 800.0);
    EXPECT_EQ(TrayPopupMessages.PopupCount, 1);
    Tick(2.0 / 800.0);
    EXPECT_EQ(TrayPopupMessages.PopupCount, 0);
}

TEST_F(TrayPopups, AClickRemovesAllAndALeftClickOpensThePopupsWindow) {
    Add("a", "t", "#first");
    Add("b", "t", "#second");
    // Taken after the second popup was added, since that one moved the first up out of the corner.
    const QPoint onFirst = P(0).Window->geometry().center();
    TrayPopupMessages.PopupMouseUp(Qt::LeftButton, onFirst);
    EXPECT_EQ(TrayPopupMessages.ClickTarget, "#first");
    EXPECT_EQ(clicks, 1);
    // The click only marks the popups for removal; the next tick takes them away.
    Tick(0.01);
    EXPECT_EQ(TrayPopupMessages.PopupCount, 0);
    // A right click elsewhere: the newest popup's window is remembered, nothing opens.
    Add("c", "t", "#third");
    Add("d", "t", "#fourth");
    // The point lies far from both popups, which stand at the right edge, so no popup is under it
    // and the newest one supplies the target.
    TrayPopupMessages.PopupMouseUp(Qt::RightButton, QPoint(5, 5));
    EXPECT_EQ(TrayPopupMessages.ClickTarget, "#fourth");
    EXPECT_EQ(clicks, 1);
    Tick(0.01);
    EXPECT_EQ(TrayPopupMessages.PopupCount, 0);
}

TEST_F(TrayPopups, AClickOnThePopupWindowItselfIsReported) {
    Add("a", "t", "#first");
    TfChatInTip* w = P(0).Window;
    // Sends the event to the widget itself instead of calling `PopupMouseUp`, so the way from the
    // window to the stack is covered too. No tick follows, so the removal mark can still be read.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_TRUE(TrayPopupMessages.RemoveAll);
    EXPECT_EQ(clicks, 1);
}

TEST_F(TrayPopups, LongTextsEndInDotsAndWidePopupsWrapAt400) {
    EXPECT_EQ(TfChatInTip::CutTo500(QString(500, 'x')), QString(500, 'x'));
    // The limit counts the text without the dots: 501 characters become 500 and three dots, 503 in
    // all.
    EXPECT_EQ(TfChatInTip::CutTo500(QString(501, 'x')), QString(500, 'x') + "...");
    QString words;
    // 120 times five characters are 600, more than `CutTo500` keeps and too wide for a single
    // line.
    for (int i = 0; i < 120; ++i) words += "word ";
    Add("title", words);
    TfChatInTip* w = P(0).Window;
    EXPECT_LE(w->width(), 400 + 2);
    EXPECT_GT(w->height(), 40);
    EXPECT_LE(w->height(), 400 + 2);
    EXPECT_TRUE(w->rvTrayPopupMessage->GetPlainText().contains("title"));
}

TEST_F(TrayPopups, ActionModeShowsItsThreeParts) {
    QByteArray parts;
    for (const QString& s : {QStringLiteral("* "), QStringLiteral(" waves"), QStringLiteral("ann")}) {
        // Each part is a 16-bit length, low byte first, counted in UTF-16 units, and then the
        // units themselves. " waves" has 6 units, so it gives the bytes 6 and 0 and then 12 bytes
        // of text.
        parts.append(char(s.size() & 0xFF)).append(char(s.size() >> 8));
        parts.append(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    }
    // With the mode argument 1 the popup is built from the parts; the title and the text passed
    // along must not show.
    TrayPopupMessages.AddTextPopup("ignored title", "ignored", parts, 1, "#a", 0, 0);
    const QString text = P(0).Window->rvTrayPopupMessage->GetPlainText();
    EXPECT_TRUE(text.contains("ann"));
    EXPECT_TRUE(text.contains("waves"));
    EXPECT_FALSE(text.contains("ignored"));
}

TEST_F(TrayPopups, Screenshot) {
    Add("ann in #general", "The build is green again, thanks for the quick fix!");
    const QImage shot = P(0).Window->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save("/tmp/pm33-tray-popup.png"));
    const QByteArray jpeg = testpeer::SolidJpeg(60, 40, Qt::darkGreen);
    TrayPopupMessages.AddPicturePopup("bob sent a picture", 0, "#a", RVGraphic::FromBytes(jpeg, "JPEG"), "picture");
    EXPECT_EQ(TrayPopupMessages.PopupCount, 2);
    EXPECT_GE(P(1).Window->height(), 40);
}

}  // namespace

// The chat renderers announce what arrives in a window that is not in front.
#include "client/model/hvChannels.h"
#include "tests/messages/MessagesFixture.h"
#include "client/parts/ChatRendering.h"
#include "client/parts/ChatLines.h"
#include "client/shell/ShellSettingsPart.h"

namespace {

// Here the popups come from the chat renderers of a whole client instead of direct calls, so these
// tests cover the decision whether a line pops up at all.
class ChatPopups : public MessagesTest {
protected:
    void SetUp() override {
        // Must come first: the lines below use the client.
        MessagesTest::SetUp();
        SetVclClock([this] { return now; });
        TrayPopupMessages.Clear();
        TrayPopupMessages.LastKey.clear();
        TrayPopupMessages.Animation = false;
        auto& env = TrayPopupMessages.Env;
        env = hvTrayPopupMessagesClass::sEnvironment();
        env.WorkArea = [] { return QRect(0, 0, 1000, 700); };
        env.PopupsAllowed = [] { return true; };
        // The renderers are only expected to announce anything with this setting on, so the tests
        // that expect no popup have some other cause to show.
        client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::TrayPopupMessagesEnabled, true);
        client->chatLines().OpenChatWindow(QStringLiteral("#general"), ChatWindowOpening::WithSound);
    }
    void TearDown() override {
        TrayPopupMessages.Clear();
        TrayPopupMessages.Env = hvTrayPopupMessagesClass::sEnvironment();
        SetVclClock(nullptr);
        // Comes last, after the popups and the callbacks into this fixture are gone.
        MessagesTest::TearDown();
    }
    QString PopupText(int i) const {
        return TrayPopupMessages.Popups[size_t(i)].Window->rvTrayPopupMessage->GetPlainText();
    }
    double now = 46000.0;
};

TEST_F(ChatPopups, MessagesOfAWindowNotInFrontPopUpUnlessStoredOrSwitchedOff) {
    client->chatRendering().ShowTextMessage(QStringLiteral("hello there"), QStringLiteral("#general"), false, 1,
                            QStringLiteral("10.0.0.1"), QStringLiteral("ann"), -1);
    ASSERT_EQ(TrayPopupMessages.PopupCount, 1);
    EXPECT_TRUE(PopupText(0).contains("hello there"));
    EXPECT_TRUE(PopupText(0).startsWith(client->chatRendering().BuildSenderHeader("ann", "10.0.0.1")));
    EXPECT_EQ(TrayPopupMessages.Popups[0].ClickTarget, "#general");
    // A replayed (stored) message does not pop up.
    now += 2.0 / 86400;
    client->chatRendering().ShowTextMessage(QStringLiteral("old"), QStringLiteral("#general"), true, 2, QStringLiteral("10.0.0.1"),
                            QStringLiteral("ann"), -1);
    EXPECT_EQ(TrayPopupMessages.PopupCount, 1);
    // The window's own popup mode switched off.
    const quint8 modes[7] = {0, 2, 0, 0, 0, 0, 0};
    Channels.SetIndividualSettings(QStringLiteral("#general"), modes);
    client->chatRendering().ShowTextMessage(QStringLiteral("quiet"), QStringLiteral("#general"), false, 3, QStringLiteral("10.0.0.1"),
                            QStringLiteral("ann"), -1);
    EXPECT_EQ(TrayPopupMessages.PopupCount, 1);
    // `Channels` is global, so the entry is removed to keep the quiet mode from reaching later
    // tests.
    Channels.DeleteIndividualSettings(Channels.FindIndividualSettings(QStringLiteral("#general")));
}

TEST_F(ChatPopups, ActionsPopUpAsTheNameAndTheActionOnOneLine) {
    client->chatRendering().ShowActionMessage(QStringLiteral("waves"), QStringLiteral("#general"), 1, QStringLiteral("ann"));
    ASSERT_EQ(TrayPopupMessages.PopupCount, 1);
    EXPECT_EQ(PopupText(0).trimmed(), QStringLiteral("ann waves"));
}

// The user's own lines never pop up, of any kind: the server's echo of her own picture comes while
// the upload's window, not the main window, is in front. The same line from someone else does.
TEST_F(ChatPopups, TheUsersOwnLinesNeverPopUp) {
    // The test rests on this name: lines by "me" are her own, lines by "ann" are not.
    ASSERT_EQ(Accounts.CurrentLogin, QStringLiteral("me"));
    sServerOptions.ChannelPictureLevel = 3;
    const QByteArray picture = QByteArray(1, '\x01') + testpeer::SolidJpeg(40, 30, Qt::red);
    QByteArray file;
    AppendStringA8(file, QByteArray(16, 'f'));
    AppendStringW16(file, QStringLiteral("plan.pdf"));
    AppendInt(file, 2048);
    // Wraps the four renderers, whose arguments differ in kind and order, in one signature so that
    // the loop can treat them alike. The picture and the file record are captured by reference and
    // must outlive this table.
    const struct {
        const char* kind;
        std::function<void(hvChatRendering&, const QString& author, int number)> show;
    } kinds[] = {
        {"text", [](hvChatRendering& r, const QString& a, int n) {
             r.ShowTextMessage(QStringLiteral("hello"), QStringLiteral("#general"), false, n,
                                                       QStringLiteral("10.0.0.1"), a, -1);
         }},
        {"action", [](hvChatRendering& r, const QString& a, int n) {
             r.ShowActionMessage(QStringLiteral("waves"), QStringLiteral("#general"), n, a);
         }},
        {"picture", [&picture](hvChatRendering& r, const QString& a, int n) {
             r.ShowPictureMessage(picture, QByteArray(), n, QStringLiteral("10.0.0.1"), a, -1,
                                                          QStringLiteral("#general"));
         }},
        {"file", [&file](hvChatRendering& r, const QString& a, int n) {
             r.ShowFileMessage(file, QStringLiteral("#general"), n, QStringLiteral("10.0.0.1"), a, -1);
         }},
    };
    // Grows with every line shown, so the eight lines carry the numbers 1 to 8 and none shares its
    // number with another.
    int number = 1;
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        TrayPopupMessages.Clear();
        now += 2.0 / 86400;
        k.show(client->chatRendering(), QStringLiteral("me"), number++);
        EXPECT_EQ(TrayPopupMessages.PopupCount, 0) << "her own";
        now += 2.0 / 86400;
        // The counterpart to the line above: it shows that this kind does pop up under the same
        // settings, so the zero before it is due to the author alone.
        k.show(client->chatRendering(), QStringLiteral("ann"), number++);
        EXPECT_EQ(TrayPopupMessages.PopupCount, 1) << "someone else's";
    }
}

TEST_F(ChatPopups, NothingPopsUpBeforeTheMainWindowBoundTheStack) {
    // Back to an environment with no callbacks filled in, as before the main window sets them; the
    // renderer must get through without them and show no popup.
    TrayPopupMessages.Env = hvTrayPopupMessagesClass::sEnvironment();
    client->chatRendering().ShowTextMessage(QStringLiteral("hello"), QStringLiteral("#general"), false, 1, QStringLiteral("10.0.0.1"),
                            QStringLiteral("ann"), -1);
    EXPECT_EQ(TrayPopupMessages.PopupCount, 0);
}

TEST_F(ChatPopups, FileMessagesPopUpWithTheirDescription) {
    QByteArray record;
    AppendStringA8(record, QByteArray(16, 'f'));
    AppendStringW16(record, QStringLiteral("plan.pdf"));
    AppendInt(record, 2048);
    client->chatRendering().ShowFileMessage(record, QStringLiteral("#general"), 1, QStringLiteral("10.0.0.1"), QStringLiteral("ann"),
                            -1);
    ASSERT_EQ(TrayPopupMessages.PopupCount, 1);
    EXPECT_TRUE(PopupText(0).contains("plan.pdf"));
}

}  // namespace

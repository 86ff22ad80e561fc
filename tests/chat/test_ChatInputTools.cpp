#include <gtest/gtest.h>

#include "client/accounts/hvAccounts.h"
#include "client/composer/InputTextTools.h"
#include "client/chat/hvActionRateLimiter.h"
#include "client/chat/ChatStyles.h"
#include "client/chat/hvRecentMessages.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/wire/ServerOptions.h"
#include "platform/TickCount.h"
#include "client/parts/ChatLines.h"
#include "richview/RVStyle.h"
#include "richview/RichView.h"

namespace {

TEST(ActionRateLimiter, WindowCountAndRefusals)
{
    hvActionRateLimiter limiter;
    const quint32 t0 = 5000000;
    struct Step {
        quint32 at;
        bool refused;
    };
    // Window 10 s, count 3.
    const std::vector<Step> steps = {
        {t0, false}, {t0 + 100, false}, {t0 + 9000, false},
        {t0 + 9999, true},            // the fourth within the window
        {t0 + 10000, false},          // exactly 10 s after the first: the first has left the window
        {t0 + 10050, true},           // a refusal is not recorded, so it does not extend the block
        {t0 + 10100, false},
    };
    for (const Step& s : steps)
        EXPECT_EQ(limiter.Check(0, s.at, 10, 3), s.refused) << s.at - t0;
    // Count 255: the 256-slot ring never runs out.
    for (int i = 0; i < 255; ++i)
        ASSERT_FALSE(limiter.Check(4, t0 + quint32(i), 60, 255)) << i;
    EXPECT_TRUE(limiter.Check(4, t0 + 300, 60, 255));
    // Categories are independent; an unknown one is refused.
    EXPECT_FALSE(limiter.Check(1, t0, 10, 1));
    EXPECT_TRUE(limiter.Check(6, t0, 10, 1));
    // The tick counter wraps: differences are taken modulo 2^32.
    hvActionRateLimiter wrap;
    EXPECT_FALSE(wrap.Check(2, 0xFFFFFF00u, 1, 1));
    EXPECT_TRUE(wrap.Check(2, 0x00000100u, 1, 1));
    EXPECT_FALSE(wrap.Check(2, 0x00000400u, 1, 1));
}

TEST(ActionRateLimiter, MainFormShowsTheLimitAndExemptsAdministrators)
{
    quint32 now = 7000000;
    SetTickCountSource([&] { return now; });
    std::vector<QString> boxes;
    SetMessageBoxHook([&](const sShownMessageBox& box) {
        boxes.push_back(box.text);
        return mbResultOK;
    });
    sServerOptions = ServerOptionsRecord();
    sServerOptions.FloodPeriod[2] = 10;
    sServerOptions.FloodCount[2] = 1;
    {
        TfChatClient client;
        Accounts.Rights = 0x80;
        EXPECT_FALSE(client.chatLines().CheckActionRate(2));
        EXPECT_FALSE(client.chatLines().CheckActionRate(2));   // exempt: nothing recorded
        Accounts.Rights = 0;
        EXPECT_FALSE(client.chatLines().CheckActionRate(2));
        EXPECT_TRUE(client.chatLines().CheckActionRate(2));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_FALSE(boxes[0].contains(QStringLiteral("%TIME%")));
        now += 10000;
        EXPECT_FALSE(client.chatLines().CheckActionRate(2));
    }
    SetMessageBoxHook({});
    SetTickCountSource({});
    sServerOptions = ServerOptionsRecord();
}

// A chat view whose runs are remembered as the renderer remembers them: one item each, each run a
// paragraph of its own here.
struct RunView {
    RunView()
    {
        ChatStyles::CreateTextStyles(styleMain, styleMes, styleForum, styleInfo);
        view.SetStyle(&styleMain);
    }
    int Add(const QString& text)
    {
        view.AddText(text, 0, 0);
        return view.ItemCount() - 1;
    }
    int Remember(hvRecentMessages& ring, const QString& author, const QString& text)
    {
        const int item = Add(text);
        ring.Remember(QStringLiteral("Lobby"), author, item, text);
        return item;
    }
    RVStyle styleMain, styleMes, styleForum, styleInfo;
    RichView view;
};

TEST(StarCorrections, TableOfCases)
{
    struct Case {
        QString source, message, expected;
        int outcome;   // 1 changed, 0 consumed unchanged, -1 not applied
    };
    const std::vector<Case> cases = {
        {QStringLiteral("hellp world"), QStringLiteral("*hello"), QStringLiteral("hello world"), 1},
        {QStringLiteral("helllo world"), QStringLiteral("*hello"), QStringLiteral("hello world"), 1},
        {QStringLiteral("helo world"), QStringLiteral("*hello"), QStringLiteral("hello world"), 1},
        {QStringLiteral("the quixk brpwn fox"), QStringLiteral("*quick brown"), QStringLiteral("the quick brown fox"), 1},
        {QStringLiteral("a hxllp b"), QStringLiteral("*hello"), QString(), -1},   // two wrong in a short correction
        {QStringLiteral("hello world"), QStringLiteral("*hello"), QStringLiteral("hello world"), 1},   // already right
        {QStringLiteral("say hello"), QStringLiteral("*hello"), QStringLiteral("say hello"), 1},       // the blank stays
        {QStringLiteral("ab"), QStringLiteral("*a"), QString(), -1},              // too short to be a correction
        {QStringLiteral("x"), QStringLiteral("*") + QString(49, QLatin1Char('y')), QString(), -1},
    };
    for (const Case& c : cases) {
        hvRecentMessages ring;
        RunView v;
        for (int i = 0; i < 7; ++i)
            v.Add(QStringLiteral("other %1").arg(i));
        ASSERT_EQ(v.Remember(ring, QStringLiteral("ann"), c.source), 7);
        int entry = -1;
        QString corrected;
        const auto outcome =
            ring.FindCorrection(c.message, QStringLiteral("Lobby"), QStringLiteral("ann"), &v.view, entry, corrected);
        if (c.outcome < 0) {
            EXPECT_EQ(outcome, hvRecentMessages::Outcome::NotApplied) << c.source.toStdString();
            continue;
        }
        ASSERT_EQ(outcome, hvRecentMessages::Outcome::Consumed) << c.source.toStdString();
        ASSERT_GE(entry, 0) << c.source.toStdString();
        EXPECT_EQ(corrected, c.expected) << c.source.toStdString();
        EXPECT_EQ(ring.At(entry).item, 7);
    }
}

TEST(StarCorrections, AuthorWindowBlankAndRing)
{
    hvRecentMessages ring;
    RunView v;
    v.Remember(ring, QStringLiteral("ann"), QStringLiteral("hellp world"));
    int entry = -1;
    QString corrected;
    EXPECT_EQ(ring.FindCorrection(QStringLiteral("*hello"), QStringLiteral("Lobby"), QStringLiteral("bob"), &v.view,
                                  entry, corrected),
              hvRecentMessages::Outcome::NotApplied);
    EXPECT_EQ(ring.FindCorrection(QStringLiteral("*hello"), QStringLiteral("Other"), QStringLiteral("ann"), &v.view,
                                  entry, corrected),
              hvRecentMessages::Outcome::NotApplied);
    // Six characters: two wrong ones are fixed.
    QString out;
    EXPECT_EQ(ApplyCorrectionTests(QStringLiteral("say gpodbye now"), QStringLiteral("goodbye"), out), 1);
    EXPECT_EQ(out, QStringLiteral("say goodbye now"));
    EXPECT_EQ(ApplyCorrectionTests(QStringLiteral("yes gxxdby"), QStringLiteral("goodby"), out), 1);
    EXPECT_EQ(out, QStringLiteral("yes goodby"));
    // A single wrong character on a blank of the source is left to the missing-character test.
    EXPECT_EQ(ApplyCorrectionTests(QStringLiteral("ab cd"), QStringLiteral("abxcd"), out), 0);
    // Multi-line and starred runs are not remembered; the ring keeps 100 entries.
    ring.Remember(QStringLiteral("Lobby"), QStringLiteral("ann"), v.Add(QStringLiteral("a\nb")), QStringLiteral("a\nb"));
    ring.Remember(QStringLiteral("Lobby"), QStringLiteral("ann"), v.Add(QStringLiteral("*x")), QStringLiteral("*x"));
    ring.Remember(QStringLiteral("Lobby"), QString(), v.Add(QStringLiteral("no author")), QStringLiteral("no author"));
    EXPECT_EQ(ring.Position(), 1);
    int last = 0;
    for (int i = 0; i < 100; ++i)
        last = v.Remember(ring, QStringLiteral("ann"), QStringLiteral("filler %1").arg(i));
    EXPECT_EQ(ring.Position(), 1);
    EXPECT_EQ(ring.FindCorrection(QStringLiteral("*hello"), QStringLiteral("Lobby"), QStringLiteral("ann"), &v.view,
                                  entry, corrected),
              hvRecentMessages::Outcome::NotApplied);
    ASSERT_LT(ring.At(1).item, 50);   // filler 0
    ring.ShiftItems(QStringLiteral("Lobby"), 50);
    EXPECT_EQ(ring.At(0).item, last - 50);
    EXPECT_TRUE(ring.At(1).window.isEmpty());
    ring.ClearWindow(QStringLiteral("Lobby"));
    EXPECT_TRUE(ring.At(0).window.isEmpty());
    EXPECT_TRUE(ring.At(0).author.isEmpty());
    // Emptied entries are nobody's: the correction stands as a message.
    EXPECT_EQ(ring.FindCorrection(QStringLiteral("*filler 99"), QStringLiteral("Lobby"), QStringLiteral("ann"), &v.view,
                                  entry, corrected),
              hvRecentMessages::Outcome::NotApplied);
}

TEST(StarCorrections, TheRunIsReadFromTheViewAndAStaleItemIsLeftAlone)
{
    const QString lobby = QStringLiteral("Lobby"), ann = QStringLiteral("ann");
    hvRecentMessages ring;
    RunView v;
    const int hellp = v.Remember(ring, ann, QStringLiteral("hellp wprld"));
    int entry = -1;
    QString corrected;
    // A correction of a corrected run starts from what the view shows now.
    ASSERT_EQ(ring.FindCorrection(QStringLiteral("*hello"), lobby, ann, &v.view, entry, corrected),
              hvRecentMessages::Outcome::Consumed);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(corrected, QStringLiteral("hello wprld"));
    v.view.SetItemText(hellp, corrected);
    ring.SetText(entry, corrected);
    ASSERT_EQ(ring.FindCorrection(QStringLiteral("*world"), lobby, ann, &v.view, entry, corrected),
              hvRecentMessages::Outcome::Consumed);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(corrected, QStringLiteral("hello world"));

    // The view lost its first paragraph without the ring being told: the entry's item now holds
    // another author's run, which the correction must not touch. It is still consumed.
    hvRecentMessages ring2;
    RunView w;
    w.Remember(ring2, ann, QStringLiteral("first"));
    const int mine = w.Remember(ring2, ann, QStringLiteral("hellp all"));
    w.Add(QStringLiteral("hellp you"));   // bob's, not remembered for ann
    w.view.DeleteFirstParagraph();
    ASSERT_EQ(w.view.GetItemText(mine), QStringLiteral("hellp you"));
    EXPECT_EQ(ring2.FindCorrection(QStringLiteral("*hello"), lobby, ann, &w.view, entry, corrected),
              hvRecentMessages::Outcome::Consumed);
    EXPECT_EQ(entry, -1);
    // A run gone from the view, and a window without a view, consume the correction alike.
    w.view.Clear();
    EXPECT_EQ(ring2.FindCorrection(QStringLiteral("*hello"), lobby, ann, &w.view, entry, corrected),
              hvRecentMessages::Outcome::Consumed);
    EXPECT_EQ(entry, -1);
    EXPECT_EQ(ring2.FindCorrection(QStringLiteral("*hello"), lobby, ann, nullptr, entry, corrected),
              hvRecentMessages::Outcome::Consumed);
    EXPECT_EQ(entry, -1);

    // A run trimmed away with the ring told is no one's to correct any more: a correction that
    // fits it, like one that fits nothing, stands as a message. The run after it moves up and is
    // still corrected.
    hvRecentMessages ring3;
    RunView t;
    t.Remember(ring3, ann, QStringLiteral("hellp world"));
    const int kept = t.Remember(ring3, ann, QStringLiteral("goodbye wprld"));
    ring3.ShiftItems(lobby, t.view.FirstParagraphItemCount());
    t.view.DeleteFirstParagraph();
    EXPECT_EQ(ring3.FindCorrection(QStringLiteral("*hello"), lobby, ann, &t.view, entry, corrected),
              hvRecentMessages::Outcome::NotApplied);
    EXPECT_EQ(ring3.FindCorrection(QStringLiteral("*waves*"), lobby, ann, &t.view, entry, corrected),
              hvRecentMessages::Outcome::NotApplied);
    ASSERT_EQ(ring3.FindCorrection(QStringLiteral("*world"), lobby, ann, &t.view, entry, corrected),
              hvRecentMessages::Outcome::Consumed);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(ring3.At(entry).item, kept - 1);
    EXPECT_EQ(corrected, QStringLiteral("goodbye world"));
}

TEST(InputTextTools, KeyboardLayoutAndTransliteration)
{
    SetKeyboardLayoutToggle(true);
    EXPECT_EQ(SwitchKeyboardLayout(QStringLiteral("ghbdtn")), QString::fromUtf8("привет"));
    EXPECT_EQ(SwitchKeyboardLayout(QString::fromUtf8("привет")), QStringLiteral("ghbdtn"));
    EXPECT_EQ(SwitchKeyboardLayout(QString::fromUtf8("привет")), QString::fromUtf8("привет"));
    SetKeyboardLayoutToggle(false);
    EXPECT_EQ(SwitchKeyboardLayout(QString::fromUtf8("а,б.")), QStringLiteral("f?,/"));
    EXPECT_EQ(SwitchKeyboardLayout(QStringLiteral("a/?")), QString::fromUtf8("ф.,"));
    EXPECT_EQ(TransliterateToCyrillic(QStringLiteral("Shchuka")), QString::fromUtf8("Схчука"));
    EXPECT_EQ(TransliterateToCyrillic(QStringLiteral("SHCHUKA")), QString::fromUtf8("ШЧУКА"));
    EXPECT_EQ(TransliterateToCyrillic(QStringLiteral("shchuka")), QString::fromUtf8("шчука"));
    EXPECT_EQ(TransliterateToCyrillic(QStringLiteral("qwx 1")), QStringLiteral("qwx 1"));
    SetKeyboardLayoutToggle(true);
}

} // namespace

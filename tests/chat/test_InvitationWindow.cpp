// Channel invitations: the dispatcher's answers, the queue of 16, the idle test and exactly one
// answer per shown invitation.
#include "tests/support/ShownItems.h"
#include "tests/chat/ChannelWindowsFixture.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/contacts/UserMenu.h"
#include "richview/RVStyle.h"
#include "richview/RichView.h"
#include "client/chat/ChatPart.h"
#include "client/contacts/ContactsPart.h"
#include "client/language/LanguagePart.h"
#include "client/language/hvLanguageFile.h"
#include "client/parts/ChatSurface.h"

namespace {

// Puts two users online and builds both sides of the exchange: command 51 brings an invitation in,
// command 252 carries the answer out. The tests compare whole answer payloads, so a wrong channel
// or inviter shows up as well as a wrong verdict.
class InvitationTest : public ChannelWindowsTest {
protected:
    void SetUp() override {
        ChannelWindowsTest::SetUp();
        // Inviters have to be announced before they invite; an invitation from an unknown name is
        // rejected at once and never reaches the queue.
        Dispatch(20, OnlineUser(QStringLiteral("bob")));
        Dispatch(20, OnlineUser(QStringLiteral("carol")));
    }
    // With ask at 1 the invitation waits for the user's decision; with 0 it is accepted without
    // asking.
    void Invite(const QString& inviter, const QString& channel, int ask = 1) {
        Dispatch(51, PackStringW8(inviter) + PackStringW8(channel) + ByteToBin(ask));
    }
    // The answer puts the channel before the inviter, the reverse of the invitation's order.
    static QByteArray Accept(const QString& channel, const QString& inviter) {
        return ByteToBin(1) + PackStringW8(channel) + PackStringW8(inviter);
    }
    // A rejection names just the channel, so the tests tell rejections apart by using a different
    // channel for each invitation.
    static QByteArray Reject(const QString& channel) { return ByteToBin(2) + PackStringW8(channel); }
};

TEST_F(InvitationTest, DispatcherQueuesAskingInvitationsAndAnswersTheOthersAtOnce) {
    Invite(QStringLiteral("bob"), QStringLiteral("room"));
    // An asking invitation is queued and starts the timer, but nothing is sent until the user has
    // decided.
    EXPECT_EQ(fInviteToChannel->QueuedCount(), 1);
    EXPECT_TRUE(fInviteToChannel->tmInvRequest->isActive());
    EXPECT_TRUE(SentWith(252).empty());
    Invite(QStringLiteral("bob"), QStringLiteral("hall"), 0);
    // Nobody by this name was announced, so the answer is a rejection even though the invitation
    // asks.
    Invite(QStringLiteral("nobody"), QStringLiteral("yard"));
    ASSERT_EQ(SentWith(252).size(), 2u);
    EXPECT_EQ(SentWith(252)[0].second, Accept(QStringLiteral("hall"), QStringLiteral("bob")));
    EXPECT_EQ(SentWith(252)[1].second, Reject(QStringLiteral("yard")));
    // The two immediate answers leave the queue as it was: the first invitation is still waiting.
    EXPECT_EQ(fInviteToChannel->QueuedCount(), 1);
}

TEST_F(InvitationTest, SeventeenInvitationsSixteenShownAndAnsweredTheLastNever) {
    // The channels are c0 to c16. The queue is full after c15, so c16 is dropped and gets no
    // answer at all.
    for (int i = 0; i < 17; ++i) Invite(QStringLiteral("bob"), QStringLiteral("c%1").arg(i));
    EXPECT_EQ(fInviteToChannel->QueuedCount(), 16);
    // Twenty rounds are more than the queue can fill. The loop ends when a call finds nothing to
    // show and the window stays hidden, which also proves that a rejected invitation does not come
    // back.
    for (int i = 0; i < 20; ++i) {
        fInviteToChannel->ShowNextInvitation();
        if (!fInviteToChannel->isVisible()) break;
        QTest::mouseClick(fInviteToChannel->btRejectInvite, Qt::LeftButton);
    }
    const auto answers = SentWith(252);
    ASSERT_EQ(answers.size(), 16u);
    // Answers leave in the order the invitations arrived, first in, first out.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(answers[size_t(i)].second, Reject(QStringLiteral("c%1").arg(i)));
    // With the queue empty the timer's handler stops its own timer.
    fInviteToChannel->tmInvRequestTimer();
    EXPECT_FALSE(fInviteToChannel->tmInvRequest->isActive());
}

TEST_F(InvitationTest, YesAcceptsAndEveryOtherWayOfClosingRejectsExactlyOnce) {
    Invite(QStringLiteral("bob"), QStringLiteral("one"));
    Invite(QStringLiteral("carol"), QStringLiteral("two"));
    Invite(QStringLiteral("bob"), QStringLiteral("three"));
    // Calling this directly skips the timer and its test for an idle input, so the test needs no
    // waiting and no chat window.
    fInviteToChannel->ShowNextInvitation();
    EXPECT_EQ(fInviteToChannel->InviterName, QStringLiteral("bob"));
    EXPECT_EQ(fInviteToChannel->InviteChannel, QStringLiteral("one"));
    QTest::mouseClick(fInviteToChannel->btApplyInvite, Qt::LeftButton);
    fInviteToChannel->ShowNextInvitation();
    fInviteToChannel->close();   // the close box
    fInviteToChannel->close();   // closing again answers nothing more
    fInviteToChannel->ShowNextInvitation();
    // Escape counts as a rejection, just like the close box.
    QTest::keyClick(fInviteToChannel, Qt::Key_Escape);
    const auto answers = SentWith(252);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].second, Accept(QStringLiteral("one"), QStringLiteral("bob")));
    EXPECT_EQ(answers[1].second, Reject(QStringLiteral("two")));
    EXPECT_EQ(answers[2].second, Reject(QStringLiteral("three")));
}

TEST_F(InvitationTest, AnInviterWhoLeftIsDroppedWithoutAnAnswer) {
    Invite(QStringLiteral("carol"), QStringLiteral("gone"));
    Invite(QStringLiteral("bob"), QStringLiteral("here"));
    // Carol leaves after her invitation was queued, so her absence can be noticed only when its
    // turn comes.
    Dispatch(22, OfflineUser(QStringLiteral("carol")));
    // One call handles one queue entry: carol's is taken out and nothing is shown in its place.
    // Bob's needs the next call, so the count goes from 2 to 1 here.
    fInviteToChannel->ShowNextInvitation();
    EXPECT_FALSE(fInviteToChannel->isVisible());
    EXPECT_EQ(fInviteToChannel->QueuedCount(), 1);
    fInviteToChannel->ShowNextInvitation();
    EXPECT_TRUE(fInviteToChannel->isVisible());
    EXPECT_EQ(fInviteToChannel->InviteChannel, QStringLiteral("here"));
    EXPECT_TRUE(SentWith(252).empty());
}

TEST_F(InvitationTest, WithNoCurrentChatWindowTheTimerWaits) {
    // The chat windows decide the current one; with none the main input counts as busy.
    EXPECT_FALSE(TfInviteToChannel::IsMainInputIdle());
    Invite(QStringLiteral("bob"), QStringLiteral("room"));
    // The handler leaves the invitation queued and the timer running, so a later tick can try
    // again.
    fInviteToChannel->tmInvRequestTimer();
    EXPECT_FALSE(fInviteToChannel->isVisible());
    EXPECT_EQ(fInviteToChannel->QueuedCount(), 1);
    EXPECT_TRUE(fInviteToChannel->tmInvRequest->isActive());
}

TEST_F(InvitationTest, SentenceLinksTheInviterAndTheHintShowsNameAndAddress) {
    Invite(QStringLiteral("bob"), QStringLiteral("room"));
    fInviteToChannel->ShowNextInvitation();
    RichView* v = fInviteToChannel->rvInviteToChannel;
    const QString text = v->GetPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("bob invites you to the channel room.")));
    EXPECT_TRUE(text.contains(QStringLiteral("Do you want to join?")));
    // The inviter's name is the item that carries a tag, which is how the test finds it without
    // relying on a fixed position.
    int link = -1;
    for (int i = 0; i < v->ItemCount(); ++i)
        if (!v->GetItemTag(i).isEmpty()) link = i;
    ASSERT_GE(link, 0);
    EXPECT_EQ(v->GetItemText(link), QStringLiteral("bob"));
    EXPECT_EQ(fInviteToChannel->rvInviteToChannelItemHint(link), QStringLiteral("bob\n127.0.0.1"));
    // Items other than the link have no hint.
    EXPECT_TRUE(fInviteToChannel->rvInviteToChannelItemHint(0).isEmpty());
    // The window appears without becoming the active one, so it does not take the keyboard from
    // what the user is typing in.
    EXPECT_TRUE(fInviteToChannel->testAttribute(Qt::WA_ShowWithoutActivating));
}

using testpeer::ShownItem;
using testpeer::ShownItems;

// Adds what the markup test needs: the text styles, and a way to swap single texts of the loaded
// language file.
class InvitationMarkupTest : public InvitationTest {
protected:
    void SetUp() override {
        InvitationTest::SetUp();
        client->chatSurface().CreateTextStyles();   // the start-up makes the main window's sheets before the forms
    }
    // Puts a text of the loaded language file in place.
    void SetLang(const QString& section, int index, const QString& text) {
        // This is a reference to the client's own language file, so a change is seen by the window
        // the next time it reads the text. Group names are compared in lower case.
        hvLanguageFile& f = client->languagePart().LanguageFile;
        for (int g = 0; g < f.LangGroupsCount; ++g)
            if (f.LangGroups[g].Name == section.toLower()) {
                f.LanguageLines[f.LangGroups[g].Line + 1 + index] = text;
                return;
            }
        // FAIL returns from the function it stands in, which must return void. It ends SetLang but
        // not the calling test.
        FAIL() << "no section " << section.toStdString();
    }
};

TEST_F(InvitationMarkupTest, LanguageTextsTakeTheirMarkupWhileNamesShowAsTyped) {
    const QString plain = QStringLiteral(":PLAIN:"), url = QStringLiteral(":URL:");
    // This inviter has to be online too, or the invitation would be rejected before any window
    // could show the name.
    Dispatch(20, OnlineUser(QStringLiteral("[i]eve[/i]")));
    struct Case {
        const char* what;
        QString sentence;   // MainWindow #73
        QString question;   // Invite #1
        QString inviter;
        QString channel;
        std::vector<ShownItem> items;
    };
    // The sentence has no full stop of its own; the window adds one, so it is expected as a
    // separate item after the channel.
    const QString sentence = QStringLiteral("%NAME% invites you to %CHAN%");
    const QString question = QStringLiteral("Join?");
    // Markup in a language text splits it into styled items: "Join [b]now[/b]?" becomes "Join ", a
    // bold "now" and "?". The same characters in a channel or inviter name stay one item with the
    // brackets visible, which shows that names are not parsed along with the sentence around them.
    const Case cases[] = {
        {"plain", sentence, question, QStringLiteral("bob"), QStringLiteral("room"),
         {{QStringLiteral("bob"), url, QStringLiteral("bob")}, {QStringLiteral(" invites you to "), plain, QString()},
          {QStringLiteral("room"), plain, QString()}, {QStringLiteral("."), plain, QString()},
          {question, plain, QString()}}},
        {"markup in the language texts", QStringLiteral("[i]Look:[/i] %NAME% asks you into %CHAN%"),
         QStringLiteral("Join [b]now[/b]?"), QStringLiteral("bob"), QStringLiteral("room"),
         {{QStringLiteral("Look:"), QStringLiteral(":PLAIN: :I:"), QString()}, {QStringLiteral(" "), plain, QString()},
          {QStringLiteral("bob"), url, QStringLiteral("bob")}, {QStringLiteral(" asks you into "), plain, QString()},
          {QStringLiteral("room"), plain, QString()}, {QStringLiteral("."), plain, QString()},
          {QStringLiteral("Join "), plain, QString()}, {QStringLiteral("now"), QStringLiteral(":PLAIN: :B:"), QString()},
          {QStringLiteral("?"), plain, QString()}}},
        {"channel name with markup characters", sentence, question, QStringLiteral("bob"),
         QStringLiteral("[b]x[/b][url=http://evil.example/]y[/url]"),
         {{QStringLiteral("bob"), url, QStringLiteral("bob")}, {QStringLiteral(" invites you to "), plain, QString()},
          {QStringLiteral("[b]x[/b][url=http://evil.example/]y[/url]"), plain, QString()},
          {QStringLiteral("."), plain, QString()}, {question, plain, QString()}}},
        {"inviter name with markup characters", sentence, question, QStringLiteral("[i]eve[/i]"), QStringLiteral("room"),
         {{QStringLiteral("[i]eve[/i]"), url, QStringLiteral("[i]eve[/i]")},
          {QStringLiteral(" invites you to "), plain, QString()}, {QStringLiteral("room"), plain, QString()},
          {QStringLiteral("."), plain, QString()}, {question, plain, QString()}}},
    };
    for (const Case& c : cases) {
        // Both texts are replaced before the invitation is shown, so a round never displays the
        // wording of the round before.
        SetLang(QStringLiteral("MainWindow"), 73, c.sentence);
        SetLang(QStringLiteral("Invite"), 1, c.question);
        Invite(c.inviter, c.channel);
        fInviteToChannel->ShowNextInvitation();
        ASSERT_TRUE(fInviteToChannel->isVisible()) << c.what;
        RichView* v = fInviteToChannel->rvInviteToChannel;
        EXPECT_EQ(v->Style(), client->chatPart().styleUserInformation) << c.what;
        EXPECT_EQ(v->GetItemParaStyle(0), 1) << c.what;
        EXPECT_EQ(ShownItems(*v), c.items) << c.what;
        // The hint over the name shows the name as it is.
        for (int i = 0; i < v->ItemCount(); ++i) {
            if (!v->GetItemTag(i).isEmpty()) {
                EXPECT_EQ(fInviteToChannel->rvInviteToChannelItemHint(i), c.inviter + QStringLiteral("\n127.0.0.1")) << c.what;
            }
        }
        // Rejecting closes the window for the next round and sends the answer that is counted
        // after the loop.
        fInviteToChannel->btRejectInvite->click();
    }
    // One answer per shown invitation, each for its channel as sent.
    const auto answers = SentWith(252);
    // Four cases give four answers. Index 2 belongs to the third case, whose channel must go back
    // with its brackets unchanged.
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[2].second, Reject(QStringLiteral("[b]x[/b][url=http://evil.example/]y[/url]")));
}

TEST_F(InvitationTest, TheInvitersLinkOpensTheWindowsOwnUserMenuActingOnTheInviter) {
    // The invitation window's user menu sits at index 5 of the shared table, and its OwnerKind
    // holds the same number.
    hvUserPopupMenu& menu = UserPopupMenus[5];
    ASSERT_NE(menu.Popup, nullptr);
    EXPECT_EQ(menu.Owner, fInviteToChannel);
    EXPECT_EQ(menu.OwnerKind, 5);
    Invite(QStringLiteral("bob"), QStringLiteral("room"));
    fInviteToChannel->ShowNextInvitation();
    RichView* v = fInviteToChannel->rvInviteToChannel;
    int link = -1;
    for (int i = 0; i < v->ItemCount(); ++i)
        if (!v->GetItemTag(i).isEmpty()) link = i;
    ASSERT_GE(link, 0);
    // Searches the view in steps of two pixels for a point the hit test assigns to the item. The
    // result (-1, -1) means none was found, which the checks on x catch before a press is sent to
    // the wrong place.
    auto pointOver = [v](int item) {
        for (int y = 1; y < v->viewport()->height(); y += 2)
            for (int x = 1; x < v->viewport()->width(); x += 2)
                if (v->HitTest(QPoint(x, y)).item == item) return QPoint(x, y);
        return QPoint(-1, -1);
    };
    // A press on plain text opens nothing; a left or right press on the name opens the menu.
    const QPoint overText = pointOver(link + 1);
    ASSERT_GE(overText.x(), 0);
    QTest::mousePress(v->viewport(), Qt::LeftButton, Qt::NoModifier, overText);
    EXPECT_FALSE(menu.Popup->isVisible());
    const QPoint overName = pointOver(link);
    ASSERT_GE(overName.x(), 0);
    // The menu is hidden between the two rounds, so the right press has to open it anew and cannot
    // pass on the left press's result.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        QTest::mousePress(v->viewport(), button, Qt::NoModifier, overName);
        EXPECT_TRUE(menu.Popup->isVisible()) << int(button);
        menu.Popup->hide();
        QTest::mouseRelease(v->viewport(), button, Qt::NoModifier, overName);
    }
    EXPECT_EQ(menu.GetTargetNames(), QStringList{QStringLiteral("bob")});
    EXPECT_EQ(menu.GetTargetAddress(), QByteArray("\x7F\x00\x00\x01", 4));
    // Its private-chat item opens the chat with the inviter.
    menu.Items[6]->trigger();
    // The timer's handler is called directly, so the chosen action is carried out without waiting
    // for a tick.
    client->contactsPart().tULExecTimer();
    // A private chat is listed under the user's name with "&" in front, and a result of 0 or more
    // is its position.
    EXPECT_GE(client->chatPart().FindChatWindow(QStringLiteral("&bob")), 0);
    fInviteToChannel->btRejectInvite->click();
    // The menu goes with its window.
    delete fInviteToChannel;
    // The pointer is shared with the fixture and would dangle after the delete. The menu's Popup
    // is not reset here: the window's destruction has to clear it, as the next line checks.
    fInviteToChannel = nullptr;
    EXPECT_EQ(menu.Popup, nullptr);
}

}  // namespace

// Channel invitations: the dispatcher's answers, the queue of 16, the idle test and exactly one
// answer per shown invitation.
#include "tests/chat/ChannelWindowsFixture.h"

#include <QPushButton>
#include <QTimer>

#include "richview/RichView.h"

namespace {

class InvitationTest : public ChannelWindowsTest {
protected:
    void SetUp() override {
        ChannelWindowsTest::SetUp();
        Dispatch(20, OnlineUser(QStringLiteral("bob")));
        Dispatch(20, OnlineUser(QStringLiteral("carol")));
    }
    void Invite(const QString& inviter, const QString& channel, int ask = 1) {
        Dispatch(51, PackStringW8(inviter) + PackStringW8(channel) + ByteToBin(ask));
    }
    static QByteArray Accept(const QString& channel, const QString& inviter) {
        return ByteToBin(1) + PackStringW8(channel) + PackStringW8(inviter);
    }
    static QByteArray Reject(const QString& channel) { return ByteToBin(2) + PackStringW8(channel); }
};

TEST_F(InvitationTest, DispatcherQueuesAskingInvitationsAndAnswersTheOthersAtOnce) {
    Invite(QStringLiteral("bob"), QStringLiteral("room"));
    EXPECT_EQ(fInviteToChannel->QueuedCount(), 1);
    EXPECT_TRUE(fInviteToChannel->tmInvRequest->isActive());
    EXPECT_TRUE(SentWith(252).empty());
    Invite(QStringLiteral("bob"), QStringLiteral("hall"), 0);
    Invite(QStringLiteral("nobody"), QStringLiteral("yard"));
    ASSERT_EQ(SentWith(252).size(), 2u);
    EXPECT_EQ(SentWith(252)[0].second, Accept(QStringLiteral("hall"), QStringLiteral("bob")));
    EXPECT_EQ(SentWith(252)[1].second, Reject(QStringLiteral("yard")));
    EXPECT_EQ(fInviteToChannel->QueuedCount(), 1);
}

TEST_F(InvitationTest, SeventeenInvitationsSixteenShownAndAnsweredTheLastNever) {
    for (int i = 0; i < 17; ++i) Invite(QStringLiteral("bob"), QStringLiteral("c%1").arg(i));
    EXPECT_EQ(fInviteToChannel->QueuedCount(), 16);
    for (int i = 0; i < 20; ++i) {
        fInviteToChannel->ShowNextInvitation();
        if (!fInviteToChannel->isVisible()) break;
        QTest::mouseClick(fInviteToChannel->btRejectInvite, Qt::LeftButton);
    }
    const auto answers = SentWith(252);
    ASSERT_EQ(answers.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(answers[size_t(i)].second, Reject(QStringLiteral("c%1").arg(i)));
    fInviteToChannel->tmInvRequestTimer();
    EXPECT_FALSE(fInviteToChannel->tmInvRequest->isActive());
}

TEST_F(InvitationTest, YesAcceptsAndEveryOtherWayOfClosingRejectsExactlyOnce) {
    Invite(QStringLiteral("bob"), QStringLiteral("one"));
    Invite(QStringLiteral("carol"), QStringLiteral("two"));
    Invite(QStringLiteral("bob"), QStringLiteral("three"));
    fInviteToChannel->ShowNextInvitation();
    EXPECT_EQ(fInviteToChannel->InviterName, QStringLiteral("bob"));
    EXPECT_EQ(fInviteToChannel->InviteChannel, QStringLiteral("one"));
    QTest::mouseClick(fInviteToChannel->btApplyInvite, Qt::LeftButton);
    fInviteToChannel->ShowNextInvitation();
    fInviteToChannel->close();   // the close box
    fInviteToChannel->close();   // closing again answers nothing more
    fInviteToChannel->ShowNextInvitation();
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
    Dispatch(22, OfflineUser(QStringLiteral("carol")));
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
    int link = -1;
    for (int i = 0; i < v->ItemCount(); ++i)
        if (!v->GetItemTag(i).isEmpty()) link = i;
    ASSERT_GE(link, 0);
    EXPECT_EQ(v->GetItemText(link), QStringLiteral("bob"));
    EXPECT_EQ(fInviteToChannel->rvInviteToChannelItemHint(link), QStringLiteral("bob\n127.0.0.1"));
    EXPECT_TRUE(fInviteToChannel->rvInviteToChannelItemHint(0).isEmpty());
    EXPECT_TRUE(fInviteToChannel->testAttribute(Qt::WA_ShowWithoutActivating));
}

}  // namespace

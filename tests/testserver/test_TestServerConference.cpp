// The test server's conferences: the settings record at login and on change, joining and leaving,
// the tribune with its hand-overs and management, and the routing of pictures and audio to the
// right participants only.
#include <gtest/gtest.h>

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "tests/support/TestServer.h"
#include "tests/support/TestServerConference.h"
#include "tests/support/WireClient.h"

namespace {

// Clients send conference packets as 198 and the server answers as code 99, and the tests compare
// whole message bodies byte for byte. The small builders make both directions: join and speak
// build what a client sends, tribune and participant what the server should announce. The fixture
// logs in three clients and clears their received messages, so the order of the following Take
// calls is part of what is checked. Some tests also look at the server's own Speakers and
// Participants, which are kept by channel.
const QString kMain = QStringLiteral("main");

QByteArray join(const QString& channel, bool on) { return ByteToBin(4) + PackStringW8(channel) + ByteToBin(on ? 1 : 0); }
// Carries no user name when the sender means himself. To act on another's tribune, a test appends
// that user's name after the flag.
QByteArray speak(const QString& channel, bool on) { return ByteToBin(3) + PackStringW8(channel) + ByteToBin(on ? 1 : 0); }
// Same kind byte as speak, but here the user's name stands between the channel and the flag.
QByteArray tribune(const QString& channel, const QString& user, bool on)
{
    return ByteToBin(3) + PackStringW8(channel) + PackStringW8(user) + ByteToBin(on ? 1 : 0);
}
QByteArray participant(const QString& channel, const QString& user, bool on)
{
    return ByteToBin(4) + PackStringW8(channel) + PackStringW8(user) + ByteToBin(on ? 1 : 0);
}

class ConferenceServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Listen());
        record = ConferenceSettingsRecord(ConferenceRecordFields());
        // Set before the logins because the server sends this record to a client when he logs in.
        Conference(server).SettingsRecord = record;
        for (auto [client, name] : {std::pair{&ann, "ann"}, {&ben, "ben"}, {&cat, "cat"}})
            ASSERT_TRUE(client->Login(server, QString::fromLatin1(name)));
        // The login itself brings a code 99 message, the settings record. Left in place, it would
        // be the first thing a test's Take(99) returns.
        for (WireClient* c : {&ann, &ben, &cat}) {
            c->Settle();
            c->Forget();
        }
    }
    // Everybody in main's conference; what that sent is forgotten.
    void AllJoin()
    {
        for (WireClient* c : {&ann, &ben, &cat})
            c->Send(198, join(kMain, true));
        Settle();
    }
    // Drops what all three have received so far. A test that is about to count messages must call
    // Settle on the clients themselves instead, since this one would erase what it wants to count.
    void Settle()
    {
        for (WireClient* c : {&ann, &ben, &cat}) {
            c->Settle();
            c->Forget();
        }
    }
    TestServer server;
    WireClient ann, ben, cat;
    QByteArray record;
};

}  // namespace

TEST(ConferenceServerLogin, SettingsRecordComesAfterTheLoginAndOnChange)
{
    TestServer server;
    ASSERT_TRUE(server.Listen());
    const QByteArray record = ConferenceSettingsRecord(ConferenceRecordFields());
    Conference(server).SettingsRecord = record;
    WireClient ann;
    ASSERT_TRUE(ann.Login(server, QStringLiteral("ann")));
    QByteArray body;
    ASSERT_TRUE(ann.Take(99, &body));
    EXPECT_EQ(body, ByteToBin(0) + record);
    ConferenceRecordFields f;
    f.tileWidth = 80;
    // Ann stays logged in, so this second record has to reach her without a new login.
    SendConferenceSettings(server, ConferenceSettingsRecord(f));
    ASSERT_TRUE(ann.Take(99, &body));
    EXPECT_EQ(body, ByteToBin(0) + ConferenceSettingsRecord(f));
}

TEST_F(ConferenceServerTest, JoiningIsAnnouncedToTheOthersAndTheJoinerLearnsTheSpeaker)
{
    ann.Send(198, join(kMain, true));
    ann.Send(198, speak(kMain, true));
    QByteArray body;
    // Ann joined before she took the tribune, yet the tribune is the first message she gets: her
    // own joining is not echoed to her.
    ASSERT_TRUE(ann.Take(99, &body));
    EXPECT_EQ(body, tribune(kMain, QStringLiteral("ann"), true)) << "the speaker hears his own tribune confirmed";
    ben.Send(198, join(kMain, true));
    ASSERT_TRUE(ann.Take(99, &body));
    EXPECT_EQ(body, participant(kMain, QStringLiteral("ben"), true));
    // Ben's first message is about the present speaker, not about himself; this is how a late
    // joiner learns who holds the tribune.
    ASSERT_TRUE(ben.Take(99, &body));
    EXPECT_EQ(body, tribune(kMain, QStringLiteral("ann"), true));
    cat.Settle();
    EXPECT_EQ(cat.Count(99), 0) << "not a participant";
}

// Taking the tribune while another holds it passes it; giving it up tells everybody; releasing
// another's tribune or inviting a user goes through the same messages.
TEST_F(ConferenceServerTest, TribuneHandOversAndManagement)
{
    AllJoin();
    ann.Send(198, speak(kMain, true));
    ben.Send(198, speak(kMain, true));
    // A hand-over is a single message naming the new holder. No message that Ann's tribune ended
    // comes between the two, so a receiver must let the second replace the first.
    for (WireClient* c : {&ann, &ben, &cat}) {
        QByteArray first, second;
        ASSERT_TRUE(c->Take(99, &first));
        ASSERT_TRUE(c->Take(99, &second));
        EXPECT_EQ(first, tribune(kMain, QStringLiteral("ann"), true));
        EXPECT_EQ(second, tribune(kMain, QStringLiteral("ben"), true));
    }
    EXPECT_EQ(Conference(server).Speakers.value(kMain), QStringLiteral("ben"));
    // Ann giving up a tribune she no longer holds changes nothing.
    ann.Send(198, speak(kMain, false));
    // Lets the server handle the packet before its state is read, and drops anything it may have
    // sent.
    Settle();
    EXPECT_EQ(Conference(server).Speakers.value(kMain), QStringLiteral("ben"));
    // Cat is not the speaker; the name after the flag makes this a release of Ben's tribune. With
    // the flag set, the same form gives the tribune to the named user, as Cat does for Ann below.
    cat.Send(198, speak(kMain, false) + PackStringW8(QStringLiteral("ben")));
    QByteArray body;
    ASSERT_TRUE(ann.Take(99, &body));
    EXPECT_EQ(body, tribune(kMain, QStringLiteral("ben"), false));
    ASSERT_TRUE(ben.Take(99, &body));
    EXPECT_EQ(body, tribune(kMain, QStringLiteral("ben"), false)) << "the released speaker hears it too";
    cat.Send(198, speak(kMain, true) + PackStringW8(QStringLiteral("ann")));
    ASSERT_TRUE(ben.Take(99, &body));
    EXPECT_EQ(body, tribune(kMain, QStringLiteral("ann"), true));
}

// Participant pictures and audio reach the other participants once each, never the sender or a
// non-participant; a speaker picture only from the tribune's holder.
TEST_F(ConferenceServerTest, PicturesAndAudioReachTheOtherParticipants)
{
    // Cat stays out of the conference, to serve as the non-participant who must receive nothing.
    ann.Send(198, join(kMain, true));
    ben.Send(198, join(kMain, true));
    Settle();
    // Neither packet names a channel, so the server has to find the receivers from where Ann takes
    // part. It puts her name between the kind byte and the data.
    ann.Send(198, ByteToBin(1) + PackStringA24("JPEG"));
    ann.Send(198, ByteToBin(5) + PackStringA24("AUDIO"));
    QByteArray body;
    ASSERT_TRUE(ben.Take(99, &body));
    EXPECT_EQ(body, ByteToBin(1) + PackStringW8(QStringLiteral("ann")) + PackStringA24("JPEG"));
    ASSERT_TRUE(ben.Take(99, &body));
    EXPECT_EQ(body, ByteToBin(5) + PackStringW8(QStringLiteral("ann")) + PackStringA24("AUDIO"));
    // A speaker picture from someone who does not hold the tribune is not passed on.
    ann.Send(198, ByteToBin(2) + PackStringW8(kMain) + PackStringA24("BIG") + PackStringA8(QByteArray()) + ByteToBin(0));
    ann.Send(198, speak(kMain, true));
    ann.Send(198, ByteToBin(2) + PackStringW8(kMain) + PackStringA24("BIG") + PackStringA8("cursorxy") + ByteToBin(1));
    // The refused picture was sent before the tribune was taken. That the tribune message comes
    // next shows that the picture was dropped and not merely delayed.
    ASSERT_TRUE(ben.Take(99, &body));
    EXPECT_EQ(body, tribune(kMain, QStringLiteral("ann"), true));
    ASSERT_TRUE(ben.Take(99, &body));
    // The picture, the cursor data and the last byte pass unchanged; only the sender's name is
    // added, after the channel.
    EXPECT_EQ(body, ByteToBin(2) + PackStringW8(kMain) + PackStringW8(QStringLiteral("ann")) + PackStringA24("BIG") +
                        PackStringA8("cursorxy") + ByteToBin(1));
    // Calls the clients' own Settle, not the fixture's, which would also forget the messages
    // counted below.
    for (WireClient* c : {&ann, &ben, &cat})
        c->Settle();
    EXPECT_EQ(ben.Count(99), 0);
    EXPECT_EQ(cat.Count(99), 0);
    EXPECT_EQ(ann.Count(99), 1) << "only her own tribune";
}

// Leaving the conference, the channel or the server ends the participation and the tribune.
TEST_F(ConferenceServerTest, LeavingEndsParticipationAndTribune)
{
    AllJoin();
    ann.Send(198, speak(kMain, true));
    Settle();
    ann.Send(198, join(kMain, false));
    QByteArray body;
    // Leaving while holding the tribune gives two messages in a fixed order: first the tribune
    // ends, then the participation.
    ASSERT_TRUE(ben.Take(99, &body));
    EXPECT_EQ(body, tribune(kMain, QStringLiteral("ann"), false));
    ASSERT_TRUE(ben.Take(99, &body));
    EXPECT_EQ(body, participant(kMain, QStringLiteral("ann"), false));
    ann.Send(198, ByteToBin(5) + PackStringA24("AUDIO"));
    ben.Settle();
    EXPECT_EQ(ben.Count(99), 0) << "audio of someone who left goes nowhere";
    cat.Disconnect();
    // A dropped connection is noticed by the server in its own time, so the test waits for the
    // logout. The others then get the same message as for a user who leaves by himself; Cat held
    // no tribune, so it is the only one.
    ASSERT_TRUE(server.WaitForLogout(QStringLiteral("cat")));
    ASSERT_TRUE(ben.Take(99, &body));
    EXPECT_EQ(body, participant(kMain, QStringLiteral("cat"), false));
    EXPECT_EQ(Conference(server).Participants.value(kMain), QStringList{QStringLiteral("ben")});
}

TEST_F(ConferenceServerTest, RemovalTellsTheUserAndTheOthers)
{
    AllJoin();
    // The removal starts on the server, without any client's packet. Ben gets a message of its own
    // kind, 6 with the channel, while the others hear the ordinary notice that he is no longer a
    // participant.
    SendConferenceRemoved(server, QStringLiteral("ben"), kMain);
    QByteArray body;
    ASSERT_TRUE(ben.Take(99, &body));
    EXPECT_EQ(body, ByteToBin(6) + PackStringW8(kMain));
    ASSERT_TRUE(ann.Take(99, &body));
    EXPECT_EQ(body, participant(kMain, QStringLiteral("ben"), false));
}

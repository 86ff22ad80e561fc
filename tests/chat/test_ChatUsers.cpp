/*
 * Feeds hand-built user-list packets to the chat's user list and checks what it stores, finds,
 * removes and formats. A test describes users as UserEntry values, UserListBody turns them into
 * bytes, and the fixture's Load reads those bytes through hvDataGet into the list under test. The
 * tick clock is replaced by a plain variable for the length of a test, so idle times come out
 * exact. Order matters in the removal tests, where a later step relies on the positions an earlier
 * one left behind.
 */
#include <gtest/gtest.h>

#include "client/model/hvChatUsers.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "platform/TickCount.h"

namespace {

// The defaults let a test name just the fields it cares about. Designated initializers must follow
// the declaration order, so moving a member here can break the callers.
struct UserEntry {
    QString name;
    // The length is given because the address contains zero bytes; without it the array would end
    // after 0x0A. The four bytes show as 10.0.0.5.
    QByteArray address = QByteArray("\x0A\x00\x00\x05", 4);
    int flags = 0x35, version = 595, restrictions = 0x0102, female = 1;
    QString state = QStringLiteral("away");
    int active = 1, idle = 42;
    QString program = QStringLiteral("editor");
};

// A negative count writes the true number of users; any other value lets the header disagree with
// the entries that follow. The short form ends an entry after its state text. The append order is
// the wire order, so it must match what LoadFromPacket reads.
QByteArray UserListBody(const std::vector<UserEntry>& users, bool shortForm, int count = -1) {
    QByteArray body;
    AppendWord(body, count < 0 ? int(users.size()) : count);
    for (const UserEntry& u : users) {
        AppendByte(body, u.flags);
        AppendWord(body, u.version);
        AppendWord(body, u.restrictions);
        AppendStringW8(body, u.name);
        AppendStringA8(body, u.address);
        AppendByte(body, u.female);
        AppendStringW8(body, u.state);
        if (!shortForm) {
            AppendByte(body, u.active);
            AppendU24(body, u.idle);
            AppendStringW8(body, u.program);
        }
    }
    return body;
}

class ChatUsersTest : public ::testing::Test {
protected:
    // The lambda reads the member when called, so a test moves the clock by assigning to now.
    // TearDown has to remove it, since it holds a pointer to a fixture that is destroyed after the
    // test.
    void SetUp() override {
        SetTickCountSource([this] { return now; });
    }
    void TearDown() override { SetTickCountSource(nullptr); }

    void Load(const QByteArray& body, bool shortForm) {
        hvDataGet data;
        data.SetData(body);
        users.LoadFromPacket(data, shortForm);
    }

    uint32_t now = 5000000;
    hvChatUsers users;
};

TEST_F(ChatUsersTest, FullListKeepsPacketOrderAndEveryField) {
    Load(UserListBody({{.name = QStringLiteral("ann")}, {.name = QStringLiteral("bob"), .address = QByteArray(4, '\0')}},
                      false),
         false);
    ASSERT_EQ(users.Count, 2);
    EXPECT_EQ(users.LastKnownCount, 2);
    const auto* ann = users.At(0);
    EXPECT_EQ(ann->Name, QStringLiteral("ann"));
    EXPECT_EQ(ann->UserFlags, 0x35);
    EXPECT_EQ(ann->ClientVersion, 595);
    EXPECT_EQ(ann->Restrictions, 0x0102);
    EXPECT_EQ(ann->Address, QStringLiteral("10.0.0.5"));
    EXPECT_TRUE(ann->Female);
    EXPECT_EQ(ann->StateText, QStringLiteral("away"));
    EXPECT_TRUE(ann->AppActive);
    EXPECT_EQ(ann->IdleSeconds, 42);
    // The tick of arrival is stored beside the idle seconds, so the idle time can go on growing
    // without another packet.
    EXPECT_EQ(ann->IdleTick, now);
    EXPECT_EQ(ann->ActiveProgram, QStringLiteral("editor"));
    // Four zero bytes stand for an unknown address and give this text instead of 0.0.0.0.
    EXPECT_EQ(users.At(1)->Address, QStringLiteral("N/A"));
    EXPECT_EQ(users.FindByName(QStringLiteral("bob")), 1);
}

// The active = 0 set here never reaches the packet, because the short form leaves it out.
// AppActive is therefore true by the loader's default.
TEST_F(ChatUsersTest, ShortFormMarksActivityUnknown) {
    Load(UserListBody({{.name = QStringLiteral("ann"), .active = 0}}, true), true);
    ASSERT_EQ(users.Count, 1);
    EXPECT_TRUE(users.At(0)->AppActive);
    EXPECT_EQ(users.At(0)->IdleSeconds, hvChatUsers::IdleUnknown);
    EXPECT_TRUE(users.At(0)->ActiveProgram.isEmpty());
    EXPECT_EQ(users.FormatIdleTime(0), QStringLiteral("N/A"));
}

TEST_F(ChatUsersTest, NamesAreFoundExactlyAndEmptyNameIsMinusTwo) {
    Load(UserListBody({{.name = QStringLiteral("Ann")}}, false), false);
    EXPECT_EQ(users.FindByName(QStringLiteral("Ann")), 0);
    // Lookup respects case, and a missing name gives -2, not -1.
    EXPECT_EQ(users.FindByName(QStringLiteral("ann")), -2);
    EXPECT_EQ(users.FindByName(QString()), -2);
    EXPECT_EQ(users.FindByName(QStringLiteral("Anna")), -2);
}

// The expectations put the capacity at 10000: u9999 is the last user kept and u10000 the first one
// dropped.
TEST_F(ChatUsersTest, CountBeyondCapacityFillsOnlyTheCapacity) {
    std::vector<UserEntry> many(hvChatUsers::Capacity + 5);
    for (size_t i = 0; i < many.size(); ++i) many[i].name = QStringLiteral("u%1").arg(i);
    Load(UserListBody(many, true), true);
    EXPECT_EQ(users.Count, hvChatUsers::Capacity);
    EXPECT_EQ(users.FindByName(QStringLiteral("u9999")), 9999);
    EXPECT_EQ(users.FindByName(QStringLiteral("u10000")), -2);
    EXPECT_FALSE(users.AddUser());
    EXPECT_EQ(users.Count, hvChatUsers::Capacity);
}

TEST_F(ChatUsersTest, TruncatedListLeavesDefaultsAndNeverFails) {
    // The header announces three users but the bytes hold one. Count follows the header, and the
    // entries without data keep an empty name and version 0.
    QByteArray body = UserListBody({{.name = QStringLiteral("ann")}}, false, 3);
    Load(body, false);
    EXPECT_EQ(users.Count, 3);
    EXPECT_EQ(users.At(0)->Name, QStringLiteral("ann"));
    EXPECT_TRUE(users.At(2)->Name.isEmpty());
    EXPECT_EQ(users.At(2)->ClientVersion, 0);
}

TEST_F(ChatUsersTest, ClearKeepsTheLastKnownCount) {
    Load(UserListBody({{.name = QStringLiteral("a")}, {.name = QStringLiteral("b")}}, false), false);
    users.Clear();
    EXPECT_EQ(users.Count, 0);
    EXPECT_EQ(users.LastKnownCount, 2);
    EXPECT_EQ(users.FindByName(QStringLiteral("a")), -2);
    EXPECT_EQ(users.At(0), nullptr);
}

TEST_F(ChatUsersTest, RemovalMovesTheLastUserIntoTheHole) {
    Load(UserListBody({{.name = QStringLiteral("a")}, {.name = QStringLiteral("b")}, {.name = QStringLiteral("c")}},
                      false),
         false);
    // Removal does not keep the order: a, b, c becomes c, b. The name lookup has to follow the
    // moved user, so c is now found at 0.
    ASSERT_TRUE(users.RemoveAt(0));
    ASSERT_EQ(users.Count, 2);
    EXPECT_EQ(users.At(0)->Name, QStringLiteral("c"));
    EXPECT_EQ(users.At(1)->Name, QStringLiteral("b"));
    EXPECT_EQ(users.FindByName(QStringLiteral("c")), 0);
    EXPECT_EQ(users.FindByName(QStringLiteral("a")), -2);
    // Removing the last user moves nobody.
    ASSERT_TRUE(users.RemoveAt(1));
    EXPECT_EQ(users.Count, 1);
    EXPECT_EQ(users.FindByName(QStringLiteral("c")), 0);
    // One user is left, so index 1 is just past the end.
    EXPECT_FALSE(users.RemoveAt(1));
    EXPECT_FALSE(users.RemoveAt(-1));
}

// A user who leaves lowers the count last known; emptying the list at a session's end keeps it.
TEST_F(ChatUsersTest, LeavesLowerTheLastKnownCountAndClearKeepsIt) {
    Load(UserListBody({{.name = QStringLiteral("a")}, {.name = QStringLiteral("b")}, {.name = QStringLiteral("c")}},
                      false),
         false);
    ASSERT_EQ(users.LastKnownCount, 3);
    ASSERT_TRUE(users.RemoveAt(1));
    EXPECT_EQ(users.LastKnownCount, 2);
    // The first removal left a, c, so index 1 is now c. After this one index 1 is out of range and
    // the next call fails.
    ASSERT_TRUE(users.RemoveAt(1));
    EXPECT_EQ(users.LastKnownCount, 1);
    EXPECT_FALSE(users.RemoveAt(1));
    EXPECT_EQ(users.LastKnownCount, 1) << "a failed removal changes nothing";
    ASSERT_TRUE(users.AddUser());
    EXPECT_EQ(users.LastKnownCount, 2);
    users.Clear();
    EXPECT_EQ(users.LastKnownCount, 2);
}

TEST_F(ChatUsersTest, RenameKeepsPositionAndIndex) {
    Load(UserListBody({{.name = QStringLiteral("a")}, {.name = QStringLiteral("b")}}, false), false);
    // Renaming through SetName also updates the lookup: the old name is gone at once and the
    // position stays.
    users.SetName(0, QStringLiteral("z"));
    EXPECT_EQ(users.FindByName(QStringLiteral("z")), 0);
    EXPECT_EQ(users.FindByName(QStringLiteral("a")), -2);
    ASSERT_TRUE(users.AddUser());
    users.SetName(2, QStringLiteral("new"));
    EXPECT_EQ(users.FindByName(QStringLiteral("new")), 2);
    EXPECT_EQ(users.LastKnownCount, 3);
}

// From x, y, x the first removal gives x, y and the second gives y. Removing one x must not make
// the lookup forget the other.
TEST_F(ChatUsersTest, DuplicateNamesFindTheFirstAndSurviveRemoval) {
    Load(UserListBody({{.name = QStringLiteral("x")}, {.name = QStringLiteral("y")}, {.name = QStringLiteral("x")}},
                      false),
         false);
    EXPECT_EQ(users.FindByName(QStringLiteral("x")), 0);
    users.RemoveAt(0);  // the second "x" moves to 0
    EXPECT_EQ(users.FindByName(QStringLiteral("x")), 0);
    users.RemoveAt(0);
    EXPECT_EQ(users.FindByName(QStringLiteral("x")), -2);
    EXPECT_EQ(users.FindByName(QStringLiteral("y")), 0);
}

TEST_F(ChatUsersTest, IdleTextGrowsWithTheClock) {
    struct Case {
        int idle;
        uint32_t received;
        uint32_t at;
        const char* text;
    };
    // The text is the received idle time plus the whole seconds since then: 59 s and 2500 ms give
    // 61 s, while 999 ms add nothing. Zero stays zero however much time passes, and hours run past
    // 24 instead of turning into days.
    const Case cases[] = {
        {0, 1000, 9000000, "0:00:00"},
        {hvChatUsers::IdleUnknown, 1000, 9000000, "N/A"},
        {59, 100000, 102500, "0:01:01"},
        {3725, 100000, 100999, "1:02:05"},
        {10, 0xFFFFF000u, 0x00001000u, "0:00:18"},  // 8192 ms across the wrap
        {40 * 3600, 0, 0, "40:00:00"},
    };
    ASSERT_TRUE(users.AddUser());
    for (const Case& c : cases) {
        users.At(0)->IdleSeconds = c.idle;
        users.At(0)->IdleTick = c.received;
        now = c.at;
        EXPECT_EQ(users.FormatIdleTime(0), QString::fromLatin1(c.text)) << c.idle;
    }
    // The list holds one user, so index 5 is out of range and gives an empty text, not "N/A".
    EXPECT_TRUE(users.FormatIdleTime(5).isEmpty());
}

}  // namespace

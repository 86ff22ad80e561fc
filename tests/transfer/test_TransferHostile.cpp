// A receiving engine against a scripted peer that relays through the fake server: hostile names,
// malformed records, end reasons and writes that fail.
#include "tests/transfer/EnginePair.h"


#include <QScopeGuard>

#include <cerrno>
#include <csignal>
#include <string_view>
#include <utility>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace transfertest;

namespace {

struct Hostile : ScriptedRelaySender {
    // Every file below Bob's temporary folder that is not inside the receive folder.
    QStringList outside() const
    {
        QStringList out;
        for (auto it = QDirIterator(bob.folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                    QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString path = it.next();
            if (!path.startsWith(inFolder()) && path + QLatin1Char('/') != inFolder())
                out.append(path);
        }
        return out;
    }
};

// Ann sends files through the relay to a scripted Bob: Bob's control records are whatever a test
// hands Ann, and what she relays is read from the packets she sent.
struct ScriptedRelayReceiver {
    FakePipe pipe;
    FakeSide ann{pipe, 0, QStringLiteral("ann")};
    FakeSide bob{pipe, 1, QStringLiteral("bob")};
    QString src = ann.folder + QStringLiteral("out/");
    ScriptedRelayReceiver()
    {
        pipe.relayPolicy = 2;
        bob.scripted = true;
        ann.closeOnFinish = false;
    }
    // Offers the files (written with sizes and patterns of their own, in this order) and starts
    // relaying: the list goes and the first block is prepared, to go when Bob asks for it.
    void Start(const QList<std::pair<QString, qint64>>& files)
    {
        QStringList paths;
        for (const auto& [name, size] : files) {
            WriteFile(src + name, size, int(paths.size()) + 1);
            paths.append(src + name);
        }
        ann.StartSendingTo(paths);
        QByteArray announce;
        AppendWord(announce, 0);
        AppendStringA8(announce, QByteArray(4, 0));
        AppendStringA8(announce, QByteArray());
        ann.Receive(code83(1, QStringLiteral("bob"), announce));
    }
    // One of Bob's control records: the op and what follows it.
    void Control(int op, const QByteArray& payload = QByteArray())
    {
        QByteArray record;
        AppendByte(record, 1 + payload.size());
        AppendByte(record, op);
        QByteArray rest;
        AppendStringA24(rest, record + payload);
        ann.Receive(code83(20, QStringLiteral("bob"), rest));
    }
    // The data records Ann relayed, each its type byte and body.
    QList<QByteArray> Relayed() const
    {
        const QByteArray stream = RelayedStream(ann.sent);
        QList<QByteArray> records;
        for (qsizetype at = 0; at + 3 <= stream.size();) {
            const qint32 n = qint32(quint8(stream[at])) | (qint32(quint8(stream[at + 1])) << 8)
                             | (qint32(quint8(stream[at + 2])) << 16);
            records.append(stream.mid(at + 3, n));
            at += 3 + n;
        }
        return records;
    }
};

}  // namespace

struct NameCase {
    const char* label;
    std::u16string_view wire;
    const char* landsAs;   // nullptr: the transfer is refused with reason 8
};

class HostileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(HostileNames, NothingLandsOutsideTheReceiveFolder)
{
    const NameCase& c = GetParam();
    Hostile h;
    const QByteArray data(5000, 'x');
    h.Start(1, data.size());
    h.bob.Receive(relayed(1, listBody({{QString::fromUtf16(c.wire.data(), qsizetype(c.wire.size())), data.size()}})));
    h.bob.Receive(relayed(0, data));
    if (c.landsAs) {
        ASSERT_TRUE(h.bob.ended.isEmpty()) << h.bob.ended.value(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return h.bob.finished == 1; }));
        QFile f(h.inFolder() + QString::fromUtf8(c.landsAs));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        EXPECT_EQ(f.readAll(), data);
    } else {
        EXPECT_EQ(h.bob.ended, QList<int>{8});
        EXPECT_EQ(h.bob.finished, 0);
        EXPECT_FALSE(h.opsSent().contains(5));
    }
    EXPECT_EQ(h.outside(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Engine, HostileNames,
    ::testing::Values(NameCase{"dotDotSlash", u"../evil.txt", nullptr},
                      NameCase{"dotDotBackslash", u"..\\evil.txt", nullptr},
                      NameCase{"deepDotDot", u"a\\..\\..\\evil.txt", nullptr},
                      NameCase{"absolute", u"/tmp/evil.txt", nullptr},
                      NameCase{"leadingBackslash", u"\\evil.txt", nullptr},
                      NameCase{"driveLetter", u"C:\\evil.txt", nullptr},
                      NameCase{"onlyDots", u"..", nullptr},
                      NameCase{"empty", u"", nullptr},
                      NameCase{"controlCharacters", u"bad\x01na\nme.txt", "bad_na_me.txt"},
                      NameCase{"backslashFolders", u"dir\\sub\\ok.txt", "dir/sub/ok.txt"},
                      NameCase{"dotParts", u".\\dir\\.\\ok.txt", "dir/ok.txt"},
                      // Nothing received is hidden: a part that begins with dots loses them.
                      NameCase{"hiddenFile", u".bashrc", "bashrc"},
                      NameCase{"hiddenFolders", u".config\\autostart\\evil.desktop", "config/autostart/evil.desktop"},
                      NameCase{"hiddenInside", u"a\\..hidden\\x.txt", "a/hidden/x.txt"},
                      NameCase{"onlyDotsAndBlanks", u"a\\. .\\x.txt", nullptr},
                      NameCase{"singleDot", u".", nullptr},
                      NameCase{"threeDots", u"...", nullptr},
                      NameCase{"dotDotThenName", u"..\\x", nullptr},
                      NameCase{"dotDotBetweenSlashes", u"a/../../x", nullptr},
                      NameCase{"slashFolders", u"a/b", "a/b"},
                      NameCase{"backslashFolder", u"a\\b", "a/b"},
                      // Variables and the home sign are plain characters of a name.
                      NameCase{"percentVariable", u"%HOME%", "%HOME%"},
                      NameCase{"dollarVariable", u"$HOME\\x", "$HOME/x"},
                      NameCase{"tilde", u"~", "~"},
                      NameCase{"tildeHidden", u"~\\.ssh\\authorized_keys", "~/ssh/authorized_keys"},
                      NameCase{"hiddenKeys", u".ssh\\authorized_keys", "ssh/authorized_keys"},
                      NameCase{"hiddenLauncher", u".desktop", "desktop"},
                      NameCase{"nul", std::u16string_view(u"a\0b.txt", 7), "a_b.txt"},
                      NameCase{"lineBreaks", u"x\r\n.txt\n", "x__.txt_"},
                      NameCase{"folderColon", u"ab:c\\d.txt", "ab_c/d.txt"},
                      NameCase{"rightToLeftMark", u"gpj.\u202Eexe", "gpj.\u202Eexe"}),
    [](const auto& info) { return std::string(info.param.label); });

// A name as long as the disk allows lands; one byte more ends the transfer as failed, with
// nothing written anywhere and nothing reported as received.
TEST(TransferHostile, ANameTooLongForTheDiskEndsTheTransferAsFailed)
{
    for (const int length : {255, 256}) {
        SCOPED_TRACE(length);
        Hostile h;
        const QString name = QString(length - 4, QLatin1Char('n')) + QStringLiteral(".txt");
        const QByteArray data(100, 'z');
        h.Start(1, data.size());
        h.bob.Receive(relayed(1, listBody({{QStringLiteral("deep\\") + name, data.size()}})));
        h.bob.Receive(relayed(0, data));
        if (length == 255) {
            EXPECT_TRUE(h.bob.ended.isEmpty()) << h.bob.ended.value(0);
            QFile f(h.inFolder() + QStringLiteral("deep/") + name);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), data);
        } else {
            EXPECT_EQ(h.bob.ended, QList<int>{9});
            EXPECT_FALSE(h.opsSent().contains(5));
            EXPECT_EQ(h.bob.finished, 0);
        }
        EXPECT_EQ(h.outside(), QStringList());
    }
}

// Names that meet what the receive folder already holds, with replacing unasked switched on: only
// a plain file is written over; a folder, a pipe or a file where a folder is named end the transfer
// as failed with what was there left as it was; names differing only in case are two files.
TEST(TransferHostile, ANameMeetingWhatIsThereOnlyEverReplacesAPlainFile)
{
    const QByteArray data(100, 'r');
    const struct {
        const char* label;
        QList<ListEntry> list;
        const char* landsAs;   // nullptr: ends with reason 9
    } cases[] = {
        {"plainFile", {{QStringLiteral("authorized_keys"), 100}}, "authorized_keys"},
        {"existingFolder", {{QStringLiteral("sub"), 100}}, nullptr},
        {"pipe", {{QStringLiteral("pipe"), 100}}, nullptr},
        {"fileWhereAFolderIsNamed", {{QStringLiteral("authorized_keys\\x.txt"), 100}}, nullptr},
        {"fileWhereAFolderEntryIsNamed", {{QStringLiteral("authorized_keys\\"), 0}, {QStringLiteral("y.txt"), 100}}, nullptr},
        {"namesDifferingInCase", {{QStringLiteral("Case.txt"), 50}, {QStringLiteral("case.txt"), 50}}, "case.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Hostile h;
        ASSERT_TRUE(QDir().mkpath(h.inFolder() + QStringLiteral("sub")));
        WriteFile(h.inFolder() + QStringLiteral("sub/kept.txt"), 7, 3);
        WriteFile(h.inFolder() + QStringLiteral("authorized_keys"), 30, 4);
        ASSERT_EQ(::mkfifo(QFile::encodeName(h.inFolder() + QStringLiteral("pipe")).constData(), 0600), 0);
        // What the folder holds, read without opening the pipe (a read of it would wait for a writer).
        const auto state = [&] {
            QStringList out;
            for (QDirIterator it(h.inFolder(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                 QDirIterator::Subdirectories);
                 it.hasNext();) {
                const QString path = it.next();
                QByteArray bytes;
                if (it.fileInfo().isFile()) {
                    QFile f(path);
                    f.open(QIODevice::ReadOnly);
                    bytes = f.readAll().toHex();
                }
                out.append(path + QLatin1Char(' ') + QString::fromLatin1(bytes));
            }
            out.sort();
            return out.join(QLatin1Char('\n')).toStdString();
        };
        const std::string before = state();
        qint64 total = 0;
        for (const ListEntry& e : c.list)
            total += e.size;
        h.Start(int(c.list.size()), total);
        h.bob.Receive(relayed(1, listBody(c.list)));
        h.bob.Receive(relayed(0, data.left(total)));
        if (c.landsAs) {
            EXPECT_TRUE(h.bob.ended.isEmpty()) << h.bob.ended.value(0);
            EXPECT_TRUE(h.opsSent().contains(5));
            QFile f(h.inFolder() + QLatin1String(c.landsAs));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), data.left(c.list.last().size));
        } else {
            EXPECT_EQ(h.bob.ended, QList<int>{9});
            EXPECT_FALSE(h.opsSent().contains(5));
            EXPECT_EQ(state(), before);
        }
        EXPECT_TRUE(QFileInfo(h.inFolder() + QStringLiteral("sub")).isDir());
        EXPECT_EQ(h.outside(), QStringList());
    }
}

TEST(TransferHostile, ALinkInsideTheFolderIsNeverWrittenThrough)
{
    Hostile h;
    QTemporaryDir elsewhere;
    QDir().mkpath(h.inFolder());
    ASSERT_TRUE(QFile::link(elsewhere.path(), h.inFolder() + QStringLiteral("link")));
    ASSERT_TRUE(QFile::link(elsewhere.path() + QStringLiteral("/target.txt"), h.inFolder() + QStringLiteral("file.txt")));
    for (const char16_t* name : {u"link\\evil.txt", u"file.txt"}) {
        h.bob.ended.clear();
        h.bob.engine.CancelTransfer();
        const QByteArray data(100, 'y');
        h.Start(1, data.size());
        h.bob.Receive(relayed(1, listBody({{QString::fromUtf16(name), data.size()}})));
        h.bob.Receive(relayed(0, data));
        EXPECT_EQ(h.bob.ended, QList<int>{9}) << QString::fromUtf16(name).toStdString();
        EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }
}

// The level named after the peer is made by the program; one found there already as a link (to a
// folder elsewhere, or to nothing yet) is never written through, whatever the file is called. The
// user's own folder may be a link: without the peer's level it is written through as before, and a
// real folder at the peer's level is written as usual.
TEST(TransferHostile, APeersLevelThatIsALinkIsNeverWrittenThrough)
{
    const struct {
        const char* label;
        bool divides;
        const char* level;   // what "in" is before the offer: "link", "dangling", "folder"
        bool written;        // false: the transfer ends with reason 9 or is never accepted
    } cases[] = {
        {"peerLevelLinkToAFolderElsewhere", true, "link", false},
        {"peerLevelLinkToNothingYet", true, "dangling", false},
        {"peerLevelRealFolder", true, "folder", true},
        {"ownFolderThatIsALink", false, "link", true},
    };
    // On the kernel's one-step resolution and on the walk older kernels get alike.
    for (const bool walk : {false, true})
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.label) + (walk ? " (walk)" : " (kernel)"));
        int walks = 0;
        testseams::SetBeneathResolutionSeam([&] {
            ++walks;
            return !walk;
        });
        const auto restore = qScopeGuard([] { testseams::SetBeneathResolutionSeam(nullptr); });
        Hostile h;
        h.bob.dividesByPeer = c.divides;
        QTemporaryDir elsewhere;
        const QString in = h.inFolder().chopped(1);
        const QString level = QLatin1String(c.level);
        if (level == QLatin1String("link"))
            ASSERT_TRUE(QFile::link(elsewhere.path(), in));
        else if (level == QLatin1String("dangling"))
            ASSERT_TRUE(QFile::link(elsewhere.path() + QStringLiteral("/made"), in));
        else
            ASSERT_TRUE(QDir().mkpath(in));
        const QByteArray data(100, 'y');
        h.bob.Receive(offerFromEve(2, 2 * data.size()));
        const bool accepted = QTest::qWaitFor([&] { return h.bob.engine.Accepted; }, 2000);
        if (accepted) {
            h.bob.Receive(controlCode(20));
            h.bob.Receive(relayed(1, listBody({{QStringLiteral("authorized_keys"), data.size()},
                                               {QStringLiteral("sub\\evil.desktop"), data.size()}})));
            h.bob.Receive(relayed(0, data + data));
        }
        if (c.written) {
            ASSERT_TRUE(accepted);
            EXPECT_TRUE(h.bob.ended.isEmpty()) << h.bob.ended.value(0);
            QFile f(h.inFolder() + QStringLiteral("authorized_keys"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), data);
        } else {
            EXPECT_TRUE(!accepted || h.bob.ended == QList<int>{9}) << h.bob.ended.value(0);
            EXPECT_FALSE(h.opsSent().contains(5));
            QStringList there;
            for (QDirIterator it(elsewhere.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                 QDirIterator::Subdirectories);
                 it.hasNext();)
                there.append(it.next());
            EXPECT_EQ(there.join(QLatin1Char(' ')).toStdString(), std::string());
        }
        if (level != QLatin1String("folder"))
            EXPECT_TRUE(QFileInfo(in).isSymLink()) << "the link itself is left as it was";
        if (accepted)
            EXPECT_GT(walks, 0) << "the names were never resolved below the folder";
    }
}

// Links put in the receive folder ("in/") before a list names them: to the sibling "in2/" whose
// name starts with the folder's (a check of path strings that leaves out the separator lets that
// through), to a place elsewhere, to a file in the sibling, and to a folder inside. None is
// written through, on the kernel's one-step resolution and on the walk older kernels get alike;
// a real folder and a plain file that exists are written as usual.
enum class Resolution { Kernel, Walk };

class ReceiveFolderLinks : public ::testing::TestWithParam<Resolution> {
protected:
    void SetUp() override
    {
        if (GetParam() == Resolution::Walk)
            testseams::SetBeneathResolutionSeam([this] {
                ++walks;
                return false;
            });
    }
    void TearDown() override { testseams::SetBeneathResolutionSeam(nullptr); }
    int walks = 0;
};

TEST_P(ReceiveFolderLinks, NoReceivedNameIsWrittenThroughALink)
{
    struct Case {
        const char* label;
        QList<ListEntry> list;
        const char* landsAs;   // below in/; nullptr: the transfer ends with reason 9
    };
    const QList<Case> cases = {
        {"linkToTheSiblingSharingThePrefix", {{QStringLiteral("sibling\\evil.txt"), 100}}, nullptr},
        {"absoluteLinkToTheSibling", {{QStringLiteral("siblingAbsolute\\evil.txt"), 100}}, nullptr},
        {"linkOut", {{QStringLiteral("out\\evil.txt"), 100}}, nullptr},
        {"fileLinkIntoTheSibling", {{QStringLiteral("fileLink"), 100}}, nullptr},
        {"linkToAFolderInside", {{QStringLiteral("inward\\evil.txt"), 100}}, nullptr},
        {"folderThroughTheSiblingLink", {{QStringLiteral("sibling\\made\\"), 0}, {QStringLiteral("f.txt"), 100}}, nullptr},
        {"deepFolderThroughTheSiblingLink", {{QStringLiteral("sibling\\a\\b.txt"), 100}}, nullptr},
        {"realFolder", {{QStringLiteral("sub\\ok.txt"), 100}}, "sub/ok.txt"},
        {"newFolders", {{QStringLiteral("new\\deeper\\ok.txt"), 100}}, "new/deeper/ok.txt"},
        {"existingPlainFile", {{QStringLiteral("existing.txt"), 100}}, "existing.txt"},
    };
    for (const Case& c : cases) {
        Hostile h;
        const QString top = h.bob.folder;
        for (const char* folder : {"in/sub", "in2", "out"})
            ASSERT_TRUE(QDir().mkpath(top + QLatin1String(folder)));
        WriteFile(top + QStringLiteral("in2/fileLink"), 7, 1);
        WriteFile(top + QStringLiteral("in/existing.txt"), 7, 2);
        const QMap<QString, QByteArray> siblingBefore = Digests(top + QStringLiteral("in2/"));
        const struct {
            const char* link;
            QString to;
        } links[] = {
            {"sibling", QStringLiteral("../in2")},
            {"siblingAbsolute", top + QStringLiteral("in2")},
            {"out", top + QStringLiteral("out")},
            {"fileLink", QStringLiteral("../in2/fileLink")},
            {"inward", QStringLiteral("sub")},
        };
        for (const auto& l : links)
            ASSERT_TRUE(QFile::link(l.to, h.inFolder() + QLatin1String(l.link))) << l.link;
        const QByteArray data(100, 'y');
        h.Start(c.list.size(), data.size());
        h.bob.Receive(relayed(1, listBody(c.list)));
        h.bob.Receive(relayed(0, data));
        if (c.landsAs) {
            EXPECT_TRUE(h.bob.ended.isEmpty()) << c.label << " " << h.bob.ended.value(0);
            QFile f(h.inFolder() + QLatin1String(c.landsAs));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.label;
            EXPECT_EQ(f.readAll(), data) << c.label;
            EXPECT_TRUE(h.opsSent().contains(5)) << c.label;
        } else {
            EXPECT_EQ(h.bob.ended, QList<int>{9}) << c.label;
            EXPECT_FALSE(h.opsSent().contains(5)) << c.label;
        }
        EXPECT_EQ(Digests(top + QStringLiteral("in2/")), siblingBefore) << c.label;
        EXPECT_EQ(QDir(top + QStringLiteral("out")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList())
            << c.label;
    }
    if (GetParam() == Resolution::Walk) {
        EXPECT_GT(walks, 0) << "the walk was never asked for";
    }
}

INSTANTIATE_TEST_SUITE_P(Engine, ReceiveFolderLinks, ::testing::Values(Resolution::Kernel, Resolution::Walk),
                         [](const auto& info) { return info.param == Resolution::Kernel ? "Kernel" : "Walk"; });

// Malformed input from the peer: each case ends the transfer with its reason, and nothing is
// reported as received.
struct RecordCase {
    const char* label;
    int expectedReason;
};

TEST(TransferHostile, MalformedRecordsEndWithTheirReasons)
{
    const QByteArray body(10, 'q');
    const QByteArray goodList = listBody({{QStringLiteral("f.txt"), 10}});
    struct Case {
        const char* label;
        QList<QByteArray> packets;
        int reason;
    } cases[] = {
        {"unknownType", {relayed(7, QByteArray("x"))}, 52},
        {"blockBeforeList", {relayed(0, body)}, 52},
        {"bodyTooLong", {relayed(0, QByteArray(), 8000102)}, 53},
        {"countDiffers", {relayed(1, listBody({{QStringLiteral("f.txt"), 5}, {QStringLiteral("g.txt"), 5}}))}, 8},
        {"sumDiffers", {relayed(1, listBody({{QStringLiteral("f.txt"), 11}}))}, 8},
        {"notZlib", {relayed(1, QByteArray("garbage"))}, 8},
        {"folderWithBytes", {relayed(1, listBody({{QStringLiteral("d\\"), 10}}))}, 8},
        {"negativeSize", {relayed(1, listBody({{QStringLiteral("f.txt"), -1}}))}, 8},
        {"listAgainDifferent", {relayed(1, goodList), relayed(1, listBody({{QStringLiteral("g.txt"), 10}}))}, 8},
    };
    for (const Case& c : cases) {
        Hostile h;
        h.Start(1, 10);
        for (const QByteArray& p : c.packets)
            h.bob.Receive(p);
        EXPECT_EQ(h.bob.ended, QList<int>{c.reason}) << c.label;
        EXPECT_FALSE(h.opsSent().contains(5)) << c.label;
        EXPECT_EQ(h.outside(), QStringList()) << c.label;
    }
}

TEST(TransferHostile, RelayRecordsFromAnyoneButThePeerAreDropped)
{
    Hostile h;
    h.Start(1, 10);
    QByteArray rest;
    AppendStringA24(rest, U24ToBin(2) + QByteArray("\x07", 1));   // would end with reason 52
    // An online stranger's record is not the peer's.
    h.bob.alsoOnline = QStringList{QStringLiteral("mallory")};
    h.bob.Receive(code83(20, QStringLiteral("mallory"), rest));
    EXPECT_TRUE(h.bob.ended.isEmpty());
    h.bob.Receive(code83(20, QStringLiteral("eve"), rest));
    EXPECT_EQ(h.bob.ended, QList<int>{52});
}

TEST(TransferHostile, OfferBoundsAreReadUnsigned)
{
    struct Case {
        quint32 count;
        quint64 total;
        bool shown;
    } cases[] = {
        {1000000, 1000000000000000ULL, true},
        {1000001, 10, false},
        {1, 1000000000000001ULL, false},
        {0x80000000u, 10, false},            // negative as i32
        {1, 0x8000000000000000ULL, false},   // negative as i64
    };
    for (const Case& c : cases) {
        Hostile h;
        h.bob.autoAccept = false;
        h.bob.Receive(offerFromEve(qint32(c.count), qint64(c.total)));
        EXPECT_EQ(h.bob.offers, c.shown ? 1 : 0) << c.count << " " << c.total;
        EXPECT_EQ(h.bob.engine.Idle, !c.shown);
        EXPECT_TRUE(h.eve.received.isEmpty());   // no answer either way
    }
}

TEST(TransferHostile, ATruncatedOfferIsDropped)
{
    Hostile h;
    QByteArray rest;
    AppendStringW8(rest, QStringLiteral("stuff"));
    AppendInt(rest, 3);
    h.bob.Receive(code83(0, QStringLiteral("eve"), rest));
    EXPECT_EQ(h.bob.offers, 0);
    EXPECT_TRUE(h.bob.engine.Idle);
}

// Control codes from the peer and the reason each one ends with on the receiving side.
TEST(TransferHostile, ControlCodesEndTheReceiverWithTheirReasons)
{
    struct Case {
        int code;
        bool accepted;
        QList<int> reasons;
    } cases[] = {
        {4, false, {2}},
        {8, true, {1}},   // the sender aborted: reason 0 becomes 1 on the receiver
        {9, true, {12}},
        {77, true, {}},
    };
    for (const Case& c : cases) {
        Hostile h;
        h.bob.autoAccept = c.accepted;
        h.bob.Receive(offerFromEve(1, 10));
        if (c.accepted) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return h.bob.engine.Accepted; }));
        }
        h.bob.Receive(controlCode(c.code));
        EXPECT_EQ(h.bob.ended, c.reasons) << c.code;
    }
}

TEST(TransferHostile, AnOfferWhileBusyIsAnsweredWithCode3)
{
    Hostile h;
    h.Start(1, 10);
    QByteArray rest;
    AppendStringW8(rest, QStringLiteral("more"));
    AppendInt(rest, 1);
    AppendInt64(rest, 10);
    h.bob.Receive(code83(0, QStringLiteral("eve"), rest));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !h.eve.received.isEmpty(); }));
    hvDataGet d;
    d.SetData(h.eve.received.last());
    EXPECT_EQ(d.ReadByte(), 10);
    EXPECT_EQ(d.ReadStringW8(), QStringLiteral("bob"));
    EXPECT_EQ(d.ReadByte(), 3);
}

// A disk that refuses the bytes ends the transfer as failed: no all-received record, and the
// cut-off file goes, in the receive folder itself or in a folder of the list.
TEST(TransferHostile, AFailedWriteEndsTheTransferAsFailed)
{
    const struct {
        const char16_t* wire;
        const char* landsAs;
    } cases[] = {{u"big.bin", "big.bin"}, {u"deep\\er\\big.bin", "deep/er/big.bin"}};
    for (const auto& c : cases) {
        Hostile h;
        const QByteArray data(300000, 'w');
        h.Start(1, data.size());
        h.bob.Receive(relayed(1, listBody({{QString::fromUtf16(c.wire), data.size()}})));
        {
            const FileSizeLimit limit(100000);
            h.bob.Receive(relayed(0, data));
        }
        EXPECT_EQ(h.bob.ended, QList<int>{9}) << c.landsAs;
        EXPECT_FALSE(h.opsSent().contains(5)) << c.landsAs;
        EXPECT_EQ(h.bob.finished, 0) << c.landsAs;
        // The partial file is not left behind as if it were the whole.
        EXPECT_FALSE(QFile::exists(h.inFolder() + QLatin1String(c.landsAs))) << c.landsAs;
    }
}

namespace {

// Bob with replacing unasked switched off, his answers to the replace question held back until
// the test gives them, and his own "old.txt" already in the receive folder.
struct AskingBob : Hostile {
    QByteArray before;
    AskingBob()
    {
        bob.autoReplace = false;
        bob.holdReplace = true;
        WriteFile(inFolder() + QStringLiteral("old.txt"), 50, 9);
        before = Digests(inFolder()).value(QStringLiteral("old.txt"));
    }
};

}  // namespace

// The replace question does not hold the socket handler: the block waits in memory, unwritten,
// with nothing more asked for, until the user answers; the answer then writes it on as chosen.
TEST(TransferHostile, AnExistingFileIsReplacedOnlyByTheUsersChoice)
{
    struct Case {
        ReplaceAnswer answer;
        bool replaced;
    } cases[] = {
        {ReplaceAnswer::Yes, true},
        {ReplaceAnswer::No, false},
        {ReplaceAnswer::YesToAll, true},
        {ReplaceAnswer::NoToAll, false},
    };
    for (const Case& c : cases) {
        AskingBob h;
        const QByteArray& before = h.before;
        const QByteArray data(40, 'n');
        h.Start(2, data.size() * 2);
        h.bob.Receive(relayed(1, listBody({{QStringLiteral("old.txt"), data.size()}, {QStringLiteral("new.txt"), data.size()}})));
        h.bob.Receive(relayed(0, data + data));
        // Asked, and waiting: the handler has returned with the block unwritten.
        ASSERT_EQ(h.bob.replaceQuestions, 1);
        EXPECT_EQ(h.bob.replacePaths.value(0), h.inFolder() + QStringLiteral("old.txt"));
        QCoreApplication::processEvents();
        EXPECT_EQ(h.bob.replaceQuestions, 1) << "one question, asked once";
        EXPECT_TRUE(h.bob.ended.isEmpty());
        EXPECT_EQ(Digests(h.inFolder()).value(QStringLiteral("old.txt")), before);
        EXPECT_FALSE(QFile::exists(h.inFolder() + QStringLiteral("new.txt")));
        EXPECT_EQ(h.bob.engine.TotalWritten, 0);
        EXPECT_FALSE(h.opsSent().contains(5));

        h.bob.engine.AnswerReplaceQuestion(c.answer);
        EXPECT_TRUE(h.bob.ended.isEmpty());
        QFile f(h.inFolder() + QStringLiteral("old.txt"));
        f.open(QIODevice::ReadOnly);
        if (c.replaced) {
            EXPECT_EQ(f.readAll(), data);
        } else {
            EXPECT_EQ(Digests(h.inFolder()).value(QStringLiteral("old.txt")), before);
        }
        QFile n(h.inFolder() + QStringLiteral("new.txt"));
        n.open(QIODevice::ReadOnly);
        EXPECT_EQ(n.readAll(), data);
        EXPECT_EQ(h.bob.engine.TotalWritten, data.size() * 2);
        EXPECT_EQ(h.opsSent().count(5), 1);
        // A second answer to the question answered already changes nothing.
        h.bob.engine.AnswerReplaceQuestion(ReplaceAnswer::Yes);
        EXPECT_EQ(h.opsSent().count(5), 1);
        EXPECT_EQ(h.bob.replaceWithdrawn, 0);
    }
}

// Several existing files in one block: one question at a time, the next only after the answer
// to the one before; an answer "to all" asks no more.
TEST(TransferHostile, ReplaceQuestionsComeOneAfterTheOther)
{
    struct Case {
        ReplaceAnswer first;
        int questions;
        const char* second;   // what b.txt holds at the end
    } cases[] = {
        {ReplaceAnswer::Yes, 2, "new"},
        {ReplaceAnswer::No, 2, "new"},
        {ReplaceAnswer::YesToAll, 1, "new"},
        {ReplaceAnswer::NoToAll, 1, "old"},
    };
    for (const Case& c : cases) {
        AskingBob h;
        WriteFile(h.inFolder() + QStringLiteral("a.txt"), 30, 1);
        WriteFile(h.inFolder() + QStringLiteral("b.txt"), 30, 2);
        const QByteArray oldB = Digests(h.inFolder()).value(QStringLiteral("b.txt"));
        const QByteArray a(20, 'a'), b(20, 'b');
        h.Start(2, a.size() + b.size());
        h.bob.Receive(relayed(1, listBody({{QStringLiteral("a.txt"), a.size()}, {QStringLiteral("b.txt"), b.size()}})));
        h.bob.Receive(relayed(0, a + b));
        ASSERT_EQ(h.bob.replaceQuestions, 1);
        h.bob.engine.AnswerReplaceQuestion(c.first);
        EXPECT_EQ(h.bob.replaceQuestions, c.questions);
        if (c.questions == 2) {
            EXPECT_EQ(h.bob.replacePaths.value(1), h.inFolder() + QStringLiteral("b.txt"));
            EXPECT_FALSE(h.opsSent().contains(5)) << "the rest of the block waits for the second answer";
            h.bob.engine.AnswerReplaceQuestion(ReplaceAnswer::Yes);
        }
        EXPECT_TRUE(h.bob.ended.isEmpty());
        EXPECT_EQ(h.opsSent().count(5), 1);
        QFile f(h.inFolder() + QStringLiteral("b.txt"));
        f.open(QIODevice::ReadOnly);
        if (QByteArray(c.second) == "new")
            EXPECT_EQ(f.readAll(), b);
        else
            EXPECT_EQ(Digests(h.inFolder()).value(QStringLiteral("b.txt")), oldB);
    }
}

// The path through the server breaks and comes back while the question is open: the block that
// waited is dropped with the old path, the stream resumes from what was written, and the block
// that comes again waits for the same question, which is not asked twice; its answer writes it.
TEST(TransferHostile, AResumedStreamWaitsForTheQuestionAlreadyOpen)
{
    AskingBob h;
    const QByteArray first(30, 'f'), second(40, 's');
    h.Start(2, first.size() + second.size());
    h.bob.Receive(relayed(1, listBody({{QStringLiteral("first.txt"), first.size()}, {QStringLiteral("old.txt"), second.size()}})));
    h.bob.Receive(relayed(0, first + second));
    ASSERT_EQ(h.bob.replaceQuestions, 1);
    EXPECT_EQ(h.bob.engine.TotalWritten, first.size()) << "the file before the question is written";

    h.bob.engine.WaitForServerReconnect();
    h.bob.engine.ResumeAfterServerReconnect();
    EXPECT_EQ(h.opsSent().last(), 10) << "the receiver says where the stream resumes";
    EXPECT_FALSE(h.bob.engine.BlockAwaitingAnswer);
    // The sender resumes at the written position: the rest of the block comes again.
    h.bob.Receive(relayed(0, second));
    EXPECT_EQ(h.bob.replaceQuestions, 1);
    EXPECT_TRUE(h.bob.engine.BlockAwaitingAnswer);
    EXPECT_EQ(h.bob.replaceWithdrawn, 0);
    h.bob.engine.AnswerReplaceQuestion(ReplaceAnswer::Yes);
    EXPECT_TRUE(h.bob.ended.isEmpty());
    EXPECT_EQ(h.opsSent().count(5), 1);
    QFile f(h.inFolder() + QStringLiteral("old.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), second);
    QFile g(h.inFolder() + QStringLiteral("first.txt"));
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), first);
}

// The transfer ends while the question is open: the question is withdrawn, and an answer that
// comes anyway writes nothing.
TEST(TransferHostile, AnEndWithdrawsTheReplaceQuestion)
{
    AskingBob h;
    const QByteArray& before = h.before;
    const QByteArray data(40, 'n');
    h.Start(1, data.size());
    h.bob.Receive(relayed(1, listBody({{QStringLiteral("old.txt"), data.size()}})));
    h.bob.Receive(relayed(0, data));
    ASSERT_EQ(h.bob.replaceQuestions, 1);
    h.bob.engine.CancelTransfer();
    EXPECT_EQ(h.bob.replaceWithdrawn, 1);
    h.bob.engine.AnswerReplaceQuestion(ReplaceAnswer::Yes);
    EXPECT_EQ(Digests(h.inFolder()).value(QStringLiteral("old.txt")), before);
    EXPECT_FALSE(h.opsSent().contains(5));
}

// A sending engine against a scripted receiver: a resume point outside the lists is refused, and
// so is one into a file that no longer matches the offer. The file resumed in is opened again:
// one that is there as offered but cannot be opened (no descriptor is left) ends the sending as
// unreadable, naming it; one that gets descriptor 0 is opened like any other.
TEST(TransferHostile, AResumePointOutsideTheListsEndsTheSending)
{
    enum class Descriptors { Usual, NoneLeft, ZeroFree };
    struct Case {
        const char* label;
        int flag;
        qint32 index;
        qint64 total;
        qint64 offset;
        int reason;   // -1: taken, the sending goes on
        // Done after the offer, before the resume point comes: the file cut or stretched to
        // changedTo bytes, or removed (-1).
        const char* changed = nullptr;
        qint64 changedTo = 0;
        // What descriptors the process can make when the resume point comes.
        Descriptors descriptors = Descriptors::Usual;
        const char* unreadable = nullptr;   // the file an unreadable end names
    } cases[] = {
        {"negativeIndex", 1, -1, 0, 0, 8},
        {"indexOnePastTheEnd", 1, 3, 0, 0, 8},
        {"offsetOnePastTheFile", 1, 1, 1000 + 2001, 2001, 8},
        {"totalThatDoesNotAddUp", 1, 1, 1000 + 5, 4, 8},
        {"negativeOffset", 1, 1, 999, -1, 8},
        {"theEndOfTheSecondFile", 1, 1, 1000 + 2000, 2000, -1},
        {"anEmptyFile", 1, 2, 3000, 0, 50},
        {"theFirstByte", 1, 0, 0, 0, -1},
        {"theWholeListAgain", 0, 0, 0, 0, -1},
        {"aFileThatShrankByOne", 1, 1, 1000 + 4, 4, 8, "b.bin", 1999},
        {"aFileThatGrewByOne", 1, 1, 1000 + 4, 4, 8, "b.bin", 2001},
        {"aFileThatIsGone", 1, 1, 1000 + 4, 4, 8, "b.bin", -1},
        {"anEmptyFileThatGainedAByte", 1, 2, 3000, 0, 8, "c.bin", 1},
        {"anEmptyFileThatIsGone", 1, 2, 3000, 0, 50, "c.bin", -1},
        {"aFileThatCannotBeOpened", 1, 1, 1000 + 4, 4, 7, nullptr, 0, Descriptors::NoneLeft, "b.bin"},
        {"theWholeListAgainWhenTheFirstFileCannotBeOpened", 0, 0, 0, 0, 7, nullptr, 0, Descriptors::NoneLeft, "a.bin"},
        {"aFileOpenedAsDescriptorZero", 1, 1, 1000 + 4, 4, -1, nullptr, 0, Descriptors::ZeroFree},
    };
    for (const Case& c : cases) {
        ScriptedRelayReceiver s;
        s.Start({{QStringLiteral("a.bin"), 1000}, {QStringLiteral("b.bin"), 2000}, {QStringLiteral("c.bin"), 0}});
        ASSERT_TRUE(s.ann.engine.RelayMode) << c.label;
        if (c.changed) {
            const QString changed = s.src + QLatin1String(c.changed);
            ASSERT_TRUE(c.changedTo < 0 ? QFile::remove(changed) : QFile(changed).resize(c.changedTo)) << c.label;
        }
        QByteArray resume;
        AppendByte(resume, c.flag);
        AppendInt(resume, c.index);
        AppendInt64(resume, c.total);
        AppendInt64(resume, c.offset);
        if (c.descriptors == Descriptors::NoneLeft) {
            DescriptorLimit none;
            s.Control(10, resume);
        } else if (c.descriptors == Descriptors::ZeroFree) {
            StandardInputClosed zeroFree;
            s.Control(10, resume);
            // The rest of the list went at once: nothing is left open on descriptor 0.
            ASSERT_FALSE(s.ann.engine.InputFile.IsOpen()) << c.label;
        } else {
            s.Control(10, resume);
        }
        if (c.reason < 0) {
            EXPECT_TRUE(s.ann.ended.isEmpty()) << c.label << " " << s.ann.ended.value(0);
        } else {
            EXPECT_EQ(s.ann.ended, QList<int>{c.reason}) << c.label;
            // Nothing of the files stays open once the sending has ended.
            EXPECT_EQ(DescriptorsOn(s.src), 0) << c.label;
        }
        EXPECT_EQ(s.ann.engine.UnreadablePath.toStdString(),
                  c.unreadable ? (s.src + QLatin1String(c.unreadable)).toStdString() : std::string())
            << c.label;
    }
}

// A file that loses bytes after its first block was read ends the relayed sending with reason 8,
// and no block short of those bytes goes: the bytes of the file after it would take their place.
// The read stops at the file's end whatever errno was left holding, here the EINTR an interrupted
// call leaves behind.
TEST(TransferHostile, ARelayedFileThatLostBytesEndsTheSendingBeforeAShortBlock)
{
    ScriptedRelayReceiver s;
    s.Start({{QStringLiteral("a.bin"), 40000}, {QStringLiteral("b.bin"), 3000}});
    ASSERT_TRUE(s.ann.engine.RelayMode);
    QFile a(s.src + QStringLiteral("a.bin"));
    ASSERT_TRUE(a.open(QIODevice::ReadWrite));
    const QByteArray offered = a.readAll();
    // The first block (16,000 bytes) is prepared; the file then loses all but 20,000 bytes.
    ASSERT_TRUE(a.resize(20000));
    a.close();
    errno = EINTR;
    s.Control(7);
    EXPECT_EQ(s.ann.ended, QList<int>{8});
    const QList<QByteArray> records = s.Relayed();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(quint8(records[0].at(0)), 1);
    EXPECT_TRUE(records[1] == QByteArray(1, '\0') + offered.left(16000)) << "the first block is not the file's first bytes";
    EXPECT_EQ(DescriptorsOn(s.src), 0);
}

namespace {

// Sets an environment variable for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QString& value) : name(name), had(qEnvironmentVariableIsSet(name)), old(qgetenv(name))
    {
        qputenv(name, value.toUtf8());
    }
    ~ScopedVariable()
    {
        if (had)
            qputenv(name, old);
        else
            qunsetenv(name);
    }

private:
    const char* name;
    bool had;
    QByteArray old;
};

}  // namespace

// The received-files folder is the home folder: a peer's launcher never lands where the desktop
// reads launchers (it is kept as text there) and never in a hidden folder.
TEST(LauncherNames, ALauncherFromAPeerIsKeptAsTextWhereTheDesktopReadsLaunchers)
{
    Hostile h;
    QString home = h.inFolder();
    home.chop(1);
    ASSERT_TRUE(QDir().mkpath(home));
    const ScopedVariable homeVariable("HOME", home);
    const ScopedVariable config("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    const ScopedVariable data("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    struct Case {
        const char16_t* wire;
        const char* landsAs;
    };
    const Case cases[] = {
        {u"Desktop\\evil.desktop", "Desktop/evil.desktop.txt"},
        {u"Desktop\\deeper\\evil.DESKTOP", "Desktop/deeper/evil.DESKTOP.txt"},
        {u".config\\autostart\\evil.desktop", "config/autostart/evil.desktop"},
        {u".local\\share\\applications\\evil.desktop", "local/share/applications/evil.desktop"},
        {u"evil.desktop", "evil.desktop"},
        {u"Desktop\\notes.txt", "Desktop/notes.txt"},
    };
    QList<ListEntry> list;
    for (const Case& c : cases)
        list.append({QString::fromUtf16(c.wire), 10});
    h.Start(int(list.size()), 10 * list.size());
    h.bob.Receive(relayed(1, listBody(list)));
    h.bob.Receive(relayed(0, QByteArray(10 * list.size(), 'x')));
    ASSERT_TRUE(h.bob.ended.isEmpty()) << h.bob.ended.value(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.bob.finished == 1; }));
    for (const Case& c : cases)
        EXPECT_TRUE(QFileInfo(h.inFolder() + QString::fromUtf8(c.landsAs)).isFile()) << c.landsAs;
    // What the desktop reads holds no launcher, and nothing was hidden.
    EXPECT_FALSE(QFileInfo::exists(h.inFolder() + QStringLiteral("Desktop/evil.desktop")));
    EXPECT_FALSE(QFileInfo::exists(h.inFolder() + QStringLiteral(".config")));
    EXPECT_FALSE(QFileInfo::exists(h.inFolder() + QStringLiteral(".local")));
}

// A peer's name makes exactly one plain folder level under the receive folder: no hidden folder
// (".ssh" in the home folder), no way up, no second level, no variable, never empty, never longer
// than a folder name may be; the level lies inside the folder.
TEST(TransferHostile, APeersNameIsOnePlainFolderLevelInsideTheReceiveFolder)
{
    const QString pile = QString(300, QLatin1Char('n'));
    QString faces;
    for (int i = 0; i < 100; ++i)
        faces += QString::fromUtf8("\xF0\x9F\x98\x80");   // four bytes each, two UTF-16 units
    const struct {
        QString peer;
        QString level;
    } cases[] = {
        {QStringLiteral(".ssh"), QStringLiteral("ssh")},
        {QStringLiteral(".config"), QStringLiteral("config")},
        {QStringLiteral(".."), QStringLiteral("_")},
        {QStringLiteral("."), QStringLiteral("_")},
        {QStringLiteral("..."), QStringLiteral("_")},
        {QString(), QStringLiteral("_")},
        {QStringLiteral("a/b"), QStringLiteral("a_b")},
        {QStringLiteral("a\\b"), QStringLiteral("a_b")},
        {QStringLiteral("../../x"), QStringLiteral("_.._x")},
        {QStringLiteral("/etc"), QStringLiteral("_etc")},
        {QStringLiteral("%HOME%"), QStringLiteral("%HOME%")},
        {QStringLiteral("$HOME"), QStringLiteral("$HOME")},
        {QStringLiteral("a\tb\nc\x7F" "d"), QStringLiteral("a_b_c_d")},
        {QString(QChar(1)), QStringLiteral("_")},
        {QStringLiteral(" .name. "), QStringLiteral("name")},
        {QStringLiteral("ann"), QStringLiteral("ann")},
        {pile, QString(255, QLatin1Char('n'))},
        {QString(256, QChar(0xE9)), QString(127, QChar(0xE9))},
        {faces, faces.left(2 * 63)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.peer.left(40).toStdString());
        EXPECT_EQ(PeerFolderName(c.peer), c.level);
        EXPECT_LE(PeerFolderName(c.peer).toUtf8().size(), 255);
        const QString folder = ReceiveFolderForPeer(QStringLiteral("/home/user"), c.peer, true);
        EXPECT_EQ(folder, QStringLiteral("/home/user/") + c.level + QLatin1Char('/'));
        EXPECT_EQ(QFileInfo(QDir::cleanPath(folder)).path(), QStringLiteral("/home/user"));
        // Without division the peer's name plays no part.
        EXPECT_EQ(ReceiveFolderForPeer(QStringLiteral("/home/user"), c.peer, false), QStringLiteral("/home/user/"));
    }
}

// The configured folder may name variables; the peer's name is added only after they are
// expanded, so that nothing of it is read as one.
TEST(TransferHostile, TheReceiveFolderIsExpandedBeforeThePeersLevelIsAdded)
{
    qputenv("HV_RECEIVE_BASE", "/srv/in");
    const struct {
        QString configured;
        QString peer;
        QString folder;
    } cases[] = {
        {QStringLiteral("%HV_RECEIVE_BASE%"), QStringLiteral("ann"), QStringLiteral("/srv/in/ann/")},
        {QStringLiteral("%HV_RECEIVE_BASE%\\files\\"), QStringLiteral("ann"), QStringLiteral("/srv/in/files/ann/")},
        {QStringLiteral("/data"), QStringLiteral("%HV_RECEIVE_BASE%"), QStringLiteral("/data/%HV_RECEIVE_BASE%/")},
        // A folder that ends in an open "%" must not take the peer's name as its variable.
        {QStringLiteral("/data/%HV_RECEIVE"), QStringLiteral("_BASE%"), QStringLiteral("/data/%HV_RECEIVE/_BASE%/")},
        {QString(), QStringLiteral("ann"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configured.toStdString() + " + " + c.peer.toStdString());
        EXPECT_EQ(ReceiveFolderForPeer(c.configured, c.peer, true), c.folder);
    }
    qunsetenv("HV_RECEIVE_BASE");
}

#include "platform/DnsSrv.h"
#include "platform/Punycode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

TEST(Punycode, KnownEncodings)
{
    struct Case {
        QString in;
        QByteArray out;
    } cases[] = {
        {QStringLiteral("bücher"), "bcher-kva"},
        {QString::fromUtf8("пример"), "e1afmkfd"},
        {QString::fromUtf8("испытание"), "80akhbyknj4f"},
        {QString::fromUtf8("münchen-ost"), "mnchen-ost-9db"},
        {QStringLiteral("abc"), "abc-"},
        {QString(), ""},
    };
    for (const auto& c : cases) {
        bool ok = false;
        EXPECT_EQ(PunycodeEncode(c.in, &ok), c.out) << c.in.toStdString();
        EXPECT_TRUE(ok);
    }
}

TEST(Punycode, SurrogateHalvesCountAsCodePointsAndLongInputIsRefused)
{
    QString s;
    s.append(QChar(0xD83D));
    s.append(QChar(0xDE00));
    bool ok = false;
    QByteArray out = PunycodeEncode(s, &ok);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(out.isEmpty());
    EXPECT_EQ(PunycodeEncode(QString(1100, QChar(0x0436)), &ok, 1024), QByteArray());
    EXPECT_FALSE(ok);
}

TEST(NameResolver, FakeResolverReplacesTheSystemOne)
{
    struct Fake : hvNameResolver {
        bool QuerySrv(const QByteArray& name, hvSrvAnswer& a) override
        {
            a.target = name + ".target";
            a.port = 1;
            return true;
        }
        bool ResolveHost(const QByteArray&, quint32& address) override
        {
            address = 0x0A000001;
            return true;
        }
    } fake;
    hvSetNameResolver(&fake);
    hvSrvAnswer a;
    EXPECT_TRUE(NameResolver().QuerySrv("x", a));
    EXPECT_EQ(a.target, "x.target");
    hvSetNameResolver(nullptr);
    quint32 address = 0;
    EXPECT_TRUE(NameResolver().ResolveHost("localhost", address));
    EXPECT_EQ(address, 0x7F000001u);
    EXPECT_FALSE(NameResolver().ResolveHost("", address));
}

namespace {

// One DNS answer with an SRV record for relay.example:port, and, when pad is past the bare
// message, an extra record of filler that makes the whole message pad bytes long.
QByteArray SrvAnswerMessage(quint16 port, int pad = 0)
{
    QByteArray m;
    auto word = [&m](int v) {
        m.append(char((v >> 8) & 0xFF));
        m.append(char(v & 0xFF));
    };
    word(0x1234);
    word(0x8180);
    word(1);  // one question
    word(1);  // one answer
    word(0);
    word(0);  // extra records, set below
    m.append("\x03srv\x07" "example\x00", 13);
    word(33);
    word(1);
    m.append("\xC0\x0C", 2);  // the question's name
    word(33);
    word(1);
    word(0);
    word(60);
    const QByteArray target("\x05relay\x07" "example\x00", 15);
    word(6 + target.size());
    word(1);
    word(1);
    word(port);
    m.append(target);
    const int bare = m.size();
    const int fillerHead = 1 + 2 + 2 + 4 + 2;
    if (pad >= bare + fillerHead) {
        m[11] = 1;
        m.append('\0');  // the root name
        word(10);        // a NULL record: any bytes
        word(1);
        word(0);
        word(0);
        const int rest = pad - bare - fillerHead;
        word(rest);
        m.append(QByteArray(rest, 'x'));
    }
    return m;
}

// What the fake system question answers: these bytes, cut to the buffer it is given, and this
// length as the answer's length.
QByteArray srvFakeAnswer;
int srvFakeLength = 0;
int srvFakeBuffer = 0;

int SrvFakeQuery(const char*, unsigned char* answer, int size)
{
    srvFakeBuffer = size;
    std::memcpy(answer, srvFakeAnswer.constData(), std::min<qsizetype>(size, srvFakeAnswer.size()));
    return srvFakeLength;
}

}  // namespace

// The system resolver parses only what its buffer holds: a long answer the resolver cut to the
// buffer (its length said larger than the buffer) is refused, not read past the buffer's end; an
// answer that fills the buffer exactly is read.
TEST(NameResolver, SrvAnswerLongerThanTheBufferIsRefused)
{
    hvSetNameResolver(nullptr);
    hvSetSrvQuery(&SrvFakeQuery);
    const QByteArray bare = SrvAnswerMessage(4321);
    struct Case {
        QByteArray message;
        int length;
        bool found;
    } cases[] = {
        {bare, int(bare.size()), true},
        {SrvAnswerMessage(4321, SrvAnswerRoom), SrvAnswerRoom, true},
        {SrvAnswerMessage(4321, SrvAnswerRoom + 1), SrvAnswerRoom + 1, false},
        {SrvAnswerMessage(4321, SrvAnswerRoom + 4000), SrvAnswerRoom + 4000, false},
        {bare, int(bare.size()) - 1, false},
        {bare, 0, false},
        {bare, -1, false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.length);
        srvFakeAnswer = tc.message;
        srvFakeLength = tc.length;
        hvSrvAnswer a;
        EXPECT_EQ(NameResolver().QuerySrv("_halvenor._tcp.srv.example", a), tc.found);
        EXPECT_EQ(srvFakeBuffer, SrvAnswerRoom);
        if (tc.found) {
            EXPECT_EQ(a.target, "relay.example");
            EXPECT_EQ(a.port, 4321);
        }
    }
    hvSetSrvQuery(nullptr);
}

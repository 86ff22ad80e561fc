#include "platform/DnsSrv.h"
#include "platform/Punycode.h"

#include <gtest/gtest.h>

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

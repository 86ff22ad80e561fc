/*
 * Checks how a nick becomes the name of its history file. A name that fits the byte limit and
 * holds nothing a file name cannot carry stays as it is; otherwise a shortened or cleaned form
 * gets "~" and 16 hex digits, so that different nicks do not share a file. The last test takes the
 * same names through hvClientLogs and reads the written records back from the paths
 * HistoryFileName gives.
 */
#include <gtest/gtest.h>

#include "client/chat/files/HistoryFileName.h"
#include "client/chat/files/HistoryLogRecord.h"
#include "client/chat/files/VclTime.h"
#include "client/chat/files/hvClientLogs.h"
#include "platform/TickCount.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>

namespace {

// A high surrogate directly followed by a low one is stepped over as a pair; a surrogate met in
// any other place is alone. D83D DE00 passes, while D83D at the end or a leading DC00 does not.
bool HasLoneSurrogate(const QString& s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
            ++i;
        else if (s.at(i).isSurrogate())
            return true;
    }
    return false;
}

bool Shortened(const QString& s)
{
    return QRegularExpression(QStringLiteral("~[0-9a-f]{16}$")).match(s).hasMatch();
}

} // namespace

TEST(HistoryFileName, OrdinaryNamesKeepTheirFiles)
{
    // Up to the limit in UTF-8 bytes a safe name is its own file name: 80 three-byte characters
    // (the longest nick) are exactly 240 bytes.
    for (const QString& name : {QStringLiteral("ann"), QStringLiteral("Ann Lee"), QStringLiteral("a~b"),
                                QString(80, QChar(0x4E00)), QString(240, QLatin1Char('x')),
                                QStringLiteral(u"\U0001F600 smile")})
        EXPECT_EQ(HistoryFileName(name), name) << name.toStdString();
}

TEST(HistoryFileName, LongNamesAreShortenedToFitAndStayApart)
{
    // One byte over the limit, and far over it; names that share their first 240 bytes.
    const QString over = QString(241, QLatin1Char('x'));
    // The two differ in their last letter, 600 UTF-8 bytes in and far behind the cut, so just the
    // hex digits can tell them apart.
    const QString longA = QString(300, QChar(0xE9)) + QLatin1Char('a');
    const QString longB = QString(300, QChar(0xE9)) + QLatin1Char('b');
    // 200 emoji of four UTF-8 bytes each. The suffix takes 17 of the 240 bytes and leaves 223,
    // which holds 55 whole emoji (220 bytes). The result is 237 bytes, the reason for the
    // allowance of 3 below.
    const QString pairs = QString(200, QChar(0xD83D)).replace(QChar(0xD83D), QStringLiteral(u"\U0001F600"));
    QSet<QString> seen;
    for (const QString& name : {over, longA, longB, pairs}) {
        const QString part = HistoryFileName(name);
        EXPECT_TRUE(Shortened(part)) << part.toStdString();
        EXPECT_LE(part.toUtf8().size(), kHistoryFileNameBytes);
        EXPECT_GE(part.toUtf8().size(), kHistoryFileNameBytes - 3);   // as much of the name as fits
        EXPECT_FALSE(HasLoneSurrogate(part));
        EXPECT_EQ(HistoryFileName(name), part);   // stable
        seen.insert(part);
    }
    EXPECT_EQ(seen.size(), 4);
    EXPECT_TRUE(HistoryFileName(over).startsWith(QString(223, QLatin1Char('x'))));
}

TEST(HistoryFileName, NamesThatDifferOnlyInWhatAFileNameCannotHoldStayApart)
{
    const QString names[] = {
        QStringLiteral("ab"),
        QStringLiteral("a:b"),
        QStringLiteral("a/b"),
        QStringLiteral("ab."),
        QStringLiteral("a") + QChar(0xD800),   // unpaired high surrogate
        QStringLiteral("a") + QChar(0xDC00),   // unpaired low surrogate
        QString(QChar(0xDC01)),
        QStringLiteral("ab~0123456789abcdef"),   // looks like a shortened name
        QStringLiteral("noname"),
        QStringLiteral("..."),
    };
    // Merely dropping the unusable characters would turn several of these into "ab" or "a" and
    // merge their histories.
    QSet<QString> seen;
    for (const QString& name : names) {
        const QString part = HistoryFileName(name);
        EXPECT_FALSE(HasLoneSurrogate(part)) << part.toStdString();
        EXPECT_FALSE(part.contains(QLatin1Char('/')));
        seen.insert(part);
    }
    EXPECT_EQ(seen.size(), int(std::size(names)));
    EXPECT_EQ(HistoryFileName(QStringLiteral("ab")), QStringLiteral("ab"));
    EXPECT_TRUE(HistoryFileName(QStringLiteral("a:b")).startsWith(QStringLiteral("ab~")));
}

TEST(HistoryFileName, PersonalMessagesToSuchPartnersGetFilesOfTheirOwn)
{
    QTemporaryDir dir;
    // The fixed date decides the month folder, 2025_03, that is looked for below.
    SetVclClock([] { return DateTimeToVcl(QDateTime(QDate(2025, 3, 15), QTime(12, 0))); });
    hvClientLogs logs;
    // Reports plenty of room, so the result does not depend on the disk of the machine.
    testseams::SetFreeSpaceSeam([](const QString&) { return qint64(100000000000LL); });
    // A failed ASSERT returns from the test early; the guard resets the seam on that path too.
    const auto plentyOfSpace = qScopeGuard([] { testseams::SetFreeSpaceSeam({}); });
    logs.PrepareHistoryFolder(dir.path() + QStringLiteral("/History/"));
    logs.SetAccount(QStringLiteral("alice"));
    // The first two differ just in which unpaired surrogate they end with, a difference that
    // conversion to UTF-8 loses. The third is 1200 bytes long in UTF-8.
    const QString partners[] = {QStringLiteral("z") + QChar(0xD800), QStringLiteral("z") + QChar(0xDBFF), QString(400, QChar(0x4E01))};
    for (const QString& partner : partners)
        logs.WritePersonalMessage(partner, QStringLiteral("alice"), {}, {}, 0, false, QStringLiteral("hi ") + partner, {});
    SetVclClock({});
    const QString users = logs.HistoryFolder + QStringLiteral("alice/2025_03/Users/");
    EXPECT_EQ(QDir(users).entryList({QStringLiteral("*.hvlog")}, QDir::Files).size(), 3);
    for (const QString& partner : partners) {
        QFile f(users + HistoryFileName(partner) + QStringLiteral(".hvlog"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        const QByteArray bytes = f.readAll();
        sLogRecord r;
        qint64 used = 0;
        ASSERT_EQ(DecodeWholeLogRecord(bytes.constData(), bytes.size(), r, used), LogDecode::Record);
        EXPECT_EQ(r.text, QStringLiteral("hi ") + partner);
        // One record fills the whole file, so no other partner's message went into it.
        EXPECT_EQ(used, bytes.size());
    }
}

// The accounts list: its compare function, sorting and fast search in the model, the cache file
// rule and the removal of one record from the bytes.
#include <gtest/gtest.h>

#include <QLocale>
#include <QDate>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

#include "client/admin/AccountsListModel.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/hvDataGet.h"
#include "tests/admin/AdminListBytes.h"

namespace {

using adminbytes::Account;
using adminbytes::AccountsPayload;

// Days are counted from 30 December 1899, which is day 0, so 4 March 2020 gives 43894. The same
// count is the whole part of the times used below, whose fraction is the time of day: 46000.5 is
// noon of day 46000.
qint32 DayOf(int y, int m, int d) { return qint32(QDate(1899, 12, 30).daysTo(QDate(y, m, d))); }

QStringList NamesOf(const AccountsListModel& model)
{
    QStringList names;
    for (int i = 0; i < model.RowCount(); ++i)
        names << model.Row(i).name;
    return names;
}

// Setting the bytes and rebuilding go together: the rows are made by Rebuild, from the bytes given
// before it. The sort column is not touched here, so a model loaded a second time keeps the one it
// had. The reference returned is the caller's own model.
AccountsListModel& LoadedModel(AccountsListModel& model, const QList<Account>& accounts, const QString& filter = {})
{
    model.SetListData(MakeAccountsListData(QStringLiteral("host"), 46000.5, AccountsPayload(accounts)));
    model.Rebuild(filter);
    return model;
}

}  // namespace

TEST(AccountsListData, CompareFunctionByColumn)
{
    // Only the sign of the result is laid down, not its size, so the compare function may return
    // any positive or negative number.
    struct Case { int column; sAccountsListClient first, second; int sign; };
    // The fields stand in the order name, day, address, hardware id, female. The columns compared
    // below are 0 for the day, 1 for the name, 2 for the address and 3 for the hardware id.
    const sAccountsListClient anna{QStringLiteral("anna"), 10, QStringLiteral("10.0.0.2"), QStringLiteral("bb"), 1};
    const sAccountsListClient bob{QStringLiteral("Bob"), 12, QStringLiteral("10.0.0.10"), QStringLiteral("aa"), 0};
    // "Anna" differs from "anna" in case alone, which must compare as 0 by name. Its "N/A" address
    // makes the same pair unequal in column 2.
    const sAccountsListClient annaSameDay{QStringLiteral("Anna"), 10, QStringLiteral("N/A"), QStringLiteral("bb"), 0};
    const sAccountsListClient carlSameDay{QStringLiteral("carl"), 10, QStringLiteral("10.0.0.2"), QStringLiteral("bb"), 0};
    const Case cases[] = {
        // Computed from the second row towards the first.
        {1, anna, bob, 1}, {1, bob, anna, -1}, {1, anna, annaSameDay, 0},
        {0, anna, bob, 1}, {0, bob, anna, -1},
        {0, anna, carlSameDay, 1},   // same day: the names decide
        {2, anna, bob, 1},           // 10.0.0.10 is above 10.0.0.2 numerically
        {2, anna, annaSameDay, -1},  // "N/A" sorts before any address
        {2, anna, carlSameDay, 1},   // same address: the names decide
        {3, anna, bob, -1}, {3, anna, carlSameDay, 1},
    };
    for (const Case& c : cases) {
        const int r = CompareAccountRows(c.first, c.second, c.column);
        // The two comparisons bring the result down to -1, 0 or 1: a result of 7 gives 1 - 0, one
        // of -7 gives 0 - 1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.column << " " << c.first.name.toStdString() << " " << c.second.name.toStdString();
    }
}

// The compare function counts from the second row towards the first, so Qt::DescendingOrder is
// what puts the lowest value on top. For "cy" of day 100 and "Abe" of day 200 it is positive, and
// descending order places the row with the positive result first.
TEST(AccountsListData, DefaultSortIsRisingDayThenNameAndHeaderClicksToggleNames)
{
    AccountsListModel model;
    // "bea" and "Abe" share day 200 and arrive in the wrong order, so the name has to decide
    // between them, without regard to case.
    LoadedModel(model, {{QStringLiteral("zed"), 300}, {QStringLiteral("bea"), 200}, {QStringLiteral("Abe"), 200}, {QStringLiteral("cy"), 100}});
    EXPECT_EQ(model.SortColumn(), 0);
    EXPECT_EQ(model.SortOrder(), Qt::DescendingOrder);
    EXPECT_EQ(NamesOf(model), (QStringList{"cy", "Abe", "bea", "zed"}));

    model.HeaderClick(1);
    EXPECT_EQ(NamesOf(model), (QStringList{"Abe", "bea", "cy", "zed"}));
    // A second click on the same column turns its order round, while a click on another column
    // starts with the lowest value on top again, whatever order the column before it had.
    model.HeaderClick(1);
    EXPECT_EQ(NamesOf(model), (QStringList{"zed", "cy", "bea", "Abe"}));
    model.HeaderClick(0);
    EXPECT_EQ(NamesOf(model), (QStringList{"cy", "Abe", "bea", "zed"}));
}

TEST(AccountsListData, RowsCarryTheirFieldsAndTheHeader)
{
    AccountsListModel model;
    // The length is passed with the address because the literal holds a zero byte: without it the
    // text would end after c0 a8 and two of the four bytes would be lost.
    Account a{QStringLiteral("Mira"), 45001, QByteArray("\xc0\xa8\x00\x07", 4), QByteArray::fromHex("00112233445566778899aabbccddeeff"), true};
    // Four zero bytes stand for no address and must read "N/A", not 0.0.0.0. The later day keeps
    // this account in row 1, which the checks by row number rely on.
    Account b{QStringLiteral("Nil"), 45002, QByteArray(4, '\0'), QByteArray(3, 'x'), false};
    LoadedModel(model, {a, b});
    ASSERT_EQ(model.RowCount(), 2);
    EXPECT_EQ(model.Identity(), QStringLiteral("host"));
    EXPECT_DOUBLE_EQ(model.Received(), 46000.5);
    EXPECT_EQ(model.RecordCount(), 2);
    EXPECT_EQ(model.Row(0).address, QStringLiteral("192.168.0.7"));
    EXPECT_EQ(model.Row(0).hardwareId, QStringLiteral("00112233445566778899aabbccddeeff"));
    EXPECT_EQ(model.Row(0).female, 1);
    EXPECT_EQ(model.Row(1).address, QStringLiteral("N/A"));
    EXPECT_EQ(model.Row(1).female, 0);
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("Mira"));
    // The expected text comes from the model's own DateText, so the test does not depend on how a
    // date is written.
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), model.DateText(45001));
}

TEST(AccountsListData, FastSearchMatchesNameAddressHardwareIdAndDate)
{
    AccountsListModel model;
    const QList<Account> accounts = {
        {QStringLiteral("Alpha"), DayOf(2020, 3, 4), QByteArray("\x0a\x01\x02\x03", 4)},
        {QStringLiteral("beta"), DayOf(2021, 5, 6), QByteArray("\x0a\x01\x02\x04", 4)},
        {QStringLiteral("gamma"), DayOf(2021, 5, 6), QByteArray("\xc0\xa8\x00\x01", 4), QByteArray(16, '\xab')},
    };
    LoadedModel(model, accounts, QStringLiteral("ALP"));
    EXPECT_EQ(NamesOf(model), QStringList{"Alpha"});
    LoadedModel(model, accounts, QStringLiteral("10.1.2."));
    EXPECT_EQ(NamesOf(model), (QStringList{"Alpha", "beta"}));
    LoadedModel(model, accounts, QStringLiteral("abab"));
    EXPECT_EQ(NamesOf(model), QStringList{"gamma"});
    LoadedModel(model, accounts, model.DateText(DayOf(2020, 3, 4)));
    EXPECT_EQ(NamesOf(model), QStringList{"Alpha"});
    LoadedModel(model, accounts, QStringLiteral("nothing like it"));
    EXPECT_EQ(model.RowCount(), 0);
    // RecordCount tells how many records the list holds and RowCount how many pass the filter, so
    // a search without a match leaves 3 and 0.
    EXPECT_EQ(model.RecordCount(), 3);
}

TEST(AccountsListData, TruncatedPayloadGivesEmptyFieldsUpToTheCount)
{
    AccountsListModel model;
    QByteArray payload = AccountsPayload({{QStringLiteral("one")}});
    // The first byte is the low byte of the record count, so writing 3 there changes the announced
    // number and leaves the single record as it was.
    payload[0] = 3;   // announces three, holds one
    model.SetListData(MakeAccountsListData(QStringLiteral("h"), 1, payload));
    model.Rebuild({});
    // Records announced but not there are still listed, with empty fields, rather than ending the
    // read early; the ASSERT guards the names compared next.
    ASSERT_EQ(model.RowCount(), 3);
    EXPECT_EQ(NamesOf(model), (QStringList{"", "", "one"}));   // day 0 sorts first
    // Fewer bytes than the smallest record after the announced records are no record.
    model.SetListData(MakeAccountsListData(QStringLiteral("h"), 1, AccountsPayload({{QStringLiteral("one")}}) + QByteArray(7, 'x')));
    model.Rebuild({});
    EXPECT_EQ(model.RowCount(), 1);
    model.SetListData(MakeAccountsListData(QStringLiteral("h"), 1, AccountsPayload({{QStringLiteral("one")}}) + QByteArray(8, '\0')));
    model.Rebuild({});
    // Eight zero bytes are enough for a record, so a second row appears although the count still
    // says one. The reader must go on past the count while bytes remain, since the 16-bit count
    // cannot express a list longer than 65535.
    EXPECT_EQ(model.RowCount(), 2);
}

// The count in the payload has 16 bits, so 100000 accounts are announced as 100000 - 65536 =
// 34464. The other 65536 are found only because the reader goes on to the end of the bytes.
TEST(AccountsListData, HundredThousandAccountsAreListedAndFiltered)
{
    QList<Account> accounts;
    accounts.reserve(100000);
    // Multiplying by 7919 scatters the days over 40000 to 42999, so the list does not arrive
    // sorted. The largest product, 99999 * 7919 = 791892081, still fits an int.
    for (int i = 0; i < 100000; ++i)
        accounts.append({QStringLiteral("user%1").arg(i, 6, 10, QLatin1Char('0')), 40000 + (i * 7919) % 3000});
    AccountsListModel model;
    LoadedModel(model, accounts);
    ASSERT_EQ(model.RowCount(), 100000);
    // Comparing each row with the one before it proves the whole order in one pass; an equal day
    // is allowed, as about 33 accounts share each day.
    for (int i = 1; i < model.RowCount(); ++i)
        ASSERT_LE(model.Row(i - 1).registered, model.Row(i).registered) << i;
    EXPECT_EQ(model.RecordCount(), 100000);
    LoadedModel(model, accounts, QStringLiteral("user0999"));
    // The numbers are padded to six digits, so "user0999" is the start of user099900 to user099999
    // and of no other name: 100 rows.
    EXPECT_EQ(model.RowCount(), 100);
    // Removing one keeps every other record past the wrapped 16-bit count.
    model.SetListData(RemoveAccountFromListData(model.ListData(), QStringLiteral("user054321")));
    // The empty filter matters here: the rows are those of the last search until a rebuild, and
    // only an unfiltered list can have as many rows as records.
    model.Rebuild({});
    EXPECT_EQ(model.RecordCount(), 99999);
    EXPECT_EQ(model.RowCount(), 99999);
}

// The page decides by this rule: below the limit it asks the server for the list at once, from the
// limit on it first looks at the cache file. The two values next to each other pin the limit to
// the byte.
TEST(AccountsListData, LargeListRuleStartsAt65536Bytes)
{
    EXPECT_FALSE(AccountsListIsLarge(65535));
    EXPECT_TRUE(AccountsListIsLarge(65536));
    EXPECT_FALSE(AccountsListIsLarge(1024));
}

TEST(AccountsListData, IdentityIsHostAndThreePortCharacters)
{
    const QString a = AccountsCacheIdentity(QStringLiteral("chat.example:9750"));
    // Size, beginning and difference are checked, but not which three characters stand for the
    // port. An address without a port must give the same identity as one with 9750, or the cache
    // of one server would not be known again.
    EXPECT_EQ(a.size(), QStringLiteral("chat.example").size() + 3);
    EXPECT_TRUE(a.startsWith(QStringLiteral("chat.example")));
    EXPECT_EQ(AccountsCacheIdentity(QStringLiteral("chat.example")), a);   // 9750 by default
    EXPECT_NE(AccountsCacheIdentity(QStringLiteral("chat.example:9751")), a);
    EXPECT_NE(AccountsCacheIdentity(QStringLiteral("other:9750")), a);
}

TEST(AccountsListData, CacheFromTheSameDayIsUsedAnOlderOneOfferedAnotherServersIgnored)
{
    QTemporaryDir dir;
    // The folder is passed with its slash at the end, as the cache path is the folder's text with
    // "Cache/data5.hvacl" put directly behind it.
    const QString folder = dir.path() + QLatin1Char('/');
    const QString path = AccountsCachePath(folder);
    EXPECT_EQ(path, folder + QStringLiteral("Cache/data5.hvacl"));
    QDir().mkpath(folder + QStringLiteral("Cache"));
    const QString here = AccountsCacheIdentity(QStringLiteral("srv:9750"));
    const double today = 46000.0;
    const QByteArray payload = AccountsPayload({{QStringLiteral("x")}});

    // There is no file yet: a missing cache is an ordinary answer with no data and neither flag
    // set, so the caller needs no check of its own beforehand.
    sAccountsCacheChoice none = ReadAccountsCache(path, here, today + 0.5);
    EXPECT_TRUE(none.data.isEmpty());
    EXPECT_FALSE(none.useSilently);
    EXPECT_FALSE(none.offerOld);

    struct Case { double received; QString identity; bool silently; bool offer; };
    // The moment of reading is noon, today + 0.5. A list from 23:59 yesterday is only twelve hours
    // and a minute old and yet is merely offered, so the calendar day counts and not an age of 24
    // hours.
    const Case cases[] = {
        {today - 1 + 23.0 / 24 + 59.0 / 1440, here, false, true},   // yesterday 23:59
        {today + 1.0 / 1440, here, true, false},                    // today 00:01
        {today + 0.1, AccountsCacheIdentity(QStringLiteral("srv:9751")), false, false},
        {today + 0.1, AccountsCacheIdentity(QStringLiteral("other:9750")), false, false},
    };
    for (const Case& c : cases) {
        // The identity and the time are part of the file's bytes. They are all the choice has to
        // go by, so each case differs in these two and shares one payload.
        const QByteArray bytes = MakeAccountsListData(c.identity, c.received, payload);
        WriteFileBytes(bytes, path);
        const sAccountsCacheChoice choice = ReadAccountsCache(path, here, today + 0.5);
        EXPECT_EQ(choice.useSilently, c.silently) << c.received;
        EXPECT_EQ(choice.offerOld, c.offer) << c.received;
        // Data is returned only with one of the two flags, so a caller never gets the list of
        // another server in hand, even one received today.
        EXPECT_EQ(choice.data.isEmpty(), !(c.silently || c.offer));
        if (!choice.data.isEmpty()) {
            // The bytes come back whole, with identity and time in front, in the form SetListData
            // takes.
            EXPECT_EQ(choice.data, bytes);
            EXPECT_DOUBLE_EQ(choice.received, c.received);
        }
    }
}

// Names are matched with their case: "b" removes the third record and leaves "B". The result must
// equal a list built afresh from the other two, which also proves that the count went down and
// that identity and time stayed.
TEST(AccountsListData, RemovingAnAccountDropsExactlyItsRecord)
{
    const QList<Account> accounts = {{QStringLiteral("a")}, {QStringLiteral("B"), 7, QByteArray("\x01\x02\x03\x04", 4)}, {QStringLiteral("b")}};
    const QByteArray data = MakeAccountsListData(QStringLiteral("id"), 3.25, AccountsPayload(accounts));
    const QByteArray removed = RemoveAccountFromListData(data, QStringLiteral("b"));
    EXPECT_EQ(removed, MakeAccountsListData(QStringLiteral("id"), 3.25, AccountsPayload({accounts[0], accounts[1]})));
    // Empty bytes hold neither a header nor a count; the removal gives them back empty instead of
    // building a list out of nothing.
    EXPECT_EQ(RemoveAccountFromListData(QByteArray(), QStringLiteral("a")), QByteArray());
    // A name not in the list keeps every record and the count.
    EXPECT_EQ(RemoveAccountFromListData(data, QStringLiteral("zz")), data);

    AccountsListModel model;
    model.SetListData(removed);
    model.Rebuild({});
    EXPECT_EQ(model.RecordCount(), 2);
}

namespace {

// Records made to tie on every column: names that differ only in case (also outside ASCII, and
// a character beyond 16 bits), shared days, addresses and hardware ids, "N/A" addresses.
QList<Account> TieHeavyAccounts()
{
    // There are 20 names, and stepping through them by 7 reaches every one, as 7 and 20 share no
    // factor. The empty name and the pair "a_b" and "a-b" test texts that sort by something other
    // than letters.
    const QStringList names = {QStringLiteral("anna"), QStringLiteral("Anna"), QStringLiteral("ANNA"), QStringLiteral("bob"),
                               QStringLiteral("Bob"), QString::fromUtf8("Émile"), QString::fromUtf8("émile"),
                               QString::fromUtf8("straße"), QStringLiteral("STRASSE"), QString::fromUtf8("Σίσυφος"),
                               QString::fromUtf8("σίσυφος"), QString::fromUtf8("юлия"), QString::fromUtf8("Юлия"),
                               QString::fromUtf8("\xF0\x90\x90\x80x"), QString::fromUtf8("\xF0\x90\x90\xA8x"),
                               QStringLiteral("z"), QString(), QStringLiteral("a_b"), QStringLiteral("A_B"), QStringLiteral("a-b")};
    const QByteArray addresses[] = {QByteArray("\x0a\x00\x00\x02", 4), QByteArray(4, '\0'), QByteArray("\x0a\x00\x00\x0a", 4),
                                    QByteArray("\xc0\xa8\x01\x01", 4), QByteArray("\x0a\x00\x00", 3)};
    const QByteArray ids[] = {QByteArray(16, '\x11'), QByteArray(16, '\xab'), QByteArray(16, '\0'), QByteArray(5, '\x11')};
    QList<Account> accounts;
    // The parts repeat in cycles of 3, 4, 5, 8 and 20, so neighbours differ while many records far
    // apart share a day, an address or an id. All cycles meet again after 120, so each record
    // occurs twice in the 240.
    for (int i = 0; i < 240; ++i)
        accounts.append(Account(names[(i * 7) % names.size()] + (i % 3 == 0 ? QString() : QString::number(i % 4)),
                                45000 + i % 3, addresses[(i * 3) % 5], ids[(i / 2) % 4], i % 2 == 0));
    return accounts;
}

// One record as text, to compare orders.
QString AccountsRowText(const sAccountsListClient& r)
{
    // The female field is left out: two rows alike in the other four fields count as the same row
    // when orders are compared.
    return r.name + QLatin1Char('|') + QString::number(r.registered) + QLatin1Char('|') + r.address + QLatin1Char('|') + r.hardwareId;
}

QStringList AccountsRowTexts(const AccountsListModel& model)
{
    QStringList rows;
    for (int i = 0; i < model.RowCount(); ++i)
        rows << AccountsRowText(model.Row(i));
    return rows;
}

QStringList AccountsRowTexts(const std::vector<sAccountsListClient>& rows)
{
    QStringList texts;
    for (const sAccountsListClient& r : rows)
        texts << AccountsRowText(r);
    return texts;
}

// What the tree does with its compare event: a stable sort of the rows as they stand.
void SortLikeTheTree(std::vector<sAccountsListClient>& rows, int column, Qt::SortOrder order)
{
    // The result must be strictly below or above 0. A tie then puts neither row first, and
    // std::stable_sort keeps the two as they stood; with "or equal" the predicate would break the
    // rule of strict ordering that the sort requires.
    std::stable_sort(rows.begin(), rows.end(), [&](const sAccountsListClient& a, const sAccountsListClient& b) {
        const int c = CompareAccountRows(a, b, column);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
}

}  // namespace

TEST(AccountsListData, NamesSortInTheLocalesOrder)
{
    // An accented capital sorts beside its plain letter, not after "z" as its code would put it.
    const QLocale before;
    // The default locale belongs to the whole process, so it is put back at the end for the tests
    // that follow. The checks in between are EXPECTs, which go on after a failure and so cannot
    // skip that step.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    AccountsListModel model;
    LoadedModel(model, {{QStringLiteral("zoe"), 100}, {QString::fromUtf8("\xC3\x89mile"), 100}, {QStringLiteral("eve"), 100},
                        {QStringLiteral("Adam"), 100}});
    model.HeaderClick(1);
    EXPECT_EQ(NamesOf(model), (QStringList{"Adam", QString::fromUtf8("\xC3\x89mile"), "eve", "zoe"}));
    sAccountsListClient first, second;
    first.name = QString::fromUtf8("\xC3\x89mile");
    second.name = QStringLiteral("eve");
    // Positive means that the first row comes first in a rising list: the accented letter counts
    // as an "e", and then "m" stands before "v".
    EXPECT_GT(CompareAccountRows(first, second, 1), 0);
    QLocale::setDefault(before);
}

// The key exists so that a plain comparison of two keys gives the same order as a case-insensitive
// comparison of the texts. It is therefore checked against QString::compare itself, by sign only,
// and not against a table of expected orders.
TEST(AccountsListData, FoldedKeysOrderAsTheCaseInsensitiveComparison)
{
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    // "_" and "[" have codes between the capitals and the small letters, so they show which way a
    // key folds: "b" is above "_", "B" below it. U+FFFD next to characters beyond 16 bits, and a
    // lone half of such a character, show whether units or whole characters are compared.
    const QStringList texts = {QStringLiteral("abc"), QStringLiteral("ABC"), QStringLiteral("abd"), QStringLiteral("ab"),
                               QStringLiteral("a_c"), QStringLiteral("A[C"), QString::fromUtf8("Ärger"), QString::fromUtf8("ärger"),
                               QString::fromUtf8("straße"), QStringLiteral("STRASSE"), QString::fromUtf8("ΣΊΣ"), QString::fromUtf8("σίς"),
                               QString::fromUtf8("\xF0\x90\x90\x80"), QString::fromUtf8("\xF0\x90\x90\xA8"), QString::fromUtf8("\xEF\xBF\xBD"),
                               QString(QChar(0xD801)), QString(), QString::fromUtf8("ǅ"), QString::fromUtf8("ǆ"), QString::fromUtf8("Ǆ")};
    for (const QString& a : texts)
        for (const QString& b : texts)
            EXPECT_EQ(sign(FoldedCompareKey(a).compare(FoldedCompareKey(b))), sign(a.compare(b, Qt::CaseInsensitive)))
                << a.toStdString() << " / " << b.toStdString();
    // Every unit of the basic plane against its neighbour and its other cases.
    for (int u = 0; u < 0x10000; ++u) {
        // The counter is an int since a 16-bit one would wrap from 0xffff to 0 and never end the
        // loop.
        const QString one = QString(QChar(char16_t(u)));
        // The mask makes the neighbour of 0xffff the unit 0. Upper case may be longer than one
        // unit, as "ß" becomes "SS", so texts of different length are compared here too.
        const QString others[] = {QString(QChar(char16_t((u + 1) & 0xffff))), one.toUpper(), one.toLower(), QStringLiteral("a")};
        for (const QString& other : others)
            ASSERT_EQ(sign(FoldedCompareKey(one).compare(FoldedCompareKey(other))), sign(one.compare(other, Qt::CaseInsensitive)))
                << u;
    }
    // A text that folds to itself is shared, not copied.
    const QString lower = QString::fromLatin1("plain");
    // Equal text would not show a copy; isSharedWith is true only if both strings use one buffer.
    EXPECT_TRUE(FoldedCompareKey(lower).isSharedWith(lower));
}

TEST(AccountsListData, SortsAndClicksOrderTiesAsAStableSortByTheCompareEvent)
{
    const QList<Account> accounts = TieHeavyAccounts();
    AccountsListModel model;
    LoadedModel(model, accounts);
    // The expected rows are built from the accounts in the order they were sent, through the same
    // address and id conversions, and never from the model's rows. An error in the model's own
    // reading or sorting therefore shows as a difference.
    std::vector<sAccountsListClient> expected;
    for (const Account& a : accounts)
        expected.push_back({a.name, a.day, BinToIPv4(a.address), QString::fromLatin1(BinToHex16(a.hardwareId)), quint8(a.female)});
    SortLikeTheTree(expected, 0, Qt::DescendingOrder);
    ASSERT_EQ(AccountsRowTexts(model), AccountsRowTexts(expected));

    // Each click sorts the rows as they stand, so ties keep the order of the click before; -1, 4
    // and 7 are columns the tree does not have, which order by name alone.
    for (int column : {1, 1, 3, 2, 2, 0, 0, 3, 1, 7, 2, 4, 3, 3, -1, 0}) {
        model.HeaderClick(column);
        // The column and order are taken from the model after the click, so what is tested is the
        // order of the rows, not the toggling. The expected rows are never reset between clicks,
        // since each sort must start from the result of the last.
        SortLikeTheTree(expected, model.SortColumn(), model.SortOrder());
        ASSERT_EQ(AccountsRowTexts(model), AccountsRowTexts(expected)) << column << " " << model.SortOrder();
    }

    // A rebuild with a filter starts again from the list's order and sorts by the column kept.
    for (const QString& filter : {QStringLiteral("ANN"), QStringLiteral("10.0.0."), QStringLiteral("n/a"), QStringLiteral("ab")}) {
        model.Rebuild(filter);
        std::vector<sAccountsListClient> shown;
        for (const Account& a : accounts) {
            const sAccountsListClient r{a.name, a.day, BinToIPv4(a.address), QString::fromLatin1(BinToHex16(a.hardwareId)), quint8(a.female)};
            // The needle and the fields are brought to lower case; the hardware id is not, since
            // its hex text already uses small letters.
            const QString needle = filter.toLower();
            if (r.name.toLower().contains(needle) || r.address.toLower().contains(needle) || r.hardwareId.contains(needle)
                || model.DateText(r.registered).toLower().contains(needle))
                shown.push_back(r);
        }
        SortLikeTheTree(shown, model.SortColumn(), model.SortOrder());
        // With no match on either side two empty lists would compare equal and prove nothing, so
        // each filter has to find something.
        ASSERT_FALSE(shown.empty()) << filter.toStdString();
        EXPECT_EQ(AccountsRowTexts(model), AccountsRowTexts(shown)) << filter.toStdString();
    }
}

TEST(AccountsListData, NewBytesAreReadAgainTheSameBytesKeepTheRecords)
{
    AccountsListModel model;
    LoadedModel(model, {{QStringLiteral("ab")}, {QStringLiteral("cd")}});
    EXPECT_EQ(NamesOf(model), (QStringList{"ab", "cd"}));
    // Bytes of the same size with other names are another list.
    LoadedModel(model, {{QStringLiteral("xy")}, {QStringLiteral("ab")}});
    // The second list has as many bytes as the first, so records kept from an earlier read may be
    // used again only if the bytes themselves are the same, not just their number.
    EXPECT_EQ(NamesOf(model), (QStringList{"ab", "xy"}));
    LoadedModel(model, {{QStringLiteral("xy")}, {QStringLiteral("ab")}}, QStringLiteral("x"));
    EXPECT_EQ(NamesOf(model), QStringList{"xy"});
    // No bytes are set here: a rebuild with another filter works from the list already held and
    // brings back the row the filter had hidden.
    model.Rebuild({});
    EXPECT_EQ(NamesOf(model), (QStringList{"ab", "xy"}));
    // A list cleared and given the same bytes again shows them again.
    const QByteArray bytes = model.ListData();
    model.ClearList();
    // Clearing empties the rows at once, without a rebuild. It must also forget what was read, or
    // the same bytes set afterwards could be taken for a list already shown.
    EXPECT_EQ(model.RowCount(), 0);
    model.SetListData(bytes);
    model.Rebuild({});
    EXPECT_EQ(NamesOf(model), (QStringList{"ab", "xy"}));
    EXPECT_EQ(model.RecordCount(), 2);
}

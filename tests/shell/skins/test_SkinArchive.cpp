// What skins and graphic packs read from zip archives: archives written by a zip library and
// archives put together byte by byte here (zip64, old code-page names, twin names, damage).
#include "client/shell/SkinFiles.h"
#include "tests/support/ZipWriting.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>

#include <unistd.h>

namespace {

void put16(QByteArray& b, quint32 v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
void put32(QByteArray& b, quint32 v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
void put64(QByteArray& b, quint64 v)
{
    put32(b, quint32(v));
    put32(b, quint32(v >> 32));
}
void set16(QByteArray& b, qsizetype at, quint32 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
void set32(QByteArray& b, qsizetype at, quint32 v)
{
    set16(b, at, v & 0xFFFF);
    set16(b, at + 2, v >> 16);
}

QByteArray rawDeflate(const QByteArray& data)
{
    z_stream z {};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

struct Item {
    QByteArray name;
    QByteArray data;
    quint16 method = 0;  // 0 stored, 8 deflated, anything else as given
    quint16 flags = 0;
    QByteArray afterData = {};  // packed bytes after the deflated stream, counted in its packed size
};

// Where the parts of a built archive are, for the tests that damage one.
struct Layout {
    QList<qsizetype> local, central;
    qsizetype end = 0;
};

// Which of an entry's numbers are all ones in its headers, their values in its zip64 field.
enum class Zip64Fields {
    None,
    All,        // the directory's sizes and offset (an archive past 4 GB)
    Sizes,      // both sizes, in the local header too, as `zip -fz` writes them
    SizeOnly,   // the directory's uncompressed size alone, both in the local header (`zip -fz`, small entries)
};

// An archive as zip tools write it: local headers and data, the directory, the end record (with
// the zip64 end record and its locator before it when zip64 is set), then the comment.
QByteArray buildZip(const QList<Item>& items, bool zip64 = false, const QByteArray& comment = {}, Layout* layout = nullptr,
                    Zip64Fields fields = Zip64Fields::None)
{
    const bool zip64Fields = fields == Zip64Fields::All;
    const bool localSizes64 = fields == Zip64Fields::Sizes || fields == Zip64Fields::SizeOnly;
    QByteArray out;
    QByteArray directory;
    Layout at;
    for (const Item& item : items) {
        const QByteArray packed = (item.method == 8 ? rawDeflate(item.data) : item.data) + item.afterData;
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(item.data.constData()), uInt(item.data.size())));
        const quint64 offset = quint64(out.size());
        at.local.append(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, item.flags);
        put16(out, item.method);
        put32(out, 0);
        put32(out, crc);
        put32(out, localSizes64 ? 0xFFFFFFFFu : quint32(packed.size()));
        put32(out, localSizes64 ? 0xFFFFFFFFu : quint32(item.data.size()));
        put16(out, quint32(item.name.size()));
        put16(out, localSizes64 ? 24 : 4);  // a local extra field the directory does not have
        out += item.name;
        out += QByteArray("\xFE\xCA\x00\x00", 4);
        if (localSizes64) {
            put16(out, 0x0001);
            put16(out, 16);
            put64(out, quint64(item.data.size()));
            put64(out, quint64(packed.size()));
        }
        out += packed;

        at.central.append(directory.size());
        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, item.flags);
        put16(directory, item.method);
        put32(directory, 0);
        put32(directory, crc);
        const bool packed64 = zip64Fields || fields == Zip64Fields::Sizes;
        const bool size64 = packed64 || fields == Zip64Fields::SizeOnly;
        put32(directory, packed64 ? 0xFFFFFFFFu : quint32(packed.size()));
        put32(directory, size64 ? 0xFFFFFFFFu : quint32(item.data.size()));
        put16(directory, quint32(item.name.size()));
        put16(directory, zip64Fields ? 28 : packed64 ? 20 : size64 ? 12 : 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, zip64Fields ? 0xFFFFFFFFu : quint32(offset));
        directory += item.name;
        if (size64) {
            put16(directory, 0x0001);
            put16(directory, zip64Fields ? 24 : packed64 ? 16 : 8);
            put64(directory, quint64(item.data.size()));
            if (packed64)
                put64(directory, quint64(packed.size()));
            if (zip64Fields)
                put64(directory, offset);
        }
    }
    const qsizetype directoryAt = out.size();
    for (qsizetype& c : at.central)
        c += directoryAt;
    out += directory;
    if (zip64) {
        const qsizetype end64At = out.size();
        put32(out, 0x06064b50);
        put64(out, 44);
        put16(out, 45);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        put64(out, quint64(items.size()));
        put64(out, quint64(items.size()));
        put64(out, quint64(directory.size()));
        put64(out, quint64(directoryAt));
        put32(out, 0x07064b50);
        put32(out, 0);
        put64(out, quint64(end64At));
        put32(out, 1);
    }
    at.end = out.size();
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, zip64 ? 0xFFFF : quint32(items.size()));
    put16(out, zip64 ? 0xFFFF : quint32(items.size()));
    put32(out, zip64 ? 0xFFFFFFFFu : quint32(directory.size()));
    put32(out, zip64 ? 0xFFFFFFFFu : quint32(directoryAt));
    put16(out, quint32(comment.size()));
    out += comment;
    if (layout)
        *layout = at;
    return out;
}

// Every case runs twice: with the archive read into memory whole, as archives of a skin's size
// are, and read from its file as it goes, as larger ones are.
class SkinArchive : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { hvSkinArchive::WholeReadLimit = GetParam() ? savedLimit : -1; }
    void TearDown() override { hvSkinArchive::WholeReadLimit = savedLimit; }
    const qint64 savedLimit = hvSkinArchive::WholeReadLimit;

    QString write(const QByteArray& bytes)
    {
        const QString path = dir.path() + QStringLiteral("/a%1.zip").arg(++files);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The entry's bytes when it reads whole; a null array when the reader refuses it.
    QByteArray extract(hvSkinArchive& archive, const QString& name)
    {
        int extracted = -1;
        const QByteArray bytes = archive.Extract(name, &extracted);
        EXPECT_TRUE(extracted == 0 || extracted == 1);
        return extracted == 1 ? (bytes.isNull() ? QByteArray("") : bytes) : QByteArray();
    }
    QTemporaryDir dir;
    int files = 0;
};

const QByteArray Text = QByteArray("skin text, skin text, skin text, skin text\r\n").repeated(40);

TEST_P(SkinArchive, ReadsWhatAZipLibraryWrote)
{
    const QString path = dir.path() + QStringLiteral("/lib.zip");
    const QByteArray picture = QByteArray::fromHex("89504e470d0a1a0a") + QByteArray(3000, '\x7f');
    const QList<std::pair<QByteArray, QByteArray>> entries = {
        {"main.ini", Text}, {"buttons/halvenor/normal.png", picture}, {"empty.txt", QByteArray()}, {"Ünï.txt", "utf-8 name"}};
    QList<zipwriting::Entry> written;
    for (const auto& [name, data] : entries)
        written.append({name, data, name == "buttons/halvenor/normal.png" ? zipwriting::Method::Stored : zipwriting::Method::Deflated});
    ASSERT_TRUE(zipwriting::writeZip(path, written));

    hvSkinArchive archive;
    ASSERT_TRUE(archive.Bind(path));
    EXPECT_TRUE(archive.IsOpen());
    EXPECT_EQ(archive.FileName(), path);
    EXPECT_EQ(archive.EntryNames(),
              (QStringList{QStringLiteral("main.ini"), QStringLiteral("buttons/halvenor/normal.png"),
                           QStringLiteral("empty.txt"), QString::fromUtf8("Ünï.txt")}));
    for (const auto& [name, data] : entries)
        EXPECT_EQ(extract(archive, QString::fromUtf8(name)), data.isNull() ? QByteArray("") : data) << name.constData();
    // Names are exact: another case or a path not in the archive is not there.
    EXPECT_TRUE(extract(archive, QStringLiteral("Main.ini")).isNull());
    EXPECT_TRUE(extract(archive, QStringLiteral("buttons/")).isNull());
    archive.Clear();
    EXPECT_FALSE(archive.IsOpen());
    EXPECT_TRUE(archive.EntryNames().isEmpty());
    EXPECT_TRUE(extract(archive, QStringLiteral("main.ini")).isNull());
}

TEST_P(SkinArchive, StoredDeflatedAndZip64EntriesReadTheSame)
{
    for (bool zip64 : {false, true}) {
        SCOPED_TRACE(zip64 ? "zip64" : "plain");
        hvSkinArchive archive;
        ASSERT_TRUE(archive.Bind(write(buildZip({{"a.ini", Text, 0}, {"b.ini", Text, 8}, {"c", {}, 8}, {"d", {}, 0}}, zip64))));
        EXPECT_EQ(archive.EntryNames(), (QStringList{"a.ini", "b.ini", "c", "d"}));
        EXPECT_EQ(extract(archive, "a.ini"), Text);
        EXPECT_EQ(extract(archive, "b.ini"), Text);
        EXPECT_EQ(extract(archive, "c"), QByteArray(""));
        EXPECT_EQ(extract(archive, "d"), QByteArray(""));
    }
    // The library reads no entry whose place is only in its zip64 field (archives of more than
    // 4 GB): such an entry is listed and refused, never read from the wrong place.
    hvSkinArchive archive;
    ASSERT_TRUE(archive.Bind(write(buildZip({{"a.ini", Text, 8}, {"d", "data", 0}}, true, {}, nullptr, Zip64Fields::All))));
    EXPECT_EQ(archive.EntryNames(), (QStringList{"a.ini", "d"}));
    EXPECT_TRUE(extract(archive, "a.ini").isNull());
    EXPECT_TRUE(extract(archive, "d").isNull());
}

// Entries whose uncompressed size is only in their zip64 field, as `zip -fz` writes every entry,
// are read whole and checked: the size comes from the field, and a damaged byte still fails the
// checksum. A packed size there (entries past 4 GB) the library would read past the entry's end:
// such entries are listed and refused.
TEST_P(SkinArchive, EntriesSizedByTheirZip64FieldAreReadAndChecked)
{
    const QByteArray big = QByteArray("Skin picture bytes ").repeated(500);
    const struct {
        const char* what;
        Zip64Fields fields;
        bool read;
    } cases[] = {{"uncompressed size only (zip -fz)", Zip64Fields::SizeOnly, true},
                 {"both sizes", Zip64Fields::Sizes, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Layout at;
        const QByteArray bytes = buildZip({{"a.ini", Text, 8}, {"d", "data", 0}, {"e", {}, 0}, {"big.bmp", big, 8}},
                                          false, {}, &at, k.fields);
        hvSkinArchive archive;
        ASSERT_TRUE(archive.Bind(write(bytes)));
        EXPECT_EQ(archive.EntryNames(), (QStringList{"a.ini", "d", "e", "big.bmp"}));
        EXPECT_EQ(extract(archive, "a.ini"), k.read ? Text : QByteArray());
        EXPECT_EQ(extract(archive, "d"), k.read ? QByteArray("data") : QByteArray());
        EXPECT_EQ(extract(archive, "e"), k.read ? QByteArray("") : QByteArray());
        EXPECT_EQ(extract(archive, "big.bmp"), k.read ? big : QByteArray());
        if (!k.read)
            continue;
        // One byte of the stored entry changed: the checksum the library no longer checks is
        // checked here.
        QByteArray damaged = bytes;
        const qsizetype dataAt = at.local[1] + 30 + 1 + 24;
        ASSERT_EQ(damaged.mid(dataAt, 4), QByteArray("data"));
        damaged[dataAt] = 'D';
        hvSkinArchive second;
        ASSERT_TRUE(second.Bind(write(damaged)));
        EXPECT_TRUE(extract(second, "d").isNull());
        EXPECT_EQ(extract(second, "a.ini"), Text);
    }
}

// The end record of an archive without entries is its first byte, where the library does not look
// for it: such an archive does not open. Either way there is nothing to read.
TEST_P(SkinArchive, AnEmptyArchiveHasNothingToRead)
{
    hvSkinArchive archive;
    archive.Bind(write(buildZip({})));
    EXPECT_TRUE(archive.EntryNames().isEmpty());
    EXPECT_TRUE(extract(archive, "a").isNull());
    // After other bytes (a program the archive was appended to) it is found, and holds nothing.
    ASSERT_TRUE(archive.Bind(write(QByteArray("a program's bytes") + buildZip({}))));
    EXPECT_TRUE(archive.EntryNames().isEmpty());
    EXPECT_TRUE(extract(archive, "a").isNull());
}

TEST_P(SkinArchive, TheFirstOfTwoEntriesWithOneNameIsRead)
{
    hvSkinArchive archive;
    ASSERT_TRUE(archive.Bind(write(buildZip({{"x", "first"}, {"y", "other"}, {"x", "second"}}))));
    EXPECT_EQ(archive.EntryNames(), (QStringList{"x", "y", "x"}));
    EXPECT_EQ(extract(archive, "x"), QByteArray("first"));
}

TEST_P(SkinArchive, NamesNotMarkedUtf8AreReadAsUtf8WhenTheyAreElseInTheOldCodePage)
{
    hvSkinArchive archive;
    ASSERT_TRUE(archive.Bind(write(buildZip({{"gr\x81n.ini", "cp437"}, {"gr\xC3\xBCn2.ini", "utf-8"}, {"\xE1\xFF", "edges"}}))));
    EXPECT_EQ(archive.EntryNames(), (QStringList{QString::fromUtf8("grün.ini"), QString::fromUtf8("grün2.ini"),
                                                 QString::fromUtf8("ß\u00A0")}));
    EXPECT_EQ(extract(archive, QString::fromUtf8("grün.ini")), QByteArray("cp437"));
    // A name the archive marks as UTF-8 that is not makes the archive unreadable.
    EXPECT_FALSE(archive.Bind(write(buildZip({{"gr\x81n.ini", "x", 0, 0x0800}}))));
    EXPECT_FALSE(archive.IsOpen());
    EXPECT_TRUE(archive.Bind(write(buildZip({{"gr\xC3\xBCn.ini", "x", 0, 0x0800}}))));
    EXPECT_EQ(archive.EntryNames(), QStringList{QString::fromUtf8("grün.ini")});
}

TEST_P(SkinArchive, ACommentAndBytesAfterTheEndRecordAreSkipped)
{
    const QByteArray comment("made by a tool, see its site");
    for (const QByteArray& after : {QByteArray(), QByteArray("trailing")}) {
        hvSkinArchive archive;
        ASSERT_TRUE(archive.Bind(write(buildZip({{"a", "1"}}, false, comment) + after)));
        EXPECT_EQ(extract(archive, "a"), QByteArray("1"));
    }
    // A long comment: the end record is looked for in the last 65,535 bytes.
    hvSkinArchive archive;
    ASSERT_TRUE(archive.Bind(write(buildZip({{"a", "1"}}, false, QByteArray(0xFFFF - 22, 'c')))));
    EXPECT_EQ(extract(archive, "a"), QByteArray("1"));
}

// The last end record's signature in the file's tail is the archive's end record: what it does
// not describe is no archive, and no other candidate is tried (each would mean reading the
// directory it claims, thousands of times over in a crafted tail).
TEST_P(SkinArchive, OnlyTheLastEndRecordIsTaken)
{
    Layout at;
    const QByteArray whole = buildZip({{"a", "1"}, {"b", "2"}}, false, {}, &at);
    // A copy of the real end record after it, claiming a directory one byte larger.
    QByteArray fake = whole.mid(at.end, 22);
    set32(fake, 12, quint32(at.end - at.central[0] + 1));
    QByteArray tail = whole.mid(at.end + 22);
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"the signature inside the comment", buildZip({{"a", "1"}}, false, "a tool's PK\x05\x06 in its comment")},
        {"a second end record that does not fit", whole + fake},
        {"thousands of them", whole + fake.repeated(2900)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hvSkinArchive archive;
        EXPECT_FALSE(archive.Bind(write(c.bytes)));
    }
    hvSkinArchive archive;
    ASSERT_TRUE(archive.Bind(write(whole)));
    EXPECT_EQ(extract(archive, "b"), QByteArray("2"));
}

TEST_P(SkinArchive, WhatIsNoArchiveDoesNotOpen)
{
    hvSkinArchive archive;
    EXPECT_FALSE(archive.Bind(dir.path() + QStringLiteral("/missing.zip")));
    EXPECT_FALSE(archive.Bind(dir.path()));
    EXPECT_FALSE(archive.Bind(write("x")));
    EXPECT_FALSE(archive.Bind(write(QByteArray(4000, 'z'))));
    EXPECT_FALSE(archive.IsOpen());
    EXPECT_EQ(archive.FileName(), dir.path() + QStringLiteral("/a2.zip"));
}

// An archive cut short anywhere either does not open or reads no entry but the whole ones it had:
// nothing is read from outside the file, and what reads is what was written.
TEST_P(SkinArchive, AnArchiveCutAtEveryByteNeverReadsPastItsEnd)
{
    for (bool zip64 : {false, true}) {
        const QByteArray whole = buildZip({{"a.ini", Text, 8}, {"b", "stored"}}, zip64);
        for (qsizetype cut = 0; cut < whole.size(); ++cut) {
            SCOPED_TRACE(::testing::Message() << "cut at " << cut << (zip64 ? " (zip64)" : ""));
            hvSkinArchive archive;
            if (!archive.Bind(write(whole.left(cut))))
                continue;
            for (const QString& name : archive.EntryNames()) {
                const QByteArray bytes = extract(archive, name);
                if (!bytes.isNull()) {
                    EXPECT_EQ(bytes, name == QLatin1String("b") ? QByteArray("stored") : Text);
                }
            }
        }
    }
    // Bytes of the data cut away under a whole directory: the directory says where they were.
    Layout at;
    const QByteArray whole = buildZip({{"a.ini", Text, 8}, {"b", "stored"}}, false, {}, &at);
    QByteArray holed = whole;
    holed.remove(at.local[1] - 3, 3);
    for (qsizetype& c : at.central)
        c -= 3;
    set32(holed, at.end - 3 + 16, quint32(at.central[0]));
    hvSkinArchive archive;
    ASSERT_TRUE(archive.Bind(write(holed)));
    EXPECT_TRUE(extract(archive, "a.ini").isNull());
    EXPECT_TRUE(extract(archive, "b").isNull());  // its local header is no longer where it was
}

// Damage in one entry: each case changes a built archive and the entry no longer reads.
TEST_P(SkinArchive, DamagedEntriesAreRefused)
{
    struct Case {
        const char* what;
        std::function<void(QByteArray&, const Layout&)> damage;
    };
    const Case cases[] = {
        {"a changed data byte", [](QByteArray& b, const Layout& at) { b[at.local[0] + 30 + 5 + 4 + 7] ^= 1; }},
        {"a wrong checksum", [](QByteArray& b, const Layout& at) {
             b[at.central[0] + 16] ^= 1;
             b[at.local[0] + 14] ^= 1;
         }},
        {"a wrong checksum in the directory only", [](QByteArray& b, const Layout& at) { b[at.central[0] + 16] ^= 1; }},
        {"an encrypted entry", [](QByteArray& b, const Layout& at) { set16(b, at.central[0] + 8, 0x0001); }},
        {"a method this reader lacks", [](QByteArray& b, const Layout& at) { set16(b, at.central[0] + 10, 12); }},
        {"a size one more than the data inflates to",
         [](QByteArray& b, const Layout& at) { set32(b, at.central[0] + 24, quint32(Text.size() + 1)); }},
        {"a size one less than the data inflates to",
         [](QByteArray& b, const Layout& at) { set32(b, at.central[0] + 24, quint32(Text.size() - 1)); }},
        {"a packed size past the end of the file",
         [](QByteArray& b, const Layout& at) { set32(b, at.central[0] + 20, quint32(b.size())); }},
        {"a local header that is not one", [](QByteArray& b, const Layout& at) { b[at.local[0]] = 'X'; }},
        {"a local header past the end", [](QByteArray& b, const Layout& at) { set32(b, at.central[0] + 42, quint32(b.size() - 29)); }},
        {"a local name running past the end", [](QByteArray& b, const Layout& at) { set16(b, at.local[0] + 26, 0xFFFF); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Layout at;
        QByteArray bytes = buildZip({{"a.ini", Text, 8}, {"b", "fine"}}, false, {}, &at);
        c.damage(bytes, at);
        hvSkinArchive archive;
        ASSERT_TRUE(archive.Bind(write(bytes)));
        EXPECT_TRUE(extract(archive, "a.ini").isNull());
        EXPECT_EQ(extract(archive, "b"), QByteArray("fine"));
    }
}

// A stored entry is checked as a deflated one is: its bytes against its checksum.
TEST_P(SkinArchive, DamagedStoredEntriesAreRefused)
{
    struct Case {
        const char* what;
        std::function<void(QByteArray&, const Layout&)> damage;
    };
    // The first entry's data starts after its 30-byte local header, its 1-byte name and the
    // 4-byte extra field.
    const Case cases[] = {
        {"its first byte changed", [](QByteArray& b, const Layout& at) { b[at.local[0] + 35] ^= 1; }},
        {"its last byte changed", [](QByteArray& b, const Layout& at) { b[at.local[1] - 1] ^= 0x40; }},
        {"a wrong checksum", [](QByteArray& b, const Layout& at) {
             b[at.central[0] + 19] ^= 0x80;
             b[at.local[0] + 17] ^= 0x80;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Layout at;
        QByteArray bytes = buildZip({{"s", "stored bytes, read as they are"}, {"b", "fine"}}, false, {}, &at);
        c.damage(bytes, at);
        hvSkinArchive archive;
        ASSERT_TRUE(archive.Bind(write(bytes)));
        EXPECT_TRUE(extract(archive, "s").isNull());
        EXPECT_EQ(extract(archive, "b"), QByteArray("fine"));
    }
}

// A stored entry's sizes must agree, and an entry says what it holds: one that would need more
// than a skin ever does is refused before anything is read or made room for.
TEST_P(SkinArchive, EntrySizesAreCheckedBeforeReading)
{
    Layout at;
    QByteArray bytes = buildZip({{"s", "stored"}}, false, {}, &at);
    set32(bytes, at.central[0] + 20, 5);
    hvSkinArchive archive;
    ASSERT_TRUE(archive.Bind(write(bytes)));
    EXPECT_TRUE(extract(archive, "s").isNull());

    // 64 MiB of zeros is the most an entry may hold; a byte more is refused.
    const QByteArray zeros(64 * 1024 * 1024, '\0');
    ASSERT_TRUE(archive.Bind(write(buildZip({{"big", zeros, 8}}, false, {}, &at))));
    EXPECT_EQ(extract(archive, "big").size(), zeros.size());
    QByteArray more = buildZip({{"big", zeros + '\0', 8}}, false, {}, &at);
    ASSERT_TRUE(archive.Bind(write(more)));
    EXPECT_TRUE(extract(archive, "big").isNull());
    // A packed size up to an eighth more than the size and a kilobyte is taken; a byte more is not.
    for (int extra : {0, 1}) {
        const QByteArray stream = rawDeflate(QByteArray(800, 'a'));
        const QByteArray padding(800 + 800 / 8 + 1024 - stream.size() + extra, '\0');
        ASSERT_TRUE(archive.Bind(write(buildZip({{"edge", QByteArray(800, 'a'), 8, 0, padding}}))));
        EXPECT_EQ(extract(archive, "edge").isNull(), extra == 1) << extra;
    }
    // A deflated entry far larger than its size could ever need is not read.
    set32(more, at.central[0] + 24, 1000);
    ASSERT_TRUE(archive.Bind(write(more)));
    EXPECT_TRUE(extract(archive, "big").isNull());
}

// A deflated entry whose stream ends before the size it claims is refused, also when it ends
// before its first byte.
TEST_P(SkinArchive, ADeflatedEntryThatEndsEarlyIsRefused)
{
    for (qsizetype claimed : {1, 5}) {
        SCOPED_TRACE(claimed);
        Layout at;
        QByteArray bytes = buildZip({{"e", QByteArray(), 8}, {"b", "fine"}}, false, {}, &at);
        set32(bytes, at.local[0] + 22, quint32(claimed));
        set32(bytes, at.central[0] + 24, quint32(claimed));
        hvSkinArchive archive;
        ASSERT_TRUE(archive.Bind(write(bytes)));
        EXPECT_TRUE(extract(archive, "e").isNull());
        EXPECT_EQ(extract(archive, "b"), QByteArray("fine"));
    }
}

// A client started with its standard input closed opens the archive as descriptor 0.
TEST_P(SkinArchive, AnArchiveOpenedAsDescriptorZeroReads)
{
    // The entry lies far from the directory that binding reads last, beyond a file stream's buffer.
    const QString path = write(buildZip({{"a", "1"}, {"pad", QByteArray(64 * 1024, 'p'), 0}}));
    const int saved = ::dup(0);
    ASSERT_GE(saved, 0);
    ::close(0);
    bool bound = false;
    QByteArray bytes;
    {
        hvSkinArchive archive;
        bound = archive.Bind(path);
        // Read whole, it no longer needs its file.
        if (GetParam())
            QFile::resize(path, 0);
        bytes = extract(archive, "a");
    }
    ASSERT_EQ(::dup2(saved, 0), 0);
    ::close(saved);
    EXPECT_TRUE(bound);
    EXPECT_EQ(bytes, QByteArray("1"));
}

// The directory's place and count are checked against the file before it is read.
TEST_P(SkinArchive, ADirectoryThatDoesNotFitDoesNotOpen)
{
    struct Case {
        const char* what;
        std::function<void(QByteArray&, const Layout&)> damage;
    };
    const Case cases[] = {
        {"more entries than the directory holds", [](QByteArray& b, const Layout& at) {
             set16(b, at.end + 8, 3);
             set16(b, at.end + 10, 3);
         }},
        {"a count the disk fields disagree with", [](QByteArray& b, const Layout& at) { set16(b, at.end + 8, 1); }},
        {"a second disk", [](QByteArray& b, const Layout& at) { set16(b, at.end + 4, 1); }},
        {"a directory running into the end record",
         [](QByteArray& b, const Layout& at) { set32(b, at.end + 16, quint32(at.central[0] + 1)); }},
        {"a directory larger than said", [](QByteArray& b, const Layout& at) {
             set32(b, at.end + 12, quint32(at.end - at.central[0] - 1));
         }},
        {"a directory entry that is not one", [](QByteArray& b, const Layout& at) { b[at.central[1]] = 'X'; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Layout at;
        QByteArray bytes = buildZip({{"a", "1"}, {"b", "2"}}, false, {}, &at);
        c.damage(bytes, at);
        hvSkinArchive archive;
        EXPECT_FALSE(archive.Bind(write(bytes)));
    }
    // A last name running past the directory into the end record: the library takes the end
    // record's first bytes for the name's end, and that entry, whose local header names it
    // otherwise, is not read.
    Layout at;
    QByteArray bytes = buildZip({{"a", "1"}, {"b", "2"}}, false, {}, &at);
    set16(bytes, at.central[1] + 28, 2 + 1);
    {
        hvSkinArchive archive;
        if (archive.Bind(write(bytes))) {
            EXPECT_EQ(archive.EntryNames(), (QStringList{"a", "bPK"}));
            EXPECT_TRUE(extract(archive, "bPK").isNull());
            EXPECT_EQ(extract(archive, "a"), QByteArray("1"));
        }
    }
    // The directory exactly as large as its entries, and one entry fewer than it holds, open.
    bytes = buildZip({{"a", "1"}, {"b", "2"}}, false, {}, &at);
    set16(bytes, at.end + 8, 1);
    set16(bytes, at.end + 10, 1);
    hvSkinArchive archive;
    ASSERT_TRUE(archive.Bind(write(bytes)));
    EXPECT_EQ(archive.EntryNames(), QStringList{"a"});
}

TEST_P(SkinArchive, Zip64RecordsMustBeWhole)
{
    struct Case {
        const char* what;
        std::function<void(QByteArray&, const Layout&)> damage;
    };
    // The zip64 end record starts right after the directory; its locator follows it.
    const auto end64 = [](const Layout& at) { return at.end - 20 - 56; };
    const Case cases[] = {
        {"no locator", [](QByteArray& b, const Layout& at) { b[at.end - 20] = 'X'; }},
        {"a locator pointing past the end record",
         [end64](QByteArray& b, const Layout& at) { set32(b, at.end - 20 + 8, quint32(end64(at) + 1)); }},
        {"a record that is not one", [end64](QByteArray& b, const Layout& at) { b[end64(at)] = 'X'; }},
        {"a record on another disk", [end64](QByteArray& b, const Layout& at) { set32(b, end64(at) + 16, 1); }},
        {"counts that disagree", [end64](QByteArray& b, const Layout& at) { set32(b, end64(at) + 24, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Layout at;
        QByteArray bytes = buildZip({{"a", "1"}, {"b", "2"}}, true, {}, &at);
        c.damage(bytes, at);
        hvSkinArchive archive;
        EXPECT_FALSE(archive.Bind(write(bytes)) && extract(archive, "a") == QByteArray("1"));
    }
}

// An archive up to the limit is read whole when bound: what happens to its file afterwards does
// not reach what was bound. One byte larger, it is read from the file, and a file cut short since
// is refused rather than read past. A limit below zero (the other tests' file-path runs) reads
// every archive from its file.
TEST(SkinArchiveReading, AnArchiveUpToTheLimitIsReadWholeWhenBound)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/a.zip");
    // The entry read comes first, far from the directory at the end that binding reads last.
    const QByteArray zip = buildZip({{"b.ini", Text, 0}, {"a.bin", QByteArray(64 * 1024, 'a'), 0}});
    const qint64 saved = hvSkinArchive::WholeReadLimit;
    for (const qint64 limit : {qint64(zip.size()), qint64(zip.size()) - 1, qint64(-1)}) {
        SCOPED_TRACE(limit);
        hvSkinArchive::WholeReadLimit = limit;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(zip);
        f.close();
        hvSkinArchive archive;
        ASSERT_TRUE(archive.Bind(path));
        ASSERT_TRUE(f.resize(0));
        int extracted = -1;
        const QByteArray bytes = archive.Extract(QStringLiteral("b.ini"), &extracted);
        if (limit == zip.size()) {
            EXPECT_EQ(extracted, 1);
            EXPECT_EQ(bytes, Text);
        } else {
            EXPECT_EQ(extracted, 0);
        }
    }
    hvSkinArchive::WholeReadLimit = saved;
}

// An archive whose last directory entry says its extra field runs on over the end record: the
// block the reader finds there (the end record's signature taken as a block's kind, its next two
// bytes as the block's length, 1541) ends past the end of the file. The reader skips such a block
// unread: the file stream binds the archive (a seek past the end is no error until something is
// read there), and the archive read into memory does the same, so that an archive binds or not
// whatever its size. Rows: the block ending one byte short of the end, at the end, past it.
TEST_P(SkinArchive, AnExtraBlockSkippedPastTheEndBindsOnEitherPath)
{
    for (const int past : {-1, 0, 1}) {
        SCOPED_TRACE(past);
        // The block's 1541 bytes begin 4 bytes into the end record; the archive's comment after
        // the record's 22 bytes sets where the file ends.
        const qsizetype comment = 4 + 0x0605 - 22 - past;
        Layout layout;
        QByteArray zip = buildZip({{"a.ini", Text, 8}, {"b.ini", "last", 0}}, false, QByteArray(comment, 'c'), &layout);
        ASSERT_EQ(zip.size() - (layout.end + 4 + 0x0605), -past);
        set16(zip, layout.central[1] + 30, 4 + 0x0605);
        hvSkinArchive archive;
        ASSERT_TRUE(archive.Bind(write(zip)));
        EXPECT_EQ(extract(archive, QStringLiteral("a.ini")), Text);
        EXPECT_EQ(extract(archive, QStringLiteral("b.ini")), QByteArray("last"));
    }
}

INSTANTIATE_TEST_SUITE_P(ReadPaths, SkinArchive, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "InMemory" : "FromTheFile"; });

}  // namespace

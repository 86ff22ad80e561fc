#include "historyviewer/PeriodReader.h"
#include "HistoryFixtures.h"

#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <optional>

using namespace fixture;

namespace periodtest {
const double kReadNow = 46000.5;

// A whole record of a kind no version of the writer uses yet, `extra` bytes after its kind.
QByteArray Unknown(double t, int extra)
{
    QByteArray r(1, char(kLogLeadByte));
    const int length = 9 + extra;
    r.append(char(length & 0xFF)).append(char((length >> 8) & 0xFF)).append(char(length >> 16));
    r.append(reinterpret_cast<const char*>(&t), 8);
    r.append('q');
    for (int i = 0; i < extra; ++i)
        r.append(char(0xBC - i));
    return r;
}

// Records of every kind, of many lengths, whose bytes hold what a reader starting in the middle
// could take for a record's head: lead bytes in addresses, emoticons and other texts, a nine-letter
// text behind an address ending in 188 (a session marker's head), and records of unknown kinds.
QByteArray MixedLog(double t0, int count, QList<qint64>* starts = nullptr)
{
    QByteArray log;
    for (int i = 0; i < count; ++i) {
        const double t = t0 + i * 0.001;
        QByteArray rec;
        switch (i % 9) {
        case 0:
            rec = EncodeLogRecord(Text(t, "ann", QString("plain %1 ").arg(i) + QString(i * 7 % 61, QChar('a' + i % 26))));
            break;
        case 1: {
            sLogRecord r = Text(t, "bob", "abcdmfghi");
            r.ipv4 = QByteArray("\x0a\x00\x00\xBC", 4);
            rec = EncodeLogRecord(r);
            break;
        }
        case 2:
            rec = EncodeLogRecord(Text(t, "carol", QString::fromUtf8("case \xF0\x9F\x92\xBC abc \xF0\x9F\x92\xBC") + QString(i % 13, 'z')));
            break;
        case 3:
            rec = EncodeLogRecord(Text(t, QString(QChar(0xBC)) + "d", QString(QChar(0xBC)) + QChar(0x09) + QChar(0) + "tail"
                                                                          + QString(i % 5, QChar(0x4BC))));
            break;
        case 4:
            rec = Unknown(t, i % 23);
            break;
        case 5:
            rec = EncodeSessionMarker(t);
            break;
        case 6: {
            sLogRecord r = Kind(t, LogKind::Personal, "dave", 0x01);
            r.text = QString("personal %1").arg(i);
            r.pictureId = 0xBC0009;
            r.picturePosition = 3;
            rec = EncodeLogRecord(r);
            break;
        }
        case 7: {
            sLogRecord r = Kind(t, LogKind::Image, "erin");
            r.pictureId = 188 + i;
            rec = EncodeLogRecord(r);
            break;
        }
        default: {
            sLogRecord r = Kind(t, LogKind::Deleted, "");
            r.text = QString("reason %1").arg(i);
            rec = EncodeLogRecord(r);
            break;
        }
        }
        if (starts)
            starts->append(log.size());
        log += rec;
    }
    return log;
}

struct Got {
    int source;
    qint64 offset;
    double time;
    quint8 kind;
    QString text;
    bool operator==(const Got& o) const
    {
        return source == o.source && offset == o.offset && time == o.time && kind == o.kind && text == o.text;
    }
};

std::ostream& operator<<(std::ostream& os, const Got& g)
{
    return os << "{" << g.source << "@" << g.offset << " kind " << int(g.kind) << " " << g.text.toStdString() << "}";
}

Got From(const sPeriodRecord& r) { return {r.pos.source, r.pos.offset, r.record.time, r.record.kind, r.record.text}; }

// What the forward reading of a whole file shows, by its rules.
std::vector<Got> Shown(const QByteArray& log, double start, double end, int source = 0)
{
    std::vector<Got> out;
    qint64 at = 0;
    while (at < log.size()) {
        sLogRecordHead head;
        if (ReadLogRecordHead(log.constData() + at, log.size() - at, head) != LogHead::Head || at + head.Size() > log.size())
            break;
        if (head.time > end + 1)
            break;
        sLogRecord r;
        qint64 used = 0;
        if (head.time >= start && head.time <= end && IsKnownLogKind(head.kind)) {
            if (DecodeWholeLogRecord(log.constData() + at, log.size() - at, r, used) != LogDecode::Record)
                break;
            out.push_back({source, at, r.time, r.kind, r.text});
        }
        at += head.Size();
    }
    return out;
}

std::vector<Got> ReadBackwards(LogPeriod& period, PeriodStep* last = nullptr, std::optional<sPeriodPos> before = {})
{
    std::vector<Got> out;
    PeriodBackward back = before ? PeriodBackward(period, *before) : PeriodBackward(period);
    sPeriodRecord r;
    PeriodStep step;
    while ((step = back.Prev(r)) == PeriodStep::Record)
        out.push_back(From(r));
    if (last)
        *last = step;
    std::reverse(out.begin(), out.end());
    return out;
}

std::vector<Got> ReadForwards(LogPeriod& period, sPeriodPos from, PeriodStep* last = nullptr)
{
    std::vector<Got> out;
    PeriodForward fwd(period, from, 64);
    sPeriodRecord r;
    PeriodStep step;
    while ((step = fwd.Next(&r)) == PeriodStep::Record)
        out.push_back(From(r));
    if (last)
        *last = step;
    return out;
}

class PeriodReading : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.path() + "/" + name;
        WriteFile(path, bytes);
        return path;
    }
    std::vector<sPeriodSource> One(const QString& path) { return {{"#main", path, 0}}; }
    QTemporaryDir dir;
};
}
using namespace periodtest;

TEST(LogFieldsLocation, AgreesWithTheDecoderOnWholeCutAndMisLengthedRecords)
{
    const QByteArray log = MixedLog(kReadNow - 1, 18);
    qint64 at = 0;
    int records = 0;
    while (at < log.size()) {
        sLogRecordHead head;
        ASSERT_EQ(ReadLogRecordHead(log.constData() + at, log.size() - at, head), LogHead::Head);
        const QByteArray rec = log.mid(at, head.Size());
        // The record as it is, and with its length one off either way or cut short.
        for (const int delta : {0, -1, 1, -2}) {
            QByteArray bytes = rec;
            const quint32 length = head.length + delta;
            if (delta != 0) {
                bytes[1] = char(length & 0xFF);
                bytes[2] = char((length >> 8) & 0xFF);
                bytes[3] = char(length >> 16);
                bytes = delta < 0 ? bytes.left(bytes.size() + delta) : bytes + QByteArray(delta, '\x07');
            }
            sLogRecord decoded;
            qint64 used = 0;
            const bool whole = DecodeWholeLogRecord(bytes.constData(), bytes.size(), decoded, used) == LogDecode::Record;
            sLogFields fields;
            EXPECT_EQ(LocateLogFields(bytes.constData(), bytes.size(), fields), whole)
                << "record " << records << " length off by " << delta;
            if (whole && IsKnownLogKind(decoded.kind) && decoded.kind != LogKind::SessionMarker) {
                EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + fields.name), fields.nameUnits),
                          decoded.name);
                if (fields.text >= 0) {
                    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + fields.text),
                                                 fields.textUnits),
                              decoded.text);
                }
            }
        }
        at += head.Size();
        ++records;
    }
    EXPECT_EQ(records, 18);
}

TEST_F(PeriodReading, BackwardsGivesEveryShownRecordNewestFirstWhereverThePiecesEnd)
{
    // Pieces of every size from a head's to a few records' put the piece boundaries at every
    // byte of the records; each reading finds every record once, in order, as a forward reading
    // from the file's start does.
    const QByteArray log = MixedLog(kReadNow - 2, 60);
    const QString path = Write("a.hvlog", log);
    const std::vector<Got> expected = Shown(log, kReadNow - 3, kReadNow);
    ASSERT_GT(expected.size(), 40u);
    for (qint64 piece = 13; piece <= 420; ++piece) {
        LogPeriod period(One(path), kReadNow - 3, kReadNow, kReadNow);
        period.SetPiece(piece);
        PeriodStep last;
        EXPECT_EQ(ReadBackwards(period, &last), expected) << "piece " << piece;
        EXPECT_EQ(last, PeriodStep::End) << "piece " << piece;
        // What was found from behind is read once; a file read from its start is read again.
        if (period.ReadFromStart() == 0) {
            EXPECT_EQ(period.BytesRead(), log.size()) << "piece " << piece;
        }
    }
    // The largest pieces hold the longest records and never need the file's start.
    LogPeriod period(One(path), kReadNow - 3, kReadNow, kReadNow);
    period.SetPiece(400);
    ReadBackwards(period);
    EXPECT_EQ(period.ReadFromStart(), 0);
}

TEST_F(PeriodReading, ForwardsFromEveryRecordStartGivesTheRestInOrder)
{
    QList<qint64> starts;
    const QByteArray log = MixedLog(kReadNow - 2, 30, &starts);
    const QString path = Write("a.hvlog", log);
    const std::vector<Got> all = Shown(log, kReadNow - 3, kReadNow);
    for (const qint64 start : starts) {
        LogPeriod period(One(path), kReadNow - 3, kReadNow, kReadNow);
        std::vector<Got> expected;
        for (const Got& g : all)
            if (g.offset >= start)
                expected.push_back(g);
        PeriodStep last;
        EXPECT_EQ(ReadForwards(period, {0, start}, &last), expected) << start;
        EXPECT_EQ(last, PeriodStep::End);
        // And backwards from the same place: what comes before it.
        std::vector<Got> before;
        for (const Got& g : all)
            if (g.offset < start)
                before.push_back(g);
        LogPeriod again(One(path), kReadNow - 3, kReadNow, kReadNow);
        again.SetPiece(100);
        EXPECT_EQ(ReadBackwards(again, nullptr, sPeriodPos{0, start}), before) << start;
    }
}

TEST_F(PeriodReading, ARecordCutAtTheEndIsTheOneBeingWrittenAndWaitsForTheNextView)
{
    const QByteArray log = MixedLog(kReadNow - 2, 25);
    const QByteArray last = EncodeLogRecord(Text(kReadNow - 0.5, "ann", "being written " + QString(40, 'w')));
    const std::vector<Got> expected = Shown(log, kReadNow - 3, kReadNow);
    // Cut after every byte of the last record: it is never shown, the others always are.
    for (int cut = 1; cut < last.size(); ++cut) {
        const QString path = Write("a.hvlog", log + last.left(cut));
        for (const qint64 piece : {16, 64, 100000}) {
            LogPeriod period(One(path), kReadNow - 3, kReadNow, kReadNow);
            period.SetPiece(piece);
            EXPECT_EQ(ReadBackwards(period), expected) << "cut " << cut << " piece " << piece;
            LogPeriod fwd(One(path), kReadNow - 3, kReadNow, kReadNow);
            EXPECT_EQ(ReadForwards(fwd, {0, 0}), expected) << "cut " << cut;
        }
    }
}

TEST_F(PeriodReading, AFileGrowingWhileOpenIsReadUpToItsSizeWhenOpened)
{
    const QByteArray log = MixedLog(kReadNow - 2, 40);
    const QString path = Write("a.hvlog", log);
    LogPeriod period(One(path), kReadNow - 3, kReadNow, kReadNow);
    period.SetPiece(200);
    PeriodBackward back(period);
    sPeriodRecord r;
    ASSERT_EQ(back.Prev(r), PeriodStep::Record);
    // The client appends while the view reads: a whole record and the start of another.
    const QByteArray more = EncodeLogRecord(Text(kReadNow - 0.4, "ann", "appended"))
                            + EncodeLogRecord(Text(kReadNow - 0.3, "ann", "half")).left(20);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(more);
    f.close();
    std::vector<Got> got{From(r)};
    while (back.Prev(r) == PeriodStep::Record)
        got.push_back(From(r));
    std::reverse(got.begin(), got.end());
    EXPECT_EQ(got, Shown(log, kReadNow - 3, kReadNow));
    // The next view sees the appended record, not the half one.
    LogPeriod next(One(path), kReadNow - 3, kReadNow, kReadNow);
    next.SetPiece(200);
    EXPECT_EQ(ReadBackwards(next), Shown(log + more, kReadNow - 3, kReadNow));
}

TEST_F(PeriodReading, AFileCutShortWhileOpenFailsTheReadsPastItsNewEndAndTheReadingEnds)
{
    // Another program may cut a log the view has open: what is left reads as before, a read that
    // reaches past the new end fails as a whole (it neither waits for bytes that will not come nor
    // counts them), and a reading of the period ends where the bytes end.
    const QByteArray log = MixedLog(kReadNow - 2, 400);
    const QString path = Write("a.hvlog", log);
    const qint64 half = log.size() / 2;
    LogSourceFile file(path);
    ASSERT_TRUE(file.Open());
    QByteArray got(100, '\0');
    ASSERT_TRUE(file.ReadAt(10, got.data(), 100));
    EXPECT_EQ(got, log.mid(10, 100));
    LogPeriod period(One(path), kReadNow - 3, kReadNow, kReadNow);
    ASSERT_NE(period.File(0), nullptr);
    QFile cut(path);
    ASSERT_TRUE(cut.resize(half));
    EXPECT_EQ(file.Size(), log.size());
    QByteArray left(50, '\0');
    ASSERT_TRUE(file.ReadAt(half - 50, left.data(), 50));
    EXPECT_EQ(left, log.mid(half - 50, 50));
    QByteArray across(100, '\0');
    // The end of the bytes leaves errno as it was: a reading that took a stale EINTR for an
    // interrupted read would ask again forever.
    errno = EINTR;
    EXPECT_FALSE(file.ReadAt(half - 50, across.data(), 100));
    EXPECT_FALSE(file.ReadAt(half + 10, across.data(), 10));
    // Nothing asked for is nothing read, even at the size taken when the file was opened.
    EXPECT_TRUE(file.ReadAt(log.size(), across.data(), 0));
    EXPECT_EQ(file.BytesRead(), 150);
    PeriodStep last = PeriodStep::Record;
    const std::vector<Got> read = ReadForwards(period, {0, 0}, &last);
    EXPECT_EQ(last, PeriodStep::End);
    const std::vector<Got> whole = Shown(log, kReadNow - 3, kReadNow);
    ASSERT_LT(read.size(), whole.size());
    ASSERT_GT(read.size(), 0u);
    EXPECT_TRUE(std::equal(read.begin(), read.end(), whole.begin()));
    EXPECT_LE(period.BytesRead(), half);
}

TEST_F(PeriodReading, EmptyFilesFilesOfOnePieceAndMissingFiles)
{
    const QByteArray log = MixedLog(kReadNow - 2, 12);
    const QString exact = Write("exact.hvlog", log);
    const QString empty = Write("empty.hvlog", QByteArray());
    const QString torn = Write("torn.hvlog", log.left(7));
    const std::vector<Got> one = Shown(log, kReadNow - 3, kReadNow);
    for (const qint64 piece : {qint64(log.size()), qint64(log.size() - 1), qint64(log.size() + 1)}) {
        LogPeriod period(One(exact), kReadNow - 3, kReadNow, kReadNow);
        period.SetPiece(piece);
        EXPECT_EQ(ReadBackwards(period), one) << piece;
        EXPECT_EQ(period.BytesRead(), log.size()) << piece;
    }
    for (const QString& path : {empty, torn, dir.path() + "/missing.hvlog"}) {
        LogPeriod period(One(path), kReadNow - 3, kReadNow, kReadNow);
        PeriodStep last;
        EXPECT_TRUE(ReadBackwards(period, &last).empty()) << path.toStdString();
        EXPECT_EQ(last, PeriodStep::End);
        EXPECT_TRUE(ReadForwards(period, {0, 0}, &last).empty());
        EXPECT_EQ(last, PeriodStep::End);
    }
}

TEST_F(PeriodReading, SeveralFilesAreOneSequenceInTheirOrder)
{
    const QByteArray a = MixedLog(kReadNow - 2.5, 20), b = MixedLog(kReadNow - 1.5, 15), c = MixedLog(kReadNow - 0.5, 10);
    std::vector<sPeriodSource> sources{{"bob", Write("a.hvlog", a), 0},
                                       {"bob", dir.path() + "/none.hvlog", 0},
                                       {"bob", Write("b.hvlog", b), 0},
                                       {"carol", Write("c.hvlog", c), 1}};
    std::vector<Got> expected = Shown(a, kReadNow - 3, kReadNow, 0);
    for (const Got& g : Shown(b, kReadNow - 3, kReadNow, 2))
        expected.push_back(g);
    for (const Got& g : Shown(c, kReadNow - 3, kReadNow, 3))
        expected.push_back(g);
    for (const qint64 piece : {40, 300, 1 << 20}) {
        LogPeriod period(sources, kReadNow - 3, kReadNow, kReadNow);
        period.SetPiece(piece);
        EXPECT_EQ(ReadBackwards(period), expected) << piece;
        EXPECT_EQ(ReadForwards(period, {0, 0}), expected) << piece;
    }
    // From a place in the middle both ways meet there.
    const sPeriodPos middle{2, expected[size_t(Shown(a, kReadNow - 3, kReadNow).size() + 3)].offset};
    LogPeriod period(sources, kReadNow - 3, kReadNow, kReadNow);
    std::vector<Got> before = ReadBackwards(period, nullptr, middle), after = ReadForwards(period, middle);
    before.insert(before.end(), after.begin(), after.end());
    EXPECT_EQ(before, expected);
}

TEST_F(PeriodReading, PeriodBoundsAreKeptAsTheForwardReadingKeepsThem)
{
    // Records before the start, within a day before it, in the period, within a day after the
    // end and more than a day after it, in time order as the client writes them.
    const double start = kReadNow - 10, end = kReadNow - 5;
    QByteArray log;
    for (int i = 0; i < 50; ++i)
        log += EncodeLogRecord(Text(start - 20 + i * 0.1, "ann", "long before"));
    const double times[] = {start - 3, start - 1.5, start - 0.5, start, start + 1, end - 0.1, end, end + 0.5, end + 2, end + 3};
    for (const double t : times)
        log += EncodeLogRecord(Text(t, "ann", QString::number(t - start)));
    const QString path = Write("a.hvlog", log);
    const std::vector<Got> expected = Shown(log, start, end);
    ASSERT_EQ(expected.size(), 4u);  // start, start + 1, end - 0.1, end
    for (const qint64 piece : {13, 30, 1000}) {
        LogPeriod period(One(path), start, end, kReadNow);
        period.SetPiece(piece);
        EXPECT_EQ(ReadBackwards(period), expected) << piece;
        EXPECT_EQ(ReadForwards(period, {0, 0}), expected);
    }
}

TEST_F(PeriodReading, FilesWhoseTimesAreOutOfOrderShowWhatTheForwardReadingShows)
{
    // The forward reading steps over records before the start and ends a file at a record more
    // than a day after the end. Read backwards, a record far before the start ends nothing; one
    // far after the end met in front of records given tells that the file is to be read from its
    // start, which then gives what the forward reading shows.
    const double start = kReadNow - 10, end = kReadNow - 5;
    const double in1 = start + 1, in2 = start + 2, in3 = end - 0.5;
    struct Case {
        std::vector<double> times;
        bool reordered;
    };
    const Case cases[] = {
        {{in1, start - 3, in2}, false},          // far before the start, between shown records
        {{in1, start - 1.01, in2, start - 9}, false},
        {{in1, end + 2, in2}, true},             // far after the end, then a shown record
        {{end + 1.01, in1}, true},               // one step past the day after the end
        {{in1, end + 1, in2}, false},            // at the day after the end: stepped over
        {{in1, end + 0.5, in2, end + 3}, false}, // in order: the file ends after the shown ones
        {{in1, end + 3, start - 2, in3, end + 2, in2}, true},
    };
    for (const Case& c : cases) {
        QByteArray log = MixedLog(start - 30, 9);
        for (const double t : c.times)
            log += EncodeLogRecord(Text(t, "ann", QString::number(t - start)));
        const QString other = Write("other.hvlog", MixedLog(start + 0.5, 9));
        const QString path = Write("a.hvlog", log);
        // The file read last in the period and after another one.
        const std::vector<sPeriodSource> sources{{"#main", other, 0}, {"#main", path, 0}};
        std::vector<Got> expected = Shown(ReadFile(other), start, end, 0);
        for (const Got& g : Shown(log, start, end, 1))
            expected.push_back(g);
        for (const qint64 piece : {13, 40, 1 << 20}) {
            const std::string what = "times " + std::to_string(&c - cases) + " piece " + std::to_string(piece);
            LogPeriod period(sources, start, end, kReadNow);
            period.SetPiece(piece);
            EXPECT_EQ(ReadForwards(period, {0, 0}), expected) << what;
            PeriodBackward back(period);
            std::vector<Got> got;
            sPeriodRecord r;
            PeriodStep step;
            while ((step = back.Prev(r)) == PeriodStep::Record)
                got.push_back(From(r));
            std::reverse(got.begin(), got.end());
            if (!c.reordered) {
                EXPECT_EQ(step, PeriodStep::End) << what;
                EXPECT_EQ(got, expected) << what;
                continue;
            }
            ASSERT_EQ(step, PeriodStep::Reordered) << what;
            EXPECT_EQ(back.ReorderedSource(), 1) << what;
            LogPeriod again(sources, start, end, kReadNow, {}, {path});
            again.SetPiece(piece);
            EXPECT_EQ(ReadBackwards(again, &step), expected) << what;
            EXPECT_EQ(step, PeriodStep::End) << what;
            EXPECT_EQ(again.ReadFromStart(), 1) << what;
        }
    }
}

TEST_F(PeriodReading, WithoutATrustedRecordStartTheFileIsReadFromItsStart)
{
    // A record much longer than the pieces, behind records of a kind this program does not know:
    // no known record starts within the search, so the file is read forwards instead.
    QByteArray log = MixedLog(kReadNow - 2, 10);
    log += EncodeLogRecord(Text(kReadNow - 1.5, "ann", QString(3000, QChar(0x3BC))));
    for (int i = 0; i < 30; ++i)
        log += Unknown(kReadNow - 1.4 + i * 0.001, 60);
    log += EncodeLogRecord(Text(kReadNow - 1, "ann", "last"));
    const QString path = Write("a.hvlog", log);
    LogPeriod period(One(path), kReadNow - 3, kReadNow, kReadNow);
    period.SetPiece(32);
    EXPECT_EQ(ReadBackwards(period), Shown(log, kReadNow - 3, kReadNow));
    EXPECT_EQ(period.ReadFromStart(), 1);
}

TEST_F(PeriodReading, DamageIsReportedWhereTheReadingMeetsItAndARepairedFileEndsThere)
{
    const QByteArray before = MixedLog(kReadNow - 2, 20), after = MixedLog(kReadNow - 1, 20);
    const QByteArray log = before + QByteArray("\x01\x02 damage \x03") + after;
    const QString path = Write("a.hvlog", log);
    for (const qint64 piece : {50, 400, 1 << 20}) {
        // Read from behind, the records after the damage come first; the damage is reported once
        // the reading gets there.
        LogPeriod period(One(path), kReadNow - 3, kReadNow, kReadNow);
        period.SetPiece(piece);
        PeriodStep last;
        const std::vector<Got> got = ReadBackwards(period, &last);
        EXPECT_EQ(last, PeriodStep::Damaged) << piece;
        std::vector<Got> tail = Shown(after, kReadNow - 3, kReadNow);
        for (Got& g : tail)
            g.offset += before.size() + 11;
        ASSERT_LE(got.size(), tail.size()) << piece;
        EXPECT_TRUE(std::equal(got.begin(), got.end(), tail.end() - got.size())) << piece;
        // Forwards the damage is met after the records before it.
        LogPeriod fwd(One(path), kReadNow - 3, kReadNow, kReadNow);
        EXPECT_EQ(ReadForwards(fwd, {0, 0}, &last), Shown(before, kReadNow - 3, kReadNow));
        EXPECT_EQ(last, PeriodStep::Damaged);
        // A file repaired in this view already is shown up to its damage, as it always was.
        LogPeriod repaired(One(path), kReadNow - 3, kReadNow, kReadNow, {path});
        repaired.SetPiece(piece);
        EXPECT_EQ(ReadBackwards(repaired, &last), Shown(before, kReadNow - 3, kReadNow)) << piece;
        EXPECT_EQ(last, PeriodStep::End);
    }
}

TEST_F(PeriodReading, AMessageHoldingTheBytesOfARecordIsNotTakenForRecords)
{
    // The text of the first message ends with the bytes of a made-up record whose length runs
    // over the second message: read from a place inside the first, the made-up record seems to
    // begin a run of whole records up to the file's end.
    const QByteArray second = EncodeLogRecord(Text(kReadNow - 1.0, "eve", "second message"));
    QByteArray fake(1, char(kLogLeadByte));
    const int length = 28 + int(second.size());
    fake.append(char(length & 0xFF)).append(char((length >> 8) & 0xFF)).append(char(length >> 16));
    const double forgedTime = kReadNow - 1.05;
    fake.append(reinterpret_cast<const char*>(&forgedTime), 8);
    fake.append(char(LogKind::Text)).append(char(0x09)).append(char(5));
    fake.append(reinterpret_cast<const char*>(u"admin"), 10);
    fake.append("\x0a\x00\x00\x01", 4);
    const int units = int(second.size() / 2);
    fake.append(char(units & 0xFF)).append(char((units >> 8) & 0xFF)).append(char(units >> 16));
    ASSERT_EQ(fake.size() % 2, 0);
    const QString carrier = "look: " + QString::fromUtf16(reinterpret_cast<const char16_t*>(fake.constData()), fake.size() / 2);
    const QByteArray first = EncodeLogRecord(Text(kReadNow - 1.1, "eve", carrier));
    const QByteArray log = MixedLog(kReadNow - 2, 30) + first + second + MixedLog(kReadNow - 0.9, 12);
    const QString path = Write("a.hvlog", log);
    const std::vector<Got> expected = Shown(log, kReadNow - 3, kReadNow);
    for (qint64 piece = 13; piece <= 700; ++piece) {
        LogPeriod period(One(path), kReadNow - 3, kReadNow, kReadNow);
        period.SetPiece(piece);
        const std::vector<Got> got = ReadBackwards(period);
        ASSERT_EQ(got, expected) << "piece " << piece;
    }
}

TEST_F(PeriodReading, AMessageHoldingARecordAndACutHeadIsNotTakenForTheEndOfTheRecords)
{
    // The text of a message holds a whole made-up record and then the head of one whose length
    // runs past the file's end: read from a place inside the message, they look like records up
    // to one cut at the file's end, as the one being written is. Only a record the reading meets
    // at the file's end may be cut, and whole records found up to a known record start come first.
    const double forged = kReadNow - 1.05;
    QByteArray forgery = EncodeLogRecord(Text(forged, "admin", "made up"));
    const int length = 60000;
    forgery.append(char(kLogLeadByte)).append(char(length & 0xFF)).append(char((length >> 8) & 0xFF)).append(char(length >> 16));
    forgery.append(reinterpret_cast<const char*>(&forged), 8);
    forgery.append(char(LogKind::Text)).append(char(0x09)).append(char(0)).append(char(0x0a));
    ASSERT_EQ(forgery.size() % 2, 0);
    const QString forgeryText = QString::fromUtf16(reinterpret_cast<const char16_t*>(forgery.constData()), forgery.size() / 2);
    const QByteArray head = MixedLog(kReadNow - 2, 20);
    QList<qint64> tailStarts;
    const QByteArray tail = MixedLog(kReadNow - 0.9, 9, &tailStarts);
    struct Case {
        int before;          // characters of the message in front of the made-up bytes
        bool last;           // the message ends the file; else records follow it
        std::vector<qint64> pieces;
        bool fromBehind;     // the records are found from behind, without reading the file from its start
    };
    std::vector<qint64> small;
    for (qint64 piece = 13; piece <= 300; ++piece)
        small.push_back(piece);
    // A message longer than a record this client writes, the made-up bytes near its end: the
    // reading reaches far back before it meets the message's start.
    const Case cases[] = {{4, true, small, false}, {4, false, small, false}, {70000, false, {4096, 8192}, true},
                          {70000, true, {4096, 1 << 20}, false}};
    for (const Case& c : cases) {
        const QString carrier = QString(c.before, QChar('w')) + forgeryText + " and more words after it";
        const QByteArray message = EncodeLogRecord(Text(kReadNow - 1.1, "eve", carrier));
        const QByteArray log = head + message + (c.last ? QByteArray() : tail);
        const QString path = Write("a.hvlog", log);
        const std::vector<Got> all = Shown(log, kReadNow - 3, kReadNow);
        // From the file's end, and from every record start after the message.
        std::vector<qint64> ends{log.size()};
        if (!c.last)
            for (const qint64 s : tailStarts)
                ends.push_back(head.size() + message.size() + s);
        for (const qint64 end : ends) {
            std::vector<Got> expected;
            for (const Got& g : all)
                if (g.offset < end)
                    expected.push_back(g);
            for (const qint64 piece : c.pieces) {
                LogPeriod period(One(path), kReadNow - 3, kReadNow, kReadNow);
                period.SetPiece(piece);
                PeriodStep step;
                const auto before = end == log.size() ? std::nullopt : std::optional(sPeriodPos{0, end});
                const std::string where = "message " + std::to_string(message.size()) + (c.last ? " last" : " middle")
                                          + " end " + std::to_string(end) + " piece " + std::to_string(piece);
                ASSERT_EQ(ReadBackwards(period, &step, before), expected) << where;
                ASSERT_EQ(step, PeriodStep::End) << where;
                if (c.fromBehind) {
                    EXPECT_EQ(period.ReadFromStart(), 0) << where;
                }
            }
        }
    }
}

TEST_F(PeriodReading, ADeletionIsKnownToFollowEveryPlaceUpToItsOwn)
{
    const QByteArray plain = EncodeLogRecord(Text(kReadNow - 1, "ann", "one")) + EncodeLogRecord(Text(kReadNow - 0.9, "ann", "two"));
    sLogRecord gone = Kind(kReadNow - 0.95, LogKind::Deleted, "");
    gone.text = "reason";
    const QByteArray withDeletion = plain + EncodeLogRecord(gone) + EncodeLogRecord(Text(kReadNow - 0.8, "ann", "three"));
    const qint64 deletionAt = plain.size();
    const std::vector<sPeriodSource> sources{{"#main", Write("a.hvlog", withDeletion), 0},
                                             {"#main", Write("b.hvlog", plain), 0}};
    LogPeriod period(sources, kReadNow - 3, kReadNow, kReadNow);
    EXPECT_TRUE(period.DeletionFrom({0, 0}));
    EXPECT_TRUE(period.DeletionFrom({0, deletionAt}));
    EXPECT_FALSE(period.DeletionFrom({0, deletionAt + 1}));
    EXPECT_FALSE(period.DeletionFrom({1, 0}));
    // None in the period; and past damage one may lie anywhere.
    LogPeriod none({{"#main", Write("c.hvlog", plain + plain), 0}}, kReadNow - 3, kReadNow, kReadNow);
    EXPECT_FALSE(none.DeletionFrom({0, 0}));
    LogPeriod damaged({{"#main", Write("d.hvlog", plain + QByteArray("\x01\x02\x03") + plain), 0},
                       {"#main", Write("e.hvlog", plain), 0}},
                      kReadNow - 3, kReadNow, kReadNow);
    EXPECT_TRUE(damaged.DeletionFrom({1, 0}));
}

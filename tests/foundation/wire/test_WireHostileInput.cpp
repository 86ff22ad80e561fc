// Every cut-from-front reader and every decoder of outside bytes, fed truncated and hostile
// byte strings: nothing may read outside its input (the sanitizer build checks), a cut never
// grows its buffer, and the results stay within what the fields can hold.
#include "client/foundation/wire/Ipv4.h"
#include "tests/foundation/wire/HexBytes.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"

#include <QRandomGenerator>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace {


// The random part runs from a fixed seed, so a failing input comes back byte for byte on the next
// run.
QList<QByteArray> HostileInputs()
{
    QList<QByteArray> inputs;
    // Many entries announce more than they carry. Read as a one-byte count of UTF-16 units, 034100
    // asks for 3 units (6 bytes) but has 2 bytes behind the count; FFFFFF7F4142 read as a 32-bit
    // length asks for 2147483647 bytes and has 2.
    for (const char* h : {"", "00", "01", "FF", "FFFF", "FFFFFF", "FFFFFFFF", "FFFFFFFFFF",
                          "00000080", "0000008041", "FFFFFF7F4142", "0141", "034100", "02410042",
                          "0100", "010041", "FFFF4100", "0300410042", "78", "789C", "789C0300",
                          "789CFFFFFFFF", "0a000001", "0a0000011626", "0a0000010a000009",
                          "3g", "zz", "abc"})
        inputs.append(Hex(h));
    // Added raw and not through Hex, so that the hex decoders also meet text with characters that
    // are no digits.
    inputs.append(QByteArray("not hex at all"));
    QRandomGenerator random(424242);
    for (int i = 0; i < 200; ++i) {
        // The length is 0 to 39, so empty inputs occur here too, and 40 is a bound no byte string
        // cut from these inputs can reach.
        QByteArray b(random.bounded(40), '\0');
        for (char& c : b)
            c = char(random.bounded(256));
        inputs.append(b);
    }
    return inputs;
}

using Cutter = std::function<qint64(QByteArray&)>; // returns the size of what it produced

} // namespace

TEST(WireHostileInput, CuttersStayInsideTheirBuffer)
{
    // Readers of numbers have no size to report and return 0 or 1, which a non-empty buffer always
    // allows; for them the check that counts is the one on the buffer's size.
    const struct {
        const char* name;
        Cutter cut;
        qint64 maxResult;
    } cutters[] = {
        {"CutByte", [](QByteArray& b) { return qint64(CutByte(b) >= 0); }, 1},
        {"CutWord", [](QByteArray& b) { return qint64(CutWord(b) >= 0); }, 1},
        {"CutU24", [](QByteArray& b) { return qint64(CutU24(b) >= 0); }, 1},
        {"CutInt", [](QByteArray& b) { CutInt(b); return qint64(0); }, 0},
        {"CutInt64", [](QByteArray& b) { CutInt64(b); return qint64(0); }, 0},
        {"CutDouble", [](QByteArray& b) { CutDouble(b); return qint64(0); }, 0},
        {"CutStringA8", [](QByteArray& b) { return qint64(CutStringA8(b).size()); }, 255},
        {"CutStringA16", [](QByteArray& b) { return qint64(CutStringA16(b).size()); }, 65535},
        {"CutStringA24", [](QByteArray& b) { return qint64(CutStringA24(b).size()); }, 40},
        {"CutStringA32", [](QByteArray& b) { return qint64(CutStringA32(b).size()); }, 40},
        {"CutStringW8", [](QByteArray& b) { return qint64(CutStringW8(b).size()); }, 255},
        {"CutStringW16", [](QByteArray& b) { return qint64(CutStringW16(b).size()); }, 20},
        {"CutStringW32", [](QByteArray& b) { return qint64(CutStringW32(b).size()); }, 20},
    };
    for (const QByteArray& input : HostileInputs()) {
        for (const auto& c : cutters) {
            SCOPED_TRACE(std::string(c.name) + " on " + input.toHex().toStdString());
            // A copy of its own for each cutter, because cutting changes the buffer and the next
            // cutter must start from the whole input.
            QByteArray buffer(input.constData(), input.size());
            // Cut until the buffer is empty or stops shrinking; each step must shrink or stay.
            for (int step = 0; step < 64 && !buffer.isEmpty(); ++step) {
                const qsizetype before = buffer.size();
                const qint64 produced = c.cut(buffer);
                ASSERT_LE(buffer.size(), before);
                // A string cannot be larger than the bytes it came from: with 5 bytes left, a
                // count of 255 may still produce no more than 5.
                ASSERT_LE(produced, qMin<qint64>(c.maxResult, before));
                // A refused cut would meet the same bytes again and be refused again, so the loop
                // ends here. Otherwise each step takes at least one byte, and 64 steps are enough
                // for 39.
                if (buffer.size() == before)
                    break;
            }
        }
    }
}

TEST(WireHostileInput, DecodersOfOutsideBytesAreBounded)
{
    for (const QByteArray& input : HostileInputs()) {
        SCOPED_TRACE(input.toHex().toStdString());
        const QByteArray exact(input.constData(), input.size());
        QStringList list;
        UnpackStringListW8(list, exact);
        ASSERT_LE(list.size(), 255);
        UnpackStringList16(list, exact);
        ASSERT_LE(list.size(), 65535);
        // One UTF-16 unit takes two bytes, so 5 bytes give at most 2 units.
        ASSERT_LE(BinToStringW(exact).size(), exact.size() / 2);
        BinToByte(exact);
        BinToWord(exact);
        BinToU24(exact);
        BinToInt(exact);
        BinToInt64(exact);
        BinToDouble(exact);
        // These two have a fixed result size whatever the input's length, the empty input
        // included.
        ASSERT_EQ(HexToBin16(exact).size(), 16);
        ASSERT_EQ(BinToHex16(exact).size(), 32);
        Hex8ToInt(exact);
        ASSERT_LE(HexToBytes(exact).size(), exact.size() / 2);
        ASSERT_EQ(BytesToHex(exact).size(), exact.size() * 2);
        BinToIPv4(exact);
        IPv4OfBin6(exact);
        PortOfBin6(exact);
        BinToIPv4Range(exact);
        IsIPv4RangeOrdered(exact);
        // left(4) gives fewer than 4 bytes when the input is shorter, so the address is tried cut
        // short as well as the range.
        IsIPv4InRange(exact.left(4), exact);
        ServerOptionsRecord options;
        ParseServerOptions(exact, options);
        ValidateServerOptions(options);
        // The limits are checked after both calls, on whatever the parser took from the bytes and
        // the validation then left.
        ASSERT_LE(options.ActivityLevel, 4);
        ASSERT_LE(options.FullPictureLevel, 8);
        const QByteArray inflated = DecompressString(exact);
        // Bytes that do not inflate may come back as the text "0"; anything else from a non-empty
        // input must stay within the output limit, however much the data claims to expand.
        ASSERT_TRUE(inflated == "0" || exact.isEmpty() || inflated.size() <= TZlib::kDefaultOutputLimit);
    }
}

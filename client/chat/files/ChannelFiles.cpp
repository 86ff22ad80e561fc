/*
 * Two stores for the channel windows go through here: individual settings as text sections of an
 * INI file, and the tab order as one scrambled byte string. On the settings side the seven modes
 * are handled by number, 0 to 6, so loading and saving are plain loops over one key table and the
 * Mode/SetMode pair. On the order side, encoding packs the fields and then scrambles them, and
 * decoding does the reverse on a copy. Both loaders distrust what they read: bad counts and mode
 * values fall back to defaults.
 */
#include "client/chat/files/ChannelFiles.h"

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "platform/IniFile.h"

namespace {

// The position in this table is the mode number used by Mode and SetMode. The three must stay in
// the same order, or a value would be stored under another mode's key.
const char* const kModeKeys[7] = {"NewMessagesIndication", "TrayPopupMessages", "Sounds", "History",
                                  "EnterLeaveMessages", "ChangeStateMessages", "VideoClips"};

QString itemSection(int n) { return QStringLiteral("Item_%1").arg(n); }

void writeItem(TMemIniFile& ini, const sIndividualSettings& item, int n)
{
    ini.WriteString(itemSection(n), QStringLiteral("Channel"), item.Channel);
    for (int m = 0; m < 7; ++m)
        ini.WriteInteger(itemSection(n), QLatin1String(kModeKeys[m]), item.Mode(m));
}

} // namespace

// A number outside 0 to 6 reads as 0, and SetMode ignores it.
quint8 sIndividualSettings::Mode(int n) const
{
    switch (n) {
    case 0: return NewMessagesIndication;
    case 1: return TrayPopupMessages;
    case 2: return Sounds;
    case 3: return History;
    case 4: return EnterLeaveMessages;
    case 5: return ChangeStateMessages;
    case 6: return VideoClips;
    default: return 0;
    }
}

void sIndividualSettings::SetMode(int n, quint8 value)
{
    switch (n) {
    case 0: NewMessagesIndication = value; break;
    case 1: TrayPopupMessages = value; break;
    case 2: Sounds = value; break;
    case 3: History = value; break;
    case 4: EnterLeaveMessages = value; break;
    case 5: ChangeStateMessages = value; break;
    case 6: VideoClips = value; break;
    default: break;
    }
}

std::vector<sIndividualSettings> LoadIndividualSettingsFile(const QString& path)
{
    std::vector<sIndividualSettings> items;
    TMemIniFile ini(path);
    int count = ini.ReadInteger(QStringLiteral("Items"), QStringLiteral("Count"), 0);
    if (count < 0 || count > kMaxIndividualSettings)
        count = 0;
    for (int n = 0; n < count; ++n) {
        sIndividualSettings item;
        item.Channel = ini.ReadString(itemSection(n), QStringLiteral("Channel"), QString());
        for (int m = 0; m < 7; ++m) {
            // The low 8 bits are taken before the range test: 258 becomes 2 and is kept, while 3,
            // or -1 (255 after the mask), becomes 0.
            const quint8 value = quint8(ini.ReadInteger(itemSection(n), QLatin1String(kModeKeys[m]), 0) & 0xFF);
            item.SetMode(m, value > 2 ? 0 : value);
        }
        items.push_back(item);
    }
    return items;
}

// Sections beyond the new count are not erased; the loader stops at Count and so ignores them.
// Callers must keep within kMaxIndividualSettings, since a larger Count makes the loader return
// nothing.
void SaveIndividualSettingsFile(const QString& path, const std::vector<sIndividualSettings>& items)
{
    TMemIniFile ini(path);
    ini.WriteInteger(QStringLiteral("Items"), QStringLiteral("Count"), int(items.size()));
    for (size_t n = 0; n < items.size(); ++n)
        writeItem(ini, items[n], int(n));
    ini.UpdateFile();
}

// Count is written along with the section, so an item just appended is found on the next load.
// Sections of other items are not touched: after a removal that shifts indexes the whole list has
// to be saved instead.
void SaveIndividualSettingsItemFile(const QString& path, const std::vector<sIndividualSettings>& items, int index)
{
    if (index < 0 || index >= int(items.size()))
        return;
    TMemIniFile ini(path);
    ini.WriteInteger(QStringLiteral("Items"), QStringLiteral("Count"), int(items.size()));
    writeItem(ini, items[size_t(index)], index);
    ini.UpdateFile();
}

void ScrambleChannelOrder(QByteArray& bytes)
{
    // Key byte of 1-based position i: a fixed mix of i's bits, so no two nearby positions share
    // a key and a run of equal plain bytes does not show.
    for (qsizetype k = 0; k < bytes.size(); ++k) {
        const quint32 i = quint32(k + 1);
        // The arithmetic has to stay unsigned and 32 bits wide. Any change to the mix alters the
        // key bytes, and files already written would no longer unscramble.
        quint32 x = i * 0x9E3779B1u;
        x ^= x >> 15;
        x *= 0x85EBCA77u;
        x ^= x >> 13;
        bytes[k] = char(quint8(bytes[k]) ^ quint8(x ^ (x >> 8) ^ 0x5A));
    }
}

QByteArray EncodeChannelOrder(const sChannelOrder& order)
{
    QByteArray bytes = PackStringW8(order.ActiveChannel);
    // Only the first 16 names are written, and the count byte is clipped with them: 20 channels
    // give a count of 16, which DecodeChannelOrder still accepts.
    const int count = int(qMin<qsizetype>(order.Channels.size(), kMaxChannelOrder));
    bytes += ByteToBin(count);
    for (int i = 0; i < count; ++i)
        bytes += PackStringW8(order.Channels[i]);
    ScrambleChannelOrder(bytes);
    return bytes;
}

bool DecodeChannelOrder(const QByteArray& file, sChannelOrder& order)
{
    // The default goes in first, and the file is read into a separate value assigned at the end,
    // so a refused file leaves the default and not a half-read order.
    order.ActiveChannel = QStringLiteral("main");
    order.Channels = {QStringLiteral("main")};
    if (file.size() <= 1)
        return false;
    QByteArray plain = file;
    ScrambleChannelOrder(plain);
    // A file cut short is read as far as it goes: a name that no longer fits reads empty and
    // leaves the rest in place, so the count still says how many tabs there were.
    sChannelOrder read;
    read.ActiveChannel = CutStringW8(plain);
    const int count = CutByte(plain);
    if (count > kMaxChannelOrder)
        return false;
    for (int i = 0; i < count; ++i)
        read.Channels.append(CutStringW8(plain));
    order = read;
    return true;
}

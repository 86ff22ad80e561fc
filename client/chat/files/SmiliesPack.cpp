/*
 * Finds, downloads and parses the emoticon pack a server announces, and keeps the user's favourite
 * codes. An announcement leads to a local copy that is parsed at once, or to State 1, from which
 * StartDownload and ReceiveChunk collect the bytes until the announced size is reached and
 * ParsePack takes over. State is 2 during the download, 3 with a pack in use and 4 when none could
 * be used. PackData is the shared buffer between loading, receiving and parsing, and is emptied
 * after a parse. Group 0 is not stored in a pack: it is the favourites group, named "hidden" while
 * no emoticon of the pack is a favourite.
 */
#include "client/chat/files/SmiliesPack.h"

#include "client/chat/files/FileCache.h"
#include "client/foundation/pictures/PictureDecoding.h"
#include "client/foundation/pictures/PictureKinds.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "platform/AnsiCodePage.h"
#include "platform/IniFile.h"
#include "platform/TextLines.h"

#include <QFile>
#include <QImage>
#include <QStringDecoder>

// 32 hex digits and the terminating zero. The extern declaration in the header gives this const
// external linkage, which it would otherwise lack in C++.
const char kDefaultSmiliesPackIdHex[33] = "9d3f6a1c52e84b07a1c6e2f08b5d7341";

QByteArray DefaultSmiliesPackId() { return HexToBin16(QByteArray(kDefaultSmiliesPackIdHex)); }

// The header is built apart because its length precedes it. Each record body is 7 bytes plus two
// per code character and has its length in one byte, which has room for codes of up to 124
// characters. The picture follows outside that length, with its size in the body.
QByteArray EncodeSmiliesPack(const sSmiliesPackSource& pack)
{
    QByteArray header;
    AppendWord(header, pack.width);
    AppendWord(header, pack.height);
    AppendByte(header, pack.groups.size());
    for (const QString& name : pack.groups)
        AppendStringW8(header, name);
    AppendWord(header, int(pack.smilies.size()));
    QByteArray out;
    AppendWord(out, header.size());
    out += header;
    for (const sSmilieSource& s : pack.smilies) {
        QByteArray body;
        AppendByte(body, s.groupByte);
        AppendStringW8(body, s.code);
        AppendByte(body, s.type);
        AppendInt(body, s.picture.size());
        AppendByte(out, body.size());
        out += body;
        out += s.picture;
    }
    return out;
}

hvSmilies::hvSmilies() { Groups.resize(1); }

// Replaces the pack by an empty one. With two groups, group 0 is hidden and the unnamed group 1
// counts as visible; with none, nothing does. State is set before EnableButtons runs, so the
// callback sees the new one.
void hvSmilies::SetEmptyPack(int state, int groupCount)
{
    Width = 300;
    Height = 100;
    Smilies.clear();
    ++Generation;
    Groups.assign(size_t(groupCount), {});
    if (groupCount > 1)
        Groups[0].name = QStringLiteral("hidden");
    VisibleGroupCount = groupCount > 1 ? 1 : 0;
    State = state;
    if (EnableButtons)
        EnableButtons();
}

// The announcement holds the 16-byte identifier and then the pack's size in 4 bytes. An identifier
// of another length matches no local copy.
void hvSmilies::SelectPack(const QByteArray& announcement)
{
    const QByteArray id = announcement.left(16);
    if (id.size() == 16 && id == LoadedIdentifier) {
        State = 3;
        if (EnableButtons)
            EnableButtons();
        return;
    }
    PackData.clear();
    if (id == DefaultSmiliesPackId()) {
        const QString path = ProgramFolder + QStringLiteral("DefaultSmilies.hvpack");
        if (QFile::exists(path))
            PackData = ReadFileBytes(path);
    } else if (id.size() == 16) {
        LoadCachedFile(PackData, BinToHex16(id), QStringLiteral("hvpack"));
    }
    if (!PackData.isEmpty()) {
        // Set before parsing, because ParsePack ends by writing the viewer's path from it.
        LoadedIdentifier = id;
        ParsePack(false);
        return;
    }
    // Kept apart from LoadedIdentifier until all bytes have arrived.
    PendingIdentifier = id;
    ExpectedSize = BinToInt(announcement.mid(16, 4));
    if (ExpectedSize < 0 || ExpectedSize > kMaxSmiliesPackBytes) {
        // No pack is that large: the download would only fill memory with what the server sends.
        ExpectedSize = 0;
        SetEmptyPack(4, 2);
        return;
    }
    SetEmptyPack(1, 0);
    VisibleGroupCount = 0;
}

// Parses into local variables and replaces the current table only when the whole pack was
// readable; on failure an empty pack takes its place. The do/while(false) lets a break at any
// header check go straight to the common ending with ok still false.
bool hvSmilies::ParsePack(bool store)
{
    CurrentGroupName.clear();
    const QByteArray data = PackData;
    hvDataGet get;
    get.SetData(data);
    bool ok = false;
    std::vector<sSmilie> smilies;
    std::vector<sSmiliesGroup> groups;
    int width = 300, height = 100;
    do {
        if (get.Remaining() < 2)
            break;
        const int headerLength = get.ReadWord();
        if (get.Remaining() < headerLength)
            break;
        const QByteArray headerBytes = get.ReadBytes(headerLength);
        hvDataGet header;
        header.SetData(headerBytes);
        // Two words for the view size and one byte for the group count.
        if (header.Remaining() < 5)
            break;
        width = qBound(100, header.ReadWord(), 500);
        height = qBound(100, header.ReadWord(), 300);
        // One more than the file says, for group 0: three named groups give 4. A stored 0 still
        // gives 2, so one name must follow.
        const int groupCount = qBound(2, header.ReadByte() + 1, kMaxSmiliesGroups);
        groups.resize(size_t(groupCount));
        bool headerOk = true;
        for (int g = 1; g < groupCount; ++g) {
            // Looks at the count byte before reading: a name of 5 characters needs 1 + 10 bytes in
            // the header.
            if (header.Remaining() < 1 || header.Remaining() < 1 + 2 * quint8(headerBytes[header.Position()])) {
                headerOk = false;
                break;
            }
            groups[g].name = header.ReadStringW8().left(16);
        }
        if (!headerOk || header.Remaining() < 2)
            break;
        const int count = qMin(header.ReadWord(), kMaxSmilies);
        smilies.reserve(size_t(count));
        // A break inside the loop leaves just the loop, so this flag carries the failure out to
        // ok.
        bool recordsOk = true;
        qint64 packPixels = 0;
        for (int i = 0; i < count; ++i) {
            if (get.Remaining() < 1) {
                recordsOk = false;
                break;
            }
            const int length = get.ReadByte();
            if (get.Remaining() < length) {
                recordsOk = false;
                break;
            }
            const QByteArray bodyBytes = get.ReadBytes(length);
            hvDataGet body;
            body.SetData(bodyBytes);
            // Group and character count (2), the code, then type and picture size (5): the code
            // ":)" needs 2 + 4 + 5 = 11 bytes.
            if (length < 1 || body.Remaining() < 2 + 2 * quint8(bodyBytes[1]) + 5) {
                recordsOk = false;
                break;
            }
            sSmilie s;
            // The stored byte counts from the first named group: 0 becomes 1, and 255 wraps to 0,
            // the favourites. A group the pack does not have falls back to 1.
            int group = (body.ReadByte() + 1) % 256;
            if (group >= groupCount)
                group = 1;
            s.group = quint8(group);
            s.code = body.ReadStringW8().left(32);
            s.type = quint8(body.ReadByte());
            const qint32 size = body.ReadInt();
            // A picture reaching past the end means a torn pack, which fails as a whole, unlike a
            // picture that is merely too large.
            if (size < 0 || get.Remaining() < size) {
                recordsOk = false;
                break;
            }
            // An oversized picture or an unknown type loses its picture but keeps its entry, so
            // the emoticons after it keep their positions.
            if (size <= kMaxSmiliePictureBytes && s.type <= 1) {
                const QByteArray picture = size > 0 ? get.ReadBytes(size) : QByteArray();
                const char* format = s.type == 0 ? "gif" : "jpeg";
                // The size from the header first: a picture too large for an emoticon is skipped
                // before anything is decoded.
                const QSize header = PictureHeaderSize(picture, format);
                // 300 x 300 is 90,000 pixels, over the limit of 65,536. The picture's bytes are
                // already consumed here, so the next record is read from the right place. A header
                // without a valid size gives 0 and leaves the verdict to the decoder.
                const qint64 pixels = header.isValid() ? qint64(header.width()) * header.height() : 0;
                if (pixels > kMaxSmiliePixels) {
                    smilies.push_back(std::move(s));
                    continue;
                }
                // Decoded once to see that it can be; the pack keeps only the bytes.
                QImage image;
                const bool decoded = s.type == 0 ? LoadGifFromBytes(picture, image) : LoadJpegFromBytes(picture, image);
                if (!decoded) {
                    recordsOk = false;
                    break;
                }
                const qint64 framePixels = qint64(image.width()) * image.height() * PictureFrameCount(picture, format);
                // A 100 x 100 animation of 200 frames costs exactly 2,000,000 and passes; eight of
                // them use up the pack's budget. A rejected picture adds nothing to packPixels, so
                // a smaller one after it can still fit.
                if (framePixels <= kMaxSmilieFramePixels && packPixels + framePixels <= kMaxSmiliesPackPixels) {
                    packPixels += framePixels;
                    s.picture = picture;
                    s.size = image.size();
                }
            } else {
                // Moves past the picture bytes, or the next record would be read from inside them.
                get.Skip(size);
            }
            smilies.push_back(std::move(s));
        }
        ok = recordsOk;
    } while (false);

    if (ok) {
        // Parsed first, cached only when whole: a damaged pack is fetched again next time.
        if (store)
            StoreCachedFile(PackData, BinToHex16(LoadedIdentifier), QStringLiteral("hvpack"));
        Width = width;
        Height = height;
        Groups = std::move(groups);
        Smilies = std::move(smilies);
        ++Generation;
        // Needs the new Groups and Smilies in place, since it looks for favourites among them.
        UpdateFavouritesGroup();
        // Still empty here only if FavouritesGroupName itself is empty.
        if (!Groups.empty() && Groups[0].name.isEmpty())
            Groups[0].name = QStringLiteral("hidden");
        CountVisibleGroups();
        State = 3;
        if (EnableButtons)
            EnableButtons();
    } else {
        SetEmptyPack(4, 2);
        // A damaged pack is not kept: the next announcement of it loads or fetches it anew.
        if (store)
            LoadedIdentifier.clear();
    }
    PackData.clear();
    WriteViewerPath();
    return ok;
}

void hvSmilies::WriteViewerPath()
{
    // Without a history folder the ini path would be relative to the working folder.
    if (HistoryFolder.isEmpty())
        return;
    const QString path = LoadedIdentifier == DefaultSmiliesPackId()
        ? ProgramFolder + QStringLiteral("DefaultSmilies.hvpack")
        : DataFolder + QStringLiteral("Cache/") + QString::fromLatin1(BinToHex16(LoadedIdentifier)) + QStringLiteral(".hvpack");
    TMemIniFile ini(HistoryFolder + QStringLiteral("ViewerSettings.ini"));
    ini.WriteString(QStringLiteral("Main"), QStringLiteral("CurrentSmiliesPack"), path);
    ini.UpdateFile();
}

// Needs the size and identifier that SelectPack stored. The buffer must start empty, because its
// length serves as the next offset to ask for.
QByteArray hvSmilies::StartDownload()
{
    State = 2;
    PackData.clear();
    DueTick = 0;
    return IntToBin(0);
}

// With 2,500 bytes announced and chunks of 1,000, the requests ask for offsets 1000 and 2000, and
// the third chunk, of 500, completes the pack. A chunk outside State 2 is refused and changes no
// pack data.
hvSmilies::ChunkResult hvSmilies::ReceiveChunk(const QByteArray& chunk, QByteArray& request)
{
    request.clear();
    if (State != 2)
        return ChunkResult::Failed;
    PackData += chunk;
    if (PackData.size() == ExpectedSize) {
        // ParsePack names the cached file after LoadedIdentifier, so it must be set first.
        LoadedIdentifier = PendingIdentifier;
        return ParsePack(true) ? ChunkResult::Complete : ChunkResult::Failed;
    }
    if (ExpectedSize < 0 || PackData.size() > ExpectedSize) {
        // More than announced: the data cannot be the announced pack.
        PackData.clear();
        SetEmptyPack(4, 2);
        return ChunkResult::Failed;
    }
    request = IntToBin(qint32(PackData.size()));
    return ChunkResult::RequestMore;
}

// Reads one code per line. A missing file leaves Favourites as they are.
void hvSmilies::LoadFavourites()
{
    const QString path = DataFolder + QStringLiteral("Config/FavoriteSmilies.txt");
    if (!QFile::exists(path))
        return;
    const QByteArray bytes = ReadFileBytes(path);
    QString text;
    // A byte order mark selects the Unicode decoding; a file without one is read in the ANSI code
    // page.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || bytes.startsWith("\xEF\xBB\xBF")) {
        auto encoding = QStringConverter::encodingForData(bytes);
        QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
        text = decoder(bytes);
        // A mark left in the text would become part of the first code, which would then match no
        // emoticon.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
    } else {
        text = AnsiToString(bytes);
    }
    Favourites = SplitTextLines(text);
}

void hvSmilies::SaveFavourites()
{
    QString text;
    for (const QString& line : Favourites)
        text += line + QStringLiteral("\r\n");
    // The mark announces little-endian UTF-16, which is what utf16() yields on a little-endian
    // machine; LoadFavourites recognises the file by it.
    QByteArray bytes("\xFF\xFE", 2);
    bytes += QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    WriteFileBytes(bytes, DataFolder + QStringLiteral("Config/FavoriteSmilies.txt"));
}

// Has to run again after Favourites or Smilies change. Codes are compared exactly, including case.
void hvSmilies::UpdateFavouritesGroup()
{
    if (Groups.size() < 2)
        return;
    bool any = false;
    for (const sSmilie& s : Smilies)
        if (Favourites.contains(s.code)) {
            any = true;
            break;
        }
    const QString wanted = any ? FavouritesGroupName : QStringLiteral("hidden");
    if (Groups[0].name != wanted) {
        Groups[0].name = wanted;
        CountVisibleGroups();
    }
}

// A group named "hidden" in any letter case is left out, while an unnamed one counts: "hidden",
// "Faces" and "" give 2.
void hvSmilies::CountVisibleGroups()
{
    int n = 0;
    for (const sSmiliesGroup& g : Groups)
        if (g.name.toLower() != QStringLiteral("hidden"))
            ++n;
    VisibleGroupCount = n;
}

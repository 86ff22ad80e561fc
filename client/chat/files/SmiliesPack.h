#pragma once
#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The emoticon pack file (.hvpack): a counted header (view size, group names, emoticon count) and
// the emoticon records (group, code, picture type and size), each followed by its picture.
constexpr int kMaxSmilies = 999;
constexpr int kMaxSmiliesGroups = 11;
constexpr int kMaxSmiliePictureBytes = 500000;
// Bounds on what a pack from a server may cost once its pictures are shown: the announced size of
// a pack to download, the pixels of one picture (what it decodes to, read from the header: a GIF's whole screen), the pixels of
// all frames of one animated picture, and of every picture of the pack together. A picture past
// them is counted but never shown, like one past the byte limit; a larger announced pack is not
// downloaded.
constexpr qint32 kMaxSmiliesPackBytes = 64 * 1024 * 1024;
constexpr qint64 kMaxSmiliePixels = 256 * 256;
constexpr qint64 kMaxSmilieFramePixels = 2'000'000;
constexpr qint64 kMaxSmiliesPackPixels = 16'000'000;
// The identifier of the pack that ships as DefaultSmilies.hvpack in the program folder.
extern const char kDefaultSmiliesPackIdHex[33];
QByteArray DefaultSmiliesPackId();

struct sSmilieSource {
    quint8 groupByte = 0;   // 0 = first named group, 255 = favourites
    QString code;
    quint8 type = 0;        // 0 GIF, 1 JPEG
    QByteArray picture;
};
struct sSmiliesPackSource {
    int width = 300, height = 100;
    QStringList groups;     // named groups (1..10)
    std::vector<sSmilieSource> smilies;
};
// Writes a pack file (what the generator of the default pack uses).
QByteArray EncodeSmiliesPack(const sSmiliesPackSource& pack);

class hvSmilies {
public:
    struct sSmilie {
        QString code;
        quint8 group = 0;
        quint8 type = 0;
        // The undecoded GIF or JPEG; empty when the picture was skipped. The pack keeps no decoded
        // copy: the views decode a picture once and share it (animation is played from these bytes).
        QByteArray picture;
        QSize size;           // the picture's size; empty when it was skipped
    };
    struct sSmiliesGroup {
        QString name;
    };

    hvSmilies();

    // Folders for the default pack, the cache path left to the viewer and ViewerSettings.ini.
    QString ProgramFolder, DataFolder, HistoryFolder;
    // Name of group 0 while it holds favourites (the language's Smilies #0).
    QString FavouritesGroupName = QStringLiteral("Favorites");
    // Called whenever the emoticon buttons of the main panel are to be enabled.
    std::function<void()> EnableButtons;

    int State = 0;
    quint32 DueTick = 0;
    QString CurrentGroupName;
    QByteArray PackData;
    qint32 ExpectedSize = 0;
    QByteArray LoadedIdentifier;
    QByteArray PendingIdentifier;
    int Width = 300, Height = 100;
    QStringList Favourites;
    std::vector<sSmilie> Smilies;
    std::vector<sSmiliesGroup> Groups;
    int VisibleGroupCount = 0;
    // Changes whenever the emoticon table is replaced, so that pictures made from the old one are
    // not taken for the new one's.
    quint32 Generation = 0;

    int SmilieCount() const { return int(Smilies.size()); }
    int GroupCount() const { return int(Groups.size()); }

    void SelectPack(const QByteArray& announcement);
    bool ParsePack(bool store);
    // The payload of packet 216 that starts the download (offset 0); sets state 2.
    QByteArray StartDownload();
    enum class ChunkResult { RequestMore, Complete, Failed };
    // Appends a received chunk (server code 54). RequestMore: `request` holds the next packet 216
    // payload. A download that passes its announced size fails (state 4) and nothing is cached.
    ChunkResult ReceiveChunk(const QByteArray& chunk, QByteArray& request);
    void LoadFavourites();
    void SaveFavourites();
    void UpdateFavouritesGroup();
    void CountVisibleGroups();

private:
    void SetEmptyPack(int state, int groupCount);
    void WriteViewerPath();
};

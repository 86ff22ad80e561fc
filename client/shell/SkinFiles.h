#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

class TMemIniFile;

// The zip reader behind archive skins and graphic packs: bound to one archive at a time, lists
// its entries and extracts one named entry into memory.
class hvSkinArchive {
public:
    hvSkinArchive();
    ~hvSkinArchive();
    hvSkinArchive(const hvSkinArchive&) = delete;
    hvSkinArchive& operator=(const hvSkinArchive&) = delete;

    // Bound to no archive.
    void Clear();
    // Binds the reader to an archive file; false when it does not exist or is no zip archive.
    bool Bind(const QString& path);
    bool IsOpen() const { return archive_ != nullptr; }
    const QString& FileName() const { return fileName_; }
    // Every entry's path relative to the archive's root, in the archive's order.
    QStringList EntryNames() const;
    // The entry's bytes; filesExtracted is 1 when the entry was found and read whole, else 0.
    QByteArray Extract(const QString& entryName, int* filesExtracted = nullptr) const;

    // Archives up to this size are read into memory whole when bound, and the reader works on
    // those bytes; larger ones are read from the file as needed.
    static qint64 WholeReadLimit;

    // The archive's central directory and its open file.
    struct Directory;

private:
    std::unique_ptr<Directory> archive_;
    QString fileName_;
};

// The current skin store. A skin is a folder with Main.ini or a zip archive of the same layout;
// every path into the current skin is the skin root followed by the relative path.
extern bool SkinInArchive;
extern hvSkinArchive SkinArchive;
// Every archive entry as a tab followed by its path, in the archive's order.
extern QString SkinEntryList;
// The program folder the skin root starts with; archive entry names are the rest of a path.
extern QString SkinProgramFolder;

// Opens the skin at skinRoot (programFolder + "Skins/" + name + suffix + "/"): the folder when
// it holds Main.ini, else the archive beside it. False when neither exists.
bool OpenSkinStore(const QString& programFolder, const QString& skinRoot);

// The archive entry name of a path into the current skin: without the program folder, the
// skins folder and the skin's own folder, lower-cased.
void SkinZipEntryName(QString& path);
bool SkinFileExists(const QString& path);
// The picture loaders: true when the picture loaded; false when it is missing or does not
// decode. A bitmap missing from an archive skin loads as an empty bitmap (true).
bool LoadSkinBitmap(QImage& bitmap, const QString& path);
bool LoadSkinPng(QImage& picture, const QString& path);
// offline.ico falls back to man_1.ico of the same folder when it is missing.
bool LoadSkinIcon(QImage& icon, const QString& path);
bool LoadSkinPngAsBitmap(QImage& bitmap, const QString& path);
// The description file with everything from the first "//" of a line cut off; false and an
// empty INI file when it cannot be read.
bool LoadSkinIni(TMemIniFile& ini, const QString& path);

// The font of a skinned element's text, from the [Font] section of its description: colour
// (0x00BBGGRR), name, size, bold, italic. A font the system does not have gives way to Tahoma 8,
// neither bold nor italic.
struct sSkinFont {
    quint32 color = 0;
    QString name;
    int size = 8;
    bool bold = false;
    bool italic = false;
};
sSkinFont ReadSkinFont(const TMemIniFile& ini, const QStringList& installedFonts);
// The room a skinned element's text keeps from its edges: SpaceLeft, SpaceTop, SpaceRight and
// SpaceBottom of one section of its description (none: 0).
void ReadSkinSpaces(const TMemIniFile& ini, const QString& section, int& left, int& top, int& right, int& bottom);

// A path under the program folder found without regard to case where the exact spelling does
// not exist (skins made on systems whose file names ignore case). The path unchanged when
// nothing matches.
QString ResolvePathIgnoringCase(const QString& path);
// The whole of the regular file of exactly that name, opened without waiting (a pipe of that name
// is refused, not waited on); false for anything else, with the open's error in openError when
// the name could not be opened. Safe on any thread.
bool ReadRegularFileAsNamed(const QString& path, QByteArray& bytes, int* openError = nullptr);
// The bytes of a skin file (archive entry or folder file); false when missing or unreadable.
bool ReadSkinFileBytes(const QString& path, QByteArray& bytes);
// Decodes picture bytes; a null image when they are not a picture.
QImage DecodeSkinPicture(const QByteArray& bytes, const char* format = nullptr);
// The picture when the bytes plainly are one picture format (by their first bytes) and that
// format's reader reads them; a null image otherwise. Safe on any thread.
QImage DecodeSkinPictureByContent(const QByteArray& bytes);
// An uncompressed 24-bit bitmap with the plain header, read without the toolkit's reader; a null
// image for any other bytes.
QImage DecodePlainBitmap(const QByteArray& bytes);
// An icon whose first picture is an uncompressed 32-bit bitmap with the plain header, read without
// the toolkit's reader (its plug-in is loaded at the first icon it reads); a null image for any
// other bytes.
QImage DecodePlainIcon(const QByteArray& bytes);

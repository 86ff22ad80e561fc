#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

// Personal messages on the wire: the client's packet 242 and the upload packets 199 and 201 it
// uses, the server's code 31, the pending list that code 60 sub 2 asks to send again, and the
// composer's attachment upload driven by the server's offsets (code 95 sub 1). Pure code over
// bytes; the forms put it on the connection.

// ---- packet 242 ----
struct sPersonalMessageOut {
    QString Recipient;          // one recipient: his account name
    QByteArray RecipientList;   // several: the packed recipient list (u24 count, W8 names)
    bool ToList = false;
    bool Important = false;
    QByteArray PackedText;      // u16 count, W16 items
    bool HasPicture = false;
    qint32 PicturePosition = 0;
    QByteArray PicturePart;     // picture type byte (1 JPEG) and the picture bytes
    QByteArray Attachments;     // count byte and entries; empty means none
    QByteArray PictureId;       // 16 bytes, or empty when no full-size picture went up
};
// The longest zlib stream of the text that is ever sent.
constexpr int MaxPersonalTextStream = 65530;
// The longest packed text a composer ever sends: it cuts its text to twice the length limit in
// bytes, and no server sets a limit above 40,000 code units. A received text that inflates to
// more was made by no composer.
constexpr int MaxPersonalPackedText = 2 * 40000;
inline bool FitsPersonalTextStream(qsizetype streamBytes) { return streamBytes <= MaxPersonalTextStream; }
// A received text's zlib stream inflated no further than `limit` bytes. A stream that inflates to
// more gives its first `limit` bytes with *cut set; an empty stream gives nothing, and a broken
// one the one-byte text "0", as DecompressString does.
QByteArray InflateReceivedText(const QByteArray& stream, int limit, bool* cut);
// The first bytes of a longer packed text, cut anywhere, made a whole packed text of at most
// maxBytes: the items that are there, the last one cut at a whole character, and `notice` (its
// "%NUM%" replaced by the number of characters kept) after the last one, or as the only item
// when no character is left.
QByteArray CloseCutPackedText(const QByteArray& head, const QString& notice, int maxBytes);
// The payload of 242; empty when the compressed text would be longer than the wire takes.
QByteArray BuildPersonalMessagePacket(const sPersonalMessageOut& message);
// Whether the message's compressed text fits the packet (the picture is not copied to find out).
bool PersonalMessageFits(const sPersonalMessageOut& message);
// Builds 242 as its own frame and hands it to the connection; a message to one user is kept in
// the pending list. False (nothing sent) when the text does not fit.
bool SendPersonalMessage(class hvServerLink& connection, const sPersonalMessageOut& message);
// The packed text cut to at most maxBytes: whole items only, each item's text cut at a whole
// UTF-16 code unit (a high surrogate left without its pair is dropped too).
QByteArray CutPackedMessageText(const QByteArray& packed, int maxBytes);

// ---- the server's code 31 ----
struct sIncomingPersonalMessage {
    int Flags = 0;
    QString Sender;
    double Time = 0;
    QByteArray CompressedText;
    QByteArray PictureField;  // A24 as read
    QByteArray Attachments;   // read when the server is newer than 530
    QByteArray PictureKey;    // read when the server is newer than 550
};
// Reads the fields after the code byte; fields that are not there read empty.
sIncomingPersonalMessage ReadPersonalMessage(class hvDataGet& data, int serverVersion);
// Whether code 31 with these flags is answered with the receipt.
bool PersonalMessageWantsReceipt(int flags);
// The picture block the store keeps: u24 position, 100, A8 key, A24 kinded picture.
QByteArray BuildPictureBlock(int position, const QByteArray& key, const QByteArray& kindedPicture);

// ---- upload and fetch packets (payloads after the command byte) ----
QByteArray BuildPictureAnnounce(const QByteArray& id, qint32 totalSize);          // 199 sub 0
QByteArray BuildPictureCancel(const QByteArray& id);                              // 199 sub 3
QByteArray BuildPictureFetch(const QByteArray& id, qint32 offset);                // 199 sub 4
QByteArray BuildFileAnnounce(const QByteArray& id, qint32 totalSize, int store);  // 201 sub 0
QByteArray BuildFilePiece(const QByteArray& id, const QByteArray& bytes);         // 201 sub 1
QByteArray BuildFileRelease(const QByteArray& id);                                // 201 sub 3

// ---- the pending list ----
// The last 20 single-recipient messages of the run (W8 name + the 242 payload), oldest first.
class hvPendingPersonalMessages {
public:
    static constexpr int Capacity = 20;
    void Add(const QString& recipient, const QByteArray& payload);
    // Keeps the message itself (its picture shared, not copied); its payload is built again only
    // when the server asks for it.
    void Add(const sPersonalMessageOut& message);
    // Takes up to n payloads for that exact name, newest first (at least one when any is there,
    // as the server asks for "n" with n possibly 0).
    QList<QByteArray> TakeForResend(const QString& name, int n);
    int Count() const { return int(items.size()); }
    void Clear() { items.clear(); }

private:
    struct Item {
        QString Recipient;
        QByteArray Payload;
        sPersonalMessageOut Message;
        bool Built = false;   // the payload comes from Message
    };
    QList<Item> items;
};
extern hvPendingPersonalMessages PendingPersonalMessages;

// ---- the composer's attachment upload ----
// One file of the upload: read from disk piece by piece, never held whole.
struct sUploadFile {
    QByteArray Id;
    QString Path;
    qint64 Size = 0;
};
// What one server offset makes the uploader do.
struct sUploadStep {
    int Command = 0;       // 201, or 0 when nothing goes out
    QByteArray Payload;
    int Percent = -1;      // the bar's new position, -1 when unchanged
    bool Completed = false;
    bool Failed = false;   // the file could not be read where the server asked
};
class hvAttachmentUpload {
public:
    static constexpr int PieceSize = 131072;
    // Starts the upload: UploadIndex 0; gives the announcement of file 0.
    QByteArray Start(const QList<sUploadFile>& files);
    sUploadStep Next(qint32 offset, int barPosition);
    int UploadIndex = 0;
    QList<sUploadFile> Files;
    // The file store the files go to: 0 personal messages, 2 the bulletin board.
    int Store = 0;
    // The board's bar drops the fraction; the composer's rounds it.
    bool TruncatePercent = false;
};

#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

class RichView;

// The hidden item tags of a chat view and the view-level steps every renderer shares: following
// the end, trimming to the line limit and marking a message deleted.
namespace ChatViewItems {
enum : quint8 { tagLink = 1, tagMessage = 3, tagEnd = 4, tagName = 10, tagFileDownload = 50, tagFilePlay = 51,
                tagFileSave = 52, tagFileShowInFolder = 53, tagFullPicture = 70 };

// Kind 3: message number (low 16 bits, little-endian) and the time (8-byte date-time).
QString MessageTag(int number, double time);
// Kind 4: the message ends with this item.
QString EndTag();
// Kind 10: the IPv4 address with a 1-byte length (0 when the text is no dotted IPv4 address), then
// the name as UTF-16LE up to the end.
QString NameTag(const QString& address, const QString& name);
// The tag kind; 0 for an empty or foreign tag.
int TagKind(const QString& tag);
bool ReadMessageTag(const QString& tag, int& number, double& time);
// The name of a name tag; empty for another tag.
QString NameTagName(const QString& tag);

// Number of items a chat view keeps, by the number of joined channels.
int ViewLineLimit(int joinedChannels);

// The view follows new content only while it stands at its end.
void ApplyScrollRule(RichView& view);
// Takes in the new tail after a message was added: laid out at once for the first line of a turn
// of the event loop, when painted for the lines that follow it in the same turn.
void FinishTail(RichView& view);
// Deletes whole paragraphs from the top until at most `limit` items remain, keeping the distance
// from the bottom; `shifted` is told each paragraph's item count as it goes. `current`: the view
// is the one on screen (its repainting is held while the user reads older lines).
void TrimView(RichView& view, int limit, bool current, const std::function<void(int count)>& shifted);

// The decoded bytes a picture message's picture takes in the view (its item carries the
// full-picture tag); 0 for any other item.
qint64 PictureMessageBytes(const RichView& view, int item);
// The pictures of picture messages a view keeps, in decoded bytes: small pictures are few bytes
// each, so the item limit alone would let a view hold hundreds of megabytes of them.
inline constexpr qint64 MaxPictureBytesPerView = 32ll * 1024 * 1024;
// Deletes whole paragraphs from the top, as TrimView does, until the pictures of picture messages
// left in the view take at most maxBytes.
void TrimViewPictures(RichView& view, qint64 maxBytes, bool current, const std::function<void(int count)>& shifted);

// Replaces the body of message `number` shown after the view's last checkpoint by `notice`.
// Returns false when no such message is there; else its author and time.
bool MarkMessageDeleted(RichView& view, int number, const QString& notice, QString& author, double& time);
// Whether MarkMessageDeleted would find message `number`: its author and time, the view unchanged.
bool FindDeletableMessage(const RichView& view, int number, QString& author, double& time);
}

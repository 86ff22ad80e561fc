#include "client/chat/ChatViewItems.h"
#include <algorithm>

#include <QTimer>
#include "richview/RVGraphic.h"

#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "richview/RichView.h"

#include <cstring>

namespace ChatViewItems {

QString MessageTag(int number, double time)
{
    QByteArray b(1, char(tagMessage));
    b += char(number & 0xFF);
    b += char((number >> 8) & 0xFF);
    QByteArray t(8, '\0');
    std::memcpy(t.data(), &time, 8);
    return PackBytesInStringW(b + t);
}

QString EndTag()
{
    return PackBytesInStringW(QByteArray(1, char(tagEnd)));
}

QString NameTag(const QString& address, const QString& name)
{
    const QByteArray ip = IsValidIPv4(address) ? IPv4ToBin(address) : QByteArray();
    return PackBytesInStringW(QByteArray(1, char(tagName)) + PackStringA8(ip) + StringWToBin(name));
}

int TagKind(const QString& tag)
{
    if (tag.isEmpty())
        return 0;
    const QByteArray b = UnpackBytesFromStringW(tag);
    return b.isEmpty() ? 0 : quint8(b[0]);
}

bool ReadMessageTag(const QString& tag, int& number, double& time)
{
    const QByteArray b = UnpackBytesFromStringW(tag);
    if (b.size() < 11 || quint8(b[0]) != tagMessage)
        return false;
    number = quint8(b[1]) | (quint8(b[2]) << 8);
    std::memcpy(&time, b.constData() + 3, 8);
    return true;
}

QString NameTagName(const QString& tag)
{
    const QByteArray b = UnpackBytesFromStringW(tag);
    if (b.size() < 2 || quint8(b[0]) != tagName)
        return {};
    const int skip = 2 + quint8(b[1]);
    return skip <= b.size() ? BinToStringW(b.mid(skip)) : QString();
}

int ViewLineLimit(int joinedChannels)
{
    return joinedChannels < 5 ? 5000 : joinedChannels < 10 ? 3000 : 2000;
}

void ApplyScrollRule(RichView& view)
{
    view.FollowEnd = view.VScrollPos() >= view.VScrollMax();
}

void FinishTail(RichView& view)
{
    // The first line a view takes in a turn of the event loop is laid out at once. Those that
    // follow it in the same turn (a replay, a burst of joins) are measured by estimate and laid
    // out when the view is painted: the screen is laid out once for the run, and a line trimmed
    // away before the paint is never laid out at all. Measured (bench_channelbursts, debug build,
    // with the user lists' batching): 20,000 replayed lines 2.5-3.2 s of CPU against 8.3 s, the
    // window's worst lateness to a 20 ms ping 28-87 ms against 0.9 s.
    static const char* const kTurnOpen = "hvTailTurnOpen";
    if (view.property(kTurnOpen).toBool()) {
        view.DeferTailLayout = true;
    } else {
        view.setProperty(kTurnOpen, true);
        QTimer::singleShot(0, &view, [v = &view] {
            v->setProperty(kTurnOpen, false);
            v->DeferTailLayout = false;
        });
    }
    view.FormatTail();
}

namespace {

// Deletes whole paragraphs from the top while `more` says so, keeping the distance from the
// bottom; `more` is told the item count of the paragraph about to go first.
void trimParagraphs(RichView& view, bool current, const std::function<void(int count)>& shifted,
                    const std::function<bool()>& more, const std::function<void(int count)>& going)
{
    const int position = view.VScrollPos();
    const int distance = view.VScrollMax() - position;
    const bool hold = current && distance > 10;
    if (hold)
        view.SetRedraw(false);
    while (more()) {
        const int count = view.FirstParagraphItemCount();
        if (count <= 0)
            break;
        if (going)
            going(count);
        if (shifted)
            shifted(count);
        view.DeleteFirstParagraph();
    }
    if (view.VScrollMax() - distance != position)
        view.SetVScrollPos(view.VScrollMax() - distance);
    if (hold)
        view.SetRedraw(true);
}

} // namespace

void TrimView(RichView& view, int limit, bool current, const std::function<void(int count)>& shifted)
{
    if (view.ItemCount() <= limit)
        return;
    trimParagraphs(view, current, shifted, [&] { return view.ItemCount() > limit; }, nullptr);
}

qint64 PictureMessageBytes(const RichView& view, int item)
{
    if (TagKind(view.GetItemTag(item)) != tagFullPicture)
        return 0;
    const std::shared_ptr<RVGraphic> g = view.GetPicture(item);
    if (!g)
        return 0;
    // Four bytes a pixel for each frame, as the view keeps them.
    return qint64(g->Size().width()) * g->Size().height() * 4 * std::max(1, g->FrameCount());
}

void TrimViewPictures(RichView& view, qint64 maxBytes, bool current, const std::function<void(int count)>& shifted)
{
    qint64 total = 0;
    for (int i = 0; i < view.ItemCount(); ++i)
        total += PictureMessageBytes(view, i);
    if (total <= maxBytes)
        return;
    trimParagraphs(view, current, shifted, [&] { return total > maxBytes; }, [&](int count) {
        for (int i = 0; i < count && i < view.ItemCount(); ++i)
            total -= PictureMessageBytes(view, i);
    });
}

namespace {

// The newest message `number` after the view's last checkpoint: its message tag's item `at`, its
// end item `end`, author and time. False when the newest such tag has no end after it.
bool LocateMessage(const RichView& view, int number, int& at, int& end, QString& author, double& time)
{
    const int checkpoint = view.GetLastCheckpoint();
    const int first = checkpoint < 0 ? 0 : checkpoint;
    for (int i = view.ItemCount() - 1; i >= first; --i) {
        int n = 0;
        double t = 0;
        if (!ReadMessageTag(view.GetItemTag(i), n, t) || n != (number & 0xFFFF))
            continue;
        end = i + 1;
        while (end < view.ItemCount() && TagKind(view.GetItemTag(end)) != tagEnd)
            ++end;
        if (end >= view.ItemCount())
            return false;
        at = i;
        author = i > 0 ? NameTagName(view.GetItemTag(i - 1)) : QString();
        time = t;
        return true;
    }
    return false;
}

}  // namespace

bool FindDeletableMessage(const RichView& view, int number, QString& author, double& time)
{
    int at = 0, end = 0;
    return LocateMessage(view, number, at, end, author, time);
}

bool MarkMessageDeleted(RichView& view, int number, const QString& notice, QString& author, double& time)
{
    int i = 0, end = 0;
    if (!LocateMessage(view, number, i, end, author, time))
        return false;
    if (end - i - 1 > 0)
        view.DeleteItems(i + 1, end - i - 1);
    view.SetItemText(i + 1, notice);
    view.SetItemParaStyle(i + 1, 0);
    view.Format();
    return true;
}

}

// Sending what the user wrote: text and action messages as packets 248 (channels) and 246
// (private chats), and the hidden banner-layout test command.
#include <QMainWindow>
#include <QPainter>
#include "client/parts/Checkpoints.h"
#include "client/parts/FormFacts.h"
#include "client/parts/ServerLink.h"
#include "client/parts/MainForm.h"

#include "client/composer/hvComposer.h"
#include "client/inputtext/TfAddLink.h"
#include "client/foundation/dialogs/TImage.h"
#include "client/shell/Skin.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/shell/Banners.h"

namespace {

// SendChatText relies on this being 24 characters long, the trailing space included. With the text
// held under 28, at most three characters are left for the number.
const QString kBannerProbe = QStringLiteral("/zz_probe_banner_layout ");


}  // namespace

hvComposer Composer;

void hvComposer::SendChatText(hvLinks& c, const QString& text, const QString& target, bool action)
{
    FormFactsOf(c).TraceCheckpoint(checkpoint::SendChatText);
    BannerRow& row = SkinOf(c).Banners();
    // A banner row already in place fails this test, and the typed command then goes out as an
    // ordinary message.
    if (text.size() < 28 && text.left(24) == kBannerProbe && row.BannerCount == 0 && row.BannerRowHeight == 0
        && !row.Controls[0]) {
        bool ok = false;
        int n = text.mid(24).toInt(&ok, 10);
        // A bad number ends here, so the command text is not sent to the chat.
        if (!ok)
            return;
        // The row height is kept within 50 to 200: an argument of 12 gives 50, and 999 gives 200.
        n = qBound(50, n, 200);
        row.BannerRowHeight = n;
        row.BannerCount = 1;
        SkinOf(c).RelayoutMainWindow(true);
        auto* frame = new TImage(&FormWindowOf(c));
        frame->setObjectName(QStringLiteral("BannerProbe"));
        frame->setCursor(Qt::PointingHandCursor);
        QImage bitmap(3 * n, n, QImage::Format_RGB32);
        bitmap.fill(Qt::white);
        QPainter p(&bitmap);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        // The rectangle from (1, 1) to (3N - 1, N - 1), its right and bottom edges exclusive.
        p.drawRect(1, 1, 3 * n - 3, n - 3);
        // The painter must let go of the bitmap before it is handed on.
        p.end();
        frame->AssignBitmap(bitmap);
        frame->show();
        row.Controls[0] = frame;
        row.Objects[0].Left = 0;
        row.Objects[0].Top = 0;
        SkinOf(c).LayoutAdvObjects();
        return;
    }
    QString body = text;
    TfAddLink::WrapBareLinks(body);
    const bool privateChat = target.startsWith(QLatin1Char('&'));
    // The cut follows the link wrapping, so the limit applies to the text as WrapBareLinks left
    // it.
    body.truncate(privateChat ? ChatPrivateTextLimit() : ChatChannelTextLimit());
    // The body is the action flag, the target name and the compressed text. Target "&Ann" travels
    // in packet 246 as "Ann", while a channel name goes unchanged in 248.
    QByteArray p;
    AppendByte(p, action ? 1 : 0);
    AppendStringW8(p, privateChat ? target.mid(1) : target);
    AppendStringA16(p, CompressString(StringWToBin(body)));
    ServerLinkOf(c).SendPacket(privateChat ? 246 : 248, p);
}

// A figure of zero or less counts as not set and gives the default.
int ChatChannelTextLimit() { return sServerOptions.ChannelTextMax > 0 ? sServerOptions.ChannelTextMax : 20000; }
int ChatPrivateTextLimit() { return sServerOptions.PrivateTextMax > 0 ? sServerOptions.PrivateTextMax : 40000; }

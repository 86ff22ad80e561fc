// The banner row: up to 16 pictures at the top of the main window, taken from the cache when
// present and otherwise fetched piece by piece (packet 215 asks, command 59 delivers).
#include <QApplication>
#include "client/parts/ServerLink.h"
#include <QClipboard>
#include <QMenu>
#include <QMouseEvent>

#include "client/chat/files/FileCache.h"
#include "client/foundation/dialogs/TImage.h"
#include "client/foundation/pictures/PictureDecoding.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/parts/ChatLines.h"
#include "client/shell/ShellSkinPart.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/shell/Banners.h"
#include "client/shell/hvGraphics.h"
#include "platform/PlainText.h"
#include "client/parts/ChatSurface.h"

namespace {

constexpr int kBannerDataRequest = 215;
const QString kBannerExtension = QStringLiteral("hvad");

// The banner's name in the file cache; empty when it has none (no cache folder, or a key that is
// not a 16-byte key: a longer one cut to its first 16 bytes could name another banner's picture).
QByteArray CacheKeyOf(const sAdvObject& object) {
    if (CacheFolder().isEmpty()) return QByteArray();
    return BannerCacheKey(object.Key);
}

// The picture controls forward clicks to the skin part.
class BannerLabel final : public TImage {
public:
    BannerLabel(ShellSkinPart& session, int index, QWidget* parent) : TImage(parent), session(session), index(index) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::RightButton) {
            // Only a banner with a link offers its menu.
            BannerRow& row = session.Banners();
            if (index < row.BannerCount && !row.Objects[index].Link.isEmpty()) {
                row.MenuTag = index;
                if (!row.pmAdvObject) {
                    row.pmAdvObject = new QMenu(window());
                    QAction* nCopyLink = row.pmAdvObject->addAction(QStringLiteral("Copy Link"));
                    nCopyLink->setObjectName(QStringLiteral("nCopyLink"));
                    ShellSkinPart* part = &session;
                    QObject::connect(nCopyLink, &QAction::triggered, row.pmAdvObject, [part] { part->nCopyLinkClick(); });
                }
                row.pmAdvObject->popup(event->globalPosition().toPoint());
            }
        } else if (event->button() == Qt::LeftButton) {
            session.AdvObjectClick(index);
        }
        TImage::mousePressEvent(event);
    }

private:
    ShellSkinPart& session;
    int index;
};

// Shows a banner's picture when the size its header claims (read before anything is decoded)
// keeps the banner and the whole row within their pixel bounds.
bool LoadBannerPicture(BannerRow& row, int index, const QByteArray& bytes) {
    const sAdvObject& object = row.Objects[index];
    static const char* const formats[4] = {"gif", "jpeg", "bmp", "png"};
    if (object.Kind > 3 || !row.Controls[index]) return false;
    const QSize size = PictureHeaderSize(bytes, formats[object.Kind]);
    if (!size.isValid() || size.isEmpty()) return false;
    const qint64 pixels = qint64(size.width()) * size.height();
    qint64 others = 0;
    for (int i = 0; i < row.BannerCount; ++i)
        if (i != index) others += row.ShownPixels[i];
    if (pixels > BannerRow::MaxPicturePixels || others + pixels > BannerRow::MaxRowPixels) return false;
    if (!LoadImageFromBytes(row.Controls[index], bytes, object.Kind, true)) return false;
    row.ShownPixels[index] = pixels;
    return true;
}

}  // namespace

BannerRow& ShellSkinPart::Banners() {
    if (!bannerRow) bannerRow = std::make_unique<BannerRow>();
    return *bannerRow;
}

QByteArray BannerCacheKey(const QByteArray& key) {
    if (key.size() != 16) return QByteArray();
    return BinToHex16(key);
}

void ShellSkinPart::FreeAdvObjects() {
    BannerRow& row = Banners();
    for (auto& control : row.Controls) {
        delete control.data();
        control.clear();
    }
    row.BannerCount = 0;
    row.MenuTag = -1;
    for (qint64& pixels : row.ShownPixels) pixels = 0;
}

// 58: a new banner row replaces the old one.
void ShellSkinPart::HandleBannerRow(hvDataGet& data) {
    FreeAdvObjects();
    BannerRow& row = Banners();
    row.BannerRowHeight = data.ReadByte();
    const int count = data.ReadByte();
    if (count > BannerRow::MaxObjects) return;
    row.BannerCount = count;
    for (int i = 0; i < count; ++i) {
        sAdvObject& object = row.Objects[i];
        data.ReadByte();
        object.Kind = static_cast<uint8_t>(data.ReadByte());
        object.Key = data.ReadStringA8();
        object.Link = data.ReadStringW16();
        object.Left = static_cast<uint16_t>(data.ReadWord());
        object.Top = static_cast<uint8_t>(data.ReadByte());
        object.Data.clear();

        auto* label = new BannerLabel(*this, i, &formWindow());
        label->setToolTip(PlainHint(chatLines().DescribeInternalLink(object.Link)));
        if (!object.Link.isEmpty()) label->setCursor(Qt::PointingHandCursor);
        label->setGeometry(object.Left, object.Top, 0, 0);
        label->show();
        row.Controls[i] = label;
    }
    // The window makes room for the new row (the banners are placed by that layout), and the
    // tabs move with the strip they stand on.
    shellSkinPart().RelayoutMainWindow(true);
    chatSurface().LayoutChatTabs();
    LayoutAdvObjects();
    if (count != 0) LoadAdvObjects(0);
}

void ShellSkinPart::LoadAdvObjects(int first) {
    BannerRow& row = Banners();
    for (int i = first; i < row.BannerCount; ++i) {
        sAdvObject& object = row.Objects[i];
        const QByteArray cacheKey = CacheKeyOf(object);
        QByteArray cached;
        if (!cacheKey.isEmpty() && LoadCachedFile(cached, cacheKey, kBannerExtension)) {
            // A picture that does not load leaves its control empty.
            LoadBannerPicture(row, i, cached);
            LayoutAdvObjects();
            continue;
        }
        QByteArray request;
        AppendByte(request, i);
        AppendStringA8(request, object.Key);
        AppendU24(request, 0);
        serverLink().SendPacket(kBannerDataRequest, request);
        return;
    }
}

// 59: one piece of a banner picture.
void ShellSkinPart::HandleBannerData(hvDataGet& data) {
    BannerRow& row = Banners();
    const int index = data.ReadByte();
    const QByteArray key = data.ReadStringA8();
    const int offset = data.ReadU24();
    const bool last = data.ReadByte() != 0;
    const QByteArray piece = data.ReadStringA24();
    if (index >= row.BannerCount) return;
    sAdvObject& object = row.Objects[index];
    if (key != object.Key || offset != object.Data.size()) return;
    if (object.Data.size() + piece.size() > BannerRow::MaxPictureBytes) return;
    object.Data.append(piece);
    if (!last) {
        QByteArray request;
        AppendByte(request, index);
        AppendStringA8(request, object.Key);
        AppendU24(request, object.Data.size());
        serverLink().SendPacket(kBannerDataRequest, request);
        return;
    }
    const QByteArray cacheKey = CacheKeyOf(object);
    if (!cacheKey.isEmpty()) StoreCachedFile(object.Data, cacheKey, kBannerExtension);
    LoadBannerPicture(row, index, object.Data);
    LayoutAdvObjects();
    LoadAdvObjects(index + 1);
}

void ShellSkinPart::LayoutAdvObjects() {
    BannerRow& row = Banners();
    if (row.BannerRowHeight == 0) return;
    // The banners sit inside the frame the skin layout reserved for the row (beside the main
    // panel, below the top band), each at its own place in that frame and clipped to it.
    const hvBorders& frame = MainGraphics.borders[hvGraphics::bAdvertising];
    const int windowWidth = formWindow().width();
    const int frameBottom = frame.outerTop + frame.outerHeight - frame.bottomHeight;
    for (int i = 0; i < row.BannerCount; ++i) {
        TImage* label = row.Controls[i];
        if (!label) continue;
        const QSize own(label->PictureWidth(), label->PictureHeight());
        const int left = frame.outerLeft + frame.leftWidth + row.Objects[i].Left;
        const int top = frame.outerTop + frame.topHeight + row.Objects[i].Top;
        const int width = qMax(0, qMin(own.width(), windowWidth - frame.rightWidth - left));
        const int height = qMax(0, qMin(own.height(), frameBottom - top));
        label->setGeometry(left, top, width, height);
    }
}

void ShellSkinPart::AdvObjectClick(int index) {
    BannerRow& row = Banners();
    if (index < 0 || index >= row.BannerCount || row.Objects[index].Link.isEmpty()) return;
    chatLines().FollowInternalLink(row.Objects[index].Link, 0);
}

void ShellSkinPart::nCopyLinkClick() {
    BannerRow& row = Banners();
    const int tag = row.MenuTag;
    if (tag < 0 || tag >= row.BannerCount || !row.Controls[tag]) return;
    const QString hint = row.Controls[tag]->toolTip();
    if (!hint.isEmpty()) QApplication::clipboard()->setText(hint);
}

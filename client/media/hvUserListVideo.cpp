#include "client/media/hvUserListVideo.h"
#include "platform/AccessibleRoles.h"
#include "client/language/LangString.h"
#include "client/media/ConferenceObjects.h"

#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/contacts/UserMenu.h"
#include "client/contacts/hvUsersList.h"
#include "client/foundation/pictures/PictureScaling.h"
#include "client/parts/ChatLines.h"
#include "client/parts/UserListOptions.h"
#include "client/parts/FormFacts.h"
#include "client/parts/MediaLines.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettingsStore.h"
#include "client/foundation/text/ConferenceSettings.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/media/MediaPicture.h"
#include "client/shell/hvGraphics.h"

#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

// Colours of the tiles (the 0x00BBGGRR values of the design as RGB).
const QColor kTileBorder(0xE0, 0xE0, 0xE0);
const QColor kCaptionFill(0xF0, 0xF0, 0xF0);
const QColor kNoCameraFill(0x2B, 0x2A, 0x29);

// A bitmap of that size filled with one colour and framed with another, as a filled rectangle
// with a pen draws it.
QImage framedBitmap(int width, int height, const QColor& fill, const QColor& border)
{
    QImage b(std::max(0, width), std::max(0, height), QImage::Format_RGB32);
    if (b.isNull())
        return b;
    b.fill(fill);
    QPainter p(&b);
    p.setPen(border);
    p.drawRect(0, 0, b.width() - 1, b.height() - 1);
    return b;
}

// The name shortened from its end until it and ".." fit the width; unchanged when it fits.
QString fitName(const QString& name, const QFontMetrics& fm, int width)
{
    if (fm.horizontalAdvance(name) <= width)
        return name;
    QString n = name;
    while (!n.isEmpty() && fm.horizontalAdvance(n + QStringLiteral("..")) > width)
        n.chop(1);
    return n + QStringLiteral("..");
}

QString currentWindow(const hvLinks* links)
{
    return links ? ChatLinesOf(*links).CurrentChatWindowName() : QString();
}

}  // namespace

hvUserListVideo::hvUserListVideo() { Init(); }

hvUserListVideo::~hvUserListVideo() = default;

void hvUserListVideo::Init()
{
    Tiles.clear();
    TileWidth = TileHeight = 0;
    CaptionFontName = QStringLiteral("Tahoma");
    CaptionFontSize = 8;
    UserIconPicture = QImage();
    NoCameraPicture = QImage();
}

void hvUserListVideo::Cleanup()
{
    UserIconPicture = QImage();
    NoCameraPicture = QImage();
}

void hvUserListVideo::Attach(QScrollArea* area, hvLinks& links)
{
    TileArea = area;
    links_ = &links;
}

void hvUserListVideo::Detach()
{
    // The area goes with its form: the clearing asks that form nothing more.
    links_ = nullptr;
    Clear();
    TileArea = nullptr;
    menu_.reset();
}

int hvUserListVideo::CaptionHeight() const { return Scale >= 1.5 ? int(Scale * 0.9 * 20) : 20; }

int hvUserListVideo::MarkWidth() const { return Scale >= 1.5 ? int(Scale * 0.9 * 20) : 20; }

QWidget* hvUserListVideo::content() const { return TileArea ? TileArea->widget() : nullptr; }

void hvUserListVideo::Clear()
{
    if (links_)
        Scale = FormFactsOf(*links_).ScreenScale;
    for (auto& t : Tiles)
        delete t->picture;
    Tiles.clear();
    order_.clear();
    mouseDownIndex_ = -1;
    built_ = false;
    builtChannel_.clear();
}

int hvUserListVideo::FindByName(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (Tiles[size_t(i)]->name == name)
            return i;
    return -1;
}

MediaPicture* hvUserListVideo::createTile(int index)
{
    auto* pic = new MediaPicture(content());
    SetAccessibleRole(pic, QAccessible::ListItem);
    SetKeyboardButton(pic);
    pic->Tag = index;
    pic->resize(TileWidth, TileHeight);
    pic->SetPicture(framedBitmap(TileWidth, TileHeight, kCaptionFill, kTileBorder));
    // The handlers find the tile by its tag, which follows the tile when another one is removed.
    pic->OnClick = [this, pic] { TileClick(pic->Tag); };
    pic->OnMouseDown = [this, pic](int, int, int) { TileMouseDown(pic->Tag); };
    pic->OnMouseUp = [this, pic](int button, int, int) { TileMouseUp(pic->Tag, button); };
    pic->show();
    return pic;
}

QSize hvUserListVideo::ShownPictureSize() const
{
    const int w = sVideoConfSettings.tileWidth;
    const int h = sVideoConfSettings.tileHeight;
    const QScreen* screen = TileArea ? TileArea->screen() : QGuiApplication::primaryScreen();
    if (!screen || w <= 0 || h <= 0)
        return QSize(std::max(0, w), std::max(0, h));
    // Each tile is a bitmap of its own: one larger than the area (or, downwards, where the tiles
    // scroll, the screen) can show would only cost memory and time (a record of 4096 x 4096 made
    // every member's tile 64 MB, built again at every record).
    QSize whole = screen->availableGeometry().size();
    if (TileArea && TileArea->contentsRect().width() > 0)
        whole.setWidth(std::min(whole.width(), TileArea->contentsRect().width()));
    const QSize room = whole - QSize(2, CaptionHeight() + 2);
    if (w <= room.width() && h <= room.height())
        return QSize(w, h);
    const double f = std::min(double(std::max(1, room.width())) / w, double(std::max(1, room.height())) / h);
    return QSize(std::max(1, int(w * f)), std::max(1, int(h * f)));
}

void hvUserListVideo::RebuildIfResized()
{
    const QSize shown = ShownPictureSize();
    if (built_ && content() && builtChannel_ == currentWindow(links_) && TileWidth == shown.width() + 2
        && TileHeight == shown.height() + CaptionHeight() + 2 && (!links_ || Scale == FormFactsOf(*links_).ScreenScale))
        return;
    Rebuild();
}

void hvUserListVideo::Rebuild()
{
    Clear();
    const QSize shown = ShownPictureSize();
    TileWidth = shown.width() + 2;
    TileHeight = shown.height() + CaptionHeight() + 2;
    const int ch = Channels.FindByName(currentWindow(links_));
    if (ch < 0 || !content())
        return;
    built_ = true;
    builtChannel_ = currentWindow(links_);
    const hvChannels::sChans& channel = *Channels.Items[size_t(ch)];
    for (quint16 member : channel.Members) {
        if (Count() >= kMaxTiles)
            break;
        const hvChatUsers::sUsers* user = ChatUsers.At(member);
        if (!user)
            continue;
        auto item = std::make_unique<sUserListVideoItem>();
        item->name = user->Name;
        item->audioActive = links_ && MediaLinesOf(*links_).IsConferenceAudioActive(user->Name);
        Tiles.push_back(std::move(item));
        Tiles.back()->picture = createTile(Count() - 1);
        ResetTile(Count() - 1, true);
    }
    order_.resize(Tiles.size());
    for (int i = 0; i < Count(); ++i)
        order_[size_t(i)] = i;
    std::sort(order_.begin(), order_.end(), [this](int a, int b) { return before(a, b); });
    Arrange(false);
}

bool hvUserListVideo::before(int a, int b)
{
    ++NameComparisons;
    const int c = QString::localeAwareCompare(Tiles[size_t(a)]->name, Tiles[size_t(b)]->name);
    return c < 0 || (c == 0 && a < b);
}

std::vector<int>::iterator hvUserListVideo::orderPlace(int index)
{
    return std::lower_bound(order_.begin(), order_.end(), index, [this](int a, int b) { return before(a, b); });
}

void hvUserListVideo::Arrange(bool keepScrollPosition)
{
    QWidget* area = content();
    if (!area)
        return;
    // An area resized past the tiles' width shows them at another size: built again for it.
    if (built_ && (TileWidth != ShownPictureSize().width() + 2 || TileHeight != ShownPictureSize().height() + CaptionHeight() + 2)) {
        Rebuild();
        return;
    }
    QScrollBar* bar = TileArea->verticalScrollBar();
    const int position = bar->value();
    for (auto& t : Tiles)
        t->placed = false;
    Q_ASSERT(order_.size() == Tiles.size());
    // The client width of the area: the scroll bar's room is not the tiles'.
    const int areaWidth = TileArea->contentsRect().width() - (bar->isVisible() ? bar->width() : 0);
    int x = 0;
    int y = 0;
    for (const int pick : order_) {
        if (x > 0 && areaWidth < x + TileWidth + 10) {
            x = 0;
            y += TileHeight + 10;
        }
        sUserListVideoItem& t = *Tiles[size_t(pick)];
        t.placed = true;
        t.picture->move(x + 10, y + 10);
        x += TileWidth + 10;
    }
    // The scroll range ends below the last row; a shorter content still covers the whole area,
    // so the background shows everywhere.
    const int range = Count() > 0 ? y + TileHeight + 20 : 0;
    area->resize(areaWidth, std::max(range, TileArea->contentsRect().height()));
    bar->setValue(keepScrollPosition ? position : 0);
}

void hvUserListVideo::refreshPlaceholders()
{
    const int w = TileWidth;
    const int h = PictureAreaHeight();
    if (UserIconPicture.width() != w || UserIconPicture.height() != h) {
        UserIconPicture = framedBitmap(w, h, kConferenceSilver, kTileBorder);
        const QImage& icon = MainGraphics.GetPng(QStringLiteral("VideoConference"), QStringLiteral("UserIcon"));
        if (!UserIconPicture.isNull() && !icon.isNull()) {
            QImage drawn(icon.size(), QImage::Format_RGB32);
            drawn.fill(kConferenceSilver);
            {
                QPainter p(&drawn);
                p.drawImage(0, 0, icon);
            }
            if (drawn.width() > w - 2 || drawn.height() > h - 2)
                FitBitmapInPlace(drawn, 0, w - 2, h - 2, 1);
            QPainter p(&UserIconPicture);
            p.drawImage((w - drawn.width()) / 2, (h - drawn.height()) / 2, drawn);
        }
    }
    if (NoCameraPicture.width() != w || NoCameraPicture.height() != h) {
        NoCameraPicture = framedBitmap(w, h, kNoCameraFill, kTileBorder);
        QImage mark = MainGraphics.GetBitmap(QStringLiteral("VideoConference"), QStringLiteral("NoCam"));
        if (!NoCameraPicture.isNull() && !mark.isNull()) {
            if (mark.width() > w - 2 || mark.height() > h - 2) {
                QImage fitted;
                FitBitmapInto(mark, fitted, 0, w - 2, h - 2, 1);
                mark = fitted;
            }
            QPainter p(&NoCameraPicture);
            p.drawImage((w - mark.width()) / 2, (h - mark.height()) / 2, mark);
        }
    }
}

void hvUserListVideo::ResetTile(int index, bool paint)
{
    if (index < 0 || index >= Count())
        return;
    refreshPlaceholders();
    if (paint) {
        MediaPicture* pic = Tiles[size_t(index)]->picture;
        QPainter p(&pic->Picture());
        p.drawImage(0, 0, UserIconPicture);
        pic->update();
    }
    DrawCaption(index);
}

void hvUserListVideo::DrawCaption(int index)
{
    if (index < 0 || index >= Count())
        return;
    const sUserListVideoItem& t = *Tiles[size_t(index)];
    MediaPicture* pic = t.picture;
    // Assistive technology reads the tile by its user, speaking or not.
    pic->setAccessibleName(t.name);
    pic->setAccessibleDescription(t.audioActive ? LangString(QStringLiteral("UserList"), 57) : QString());
    if (pic->Picture().isNull())
        return;
    const int capH = CaptionHeight();
    const int w = TileWidth;
    const int h = TileHeight;
    QPainter p(&pic->Picture());
    p.setPen(kTileBorder);
    p.setBrush(kCaptionFill);
    p.drawRect(0, h - capH - 1, w - 1, capH);
    int offset = 0;
    int areaWidth = w;
    int usable = w - 4;
    if (t.audioActive) {
        const int mark = MarkWidth();
        p.setPen(kTileBorder);
        p.drawLine(mark, h - capH - 1, mark, h - 1);
        offset = mark;
        if (Scale >= 1.5) {
            areaWidth = int(w - Scale * 0.9 * 20);
            usable = int(w - 4 - Scale * 0.9 * 19);
        } else {
            areaWidth = w - 20;
            usable = w - 23;
        }
        areaWidth = std::max(0, areaWidth);
        usable = std::max(0, usable);
    }
    const int ppi = Scale >= 1.5 ? int(Scale * 0.9 * 96) : 96;
    QFont font(CaptionFontName);
    font.setPixelSize(std::max(1, int(CaptionFontSize * ppi / 72.0 + 0.5)));
    p.setFont(font);
    const QFontMetrics fm(font);
    const QString text = fitName(t.name, fm, usable);
    const int tw = fm.horizontalAdvance(text);
    const int th = fm.height();
    p.setPen(Qt::black);
    p.drawText(offset + areaWidth / 2 - tw / 2, h - capH + (capH - 2) / 2 - th / 2 + fm.ascent(), text);
    if (t.audioActive) {
        const QImage& mark = MainGraphics.GetPng(QStringLiteral("VideoConference"), QStringLiteral("UserListAudioStatus"));
        if (!mark.isNull()) {
            if (Scale >= 1.5) {
                const int box = MarkWidth();
                p.drawImage((box - mark.width()) / 2, h - capH + (capH - mark.height()) / 2, mark);
            } else {
                p.drawImage(1, h - 1 - mark.height(), mark);
            }
        }
    }
    pic->update();
}

void hvUserListVideo::SetAudioActive(const QString& name, bool active)
{
    if (!links_ || !MediaLinesOf(*links_).ConferenceTileAreaShown())
        return;
    const int i = FindByName(name);
    if (i < 0 || Tiles[size_t(i)]->audioActive == active)
        return;
    Tiles[size_t(i)]->audioActive = active;
    DrawCaption(i);
}

void hvUserListVideo::DrawFrame(const QString& name, const QImage& picture)
{
    const int i = FindByName(name);
    if (i < 0 || picture.isNull())
        return;
    MediaPicture* pic = Tiles[size_t(i)]->picture;
    // A tile made smaller than the server's size (to fit the screen) shows the picture fitted.
    QImage shown = picture;
    const int roomW = TileWidth - 2, roomH = PictureAreaHeight() - 2;
    if (roomW > 0 && roomH > 0 && (shown.width() > roomW || shown.height() > roomH))
        FitBitmapInPlace(shown, 0, roomW, roomH, 1);
    {
        QPainter p(&pic->Picture());
        // The picture area only: the caption stays as it was drawn.
        p.setClipRect(0, 0, TileWidth, PictureAreaHeight());
        p.drawImage((TileWidth - shown.width()) / 2, (TileHeight + 1 - CaptionHeight()) / 2 - shown.height() / 2, shown);
    }
    pic->update();
}

void hvUserListVideo::DrawNoCamera(const QString& name)
{
    const int i = FindByName(name);
    if (i < 0)
        return;
    refreshPlaceholders();
    MediaPicture* pic = Tiles[size_t(i)]->picture;
    {
        QPainter p(&pic->Picture());
        p.drawImage(0, 0, NoCameraPicture);
    }
    pic->update();
}

void hvUserListVideo::AddUser(const QString& name)
{
    if (FindByName(name) >= 0 || Count() >= kMaxTiles || !content())
        return;
    auto item = std::make_unique<sUserListVideoItem>();
    item->name = name;
    item->audioActive = links_ && MediaLinesOf(*links_).IsConferenceAudioActive(name);
    Tiles.push_back(std::move(item));
    Tiles.back()->picture = createTile(Count() - 1);
    order_.insert(orderPlace(Count() - 1), Count() - 1);
    ResetTile(Count() - 1, true);
    Arrange(true);
}

void hvUserListVideo::RemoveUser(const QString& name)
{
    const int i = FindByName(name);
    if (i < 0)
        return;
    delete Tiles[size_t(i)]->picture;
    const int last = Count() - 1;
    order_.erase(std::find(order_.begin(), order_.end(), i));
    if (i != last) {
        // The last tile takes the gap's index: placed again by it, as a tie is decided by it.
        order_.erase(std::find(order_.begin(), order_.end(), last));
        Tiles[size_t(i)] = std::move(Tiles[size_t(last)]);
        Tiles[size_t(i)]->picture->Tag = i;
        Tiles.pop_back();
        order_.insert(orderPlace(i), i);
    } else {
        Tiles.pop_back();
    }
    if (mouseDownIndex_ >= Count())
        mouseDownIndex_ = -1;
    Arrange(true);
}

namespace {
QByteArray packedOne(const QString& name)
{
    return U24ToBin(1) + PackStringW8(name) + PackStringA8(QByteArray());
}
}  // namespace

void hvUserListVideo::TileClick(int index)
{
    if (index < 0 || index >= Count() || !links_)
        return;
    UserListsOf(*links_).QueueUserListCommand(MainSettingsOf(*links_).Values().DefaultPrivate ? 6 : 0, packedOne(Tiles[size_t(index)]->name));
}

void hvUserListVideo::TileMouseDown(int index) { mouseDownIndex_ = index; }

void hvUserListVideo::TileMouseUp(int index, int button)
{
    const bool same = index == mouseDownIndex_ && index >= 0 && index < Count();
    mouseDownIndex_ = -1;
    if (!same || !links_)
        return;
    const QString name = Tiles[size_t(index)]->name;
    if (button == kMouseMiddle) {
        UserListsOf(*links_).QueueUserListCommand(29, packedOne(name));
    } else if (button == kMouseRight) {
        ClickedName = name;
        UsersListMain.ConferenceUserName = name;
        if (!menu_) {
            menu_ = std::make_unique<hvUserPopupMenu>();
            menu_->Build(100, TileArea, links_);
        }
        menu_->TargetName = name;
        if (menu_->Popup)
            menu_->Popup->popup(ClickMenuPoint());
    }
}

/*
 * Composes the call view in a bitmap of its own and copies that to the window when Qt asks for
 * painting. Arrange sets the geometry and creates the bitmaps, which then receive the frames.
 * MarkDirty records what changed and posts a message; the message comes back through event and
 * WndProc to Repaint, which draws the marked parts into ViewImage and schedules paintEvent.
 * FormClose drops all bitmaps, so Arrange has to run again before anything can be drawn, which
 * FormShow sees to on the next opening.
 */
#include "client/media/TfVideoCallsFullScreen.h"

#include "client/shell/MainSettingsAccess.h"
#include "client/language/LangString.h"
#include "client/parts/MainForm.h"
#include "client/media/CallFrameThreads.h"
#include "client/media/CallPeers.h"
#include "client/media/TfVideo.h"
#include "platform/TickCount.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>

FORM_GLOBAL(TfVideoCallsFullScreen, fVideoCallsFullScreen);

namespace {

// Sizes here are whole pixels: a fraction of .5 and more rounds up.
int roundHalfUp(double v)
{
    return int(std::trunc(v + 0.5));
}

}  // namespace

TfVideoCallsFullScreen::TfVideoCallsFullScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fVideoCallsFullScreen"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAutoFillBackground(false);
    // Qt no longer erases the background before painting, which avoids flicker but leaves
    // paintEvent to fill the window itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // FormShow and resizeEvent skip the layout while either side is zero, so no bitmaps are made
    // before the view has a real size.
    resize(0, 0);
    pFPS = new QLabel(this);
    pFPS->setTextFormat(Qt::PlainText);
    pFPS->setObjectName(QStringLiteral("pFPS"));
    pFPS->setGeometry(8, 8, 73, 26);
    pFPS->setAlignment(Qt::AlignCenter);
    pFPS->setFrameShape(QFrame::Panel);
    pFPS->setAutoFillBackground(true);
    pFPS->hide();
    pmVideoCallsFullScreen = new QMenu(this);
    pmVideoCallsFullScreen->setObjectName(QStringLiteral("pmVideoCallsFullScreen"));
    miFullScreen = pmVideoCallsFullScreen->addAction(QString());
    miFullScreen->setObjectName(QStringLiteral("miFullScreen"));
    miFullScreen->setCheckable(true);
    miFullScreen->setChecked(true);
    pmVideoCallsFullScreen->setDefaultAction(miFullScreen);
    connect(miFullScreen, &QAction::triggered, this, [this] {
        // A click on a checkable action has already unticked it. The form outlives the closing, so
        // the tick is put back for the next time the menu opens. setChecked does not emit
        // triggered, so this does not call itself again.
        miFullScreen->setChecked(true);
        close();
    });
}

TfVideoCallsFullScreen::~TfVideoCallsFullScreen()
{
    // The global is cleared only when it refers to this instance, so that it does not keep
    // pointing at a destroyed form.
    if (fVideoCallsFullScreen == this)
        fVideoCallsFullScreen = nullptr;
}

void TfVideoCallsFullScreen::ApplyLanguage()
{
    miFullScreen->setText(LangString(QStringLiteral("Voice"), 25));
}

void TfVideoCallsFullScreen::ShowOver(QWidget* window)
{
    // The screen's whole area is taken explicitly as well: without a window manager the
    // full-screen state alone leaves the window at the size it had.
    QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen)
        setGeometry(screen->geometry());
    showFullScreen();
    raise();
    activateWindow();
}

void TfVideoCallsFullScreen::Arrange()
{
    const int W = width();
    const int H = height();
    // resizeEvent compares against this size, so a resize to a size that is already laid out does
    // not build everything twice.
    LastLayoutSize = QSize(W, H);
    int n = 0;
    for (size_t i = 0; i < CallPeers.size(); ++i) {
        if (CallPeers[i].inUse) {
            ++n;
        } else {
            // A slot no longer in use gives up its bitmap. Its TileRect stays as it was, but
            // Repaint does not look at it while HasTile is false.
            HasTile[i] = false;
            Tiles[i] = QImage();
            TileDirty[i] = false;
        }
    }
    // Without a main form there are no settings to read, and the fixed aspects 16:9 for the inset
    // and 4:3 for the peers apply.
    const sMainSettingsRecord* settings = MainFormWindow() ? &CurrentMainSettings() : nullptr;
    TfVideo* v = fVideo.Made();
    const bool localPicture = v && !v->NoLocalVideo;
    // The inset keeps the local frame's shape in the bottom-right corner, at most a fifth of the
    // screen high.
    if (!localPicture) {
        HasInset = false;
        LocalInset = QImage();
        InsetRect = QRect();
    } else {
        // The shape comes from the real local frames if their size is known, else from the
        // configured video size, else it is 16:9.
        double x = 16.0 / 9.0;
        if (v->LocalFrameProcessThread && v->LocalFrameProcessThread->frameWidth > 0 &&
            v->LocalFrameProcessThread->frameHeight > 0)
            x = double(v->LocalFrameProcessThread->frameWidth) / v->LocalFrameProcessThread->frameHeight;
        else if (settings && settings->VideoWidth > 0 && settings->VideoHeight > 0)
            x = double(settings->VideoWidth) / settings->VideoHeight;
        int insetHeight = roundHalfUp(W / x);
        int insetWidth = W;
        // Example: on a 1920 by 1080 view with 16:9 frames the full width would need a height of
        // 1080, more than 1080 / 5 = 216. The inset becomes 384 by 216 and stands at 1536, 864.
        if (insetHeight > H / 5) {
            insetHeight = H / 5;
            insetWidth = roundHalfUp((H / 5) * x);
        }
        InsetRect = QRect(W - insetWidth, H - insetHeight, insetWidth, insetHeight);
        // An inset that keeps its size keeps its bitmap too, so a new layout does not replace the
        // last local frame with the no-video picture.
        if (!HasInset || LocalInset.size() != InsetRect.size()) {
            HasInset = true;
            LocalInset = QImage(InsetRect.size(), QImage::Format_RGB32);
            v->PaintNoVideo(LocalInset);
        }
    }
    if (n > 0) {
        // The column width is rounded up so that no strip stays free at the right. Seven peers on
        // 1920 pixels get 275 each, 1925 together, and the last column runs 5 pixels past the
        // edge.
        const int a = (W + n - 1) / n;
        // The inset reaches the right and bottom edges of the view, so comparing the tile's right
        // and bottom edges with the inset's top left corner is enough.
        auto overlaps = [&](const QRect& t) {
            return localPicture && InsetRect.x() < t.x() + t.width() && InsetRect.y() < t.y() + t.height();
        };
        // Each picture stands at the top left of its column. It stands in the middle of its
        // column instead (a single peer in the middle of the screen, as the conference's speaker
        // is) unless that would put a picture under the local inset that the plain places keep
        // clear of it.
        std::array<QRect, kCallPeerCount> plain{}, centred{};
        bool centring = true;
        int k = 0;
        for (size_t i = 0; i < CallPeers.size(); ++i) {
            const sVoiceVideoRemoteUsers& peer = CallPeers[i];
            if (!peer.inUse)
                continue;
            double A = settings ? settings->RemoteUsersAspectRatio : 4.0 / 3.0;
            // The size of the frames the peer really sends takes precedence over the configured
            // aspect.
            if (peer.frameWidth > 0 && peer.frameHeight > 0)
                A = double(peer.frameWidth) / peer.frameHeight;
            TileAspect[i] = A;
            int h = roundHalfUp(a / A);
            int w = a;
            // A picture too tall for the view is limited by the height instead, and its width
            // follows from the aspect, leaving part of the column black.
            if (h > H) {
                h = H;
                w = roundHalfUp(H * A);
            }
            plain[i] = QRect(a * k, 0, w, h);
            centred[i] = QRect(a * k + (a - w) / 2, (H - h) / 2, w, h);
            // One such tile switches centring off for all of them. Example: two 4:3 peers on 1920
            // by 1080 get 960 by 720 each. Centred, the second would end at y 900, below the
            // inset's top at 864; at the top it ends at 720 and stays clear, so both go to the
            // top.
            if (overlaps(centred[i]) && !overlaps(plain[i]))
                centring = false;
            // Counts only slots in use, so free slots between peers leave no empty columns.
            ++k;
        }
        for (size_t i = 0; i < CallPeers.size(); ++i) {
            if (!CallPeers[i].inUse)
                continue;
            TileRect[i] = centring ? centred[i] : plain[i];
            const QSize size = TileRect[i].size();
            // As with the inset, a tile of unchanged size keeps its last frame; only a new or
            // resized one starts with the no-video picture.
            if (!HasTile[i] || Tiles[i].size() != size) {
                HasTile[i] = true;
                Tiles[i] = QImage(qMax(0, size.width()), qMax(0, size.height()), QImage::Format_RGB32);
                if (v && !Tiles[i].isNull())
                    v->PaintNoVideo(Tiles[i]);
            }
            TileOverlapsInset[i] = overlaps(TileRect[i]);
        }
    }
    if (ViewImage.isNull() || ViewImage.size() != QSize(W, H)) {
        ViewImage = W > 0 && H > 0 ? QImage(W, H, QImage::Format_RGB32) : QImage();
        if (!ViewImage.isNull())
            ViewImage.fill(Qt::black);
    }
    // A full repaint draws each existing tile and the inset anyway, so the single marks are
    // dropped.
    FullRepaint = true;
    InsetDirty = false;
    TileDirty.fill(false);
    MarkDirty(true, false, 0);
    // The local frames go to the inset now, sized as it is.
    if (v)
        v->UpdateLocalFrameTarget();
}

// Only the first matching argument counts: the whole view, then the inset, then the slot. A slot
// out of range marks nothing; the message is still posted, but adds no work of its own.
void TfVideoCallsFullScreen::MarkDirty(bool wholeView, bool inset, int slot)
{
    if (wholeView)
        FullRepaint = true;
    else if (inset)
        InsetDirty = true;
    else if (slot >= 0 && slot < int(TileDirty.size()))
        TileDirty[size_t(slot)] = true;
    PostMessage(this, WM_REPAINT_VIEW);
}

void TfVideoCallsFullScreen::Repaint()
{
    // A repaint message may still be queued when the view closes; by then there is no bitmap to
    // draw into.
    if (ViewImage.isNull())
        return;
    QPainter p(&ViewImage);
    bool drawn = false;
    if (FullRepaint) {
        p.fillRect(ViewImage.rect(), Qt::black);
        drawn = true;
    }
    // A tile reaching under the inset paints over it, so the inset has to be drawn again after
    // such a tile even if no new local frame came.
    bool insetCovered = false;
    for (size_t i = 0; i < Tiles.size(); ++i) {
        if (!HasTile[i] || !(FullRepaint || TileDirty[i]))
            continue;
        p.drawImage(TileRect[i].topLeft(), Tiles[i]);
        TileDirty[i] = false;
        drawn = true;
        if (TileOverlapsInset[i])
            insetCovered = true;
    }
    if ((FullRepaint || InsetDirty || insetCovered) && HasInset) {
        p.drawImage(InsetRect.topLeft(), LocalInset);
        drawn = true;
    }
    p.end();
    FullRepaint = false;
    InsetDirty = false;
    // The first message of a burst draws all marks; the later ones find nothing marked and end
    // here without another window update.
    if (drawn) {
        ++RepaintCount;
        update();
    }
}

// The first call only starts the clock, so the 30 frames counted after it span 30 full intervals.
void TfVideoCallsFullScreen::CountFrame()
{
    const uint32_t now = GetTickCount();
    if (!FrameCountStarted) {
        FrameCountStarted = true;
        FrameCountStart = now;
        FrameCounter = 0;
        return;
    }
    if (++FrameCounter < 30)
        return;
    // The unsigned difference stays right when the tick count wraps around to zero.
    const double t = (now - FrameCountStart) * 0.001;
    FrameCountStart = now;
    FrameCounter = 0;
    if (t <= 0)
        return;
    // The rate is held in tenths and cut, not rounded. 30 frames in 4 seconds give 75, shown as
    // 7.5; in 60 seconds they give 5, which needs the leading "0.".
    const int r = int(30 / t * 10);
    const QString digits = QString::number(r);
    const QString text = r < 10 ? QStringLiteral("0.") + digits : digits.left(digits.size() - 1) + QLatin1Char('.') + digits.right(1);
    pFPS->setText(text + QStringLiteral(" fps"));
    if (pFPS->isVisible())
        pFPS->raise();
}

void TfVideoCallsFullScreen::WndProc(TMessage& message)
{
    if (message.Msg == WM_REPAINT_VIEW)
        Repaint();
}

bool TfVideoCallsFullScreen::event(QEvent* e)
{
    if (DeliverWindowMessage(this, e))
        return true;
    return QWidget::event(e);
}

void TfVideoCallsFullScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (ViewImage.isNull())
        p.fillRect(rect(), Qt::black);
    else
        p.drawImage(0, 0, ViewImage);
}

void TfVideoCallsFullScreen::FormShow()
{
    if (width() > 0 && height() > 0)
        Arrange();
}

void TfVideoCallsFullScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Spontaneous show events come from the window system, for example after minimising; the
    // bitmaps still exist then and need no new layout.
    if (!e->spontaneous())
        FormShow();
}

void TfVideoCallsFullScreen::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (isVisible() && size() != LastLayoutSize && width() > 0 && height() > 0)
        Arrange();
}

void TfVideoCallsFullScreen::FormClose()
{
    ViewImage = QImage();
    for (size_t i = 0; i < Tiles.size(); ++i) {
        Tiles[i] = QImage();
        HasTile[i] = false;
        TileDirty[i] = false;
    }
    LocalInset = QImage();
    HasInset = false;
    FullRepaint = false;
    InsetDirty = false;
    // An invalid size equals no real one, so the next opening cannot be mistaken for a size
    // already laid out.
    LastLayoutSize = QSize();
    pFPS->hide();
}

void TfVideoCallsFullScreen::closeEvent(QCloseEvent* e)
{
    // The bitmaps and the inset go first, so the local frame target is chosen below when the view
    // no longer has an inset.
    FormClose();
    QWidget::closeEvent(e);
    // The windowed pictures take the next frames again.
    if (fVideo.Made())
        fVideo->UpdateLocalFrameTarget();
}

void TfVideoCallsFullScreen::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_F && e->modifiers() == Qt::NoModifier) {
        pFPS->setVisible(!pFPS->isVisible());
        if (pFPS->isVisible())
            pFPS->raise();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TfVideoCallsFullScreen::mouseDoubleClickEvent(QMouseEvent*)
{
    close();
}

void TfVideoCallsFullScreen::contextMenuEvent(QContextMenuEvent* e)
{
    pmVideoCallsFullScreen->popup(e->globalPos());
}

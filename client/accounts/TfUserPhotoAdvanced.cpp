/*
 * Lets the user zoom and move a picture behind a fixed frame and hands back the part in view. The
 * view is held as a zoom factor and two offsets from the picture's centre, measured in frame
 * pixels. Buttons, wheel and dragging change these values and call RequestRender, which has
 * RenderView limit the offsets and cut out the visible part, then ComposePreview show it. Execute
 * sets up this state, runs the dialog and, after OK, draws once more for a 300 x 400 frame to make
 * the result.
 */
#include "client/accounts/TfUserPhotoAdvanced.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>

#include "client/foundation/dialogs/DialogButtons.h"
#include "client/foundation/dialogs/TextRoom.h"
#include "client/parts/FormFacts.h"
#include "client/language/LangString.h"

// Built on first use while the main form stands, and gone before it: it works for that form.
FORM_GLOBAL_OF_MAIN_FORM(TfUserPhotoAdvanced, fUserPhotoAdvanced);

namespace {

QImage stretch(const QImage& source, int w, int h)
{
    // At least one pixel each way, because scaling to a zero size gives a null image. The aspect
    // is ignored since the callers have already worked out both sides.
    return source.scaled(qMax(1, w), qMax(1, h), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

double TfUserPhotoAdvanced::screenScale() const { return links_ ? FormFactsOf(*links_).ScreenScale : 1.0; }

TfUserPhotoAdvanced::TfUserPhotoAdvanced(hvLinks* links, QWidget* parent) : QDialog(parent), links_(links)
{
    setObjectName(QStringLiteral("fUserPhotoAdvanced"));
    setFixedSize(413, 451);
    pPhoto = new QWidget(this);
    pPhoto->setGeometry(8, 8, 300, 400);
    pPhoto->setAutoFillBackground(true);
    imEditPhotoBorders = new QLabel(pPhoto);
    imEditPhotoBorders->setTextFormat(Qt::PlainText);
    imEditPhotoBorders->setGeometry(0, 0, 300, 400);
    imEditPhotoBorders->setCursor(Qt::SizeAllCursor);
    // The label has no mouse signals of its own; eventFilter turns its events into dragging.
    imEditPhotoBorders->installEventFilter(this);
    auto small = [this](const QString& text, int x, int y) {
        auto* b = new QPushButton(text, this);
        b->setGeometry(x, y, 25, 25);
        b->setAutoDefault(false);
        return b;
    };
    btScaleUp = small(QStringLiteral("+"), 330, 12);
    btScaleDown = small(QStringLiteral("-"), 360, 12);
    btTop = small(QStringLiteral("\u2191"), 345, 60);
    btLeft = small(QStringLiteral("\u2190"), 318, 88);
    btCenter = small(QStringLiteral("\u25CB"), 345, 88);
    btRight = small(QStringLiteral("\u2192"), 372, 88);
    btBottom = small(QStringLiteral("\u2193"), 345, 116);
    btCut = new QPushButton(this);
    btCut->setGeometry(318, 160, 87, 25);
    btInclude = new QPushButton(this);
    btInclude->setGeometry(318, 190, 87, 25);
    CreateConfirmCancel(this, btOK, btCancel, 249, 418);
    tmRender = new QTimer(this);
    // The delay for postponed drawings. The timer repeats by nature, so tmRenderTimer stops it
    // after one shot.
    tmRender->setInterval(10);
    connect(tmRender, &QTimer::timeout, this, [this] { tmRenderTimer(); });
    connect(btScaleUp, &QPushButton::clicked, this, [this] { btScaleUpClick(); });
    connect(btScaleDown, &QPushButton::clicked, this, [this] { btScaleDownClick(); });
    connect(btLeft, &QPushButton::clicked, this, [this] { btLeftClick(); });
    connect(btRight, &QPushButton::clicked, this, [this] { btRightClick(); });
    connect(btTop, &QPushButton::clicked, this, [this] { btTopClick(); });
    connect(btBottom, &QPushButton::clicked, this, [this] { btBottomClick(); });
    connect(btCenter, &QPushButton::clicked, this, [this] { btCenterClick(); });
    connect(btCut, &QPushButton::clicked, this, [this] { btCutClick(); });
    connect(btInclude, &QPushButton::clicked, this, [this] { btIncludeClick(); });
    connect(btOK, &QPushButton::clicked, this, [this] {
        // Set before close() ends the event loop in Execute; other ways of closing leave it false
        // and the caller's picture unchanged.
        Accepted = true;
        close();
    });
    connect(btCancel, &QPushButton::clicked, this, [this] { close(); });
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCut->setObjectName(QStringLiteral("btCut"));
    btInclude->setObjectName(QStringLiteral("btInclude"));
    ApplyLanguage();
}

TfUserPhotoAdvanced::~TfUserPhotoAdvanced()
{
    if (fUserPhotoAdvanced == this)
        fUserPhotoAdvanced = nullptr;
}

void TfUserPhotoAdvanced::ApplyLanguage()
{
    setWindowTitle(LangString(QStringLiteral("Account"), 16));
    btCut->setText(LangString(QStringLiteral("Account"), 20));
    btInclude->setText(LangString(QStringLiteral("Account"), 21));
    btOK->setText(LangString(QStringLiteral("Buttons"), 3));
    btCancel->setText(LangString(QStringLiteral("Buttons"), 4));
    // The design's sizes are the least; a wider caption widens the two picture buttons and the
    // window, and OK and Cancel keep their place at the right edge.
    const int buttons = qMax(87, qMax(textroom::TextWidth(btCut), textroom::TextWidth(btInclude)));
    for (QPushButton* b : {btCut, btInclude})
        b->resize(buttons, b->height());
    // 318 + 87 + 8 gives the design's 413. Buttons of 120 pixels give 446, with OK at 282 and
    // Cancel at 363.
    const int width = qMax(413, btInclude->x() + buttons + 8);
    setFixedSize(width, 451);
    btOK->move(width - 413 + 249, btOK->y());
    btCancel->move(btOK->x() + 81, btCancel->y());
}

// Gives the zoom at which the whole picture just fits the frame. It tries the height first and
// falls back to the width: 1200 x 800 in 300 x 400 starts at 0.5, would be 600 wide, and so ends
// at 0.25. Small pictures are enlarged: 100 x 100 gives 3. An empty picture gives 1, which avoids
// dividing by zero.
double TfUserPhotoAdvanced::FitScale() const
{
    const int W = SourcePicture.width();
    const int H = SourcePicture.height();
    if (W <= 0 || H <= 0)
        return 1.0;
    double m = double(FrameHeight) / H;
    if (RoundHalfUp(H * m) > FrameHeight || RoundHalfUp(W * m) > FrameWidth)
        m = double(FrameWidth) / W;
    return m;
}

double TfUserPhotoAdvanced::FillScale() const
{
    const int W = SourcePicture.width();
    const int H = SourcePicture.height();
    if (W <= 0 || H <= 0)
        return 1.0;
    // The larger ratio covers the whole frame and lets the rest hang over. For 1200 x 800 in 300 x
    // 400 it is 0.5: the picture becomes 600 x 400 and its sides are cut.
    return qMax(double(imEditPhotoBorders->height()) / H, double(imEditPhotoBorders->width()) / W);
}

bool TfUserPhotoAdvanced::IsCentred() const
{
    // Offsets are fractions after zooming, so less than half a pixel counts as centred.
    return ViewOffsetX > -0.5 && ViewOffsetX < 0.5 && ViewOffsetY > -0.5 && ViewOffsetY < 0.5;
}

void TfUserPhotoAdvanced::FitPicture()
{
    ViewScale = FitScale();
    ViewOffsetX = 0;
    ViewOffsetY = 0;
}

bool TfUserPhotoAdvanced::Execute(QImage& picture, QWidget* owner)
{
    Accepted = false;
    // No real zoom is negative, so the first drawing cannot be skipped as a repeat of the one left
    // from an earlier picture.
    LastRender.scale = -1;
    SourcePicture = picture.convertToFormat(QImage::Format_RGB888);
    AdoptCaller(this, owner);
    imEditPhotoBorders->setGeometry(0, 0, pPhoto->width(), pPhoto->height());
    // FitPicture divides by these sizes through FitScale, so they have to be set before it runs.
    FrameWidth = imEditPhotoBorders->width();
    FrameHeight = imEditPhotoBorders->height();
    FitPicture();
    // Drawn before the window opens, so it appears with its picture and with the buttons already
    // enabled or disabled to match.
    RequestRender(true);
    exec();
    if (!Accepted) {
        ViewPicture = QImage();
        PreviewBuffer = QImage();
        return false;
    }
    // The frame may be larger than 300 x 400 at a high screen scale: zoom and offsets are brought
    // to the 400-pixel frame before the final drawing, so the result is at most 300 x 400.
    const double f = 400.0 / FrameHeight;
    ViewScale *= f;
    ViewOffsetX *= f;
    ViewOffsetY *= f;
    Rendering = true;
    LastRender.scale = -1;
    RenderView(300, 400);
    Rendering = false;
    // ViewPicture is the cut without the preview's white margins, so the result can be smaller
    // than 300 x 400 in either direction.
    picture = ViewPicture.copy();
    ViewPicture = QImage();
    PreviewBuffer = QImage();
    imEditPhotoBorders->setPixmap(QPixmap());
    return true;
}

// Works out which part of the source a w x h frame shows and draws it into ViewPicture. It also
// corrects the stored offsets, so that the view cannot leave the picture. The four flags tell
// whether there is more to see on each side and end up in the arrow buttons.
void TfUserPhotoAdvanced::RenderView(int w, int h)
{
    const int W = SourcePicture.width();
    const int H = SourcePicture.height();
    if (W <= 0 || H <= 0)
        return;
    double s = ViewScale;
    bool left = true, top = true, right = true, bottom = true;
    // Repeated steps of 1.1 rarely land on 1 exactly. Snapping to it lets the pixels be copied
    // without smoothing.
    if (s > 0.9999 && s < 1.0001)
        s = 1;
    const double sW = s * W;
    const double sH = s * H;
    auto same = [&] {
        // Called after the offsets have been limited, so pushing on against an edge compares equal
        // and costs no new drawing.
        return LastRender.w == w && LastRender.h == h && LastRender.scale == s && LastRender.x == ViewOffsetX &&
               LastRender.y == ViewOffsetY;
    };
    auto remember = [&] {
        LastRender.w = w;
        LastRender.h = h;
        LastRender.scale = s;
        LastRender.x = ViewOffsetX;
        LastRender.y = ViewOffsetY;
    };
    bool drawn = false;
    // The whole picture fits at this zoom, so there is nowhere to move and the offsets return to
    // 0.
    if (RoundHalfUp(sW) <= w && RoundHalfUp(sH) <= h) {
        ViewOffsetX = 0;
        ViewOffsetY = 0;
        left = top = right = bottom = false;
        if (!same()) {
            remember();
            ViewPicture = s == 1 ? SourcePicture.copy() : stretch(SourcePicture, RoundHalfUp(sW), RoundHalfUp(sH));
            drawn = true;
        }
    } else {
        // The visible width in source pixels, equal to w / s. For 1200 x 800 at 0.5 in 300 x 400
        // it is 600, the height is 800, and with no offset lx is 600 - 300 = 300, the middle of
        // the source.
        double vW = W / (sW / w);
        double vH = H / (sH / h);
        double outW = w;
        double outH = h;
        double lx = W / 2.0 - vW / 2 + ViewOffsetX / s;
        double ty = H / 2.0 - vH / 2 + ViewOffsetY / s;
        // The picture is narrower than the frame here, though too high for it. Its full width is
        // shown at its own scaled size and not stretched to w.
        if (RoundHalfUp(vW) > W) {
            vW = W;
            outW = sW;
            ViewOffsetX = 0;
            lx = 0;
            left = right = false;
        } else if (RoundHalfUp(lx) <= 0) {
            // The offset is pulled back to where the picture's edge meets the frame's. In the
            // example above -200 becomes 150 - 300 = -150, so a move the other way takes effect at
            // once.
            ViewOffsetX = w / 2.0 - sW / 2;
            lx = 0;
            left = false;
            if (RoundHalfUp(vW) >= W)
                right = false;
        } else if (RoundHalfUp(lx) + RoundHalfUp(vW) >= W) {
            // The same at the right edge: an offset of 200 becomes 300 - 150 = 150 and lx becomes
            // 1200 - 600 = 600.
            ViewOffsetX = sW / 2 - w / 2.0;
            lx = W - RoundHalfUp(vW);
            right = false;
            // Rounding can make the visible part as wide as the source; then there is nothing on
            // the left either.
            if (RoundHalfUp(lx) <= 0)
                left = false;
        }
        if (RoundHalfUp(vH) > H) {
            vH = H;
            outH = sH;
            ViewOffsetY = 0;
            ty = 0;
            top = bottom = false;
        } else if (RoundHalfUp(ty) <= 0) {
            ViewOffsetY = h / 2.0 - sH / 2;
            ty = 0;
            top = false;
            if (RoundHalfUp(vH) >= H)
                bottom = false;
        } else if (RoundHalfUp(ty) + RoundHalfUp(vH) >= H) {
            ViewOffsetY = sH / 2 - h / 2.0;
            ty = H - RoundHalfUp(vH);
            bottom = false;
            if (RoundHalfUp(ty) <= 0)
                top = false;
        }
        if (!same()) {
            remember();
            // Cutting first and scaling afterwards means that only the visible part is smoothed,
            // however far the view is zoomed in.
            const QImage part = SourcePicture.copy(RoundHalfUp(lx), RoundHalfUp(ty), RoundHalfUp(vW), RoundHalfUp(vH));
            ViewPicture = s == 1 ? part : stretch(part, RoundHalfUp(outW), RoundHalfUp(outH));
            drawn = true;
        }
    }
    if (drawn) {
        btLeft->setEnabled(left);
        btTop->setEnabled(top);
        btRight->setEnabled(right);
        btBottom->setEnabled(bottom);
    }
}

// Puts ViewPicture in the middle of a white image of the frame's size and sets the zoom and
// centring buttons. It has to follow RenderView, which may have corrected the offsets read here.
void TfUserPhotoAdvanced::ComposePreview()
{
    const QSize size(FrameWidth, FrameHeight);
    if (PreviewBuffer.size() != size)
        PreviewBuffer = QImage(size, QImage::Format_RGB32);
    PreviewBuffer.fill(Qt::white);
    {
        // The inner block ends the painter before the buffer is turned into a pixmap.
        QPainter p(&PreviewBuffer);
        p.drawImage(PreviewBuffer.width() / 2 - ViewPicture.width() / 2,
                    PreviewBuffer.height() / 2 - ViewPicture.height() / 2, ViewPicture);
    }
    imEditPhotoBorders->setPixmap(QPixmap::fromImage(PreviewBuffer));
    // The exact comparison works because FitPicture stores the very value FitScale computes again
    // here. The same holds for btCutClick and FillScale.
    const bool fitted = ViewScale == FitScale() && IsCentred();
    btInclude->setEnabled(!fitted);
    btScaleDown->setEnabled(!fitted);
    btCut->setEnabled(!(ViewScale == FillScale() && IsCentred()));
    btCenter->setEnabled(!IsCentred());
}

void TfUserPhotoAdvanced::RequestRender(bool now)
{
    if (!now) {
        // Starting a running timer begins its wait anew, so a quick run of wheel steps or mouse
        // moves is drawn once, after a pause of 10 ms.
        tmRender->start();
        return;
    }
    tmRender->stop();
    if (Rendering) {
        // A request that arrives during a drawing is only noted; the loop below then draws again
        // with the newest values.
        RenderAgain = true;
        return;
    }
    do {
        RenderAgain = false;
        Rendering = true;
        RenderView(FrameWidth, FrameHeight);
        ComposePreview();
        Rendering = false;
    } while (RenderAgain);
}

void TfUserPhotoAdvanced::tmRenderTimer()
{
    if (!tmRender->isActive())
        return;
    tmRender->stop();
    RequestRender(true);
}

void TfUserPhotoAdvanced::btScaleUpClick()
{
    const double s = ViewScale * 1.1;
    // A step that would pass 10 is dropped whole: from 9.5 the next would be 10.45, so the zoom
    // stays at 9.5.
    if (s > 10)
        return;
    ViewScale = s;
    // Offsets grow with the zoom to keep the same source point in the middle: 50 at zoom 0.5 and
    // 55 at 0.55 both mean 100 source pixels.
    ViewOffsetX *= 1.1;
    ViewOffsetY *= 1.1;
    RequestRender(false);
}

void TfUserPhotoAdvanced::btScaleDownClick()
{
    ViewScale *= 1 / 1.1;
    ViewOffsetX *= 1 / 1.1;
    ViewOffsetY *= 1 / 1.1;
    // The lower limit is the fitted size for large pictures and the natural size for small ones.
    // With a fitted zoom of 0.25 it stops at 0.25, with one of 3 it goes down to 1. Reaching the
    // limit also centres the picture.
    const double m = qMin(FitScale(), 1.0);
    if (ViewScale < m) {
        ViewScale = m;
        ViewOffsetX = 0;
        ViewOffsetY = 0;
    }
    RequestRender(false);
}

void TfUserPhotoAdvanced::btLeftClick()
{
    // Offsets move the view and not the picture, so a smaller X shows more of the left side. The
    // step is 10 pixels at scale 1 and 15 at 1.5; RenderView limits it at the edge.
    ViewOffsetX -= 10 * screenScale();
    RequestRender(true);
}

void TfUserPhotoAdvanced::btRightClick()
{
    ViewOffsetX += 10 * screenScale();
    RequestRender(true);
}

void TfUserPhotoAdvanced::btTopClick()
{
    ViewOffsetY -= 10 * screenScale();
    RequestRender(true);
}

void TfUserPhotoAdvanced::btBottomClick()
{
    ViewOffsetY += 10 * screenScale();
    RequestRender(true);
}

void TfUserPhotoAdvanced::btCenterClick()
{
    ViewOffsetX = 0;
    ViewOffsetY = 0;
    RequestRender(true);
}

void TfUserPhotoAdvanced::btIncludeClick()
{
    FitPicture();
    RequestRender(true);
}

void TfUserPhotoAdvanced::btCutClick()
{
    ViewScale = FillScale();
    ViewOffsetX = 0;
    ViewOffsetY = 0;
    RequestRender(true);
}

void TfUserPhotoAdvanced::FrameMouseDown(const QPoint& at)
{
    DragX = at.x();
    DragY = at.y();
    Dragging = true;
}

void TfUserPhotoAdvanced::FrameMouseMove(const QPoint& at)
{
    if (!Dragging || (at.x() == DragX && at.y() == DragY))
        return;
    // Subtracted so that the picture follows the pointer: five pixels to the right lower the
    // offset by 5 and bring in more of the left side.
    ViewOffsetX -= at.x() - DragX;
    ViewOffsetY -= at.y() - DragY;
    DragX = at.x();
    DragY = at.y();
    RequestRender(false);
}

void TfUserPhotoAdvanced::FrameMouseUp(const QPoint& at)
{
    if (!Dragging)
        return;
    Dragging = false;
    // With no movement since the last move event the offsets are already right, and any drawing
    // still due is left to the timer.
    if (at.x() == DragX && at.y() == DragY)
        return;
    ViewOffsetX -= at.x() - DragX;
    ViewOffsetY -= at.y() - DragY;
    RequestRender(true);
}

void TfUserPhotoAdvanced::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        btCancel->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfUserPhotoAdvanced::wheelEvent(QWheelEvent* event)
{
    // Each wheel event counts as one step whatever its size; a purely sideways one changes
    // nothing.
    if (event->angleDelta().y() > 0)
        btScaleUpClick();
    else if (event->angleDelta().y() < 0)
        btScaleDownClick();
    event->accept();
}

bool TfUserPhotoAdvanced::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == imEditPhotoBorders &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease)) {
        // Only mouse events are mouse events: every other kind passes by untouched.
        auto* mouse = static_cast<QMouseEvent*>(event);
        switch (type) {
        case QEvent::MouseButtonPress:
            // Only the left button drags. Presses and releases of other buttons are swallowed
            // without effect.
            if (mouse->button() == Qt::LeftButton)
                FrameMouseDown(mouse->position().toPoint());
            return true;
        case QEvent::MouseMove:
            FrameMouseMove(mouse->position().toPoint());
            return true;
        case QEvent::MouseButtonRelease:
            if (mouse->button() == Qt::LeftButton)
                FrameMouseUp(mouse->position().toPoint());
            return true;
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

/*
 * Shows one picture at a time in a label: a still image, a running GIF or a drawing callback. Each
 * assignment drops the movie and the state of the previous source, so that kind, image, JPEG bytes
 * and callback agree. Stills go to the label as a pixmap or, after PaintPictureItself, are painted
 * from the stored image; a GIF is left to the label. The free functions at the end decode bytes by
 * kind code and resize picture and control together.
 */
#include "client/foundation/dialogs/TImage.h"

#include "client/foundation/pictures/PictureDecoding.h"
#include "client/foundation/pictures/PictureKinds.h"
#include "client/foundation/pictures/PictureCodec.h"
#include "client/foundation/pictures/PictureScaling.h"

#include <QBuffer>
#include <QMovie>
#include <QPainter>
#include <QPixmap>

TImage::TImage(QWidget* parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A picture control: any text it is given is shown as it is.
    setTextFormat(Qt::PlainText);
    SetTransparent(false);
}

TImage::~TImage()
{
    dropMovie();
}

// The movie reads from gifBuffer_, which in turn reads gifBytes_, so they are released in that
// order, after the label has let go of the movie. Without a movie this does nothing harmful, so
// every assignment can call it.
void TImage::dropMovie()
{
    if (movie_) {
        setMovie(nullptr);
        movie_->stop();
        delete movie_;
        movie_ = nullptr;
    }
    delete gifBuffer_;
    gifBuffer_ = nullptr;
    gifBytes_.clear();
}

void TImage::showStill()
{
    if (!paintsItself_) {
        setPixmap(image_.isNull() ? QPixmap() : QPixmap::fromImage(image_));
        return;
    }
    updateGeometry();
    update();
}

// Nothing here switches this mode off again. The label's own pixmap is dropped because paintEvent
// now draws image_ directly.
void TImage::PaintPictureItself()
{
    paintsItself_ = true;
    if (!pixmap().isNull())
        setPixmap(QPixmap());
    showStill();
}

bool TImage::paintsStill() const { return paintsItself_ && !movie_ && !image_.isNull(); }

QSize TImage::sizeHint() const
{
    if (!paintsStill())
        return QLabel::sizeHint();
    // As the label measures a pixmap: the picture with the frame and margins around it.
    const QMargins m = contentsMargins();
    // For example, a 100x50 image with a device pixel ratio of 2 counts as 50x25; with margins of
    // 1 on each side the hint is 52x27.
    return image_.deviceIndependentSize().toSize() + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize TImage::minimumSizeHint() const { return paintsStill() ? sizeHint() : QLabel::minimumSizeHint(); }

// A drawing callback wins over everything else, then comes a self-painted still; the label paints
// the rest, including a running movie.
void TImage::paintEvent(QPaintEvent* e)
{
    if (drawing_) {
        QPainter p(this);
        drawFrame(&p);
        const QRect area = contentsRect();
        // The clip is set before the translation because it is given in widget coordinates; set
        // afterwards, it would be shifted by the top-left corner twice.
        p.setClipRect(area);
        p.translate(area.topLeft());
        drawing_(p, area.width(), area.height());
        return;
    }
    if (!paintsStill()) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    drawFrame(&p);
    // At the top-left corner, clipped to the control, as the label places a pixmap.
    const QRect area = contentsRect();
    p.setClipRect(area);
    p.drawImage(area.topLeft(), image_);
}

void TImage::AssignDrawing(Drawing drawing)
{
    dropMovie();
    kind_ = GraphicKind::None;
    image_ = QImage();
    jpegBytes_.clear();
    if (!pixmap().isNull())
        setPixmap(QPixmap());
    drawing_ = std::move(drawing);
    update();
}

// A callback has no stored pixels, so it is run once on a transparent image of the control's
// current content size. The result therefore changes with the control's size, and an empty control
// gives a null image.
QImage TImage::RenderedPicture() const
{
    if (!drawing_)
        return image_;
    const QRect area = contentsRect();
    if (area.isEmpty())
        return QImage();
    QImage picture(area.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    drawing_(p, area.width(), area.height());
    return picture;
}

void TImage::ClearPicture()
{
    dropMovie();
    drawing_ = nullptr;
    kind_ = GraphicKind::None;
    image_ = QImage();
    jpegBytes_.clear();
    clear();
}

void TImage::AssignBitmap(const QImage& bitmap)
{
    dropMovie();
    drawing_ = nullptr;
    kind_ = bitmap.isNull() ? GraphicKind::None : GraphicKind::Bitmap;
    image_ = bitmap;
    jpegBytes_.clear();
    showStill();
}

void TImage::AssignJpeg(const QImage& decoded, const QByteArray& jpegBytes)
{
    dropMovie();
    drawing_ = nullptr;
    kind_ = GraphicKind::Jpeg;
    image_ = decoded;
    jpegBytes_ = jpegBytes;
    showStill();
}

void TImage::AssignPng(const QImage& png)
{
    dropMovie();
    drawing_ = nullptr;
    kind_ = GraphicKind::Png;
    image_ = png;
    jpegBytes_.clear();
    showStill();
}

// The first frame is decoded before anything is dropped, so bytes that fail to decode leave the
// current picture in place. That frame stays in image_ as the still form of the animation.
bool TImage::AssignGif(const QByteArray& gifBytes)
{
    QImage first;
    if (!DecodePicture(gifBytes, "gif", first, false))
        return false;
    dropMovie();
    drawing_ = nullptr;
    kind_ = GraphicKind::Gif;
    image_ = first;
    jpegBytes_.clear();
    // The buffer works on the member copy, not on the caller's array, because the movie goes on
    // reading it for as long as it plays.
    gifBytes_ = gifBytes;
    gifBuffer_ = new QBuffer(&gifBytes_);
    gifBuffer_->open(QIODevice::ReadOnly);
    movie_ = new QMovie(gifBuffer_, QByteArray("gif"));
    movie_->setCacheMode(QMovie::CacheNone);
    setMovie(movie_);
    movie_->start();
    return true;
}

QString TImage::GraphicClassName() const
{
    switch (kind_) {
    case GraphicKind::Bitmap: return QStringLiteral("tbitmap");
    case GraphicKind::Jpeg: return QStringLiteral("tjpegimage");
    case GraphicKind::Png: return QStringLiteral("tpngimage");
    case GraphicKind::Gif: return QStringLiteral("tgifimage");
    case GraphicKind::None: break;
    }
    return QString();
}

bool TImage::IsAnimating() const
{
    return movie_ && movie_->state() == QMovie::Running;
}

void TImage::SetTransparent(bool transparent)
{
    transparent_ = transparent;
    setAutoFillBackground(!transparent);
}

// The picture is replaced only once its bytes have decoded; an unknown kind or a failed decode
// returns false and leaves the control alone. The transparent flag counts for GIFs only, as the
// other kinds always end up opaque.
bool LoadImageFromBytes(TImage* image, const QByteArray& bytes, int kind, bool transparent)
{
    if (!image)
        return false;
    QImage decoded;
    switch (kind) {
    case PictureKindGif:
        if (!image->AssignGif(bytes))
            return false;
        image->SetTransparent(transparent);
        return true;
    case PictureKindJpeg:
        if (!LoadJpegFromBytes(bytes, decoded))
            return false;
        image->AssignJpeg(decoded, bytes);
        break;
    case PictureKindBmp:
        if (!LoadBitmapFromBytes(bytes, decoded))
            return false;
        image->AssignBitmap(decoded);
        break;
    case PictureKindPng:
        if (!LoadPngFromBytes(bytes, decoded))
            return false;
        image->AssignPng(decoded);
        break;
    default:
        return false;
    }
    image->SetTransparent(false);
    return true;
}

bool LoadImageFromKindedBytes(TImage* image, const QByteArray& bytes, bool transparent)
{
    // The first byte is the kind code and the rest is the picture, so fewer than two bytes hold no
    // picture. Reading the code as quint8 keeps a byte such as 200 from turning into -56.
    if (bytes.size() < 2)
        return false;
    return LoadImageFromBytes(image, bytes.mid(1), quint8(bytes.at(0)), transparent);
}

void ResizeImagePng(TImage* image, int width, int height)
{
    if (!image)
        return;
    QImage png = image->PictureImage();
    if (width != png.width() || height != png.height()) {
        ResizePngInPlace(png, width, height);
        image->AssignPng(png);
    }
    image->resize(width, height);
}

// When the picture already has the requested size only the control is resized, which spares a JPEG
// another lossy encoding.
void ResizeImagePicture(TImage* image, int width, int height)
{
    if (!image)
        return;
    if (image->PictureWidth() == width && image->PictureHeight() == height) {
        image->resize(width, height);
        return;
    }
    switch (image->PictureKind()) {
    case TImage::GraphicKind::Jpeg: {
        QByteArray jpeg = image->JpegBytes();
        QImage decoded;
        // Image and bytes are replaced together, so JpegBytes keeps matching what is shown. If
        // either step fails the old picture stays, and the control is still resized below.
        if (ResizeJpeg(jpeg, width, height, 2) && DecodeImageToBitmap(jpeg, decoded, false))
            image->AssignJpeg(decoded, jpeg);
        break;
    }
    case TImage::GraphicKind::Bitmap: {
        QImage bitmap = image->PictureImage();
        StretchBitmapInPlace(bitmap, width, height, 2);
        image->AssignBitmap(bitmap);
        break;
    }
    case TImage::GraphicKind::Gif:
        break;   // animated pictures keep their size
    case TImage::GraphicKind::Png:
        ResizeImagePng(image, width, height);
        // ResizeImagePng has already resized the control, so the shared resize at the end is
        // skipped.
        return;
    case TImage::GraphicKind::None:
        return;
    }
    image->resize(width, height);
}

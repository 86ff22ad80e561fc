#pragma once
#include <QByteArray>
#include <QImage>
#include <QLabel>

#include <functional>

class QBuffer;
class QMovie;
class QPainter;

// The image control: shows one picture at its top-left corner. The picture remembers which kind
// of graphic it is (bitmap, JPEG, PNG or animated GIF), because resizing treats them differently.
class TImage : public QLabel {
public:
    enum class GraphicKind { None, Bitmap, Jpeg, Png, Gif };

    explicit TImage(QWidget* parent = nullptr);
    ~TImage() override;

    void ClearPicture();
    void AssignBitmap(const QImage& bitmap);
    // The decoded picture together with the JPEG bytes it came from.
    void AssignJpeg(const QImage& decoded, const QByteArray& jpegBytes);
    void AssignPng(const QImage& png);
    // An animated GIF; false when the bytes are no complete GIF within the size limit.
    bool AssignGif(const QByteArray& gifBytes);
    // A picture drawn whenever the control paints, at the size the control has then, instead of
    // a still picture of that size held in memory: a skin frame piece as wide as the window
    // would otherwise cost a copy of that size. The drawing paints at (0, 0) within width x
    // height; what it leaves unpainted shows what lies below. The control has no still picture
    // (PictureImage() is empty) until another picture is assigned.
    using Drawing = std::function<void(QPainter&, int width, int height)>;
    void AssignDrawing(Drawing drawing);
    bool HasDrawing() const { return bool(drawing_); }
    // What the control shows at its present size: the drawing made on a transparent picture, or
    // the still picture.
    QImage RenderedPicture() const;

    GraphicKind PictureKind() const { return kind_; }
    // The VCL-style class name of the graphic in lower case: "tbitmap", "tjpegimage",
    // "tpngimage", "tgifimage", or empty when there is no picture.
    QString GraphicClassName() const;
    // The still picture (for a GIF its first frame).
    const QImage& PictureImage() const { return image_; }
    const QByteArray& JpegBytes() const { return jpegBytes_; }
    int PictureWidth() const { return image_.width(); }
    int PictureHeight() const { return image_.height(); }
    bool IsAnimating() const;

    // A transparent control lets its parent show through where the picture has no pixels.
    void SetTransparent(bool transparent);
    bool Transparent() const { return transparent_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // The control paints its still picture itself rather than handing the label a pixmap made
    // from it, which would hold every picture twice (skin pieces are as wide as the window). The
    // label's pixmap() is then empty.
    void PaintPictureItself();
    void paintEvent(QPaintEvent* e) override;

private:
    void showStill();
    void dropMovie();
    bool paintsStill() const;

    GraphicKind kind_ = GraphicKind::None;
    QImage image_;
    QByteArray jpegBytes_;
    QByteArray gifBytes_;
    QBuffer* gifBuffer_ = nullptr;
    QMovie* movie_ = nullptr;
    Drawing drawing_;
    bool transparent_ = false;
    bool paintsItself_ = false;
};

// Picture bytes of kind 0 to 3 into the control; a GIF animates and, with transparent, the GIF
// and the control are transparent; every other kind makes the control opaque. False when the
// bytes cannot be decoded (the control keeps its picture) or the kind is not 0 to 3.
bool LoadImageFromBytes(TImage* image, const QByteArray& bytes, int kind, bool transparent);
// A kind byte followed by picture bytes; fewer than 2 bytes: nothing happens (false).
bool LoadImageFromKindedBytes(TImage* image, const QByteArray& bytes, bool transparent);

// The control's PNG resized in place, and the control given the size.
void ResizeImagePng(TImage* image, int width, int height);
// The control's picture resized by its kind (a GIF is not resized) and the control given the size.
void ResizeImagePicture(TImage* image, int width, int height);

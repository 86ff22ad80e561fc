#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// The picture the viewer shows: the file's bytes, its size with the EXIF orientation applied and
// bitmaps decoded from it. A JPEG is first decoded at the smallest of the decoder's reductions
// that still gives the detail the view asks for, so that a large photo shown fitted costs a
// fraction of a full decode; the full-size bitmap is decoded when the view needs it (zooming in,
// original size) or when the picture is saved or copied.
class ViewerPicture {
public:
    // Files beyond this are refused unread: no JPEG of the largest picture allowed comes near it.
    static constexpr qint64 MaxFileSize = 256LL * 1024 * 1024;

    // Reads the file and decodes it with the detail that fitting it into fitBox shows (an empty
    // box: full size). False, leaving the picture as it was, when the file is missing,
    // unreadable, too large, cut off or no picture, or when its size passes the decoder's limit.
    bool Load(const QString& path, QSize fitBox);
    // The same over bytes already in memory.
    bool LoadBytes(const QByteArray& bytes, QSize fitBox);

    bool IsEmpty() const { return size_.isEmpty(); }
    // Full size, orientation applied.
    QSize Size() const { return size_; }
    int Width() const { return size_.width(); }
    int Height() const { return size_.height(); }
    // 6 or 8 when the file's EXIF orientation turned the picture a quarter, else 0.
    int Orientation() const { return orientation_; }

    // A bitmap with at least the detail of the picture at scale s (each of its pixels covers at
    // most 1/s picture pixels): the reduced one when it suffices, else the full-size one.
    const QImage& Detail(double scale);
    // The full-size bitmap; a null image only when decoding failed after a successful load.
    const QImage& FullSize();
    // Whether the full-size bitmap has been decoded.
    bool HasFullSize() const { return !full_.isNull(); }

private:
    bool decode(const QByteArray& bytes, double scale, QImage& out) const;

    QByteArray bytes_;
    QSize size_;
    int orientation_ = 0;
    bool jpeg_ = false;
    QImage reduced_;
    QImage full_;
};

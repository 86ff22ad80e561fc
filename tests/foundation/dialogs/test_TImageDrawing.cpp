// The image control's drawn picture: drawn at whatever size the control has when it paints, held
// as no picture of that size, and replaced by any still picture assigned after it.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "client/foundation/dialogs/TImage.h"

namespace {

QImage Grab(TImage& image) { return image.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// A drawing that marks its own corners, so that its origin and its size show in the picture.
TImage::Drawing CornerMarks()
{
    return [](QPainter& p, int w, int h) {
        p.fillRect(0, 0, w, h, Qt::white);
        p.fillRect(0, 0, 1, 1, Qt::red);
        p.fillRect(w - 1, h - 1, 1, 1, Qt::blue);
    };
}

}  // namespace

TEST(TImageDrawing, FollowsTheControlsSizeWithoutHoldingAPictureOfIt)
{
    TImage image;
    image.AssignDrawing(CornerMarks());
    EXPECT_TRUE(image.HasDrawing());
    EXPECT_TRUE(image.PictureImage().isNull());
    EXPECT_EQ(image.PictureKind(), TImage::GraphicKind::None);
    for (const QSize size : {QSize(10, 5), QSize(31, 7), QSize(1, 1), QSize(4, 40)}) {
        image.resize(size);
        const QImage shown = Grab(image);
        ASSERT_EQ(shown.size(), size);
        EXPECT_EQ(shown.pixelColor(size.width() - 1, size.height() - 1), QColor(Qt::blue)) << size.width() << "x" << size.height();
        if (size != QSize(1, 1)) {
            EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::red));
            EXPECT_EQ(shown.pixelColor(size.width() / 2, size.height() - 1 - (size.height() > 2 ? 1 : 0)).rgb(),
                      QColor(Qt::white).rgb());
        }
        // What the control shows, as a picture, is what it paints.
        EXPECT_EQ(image.RenderedPicture().convertToFormat(QImage::Format_ARGB32), shown);
        EXPECT_TRUE(image.PictureImage().isNull());
    }
}

TEST(TImageDrawing, DrawsInsideTheMarginsAndLeavesThemAlone)
{
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette pal = host.palette();
    pal.setColor(QPalette::Window, Qt::green);
    host.setPalette(pal);
    host.resize(40, 40);
    auto* image = new TImage(&host);
    image->SetTransparent(true);
    image->setContentsMargins(3, 2, 1, 4);
    image->setGeometry(0, 0, 14, 12);
    image->AssignDrawing(CornerMarks());
    const QImage shown = host.grab(QRect(0, 0, 14, 12)).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown.pixelColor(3, 2), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(14 - 1 - 1, 12 - 1 - 4), QColor(Qt::blue));
    // The margins show what lies below.
    EXPECT_EQ(shown.pixelColor(2, 2), QColor(Qt::green));
    EXPECT_EQ(shown.pixelColor(3, 1), QColor(Qt::green));
    EXPECT_EQ(shown.pixelColor(13, 11), QColor(Qt::green));
    EXPECT_EQ(image->RenderedPicture().size(), QSize(10, 6));
    // No room inside the margins: nothing to render.
    image->setContentsMargins(7, 0, 7, 0);
    EXPECT_TRUE(image->RenderedPicture().isNull());
}

TEST(TImageDrawing, AnyPictureAssignedAfterwardsReplacesTheDrawing)
{
    QImage still(3, 2, QImage::Format_ARGB32_Premultiplied);
    still.fill(Qt::yellow);
    const struct {
        const char* what;
        std::function<void(TImage&)> assign;
        bool hasStill;
    } cases[] = {
        {"bitmap", [&still](TImage& i) { i.AssignBitmap(still); }, true},
        {"png", [&still](TImage& i) { i.AssignPng(still); }, true},
        {"jpeg", [&still](TImage& i) { i.AssignJpeg(still, QByteArray("jpeg bytes")); }, true},
        {"nothing", [](TImage& i) { i.ClearPicture(); }, false},
    };
    for (const auto& c : cases) {
        TImage image;
        image.resize(8, 8);
        image.AssignDrawing(CornerMarks());
        c.assign(image);
        EXPECT_FALSE(image.HasDrawing()) << c.what;
        EXPECT_EQ(image.RenderedPicture(), image.PictureImage()) << c.what;
        const QImage shown = Grab(image);
        if (c.hasStill) {
            EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::yellow)) << c.what;
        } else {
            EXPECT_NE(shown.pixelColor(0, 0), QColor(Qt::red)) << c.what;
            EXPECT_NE(shown.pixelColor(7, 7), QColor(Qt::blue)) << c.what;
        }
        // A drawing after a still picture drops the picture.
        image.AssignDrawing(CornerMarks());
        EXPECT_TRUE(image.PictureImage().isNull()) << c.what;
        EXPECT_TRUE(image.JpegBytes().isEmpty()) << c.what;
        EXPECT_EQ(Grab(image).pixelColor(7, 7), QColor(Qt::blue)) << c.what;
    }
}

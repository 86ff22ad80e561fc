// The image viewer program on an X display of the test's own, driven by keys as a keyboard
// sends them: what reaches the program goes through the X platform's key handling, as it does
// for the user.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "tests/imageviewer/ViewerFixtures.h"
#include "tests/support/VirtualDisplay.h"

#include <X11/keysym.h>

using namespace viewerfixtures;

namespace {

// A picture much larger than the screen with detail everywhere, so that every zoom step changes
// what the window shows.
QImage Detailed()
{
    QImage image(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 5) & 0xFF, ((x / 40 + y / 40) % 2) * 255));
    return image;
}

// What the window shows once it has stood still for a while; null when it never did in time.
QImage SteadyPicture(const testx11::VirtualDisplay& display, unsigned long window)
{
    QElapsedTimer clock;
    clock.start();
    QImage last;
    int same = 0;
    while (clock.elapsed() < 30000) {
        const QImage now = display.GrabWindow(window);
        same = !now.isNull() && now == last ? same + 1 : 0;
        if (same >= 3)
            return now;
        last = now;
        QThread::msleep(100);
    }
    return {};
}

TEST(ViewerOnADisplay, TheKeypadsPlusAndMinusZoomInAndOut)
{
    testx11::VirtualDisplay display;
    if (!display.Start(QSize(640, 480)))
        GTEST_SKIP() << "no Xvfb";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + "/big.jpg";
    ASSERT_TRUE(writeFile(path, jpegOf(Detailed(), 95)));
    const QString program = qEnvironmentVariable("HALVENOR_PROGRAM_FOLDER") + "/halvenor-image-viewer";
    ASSERT_TRUE(QFile::exists(program)) << program.toStdString();

    QProcess viewer;
    {
        testx11::ProgramsOnDisplay onDisplay(display);
        viewer.start(program, {"-halvenor", path});
    }
    ASSERT_TRUE(viewer.waitForStarted(10000));
    unsigned long window = 0;
    QElapsedTimer clock;
    clock.start();
    while (!window && clock.elapsed() < 60000 && viewer.state() == QProcess::Running) {
        window = display.FindWindow(viewer.processId(), "Halvenor Image Viewer");
        if (!window)
            QThread::msleep(50);
    }
    ASSERT_NE(window, 0u) << viewer.readAllStandardError().toStdString();
    const QImage fitted = SteadyPicture(display, window);
    ASSERT_FALSE(fitted.isNull());
    // The keys go where the pointer is, as on a desktop that focuses the window under it.
    display.MovePointer(QPoint(fitted.width() / 2, fitted.height() / 2));

    ASSERT_TRUE(display.PressKey(XK_KP_Add));
    const QImage zoomed = SteadyPicture(display, window);
    ASSERT_FALSE(zoomed.isNull());
    EXPECT_NE(zoomed, fitted) << "the keypad's plus left the picture as it was";

    // Zooming out stops at the fitted size: two steps back give the first picture again.
    ASSERT_TRUE(display.PressKey(XK_KP_Subtract));
    ASSERT_TRUE(display.PressKey(XK_KP_Subtract));
    EXPECT_EQ(SteadyPicture(display, window), fitted) << "the keypad's minus did not zoom back out";

    viewer.kill();
    viewer.waitForFinished(10000);
}

} // namespace

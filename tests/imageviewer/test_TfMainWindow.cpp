/*
 * Drives a real viewer window over JPEG files built in a temporary folder and checks its state,
 * its pixels and the files it leaves on disk. Each test gets a fresh folder and a recorder that
 * takes over the message boxes, so errors and questions become lists to compare and no box waits
 * for a user. The usual path is to write pictures, open a window on one, send keys, mouse events
 * or direct calls, let the render timer run out and then compare. Whatever reaches outside the
 * folder, such as the environment, the working folder or the URL handler, has to be set before the
 * step that reads it and put back afterwards.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>

#include <memory>

#include "imageviewer/DesktopOpen.h"
#include "imageviewer/ImageViewMath.h"
#include "imageviewer/TfMainWindow.h"
#include "imageviewer/ViewerMessages.h"
#include "tests/imageviewer/ViewerFixtures.h"

using namespace viewerfixtures;

namespace {

// Collects the boxes the viewer shows and answers its questions.
struct MessageRecorder {
    // Both lists grow until a test clears them, so comparing a whole list also proves that no
    // further message came.
    QStringList errors;
    QStringList questions;
    // Returned for errors and questions alike; a test sets it before the key that leads to a
    // question.
    bool answer = true;
    MessageRecorder()
    {
        // The hook keeps a pointer to this object, so the recorder has to stay at one address
        // until its destructor takes the hook out again.
        SetViewerMessageHook([this](const QString& text, bool question) {
            (question ? questions : errors) << text;
            return answer;
        });
    }
    ~MessageRecorder() { SetViewerMessageHook(nullptr); }
};

// Sets an environment variable for the length of a scope and then restores what was there. Only
// the name's pointer is kept, so the name must outlive the object, as a string literal does.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), saved_(qgetenv(name))
    {
        // The old state was read in the initialiser list, before this line overwrites it.
        qputenv(name, value);
    }
    ~EnvironmentVariable()
    {
        // An unset variable and an empty one both read as an empty array, so the flag decides
        // whether to write the old value back or remove the variable.
        if (had_)
            qputenv(name_, saved_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray saved_;
};

// Reads text n of the "ImageViewer" section from the English language file, so that expected
// messages follow that file instead of being repeated in the tests.
QString englishText(int n)
{
    ViewerLanguageFile language(411, 401);
    language.LoadLanguage(ViewerProgramFolder(), "English");
    return language.GetLangText("ImageViewer", n);
}

class ViewerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test works with an unusable
        // folder.
        ASSERT_TRUE(dir.isValid());
        // The closing slash is part of the value: tests append bare file names to it and compare
        // the result with CurrentFile.
        folder = dir.path() + "/pictures/";
        ASSERT_TRUE(QDir().mkpath(folder));
    }

    // Writes the bytes as given, so a test can plant a damaged file under a picture's name. It
    // uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    QString picture(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder + name;
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }

    // The window on a picture, shown at the given client size, with its first render done.
    std::unique_ptr<TfMainWindow> open(const QString& path, QSize client = QSize(800, 600))
    {
        // A constructor that has already given up yields a window that is returned unshown, so
        // callers expecting a failure can still ask Terminated().
        auto window = std::make_unique<TfMainWindow>(QStringList{"halvenor-image-viewer", "-halvenor", path});
        if (window->Terminated())
            return window;
        // The size is set before showing because the first resize fits the picture: 1600 x 1200
        // opened at 800 x 600 starts at scale 0.5, a number many tests build on.
        window->resize(client);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle(window.get());
        return window;
    }

    // Lets window-system events arrive and the 10 ms render timer run out, however busy the
    // machine is.
    static void settle(TfMainWindow* window = nullptr)
    {
        // Without this first wait an idle timer could merely mean that the event which starts it
        // has not arrived yet. After it, the timer is watched for up to five seconds rather than
        // for a fixed time.
        QTest::qWait(40);
        if (window) {
            EXPECT_TRUE(QTest::qWaitFor([window] { return !window->tmRender->isActive(); }, 5000));
        }
    }

    // Removes the whole tree when the fixture goes. The windows are locals of the test bodies, so
    // they are gone before the folder and the recorder.
    QTemporaryDir dir;
    QString folder;
    MessageRecorder messages;
};

TEST_F(ViewerWindow, AnArgumentThatNamesNoJpegEndsTheProgramWithItsMessage)
{
    // No arguments at all, the switch without a path, and a path with another extension.
    const QStringList cases[] = {{"viewer"}, {"viewer", "-halvenor"}, {"viewer", "-halvenor", "/tmp/photo.png"}};
    for (const QStringList& args : cases) {
        // Each round compares the complete list, so messages of the round before must not remain.
        messages.errors.clear();
        // Built directly and never shown: the decision to end falls in the constructor.
        TfMainWindow window(args);
        EXPECT_TRUE(window.Terminated()) << args.join(' ').toStdString();
        EXPECT_EQ(messages.errors, QStringList{englishText(1)}) << args.join(' ').toStdString();
    }
}

TEST_F(ViewerWindow, APictureThatCannotBeShownEndsTheProgramWithItsMessage)
{
    const QByteArray jpeg = jpegOf(marked(64, 48));
    // The cases fail at different points: no file, data that stops halfway, a header claiming
    // 20000 x 20000 pixels over a tiny picture, and text under a picture's name.
    const QString cases[] = {
        folder + "missing.jpg",
        picture("cut.jpg", jpeg.left(jpeg.size() / 2)),
        picture("huge.jpg", withFrameSize(jpeg, 20000, 20000)),
        picture("text.jpg", "no picture here"),
        folder + "old.jpg.d/notes.txt",   // ".jpg" only in a folder name: accepted, then fails
    };
    for (const QString& path : cases) {
        messages.errors.clear();
        auto window = open(path);
        EXPECT_TRUE(window->Terminated()) << path.toStdString();
        EXPECT_EQ(messages.errors, QStringList{englishText(2)}) << path.toStdString();
        // Were the text missing from the language file, the comparison above could succeed with an
        // empty message.
        EXPECT_FALSE(englishText(2).isEmpty());
    }
}

TEST_F(ViewerWindow, WithoutLanguageFilesTheStartupFolderIsReportedCorrupted)
{
    // The temporary folder holds no "Languages" folder, so there is no file to take texts from.
    EnvironmentVariable programFolder("HALVENOR_PROGRAM_FOLDER", dir.path().toUtf8());
    TfMainWindow window({"viewer", "-halvenor", picture("a.jpg", jpegOf(marked(8, 8)))});
    EXPECT_TRUE(window.Terminated());
    // Calling first() on an empty list is undefined, hence the ASSERT. Only the first message is
    // compared, and with a literal, since no language file can supply it.
    ASSERT_FALSE(messages.errors.isEmpty());
    EXPECT_EQ(messages.errors.first(), "Program's start-up folder is corrupted (411)");
}

TEST_F(ViewerWindow, TextsComeFromTheChosenLanguageOrTheFirstFile)
{
    EnvironmentVariable programFolder("HALVENOR_PROGRAM_FOLDER", dir.path().toUtf8());
    ASSERT_TRUE(QDir(dir.path()).mkdir("Languages"));
    const QString header = "==============================";
    const QStringList lines = {header + "Buttons=====", "b0"};
    // A section is a header line followed by its entries, counted from zero: "Knopf 18" is entry
    // 18 of "Buttons", "Bild 0" entry 0 of "ImageViewer".
    QStringList german = {header + "Buttons====="};
    for (int i = 0; i < 30; ++i)
        german << "Knopf " + QString::number(i);
    german << header + "ImageViewer=====";
    for (int i = 0; i < 12; ++i)
        german << "Bild " + QString::number(i);
    ASSERT_TRUE(writeFile(dir.path() + "/Languages/Deutsch.lng", german.join("\r\n").toUtf8()));
    const QString path = picture("a.jpg", jpegOf(marked(8, 8)));
    // The first round names the language and also passes a monitor that is no number, which must
    // not stop the start. The second names none and must still get the German texts, from the only
    // file there is.
    for (const QStringList& args : {QStringList{"viewer", "-halvenor", path, "-language", "Deutsch", "-monitor", "zwei"},
                                    QStringList{"viewer", "-halvenor", path}}) {
        TfMainWindow window(args);
        ASSERT_FALSE(window.Terminated());
        EXPECT_EQ(window.windowTitle(), "Bild 0");
        EXPECT_EQ(window.miFullScreen->text(), "Bild 5");
        EXPECT_EQ(window.miOriginalSize->text(), "Bild 8");
        EXPECT_EQ(window.miScaleUP->text(), "Bild 9");
        EXPECT_EQ(window.miScaleDown->text(), "Bild 10");
        // The captions come from two sections: save and copy are taken from "Buttons", the others
        // checked here from "ImageViewer".
        EXPECT_EQ(window.miSave->text(), "Knopf 18");
        EXPECT_EQ(window.miCopy->text(), "Knopf 28");
        EXPECT_EQ(window.miOpenWith->text(), "Bild 4");
    }
    EXPECT_TRUE(messages.errors.isEmpty());
}

TEST_F(ViewerWindow, CommandsCarryTheirKeyBindings)
{
    auto window = open(picture("a.jpg", jpegOf(marked(64, 48))));
    // Return and the keypad's Enter are different keys to Qt, so a command meant for both lists
    // two sequences. The lists are compared in order.
    const struct {
        QAction* action;
        QList<QKeySequence> keys;
    } cases[] = {
        {window->miFullScreen,
         {QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::AltModifier | Qt::KeypadModifier | Qt::Key_Enter)}},
        {window->miOriginalSize, {QKeySequence(Qt::Key_Return), QKeySequence(Qt::KeypadModifier | Qt::Key_Enter)}},
        {window->miScaleUP, {QKeySequence(Qt::KeypadModifier | Qt::Key_Plus)}},
        {window->miScaleDown, {QKeySequence(Qt::KeypadModifier | Qt::Key_Minus)}},
        {window->miSave, {QKeySequence(Qt::CTRL | Qt::Key_S)}},
        {window->miCopy, {QKeySequence(Qt::CTRL | Qt::Key_C)}},
        {window->miOpenWith, {QKeySequence(Qt::CTRL | Qt::Key_O)}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.action->shortcuts(), c.keys) << c.action->text().toStdString();
        EXPECT_TRUE(window->actions().contains(c.action));   // active while the window is
        EXPECT_TRUE(window->pmMain->actions().contains(c.action));
    }
    EXPECT_EQ(window->pmMain->defaultAction(), window->miFullScreen);
    // Menu order: full screen, separator, original size, zoom in, zoom out, separator, save,
    // copy, open with.
    const QList<QAction*> items = window->pmMain->actions();
    // Seven commands and two separators; the ASSERT also guards the indexing below.
    ASSERT_EQ(items.size(), 9);
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_TRUE(items[5]->isSeparator());
    EXPECT_EQ(items[2], window->miOriginalSize);
    EXPECT_EQ(items[8], window->miOpenWith);
}

TEST_F(ViewerWindow, KeysDriveTheView)
{
    auto window = open(picture("a.jpg", jpegOf(marked(1600, 1200), 80)));
    // Qt delivers window shortcuts only to the active window, so without this wait the key clicks
    // could go unanswered.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_DOUBLE_EQ(window->Scale, 0.5);

    QTest::keyClick(window.get(), Qt::Key_Plus, Qt::KeypadModifier);
    // One zoom step multiplies by 1.1: 0.5 becomes 0.55.
    EXPECT_DOUBLE_EQ(window->Scale, 0.55);
    QTest::keyClick(window.get(), Qt::Key_Plus);   // the main keyboard's plus is not bound
    EXPECT_DOUBLE_EQ(window->Scale, 0.55);
    QTest::keyClick(window.get(), Qt::Key_Minus, Qt::KeypadModifier);
    // Dividing 0.55 by 1.1 need not give back exactly 0.5, so this check has a tolerance.
    EXPECT_NEAR(window->Scale, 0.5, 1e-12);
    QTest::keyClick(window.get(), Qt::Key_Minus, Qt::KeypadModifier);   // stops at the fitted size
    // Another full step would give about 0.45, smaller than the fitted picture; the scale is held
    // at 0.5 instead.
    EXPECT_DOUBLE_EQ(window->Scale, 0.5);
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(window->Scale, 1.0);
    // At scale 1.0 the picture is twice the view in each direction, and the frame holds only the
    // visible 800 x 600 part.
    EXPECT_EQ(window->Frame.size(), QSize(800, 600));

    QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier);
    // Copy takes the full picture, not the visible part.
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(1600, 1200));

    // Return alone means original size; with Alt the same key must toggle full screen.
    QTest::keyClick(window.get(), Qt::Key_Return, Qt::AltModifier);
    EXPECT_TRUE(window->FullScreen);
    QTest::keyClick(window.get(), Qt::Key_Return, Qt::AltModifier);
    EXPECT_FALSE(window->FullScreen);

    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ViewerWindow, TheKeypadsPlusAndMinusWithCtrlOrAltDoNotZoom)
{
    auto window = open(picture("a.jpg", jpegOf(marked(1600, 1200), 80)));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_DOUBLE_EQ(window->Scale, 0.5);
    // Ctrl and Alt are tried singly and together, each combined with the keypad flag that the
    // bound keys carry as well.
    const Qt::KeyboardModifiers others[] = {Qt::ControlModifier, Qt::AltModifier, Qt::ControlModifier | Qt::AltModifier};
    for (const Qt::KeyboardModifiers m : others) {
        QTest::keyClick(window.get(), Qt::Key_Plus, m | Qt::KeypadModifier);
        EXPECT_DOUBLE_EQ(window->Scale, 0.5) << int(m);
    }
    // The keypad's own plus still zooms in, and with Ctrl or Alt its minus does not zoom out.
    QTest::keyClick(window.get(), Qt::Key_Plus, Qt::KeypadModifier);
    // The minus has to be tested from above the fitted size: at 0.5 it could not zoom out anyway,
    // and the checks below would prove nothing.
    ASSERT_DOUBLE_EQ(window->Scale, 0.55);
    for (const Qt::KeyboardModifiers m : others) {
        QTest::keyClick(window.get(), Qt::Key_Minus, m | Qt::KeypadModifier);
        EXPECT_DOUBLE_EQ(window->Scale, 0.55) << int(m);
    }
    QTest::keyClick(window.get(), Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_NEAR(window->Scale, 0.5, 1e-12);
}

TEST_F(ViewerWindow, ASmallPictureShowsAtItsOwnSizeCentredOnWhite)
{
    auto window = open(picture("small.jpg", jpegOf(marked(200, 100))));
    EXPECT_DOUBLE_EQ(window->Scale, 1.0);
    const QImage shot = window->grab().toImage();
    // The pixel positions below hold only for a grab of exactly this size. The 200 x 100 picture
    // then starts at (800 - 200) / 2 = 300 across and (600 - 100) / 2 = 250 down, and covers
    // columns 300 to 499 and rows 250 to 349.
    ASSERT_EQ(shot.size(), QSize(800, 600));
    EXPECT_EQ(shot.pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(299, 349), qRgb(255, 255, 255));   // just outside the picture
    // JPEG is lossy, so colours inside the picture are compared with a tolerance, while the white
    // around it must match exactly.
    EXPECT_TRUE(near(shot.pixel(310, 340), qRgb(230, 0, 0)));   // its red left half
    EXPECT_TRUE(near(shot.pixel(490, 340), qRgb(0, 0, 230)));   // its blue right half
    EXPECT_TRUE(near(shot.pixel(400, 255), qRgb(0, 200, 0)));   // its green top band
}

TEST_F(ViewerWindow, ALargePictureIsFittedByTheSmallerRatio)
{
    auto window = open(picture("wide.jpg", jpegOf(marked(1600, 400), 80)));
    // The ratios are 800 / 1600 = 0.5 and 600 / 400 = 1.5. The smaller one wins, so the picture is
    // drawn 800 x 200 and covers rows 200 to 399, with white above and below.
    EXPECT_DOUBLE_EQ(window->Scale, 0.5);
    EXPECT_EQ(window->Frame.size(), QSize(800, 200));
    const QImage shot = window->grab().toImage();
    EXPECT_EQ(shot.pixel(400, 150), qRgb(255, 255, 255));
    EXPECT_TRUE(near(shot.pixel(200, 350), qRgb(230, 0, 0)));
}

TEST_F(ViewerWindow, DraggingStopsAtThePictureEdge)
{
    auto window = open(picture("big.jpg", jpegOf(marked(2000, 1000), 80)));
    // Pan offsets count from the centred position. At scale 1.0 the picture is 2000 wide in a view
    // of 800, so the view can travel (2000 - 800) / 2 = 600 to either side.
    window->miOriginalSizeClick();
    ASSERT_DOUBLE_EQ(window->Scale, 1.0);
    // Moving the mouse right drags the picture right: the view travels to its left edge.
    QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(100, 300));
    QTest::mouseMove(window.get(), QPoint(400, 300));
    settle(window.get());
    // The mouse went 300 to the right of where it was pressed, so the view moved 300 to the left.
    EXPECT_DOUBLE_EQ(window->PanX, -300);
    QTest::mouseMove(window.get(), QPoint(750, 300));
    settle(window.get());
    // The drag is now 750 - 100 = 650 long, 50 more than there is room for.
    EXPECT_DOUBLE_EQ(window->PanX, -600);   // clamped at the left edge
    // Taken while the view already rests at the edge, so that any render caused by the further
    // movement would show in the count.
    const int renders = window->RenderCount;
    const QImage atEdge = window->Frame;
    QTest::mouseMove(window.get(), QPoint(790, 300));
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(795, 300));
    settle(window.get());
    EXPECT_DOUBLE_EQ(window->PanX, -600);
    EXPECT_EQ(window->RenderCount, renders);   // nothing changed, nothing drawn
    EXPECT_EQ(window->Frame, atEdge);
    EXPECT_TRUE(near(window->grab().toImage().pixel(5, 500), qRgb(230, 0, 0)));
    EXPECT_FALSE(window->Panning);
}

TEST_F(ViewerWindow, TheWheelZoomsAroundTheSamePoint)
{
    auto window = open(picture("big.jpg", jpegOf(marked(2000, 1000), 80)));
    window->miOriginalSizeClick();
    // Set directly, so that the zoom has an offset to scale; a centred view would stay at zero and
    // show nothing.
    window->PanX = 100;
    window->PanY = -50;
    // Sends one wheel event at the middle of the view and reports whether the window accepted it.
    // An angle delta of 120 is one notch.
    auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(400, 300), window->mapToGlobal(QPointF(400, 300)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window.get(), &event);
        return event.isAccepted();
    };
    EXPECT_TRUE(wheel(120));
    EXPECT_DOUBLE_EQ(window->Scale, 1.1);
    // The point in the middle of the view stays put when the offsets grow with the scale: 100 *
    // 1.1 = 110 and -50 * 1.1 = -55.
    EXPECT_DOUBLE_EQ(window->PanX, 110);
    EXPECT_DOUBLE_EQ(window->PanY, -55);
    wheel(60);   // half a notch: nothing yet
    EXPECT_DOUBLE_EQ(window->Scale, 1.1);
    wheel(60);
    // The two halves add up to 120 and make one full step, so the remainder of an event is carried
    // into the next.
    EXPECT_DOUBLE_EQ(window->Scale, 1.1 * 1.1);
    wheel(-240);
    // One event of two notches undoes both steps: 1.21 / 1.1 / 1.1.
    EXPECT_NEAR(window->Scale, 1.0, 1e-12);
    // The middle button goes back to the original size too.
    window->Scale = 2.0;
    QTest::mouseClick(window.get(), Qt::MiddleButton, {}, QPoint(400, 300));
    EXPECT_DOUBLE_EQ(window->Scale, 1.0);
}

TEST_F(ViewerWindow, ZoomingInStopsBeforeTen)
{
    auto window = open(picture("small.jpg", jpegOf(marked(100, 50))));
    // Far more steps than fit: 1.1 to the power of 40 is about 45, so the limit is certainly met.
    for (int i = 0; i < 40; ++i)
        window->miScaleUPClick();
    settle(window.get());
    EXPECT_LE(window->Scale, MaxViewScale);
    // One more step would pass the limit, so zooming stopped at the last step that fits and was
    // not set to the limit itself. With steps of 1.1 from 1.0 that is 24 steps, about 9.85.
    EXPECT_GT(window->Scale * ViewZoomStep, MaxViewScale);
    // 100 x 50 at almost ten times: wider than the view, and lower than it.
    EXPECT_EQ(window->Frame.size(), QSize(800, RoundToInt(50 * window->Scale)));
}

TEST_F(ViewerWindow, AtScaleOneATallPictureRendersAnewWhenOnlyTheHeightChanges)
{
    auto window = open(picture("tall.jpg", jpegOf(marked(400, 2000), 80)));
    window->miOriginalSizeClick();
    // The width fits entirely, while the height is cut to the 600 rows of the view.
    EXPECT_EQ(window->Frame.size(), QSize(400, 600));
    const int renders = window->RenderCount;
    window->resize(800, 500);
    settle(window.get());
    // Neither the scale nor the width of the frame changes here, only its height, and that alone
    // must be enough to call for a render.
    EXPECT_EQ(window->RenderCount, renders + 1);
    EXPECT_EQ(window->Frame.size(), QSize(400, 500));
    EXPECT_DOUBLE_EQ(window->Scale, 1.0);   // only the first resize fits
}

TEST_F(ViewerWindow, DeferredRequestsWithinTheTimerCostOneRender)
{
    auto window = open(picture("big.jpg", jpegOf(marked(2000, 1000), 80)));
    const int renders = window->RenderCount;
    // Gives the requests something to draw, since a request with nothing changed is skipped.
    window->Scale = 0.7;
    for (int i = 0; i < 5; ++i)
        window->RequestRender(true);
    // With true the request only leaves work for the timer: five of them have drawn nothing so
    // far, and the timer then draws once for all.
    EXPECT_EQ(window->RenderCount, renders);
    settle(window.get());
    EXPECT_EQ(window->RenderCount, renders + 1);
    window->RequestRender(false);   // nothing changed: skipped
    EXPECT_EQ(window->RenderCount, renders + 1);
}

TEST_F(ViewerWindow, ArrowsAndSpaceStepThroughTheFolderInNameOrder)
{
    // Each picture has its own width, so the width tells which file was really loaded, apart from
    // the name the window reports.
    const QByteArray a = jpegOf(marked(30, 20)), b = jpegOf(marked(40, 20)), c = jpegOf(marked(50, 20));
    picture("a.jpg", a);
    // The capitals test the sorting: ignoring case the order is a, B, c, whereas by character code
    // "B.JPG" would come first and the first step would lead to "a.jpg".
    const QString start = picture("B.JPG", b);
    picture("c.jpg", c);
    picture("notes.txt", "text");
    picture("d.png", "not listed");
    ASSERT_TRUE(QDir().mkpath(folder + "e.jpg"));   // a folder, no picture
    auto window = open(start);
    ASSERT_EQ(window->Picture.Width(), 40);
    const struct {
        // The steps wrap round at both ends, and Space goes forward like the right arrow.
        Qt::Key key;
        QString file;
        int width;
    } steps[] = {{Qt::Key_Right, "c.jpg", 50}, {Qt::Key_Right, "a.jpg", 30}, {Qt::Key_Left, "c.jpg", 50},
                 {Qt::Key_Space, "a.jpg", 30}, {Qt::Key_Left, "c.jpg", 50}, {Qt::Key_Left, "B.JPG", 40}};
    for (const auto& s : steps) {
        QTest::keyClick(window.get(), s.key);
        EXPECT_EQ(window->CurrentFile, folder + s.file);
        EXPECT_EQ(window->Picture.Width(), s.width) << s.file.toStdString();
        EXPECT_EQ(window->LastScale, 1.0);   // rendered at once
    }
    EXPECT_TRUE(messages.errors.isEmpty());
}

TEST_F(ViewerWindow, WithOneFileTheStepReloadsIt)
{
    const QString only = picture("only.jpg", jpegOf(marked(30, 20)));
    auto window = open(only);
    // A scale that fitting would not choose, so that the return to 1.0 shows the file was loaded
    // again.
    window->Scale = 3.0;
    QTest::keyClick(window.get(), Qt::Key_Right);
    EXPECT_EQ(window->CurrentFile, only);
    EXPECT_DOUBLE_EQ(window->Scale, 1.0);   // fitted anew
}

TEST_F(ViewerWindow, AFileThatFailsWhileSteppingEndsTheProgram)
{
    const QString start = picture("a.jpg", jpegOf(marked(30, 20)));
    // It has a picture's name, so stepping reaches it, and it fails only when loaded.
    picture("b.jpg", "broken");
    auto window = open(start);
    QTest::keyClick(window.get(), Qt::Key_Right);
    EXPECT_TRUE(window->Terminated());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(messages.errors, QStringList{englishText(2)});
}

// Where the desktop has a trash, Delete asks nothing: the file goes there, which can be undone.
TEST_F(ViewerWindow, DeleteStepsOnAndMovesTheFileToTheTrashWithoutAsking)
{
    // Sends the trash into the temporary folder, so the test neither touches the user's own trash
    // nor depends on it.
    EnvironmentVariable dataHome("XDG_DATA_HOME", (dir.path() + "/data").toUtf8());
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/data"));
    const QString a = picture("a.jpg", jpegOf(marked(30, 20)));
    picture("b.jpg", jpegOf(marked(40, 20)));
    auto window = open(a);

    // An answer the question would take has no say: none is asked.
    messages.answer = false;
    QTest::keyClick(window.get(), Qt::Key_Delete);
    EXPECT_TRUE(messages.questions.isEmpty());
    // The window has moved to the next file, so deleting does not leave it on the one that is
    // gone.
    EXPECT_EQ(window->CurrentFile, folder + "b.jpg");
    EXPECT_FALSE(QFile::exists(a));
    // The freedesktop.org layout keeps trashed files under "Trash/files" in the data folder.
    EXPECT_TRUE(QFile::exists(dir.path() + "/data/Trash/files/a.jpg"));

    // The last file: the step reloads it, then it goes; the picture stays shown.
    QTest::keyClick(window.get(), Qt::Key_Delete);
    EXPECT_FALSE(QFile::exists(folder + "b.jpg"));
    EXPECT_TRUE(QFile::exists(dir.path() + "/data/Trash/files/b.jpg"));
    EXPECT_EQ(window->Picture.Width(), 40);
    EXPECT_FALSE(window->Terminated());
    EXPECT_TRUE(messages.questions.isEmpty());
    EXPECT_TRUE(messages.errors.isEmpty());
}

TEST_F(ViewerWindow, AFileThatCannotGoToTheTrashIsReportedNotDeleted)
{
    EnvironmentVariable dataHome("XDG_DATA_HOME", (dir.path() + "/data").toUtf8());
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/data"));
    const QString a = picture("a.jpg", jpegOf(marked(30, 20)));
    picture("b.jpg", jpegOf(marked(40, 20)));
    auto window = open(a);
    // Gone before the key: it cannot be moved anywhere.
    ASSERT_TRUE(QFile::remove(a));
    // The user would agree to anything, so the error cannot come from a refusal.
    messages.answer = true;
    QTest::keyClick(window.get(), Qt::Key_Delete);
    ASSERT_EQ(messages.errors.size(), 1);
    EXPECT_TRUE(messages.errors.first().contains("a.jpg"));
    EXPECT_TRUE(messages.errors.first().contains("not deleted"));
    // The message names the bare file name in place of the marker, not the whole path.
    EXPECT_EQ(messages.errors.first(), englishText(13).replace("%FILE%", "a.jpg"));
    EXPECT_FALSE(window->Terminated());
}

// While it lives, the process works in another folder and has no XDG data folder set.
class WorkingFolder {
public:
    explicit WorkingFolder(const QString& folder)
        : saved_(QDir::currentPath()), hadData_(qEnvironmentVariableIsSet("XDG_DATA_HOME")),
          data_(qgetenv("XDG_DATA_HOME"))
    {
        // The initialiser list has already saved the old value. With the variable unset, the
        // default below the home folder applies.
        qunsetenv("XDG_DATA_HOME");
        QDir::setCurrent(folder);
    }
    ~WorkingFolder()
    {
        QDir::setCurrent(saved_);
        // If the variable was not set before, there is nothing to undo: the constructor left it
        // unset.
        if (hadData_)
            qputenv("XDG_DATA_HOME", data_);
    }

private:
    QString saved_;
    bool hadData_;
    QByteArray data_;
};

TEST_F(ViewerWindow, WithoutADataFolderTheTrashIsMadeThereAndNothingLandsInTheWorkingFolder)
{
    const QString home = dir.path() + "/home", work = dir.path() + "/work";
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(QDir().mkpath(work));
    // The default data folder is ".local/share" below HOME, so HOME has to point into the
    // temporary folder too. It starts out empty, and the folders down to the trash must be made on
    // the way.
    EnvironmentVariable homeVariable("HOME", home.toUtf8());
    WorkingFolder inWork(work);
    const QString a = picture("a.jpg", jpegOf(marked(30, 20)));
    picture("b.jpg", jpegOf(marked(40, 20)));
    auto window = open(a);
    messages.answer = true;
    QTest::keyClick(window.get(), Qt::Key_Delete);
    EXPECT_TRUE(messages.questions.isEmpty());
    EXPECT_EQ(window->CurrentFile, folder + "b.jpg");
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_TRUE(QFile::exists(home + "/.local/share/Trash/files/a.jpg"));
    // Hidden entries are included because a trash built on a relative path could start with a dot
    // folder such as ".local".
    EXPECT_EQ(QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
    EXPECT_TRUE(messages.errors.isEmpty());
}

TEST_F(ViewerWindow, WhereNoTrashCanBeMadeTheUserIsAskedToDeleteTheFileForGood)
{
    // The data folder would lie below a plain file: it cannot be made.
    const QString work = dir.path() + "/work";
    ASSERT_TRUE(QDir().mkpath(work));
    ASSERT_TRUE(writeFile(dir.path() + "/plain", "x"));
    EnvironmentVariable dataHome("XDG_DATA_HOME", (dir.path() + "/plain/share").toUtf8());
    // The working folder belongs to the whole process, so it is remembered here and put back at
    // the end for the tests that follow.
    const QString saved = QDir::currentPath();
    QDir::setCurrent(work);
    const QString a = picture("a.jpg", jpegOf(marked(30, 20)));
    const QString b = picture("b.jpg", jpegOf(marked(40, 20)));
    auto window = open(a);
    const QString question = englishText(12).replace("%FILE%", "a.jpg");
    EXPECT_TRUE(question.contains("a.jpg"));

    messages.answer = false;
    QTest::keyClick(window.get(), Qt::Key_Delete);
    EXPECT_EQ(messages.questions, QStringList{question});
    EXPECT_TRUE(QFile::exists(a));
    // After a refusal the view has not stepped on either: the question comes before the step.
    EXPECT_EQ(window->CurrentFile, a);

    messages.answer = true;
    QTest::keyClick(window.get(), Qt::Key_Delete);
    // The list still holds the first question, so two equal entries mean that the second key press
    // asked once more.
    EXPECT_EQ(messages.questions, (QStringList{question, question}));
    EXPECT_EQ(window->CurrentFile, b);
    EXPECT_FALSE(QFile::exists(a));
    // The file is gone from its folder and nothing else was left beside the remaining picture.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"b.jpg"});
    EXPECT_EQ(QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
    EXPECT_TRUE(messages.errors.isEmpty());

    // One that cannot be deleted is reported from the language file.
    ASSERT_TRUE(QFile::remove(b));
    QTest::keyClick(window.get(), Qt::Key_Delete);
    EXPECT_EQ(messages.errors, QStringList{englishText(13).replace("%FILE%", "b.jpg")});
    QDir::setCurrent(saved);
}

TEST_F(ViewerWindow, SaveNameGetsJpgUnlessItCarriesIt)
{
    // The table fixes the rule: ".jpg" or ".JPG" anywhere in the name is enough, so
    // "photo.JPG.bak" stays as it is. Other spellings do not count, so "photo.Jpg" gets a second
    // extension.
    const struct {
        const char* typed;
        const char* saved;
    } cases[] = {{"/x/photo", "/x/photo.jpg"}, {"/x/photo.jpg", "/x/photo.jpg"}, {"/x/photo.JPG", "/x/photo.JPG"},
                 {"/x/photo.JPG.bak", "/x/photo.JPG.bak"}, {"/x/photo.Jpg", "/x/photo.Jpg.jpg"},
                 {"/x/photo.png", "/x/photo.png.jpg"}};
    for (const auto& c : cases)
        EXPECT_EQ(TfMainWindow::JpegSaveName(c.typed), c.saved) << c.typed;
}

TEST_F(ViewerWindow, SaveWritesTheTurnedPictureAsJpeg)
{
    // EXIF orientation 6 asks for a quarter turn clockwise: 64 x 32 becomes 32 x 64, and the green
    // band along the top ends up along the right side.
    auto window = open(picture("turned.jpg", withExifOrientation(jpegOf(marked(64, 32)), 6)));
    ASSERT_TRUE(window->SavePictureAs(folder + "saved"));
    ViewerPicture saved;
    ASSERT_TRUE(saved.Load(folder + "saved.jpg", QSize()));
    EXPECT_EQ(saved.Size(), QSize(32, 64));
    // The turn is now in the pixels themselves. An orientation carried over into the file would
    // make viewers turn it a second time.
    EXPECT_EQ(saved.Orientation(), 0);
    // Column 28 of 32 lies in the band that was at the top before the turn.
    EXPECT_TRUE(near(saved.FullSize().pixel(28, 32), qRgb(0, 200, 0)));
    // Replacing a file does not ask.
    ASSERT_TRUE(window->SavePictureAs(folder + "saved.jpg"));
    EXPECT_TRUE(messages.questions.isEmpty());
    // A folder that cannot be written: the failure is shown and the viewer goes on.
    EXPECT_FALSE(window->SavePictureAs(folder + "no/such/folder/x.jpg"));
    EXPECT_EQ(messages.errors.size(), 1);
    EXPECT_FALSE(window->Terminated());
}

TEST_F(ViewerWindow, SaveGoesThroughTheDialog)
{
    auto window = open(picture("a.jpg", jpegOf(marked(64, 32))));
    bool seen = false;
    // Looks for the dialog until it shows, however long a loaded machine takes to build it; one
    // that never shows is given up after the deadline and whatever modal window is open is closed,
    // so that a failure cannot hang the test.
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    poll.setInterval(20);
    // The save command does not return while its dialog is open, so the checks have to run from a
    // timer inside the dialog's own event loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = window->findChild<QFileDialog*>();
        if (!dialog || !dialog->isVisible()) {
            if (waited.elapsed() > 30000) {
                poll.stop();
                ADD_FAILURE() << "the save dialog did not show within 30 s";
                if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
            }
            return;
        }
        // Stopped before anything else, so that the checks and the typing happen only once.
        poll.stop();
        seen = true;
        EXPECT_EQ(dialog->nameFilters(), QStringList{"JPEG Image (*.jpg)"});
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        // It opens in the picture's folder; a bare name is typed into it.
        EXPECT_EQ(dialog->directory().absolutePath() + "/", folder);
        // Typed by the user: the name field of Qt's own dialog.
        auto* nameEdit = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (!nameEdit) {
            ADD_FAILURE() << "the dialog has no name field";
            // The dialog must be closed on this path as well, or the save command below would
            // never return.
            dialog->reject();
            return;
        }
        nameEdit->setText("chosen");
        // Queued, so that the dialog closes after this handler has returned and not in the middle
        // of it.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    poll.start();
    window->miSaveClick();
    // Needed when the command returns without a dialog having shown: the timer would otherwise
    // still be running.
    poll.stop();
    // Without this flag the checks inside the handler could be missed silently if it never found
    // the dialog.
    EXPECT_TRUE(seen);
    EXPECT_TRUE(QFile::exists(folder + "chosen.jpg"));
}

// Stands in for the desktop when a file is opened and records the URLs. Qt calls the handler by
// the name of its slot, so the class needs Q_OBJECT, and being defined in a source file it needs
// the moc include at the end.
class UrlCatcher : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url) { urls << url; }

public:
    QList<QUrl> urls;
};

TEST_F(ViewerWindow, OpenWithHandsTheFileToTheDesktop)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    const QString path = picture("a b.jpg", jpegOf(marked(16, 16)));
    auto window = open(path);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    // Removed before the ASSERT below, which can leave the test early: the catcher is a local, and
    // the registration must not outlast it.
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls.first().toLocalFile(), path);   // the path as it is, spaces and all
}

TEST_F(ViewerWindow, FullScreenFitsToTheScreenOnBlackAndKeepsTheScaleAfterwards)
{
    auto window = open(picture("big.jpg", jpegOf(marked(2000, 1000), 80)), QSize(400, 300));
    // The ratios are 400 / 2000 = 0.2 and 300 / 1000 = 0.3; the smaller one is taken.
    EXPECT_DOUBLE_EQ(window->Scale, 0.2);
    QTest::mouseDClick(window.get(), Qt::LeftButton, {}, QPoint(200, 150));
    ASSERT_TRUE(window->FullScreen);
    const QSize screen = window->screen()->geometry().size();
    // The expected value is worked out from the actual screen, so the test does not depend on one
    // resolution.
    EXPECT_DOUBLE_EQ(window->Scale, FitScaleFor(2000, 1000, screen.width(), screen.height()));
    settle(window.get());
    // The window covers the screen even where no window manager honours the request.
    EXPECT_EQ(window->size(), screen);
    EXPECT_EQ(window->BackBuffer.size(), screen);
    // The corner lies outside the picture when the screen is less than twice as wide as high. At
    // 1920 x 1080 the picture takes 1920 x 960, which leaves 60 black rows above it.
    EXPECT_EQ(window->BackBuffer.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(Qt::black));
    const double fullScreenScale = window->Scale;
    window->miFullScreenClick();
    settle(window.get());
    EXPECT_FALSE(window->FullScreen);
    // Leaving full screen does not fit again, unlike entering it.
    EXPECT_DOUBLE_EQ(window->Scale, fullScreenScale);
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(Qt::white));
    // The scale fitted for the screen shows only part of the picture in the smaller window.
    EXPECT_EQ(window->size(), QSize(400, 300));
    // At 1920 x 1080 the kept scale is 0.96, a picture of 1920 x 960, so the frame is cut to the
    // whole window.
    EXPECT_EQ(window->Frame.size(), QSize(400, 300));
}

} // namespace

#include "test_TfMainWindow.moc"

// The viewing side through the dispatcher: the viewer window and its states, frames drawn in the
// order they came and acknowledged once on the screen, the stream mode from the measured time,
// the password prompt, and the window's own keys and toolbar.
#include "tests/media/ScreenFixture.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

#include "client/foundation/dialogs/hvInformationDialog.h"
#include "client/foundation/pictures/PictureCodec.h"
#include "client/language/LangString.h"
#include "client/language/LanguagePart.h"
#include "client/mainform/FoundationPart.h"
#include "tests/support/TestEnvironment.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/media/hvSpeedButton.h"
#include "client/parts/MediaLines.h"

using namespace screenwire;

namespace {

QByteArray jpegOf(const QImage& image, int quality = 95)
{
    QByteArray jpeg;
    EncodeHBitmapToJpeg(image, jpeg, quality);
    return jpeg;
}

QImage filled(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

bool near(QColor a, QColor b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

struct Viewer : ScreenFixture {
    void SetUp() override
    {
        ScreenFixture::SetUp();
        Online(QStringLiteral("ann"));
    }
    // The user asks to see ann's screen (the user menu's command sends the request, then opens).
    void Open(const QString& name = QStringLiteral("ann")) { c.mediaLines().OpenScreenViewer(name); }
    hvScreenStreamReceive::sScreenReceiveObject* Record(const QString& name = QStringLiteral("ann"))
    {
        return ScreenStreamReceive.At(ScreenStreamReceive.FindByName(name));
    }
    // Gives the window a client area of that size.
    void Size(int w, int h)
    {
        Record()->Window->setWindowState(Qt::WindowNoState);
        Record()->Window->resize(w, h);
        QApplication::processEvents();
    }
    void Frame(const sFrameRecord& record, const QString& from = QStringLiteral("ann"))
    {
        Screen(SubFrame, from, PackStringA24(BuildFrameRecord(record)));
    }
    static sFrameRecord Image(int kind, const QImage& picture, int w, int h, int x = 0, int y = 0, double cx = -1,
                              double cy = -1)
    {
        sFrameRecord r;
        r.Kind = kind;
        r.Width = w;
        r.Height = h;
        r.X = x;
        r.Y = y;
        r.Jpeg = jpegOf(picture);
        r.CursorX = cx;
        r.CursorY = cy;
        return r;
    }
    int Acks() const { return int(Sent(SubAcknowledge).size()); }
    // The user silenced the box about remote control before.
    void SilenceControlInformation()
    {
        QDir().mkpath(c.foundationPart().DataFolder + QStringLiteral("Config"));
        QFile dialogs(c.foundationPart().DataFolder + QStringLiteral("Config/Dialogs.ini"));
        ASSERT_TRUE(dialogs.open(QIODevice::WriteOnly));
        dialogs.write("[RemoteControlInformation]\r\nHide=1\r\n");
    }
    bool WaitDrawn() { return testpeer::PumpUntil([] { return cRendererJpegToBmpThread::InFlight() == 0; }, 10000); }
    // The viewer's mode messages, in order.
    std::vector<int> ModesSent() const
    {
        std::vector<int> out;
        for (const Sent197& s : Sent(SubMode))
            out.push_back((s.fields.isEmpty() ? -1 : int(quint8(s.fields.at(0)))));
        return out;
    }
};

}  // namespace

TEST_F(Viewer, AViewerOpensOncePerSharerAndAsksForPatience)
{
    Open();
    Open();
    ASSERT_EQ(ScreenStreamReceive.Count(), 1);
    auto* r = Record();
    EXPECT_TRUE(r->Window->isVisible());
    EXPECT_TRUE(r->Window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(r->Window->windowTitle(), QStringLiteral("ann"));
    EXPECT_TRUE(r->StatusPanel->isVisible());
    EXPECT_EQ(r->StatusPanel->text(), QStringLiteral("ScreenStreaming#1|%NAME%"));
    EXPECT_FALSE(r->ScreenImage->isVisible());
    EXPECT_FALSE(r->QualityTrackBar->isEnabled());
    EXPECT_EQ(r->QualityTrackBar->value(), 7);
    EXPECT_TRUE(c.mediaLines().ShowScreenViewer(QStringLiteral("ann")));
    EXPECT_FALSE(c.mediaLines().ShowScreenViewer(QStringLiteral("bob")));
}

TEST_F(Viewer, AtMostSixteenViewersOpen)
{
    for (int i = 0; i < hvScreenStreamReceive::kMaxViewers + 1; ++i)
        Open(QStringLiteral("s%1").arg(i));
    EXPECT_EQ(ScreenStreamReceive.Count(), hvScreenStreamReceive::kMaxViewers);
    EXPECT_LT(ScreenStreamReceive.FindByName(QStringLiteral("s16")), 0);
}

TEST_F(Viewer, OnlyTheFirstEndSetsTheStatusText)
{
    struct Case {
        bool streamed;
        int endState;   // -1: ann goes offline
        QString text;
        QColor colour;
    } cases[] = {{false, StateEnded, QStringLiteral("ScreenStreaming#3|%NAME%"), Qt::red},
                 {true, StateEnded, QStringLiteral("ScreenStreaming#6|%NAME%"), Qt::white},
                 {true, -1, QStringLiteral("ScreenStreaming#7|%NAME%"), Qt::red}};
    for (const Case& k : cases) {
        Online(QStringLiteral("ann"));
        Open();
        if (k.streamed)
            State(QStringLiteral("ann"), StateAccepted);
        if (k.endState >= 0) {
            State(QStringLiteral("ann"), k.endState);
        } else {
            QByteArray offline;
            AppendStringW8(offline, QStringLiteral("ann"));
            Dispatch(22, offline);
        }
        auto* r = Record();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->StatusPanel->text(), k.text);
        EXPECT_EQ(r->StatusPanel->palette().color(QPalette::WindowText), k.colour);
        EXPECT_TRUE(r->StatusPanel->isVisible());
        EXPECT_FALSE(r->ScreenImage->isVisible());
        EXPECT_TRUE(r->Ended);
        r->Window->close();
        ASSERT_EQ(ScreenStreamReceive.Count(), 0);
    }
    // Accepted again after an end: the image comes back; a later end changes no text.
    Online(QStringLiteral("ann"));
    Open();
    State(QStringLiteral("ann"), StateEnded);
    State(QStringLiteral("ann"), StateAccepted);
    EXPECT_TRUE(Record()->ScreenImage->isVisible());
    EXPECT_TRUE(Record()->Streaming);
    State(QStringLiteral("ann"), StateEnded);
    EXPECT_EQ(Record()->StatusPanel->text(), QStringLiteral("ScreenStreaming#3|%NAME%"));
    EXPECT_FALSE(Record()->ScreenImage->isVisible());
}

TEST_F(Viewer, ClosingTheWindowTellsTheSharer)
{
    Open();
    sent.clear();
    Record()->Window->close();
    EXPECT_EQ(ScreenStreamReceive.Count(), 0);
    ASSERT_EQ(StatesSent(), std::vector<int>{StateViewerClosed});
    EXPECT_EQ(Sent(SubState)[0].name, QStringLiteral("ann"));
}

TEST_F(Viewer, ThePreviewIsDrawnUnansweredAndTheFullImageIsAnsweredOnceDrawn)
{
    Open();
    Size(400, 300);
    State(QStringLiteral("ann"), StateAccepted);
    Frame(Image(FramePreview, filled(100, 75, Qt::red), 100, 75));
    ASSERT_TRUE(WaitDrawn());
    EXPECT_EQ(Acks(), 0);
    // The 100 x 75 preview is scaled up to the window on the scaling worker.
    ASSERT_TRUE(testpeer::PumpUntil([&] { return Record()->ScreenImage->width() == 400; }, 10000));
    EXPECT_EQ(Record()->ScreenImage->size(), QSize(400, 300));
    EXPECT_EQ(Acks(), 0);

    // The full image exactly fills the window: drawn unscaled and answered.
    Frame(Image(FrameImage, filled(400, 300, Qt::blue), 400, 300, 0, 0, 0.5, 0.25));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return Acks() == 1; }, 10000));
    auto* r = Record();
    EXPECT_EQ(r->ScreenBitmap.size(), QSize(400, 300));
    EXPECT_TRUE(near(r->ScreenImage->Picture.pixelColor(200, 150), Qt::blue));
    EXPECT_EQ(r->ScreenImage->geometry(), QRect(0, 0, 400, 300));
    // The cursor's corner at the given fractions of the image.
    EXPECT_TRUE(r->CursorImage->isVisible());
    EXPECT_EQ(r->CursorImage->pos(), QPoint(200, 75));
}

TEST_F(Viewer, ARectangleIsDrawnIntoTheImageAtItsPlace)
{
    Open();
    Size(320, 200);
    State(QStringLiteral("ann"), StateAccepted);
    Frame(Image(FrameImage, filled(320, 200, Qt::white), 320, 200));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return Acks() == 1; }, 10000));
    Frame(Image(FrameImage, filled(40, 20, Qt::black), 320, 200, 100, 60));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return Acks() == 2; }, 10000));
    const QImage& shown = Record()->ScreenImage->Picture;
    EXPECT_TRUE(near(shown.pixelColor(120, 70), Qt::black));
    EXPECT_TRUE(near(shown.pixelColor(99, 70), Qt::white));
    EXPECT_TRUE(near(shown.pixelColor(140, 70), Qt::white));
    EXPECT_TRUE(near(shown.pixelColor(120, 80), Qt::white));
}

TEST_F(Viewer, AWindowAsWideAsTheImageAndTallerShowsItUnscaledAndCentred)
{
    Open();
    Size(320, 260);
    State(QStringLiteral("ann"), StateAccepted);
    Frame(Image(FrameImage, filled(320, 200, Qt::green), 320, 200));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return Acks() == 1; }, 10000));
    EXPECT_EQ(Record()->ScreenImage->geometry(), QRect(0, 30, 320, 200));
    // A larger window scales the image up until it touches the sides.
    Size(640, 520);
    EXPECT_EQ(Record()->ScreenImage->size(), QSize(640, 400));
    EXPECT_EQ(Record()->ScreenImage->pos(), QPoint(0, 60));
}

TEST_F(Viewer, PicturesAreDrawnInTheOrderTheirRecordsCame)
{
    // A preview decoded after the full image must not cover it: the two come back swapped here.
    Open();
    Size(200, 100);
    auto* r = Record();
    const auto job = [&](int kind, int w, int h, quint32 place) {
        hvScreenStreamReceive::sViewerJob j;
        j.name = QStringLiteral("ann");
        j.kind = kind;
        j.width = w;
        j.height = h;
        j.instance = r->Instance;
        j.place = place;
        return j;
    };
    r->NextFrame = 2;
    ScreenStreamReceive.ApplyDecodedFrame(filled(200, 100, Qt::blue), job(FrameImage, 200, 100, 1));
    EXPECT_EQ(Acks(), 0) << "the full image waits for the preview before it";
    ScreenStreamReceive.ApplyDecodedFrame(filled(50, 25, Qt::red), job(FramePreview, 50, 25, 0));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return Acks() == 1; }, 10000));
    EXPECT_EQ(r->ScreenBitmap.size(), QSize(200, 100));
    EXPECT_TRUE(near(r->ScreenImage->Picture.pixelColor(100, 50), Qt::blue));
    // A picture of a window that closed and opened again is not drawn into the new one.
    const hvScreenStreamReceive::sViewerJob oldWindow = job(FrameImage, 200, 100, 2);
    r->Window->close();
    Open();
    ScreenStreamReceive.ApplyDecodedFrame(filled(200, 100, Qt::yellow), oldWindow);
    QApplication::processEvents();
    EXPECT_TRUE(Record()->ScreenBitmap.isNull());
}

TEST_F(Viewer, TheTimeFromPreviewToImageChoosesTheMode)
{
    struct Case {
        uint32_t ms;
        std::vector<int> modes;
        int position;
    } cases[] = {{149, {10}, 10}, {150, {9}, 9}, {500, {}, 7}, {1499, {}, 7}, {5999, {2}, 2}, {6000, {1}, 1}};
    for (const Case& k : cases) {
        Online(QStringLiteral("ann"));
        Open();
        Size(64, 48);
        State(QStringLiteral("ann"), StateAccepted);
        sent.clear();
        Frame(Image(FramePreview, filled(16, 12, Qt::gray), 16, 12));
        rig.Advance(k.ms);
        Frame(Image(FrameImage, filled(64, 48, Qt::gray), 64, 48));
        EXPECT_EQ(ModesSent(), k.modes) << k.ms << " ms";
        EXPECT_EQ(Record()->QualityTrackBar->value(), k.position);
        EXPECT_TRUE(Record()->QualityTrackBar->isEnabled());
        // Later images measure nothing.
        rig.Advance(3000);
        Frame(Image(FrameImage, filled(8, 8, Qt::gray), 64, 48));
        EXPECT_EQ(ModesSent(), k.modes);
        ASSERT_TRUE(WaitDrawn());
        Record()->Window->close();
    }
}

TEST_F(Viewer, MovingTheTrackBarAsksForThatMode)
{
    Open();
    sent.clear();
    Record()->QualityTrackBar->setEnabled(true);
    Record()->QualityTrackBar->setValue(3);
    EXPECT_EQ(ModesSent(), std::vector<int>{3});
}

TEST_F(Viewer, ACursorRecordIsPlacedAndAnsweredAtOnce)
{
    Open();
    Size(200, 100);
    State(QStringLiteral("ann"), StateAccepted);
    Frame(Image(FrameImage, filled(200, 100, Qt::gray), 200, 100));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return Acks() == 1; }, 10000));
    sFrameRecord cursor;
    cursor.CursorX = 0.1;
    cursor.CursorY = 0.5;
    Frame(cursor);
    EXPECT_EQ(Acks(), 2);
    EXPECT_EQ(Record()->CursorImage->pos(), QPoint(20, 50));
    EXPECT_TRUE(Record()->CursorImage->isVisible());
    // No cursor, or one no number can place, hides it.
    for (double x : {-1.0, std::numeric_limits<double>::quiet_NaN()}) {
        Record()->CursorImage->show();
        cursor.CursorX = x;
        Frame(cursor);
        EXPECT_FALSE(Record()->CursorImage->isVisible()) << x;
    }
    // A wild position stays at the image's edge.
    cursor.CursorX = 1e300;
    cursor.CursorY = 1e300;
    Frame(cursor);
    EXPECT_EQ(Record()->CursorImage->pos(), QPoint(200, 100));
}

TEST_F(Viewer, ImageRecordsNoSharerSendsAreDroppedUnanswered)
{
    Open();
    Size(200, 100);
    State(QStringLiteral("ann"), StateAccepted);
    struct Case {
        const char* what;
        int w, h, x, y;
    } cases[] = {{"larger than any stream", 2000, 1153, 0, 0},
                 {"no width", 0, 100, 0, 0},
                 {"a rectangle past the right", 200, 100, 200, 0},
                 {"a rectangle past the bottom", 200, 100, 0, 100}};
    for (const Case& k : cases) {
        Frame(Image(FrameImage, filled(8, 8, Qt::gray), k.w, k.h, k.x, k.y));
        EXPECT_EQ(cRendererJpegToBmpThread::InFlight(), 0) << k.what;
    }
    // A picture larger than the room its rectangle leaves decodes to nothing, and is answered.
    Frame(Image(FrameImage, filled(100, 50, Qt::red), 200, 100, 150, 80));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return Acks() == 1; }, 10000));
    EXPECT_EQ(Record()->ScreenBitmap.pixelColor(160, 90), QColor(Qt::black));
    // Records of a sharer without a window are dropped.
    Online(QStringLiteral("bob"));
    Frame(Image(FrameImage, filled(8, 8, Qt::gray), 8, 8), QStringLiteral("bob"));
    sFrameRecord cursor;
    Frame(cursor, QStringLiteral("bob"));
    ASSERT_TRUE(WaitDrawn());
    EXPECT_EQ(Acks(), 1);
}

TEST_F(Viewer, ThePasswordGoesAsTheDigestOfItsAnsiText)
{
    Open();
    State(QStringLiteral("ann"), StatePasswordRequired);
    auto* r = Record();
    EXPECT_TRUE(r->PasswordPanel->isVisible());
    EXPECT_FALSE(r->StatusPanel->isVisible());
    r->PasswordEdit->setText(QStringLiteral("s\u00E9same"));
    sent.clear();
    r->OkButton->click();
    const auto passwords = Sent(SubPassword);
    ASSERT_EQ(passwords.size(), 1u);
    EXPECT_EQ(passwords[0].fields, PackStringA8(HexToBin16(MD5Hex(QStringLiteral("s\u00E9same")))));
    EXPECT_TRUE(r->PasswordEdit->isReadOnly());
    EXPECT_FALSE(r->OkButton->isEnabled());
    // Wrong: the prompt opens again, as often as the user likes.
    State(QStringLiteral("ann"), StateWrongPassword);
    EXPECT_FALSE(r->PasswordEdit->isReadOnly());
    EXPECT_TRUE(r->OkButton->isEnabled());
    EXPECT_EQ(r->PasswordLabel->text(), QStringLiteral("Authorisation#31|%NAME%"));
    EXPECT_EQ(r->PasswordLabel->palette().color(QPalette::WindowText), QColor(Qt::red));
    // Right: the stream begins and the prompt goes.
    State(QStringLiteral("ann"), StateAccepted);
    EXPECT_FALSE(r->PasswordPanel->isVisible());
}

TEST_F(Viewer, EnterInThePasswordBoxSendsItAndElsewhereIsSwallowed)
{
    Open();
    auto* r = Record();
    r->Window->activateWindow();
    QApplication::setActiveWindow(r->Window);
    State(QStringLiteral("ann"), StatePasswordRequired);
    r->PasswordEdit->setText(QStringLiteral("pw"));
    r->PasswordEdit->setFocus();
    sent.clear();
    QTest::keyClick(r->PasswordEdit, Qt::Key_Return);
    EXPECT_EQ(Sent(SubPassword).size(), 1u);
    State(QStringLiteral("ann"), StateWrongPassword);
    r->OkButton->setFocus();
    sent.clear();
    QTest::keyClick(r->Window, Qt::Key_Return);
    EXPECT_TRUE(Sent(SubPassword).empty());
}

TEST_F(Viewer, TheToolbarIsDraggedBetweenTheWindowsEdges)
{
    Open();
    Size(600, 400);
    auto* r = Record();
    const int width = r->Toolbar->width();
    ASSERT_LT(width, 600);
    EXPECT_EQ(r->Toolbar->x(), 300 - width / 2);
    ScreenStreamReceive.ToolbarMouseDown(0, QPoint(1000, 5));
    ScreenStreamReceive.ToolbarMouseMove(0, QPoint(1050, 5));
    EXPECT_EQ(r->Toolbar->x(), 300 - width / 2 + 50);
    ScreenStreamReceive.ToolbarMouseMove(0, QPoint(3000, 5));
    EXPECT_EQ(r->Toolbar->x(), 600 - width);
    ScreenStreamReceive.ToolbarMouseMove(0, QPoint(-3000, 5));
    EXPECT_EQ(r->Toolbar->x(), 0);
    ScreenStreamReceive.ToolbarMouseUp(0);
    ScreenStreamReceive.ToolbarMouseMove(0, QPoint(1200, 5));
    EXPECT_EQ(r->Toolbar->x(), 0);
}

TEST_F(Viewer, TheToolbarButtonsOpenTheSettingsSwitchTheWindowAndClose)
{
    Open();
    auto* r = Record();
    QTest::mouseClick(r->SettingsButton->Control, Qt::LeftButton);
    EXPECT_TRUE(r->SettingsDialog->isVisible());
    EXPECT_EQ(r->SettingsDialog->windowTitle(), QStringLiteral("ScreenStreaming#22|%NAME%"));
    QTest::mouseClick(r->WindowButton->Control, Qt::LeftButton);
    EXPECT_FALSE(r->Window->windowFlags() & Qt::FramelessWindowHint);
    QTest::mouseClick(r->WindowButton->Control, Qt::LeftButton);
    EXPECT_TRUE(r->Window->windowFlags() & Qt::FramelessWindowHint);
    sent.clear();
    QTest::mouseClick(r->CloseButton->Control, Qt::LeftButton);
    ASSERT_TRUE(testpeer::PumpUntil([] { return ScreenStreamReceive.Count() == 0; }, 5000));
    EXPECT_EQ(StatesSent(), std::vector<int>{StateViewerClosed});
}

// The toolbar's three picture buttons are buttons to assistive technology, each named in the
// language file's words for what it does (the settings, full screen, closing), and pressed
// through it as by a click.
TEST_F(Viewer, TheToolbarButtonsAreNamedButtonsForAssistiveTechnology)
{
    Open();
    auto* r = Record();
    const struct {
        hvSpeedButton* button;
        QString name;
    } cases[] = {
        {r->SettingsButton.get(), LangString(QStringLiteral("MainWindow"), 49)},
        {r->WindowButton.get(), LangString(QStringLiteral("ScreenStreaming"), 20)},
        {r->CloseButton.get(), LangString(QStringLiteral("Buttons"), 5)},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.name.isEmpty());
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c.button->Control);
        ASSERT_NE(iface, nullptr) << c.name.toStdString();
        EXPECT_EQ(iface->role(), QAccessible::Button) << c.name.toStdString();
        EXPECT_EQ(iface->text(QAccessible::Name), c.name);
        ASSERT_NE(iface->actionInterface(), nullptr) << c.name.toStdString();
        EXPECT_TRUE(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }
    QAccessible::queryAccessibleInterface(r->SettingsButton->Control)
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(r->SettingsDialog->isVisible());
}

// From the keyboard the same buttons are Tab stops (never taking the focus from a mouse click),
// and Space clicks one as the mouse does.
TEST_F(Viewer, TheToolbarButtonsAreTabStopsClickedBySpace)
{
    Open();
    auto* r = Record();
    for (hvSpeedButton* b : {r->SettingsButton.get(), r->WindowButton.get(), r->CloseButton.get()})
        EXPECT_EQ(b->Control->focusPolicy(), Qt::TabFocus);
    ASSERT_FALSE(r->SettingsDialog && r->SettingsDialog->isVisible());
    QTest::keyClick(r->SettingsButton->Control, Qt::Key_Space);
    ASSERT_NE(r->SettingsDialog, nullptr);
    EXPECT_TRUE(r->SettingsDialog->isVisible());
}

// The picture is made after the toolbar, and the toolbar stays in front of it all the same: its
// buttons are what the pointer finds there, and they work while the sharer lets this user
// control his computer (when Esc goes to the sharer, the close button is the way out).
TEST_F(Viewer, TheToolbarStaysInFrontOfThePictureAndWorksUnderControl)
{
    SilenceControlInformation();
    Open();
    Size(400, 300);
    State(QStringLiteral("ann"), StateAccepted);
    State(QStringLiteral("ann"), StateControlGranted);
    // The sharer's pointer stands at the top middle, under the toolbar.
    Frame(Image(FrameImage, filled(400, 300, Qt::blue), 400, 300, 0, 0, 0.5, 0.0));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return Acks() == 1; }, 10000));
    auto* r = Record();
    ASSERT_TRUE(r->ScreenImage->isVisible());
    ASSERT_TRUE(r->ScreenImage->geometry().contains(r->Toolbar->geometry()));
    ASSERT_TRUE(r->CursorImage->isVisible());
    const auto under = [&](const std::unique_ptr<hvSpeedButton>& b) {
        return r->Window->childAt(b->Control->mapTo(r->Window, b->Control->rect().center()));
    };
    for (const auto* b : {&r->SettingsButton, &r->WindowButton, &r->CloseButton})
        EXPECT_EQ(under(*b), (*b)->Control) << (*b)->Control->objectName().toStdString();
    EXPECT_EQ(r->Window->childAt(r->NamePlate->mapTo(r->Window, QPoint(3, 3))), r->NamePlate);
    // The user clicks there.
    QTest::mouseClick(under(r->SettingsButton), Qt::LeftButton);
    EXPECT_TRUE(r->SettingsDialog->isVisible());
    r->SettingsDialog->hide();
    sent.clear();
    QTest::mouseClick(under(r->CloseButton), Qt::LeftButton);
    EXPECT_TRUE(Sent(SubInput).empty()) << "the click went to the sharer";
    ASSERT_TRUE(testpeer::PumpUntil([] { return ScreenStreamReceive.Count() == 0; }, 5000));
    EXPECT_EQ(StatesSent(), std::vector<int>{StateViewerClosed});
}

// Closing deletes the window's buttons; the close button is inside its own click then, and goes
// only once that click is over.
TEST_F(Viewer, TheCloseButtonIsNotDeletedInsideItsOwnClick)
{
    Open();
    hvSpeedButtonImage* control = Record()->CloseButton->Control;
    bool inClick = false, deletedInClick = false, deleted = false;
    QObject::connect(control, &QObject::destroyed, [&] {
        deleted = true;
        deletedInClick = inClick;
    });
    sent.clear();
    QTest::mousePress(control, Qt::LeftButton);
    inClick = true;
    QTest::mouseRelease(control, Qt::LeftButton);
    inClick = false;
    EXPECT_FALSE(deletedInClick);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return deleted; }, 5000));
    EXPECT_EQ(ScreenStreamReceive.Count(), 0);
    EXPECT_EQ(StatesSent(), std::vector<int>{StateViewerClosed});
}

// A picture scaled to the window stays on the screen while the next one is scaled: the window
// never shows its black background between two pictures.
TEST_F(Viewer, AScaledPictureStaysShownUntilTheNextOneIsScaled)
{
    Open();
    Size(200, 150);
    State(QStringLiteral("ann"), StateAccepted);
    Frame(Image(FrameImage, filled(400, 300, Qt::red), 400, 300));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return Acks() == 1; }, 10000));
    auto* r = Record();
    ASSERT_EQ(r->ScreenImage->size(), QSize(200, 150));
    // The scaling worker is kept busy, so the next picture is drawn but not yet scaled.
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto holding = std::make_shared<std::atomic<bool>>(false);
    struct Release {
        std::shared_ptr<std::atomic<bool>> flag;
        ~Release() { *flag = true; }
    } releaseAtEnd{release};
    ASSERT_TRUE(r->Scaler->Offer([release, holding] {
        *holding = true;
        while (!*release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return holding->load(); }, 5000));
    const quint32 drawn = r->NextToDraw;
    Frame(Image(FrameImage, filled(400, 300, Qt::green), 400, 300));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return r->NextToDraw > drawn; }, 10000));
    EXPECT_TRUE(near(r->ScreenBitmap.pixelColor(200, 150), Qt::green));
    ASSERT_FALSE(r->ScreenImage->Picture.isNull()) << "nothing shown while the next picture is scaled";
    EXPECT_TRUE(near(r->ScreenImage->Picture.pixelColor(100, 75), Qt::red));
    *release = true;
    ASSERT_TRUE(testpeer::PumpUntil([&] { return Acks() == 2; }, 10000));
    EXPECT_TRUE(near(r->ScreenImage->Picture.pixelColor(100, 75), Qt::green));
}

// Conference pictures fill every decoder and the whole queue (nothing comes back while no event
// is handled). A screen record arriving then still gets decoded, drawn and answered: its sharer
// sends nothing more until it is.
TEST_F(Viewer, ARecordArrivingWhileTheDecodersAreFloodedIsStillAnswered)
{
    Open();
    Size(200, 100);
    State(QStringLiteral("ann"), StateAccepted);
    const QByteArray junk = jpegOf(filled(16, 16, Qt::gray));
    // Conference pictures nobody waits for: each completion only counts itself.
    constexpr int kTaken = cRendererJpegToBmpThread::kWorkers + cRendererJpegToBmpThread::kWaiting;
    int delivered = 0;
    const auto count = [&delivered](const QImage& picture) { delivered += picture.size() == QSize(16, 16) ? 1 : 0; };
    for (int i = 0; i < kTaken; ++i)
        ASSERT_TRUE(cRendererJpegToBmpThread::Start(cRendererJpegToBmpThread::Conference, junk, 16, 16, count)) << i;
    EXPECT_FALSE(cRendererJpegToBmpThread::Start(cRendererJpegToBmpThread::Conference, junk, 16, 16, count));
    Frame(Image(FrameImage, filled(200, 100, Qt::blue), 200, 100));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return Acks() == 1; }, 15000));
    EXPECT_TRUE(near(Record()->ScreenImage->Picture.pixelColor(100, 50), Qt::blue));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return cRendererJpegToBmpThread::InFlight() == 0; }, 15000));
    EXPECT_EQ(delivered, kTaken) << "every picture taken came back decoded to its own completion, the dropped one never";
}

// A sharer that cannot serve this user says why before refusing; the reason stays on the window
// after the refusal that follows it.
TEST_F(Viewer, ARefusalWithAReasonShowsTheReason)
{
    struct Case {
        int reason;
        QString text;
    } cases[] = {{StateCaptureUnavailable, QStringLiteral("ScreenStreaming#23|%NAME%")},
                 {StateTooManyViewers, QStringLiteral("ScreenStreaming#24|%NAME%")}};
    for (const Case& k : cases) {
        Open();
        State(QStringLiteral("ann"), k.reason);
        State(QStringLiteral("ann"), StateEnded);
        auto* r = Record();
        EXPECT_EQ(r->StatusPanel->text(), k.text);
        EXPECT_EQ(r->StatusPanel->palette().color(QPalette::WindowText), QColor(Qt::red));
        EXPECT_TRUE(r->StatusPanel->isVisible());
        EXPECT_TRUE(r->Ended);
        EXPECT_FALSE(r->Streaming);
        r->Window->close();
    }
}

// A reason state by itself does nothing, whether the view waits for the answer, asks for the
// password or runs: a sharer that sends it alone ends no view. Only the refusal that follows it
// shows the reason, and a view that started has no reason shown at all.
TEST_F(Viewer, AReasonStateAloneChangesNothing)
{
    enum Stage { Waiting, Password, Running };
    for (Stage stage : {Waiting, Password, Running}) {
        for (int state : {StateCaptureUnavailable, StateTooManyViewers}) {
            Open();
            if (stage == Password)
                State(QStringLiteral("ann"), StatePasswordRequired);
            if (stage == Running)
                State(QStringLiteral("ann"), StateAccepted);
            auto* r = Record();
            const QString status = r->StatusPanel->text();
            const bool statusShown = r->StatusPanel->isVisible();
            State(QStringLiteral("ann"), state);
            EXPECT_FALSE(r->Ended) << stage << " " << state;
            EXPECT_EQ(r->Streaming, stage == Running) << stage << " " << state;
            EXPECT_EQ(r->PasswordPanel->isVisible(), stage == Password) << stage << " " << state;
            EXPECT_EQ(r->StatusPanel->isVisible(), statusShown) << stage << " " << state;
            EXPECT_EQ(r->StatusPanel->text(), status) << stage << " " << state;
            // The refusal that comes after it: the reason shows only where the view never ran.
            State(QStringLiteral("ann"), StateEnded);
            EXPECT_TRUE(r->Ended);
            EXPECT_EQ(r->StatusPanel->text(), stage == Running ? QStringLiteral("ScreenStreaming#6|%NAME%")
                                              : state == StateCaptureUnavailable ? QStringLiteral("ScreenStreaming#23|%NAME%")
                                                                                 : QStringLiteral("ScreenStreaming#24|%NAME%"))
                << stage << " " << state;
            r->Window->close();
        }
    }
}

// A screen wider than 4096 pixels whose image stays within the pixel bound (a wide desktop of
// several monitors) is shown like any other.
TEST_F(Viewer, AWideScreenWithinThePixelBoundIsShown)
{
    Open();
    Size(640, 60);
    State(QStringLiteral("ann"), StateAccepted);
    Frame(Image(FrameImage, filled(5120, 440, Qt::green), 5120, 440));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return Acks() == 1; }, 15000));
    EXPECT_EQ(Record()->ScreenBitmap.size(), QSize(5120, 440));
    EXPECT_TRUE(near(Record()->ScreenImage->Picture.pixelColor(320, 30), Qt::green));
}

// The box shown when the sharer grants control speaks to the one who now controls, and its text
// fills the box rather than leaving most of it empty.
TEST_F(Viewer, TheBoxAboutControlSpeaksToTheViewerAndItsTextFillsIt)
{
    ASSERT_TRUE(c.languagePart().LanguageFile.LoadFromFile(testenv::sourceDir()
                                                            + QStringLiteral("data/Languages/English.lng")));
    const QString text = LangString(QStringLiteral("System"), 59);
    EXPECT_FALSE(text.contains(QStringLiteral("control your computer"))) << "the sharer's words";
    Open();
    // A box of the test's own with what the viewer shows: the viewer's own box may have been
    // silenced by an earlier test of this program.
    hvInformationDialog box;
    int needed = 0, room = 0;
    QString shownText;
    QImage shot;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->wordWrap()) {
                shownText = label->text();
                needed = label->heightForWidth(label->width());
                room = label->height();
            }
        }
        shot = dialog->grab().toImage();
        dialog->accept();
    });
    box.Show(Record()->Window, QStringLiteral("ViewerControlBox"), text, 180);
    ASSERT_FALSE(shownText.isEmpty());
    EXPECT_TRUE(shownText.contains(QLatin1Char('\n')));
    EXPECT_LE(needed, room) << "the text is cut off";
    EXPECT_GE(needed * 2, room) << "most of the box is empty";
    if (qEnvironmentVariableIsSet("HALVENOR_E2E_SHOTS"))
        shot.save(qEnvironmentVariable("HALVENOR_E2E_SHOTS") + QStringLiteral("/control-information.png"));
}

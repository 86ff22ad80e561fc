// The conference's received pictures after decoding: one per user and kind in flight, participant
// pictures into the tiles, speaker pictures scaled to the panel and drawn with the speaker's name,
// placeholders for empty pictures, the cursor of desktop pictures and what a speaker change drops.
#include "tests/media/ConferenceFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include "platform/WorkerThread.h"
#include "client/mainform/FoundationPart.h"
#include "client/media/MediaPart.h"
#include "client/shell/ShellSkinPart.h"

namespace {

const QColor kNoCameraGround(0x2B, 0x2A, 0x29);

QImage filled(int w, int h, const QColor& colour)
{
    QImage i(w, h, QImage::Format_RGB32);
    i.fill(colour);
    return i;
}

// The box around every pixel of one colour; empty when there is none.
QRect inkBox(const QImage& image, const QColor& colour)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The box around the speaker's name: lime text, smoothed into a black ground.
QRect nameBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.green() > 120 && c.red() < 40 && c.blue() < 40)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

}  // namespace

class ConferencePictures : public ConferenceTest {
protected:
    void SetUp() override
    {
        ConferenceTest::SetUp();
        JoinConference();
        // The device controller's own pictures would join the ones the tests hand over.
        client->mediaPart().tmVideoConferenceDeviceController->stop();
    }
    // Waits until the speaker scaler has nothing more to hand back.
    void WaitForScaler()
    {
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (!client->mediaPart().SpeakerScaler || (!client->mediaPart().SpeakerScaler->Busy() && client->mediaPart().WaitingSpeakerMarker.isEmpty())) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                return;
            }
            QThread::msleep(2);
        }
        ADD_FAILURE() << "the speaker scaler did not finish within 10 s";
    }
    const QImage& Speaker() const { return client->mediaPart().imSpeakerFrame->Picture(); }
};

// One decode per user at a time: a second picture of ann is dropped while her first is in flight;
// ben's is not.
TEST_F(ConferencePictures, SecondParticipantPictureWaitsForNone)
{
    client->mediaPart().QueueTileFrame(QStringLiteral("ann"), QByteArray("one"));
    client->mediaPart().QueueTileFrame(QStringLiteral("ann"), QByteArray("two"));
    client->mediaPart().QueueTileFrame(QStringLiteral("ben"), QByteArray("one"));
    EXPECT_EQ(PendingConferenceFrames.count(), 2);
    EXPECT_GE(PendingConferenceFrames.IndexOf(confwire::TileMarker(QStringLiteral("ann"))), 0);
    EXPECT_GE(PendingConferenceFrames.IndexOf(confwire::TileMarker(QStringLiteral("ben"))), 0);
}

// Participant pictures are not taken while the full-screen view is shown, nor outside a joined
// conference.
TEST_F(ConferencePictures, ParticipantPicturesNeedAJoinedConferenceAndNoFullScreen)
{
    fullScreen->show();
    client->mediaPart().QueueTileFrame(QStringLiteral("ann"), QByteArray("one"));
    EXPECT_EQ(PendingConferenceFrames.count(), 0);
    fullScreen->close();
    client->mediaPart().LeaveConference(QStringLiteral("main"), true);
    client->mediaPart().QueueTileFrame(QStringLiteral("ann"), QByteArray("one"));
    EXPECT_EQ(PendingConferenceFrames.count(), 0);
}

TEST_F(ConferencePictures, DecodedParticipantPictureGoesIntoTheTile)
{
    const int i = UserListVideo.FindByName(QStringLiteral("ann"));
    const QByteArray marker = confwire::TileMarker(QStringLiteral("ann"));
    const auto centre = [&] { return UserListVideo.Tiles[size_t(i)]->picture->Picture().pixelColor(81, 60); };
    // Not in flight: dropped.
    client->mediaPart().ShowDecodedConferenceFrame(filled(160, 120, Qt::blue), marker, 0, QByteArray());
    EXPECT_NE(centre(), QColor(Qt::blue));
    // Taller than the tile: dropped, and its marker is used up.
    PendingConferenceFrames.Add(marker);
    client->mediaPart().ShowDecodedConferenceFrame(filled(160, 121, Qt::blue), marker, 0, QByteArray());
    EXPECT_NE(centre(), QColor(Qt::blue));
    EXPECT_EQ(PendingConferenceFrames.count(), 0);
    PendingConferenceFrames.Add(marker);
    client->mediaPart().ShowDecodedConferenceFrame(filled(160, 120, Qt::blue), marker, 0, QByteArray());
    EXPECT_EQ(centre(), QColor(Qt::blue));
    // An empty picture: the no-camera placeholder.
    PendingConferenceFrames.Add(marker);
    client->mediaPart().ShowDecodedConferenceFrame(QImage(), marker, 0, QByteArray());
    EXPECT_EQ(UserListVideo.Tiles[size_t(i)]->picture->Picture().pixelColor(3, 3), UserListVideo.NoCameraPicture.pixelColor(3, 3));
    EXPECT_NE(UserListVideo.NoCameraPicture.pixelColor(3, 3), UserListVideo.UserIconPicture.pixelColor(3, 3));
}

// A speaker picture of the own user counts only while the client holds the tribune, and one of
// another user only while it does not: at every stage.
TEST_F(ConferencePictures, SpeakerPicturesFollowWhoHoldsTheTribune)
{
    client->mediaPart().QueueSpeakerFrame(QStringLiteral("main"), QStringLiteral("me"), 0, QByteArray(), QByteArray("j"));
    EXPECT_EQ(PendingConferenceFrames.count(), 0);
    client->mediaPart().QueueSpeakerFrame(QStringLiteral("other"), QStringLiteral("ann"), 0, QByteArray(), QByteArray("j"));
    EXPECT_EQ(PendingConferenceFrames.count(), 0);
    client->mediaPart().QueueSpeakerFrame(QStringLiteral("main"), QStringLiteral("ann"), 0, QByteArray(), QByteArray("j"));
    EXPECT_EQ(PendingConferenceFrames.IndexOf(confwire::SpeakerMarker(QStringLiteral("main"), QStringLiteral("ann"))), 0);
    Tribune(QStringLiteral("main"), QStringLiteral("me"), 1);
    client->mediaPart().QueueSpeakerFrame(QStringLiteral("main"), QStringLiteral("ben"), 0, QByteArray(), QByteArray("j"));
    client->mediaPart().QueueSpeakerFrame(QStringLiteral("main"), QStringLiteral("me"), 0, QByteArray(), QByteArray("j"));
    EXPECT_GE(PendingConferenceFrames.IndexOf(confwire::SpeakerMarker(QStringLiteral("main"), QStringLiteral("me"))), 0);
    EXPECT_EQ(PendingConferenceFrames.IndexOf(confwire::SpeakerMarker(QStringLiteral("main"), QStringLiteral("ben"))), -1);
    // The own picture decoded after the tribune went: not drawn.
    Tribune(QStringLiteral("main"), QStringLiteral("me"), 0);
    const QByteArray own = confwire::SpeakerMarker(QStringLiteral("main"), QStringLiteral("me"));
    PendingConferenceFrames.Add(own);
    client->mediaPart().ShowDecodedConferenceFrame(filled(100, 75, Qt::blue), own, 0, QByteArray());
    EXPECT_FALSE(inkBox(Speaker(), Qt::blue).isValid());
}

// An empty speaker picture shows the no-camera graphic on the dark ground at the image's size.
TEST_F(ConferencePictures, EmptySpeakerPictureShowsTheNoCameraGround)
{
    Tribune(QStringLiteral("main"), QStringLiteral("ann"), 1);
    const QByteArray marker = confwire::SpeakerMarker(QStringLiteral("main"), QStringLiteral("ann"));
    PendingConferenceFrames.Add(marker);
    client->mediaPart().ShowDecodedConferenceFrame(QImage(), marker, 0, QByteArray());
    ASSERT_EQ(Speaker().size(), client->mediaPart().imSpeakerFrame->size());
    EXPECT_EQ(Speaker().pixelColor(1, 1), kNoCameraGround);
    EXPECT_EQ(Speaker().pixelColor(Speaker().width() - 2, Speaker().height() - 2), kNoCameraGround);
    EXPECT_EQ(client->mediaPart().ShownSpeaker, QStringLiteral("ann"));
    EXPECT_EQ(PendingConferenceFrames.count(), 0);
}

// A picture that fits the panel is drawn centred at once, with the speaker's name in lime in the
// lower right corner.
TEST_F(ConferencePictures, FittingPictureIsDrawnCentredWithTheName)
{
    Tribune(QStringLiteral("main"), QStringLiteral("ann"), 1);
    const QSize image = client->mediaPart().imSpeakerFrame->size();
    const QByteArray marker = confwire::SpeakerMarker(QStringLiteral("main"), QStringLiteral("ann"));
    PendingConferenceFrames.Add(marker);
    // Exactly the image's size: no scaling.
    client->mediaPart().ShowDecodedConferenceFrame(filled(image.width(), image.height(), Qt::black), marker, 0, QByteArray());
    EXPECT_EQ(Speaker().pixelColor(0, 0), QColor(Qt::black));
    const QRect name = nameBox(Speaker());
    ASSERT_TRUE(name.isValid());
    EXPECT_GT(name.left(), image.width() / 2);
    EXPECT_GT(name.top(), image.height() / 2);
}

// The speaker's name is in points at the screen's resolution: it grows with the screen's scale
// as the window's own texts do.
TEST_F(ConferencePictures, TheSpeakersNameFollowsTheScreenScale)
{
    Tribune(QStringLiteral("main"), QStringLiteral("ann"), 1);
    const QSize image = client->mediaPart().imSpeakerFrame->size();
    const QByteArray marker = confwire::SpeakerMarker(QStringLiteral("main"), QStringLiteral("ann"));
    const auto show = [&](const QColor& ground) {
        PendingConferenceFrames.Add(marker);
        client->mediaPart().ShowDecodedConferenceFrame(filled(image.width(), image.height(), ground), marker, 0, QByteArray());
        return Speaker();
    };
    const int atOne = nameBox(show(Qt::black)).height();
    client->foundationPart().ScreenScale = 1.5;
    const int atOneAndAHalf = nameBox(show(Qt::black)).height();
    client->foundationPart().ScreenScale = 1.0;
    EXPECT_GE(atOneAndAHalf * 10, atOne * 13) << atOne << " " << atOneAndAHalf;
}

// A picture larger than the panel goes through the scaler and comes back fitted into the image.
TEST_F(ConferencePictures, LargePictureIsScaledToThePanel)
{
    Tribune(QStringLiteral("main"), QStringLiteral("ann"), 1);
    const QSize image = client->mediaPart().imSpeakerFrame->size();
    const QByteArray marker = confwire::SpeakerMarker(QStringLiteral("main"), QStringLiteral("ann"));
    PendingConferenceFrames.Add(marker);
    client->mediaPart().ShowDecodedConferenceFrame(filled(image.width() * 3, image.height() * 3, Qt::blue), marker, 0, QByteArray());
    WaitForScaler();
    const QRect blue = inkBox(Speaker(), Qt::blue);
    ASSERT_TRUE(blue.isValid());
    EXPECT_LE(blue.width(), image.width());
    EXPECT_GE(blue.width(), image.width() - 2);
    EXPECT_EQ(PendingConferenceFrames.count(), 0);
}

// A speaker change while a picture is being scaled drops its marker: the scaled picture is not
// drawn under the new speaker.
TEST_F(ConferencePictures, SpeakerChangeDropsThePictureInTheScaler)
{
    Tribune(QStringLiteral("main"), QStringLiteral("ann"), 1);
    const QSize image = client->mediaPart().imSpeakerFrame->size();
    const QByteArray marker = confwire::SpeakerMarker(QStringLiteral("main"), QStringLiteral("ann"));
    PendingConferenceFrames.Add(marker);
    client->mediaPart().ShowDecodedConferenceFrame(filled(image.width() * 4, image.height() * 4, Qt::blue), marker, 0, QByteArray());
    ASSERT_GE(PendingConferenceFrames.IndexOf(confwire::ScaleMarker(QStringLiteral("main"), QStringLiteral("ann"))), 0);
    Tribune(QStringLiteral("main"), QStringLiteral("ben"), 1);
    EXPECT_EQ(PendingConferenceFrames.count(), 0);
    WaitForScaler();
    EXPECT_FALSE(inkBox(Speaker(), Qt::blue).isValid());
}

// Pictures that come faster than the scaler works: the newest waits, older waiting ones are skipped,
// and the last one drawn is the newest.
TEST_F(ConferencePictures, ScalerKeepsOnlyTheNewestWaitingPicture)
{
    Tribune(QStringLiteral("main"), QStringLiteral("ann"), 1);
    const QSize image = client->mediaPart().imSpeakerFrame->size();
    const QByteArray marker = confwire::SpeakerMarker(QStringLiteral("main"), QStringLiteral("ann"));
    // The first picture of a new speaker starts his picture afresh (anything waiting goes); the
    // burst below comes after it.
    PendingConferenceFrames.Add(marker);
    client->mediaPart().ShowDecodedConferenceFrame(filled(image.width() * 4, image.height() * 4, Qt::black), marker, 0, QByteArray());
    WaitForScaler();
    const QColor colours[] = {Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
    for (const QColor& c : colours) {
        PendingConferenceFrames.Add(marker);
        client->mediaPart().ShowDecodedConferenceFrame(filled(image.width() * 4, image.height() * 4, c), marker, 0, QByteArray());
    }
    WaitForScaler();
    EXPECT_TRUE(inkBox(Speaker(), Qt::magenta).isValid())
        << "the newest picture is the last drawn; the panel shows " << Speaker().pixelColor(Speaker().width() / 2, Speaker().height() / 2).name().toStdString();
}

// The caption is the speaker's name in plain lime, growing with the picture: the base size and an
// 8-pixel margin at 560 pixels, 1.6 times the size and a 12-pixel margin from 896 pixels on, and
// down to half of both below 560 pixels (320 pixels: 0.57 times, 4 points and 4 pixels).
TEST_F(ConferencePictures, CaptionIsPlainLimeAndFollowsThePictureWidth)
{
    client->shellSkinPart().pChatWindow->resize(1200, 1100);
    const struct {
        int width, height, margin;
    } cases[] = {{320, 240, 4}, {560, 420, 8}, {1120, 840, 12}};
    QList<int> heights;
    for (const auto& c : cases) {
        ConferenceRecordFields f;
        f.speakerWidth = c.width;
        f.speakerHeight = c.height;
        Settings(f);
        client->mediaPart().SpeakerPanelHeight = c.height + 48 + 24;
        client->mediaPart().LayoutSpeakerPanel(QStringLiteral("main"));
        ASSERT_EQ(client->mediaPart().imSpeakerFrame->size(), QSize(c.width, c.height));
        Tribune(QStringLiteral("main"), QStringLiteral("ben"), 1);
        const QByteArray marker = confwire::SpeakerMarker(QStringLiteral("main"), QStringLiteral("ben"));
        PendingConferenceFrames.Add(marker);
        client->mediaPart().ShowDecodedConferenceFrame(filled(c.width, c.height, Qt::white), marker, 0, QByteArray());
        const QImage shown = Speaker();
        // The picture is drawn centred; the name stands in its lower right corner, lime letters
        // smoothed into the white ground and nothing else: no rim, no shadow.
        const QRect picture(QPoint((shown.width() - c.width) / 2, (shown.height() - c.height) / 2), QSize(c.width, c.height));
        QRect name;
        int notLime = 0;
        for (int y = picture.top(); y <= picture.bottom(); ++y)
            for (int x = picture.left(); x <= picture.right(); ++x) {
                const QColor px = shown.pixelColor(x, y);
                if (px == QColor(Qt::white))
                    continue;
                name |= QRect(x, y, 1, 1);
                notLime += px.green() != 255 || px.red() != px.blue() ? 1 : 0;
            }
        ASSERT_TRUE(name.isValid()) << c.width;
        EXPECT_EQ(notLime, 0) << c.width;
        EXPECT_LE(name.right(), picture.right() - c.margin) << c.width;
        EXPECT_GE(name.right(), picture.right() - c.margin - 3) << c.width;
        EXPECT_LE(name.bottom(), picture.bottom() - c.margin) << c.width;
        heights << name.height();
        Tribune(QStringLiteral("main"), QStringLiteral("ben"), 0);
    }
    // "ben" from the top of its b to the foot of its letters: 4, 8 and 12 points.
    EXPECT_LT(heights[0] * 10, heights[1] * 7);
    EXPECT_GT(heights[2] * 10, heights[1] * 13);
}

// A desktop picture with the cursor at (0.5, 0.5) gets the cursor graphic's corner at its centre.
TEST_F(ConferencePictures, DesktopCursorIsDrawnAtItsPlace)
{
    Tribune(QStringLiteral("main"), QStringLiteral("ann"), 1);
    const QSize image = client->mediaPart().imSpeakerFrame->size();
    const QByteArray marker = confwire::SpeakerMarker(QStringLiteral("main"), QStringLiteral("ann"));
    const QImage& cursor = MainGraphics.GetPng(QStringLiteral("Other"), QStringLiteral("DesktopStreamCursor"));
    ASSERT_FALSE(cursor.isNull());
    // The first opaque pixel of the graphic, to find it again on the picture.
    QPoint mark(-1, -1);
    for (int y = 0; y < cursor.height() && mark.x() < 0; ++y)
        for (int x = 0; x < cursor.width(); ++x)
            if (qAlpha(cursor.pixel(x, y)) == 255 && cursor.pixelColor(x, y) != QColor(Qt::white)) {
                mark = QPoint(x, y);
                break;
            }
    ASSERT_GE(mark.x(), 0);
    PendingConferenceFrames.Add(marker);
    client->mediaPart().ShowDecodedConferenceFrame(filled(image.width(), image.height(), Qt::white), marker, 1, confwire::BuildCursor(0.5, 0.5));
    const QPoint at(int(0.5 * image.width() + 0.5) + mark.x(), int(0.5 * image.height() + 0.5) + mark.y());
    EXPECT_EQ(Speaker().pixelColor(at), QColor::fromRgb(cursor.pixel(mark)).toRgb());
    // A cursor field that is not a point on the picture draws nothing.
    PendingConferenceFrames.Add(marker);
    client->mediaPart().ShowDecodedConferenceFrame(filled(image.width(), image.height(), Qt::white), marker, 1, confwire::BuildCursor(2.0, 0.5));
    EXPECT_EQ(Speaker().pixelColor(at), QColor(Qt::white));
}

// The no-speaker picture fills the panel's image while nobody holds the tribune.
TEST_F(ConferencePictures, NoSpeakerShowsThePanelPlaceholder)
{
    client->mediaPart().ResetSpeakerFrame(QString(), 0, 0);
    const QImage placeholder = fullScreen->GetPlaceholder(0);
    ASSERT_FALSE(placeholder.isNull());
    const QSize image = client->mediaPart().imSpeakerFrame->size();
    EXPECT_EQ(Speaker().pixelColor(0, 0), QColor(192, 192, 192));
    if (placeholder.width() <= image.width() - 2 && placeholder.height() <= image.height() - 2) {
        const QPoint at((image.width() - placeholder.width()) / 2, (image.height() - placeholder.height()) / 2);
        EXPECT_EQ(Speaker().pixelColor(at + QPoint(placeholder.width() / 2, placeholder.height() / 2)),
                  placeholder.pixelColor(placeholder.width() / 2, placeholder.height() / 2));
    }
}

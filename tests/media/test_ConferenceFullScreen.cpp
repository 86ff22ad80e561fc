// The conference full-screen view: its frame-rate display, keys, the no-speaker picture and the
// speaker pictures drawn into it instead of the panel.
#include "tests/media/ConferenceFixture.h"

#include <QLabel>
#include <QtTest/QTest>
#include "client/media/MediaPart.h"

TEST(ConferenceFrameRate, TenthsWithAPointAndFps)
{
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{1.25, "24.0 fps"}, {4.0, "7.5 fps"}, {40.0, "0.7 fps"}, {1.0, "30.0 fps"}, {0.1, "300.0 fps"}, {300.0, "0.1 fps"},
                 {301.0, "0.0 fps"}, {0.0, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ConferenceFrameRateText(c.seconds), QLatin1String(c.text)) << c.seconds;
}

class ConferenceFullScreen : public ConferenceTest {
protected:
    void SetUp() override
    {
        ConferenceTest::SetUp();
        JoinConference();
        fullScreen->showFullScreen();
        ASSERT_NE(fullScreen->Image(), nullptr);
    }
    const QImage& View() const { return fullScreen->Image()->Picture(); }
};

// 30 frames counted over 1.25 s show 24.0 fps; the count starts with the first frame.
TEST_F(ConferenceFullScreen, CountingThirtyFramesShowsTheRate)
{
    fullScreen->CountFrame();
    for (int i = 0; i < 29; ++i) {
        now += 41;
        fullScreen->CountFrame();
    }
    EXPECT_TRUE(fullScreen->pFPS->text().isEmpty()) << "29 frames are not yet a measure";
    now += 1250 - 29 * 41;
    fullScreen->CountFrame();
    EXPECT_EQ(fullScreen->pFPS->text(), QStringLiteral("24.0 fps"));
}

TEST_F(ConferenceFullScreen, KeyFTogglesTheRateAndEscapeCloses)
{
    EXPECT_TRUE(fullScreen->pFPS->isHidden());
    QTest::keyClick(fullScreen, Qt::Key_F);
    EXPECT_FALSE(fullScreen->pFPS->isHidden());
    QTest::keyClick(fullScreen, Qt::Key_F);
    EXPECT_TRUE(fullScreen->pFPS->isHidden());
    QTest::keyClick(fullScreen, Qt::Key_F);
    QTest::keyClick(fullScreen, Qt::Key_Escape);
    EXPECT_FALSE(fullScreen->isVisible());
    EXPECT_EQ(fullScreen->Image(), nullptr);
    EXPECT_TRUE(fullScreen->pFPS->isHidden());
}

// Without a speaker the view is black with the placeholder centred; a resize draws it again, but
// showing the same state at the same size does not clear what is drawn.
TEST_F(ConferenceFullScreen, NoSpeakerPlaceholderIsCentredAndRedrawnOnResize)
{
    const QImage placeholder = fullScreen->GetPlaceholder(1);
    ASSERT_FALSE(placeholder.isNull());
    EXPECT_EQ(View().pixelColor(0, 0), QColor(Qt::black));
    const QPoint centre(View().width() / 2, View().height() / 2);
    if (placeholder.width() <= View().width() && placeholder.height() <= View().height()) {
        EXPECT_EQ(View().pixelColor(centre), placeholder.pixelColor(placeholder.width() / 2, placeholder.height() / 2));
    }
    fullScreen->Image()->Picture().fill(Qt::red);
    fullScreen->ResetView(true);
    EXPECT_EQ(View().pixelColor(0, 0), QColor(Qt::red)) << "same state and size: nothing is cleared";
    fullScreen->Image()->resize(300, 200);
    fullScreen->FormResize();
    EXPECT_EQ(View().size(), QSize(300, 200));
    EXPECT_EQ(View().pixelColor(0, 0), QColor(Qt::black));
}

// While the view is shown, a speaker picture that fills it one way is drawn into it and counted;
// the panel keeps its picture, and participant pictures are not taken.
TEST_F(ConferenceFullScreen, SpeakerPicturesGoToTheView)
{
    Tribune(QStringLiteral("main"), QStringLiteral("ann"), 1);
    const QSize size = fullScreen->Image()->size();
    const QByteArray marker = confwire::SpeakerMarker(QStringLiteral("main"), QStringLiteral("ann"));
    QImage picture(size.width() / 2, size.height(), QImage::Format_RGB32);
    picture.fill(Qt::blue);
    PendingConferenceFrames.Add(marker);
    client->mediaPart().ShowDecodedConferenceFrame(picture, marker, 0, QByteArray());
    EXPECT_EQ(View().pixelColor(size.width() / 2, 2), QColor(Qt::blue));
    EXPECT_EQ(View().pixelColor(2, 2), QColor(Qt::black));
    const QColor panel = client->mediaPart().imSpeakerFrame->Picture().pixelColor(client->mediaPart().imSpeakerFrame->width() / 2, 2);
    EXPECT_NE(panel, QColor(Qt::blue));
    client->mediaPart().QueueTileFrame(QStringLiteral("ben"), QByteArray("j"));
    EXPECT_EQ(PendingConferenceFrames.IndexOf(confwire::TileMarker(QStringLiteral("ben"))), -1);
}

// A double click on the view closes it; the panel's full-screen button opens it.
TEST_F(ConferenceFullScreen, DoubleClickClosesAndTheButtonOpens)
{
    QTest::mouseDClick(fullScreen->Image(), Qt::LeftButton);
    EXPECT_FALSE(fullScreen->isVisible());
    client->mediaPart().btVideoConferenceFullScreenClick();
    EXPECT_TRUE(fullScreen->isVisible());
    ASSERT_NE(fullScreen->Image(), nullptr);
}

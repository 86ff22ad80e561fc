// The full-screen call view: tiles side by side at each peer's aspect, the local inset in the
// bottom-right corner, one repaint for a burst of frames, the frame-rate readout and its keys,
// and frames going to the tiles while it is shown and to the windows again after it closed.
#include "tests/media/VideoFixture.h"

#include <QLabel>
#include <QtTest/QTest>

#include "platform/TickCount.h"
#include "client/shell/ShellSettingsPart.h"

namespace {

class CallFullScreenTest : public VideoFixture {
protected:
    // Calls in use with frames of these sizes (0 x 0: none yet), without windows being shown.
    void Peers(const QList<QSize>& frames)
    {
        for (int i = 0; i < frames.size(); ++i) {
            const int slot = Answered(QStringLiteral("peer%1").arg(i), quint16(4000 + i));
            ASSERT_EQ(slot, i);
            CallPeers[size_t(slot)].frameWidth = frames[i].width();
            CallPeers[size_t(slot)].frameHeight = frames[i].height();
        }
    }
};

}  // namespace

TEST_F(CallFullScreenTest, TilesAndTheInsetAreLaidOutForTheScreen)
{
    const struct {
        const char* what;
        QList<QSize> frames;
        bool localPicture;
        QList<QRect> tiles;
        QRect inset;
        QList<bool> overlaps;
    } cases[] = {
        // Centred, the 1440-wide tile would reach under the inset from x = 240 to 1680: it stays
        // at the left, where its right edge (1440) keeps clear of the inset (1536).
        {"one 4:3 peer at the left, clear of a 16:9 inset", {{640, 480}}, true, {{0, 0, 1440, 1080}}, {1536, 864, 384, 216}, {false}},
        {"three peers, each in the middle of its column", {{640, 480}, {640, 480}, {640, 480}}, true,
         {{0, 300, 640, 480}, {640, 300, 640, 480}, {1280, 300, 640, 480}}, {1536, 864, 384, 216}, {false, false, false}},
        // The last one reaches under the inset wherever it stands in its column.
        {"three upright peers, each in the middle of its column", {{720, 1280}, {720, 1280}, {720, 1280}}, true,
         {{16, 0, 608, 1080}, {656, 0, 608, 1080}, {1296, 0, 608, 1080}}, {1536, 864, 384, 216}, {false, false, true}},
        // Centred, the second would end at y = 900, under the inset's top (864): both keep the top.
        {"two 4:3 peers at the top, clear of the inset", {{640, 480}, {640, 480}}, true,
         {{0, 0, 960, 720}, {960, 0, 960, 720}}, {1536, 864, 384, 216}, {false, false}},
        // Touching is not covering: a picture whose right edge meets the inset's left edge, or
        // whose bottom meets its top, is clear of it where it stands plain (centred it would not be).
        {"a peer whose right edge meets the inset", {{1536, 1080}}, true, {{0, 0, 1536, 1080}}, {1536, 864, 384, 216}, {false}},
        {"two peers whose bottoms meet the inset", {{1000, 900}, {1000, 900}}, true,
         {{0, 0, 960, 864}, {960, 0, 960, 864}}, {1536, 864, 384, 216}, {false, false}},
        {"a frame not yet known takes the stored aspect", {{0, 0}}, true, {{0, 0, 1440, 1080}}, {1536, 864, 384, 216}, {false}},
        {"two 16:9 peers end above the inset", {{1280, 720}, {1280, 720}}, true,
         {{0, 270, 960, 540}, {960, 270, 960, 540}}, {1536, 864, 384, 216}, {false, false}},
        {"one 16:9 peer reaches under the inset", {{1280, 720}}, true, {{0, 0, 1920, 1080}}, {1536, 864, 384, 216}, {true}},
        {"no local picture: no inset", {{640, 480}}, false, {{240, 0, 1440, 1080}}, {}, {false}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Peers(k.frames);
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::VideoWidth, 1280);
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::VideoHeight, 720);
        video->NoLocalVideo = !k.localPicture;
        view->resize(1920, 1080);
        view->Arrange();
        for (int i = 0; i < k.tiles.size(); ++i) {
            EXPECT_TRUE(view->HasTile[size_t(i)]);
            EXPECT_EQ(view->TileRect[size_t(i)], k.tiles[i]) << i;
            EXPECT_EQ(view->Tiles[size_t(i)].size(), k.tiles[i].size()) << i;
            EXPECT_EQ(view->TileOverlapsInset[size_t(i)], k.overlaps[i]) << i;
        }
        EXPECT_FALSE(view->HasTile[size_t(k.tiles.size())]) << "a free slot has no tile";
        EXPECT_EQ(view->HasInset, k.localPicture);
        if (k.localPicture) {
            EXPECT_EQ(view->InsetRect, k.inset);
            EXPECT_EQ(view->LocalInset.size(), k.inset.size());
        }
        EXPECT_EQ(view->ViewImage.size(), QSize(1920, 1080));
        for (int i = 0; i < k.frames.size(); ++i)
            CallPeers[size_t(i)].window->close();
    }
    // A tall screen: the 16:9 inset keeps the full width while that leaves it within a fifth of
    // the height (whole-number fifths), else it is a fifth high.
    Peers({{640, 480}});
    video->NoLocalVideo = false;
    const struct {
        int height;
        QRect inset;
    } tall[] = {{1125, {0, 900, 400, 225}}, {1124, {2, 900, 398, 224}}};
    for (const auto& k : tall) {
        view->resize(400, k.height);
        view->Arrange();
        EXPECT_EQ(view->InsetRect, k.inset) << k.height;
        EXPECT_EQ(view->TileRect[0], QRect(0, (k.height - 300) / 2, 400, 300));
        EXPECT_FALSE(view->TileOverlapsInset[0]);
    }
}

TEST_F(CallFullScreenTest, ABurstOfFramesIsPaintedOnceWithTheInsetOnTop)
{
    // The second peer's upright frames reach down under the inset.
    Peers({{640, 480}, {480, 640}});
    video->NoLocalVideo = false;
    view->resize(800, 600);
    view->Arrange();
    QCoreApplication::processEvents();
    const int before = view->RepaintCount;
    view->Tiles[0].fill(Qt::red);
    view->Tiles[1].fill(Qt::green);
    view->LocalInset.fill(Qt::blue);
    for (int i = 0; i < 10; ++i) {
        view->MarkDirty(false, false, 0);
        view->MarkDirty(false, false, 1);
        view->MarkDirty(false, true, 0);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(view->RepaintCount, before + 1);
    EXPECT_EQ(view->ViewImage.pixelColor(view->TileRect[0].topLeft() + QPoint(5, 5)), QColor(Qt::red));
    EXPECT_EQ(view->ViewImage.pixelColor(view->TileRect[1].topLeft() + QPoint(5, 5)), QColor(Qt::green));
    const QPoint insetPixel = view->InsetRect.topLeft() + QPoint(2, 2);
    EXPECT_EQ(view->ViewImage.pixelColor(insetPixel), QColor(Qt::blue));
    // A tile under the inset painted alone: the inset is drawn again over it.
    ASSERT_TRUE(view->TileOverlapsInset[1]);
    view->LocalInset.fill(Qt::yellow);
    view->MarkDirty(false, false, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->ViewImage.pixelColor(insetPixel), QColor(Qt::yellow));
}

TEST_F(CallFullScreenTest, TheRateReadoutCountsThirtyFramesAtATime)
{
    const struct {
        uint32_t ms;
        const char* text;
    } cases[] = {{2400, "12.5 fps"}, {40000, "0.7 fps"}, {1000, "30.0 fps"}};
    for (const auto& k : cases) {
        view->FrameCountStarted = false;
        view->CountFrame();  // the first only starts the count
        for (int i = 0; i < 29; ++i)
            view->CountFrame();
        const QString before = view->pFPS->text();
        rig.Advance(k.ms);
        view->CountFrame();
        EXPECT_EQ(view->pFPS->text(), QLatin1String(k.text)) << "was " << qPrintable(before);
    }
}

TEST_F(CallFullScreenTest, TheKeyFShowsTheRateAndEscClosesTheView)
{
    Peers({{640, 480}});
    video->btFullScreenClick();
    ASSERT_TRUE(view->isVisible());
    EXPECT_FALSE(view->pFPS->isVisible());
    QTest::keyClick(view, Qt::Key_F);
    EXPECT_TRUE(view->pFPS->isVisible());
    QTest::keyClick(view, Qt::Key_F);
    EXPECT_FALSE(view->pFPS->isVisible());
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(view->ViewImage.isNull()) << "closing frees the bitmaps";
    EXPECT_FALSE(view->HasTile[0]);
    // The menu item closes it too.
    video->btFullScreenClick();
    ASSERT_TRUE(view->isVisible());
    view->miFullScreen->trigger();
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(view->miFullScreen->isChecked());
}

TEST_F(CallFullScreenTest, FramesGoToTheTilesWhileTheViewIsShownAndToTheWindowsAfterwards)
{
    const int ben = Answered(QStringLiteral("ben"), remote.localPort());
    sVoiceVideoRemoteUsers& peer = CallPeers[size_t(ben)];
    peer.window->show();
    video->btFullScreenClick();
    ASSERT_TRUE(view->isVisible());
    ASSERT_TRUE(testpeer::PumpUntil([&] { return view->HasTile[size_t(ben)]; }, 3000)) << "laid out for the screen";
    EXPECT_EQ(view->geometry(), view->screen()->geometry()) << "it fills the screen";
    const int drawnBefore = peer.videoImage->FramesDrawn;
    Feed(ben, callmedia::BuildVideo("MINE", 0x03, 1, 0, Jpeg({640, 480}, 11)));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return CounterShown(view->Tiles[size_t(ben)]) == 11; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(CounterShown(view->ViewImage.copy(view->TileRect[size_t(ben)])), 11) << "painted into the view";
    EXPECT_EQ(peer.videoImage->FramesDrawn, drawnBefore);
    EXPECT_TRUE(peer.noSignalShown) << "the window shows the no-video picture meanwhile";

    // A frame of another shape lays the view out again.
    const QRect before = view->TileRect[size_t(ben)];
    Feed(ben, callmedia::BuildVideo("MINE", 0x03, 2, 0, Jpeg({1280, 720}, 12)));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return CounterShown(view->Tiles[size_t(ben)]) == 12; }, 5000));
    EXPECT_NE(view->TileRect[size_t(ben)], before);
    EXPECT_DOUBLE_EQ(view->TileAspect[size_t(ben)], 1280.0 / 720.0);

    QTest::keyClick(view, Qt::Key_Escape);
    Feed(ben, callmedia::BuildVideo("MINE", 0x03, 3, 0, Jpeg({1280, 720}, 13)));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return CounterShown(peer.videoImage->Picture()) == 13; }, 5000))
        << "the window's picture takes the next frame";
    EXPECT_FALSE(peer.noSignalShown);
}

// The conference speaker panel: which controls show in which conference, where they stand, the
// speak button's look and enabled state, the panel's height and its drag, and the microphone
// level image.
#include "tests/media/ConferenceFixture.h"

#include <QDeadlineTimer>
#include "client/media/MediaPart.h"
#include "client/shell/ShellSkinPart.h"

namespace {

// Every conference record in these tests starts here and reaches the client through the fixture's
// Settings, which the panel then follows. Only the flags, the switches and the speak mode are set,
// so other fields keep the defaults of ConferenceRecordFields. PanelHeightLimits, which needs its
// own speaker size, fills in those fields afterwards.
ConferenceRecordFields panelFields(quint16 flags, int speakMode = 0)
{
    ConferenceRecordFields f;
    f.flags = flags;
    f.preprocessSwitches = 0x3F;
    f.speakMode = speakMode;
    return f;
}

// The visible controls of the panel, by name, left to right.
QStringList row(TfChatClient& c)
{
    QList<QWidget*> ws;
    // A braced list in a range-for must have one element type, so every pointer is cast to
    // QWidget*. isHidden() asks only whether the control itself is hidden. isVisible() would also
    // be false whenever a parent window is not shown.
    for (QWidget* w : {static_cast<QWidget*>(c.mediaPart().btVideoConferenceDisconnect), static_cast<QWidget*>(c.mediaPart().btVideoConferenceConfigureDevices),
                       static_cast<QWidget*>(c.mediaPart().imSoundLevel), static_cast<QWidget*>(c.mediaPart().btVideoConferenceSendDesktop),
                       static_cast<QWidget*>(c.mediaPart().btVideoConferenceStartRecord), static_cast<QWidget*>(c.mediaPart().btVideoConferenceFullScreen),
                       static_cast<QWidget*>(c.mediaPart().btVideoConferenceConnect)})
        if (!w->isHidden())
            ws << w;
    // The order comes from the real x positions, not from the list above, so a comparison with
    // row() checks placement as well as visibility. Two controls at the same x would come out in
    // no defined order.
    std::sort(ws.begin(), ws.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    QStringList names;
    for (QWidget* w : ws)
        names << w->objectName();
    return names;
}

}  // namespace

// Settings arrive but connect is not clicked, so even with 0x04 and 0x08 set there is neither a
// speak button nor a speaker image.
TEST_F(ConferenceTest, BeforeJoiningDevicesAndConnectStandCentredAtTop16)
{
    Join(QStringLiteral("main"), {QStringLiteral("me")});
    Settings(panelFields(0x01 | 0x04 | 0x08));
    const int W = client->mediaPart().sbVideoConferenceSpeaker->width();
    EXPECT_EQ(W, 640);
    EXPECT_EQ(row(*client), (QStringList{QStringLiteral("btVideoConferenceConfigureDevices"), QStringLiteral("btVideoConferenceConnect")}));
    // The two controls and the gap between them are centred as one block of 272 pixels. At W = 640
    // the devices button starts at 320 - 136 = 184 and connect at 184 + 56 = 240. Connect ends at
    // 456, which leaves 184 pixels on the right as well.
    const int width = 48 + 8 + 216;
    EXPECT_EQ(client->mediaPart().btVideoConferenceConfigureDevices->pos(), QPoint(W / 2 - width / 2, 16));
    EXPECT_EQ(client->mediaPart().btVideoConferenceConnect->pos(), QPoint(W / 2 - width / 2 + 56, 16));
    EXPECT_EQ(client->mediaPart().btVideoConferenceConnect->size(), QSize(216, 48));
    EXPECT_TRUE(client->mediaPart().imSpeakerFrame->isHidden());
    // Without speaker video the panel is the connect button's height and 32.
    EXPECT_EQ(client->mediaPart().sbVideoConferenceSpeaker->height(), 48 + 32);
}

// The row of each kind of joined conference.
TEST_F(ConferenceTest, JoinedRowsFollowTheFlags)
{
    using L = QStringList;
    const QString leave = QStringLiteral("btVideoConferenceDisconnect"), devices = QStringLiteral("btVideoConferenceConfigureDevices"),
                  level = QStringLiteral("imSoundLevel"), desktop = QStringLiteral("btVideoConferenceSendDesktop"),
                  speak = QStringLiteral("btVideoConferenceStartRecord"), full = QStringLiteral("btVideoConferenceFullScreen");
    // Speak mode 2 takes the speak button away. With 0x08 the full-screen button joins the row,
    // and the desktop button too while the own user speaks. 0x20 adds the level image beside the
    // speak button when 0x08 is set; without 0x08 it leaves the same short row as 0x01 alone, even
    // with 0x04 present.
    const struct {
        quint16 flags;
        int speakMode;
        bool speaking;
        QStringList controls;
        // The y of the row. -1 stands for a conference with speaker video, where the row hangs
        // below the speaker image and its y is worked out from that image.
        int top;
    } cases[] = {
        {0x01, 0, false, L{leave, level}, 16},
        {0x01 | 0x04 | 0x20, 0, false, L{leave, level}, 16},
        {0x01 | 0x04, 0, false, L{leave, devices, speak}, 16},
        {0x01 | 0x04, 0, true, L{leave, devices, level, speak}, 16},
        {0x01 | 0x04, 2, false, L{leave, devices}, 16},
        {0x01 | 0x04 | 0x08, 0, false, L{leave, devices, speak, full}, -1},
        {0x01 | 0x04 | 0x08 | 0x20, 0, false, L{leave, devices, level, speak, full}, -1},
        {0x01 | 0x04 | 0x08, 0, true, L{leave, devices, level, desktop, speak, full}, -1},
        {0x01 | 0x04 | 0x08, 2, false, L{leave, devices, full}, -1},
    };
    Join(QStringLiteral("main"), {QStringLiteral("me")});
    for (const auto& c : cases) {
        // The flags print in decimal: 0x01 | 0x04 | 0x20 appears as 37.
        SCOPED_TRACE(testing::Message() << c.flags << " mode " << c.speakMode << " speaking " << c.speaking);
        Settings(panelFields(c.flags, c.speakMode));
        // The channel is shared by all cases. A case that finds the conference still joined
        // therefore checks that new settings rebuild the row of a running conference.
        if (!Channel().ConferenceJoined)
            client->mediaPart().btVideoConferenceConnectClick();
        // Written straight into the channel, so the panel has to be updated by hand afterwards. It
        // is set in each case, or the true of one case would carry over into the next.
        Channel().ConferenceSpeaking = c.speaking;
        client->mediaPart().UpdateConferencePanel();
        EXPECT_EQ(row(*client), c.controls);
        const int top = c.top >= 0 ? c.top : client->mediaPart().imSpeakerFrame->y() + client->mediaPart().imSpeakerFrame->height() + 8;
        for (QWidget* w : {static_cast<QWidget*>(client->mediaPart().btVideoConferenceDisconnect), static_cast<QWidget*>(client->mediaPart().imSoundLevel)})
            if (!w->isHidden()) {
                EXPECT_EQ(w->y(), top) << w->objectName().toStdString();
            }
        // The image is hidden in exactly the cases with a fixed top.
        EXPECT_EQ(client->mediaPart().imSpeakerFrame->isHidden(), c.top >= 0);
        EXPECT_TRUE(client->mediaPart().btVideoConferenceConnect->isHidden());
    }
}

// Scale 1, B 48, a 320-pixel speaker image: the row is 7 x 48 + 48 = 384 wide and the speak button
// 384 - 3 x 48 - 24 = 216 wide while the level image is hidden.
TEST_F(ConferenceTest, SpeakerVideoRowIs384WideWithA216PixelSpeakButton)
{
    Join(QStringLiteral("main"), {QStringLiteral("me")});
    // Set before the settings and the connect, so that the layout finds it. Of the 312 pixels, 48
    // go to the buttons and 24 to three gaps of 8: above the image, below it and under the row.
    // That leaves 240 for the image and, at 4:3, a width of 320.
    client->mediaPart().SpeakerPanelHeight = 240 + 48 + 24;
    Settings(panelFields(0x01 | 0x04 | 0x08));
    client->mediaPart().btVideoConferenceConnectClick();
    ASSERT_EQ(client->mediaPart().imSpeakerFrame->size(), QSize(320, 240));
    const int W = client->mediaPart().sbVideoConferenceSpeaker->width();
    EXPECT_EQ(client->mediaPart().imSpeakerFrame->pos(), QPoint(W / 2 - 160, 8));
    EXPECT_EQ(client->mediaPart().btVideoConferenceStartRecord->width(), 216);
    const int left = W / 2 - 384 / 2;
    EXPECT_EQ(client->mediaPart().btVideoConferenceDisconnect->x(), left);
    EXPECT_EQ(client->mediaPart().btVideoConferenceConfigureDevices->x(), left + 56);
    EXPECT_EQ(client->mediaPart().btVideoConferenceStartRecord->x(), left + 112);
    // The right edge closes the sum: the speak button runs from 112 to 328, a gap of 8 follows,
    // and full screen takes 336 to 384. A wrong width or gap anywhere in the row shows here.
    EXPECT_EQ(client->mediaPart().btVideoConferenceFullScreen->x() + 48 - left, 384);
    EXPECT_EQ(client->mediaPart().btVideoConferenceDisconnect->y(), 8 + 240 + 8);
}

// The speak button's look: picture 1 and MainWindow #112 while the own user speaks, else picture 0
// and #111.
TEST_F(ConferenceTest, SpeakButtonLookFollowsTheOwnTribune)
{
    JoinConference(panelFields(0x01 | 0x04 | 0x08));
    EXPECT_EQ(client->mediaPart().btVideoConferenceStartRecord->text(), QStringLiteral("MainWindow#111|%NAME%|%VER%"));
    EXPECT_EQ(client->mediaPart().btVideoConferenceStartRecord->property("picture").toInt(), 0);
    // The look is checked after the click and after the tribune has been given to "me". The last
    // argument of Tribune is 1 when the user gets it and 0 when he loses it.
    client->mediaPart().btVideoConferenceStartRecordClick();
    Tribune(QStringLiteral("main"), QStringLiteral("me"), 1);
    EXPECT_EQ(client->mediaPart().btVideoConferenceStartRecord->text(), QStringLiteral("MainWindow#112|%NAME%|%VER%"));
    EXPECT_EQ(client->mediaPart().btVideoConferenceStartRecord->property("picture").toInt(), 1);
}

// With 0x80 the speak button is off for everybody but the speaker while there is one.
TEST_F(ConferenceTest, ExclusiveTribuneDisablesTheSpeakButtonOfTheOthers)
{
    JoinConference(panelFields(0x01 | 0x04 | 0x08 | 0x80));
    EXPECT_TRUE(client->mediaPart().btVideoConferenceStartRecord->isEnabled());
    Tribune(QStringLiteral("main"), QStringLiteral("ann"), 1);
    EXPECT_FALSE(client->mediaPart().btVideoConferenceStartRecord->isEnabled());
    EXPECT_FALSE(client->mediaPart().SpeakButtonReady());
    // The tribune passes from ann to the own user without being released in between, and the
    // button has to come back on.
    Tribune(QStringLiteral("main"), QStringLiteral("me"), 1);
    EXPECT_TRUE(client->mediaPart().btVideoConferenceStartRecord->isEnabled());
    Settings(panelFields(0x01 | 0x04 | 0x08));
    Tribune(QStringLiteral("main"), QStringLiteral("ann"), 1);
    EXPECT_TRUE(client->mediaPart().btVideoConferenceStartRecord->isEnabled()) << "without 0x80 the tribune can be taken over";
}

// Panel heights with speaker video: the upper limit from the speaker height, cut to leave the chat
// 100 pixels, never below the lower limit; the picture keeps the speaker's proportions.
TEST_F(ConferenceTest, PanelHeightLimits)
{
    const struct {
        // A dragged height of 0 means none was chosen and gives the upper limit, while 20 is a
        // real height and is raised to the lower one. First case: 500 - 100 = 400 for the panel,
        // 400 - 72 = 328 for the image, and 328 x 4 / 3 gives 437 wide. Last case: a chat 300 wide
        // leaves 284 for the image, so 213 high and 285 for the panel.
        int speakerW, speakerH, chatW, chatH, dragged;
        int height;
        QSize image;
    } cases[] = {
        {640, 480, 640, 500, 0, 400, QSize(437, 328)},
        {640, 480, 700, 900, 0, 480 + 24 + 48, QSize(640, 480)},
        {320, 240, 640, 900, 0, 360 + 24 + 48, QSize(480, 360)},  // raised to the 360-pixel limit
        {320, 240, 640, 900, 20, 60 + 24 + 48, QSize(80, 60)},    // the lower limit
        {320, 240, 640, 150, 0, 60 + 24 + 48, QSize(80, 60)},     // a low chat area still gets L
        {640, 480, 300, 900, 0, 48 + 24 + 213, QSize(284, 213)},  // narrow: the width decides
    };
    Join(QStringLiteral("main"), {QStringLiteral("me")});
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speakerW << "x" << c.speakerH << " in " << c.chatW << "x" << c.chatH);
        client->shellSkinPart().pChatWindow->resize(c.chatW, c.chatH);
        // The layout writes the height it used back into SpeakerPanelHeight, as checked below.
        // Without this line the result of one case would count as the dragged height of the next.
        client->mediaPart().SpeakerPanelHeight = c.dragged;
        ConferenceRecordFields f = panelFields(0x01 | 0x04 | 0x08);
        f.speakerWidth = c.speakerW;
        f.speakerHeight = c.speakerH;
        Settings(f);
        if (!Channel().ConferenceJoined)
            client->mediaPart().btVideoConferenceConnectClick();
        client->mediaPart().LayoutSpeakerPanel(QStringLiteral("main"));
        EXPECT_EQ(client->mediaPart().sbVideoConferenceSpeaker->height(), c.height);
        EXPECT_EQ(client->mediaPart().SpeakerPanelHeight, c.height);
        EXPECT_EQ(client->mediaPart().imSpeakerFrame->size(), c.image);
    }
}

// A drag far above or below the limits stops at them; the chat views follow below the panel.
TEST_F(ConferenceTest, HeightDragStopsAtTheLimits)
{
    JoinConference(panelFields(0x01 | 0x04 | 0x08));
    int L = 0, U = 0;
    client->mediaPart().SpeakerPanelLimits(L, U);
    // The fixture's speaker gives limits of 132 and 432. The numbers below rest on them, so the
    // test stops here if they differ.
    ASSERT_EQ(L, 60 + 24 + 48);
    ASSERT_EQ(U, 360 + 24 + 48);
    client->mediaPart().sbVideoConferenceSpeakerMouseDown(kMouseLeft, 500);
    EXPECT_TRUE(client->mediaPart().SpeakerDragActive);
    client->mediaPart().sbVideoConferenceSpeakerMouseMove(-5000);
    EXPECT_EQ(client->mediaPart().sbVideoConferenceSpeaker->height(), L);
    // `now` is the test's clock in milliseconds. A step of 40 is past the 30 ms wait, so the next
    // move takes effect at once.
    now += 40;
    client->mediaPart().sbVideoConferenceSpeakerMouseMove(5000);
    EXPECT_EQ(client->mediaPart().sbVideoConferenceSpeaker->height(), U);
    now += 40;
    client->mediaPart().sbVideoConferenceSpeakerMouseUp(kMouseLeft, 4900);
    EXPECT_FALSE(client->mediaPart().SpeakerDragActive);
    // Movement counts from the last mouse position, not from the press at 500. The move to 5000
    // stopped at 432, and the release 100 pixels higher gives 332. Measured from the press, 4900
    // would still be far beyond the upper limit.
    EXPECT_EQ(client->mediaPart().SpeakerPanelHeight, U - 100);
    EXPECT_EQ(client->mediaPart().imSpeakerFrame->height(), U - 100 - 48 - 24);
    const QWidget* view = nullptr;
    // The chat view is found by its class name among the direct children of the chat window. If
    // several are shown, the last one found is used.
    for (QWidget* w : client->shellSkinPart().pChatWindow->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->inherits("RichView") && !w->isHidden())
            view = w;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->y(), U - 100);
    // The chat window is 560 high, so the view takes the 228 pixels left under the panel.
    EXPECT_EQ(view->height(), 560 - (U - 100));
}

// A drag of 29 ms waits; the device controller applies a height that waited 30 ms.
TEST_F(ConferenceTest, DragStepsWithin30MsWaitForTheController)
{
    JoinConference(panelFields(0x01 | 0x04 | 0x08));
    client->mediaPart().sbVideoConferenceSpeakerMouseDown(kMouseLeft, 500);
    client->mediaPart().sbVideoConferenceSpeakerMouseMove(480);
    // Taken after the first step, which is applied at once. The final check relies on this: had
    // the step to 480 been held back too, the image would end 40 pixels lower than this value, not
    // 20.
    const int applied = client->mediaPart().imSpeakerFrame->height();
    now += 29;
    client->mediaPart().sbVideoConferenceSpeakerMouseMove(460);
    EXPECT_EQ(client->mediaPart().imSpeakerFrame->height(), applied);
    client->mediaPart().tmVideoConferenceDeviceControllerTimer();
    EXPECT_EQ(client->mediaPart().imSpeakerFrame->height(), applied);
    // This completes 30 ms since the step to 480. The held step to 460 is itself only 1 ms old, so
    // the wait runs from the earlier step.
    now += 1;
    client->mediaPart().tmVideoConferenceDeviceControllerTimer();
    EXPECT_EQ(client->mediaPart().imSpeakerFrame->height(), applied - 20);
}

// A drag is refused in three situations: before connecting, with the right button, and in a joined
// conference whose settings no longer carry 0x08.
TEST_F(ConferenceTest, DragNeedsSpeakerVideoAndAJoinedConference)
{
    Join(QStringLiteral("main"), {QStringLiteral("me")});
    Settings(panelFields(0x01 | 0x04 | 0x08));
    client->mediaPart().sbVideoConferenceSpeakerMouseDown(kMouseLeft, 100);
    EXPECT_FALSE(client->mediaPart().SpeakerDragActive);
    client->mediaPart().btVideoConferenceConnectClick();
    client->mediaPart().sbVideoConferenceSpeakerMouseDown(kMouseRight, 100);
    EXPECT_FALSE(client->mediaPart().SpeakerDragActive);
    Settings(panelFields(0x01 | 0x04));
    client->mediaPart().sbVideoConferenceSpeakerMouseDown(kMouseLeft, 100);
    EXPECT_FALSE(client->mediaPart().SpeakerDragActive);
}

// Level 0 draws a flat line through the middle; level 128 swings up to 23 pixels around it.
TEST_F(ConferenceTest, LevelImageWaveform)
{
    JoinConference(panelFields(0x01 | 0x20));
    const QColor ink(0x64, 0x20, 0x20);
    client->mediaPart().DrawConferenceSoundLevel(0);
    const QImage flat = client->mediaPart().imSoundLevel->Picture();
    ASSERT_EQ(flat.size(), QSize(48, 48));
    for (int x = 2; x < 46; ++x)
        EXPECT_EQ(flat.pixelColor(x, 24), ink) << x;
    for (int i = 0; i < 20; ++i) {
        client->mediaPart().DrawConferenceSoundLevel(128);
        ASSERT_EQ(client->mediaPart().SoundLevelPoints.size(), 25);
        for (int p = 0; p < 25; ++p) {
            // The points vary within a range, so bounds are checked over 20 draws, not exact
            // values. 24 - 23 = 1 and 24 + 23 = 47 keep the curve inside the 48-pixel image.
            EXPECT_GE(client->mediaPart().SoundLevelPoints[p], 24 - 23);
            EXPECT_LE(client->mediaPart().SoundLevelPoints[p], 24 + 23);
            // Even points above the middle, odd ones below.
            if (p % 2 == 0) {
                EXPECT_LE(client->mediaPart().SoundLevelPoints[p], 24);
            } else {
                EXPECT_GE(client->mediaPart().SoundLevelPoints[p], 24);
            }
        }
    }
    // -1 draws again with the points of the last level.
    const QList<int> points = client->mediaPart().SoundLevelPoints;
    client->mediaPart().DrawConferenceSoundLevel(-1);
    EXPECT_EQ(client->mediaPart().SoundLevelPoints, points);
    // Level 0 after a loud one: a flat line again.
    client->mediaPart().DrawConferenceSoundLevel(0);
    // Count and value, not two elements: 25 points, all at the middle row 24.
    EXPECT_EQ(client->mediaPart().SoundLevelPoints, QList<int>(25, 24));
}

// A click on the level image mutes: the waveform goes and the pause sign turns dark.
TEST_F(ConferenceTest, LevelImageClickMutes)
{
    JoinConference(panelFields(0x01 | 0x20));
    client->mediaPart().DrawConferenceSoundLevel(0);
    const QColor ink(0x64, 0x20, 0x20);
    // Column 18 lies in the left bar of the pause sign. It is sampled at row 20 because the flat
    // line of level 0 runs along row 24 and would otherwise be mistaken for the bar.
    const int barX = 24 - 6;
    EXPECT_NE(client->mediaPart().imSoundLevel->Picture().pixelColor(barX, 20), ink);
    client->mediaPart().imSoundLevelClick();
    EXPECT_TRUE(client->mediaPart().ConferenceMicMuted);
    EXPECT_EQ(client->mediaPart().imSoundLevel->Picture().pixelColor(barX, 20), ink);
    // The pixel at (2, 24) belongs to the flat line, so its losing the ink colour shows that the
    // waveform is gone.
    EXPECT_NE(client->mediaPart().imSoundLevel->Picture().pixelColor(2, 24), ink);
    // The microphone is checked only after a tick of the device controller, here for closing and
    // below for opening again, so the click itself need not have touched the device.
    client->mediaPart().tmVideoConferenceDeviceControllerTimer();
    EXPECT_FALSE(VideoConfWaveIn.IsOpen());
    client->mediaPart().imSoundLevelClick();
    client->mediaPart().tmVideoConferenceDeviceControllerTimer();
    EXPECT_TRUE(VideoConfWaveIn.IsOpen());
}

// The desktop button toggles the menu's desktop source and shows picture 2 while it is on.
TEST_F(ConferenceTest, DesktopButtonTogglesTheSource)
{
    JoinConference(panelFields(0x01 | 0x04 | 0x08));
    EXPECT_FALSE(client->mediaPart().DesktopSourceChecked());
    // Set before the click, so that the desktop is the only picture source; the timer checked
    // below is expected to run in that state.
    client->mediaPart().ConferenceCameraOff = true;
    client->mediaPart().btVideoConferenceSendDesktopClick();
    EXPECT_TRUE(client->mediaPart().DesktopSourceChecked());
    EXPECT_EQ(client->mediaPart().btVideoConferenceSendDesktop->property("picture").toInt(), 2);
    EXPECT_TRUE(client->mediaPart().tmVideoConferenceOnlySendDesktop->isActive());
    // Leaving the last conference turns the desktop source off.
    client->mediaPart().btVideoConferenceDisconnectClick();
    EXPECT_FALSE(client->mediaPart().DesktopSourceChecked());
    EXPECT_EQ(client->mediaPart().btVideoConferenceSendDesktop->property("picture").toInt(), 1);
}

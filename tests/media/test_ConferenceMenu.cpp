// The conference device menu: the hotkey item, the tribune items and the invite list, cameras,
// microphones and outputs, what their clicks change and save, the key dialog and the speak key.
#include "tests/media/ConferenceFixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTimer>
#include <QtTest/QTest>

#include "tests/support/PeerSamples.h"
#include "tests/support/TestPeer.h"
#include "tests/support/TestServer.h"
#include "tests/support/VirtualDisplay.h"
#include "client/media/MediaPart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/mainform/ShellMenuPart.h"
#include "client/shell/ShellSettingsPart.h"

#include <QKeySequence>

namespace {

QStringList captions(QMenu* m)
{
    QStringList out;
    for (QAction* a : m->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

QAction* checkedItem(QMenu* m)
{
    for (QAction* a : m->actions())
        if (a->isChecked())
            return a;
    return nullptr;
}

}  // namespace

TEST_F(ConferenceTest, HotkeyItemFollowsTheSetting)
{
    JoinConference();
    const struct {
        int key;
        const char* item;
    } cases[] = {{0, "miSpeakerHotkeyOff"}, {0x70, "miSpeakerHotkeyF1"}, {0x74, "miSpeakerHotkeyF5"},
                 {0x7B, "miSpeakerHotkeyF12"}, {0x7C, "miSpeakerHotkeyOther"}, {65, "miSpeakerHotkeyOther"}};
    for (const auto& c : cases) {
        client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::SpeakerHotkey, uint16_t(c.key));
        client->mediaPart().pmVideoConferencePopup();
        QAction* checked = checkedItem(client->mediaPart().miSpeakerHotkey);
        ASSERT_NE(checked, nullptr) << c.key;
        EXPECT_EQ(checked->objectName(), QLatin1String(c.item)) << c.key;
    }
}

TEST_F(ConferenceTest, HotkeyItemsSetTheKeyAndSaveIt)
{
    JoinConference();
    client->mediaPart().miSpeakerHotkeyOffClick(5);
    EXPECT_EQ(client->shellSettingsPart().MainSettings().SpeakerHotkey, 0x74);
    client->mediaPart().miSpeakerHotkeyOffClick(12);
    EXPECT_EQ(client->shellSettingsPart().MainSettings().SpeakerHotkey, 0x7B);
    client->mediaPart().miSpeakerHotkeyOffClick(0);
    EXPECT_EQ(client->shellSettingsPart().MainSettings().SpeakerHotkey, 0);
}

// The key dialog: Escape closes it and keeps the key; F5 sets 0x74.
TEST_F(ConferenceTest, KeyDialogTakesAnyKeyButEscape)
{
    JoinConference();
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::SpeakerHotkey, 0x41);
    const struct {
        Qt::Key key;
        int expected;
    } cases[] = {{Qt::Key_Escape, 0x41}, {Qt::Key_F5, 0x74}, {Qt::Key_Q, 0x51}};
    for (const auto& c : cases) {
        bool stillOpenAfterShift = false;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog) {
                ADD_FAILURE() << "no key dialog";
                return;
            }
            QTest::keyClick(dialog, Qt::Key_Shift);  // a modifier alone is no key
            stillOpenAfterShift = dialog->isVisible();
            QTest::keyClick(dialog, c.key);
        });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (QWidget* d = QApplication::activeModalWidget())
                d->close();
        });
        guard.start(10000);
        client->mediaPart().miSpeakerHotkeyOffClick(13);
        EXPECT_TRUE(guard.isActive()) << "the dialog stayed open until the guard closed it";
        EXPECT_TRUE(stillOpenAfterShift) << "the Shift key alone closed the dialog";
        EXPECT_EQ(client->shellSettingsPart().MainSettings().SpeakerHotkey, c.expected) << c.key;
    }
}

// The speak key presses the speak button while the panel and the button are up, in the main window
// and in the full-screen view.
TEST_F(ConferenceTest, SpeakKeyPressesTheSpeakButton)
{
    JoinConference();
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::SpeakerHotkey, 0x75);  // F6
    EXPECT_TRUE(client->mediaPart().SpeakButtonReady());
    client->shellMenuPart().FormShortCut(Qt::Key_F6, Qt::NoModifier);
    EXPECT_TRUE(Channel().ConferenceSpeaking);
    fullScreen->show();
    EXPECT_TRUE(fullScreen->FormShortCut(0x75));
    EXPECT_FALSE(Channel().ConferenceSpeaking);
    fullScreen->close();
    client->mediaPart().sbVideoConferenceSpeaker->hide();
    client->shellMenuPart().FormShortCut(Qt::Key_F6, Qt::NoModifier);
    EXPECT_FALSE(Channel().ConferenceSpeaking);
}

// A member's name goes into the invitation menu as typed: an "&" in it is no shortcut mark
// (Qt would hide it and underline the next letter). The item still invites that member.
TEST_F(ConferenceTest, AnAmpersandInAMembersNameShowsInTheInvitationMenu)
{
    // The right to manage the channel's tribune, for this test only.
    struct Rights {
        Rights() { Accounts.Rights = 0x10; }
        ~Rights() { Accounts.Rights = 0; }
    } rights;
    AddOnline(QStringLiteral("R&D"));
    Join(QStringLiteral("main"), {QStringLiteral("me"), QStringLiteral("R&D")});
    ConferenceRecordFields f;
    f.preprocessSwitches = 0x3F;
    f.speakMode = 1;
    Settings(f);
    client->mediaPart().btVideoConferenceConnectClick();
    client->mediaPart().pmVideoConferencePopup();
    const QList<QAction*> items = client->mediaPart().miSpeakerInvite->actions();
    ASSERT_EQ(items.size(), 2);
    // What the menu draws: the text without shortcut marks, and no shortcut letter.
    EXPECT_EQ(items[1]->iconText(), QStringLiteral("R&D"));
    EXPECT_TRUE(QKeySequence::mnemonic(items[1]->text()).isEmpty());
    items[1]->trigger();
    ASSERT_EQ(SentConference(3).size(), 1u);
    EXPECT_EQ(SentConference(3)[0], confwire::BuildTribuneManagement(QStringLiteral("main"), true, QStringLiteral("R&D")));
}

// Tribune items only with the conditions: tribune, a speak mode, server 591, joined, may manage.
TEST_F(ConferenceTest, TribuneItemsNeedEveryCondition)
{
    Accounts.Rights = 0x10;
    JoinConference();
    ConferenceRecordFields f;
    f.preprocessSwitches = 0x3F;
    f.speakMode = 1;
    Settings(f);
    ASSERT_TRUE(Accounts.CanManageChannel(QStringLiteral("main")));
    client->mediaPart().pmVideoConferencePopup();
    EXPECT_TRUE(client->mediaPart().miSpeakerClear->isVisible());
    EXPECT_FALSE(client->mediaPart().miSpeakerClear->isEnabled()) << "nobody to release";
    EXPECT_EQ(captions(client->mediaPart().miSpeakerInvite),
              (QStringList{QStringLiteral("me"), QStringLiteral("ann"), QStringLiteral("ben"), QStringLiteral("cid")}));
    Tribune(QStringLiteral("main"), QStringLiteral("ben"), 1);
    client->mediaPart().pmVideoConferencePopup();
    EXPECT_TRUE(client->mediaPart().miSpeakerClear->isEnabled());
    QAction* ben = client->mediaPart().miSpeakerInvite->actions()[2];
    EXPECT_TRUE(ben->isChecked());
    EXPECT_FALSE(ben->isEnabled());
    client->mediaPart().miSpeakerInvite->actions()[1]->trigger();
    ASSERT_EQ(SentConference(3).size(), 1u);
    EXPECT_EQ(SentConference(3)[0], confwire::BuildTribuneManagement(QStringLiteral("main"), true, QStringLiteral("ann")));
    // Each condition alone hides them.
    const struct {
        const char* what;
        std::function<void()> spoil;
    } spoilers[] = {
        {"no tribune", [&] { f.flags &= ~0x04; Settings(f); }},
        {"speak mode 0", [&] { f.speakMode = 0; Settings(f); }},
        {"server 590", [&] { client->connectionPart().NoteServerVersion(590); }},
        {"not joined", [&] { client->mediaPart().btVideoConferenceDisconnectClick(); }},
        {"may not manage", [&] { Accounts.Rights = 0; }},
    };
    for (const auto& s : spoilers) {
        f = ConferenceRecordFields();
        f.preprocessSwitches = 0x3F;
        f.speakMode = 1;
        Settings(f);
        client->connectionPart().NoteServerVersion(592);
        Accounts.Rights = 0x10;
        if (!Channel().ConferenceJoined)
            client->mediaPart().btVideoConferenceConnectClick();
        s.spoil();
        client->mediaPart().pmVideoConferencePopup();
        EXPECT_FALSE(client->mediaPart().miSpeakerClear->isVisible()) << s.what;
        EXPECT_FALSE(client->mediaPart().miSpeakerInvite->menuAction()->isVisible()) << s.what;
    }
    Accounts.Rights = 0;
}

// A channel of 600 members offers the first 500 of its list.
TEST_F(ConferenceTest, InviteListTakesTheFirst500Members)
{
    Accounts.Rights = 0x10;
    QStringList members;
    for (int i = 0; i < 600; ++i) {
        const QString name = QStringLiteral("u%1").arg(i, 3, 10, QLatin1Char('0'));
        AddOnline(name);
        members << name;
    }
    Join(QStringLiteral("main"), members);
    ConferenceRecordFields f;
    f.preprocessSwitches = 0x3F;
    f.speakMode = 1;
    f.flags = 0x01 | 0x04;
    Settings(f);
    client->mediaPart().btVideoConferenceConnectClick();
    client->mediaPart().pmVideoConferencePopup();
    ASSERT_EQ(client->mediaPart().miSpeakerInvite->actions().size(), 500);
    EXPECT_EQ(client->mediaPart().miSpeakerInvite->actions().first()->text(), QStringLiteral("u000"));
    EXPECT_EQ(client->mediaPart().miSpeakerInvite->actions().last()->text(), QStringLiteral("u499"));
    EXPECT_EQ(client->mediaPart().InviteNames.size(), 500);
    // Opened again, the list is made anew, not added to.
    client->mediaPart().pmVideoConferencePopup();
    EXPECT_EQ(client->mediaPart().miSpeakerInvite->actions().size(), 500);
    Accounts.Rights = 0;
}

// Microphones: item 2 the system's default input (-1), then the devices; a setting naming no
// listed device checks the default item and keeps its value.
TEST_F(ConferenceTest, MicrophoneItems)
{
    JoinConference();
    const struct {
        int setting;
        int checkedItem;
    } cases[] = {{-1, 2}, {0, 3}, {7, 2}};
    for (const auto& c : cases) {
        client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::ConferenceAudioCaptureDevice, c.setting);
        client->mediaPart().pmVideoConferencePopup();
        const QList<QAction*> items = client->mediaPart().miVCAudioSourceList->actions();
        ASSERT_EQ(items.size(), 4);  // mute, separator, default, the test device
        EXPECT_EQ(items[0]->text(), QStringLiteral("MainWindow#114|%NAME%|%VER%"));
        EXPECT_TRUE(items[1]->isSeparator());
        EXPECT_EQ(items[3]->text(), QStringLiteral("Test tone"));
        EXPECT_EQ(client->mediaPart().MicrophoneItemIds[0], -1);
        EXPECT_EQ(client->mediaPart().MicrophoneItemIds[1], 0);
        EXPECT_TRUE(items[c.checkedItem]->isChecked()) << c.setting;
        EXPECT_EQ(client->shellSettingsPart().MainSettings().ConferenceAudioCaptureDevice, c.setting);
    }
    // One past the last item names no device: nothing changes.
    client->mediaPart().AudioSourceItemClick(4);
    EXPECT_EQ(client->shellSettingsPart().MainSettings().ConferenceAudioCaptureDevice, 7);
    client->mediaPart().AudioSourceItemClick(3);
    EXPECT_EQ(client->shellSettingsPart().MainSettings().ConferenceAudioCaptureDevice, 0);
    EXPECT_EQ(VideoConfWaveIn.DeviceId, 0);
    client->mediaPart().AudioSourceItemClick(2);
    EXPECT_EQ(client->shellSettingsPart().MainSettings().ConferenceAudioCaptureDevice, -1);
    client->mediaPart().AudioSourceItemClick(0);
    EXPECT_TRUE(client->mediaPart().ConferenceMicMuted);
    client->mediaPart().pmVideoConferencePopup();
    EXPECT_TRUE(client->mediaPart().miVCAudioSourceList->actions()[0]->isChecked());
}

// Choosing another microphone while it records opens it again on that device.
TEST_F(ConferenceTest, ChosenMicrophoneReopens)
{
    JoinConference();
    client->mediaPart().tmVideoConferenceDeviceControllerTimer();
    ASSERT_TRUE(VideoConfWaveIn.IsOpen());
    ASSERT_EQ(VideoConfWaveIn.OpenedDeviceId(), -1);
    client->mediaPart().pmVideoConferencePopup();
    client->mediaPart().AudioSourceItemClick(3);
    EXPECT_TRUE(VideoConfWaveIn.IsOpen());
    EXPECT_EQ(VideoConfWaveIn.OpenedDeviceId(), 0);
}

// After a restart the devices saved in the settings are the conference's: the microphone opens the
// saved one and playback opens on the saved output, as the menu shows them checked, without a
// click in the menu.
TEST_F(ConferenceTest, SavedDevicesAreUsedAfterARestart)
{
    const struct {
        const char* capture;
        int opened;    // the microphone opened with
        int started;   // what the microphone object held before, as a fresh start leaves it
    } cases[] = {{"-1", -1, 0}, {"0", 0, -1}};
    QDir().mkpath(dataFolder.path() + QStringLiteral("/Config"));
    const QString ini = dataFolder.path() + QStringLiteral("/Config/Main.ini");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capture);
        client->mediaPart().btVideoConferenceDisconnectClick();
        client->mediaPart().tmVideoConferenceDeviceControllerTimer();
        ASSERT_FALSE(VideoConfWaveIn.IsOpen());
        VideoConfWaveIn.DeviceId = c.started;
        ConferenceSoundOut.DeviceName.clear();
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("[VideoConference]\r\nAudioCaptureDevice=") + c.capture +
                   "\r\nAudioOutDevice=saved-speakers\r\n");
        file.close();
        client->shellSettingsPart().LoadMainSettings(ini);
        JoinConference();
        client->mediaPart().tmVideoConferenceDeviceControllerTimer();
        ASSERT_TRUE(VideoConfWaveIn.IsOpen());
        EXPECT_EQ(VideoConfWaveIn.OpenedDeviceId(), c.opened);
        EXPECT_EQ(ConferenceSoundOut.DeviceName, QByteArray("saved-speakers"));
        client->mediaPart().pmVideoConferencePopup();
        const QList<QAction*> microphones = client->mediaPart().miVCAudioSourceList->actions();
        ASSERT_EQ(microphones.size(), 4);
        EXPECT_TRUE(microphones[c.opened + 3]->isChecked()) << "the menu checks the device in use";
    }
}

// Outputs: one item per device; choosing one saves its identifier and closes the playback slots so
// they open again on it.
TEST_F(ConferenceTest, OutputItems)
{
    JoinConference();
    Conf(5, PackStringW8(QStringLiteral("ann")) + PackStringA24(confwire::BuildPcmRecord(QByteArray(6400, '\x10'))));
    const int slot = VideoConfAudioOut.FindSpeaker(QStringLiteral("ann"));
    ASSERT_TRUE(ConferenceSoundOut.SlotCreated(slot));
    client->mediaPart().pmVideoConferencePopup();
    ASSERT_EQ(captions(client->mediaPart().miVCAudioOutList), QStringList{QStringLiteral("Test speakers")});
    EXPECT_TRUE(client->mediaPart().miVCAudioOutList->actions()[0]->isChecked());
    client->mediaPart().AudioOutItemClick(0);
    EXPECT_EQ(client->shellSettingsPart().MainSettings().ConferenceAudioOutDevice, QString::fromLatin1(kTestAudioOutputId));
    EXPECT_EQ(ConferenceSoundOut.DeviceName, QByteArray(kTestAudioOutputId));
    EXPECT_FALSE(ConferenceSoundOut.SlotCreated(slot));
    client->mediaPart().AudioOutItemClick(1);  // past the list: nothing
    EXPECT_EQ(client->shellSettingsPart().MainSettings().ConferenceAudioOutDevice, QString::fromLatin1(kTestAudioOutputId));
}

// Without a camera the camera list has only the off switch, checked.
TEST_F(ConferenceTest, CameraItemsOffSwitch)
{
    JoinConference();
    client->mediaPart().tmVideoConferenceDeviceControllerTimer();
    client->mediaPart().pmVideoConferencePopup();
    const QList<QAction*> items = client->mediaPart().miVCVideoSourceList->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("MainWindow#113|%NAME%|%VER%"));
    EXPECT_EQ(items[0]->isChecked(), client->mediaPart().ConferenceCameraOff);
    client->mediaPart().VideoSourceItemClick(0);
    EXPECT_FALSE(client->mediaPart().ConferenceCameraOff);
    client->mediaPart().VideoSourceItemClick(5);  // no device there: nothing
    EXPECT_TRUE(client->shellSettingsPart().MainSettings().ConferenceVideoDevice.isEmpty());
}

// The speak key works the speak button while another program has the keyboard (a voice-chat
// user talks from inside a game or an editor): on X11 the raw key is seen without a grab, so the
// program in front still gets its key. In the main window the key's own handler works the button
// once, and the desktop's copy of the same press is not taken again.
TEST_F(ConferenceTest, SpeakKeyWorksWhileAnotherProgramHasTheKeyboard)
{
    testx11::VirtualDisplay display;
    if (!display.Start())
        GTEST_SKIP() << "no Xvfb";
    testx11::ThisProcessOnDisplay on(display);
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY"), type = qgetenv("XDG_SESSION_TYPE");
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("XDG_SESSION_TYPE", "x11");
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::SpeakerHotkey, 0x7A);  // F11
    constexpr unsigned long kXkF11 = 0xffc8;
    const unsigned long other = display.ShowColourWindow(QRect(0, 0, 200, 100), 0x808080);
    display.FocusWindow(other);
    ASSERT_TRUE(display.PressKey(kXkF11));
    client->mediaPart().pmVideoConferencePopup();
    EXPECT_FALSE(client->mediaPart().miSpeakerHotkeyFocusOnly->isVisible()) << "X11 sees the key everywhere";
    JoinConference();
    ASSERT_TRUE(client->mediaPart().SpeakButtonReady());
    ASSERT_TRUE(client->mediaPart().SpeakKeys);
    EXPECT_EQ(client->mediaPart().SpeakKeys->WatchedKey(), 0x7A);
    EXPECT_FALSE(Channel().ConferenceSpeaking) << "a key typed before the conference was joined counted";

    // F11 typed into the other program: the tribune is taken and the program keeps its key.
    QApplication::setActiveWindow(nullptr);
    ASSERT_TRUE(display.PressKey(kXkF11));
    EXPECT_TRUE(testpeer::PumpUntil([&] { return Channel().ConferenceSpeaking; }, 5000)) << "the key typed elsewhere did nothing";
    EXPECT_EQ(display.TakeKeyPresses(other), (QList<unsigned long>{kXkF11, kXkF11})) << "the program in front lost its key";
    // Typed there again, the tribune is given back.
    ASSERT_TRUE(display.PressKey(kXkF11));
    EXPECT_TRUE(testpeer::PumpUntil([&] { return !Channel().ConferenceSpeaking; }, 5000));

    // In the main window the key's own handler works the button once.
    client->formWindow().show();
    QApplication::setActiveWindow(&client->formWindow());
    client->shellMenuPart().BuildMainMenu();
    QTest::keyClick(client->shellSkinPart().pChatWindow, Qt::Key_F11);
    EXPECT_TRUE(Channel().ConferenceSpeaking);
    client->mediaPart().SpeakKeyPressedOnDesktop();
    EXPECT_TRUE(Channel().ConferenceSpeaking) << "the desktop's copy of a key the main window took counted again";

    // Left, the key is no longer watched.
    client->mediaPart().btVideoConferenceDisconnectClick();
    EXPECT_EQ(client->mediaPart().SpeakKeys->WatchedKey(), 0);
    qputenv("WAYLAND_DISPLAY", wayland);
    qputenv("XDG_SESSION_TYPE", type);
    if (wayland.isEmpty())
        qunsetenv("WAYLAND_DISPLAY");
}

// Where the desktop shows the key to no program behind (a Wayland desktop without the global
// shortcuts portal), the conference menu says beside the key that it works only in front.
TEST_F(ConferenceTest, TheMenuSaysWhenTheKeyWorksOnlyInFront)
{
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY"), bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("WAYLAND_DISPLAY", "wayland-test-none");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    client->mediaPart().pmVideoConferencePopup();
    EXPECT_FALSE(client->mediaPart().miSpeakerHotkeyFocusOnly->isVisible()) << "said with no key set";
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::SpeakerHotkey, 0x7A);
    JoinConference();
    client->mediaPart().pmVideoConferencePopup();
    EXPECT_TRUE(client->mediaPart().miSpeakerHotkeyFocusOnly->isVisible());
    EXPECT_TRUE(client->mediaPart().miSpeakerHotkeyFocusOnly->text().startsWith(QStringLiteral("MainWindow#150|")));
    EXPECT_FALSE(client->mediaPart().miSpeakerHotkeyFocusOnly->isEnabled());
    // The key turned off: the desktop still offers nothing, but there is no key to say it of.
    client->mediaPart().miSpeakerHotkeyOffClick(0);
    ASSERT_FALSE(client->mediaPart().SpeakKeyWatch().Offered());
    client->mediaPart().pmVideoConferencePopup();
    EXPECT_FALSE(client->mediaPart().miSpeakerHotkeyFocusOnly->isVisible()) << "said with the key turned off";
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    if (bus.isEmpty())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("WAYLAND_DISPLAY", wayland);
    if (wayland.isEmpty())
        qunsetenv("WAYLAND_DISPLAY");
}

// The conference of the hand-run test server (scripts/peer.sh): a channel's manager gets the
// tribune's release and invitation in the device menu, and everybody keeps the speak button.
// Its record once ended before the speak mode, which leaves the tribune unmanaged.
TEST_F(ConferenceTest, TheHandRunServersConferenceLetsAManagerModerateTheTribune)
{
    JoinConference(peersamples::Conference());
    client->connectionPart().NoteServerVersion(TestServer().ServerVersion);
    for (const quint16 rights : {quint16(0x10), quint16(0)}) {
        SCOPED_TRACE(rights);
        Accounts.Rights = rights;
        client->mediaPart().pmVideoConferencePopup();
        EXPECT_EQ(client->mediaPart().miSpeakerClear->isVisible(), rights != 0);
        EXPECT_EQ(client->mediaPart().miSpeakerInvite->menuAction()->isVisible(), rights != 0);
        EXPECT_TRUE(client->mediaPart().SpeakButtonOffered()) << "every participant may speak";
    }
    Accounts.Rights = 0;
}

// The conference's device menu, opened from the panel's device button or a right click on the
// panel: cameras, microphones and sound outputs, switching the camera or the microphone off, the
// speak hotkey, and, for users who may manage the channel, releasing the tribune or inviting a
// member to it. Device choices and the hotkey are saved in the main settings at once.
#include "client/media/MediaPart.h"
#include "platform/PlainText.h"
#include "client/parts/Checkpoints.h"
#include "client/parts/ServerLink.h"

#include "client/accounts/hvAccounts.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/parts/FormFacts.h"
#include "client/parts/LanguageTexts.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettings.h"
#include "client/shell/MainSettingsStore.h"
#include "client/foundation/text/ConferenceSettings.h"
#include "client/media/hvVideoConfAudioOut.h"
#include "client/media/hvVideoConfCapture.h"
#include "client/media/hvVideoConfWaveIn.h"
#include "client/media/TfVideoConferenceFullScreen.h"
#include "client/shell/ShellCommands.h"
#include "platform/AudioDevices.h"
#include "platform/GlobalKeyWatch.h"
#include "platform/DirectSoundOut.h"

#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Counts menu places, not devices. Cameras and microphones lose two places to the switch and the
// separator above them, so their tags run from 2 to 49 and 48 of them fit. Sound outputs have
// neither and fit 50.
constexpr int kDeviceItems = 50;
constexpr int kInviteItems = 500;

// The dialog that asks for another hotkey: any key closes it.
class HotkeyDialog : public QDialog {
public:
    explicit HotkeyDialog(QWidget* owner, std::function<bool(int)> onKey) : QDialog(owner), onKey_(std::move(onKey)) {}

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // False keeps the dialog open for another key. The base class handler is not called, so
        // Escape does not close the dialog by itself but goes through onKey_ like the other keys.
        if (onKey_(VirtualKeyOf(e->key())))
            accept();
    }

private:
    std::function<bool(int)> onKey_;
};

}  // namespace

// Makes the fixed part of the menu once; later calls return at the first test. The submenus for
// invitations, cameras, microphones and sound outputs stay empty here, and
// pmVideoConferencePopup() fills them whenever the menu opens.
void MediaPart::CreateConferenceMenu()
{
    hvLinks& c = links();
    if (pmVideoConference)
        return;
    pmVideoConference = new QMenu(&c.formWindow());
    pmVideoConference->setObjectName(QStringLiteral("pmVideoConference"));
    // The window is the context object, so the connection ends with it. Qt does not watch the
    // captured this, so the media part has to exist as long as the menu can open.
    QObject::connect(pmVideoConference, &QMenu::aboutToShow, &c.formWindow(), [this] { pmVideoConferencePopup(); });
    auto named = [](QAction* a, const char* name) {
        a->setObjectName(QLatin1String(name));
        return a;
    };
    miSpeakerClear = named(pmVideoConference->addAction(c.languageTexts().GetLangString(QStringLiteral("UserList"), 56)), "miSpeakerClear");
    QObject::connect(miSpeakerClear, &QAction::triggered, &c.formWindow(), [this] { miSpeakerClearClick(); });
    miSpeakerInvite = pmVideoConference->addMenu(c.languageTexts().GetLangString(QStringLiteral("UserList"), 55));
    miSpeakerInvite->setObjectName(QStringLiteral("miSpeakerInvite"));
    miSpeakerSeparator = pmVideoConference->addSeparator();
    miVideoConferenceFullScreen = named(pmVideoConference->addAction(c.languageTexts().GetLangString(QStringLiteral("MainWindow"), 115)),
                                        "miVideoConferenceFullScreen");
    miVideoConferenceFullScreen->setVisible(false);
    QObject::connect(miVideoConferenceFullScreen, &QAction::triggered, &c.formWindow(), [this] { miVideoConferenceFullScreenClick(); });
    pmVideoConference->addSeparator()->setVisible(false);
    miVideoConferenceSourceDesktop = named(pmVideoConference->addAction(c.languageTexts().GetLangString(QStringLiteral("MainWindow"), 116)),
                                           "miVideoConferenceSourceDesktop");
    miVideoConferenceSourceDesktop->setCheckable(true);
    miVideoConferenceSourceDesktop->setVisible(false);
    // The button toggles the check itself: a triggered action is already toggled by Qt.
    QObject::connect(miVideoConferenceSourceDesktop, &QAction::triggered, &c.formWindow(), [this] {
        // Puts the check back to what it was before the click: an item that Qt has just checked is
        // unchecked again, and the handler starts from there. setChecked() does not emit
        // triggered, so this does not call itself.
        miVideoConferenceSourceDesktop->setChecked(!miVideoConferenceSourceDesktop->isChecked());
        miVideoConferenceSourceDesktopClick();
    });
    pmVideoConference->addSeparator()->setVisible(false);
    miVCVideoSourceList = pmVideoConference->addMenu(c.languageTexts().GetLangString(QStringLiteral("MainWindow"), 119));
    miVCVideoSourceList->setObjectName(QStringLiteral("miVCVideoSourceList"));
    miVCAudioSourceList = pmVideoConference->addMenu(c.languageTexts().GetLangString(QStringLiteral("MainWindow"), 120));
    miVCAudioSourceList->setObjectName(QStringLiteral("miVCAudioSourceList"));
    miVCAudioOutList = pmVideoConference->addMenu(c.languageTexts().GetLangString(QStringLiteral("MainWindow"), 121));
    miVCAudioOutList->setObjectName(QStringLiteral("miVCAudioOutList"));
    miSpeakerHotkey = pmVideoConference->addMenu(c.languageTexts().GetLangString(QStringLiteral("MainWindow"), 122));
    miSpeakerHotkey->setObjectName(QStringLiteral("miSpeakerHotkey"));
    auto* group = new QActionGroup(miSpeakerHotkey);
    // Tag 0 is off, 1 to 12 are F1 to F12 and 13 is any other key. The tag is also the index in
    // miSpeakerHotkeyItems. pmVideoConferencePopup() and miSpeakerHotkeyOffClick() use the same
    // numbers, so all three have to change together.
    for (int tag = 0; tag <= 13; ++tag) {
        QString caption;
        QString name;
        if (tag == 0) {
            caption = c.languageTexts().GetLangString(QStringLiteral("MainWindow"), 123);
            name = QStringLiteral("miSpeakerHotkeyOff");
        } else if (tag == 13) {
            miSpeakerHotkey->addSeparator();
            caption = c.languageTexts().GetLangString(QStringLiteral("MainWindow"), 124);
            name = QStringLiteral("miSpeakerHotkeyOther");
        } else {
            caption = QStringLiteral("F%1").arg(tag);
            name = QStringLiteral("miSpeakerHotkeyF%1").arg(tag);
        }
        QAction* a = miSpeakerHotkey->addAction(caption);
        a->setObjectName(name);
        a->setCheckable(true);
        a->setData(tag);
        group->addAction(a);
        QObject::connect(a, &QAction::triggered, &c.formWindow(), [this, tag] { miSpeakerHotkeyOffClick(tag); });
        miSpeakerHotkeyItems[tag] = a;
        if (tag == 0)
            miSpeakerHotkey->addSeparator();
    }
    miSpeakerHotkey->addSeparator();
    miSpeakerHotkeyFocusOnly = miSpeakerHotkey->addAction(c.languageTexts().GetLangString(QStringLiteral("MainWindow"), 150));
    miSpeakerHotkeyFocusOnly->setObjectName(QStringLiteral("miSpeakerHotkeyFocusOnly"));
    // This item is a line of information and not a command, so it stays disabled. Whether it is
    // seen is decided each time the menu opens.
    miSpeakerHotkeyFocusOnly->setEnabled(false);
}

// Creates the watch on first use, so merely asking for it brings it into being. Code that only
// wants to know whether there is one tests SpeakKeys instead, as FollowSpeakKey() does.
GlobalKeyWatch& MediaPart::SpeakKeyWatch()
{
    if (!SpeakKeys) {
        SpeakKeys = std::make_unique<GlobalKeyWatch>();
        SpeakKeys->SetDescription(languageTexts().GetLangString(QStringLiteral("MainWindow"), 111));
        QObject::connect(SpeakKeys.get(), &GlobalKeyWatch::Pressed, &formWindow(), [this] { SpeakKeyPressedOnDesktop(); });
    }
    return *SpeakKeys;
}

// Brings the watch in line with the saved hotkey and the joined conferences, so it has to run
// after either of them changes.
void MediaPart::FollowSpeakKey()
{
    const int key = mainSettings().Values().SpeakerHotkey;
    // Nothing is watched (nor bound at the desktop) before it can work the speak button.
    if (!SpeakKeys && (key == 0 || !AnyConferenceJoined()))
        return;
    // An existing watch is told even when there is nothing to watch. With F5 set it gets 0x74
    // while a conference is joined and 0 once none is, so the old key does not stay in force.
    SpeakKeyWatch().Watch(AnyConferenceJoined() ? key : 0);
}

void MediaPart::SpeakKeyPressedOnDesktop()
{
    hvLinks& c = links();
    const int key = c.mainSettings().Values().SpeakerHotkey;
    // The press counts only if the watched key is still the one in the settings and the speak
    // button can be used at this moment.
    if (key == 0 || !SpeakKeys || SpeakKeys->WatchedKey() != key || !SpeakButtonReady())
        return;
    // On X11 the raw key is seen whatever window has it; in the main window and the conference's
    // full-screen view the key's own handler already worked the button.
    if (SpeakKeys->way() == GlobalKeyWatch::Way::X11RawKeys) {
        // This is null while another program has the focus, and the press then counts. It also
        // counts in this program's other windows, which are not tested for here.
        QWidget* active = QApplication::activeWindow();
        if (active && (active == &c.formWindow() || dynamic_cast<TfVideoConferenceFullScreen*>(active)))
            return;
    }
    btVideoConferenceStartRecordClick();
}

namespace {

// The tribune may be managed from the menu: the conference has one, the speak mode lets managers
// act, the server understands it, the channel's conference is joined and the own account may
// manage the channel.
bool tribuneManagement(const hvLinks& c, const hvChannels::sChans* ch)
{
    // ch may be null and is tested before it is read. The caller relies on this: a true answer
    // means that ch points to a channel.
    return (sVideoConfSettings.flags & ConfFlagSpeakerPlace) && sVideoConfSettings.speakerMode != 0 && c.serverLink().ServerVersionNumber() >= 591 &&
           ch && ch->ConferenceJoined && Accounts.CanManageChannel(ch->Name);
}

}  // namespace

// Runs before each showing and brings the menu up to date: checks and visibility of the fixed
// items, then the submenus, emptied and filled again. The tags given here are positions in
// InviteNames, SoundOutputDevices, MicrophoneItemIds and the camera list, which the click handlers
// read later. A change to the numbering has to be made in the handlers too.
void MediaPart::pmVideoConferencePopup()
{
    formFacts().TraceCheckpoint(checkpoint::pmVideoConferencePopup);
    hvLinks& c = links();
    CreateConferenceControls();
    // 1. The hotkey item.
    const int key = c.mainSettings().Values().SpeakerHotkey;
    // Starts as "another key", which holds unless a test below finds better. The virtual keys 0x70
    // to 0x7B are F1 to F12, so F5 is 0x74 and gives 0x74 - 0x6F = 5.
    int hotkeyTag = 13;
    if (key == 0)
        hotkeyTag = 0;
    else if (key >= 0x70 && key <= 0x7B)
        hotkeyTag = key - 0x6F;
    miSpeakerHotkeyItems[hotkeyTag]->setChecked(true);
    // Said only while a key is set that the desktop will not show this program elsewhere.
    miSpeakerHotkeyFocusOnly->setVisible(key != 0 && !SpeakKeyWatch().Offered());
    // 2.
    FreeConferenceMenuItems();
    // 3. Tribune management.
    const int chIndex = CurrentConferenceChannel();
    // Without a current conference ch is null, manage becomes false and the block that reads the
    // members is skipped.
    const hvChannels::sChans* ch = chIndex >= 0 ? Channels.Items[size_t(chIndex)].get() : nullptr;
    const bool manage = tribuneManagement(c, ch);
    miSpeakerClear->setVisible(manage);
    miSpeakerInvite->menuAction()->setVisible(manage);
    miSpeakerSeparator->setVisible(manage);
    InviteNames.clear();
    if (manage) {
        for (quint16 member : ch->Members) {
            if (InviteNames.size() >= kInviteItems)
                break;
            const hvChatUsers::sUsers* u = ChatUsers.At(member);
            // A member without a user record gets an empty name but still an item and a place in
            // InviteNames, so tags and list positions stay equal.
            const QString name = u ? u->Name : QString();
            const int tag = int(InviteNames.size());
            QAction* a = miSpeakerInvite->addAction(PlainCaption(name));
            a->setData(tag);
            a->setCheckable(true);
            // The member on the tribune is shown checked and cannot be invited again. While the
            // tribune is free Speaker is empty, and without the first test it would match members
            // without a name.
            if (!name.isEmpty() && name == ch->Speaker) {
                a->setChecked(true);
                a->setEnabled(false);
            }
            QObject::connect(a, &QAction::triggered, &c.formWindow(), [this, tag] { InviteItemClick(tag); });
            // The list keeps the name itself, while the item shows what PlainCaption() makes of
            // it. The name therefore has to be looked up by tag and not read from the caption.
            InviteNames.append(name);
        }
        miSpeakerClear->setEnabled(!ch->Speaker.isEmpty());
    }
    // 4. Cameras, as the system lists them now.
    VideoConfCapture.RefreshDeviceList();
    {
        auto* group = new QActionGroup(miVCVideoSourceList);
        QAction* off = miVCVideoSourceList->addAction(c.languageTexts().GetLangString(QStringLiteral("MainWindow"), 113));
        // The off switch stays out of the group, so it can be checked together with the chosen
        // camera.
        off->setCheckable(true);
        off->setChecked(ConferenceCameraOff);
        off->setData(0);
        QObject::connect(off, &QAction::triggered, &c.formWindow(), [this] { VideoSourceItemClick(0); });
        // The separator counts as an action too. Camera k is therefore action k + 2, the same
        // number as its tag, and the fallback to action 2 below relies on this.
        miVCVideoSourceList->addSeparator()->setData(1);
        bool checked = false;
        for (int k = 0; k < VideoConfCapture.DeviceList.size() && k + 2 < kDeviceItems; ++k) {
            QAction* a = miVCVideoSourceList->addAction(PlainCaption(VideoConfCapture.DeviceList[k]));
            a->setCheckable(true);
            a->setData(k + 2);
            group->addAction(a);
            // Cameras are recognised by name. Of two with the same name the first gets the check;
            // without the flag the group would pass it on to the last.
            if (!checked && VideoConfCapture.DeviceList[k] == c.mainSettings().Values().ConferenceVideoDevice) {
                a->setChecked(true);
                checked = true;
            }
            QObject::connect(a, &QAction::triggered, &c.formWindow(), [this, k] { VideoSourceItemClick(k + 2); });
        }
        // When the saved camera is not listed, the first one is shown as chosen. This changes the
        // menu alone: setChecked() triggers no click, so the setting keeps the absent camera.
        if (!checked && !VideoConfCapture.DeviceList.isEmpty())
            miVCVideoSourceList->actions().value(2)->setChecked(true);
    }
    // 5-6. Sound outputs.
    {
        const QList<AudioDevice> outputs = AudioOutputDevices(ConferenceSoundOut.Backend());
        SoundOutputDevices.clear();
        auto* group = new QActionGroup(miVCAudioOutList);
        bool checked = false;
        for (int k = 0; k < outputs.size() && k < kDeviceItems; ++k) {
            // The identifiers are kept from this reading, so a click names the device that was
            // shown even if the system's list has changed while the menu was open.
            SoundOutputDevices.append(outputs[k].id);
            QAction* a = miVCAudioOutList->addAction(PlainCaption(outputs[k].name));
            a->setCheckable(true);
            a->setData(k);
            group->addAction(a);
            // Outputs are compared by identifier and not by the name shown. AudioOutItemClick()
            // saves it through the same conversion from UTF-8, so the two texts match.
            if (!checked && QString::fromUtf8(outputs[k].id) == c.mainSettings().Values().ConferenceAudioOutDevice) {
                a->setChecked(true);
                checked = true;
            }
            QObject::connect(a, &QAction::triggered, &c.formWindow(), [this, k] { AudioOutItemClick(k); });
        }
        if (!checked && !miVCAudioOutList->actions().isEmpty())
            miVCAudioOutList->actions().first()->setChecked(true);
    }
    // 7. Microphones: the system's default input (identifier -1), then each input device.
    {
        const QList<AudioDevice> inputs = AudioInputDevices(VideoConfWaveIn.Backend);
        QAction* mute = miVCAudioSourceList->addAction(c.languageTexts().GetLangString(QStringLiteral("MainWindow"), 114));
        mute->setCheckable(true);
        mute->setChecked(ConferenceMicMuted);
        mute->setData(0);
        QObject::connect(mute, &QAction::triggered, &c.formWindow(), [this] { AudioSourceItemClick(0); });
        miVCAudioSourceList->addSeparator()->setData(1);
        auto* group = new QActionGroup(miVCAudioSourceList);
        bool checked = false;
        QString defaultName;
        // If no input is marked as default, the name stays empty and so does the caption of the
        // first microphone item.
        for (const AudioDevice& d : inputs)
            if (d.isDefault)
                defaultName = d.name;
        // Both counters run together: item 2 is the system default with identifier -1, item 3 is
        // input 0, item 4 is input 1. MicrophoneItemIds therefore starts -1, 0, 1. The default
        // item is made even when there are no inputs, so action 2 exists for the fallback below.
        for (int id = -1, item = 2; id < int(inputs.size()) && item < kDeviceItems; ++id, ++item) {
            const QString caption = id < 0 ? defaultName : inputs[id].name;
            QAction* a = miVCAudioSourceList->addAction(PlainCaption(caption.left(31)));
            a->setCheckable(true);
            a->setData(item);
            group->addAction(a);
            MicrophoneItemIds[item - 2] = id;
            if (!checked && id == c.mainSettings().Values().ConferenceAudioCaptureDevice) {
                a->setChecked(true);
                checked = true;
            }
            QObject::connect(a, &QAction::triggered, &c.formWindow(), [this, item] { AudioSourceItemClick(item); });
        }
        if (!checked)
            miVCAudioSourceList->actions().value(2)->setChecked(true);
    }
}

void MediaPart::FreeConferenceMenuItems()
{
    formFacts().TraceCheckpoint(checkpoint::FreeConferenceMenuItems);
    // The hotkey submenu is not in this list: its items and their group are made once and have to
    // last as long as the menu.
    for (QMenu* m : {miVCVideoSourceList, miVCAudioSourceList, miVCAudioOutList, miSpeakerInvite}) {
        if (!m)
            continue;
        // The menu frees the items it made itself.
        m->clear();
        // The groups are children of the submenu and not items, so clear() leaves them. Without
        // this line each opening would add another group.
        qDeleteAll(m->findChildren<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly));
    }
}

void MediaPart::VideoSourceItemClick(int tag)
{
    formFacts().TraceCheckpoint(checkpoint::VideoSourceItemClick);
    hvLinks& c = links();
    if (tag == 0) {
        // The switch is only held in memory and not saved. The item's check is set from it at the
        // next opening.
        ConferenceCameraOff = !ConferenceCameraOff;
        return;
    }
    const int k = tag - 2;
    // Tag 1 belongs to the separator and gives -1, which is turned away here together with
    // positions past the end of the present camera list.
    if (k < 0 || k >= VideoConfCapture.DeviceList.size())
        return;
    c.mainSettings().Store().Set(&sMainSettingsRecord::ConferenceVideoDevice, VideoConfCapture.DeviceList[k]);
    VideoConfCapture.CameraName = c.mainSettings().Values().ConferenceVideoDevice;
    c.mainSettings().Save();
    // A running capture is started again so that it goes over to the newly named camera. One that
    // is stopped stays stopped.
    if (VideoConfCapture.Running) {
        VideoConfCapture.Stop();
        VideoConfCapture.Start();
    }
}

void MediaPart::AudioSourceItemClick(int tag)
{
    formFacts().TraceCheckpoint(checkpoint::AudioSourceItemClick);
    hvLinks& c = links();
    if (tag == 0) {
        ConferenceMicMuted = !ConferenceMicMuted;
        DrawConferenceSoundLevel(-1);
        return;
    }
    // Only an item of the list made at the last opening names a device.
    if (tag < 2 || tag >= kDeviceItems || !miVCAudioSourceList || tag >= miVCAudioSourceList->actions().size())
        return;
    // Tag 2 is place 0 and stores -1, the system default. Places past the present items may still
    // hold identifiers from an earlier, longer list, which is why the tag was checked against the
    // number of actions.
    c.mainSettings().Store().Set(&sMainSettingsRecord::ConferenceAudioCaptureDevice, MicrophoneItemIds[tag - 2]);
    VideoConfWaveIn.DeviceId = c.mainSettings().Values().ConferenceAudioCaptureDevice;
    c.mainSettings().Save();
    // Comes after DeviceId has been set, so that the new choice is the one looked at.
    VideoConfWaveIn.ReopenIfChanged();
}

void MediaPart::AudioOutItemClick(int tag)
{
    formFacts().TraceCheckpoint(checkpoint::AudioOutItemClick);
    hvLinks& c = links();
    if (tag < 0 || tag >= SoundOutputDevices.size())
        return;
    c.mainSettings().Store().Set(&sMainSettingsRecord::ConferenceAudioOutDevice, QString::fromUtf8(SoundOutputDevices[tag]));
    // The same identifier is kept in two forms, as text in the settings and as bytes for the
    // output.
    ConferenceSoundOut.DeviceName = SoundOutputDevices[tag];
    c.mainSettings().Save();
    // Playback opens again on the new device with the next audio.
    ConferenceSoundOut.CloseAll();
}

// Takes the key pressed in the hotkey dialog; the answer tells the dialog whether to close. The
// key is only put into the settings here, and miSpeakerHotkeyOffClick() saves them and updates the
// watch afterwards.
bool MediaPart::HotkeyDialogShortCut(int virtualKey)
{
    formFacts().TraceCheckpoint(checkpoint::HotkeyDialogShortCut);
    // A key the program cannot name (a modifier alone) is not taken.
    if (virtualKey == 0)
        return false;
    // 0x1B is Escape: it closes the dialog and leaves the old hotkey, so Escape itself cannot be
    // chosen.
    if (virtualKey != 0x1B)
        mainSettings().Store().Set(&sMainSettingsRecord::SpeakerHotkey, uint16_t(virtualKey));
    return true;
}

void MediaPart::miSpeakerHotkeyOffClick(int tag)
{
    formFacts().TraceCheckpoint(checkpoint::miSpeakerHotkeyOffClick);
    hvLinks& c = links();
    if (tag == 0) {
        c.mainSettings().Store().Set(&sMainSettingsRecord::SpeakerHotkey, 0);
    } else if (tag >= 1 && tag <= 12) {
        // The reverse of the sum made when the menu opens: tag 5 gives 0x6F + 5 = 0x74, which is
        // F5.
        c.mainSettings().Store().Set(&sMainSettingsRecord::SpeakerHotkey, uint16_t(0x6F + tag));
    } else if (tag == 13) {
        HotkeyDialog dialog(&c.formWindow(), [this](int key) { return HotkeyDialogShortCut(key); });
        dialog.setObjectName(QStringLiteral("HotkeyDialog"));
        dialog.setWindowTitle(c.formWindow().windowTitle());
        const double scale = c.formFacts().ScreenScale;
        dialog.setFixedSize(int(600 * scale), int(100 * scale));
        auto* label = new QLabel(c.languageTexts().GetLangString(QStringLiteral("MainWindow"), 125), &dialog);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        auto* layout = new QVBoxLayout(&dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(label);
        // The size has to be fixed before this, as half of it is taken off the centre of the
        // screen. A dialog of 600 x 100 on a screen of 1920 x 1080 that starts at 0, 0 goes to 959
        // - 299 = 660 and 539 - 49 = 490.
        if (QScreen* screen = c.formWindow().screen())
            dialog.move(screen->geometry().center() - dialog.rect().center());
        // Returns only when the dialog has closed, so a new key is already in the settings when
        // the lines below run. Closed without a key, the dialog leaves the setting unchanged.
        dialog.exec();
    }
    // Reads the hotkey from the settings, so it has to follow the branches above that store it.
    FollowSpeakKey();
    c.mainSettings().Save();
}

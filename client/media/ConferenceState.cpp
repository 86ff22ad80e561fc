// The conference's protocol and state: joining and leaving, the tribune, the server's conference
// messages (command 99) and the device controller that decides, every 30 ms, which local devices
// run. Everything here runs on the user-interface thread.
#include "client/media/MediaPart.h"
#include "client/parts/Checkpoints.h"
#include "client/parts/FormFacts.h"
#include "client/parts/ServerLink.h"

#include "client/accounts/hvAccounts.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/contacts/hvUsersList.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/dialogs/ServerBoxes.h"
#include "client/parts/ChatLines.h"
#include "client/parts/LanguageTexts.h"
#include "client/protocol/Connection.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettings.h"
#include "client/shell/MainSettingsStore.h"
#include "client/shell/Skin.h"
#include "platform/DirectSoundOut.h"
#include "client/foundation/text/ConferenceSettings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/foundation/wire/hvStringList.h"
#include "client/media/AudioPreprocess.h"
#include "client/media/ConferencePackets.h"
#include "client/media/MediaPicture.h"
#include "client/media/TfVideo.h"
#include "client/media/TfVideoConferenceFullScreen.h"
#include "client/media/hvUserListVideo.h"
#include "client/media/hvVideoConfAudioOut.h"
#include "client/media/hvVideoConfCapture.h"
#include "client/media/hvVideoConfWaveIn.h"
#include "client/media/ConferenceObjects.h"
#include "platform/TickCount.h"

#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

// Turns server messages and button clicks into marks on each channel entry (joined, speaking,
// current speaker) and leaves the devices to a timer that reads those marks together with
// sVideoConfSettings. HandleConference sorts incoming messages, and the click handlers change the
// marks first and then send packet 198. Most changes to the channel on screen go on to the speaker
// panel, the tiles and the window layout. Microphone and capture are shared by all joined
// conferences, so they are closed only when the last one ends or the settings no longer ask for
// them. Panel widgets must be created before the layout steps use them.
QString ConferenceOwnName() { return Accounts.CurrentLogin; }

void EnableConferenceTimer(QTimer* timer)
{
    // Starting a running QTimer begins its interval again. The device controller asks for the
    // desktop timer on each tick, so without this test the repeated starts could keep postponing
    // its timeout.
    if (timer && !timer->isActive())
        timer->start();
}

namespace {

// A failed name search gives a negative index, which becomes null here, so callers can pass the
// result of FindByName straight in and test only the pointer. The channel list keeps ownership, so
// the pointer is for immediate use and not for storing.
hvChannels::sChans* channelAt(int i) { return i >= 0 && i < Channels.Count() ? Channels.Items[size_t(i)].get() : nullptr; }

bool listed(const QString& channel)
{
    // Letter case is ignored here, unlike the exact comparisons with the current window's name
    // elsewhere in this file.
    return sVideoConfSettings.channels.contains(channel, Qt::CaseInsensitive);
}

}  // namespace

// Both conditions count: with the flag off no channel has a conference, even one that still stands
// in the list.
bool MediaPart::ChannelHasConference(const QString& channel) const
{
    return (sVideoConfSettings.flags & ConfFlagListedChannelsOnly) && listed(channel);
}

// Looks through all channels and not just the one on screen, because a conference goes on while
// another chat window is in front.
bool MediaPart::AnyConferenceJoined() const
{
    for (const auto& c : Channels.Items)
        if (c->ConferenceJoined)
            return true;
    return false;
}

// The speaking mark alone is not enough. ConferenceSessionEnded clears only the joined mark, so a
// speaking mark can outlive its conference and must not open the microphone.
bool MediaPart::HoldsAnyTribune() const
{
    for (const auto& c : Channels.Items)
        if (c->ConferenceJoined && c->ConferenceSpeaking)
            return true;
    return false;
}

// Negative when the window on screen is not a channel, so callers pass the result through
// channelAt.
int MediaPart::CurrentConferenceChannel() const { return Channels.FindByName(chatLines().CurrentChatWindowName()); }

bool MediaPart::IsConferenceAudioActive(const QString& user) const
{
    formFacts().TraceCheckpoint(checkpoint::IsConferenceAudioActive);
    // The own voice is never played back here, so for the own name the open microphone decides;
    // for others it is whether playback currently has a speaker of that name.
    if (user == ConferenceOwnName())
        return VideoConfWaveIn.IsOpen();
    return VideoConfAudioOut.FindSpeaker(user) >= 0;
}

// There are two separate mutes. The conference's counts only while a conference is joined;
// otherwise the one-to-one call window decides, and it may not exist yet, hence the null test.
bool MediaPart::OwnVoiceMuted() const
{
    if (ConferenceMicMuted && AnyConferenceJoined())
        return true;
    const TfVideo* window = fVideo.Made();
    return window && window->AudioPaused && window->HasActiveCall();
}

// Only stores the choice and opens nothing. It has to run before the device controller next opens
// the microphone, which is why joining calls it before the timer is started.
void MediaPart::UseSavedConferenceDevices()
{
    const sMainSettingsRecord& saved = mainSettings().Values();
    VideoConfWaveIn.DeviceId = saved.ConferenceAudioCaptureDevice;
    const QByteArray output = saved.ConferenceAudioOutDevice.toUtf8();
    // Playback that runs keeps its device; a new device is taken when it opens again.
    if (ConferenceSoundOut.DeviceName != output)
        ConferenceSoundOut.DeviceName = output;
}

// ---- Server command 99 ----

void MediaPart::HandleConference(hvDataGet& data)
{
    // The first byte picks the kind of message and an empty message is dropped. Each read moves on
    // through the data, so the fields in the cases below must be read in exactly this order, even
    // where one of them is not needed at once.
    if (data.Remaining() < 1)
        return;
    hvLinks& c = links();
    switch (data.ReadByte()) {
    case confwire::kSettings:
        ApplyConferenceSettings(data.GetRest());
        break;
    case confwire::kParticipantPicture: {
        const QString user = data.ReadStringW8();
        const QByteArray jpeg = data.ReadStringA24();
        QueueTileFrame(user, jpeg);
        break;
    }
    case confwire::kSpeakerPicture: {
        const QString channel = data.ReadStringW8();
        const QString user = data.ReadStringW8();
        const QByteArray jpeg = data.ReadStringA24();
        const QByteArray cursor = data.ReadStringA8();
        // The last byte may be absent, in which case the picture counts as not coming from a
        // desktop (0).
        const quint8 desktop = data.Remaining() > 0 ? quint8(data.ReadByte()) : 0;
        QueueSpeakerFrame(channel, user, desktop, cursor, jpeg);
        break;
    }
    case confwire::kTribune: {
        const QString channel = data.ReadStringW8();
        const QString user = data.ReadStringW8();
        const int state = data.ReadByte();
        hvChannels::sChans* ch = channelAt(Channels.FindByName(channel));
        if (!ch)
            return;
        // State 0 empties the tribune whoever the message names; any other value puts the named
        // user on it.
        SetConferenceSpeaker(channel, state ? user : QString());
        if (user == ConferenceOwnName()) {
            ch->ConferenceSpeaking = state != 0;
            // SetConferenceSpeaker may already have refreshed the panel, but while
            // ConferenceSpeaking still had its old value, so it is refreshed again. The controller
            // is then run directly, so that microphone and camera follow without waiting for the
            // next tick.
            UpdateConferencePanel();
            tmVideoConferenceDeviceControllerTimer();
        } else {
            // The tribune passed to someone else.
            if (state)
                ch->ConferenceSpeaking = false;
            // Only the panel of the channel on screen is drawn. Other channels keep their new
            // marks until ConferenceWindowSwitched shows them.
            if (channel == c.chatLines().CurrentChatWindowName())
                UpdateConferencePanel();
        }
        break;
    }
    case confwire::kParticipant: {
        const QString channel = data.ReadStringW8();
        const QString user = data.ReadStringW8();
        const int state = data.ReadByte();
        // Tested after the reads and before anything changes, so news of a channel this client
        // does not have leaves the voice stream and the tiles alone.
        if (Channels.FindByName(channel) < 0)
            return;
        // A newcomer's decoder of the own voice starts with a new stream.
        if (state != 0 && user != ConferenceOwnName())
            VideoConfWaveIn.StartNewStream();
        if (state == 0 && channel == c.chatLines().CurrentChatWindowName()) {
            const int tile = UserListVideo.FindByName(user);
            if (tile >= 0) {
                UserListVideo.ResetTile(tile, true);
                // A picture of his still being decoded is not drawn over the placeholder.
                const int pending = PendingConferenceFrames.IndexOf(confwire::TileMarker(user));
                // The queue holds pictures under a marker made from the user's name; a negative
                // index means none of his is waiting.
                if (pending >= 0)
                    PendingConferenceFrames.Delete(pending);
            }
        }
        break;
    }
    case confwire::kAudio: {
        const QString user = data.ReadStringW8();
        const QByteArray record = data.ReadStringA24();
        // The message names no channel, so one joined conference anywhere is enough to play it.
        // Sound that still arrives after the last one was left is dropped.
        if (AnyConferenceJoined())
            VideoConfAudioOut.PlayAudio(user, record);
        break;
    }
    case confwire::kRemoved: {
        const QString channel = data.ReadStringW8();
        // The server itself ended the membership, so no leave packet goes back (false).
        LeaveConference(channel, false);
        // Removals from several conferences share one warning (its text names no channel).
        c.connection().ServerBoxes().Show(QStringLiteral("conference removal"),
                                              c.languageTexts().GetLangString(QStringLiteral("MainWindow"), 129),
                                              mbIconWarning);
        break;
    }
    case confwire::kNotice: {
        const QString user = data.ReadStringW8();
        QString text = c.languageTexts().GetLangString(QStringLiteral("System"), 65);
        text.replace(QStringLiteral("%NAME%"), user);
        c.connection().ServerBoxes().Show(QStringLiteral("conference notice"), text, mbIconInformation);
        break;
    }
    default:
        break;
    }
}

void MediaPart::ApplyConferenceSettings(const QByteArray& record)
{
    hvLinks& c = links();
    // A reference to the shared settings, not a copy: ReadConferenceSettings overwrites them in
    // place. All old values must therefore be taken before that call, or the comparisons below
    // would find no change.
    TVideoConfSettings& s = sVideoConfSettings;
    // 1. The state before.
    const int oldSpeakerW = s.speakerWidth, oldSpeakerH = s.speakerHeight;
    const int oldTileW = s.tileWidth, oldTileH = s.tileHeight;
    const bool old04 = s.flags & ConfFlagSpeakerPlace;
    const bool old08 = old04 && (s.flags & ConfFlagSpeakerPicture);
    const bool old10 = s.flags & ConfFlagTilePictures;
    const QString current = c.chatLines().CurrentChatWindowName();
    const bool hadConference = Channels.FindByName(current) >= 0 && ChannelHasConference(current);
    // 2. The new record; its six switches go to the conference microphone's preprocessor. The
    // sizes are held to what a picture may be: every tile and the speaker image get a bitmap of
    // theirs (a record of 65535 x 65535 would ask 17 GB for each).
    ReadConferenceSettings(record, s);
    for (int* side : {&s.tileWidth, &s.tileHeight, &s.speakerWidth, &s.speakerHeight})
        *side = std::clamp(*side, 0, confwire::kMaxPictureSide);
    ConferencePreprocess.Enabled = s.permissions & 0x01;
    ConferencePreprocess.Wanted[hvAudioPreprocess::EchoCancellation] = s.permissions & 0x02;
    ConferencePreprocess.Wanted[hvAudioPreprocess::Denoise] = s.permissions & 0x04;
    ConferencePreprocess.Wanted[hvAudioPreprocess::Agc] = s.permissions & 0x08;
    ConferencePreprocess.Wanted[hvAudioPreprocess::Vad] = s.permissions & 0x10;
    ConferencePreprocess.Wanted[hvAudioPreprocess::Dereverb] = s.permissions & 0x20;
    // 3. Channels the record no longer lists leave their conference.
    const bool on = s.flags & ConfFlagListedChannelsOnly;
    if (on) {
        // Leaves without LeaveConference, so no packet is sent for these channels. Layout, tiles
        // and devices are brought up to date once for all of them in the steps below.
        for (const auto& ch : Channels.Items) {
            if (listed(ch->Name))
                continue;
            ch->ConferenceJoined = false;
            ch->ConferenceSpeaking = false;
            ch->Speaker.clear();
        }
    }
    FollowSpeakKey();
    const bool stillJoined = on && AnyConferenceJoined();
    const bool hasConference = Channels.FindByName(current) >= 0 && ChannelHasConference(current);
    const bool new04 = s.flags & ConfFlagSpeakerPlace;
    const bool new08 = new04 && (s.flags & ConfFlagSpeakerPicture);
    const bool new10 = s.flags & ConfFlagTilePictures;
    const bool changed04 = old04 != new04;
    const bool changed08 = old08 != new08;
    const bool speakerSizeChanged = oldSpeakerW != s.speakerWidth || oldSpeakerH != s.speakerHeight;
    const bool tileSizeChanged = oldTileW != s.tileWidth || oldTileH != s.tileHeight;
    // From here on the panel and its picture are used without a null test, so they must exist even
    // if no conference was ever shown.
    CreateConferenceControls();
    // 4. The tile area. The tiles are built again only when their shown size changed: a record
    // a second costs nothing then, whatever the number of members.
    ShowTilesForCurrentChannel(true);
    // 5. The speaker panel.
    if (hasConference) {
        // A new speaker size matters only while the speaker has a place. With 0x04 off before and
        // after, a change from 320 x 240 to 640 x 480 lays out nothing; if the same record turns
        // 0x04 on, changed04 alone is enough.
        if (!hadConference || (new04 && speakerSizeChanged) || changed04 || changed08)
            LayoutSpeakerPanel(current);
        if (sbVideoConferenceSpeaker->isHidden())
            sbVideoConferenceSpeaker->show();
    } else if (!sbVideoConferenceSpeaker->isHidden()) {
        sbVideoConferenceSpeaker->hide();
    }
    // 6. The layout updates the panel too (also where no skin lays the window out).
    if (hadConference || hasConference)
        c.skin().RelayoutMainWindow(false);
    if (hasConference)
        UpdateConferencePanel();
    // 7. Pictures in flight were made for the old sizes.
    if (tileSizeChanged || speakerSizeChanged || changed04 || changed08)
        PendingConferenceFrames.Clear();
    // 8.
    if (hasConference)
        ResetSpeakerFrame(QString(), imSpeakerFrame->width(), imSpeakerFrame->height());
    // 9. The camera is built again for other sizes; the device controller does it when needed.
    // Speaker pictures (0x08) count only with the tribune (0x04), here as everywhere.
    const bool rebuild = !stillJoined || changed04 || changed08 || (new08 && speakerSizeChanged) ||
                         (!new08 && ((old10 != new10) || (new10 && tileSizeChanged)));
    // With speaker pictures on (new08), a changed tile size alone does not stop the camera. With
    // them off, tiles going from 160 x 120 to 200 x 150 do, provided tile pictures are on. If a
    // conference is still joined, the controller's next tick starts the camera again when video is
    // needed.
    if (rebuild)
        VideoConfCapture.Stop();
    // 10.
    if (stillJoined) {
        VideoConfWaveIn.ReopenIfChanged();
        EnableConferenceTimer(tmVideoConferenceDeviceController);
    } else {
        // Closing the devices is not enough. Joined marks are cleared above only when the list is
        // in force, so a timer left running could find one and open the devices again.
        tmVideoConferenceDeviceController->stop();
        VideoConfCapture.StopCaptureThread();
        VideoConfWaveIn.Close();
        UserListVideo.SetAudioActive(ConferenceOwnName(), false);
        VideoConfAudioOut.CloseAll();
    }
    // 11.
    UpdateKeepAwake();
}

// ---- Joining, leaving and the tribune ----

void MediaPart::btVideoConferenceConnectClick()
{
    formFacts().TraceCheckpoint(checkpoint::btVideoConferenceConnectClick);
    hvLinks& c = links();
    const QString channel = c.chatLines().CurrentChatWindowName();
    hvChannels::sChans* ch = channelAt(Channels.FindByName(channel));
    if (!ch)
        return;
    CreateConferenceControls();
    // The mark is set at once, without waiting for an answer from the server, and a new member
    // starts without the tribune. A refusal would have to come as a removal message, which clears
    // the mark through LeaveConference.
    ch->ConferenceJoined = true;
    ch->ConferenceSpeaking = false;
    ch->Speaker.clear();
    // The devices saved in the settings are the ones the conference opens.
    UseSavedConferenceDevices();
    c.serverLink().SendPacket(198, confwire::BuildJoin(channel, true));
    LayoutSpeakerPanel(channel);
    c.skin().RelayoutMainWindow(false);
    UpdateConferencePanel();
    ResetSpeakerFrame(QString(), imSpeakerFrame->width(), imSpeakerFrame->height());
    // No device is opened here. The first tick of the controller finds the joined mark and opens
    // whatever the settings call for.
    EnableConferenceTimer(tmVideoConferenceDeviceController);
    UpdateKeepAwake();
}

void MediaPart::btVideoConferenceDisconnectClick()
{
    formFacts().TraceCheckpoint(checkpoint::btVideoConferenceDisconnectClick);
    LeaveConference(chatLines().CurrentChatWindowName(), true);
}

// `tell` is true when the user leaves by himself and the server must hear of it, false when the
// server removed him. A second call for the same channel does nothing, since the first one cleared
// the joined mark, so no packet is sent twice.
void MediaPart::LeaveConference(const QString& channel, bool tell)
{
    formFacts().TraceCheckpoint(checkpoint::LeaveConference);
    hvLinks& c = links();
    hvChannels::sChans* ch = channelAt(Channels.FindByName(channel));
    if (!ch || !ch->ConferenceJoined)
        return;
    CreateConferenceControls();
    ch->ConferenceSpeaking = false;
    ch->ConferenceJoined = false;
    ch->Speaker.clear();
    if (tell)
        c.serverLink().SendPacket(198, confwire::BuildJoin(channel, false));
    LayoutSpeakerPanel(channel);
    c.skin().RelayoutMainWindow(false);
    UpdateConferencePanel();
    for (int i = 0; i < UserListVideo.Count(); ++i)
        UserListVideo.ResetTile(i, true);
    // Another joined conference still needs the shared devices, so the rest is for the last one
    // only. Microphone, camera and playback are not closed here: the controller's next tick finds
    // nothing joined, stops its own timer and calls StopConferenceMedia.
    if (AnyConferenceJoined())
        return;
    if (DesktopSourceChecked())
        btVideoConferenceSendDesktopClick();
    FreeConferenceRenderer();
    UpdateKeepAwake();
}

void MediaPart::btVideoConferenceStartRecordClick()
{
    formFacts().TraceCheckpoint(checkpoint::btVideoConferenceStartRecordClick);
    hvLinks& c = links();
    const QString channel = c.chatLines().CurrentChatWindowName();
    hvChannels::sChans* ch = channelAt(Channels.FindByName(channel));
    if (!ch)
        return;
    // One button both takes and gives back the tribune. If `was` is false, the mark becomes true,
    // the own name becomes the speaker and the packet says true; if it is true, the speaker is
    // emptied and the packet says false. This is done before the server answers, and a later
    // tribune message sets the same marks from its own state.
    const bool was = ch->ConferenceSpeaking;
    ch->ConferenceSpeaking = !was;
    SetConferenceSpeaker(channel, was ? QString() : ConferenceOwnName());
    c.serverLink().SendPacket(198, confwire::BuildSpeak(channel, !was));
    // Run directly so that the devices follow the click at once.
    tmVideoConferenceDeviceControllerTimer();
}

void MediaPart::SetConferenceSpeaker(const QString& channel, const QString& user)
{
    formFacts().TraceCheckpoint(checkpoint::SetConferenceSpeaker);
    hvChannels::sChans* ch = channelAt(Channels.FindByName(channel));
    if (!ch)
        return;
    // Stored for any channel, also one in the background; only the channel on screen has a panel
    // to refresh. An empty name means that nobody holds the tribune.
    ch->Speaker = user;
    if (channel != chatLines().CurrentChatWindowName())
        return;
    CreateConferenceControls();
    UpdateConferencePanel();
    ResetSpeakerFrame(QString(), imSpeakerFrame->width(), imSpeakerFrame->height());
}

namespace {

// Tribune management of one user: nothing when he is not online; a client too old to follow it
// gets a box instead of the packet.
void manageTribune(hvLinks& c, const QString& channel, const QString& user, bool invite)
{
    // The search result goes straight to At, and a null entry is the sign that he is not online.
    const hvChatUsers::sUsers* u = ChatUsers.At(ChatUsers.FindByName(user));
    if (!u)
        return;
    if (u->ClientVersion < 594) {
        QString text = c.languageTexts().GetLangString(QStringLiteral("System"), 50);
        text.replace(QStringLiteral("%VER%"), QStringLiteral("5.92"));
        ShowMessageBox(text, mbIconInformation, mbButtonsOK);
        return;
    }
    c.serverLink().SendPacket(198, confwire::BuildTribuneManagement(channel, invite, user));
}

}  // namespace

// Asks the server to take the tribune from its present holder. The local speaker is left as it is
// until the server's tribune message arrives.
void MediaPart::miSpeakerClearClick()
{
    formFacts().TraceCheckpoint(checkpoint::miSpeakerClearClick);
    hvLinks& c = links();
    const hvChannels::sChans* ch = channelAt(CurrentConferenceChannel());
    if (!ch || ch->Speaker.isEmpty())
        return;
    manageTribune(c, ch->Name, ch->Speaker, false);
}

void MediaPart::InviteItemClick(int tag)
{
    formFacts().TraceCheckpoint(checkpoint::InviteItemClick);
    hvLinks& c = links();
    // The tag is a position in InviteNames, so a value outside the list is ignored before it is
    // used as an index.
    if (tag < 0 || tag >= InviteNames.size())
        return;
    const hvChannels::sChans* ch = channelAt(CurrentConferenceChannel());
    if (!ch)
        return;
    manageTribune(c, ch->Name, InviteNames[tag], true);
}

// ---- The device controller ----

void MediaPart::tmVideoConferenceDeviceControllerTimer()
{
    formFacts().TraceCheckpoint(checkpoint::tmVideoConferenceDeviceControllerTimer);
    hvLinks& c = links();
    // 1. A height drag's change that waited long enough.
    const uint32_t now = GetTickCount();
    // A tick of 0 means that no height change is waiting. The unsigned subtraction stays right
    // when the tick counter wraps: from 0xFFFFFFF0 to 0x00000010 it gives 32, which is enough.
    if (SpeakerDragActive && SpeakerResizeTick != 0 && now - SpeakerResizeTick >= 30) {
        ApplySpeakerPanelHeight();
        SpeakerResizeTick = 0;
    }
    // 2.
    if (!AnyConferenceJoined()) {
        // The timer switches itself off here, so whoever joins later must start it again, as
        // btVideoConferenceConnectClick does.
        tmVideoConferenceDeviceController->stop();
        StopConferenceMedia();
        return;
    }
    // 3. Conference media yield to a one-to-one call.
    if (fVideo.IsVisible() || c.mediaPart().CallActive())
        return;
    const quint16 f = sVideoConfSettings.flags;
    const bool speakerVideo = (f & ConfFlagSpeakerPlace) && (f & ConfFlagSpeakerPicture);
    // 4.
    const bool videoNeeded = (f & ConfFlagTilePictures) || (HoldsAnyTribune() && speakerVideo);
    // 5.
    bool micWanted = false;
    // Sound for everyone wins over the tribune. With only the speaker place on, the microphone is
    // wanted while this user holds a tribune in some joined channel; with neither flag it stays
    // closed.
    if (f & ConfFlagEveryoneSound)
        micWanted = true;
    else if (f & ConfFlagSpeakerPlace)
        micWanted = HoldsAnyTribune();
    // 6.
    if (ConferenceMicMuted || !micWanted) {
        // Acts only on the change from open to closed, so the tile's sound mark is not set again
        // on each tick.
        if (VideoConfWaveIn.IsOpen()) {
            VideoConfWaveIn.Close();
            UserListVideo.SetAudioActive(ConferenceOwnName(), false);
        }
    } else if (!VideoConfWaveIn.IsOpen()) {
        // If opening fails, the tile shows no sound, and while IsOpen stays false each later tick
        // that wants the microphone tries again.
        if (VideoConfWaveIn.Open())
            UserListVideo.SetAudioActive(ConferenceOwnName(), true);
    }
    // 7.
    if (videoNeeded) {
        // The capture thread runs even with the camera off, since the desktop or an empty frame
        // may still have to be sent.
        VideoConfCapture.StartCaptureThread();
        if (ConferenceCameraOff) {
            VideoConfCapture.Stop();
            // With a desktop to show, a timer of its own pushes the empty frames at its own pace;
            // without one, this tick pushes a single frame itself.
            if (DesktopSourceChecked())
                EnableConferenceTimer(tmVideoConferenceOnlySendDesktop);
            else
                VideoConfCapture.PushEmptyFrame();
        } else {
            VideoConfCapture.Start();
        }
    } else {
        VideoConfCapture.StopCaptureThread();
        VideoConfCapture.Stop();
    }
    // 8.
    VideoConfAudioOut.DropSilentSpeakers();
    // Comes after silent speakers were dropped, so that the idle test no longer counts them.
    VideoConfAudioOut.ReleaseIfIdle();
}

void MediaPart::tmVideoConferenceOnlySendDesktopTimer()
{
    formFacts().TraceCheckpoint(checkpoint::tmVideoConferenceOnlySendDesktopTimer);
    // The timer ends itself once the desktop is unchecked or the camera is on again, so nobody
    // else has to stop it. The controller starts it anew when both conditions return.
    if (!DesktopSourceChecked() || !ConferenceCameraOff) {
        tmVideoConferenceOnlySendDesktop->stop();
        return;
    }
    VideoConfCapture.PushEmptyFrame();
}

// Closes everything without asking what is open, and clears the own tile's sound mark, which the
// controller otherwise changes only when it opens or closes the microphone.
void MediaPart::StopConferenceMedia()
{
    formFacts().TraceCheckpoint(checkpoint::StopConferenceMedia);
    VideoConfCapture.Stop();
    VideoConfCapture.StopCaptureThread();
    VideoConfWaveIn.Close();
    UserListVideo.SetAudioActive(ConferenceOwnName(), false);
    VideoConfAudioOut.CloseAll();
}

// ---- Sessions and users ----

void MediaPart::ConferenceSessionEnded()
{
    hvLinks& c = links();
    const QString current = c.chatLines().CurrentChatWindowName();
    // Taken before the loop so that the channel on screen can be recognised by index. A window
    // that is not a channel gives a negative index, which matches no entry.
    const int currentIndex = Channels.FindByName(current);
    bool any = false;
    bool currentHad = false;
    for (int i = 0; i < Channels.Count(); ++i) {
        hvChannels::sChans& ch = *Channels.Items[size_t(i)];
        if (!ch.ConferenceJoined)
            continue;
        any = true;
        currentHad = currentHad || i == currentIndex;
        // Only the mark is cleared and no leave packet is sent, because the session that would
        // carry it has ended.
        ch.ConferenceJoined = false;
    }
    FollowSpeakKey();
    // The button exists only once the conference controls were created, so it may be null here.
    if (btVideoConferenceConnect)
        btVideoConferenceConnect->setEnabled(false);
    if (!any)
        return;
    if (currentHad) {
        LayoutSpeakerPanel(current);
        c.skin().RelayoutMainWindow(false);
        for (int i = 0; i < UserListVideo.Count(); ++i)
            UserListVideo.ResetTile(i, true);
    }
    // The devices are closed here and not by a later tick, because the timer that would do it is
    // stopped as well.
    tmVideoConferenceDeviceController->stop();
    VideoConfCapture.Stop();
    VideoConfCapture.StopCaptureThread();
    VideoConfWaveIn.Close();
    UserListVideo.SetAudioActive(ConferenceOwnName(), false);
    VideoConfAudioOut.CloseAll();
}

// Only makes joining possible again. Conferences from before the break are not joined anew; the
// user has to click.
void MediaPart::ConferenceSessionBegan()
{
    if (btVideoConferenceConnect)
        btVideoConferenceConnect->setEnabled(true);
}

// The tiles show the members of the channel on screen only. Someone joining another channel gets
// his tile when that channel is shown and the tiles are rebuilt.
void MediaPart::ConferenceUserJoinedChannel(const QString& channel, const QString& user)
{
    if (channel == chatLines().CurrentChatWindowName() && ConferenceTileAreaShown())
        UserListVideo.AddUser(user);
}

void MediaPart::ConferenceUserLeftChannel(const QString& channel, const QString& user)
{
    const hvChannels::sChans* ch = channelAt(Channels.FindByName(channel));
    // A holder who leaves can no longer give the tribune back, so it is emptied for him. The test
    // for an empty speaker keeps a free tribune from matching an empty name.
    if (ch && !ch->Speaker.isEmpty() && ch->Speaker == user)
        SetConferenceSpeaker(channel, QString());
    if (channel == chatLines().CurrentChatWindowName() && ConferenceTileAreaShown())
        UserListVideo.RemoveUser(user);
}

void MediaPart::ConferenceUserGone(const QString& user)
{
    // A user who went offline may have held the tribune in several channels, so all are searched,
    // unlike ConferenceUserLeftChannel, which looks at one.
    for (int i = 0; i < Channels.Count(); ++i) {
        const hvChannels::sChans& ch = *Channels.Items[size_t(i)];
        if (!ch.Speaker.isEmpty() && ch.Speaker == user)
            SetConferenceSpeaker(ch.Name, QString());
    }
    if (ConferenceTileAreaShown())
        UserListVideo.RemoveUser(user);
}

void MediaPart::ConferenceWindowSwitched()
{
    hvLinks& c = links();
    // The full-screen picture belongs to the channel being left, so it is closed before the new
    // window's panel is built.
    if (fVideoConferenceFullScreen.IsVisible())
        fVideoConferenceFullScreen->close();
    const QString name = c.chatLines().CurrentChatWindowName();
    const bool has = Channels.FindByName(name) >= 0 && ChannelHasConference(name);
    // Before any conference was shown there is no panel to hide: a window without one makes none.
    if (!has && !sbVideoConferenceSpeaker) {
        UserListVideo.Clear();
        return;
    }
    CreateConferenceControls();
    // A full rebuild, since the other channel has other members even where the tile size is the
    // same.
    ShowTilesForCurrentChannel();
    if (has) {
        LayoutSpeakerPanel(name);
        sbVideoConferenceSpeaker->show();
        UpdateConferencePanel();
        ResetSpeakerFrame(QString(), imSpeakerFrame->width(), imSpeakerFrame->height());
    } else {
        sbVideoConferenceSpeaker->hide();
    }
}

// With `onlyIfResized` the tiles are left to RebuildIfResized, which suits a settings record that
// leaves the channel unchanged. A switch of window leaves it false.
void MediaPart::ShowTilesForCurrentChannel(bool onlyIfResized)
{
    const QString current = chatLines().CurrentChatWindowName();
    const hvChannels::sChans* ch = channelAt(Channels.FindByName(current));
    // Joined or not: the tiles show who is there, with their pictures once this user joins.
    const bool wanted = ch && ChannelHasConference(current) && (sVideoConfSettings.flags & ConfFlagTilePictures);
    if (wanted) {
        // The area is shown before the tiles are built and, in the other branch, hidden only after
        // they are cleared. Joins and departures test the same visibility, so hidden tiles are not
        // kept up to date and need the rebuild here.
        if (!ConferenceTileAreaShown())
            ShowConferenceTileArea(true);
        if (onlyIfResized)
            UserListVideo.RebuildIfResized();
        else
            UserListVideo.Rebuild();
    } else {
        UserListVideo.Clear();
        if (ConferenceTileAreaShown())
            ShowConferenceTileArea(false);
    }
}

void MediaPart::RebuildConferenceTiles()
{
    if (ConferenceTileAreaShown())
        UserListVideo.Rebuild();
}

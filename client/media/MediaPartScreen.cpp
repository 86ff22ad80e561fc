// The main form's members for desktop sharing: server command 101, the ends of sessions and
// users, the clipboard link of remote control and its timers.
#include "client/media/MediaPart.h"
#include "client/parts/Checkpoints.h"
#include "client/parts/FormFacts.h"
#include "client/parts/ServerLink.h"

#include "client/model/hvChatUsers.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettings.h"
#include "client/shell/MainSettingsStore.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/media/ScreenSharingWire.h"
#include "client/media/cRendererJpegToBmpThread.h"
#include "client/media/hvScreenStreamReceive.h"
#include "client/media/hvScreenStreamSend.h"
#include "client/media/hvUserListVideo.h"
#include "platform/ClipboardWatch.h"
#include "platform/WorkerThread.h"

#include <QTimer>
#include "platform/WindowMessages.h"

using namespace screenwire;

// Passes desktop-sharing messages to two global objects: ScreenStreamSend for users who watch this
// desktop, ScreenStreamReceive for desktops watched here. HandleScreenSharing picks one by the sub
// kind, after the named peer is found among the chat users. The clipboard watch and the three
// remote-control timers sit together in this state, which screenState() makes on first use.
// UpdateClipboardViewer joins or leaves the clipboard by the two objects' counts, so it has to run
// after they change.
struct MediaPart::sScreenSharingState {
    ClipboardWatch clipboard;
    QTimer tmRemoteCotrolMouseCursor;
    QTimer tmRemoteControlCheckForMouseUp;
    QTimer tmRemoteControlCheckForLangChange;
};

// Constructor and destructor are defined in this file because the header only forward-declares
// sScreenSharingState and WorkerThread; the unique_ptr members need the complete types to destroy
// them.
MediaPart::MediaPart() = default;

// Tiles attached to some other area are left alone, hence the comparison before Detach.
MediaPart::~MediaPart()
{
    // The conference tiles live on this window's tile area.
    if (sbVideoConferenceUL && UserListVideo.TileArea == sbVideoConferenceUL)
        UserListVideo.Detach();
}

// Connecting inside the branch gives each timer exactly one connection, however often this is
// called. The form window is the connections' context, so they end with it. Code that must not
// create the state tests screenSharing itself.
MediaPart::sScreenSharingState& MediaPart::screenState()
{
    if (!screenSharing) {
        screenSharing = std::make_unique<sScreenSharingState>();
        screenSharing->tmRemoteCotrolMouseCursor.setInterval(75);
        screenSharing->tmRemoteControlCheckForMouseUp.setInterval(50);
        screenSharing->tmRemoteControlCheckForLangChange.setInterval(500);
        QObject::connect(&screenSharing->tmRemoteCotrolMouseCursor, &QTimer::timeout, &formWindow(),
                         [this] { tmRemoteCotrolMouseCursorTimer(); });
        QObject::connect(&screenSharing->tmRemoteControlCheckForMouseUp, &QTimer::timeout, &formWindow(),
                         [this] { tmRemoteControlCheckForMouseUpTimer(); });
        QObject::connect(&screenSharing->tmRemoteControlCheckForLangChange, &QTimer::timeout, &formWindow(),
                         [this] { tmRemoteControlCheckForLangChangeTimer(); });
    }
    return *screenSharing;
}

ClipboardWatch& MediaPart::RemoteClipboard()
{
    return screenState().clipboard;
}

namespace {

// Whether one of the two controls the other's computer: only then is clipboard text exchanged.
bool controlBetween(const QString& name)
{
    // Asked twice for a received text: when it arrives, and again by the condition handed to
    // SetTextFromPeer.
    return ScreenStreamSend.IsControlAllowed(name) || ScreenStreamReceive.IsControlGranted(name);
}

}  // namespace

void MediaPart::HandleScreenSharing(hvDataGet& data)
{
    const int sub = data.ReadByte();
    const QString name = data.ReadStringW8();
    const hvChatUsers::sUsers* user = ChatUsers.At(ChatUsers.FindByName(name));
    // A peer who is not in the user list is dropped here, before any of the message's payload is
    // read.
    if (!user)
        return;
    switch (sub) {
    case SubRequest: ScreenStreamSend.HandleRequestMessage(name, user->Address); break;
    case SubFrame: ScreenStreamReceive.ProcessFrame(name, data.ReadStringA24()); break;
    case SubAcknowledge: ScreenStreamSend.ResumeSending(name); break;
    case SubMode: ScreenStreamSend.SetStreamMode(name, data.ReadByte()); break;
    // All states but the last tell the viewing side how its request or view fares.
    // StateViewerClosed goes the other way: the peer stopped watching, so sharing to him ends.
    case SubState:
        switch (data.ReadByte()) {
        case StateEnded: ScreenStreamReceive.StopViewing(name, 0); break;
        case StateAccepted: ScreenStreamReceive.StartViewing(name); break;
        case StateControlGranted: ScreenStreamReceive.SetControlGranted(name, true); break;
        case StateControlWithdrawn: ScreenStreamReceive.SetControlGranted(name, false); break;
        case StatePasswordRequired: ScreenStreamReceive.AskPassword(name); break;
        case StateWrongPassword: ScreenStreamReceive.ShowWrongPassword(name); break;
        case StateCaptureUnavailable: ScreenStreamReceive.RefusalReason(name, hvScreenStreamReceive::EndNoScreen); break;
        case StateTooManyViewers: ScreenStreamReceive.RefusalReason(name, hvScreenStreamReceive::EndTooManyViewers); break;
        case StateControlUnavailable: ScreenStreamReceive.ControlUnavailable(name); break;
        case StateViewerClosed: ScreenStreamSend.StopSharing(name); break;
        default: break;
        }
        break;
    case SubInput:
        // Permission is checked for every input message, so input that arrives after control was
        // withdrawn is ignored.
        if (ScreenStreamSend.IsControlAllowed(name))
            ScreenStreamSend.HandleInput(name, data.ReadStringA8());
        break;
    case SubPassword:
        // In any other access mode the password stays unread and reaches nobody.
        if (mainSettings().Values().DesktopAccessMode == 2)
            ScreenStreamSend.HandlePassword(name, data.ReadStringA8());
        break;
    case SubClipboard:
        if (controlBetween(name)) {
            QString text;
            // A text waiting for the focus (Wayland) goes in only if control between the two
            // still stands by then.
            if (UnpackClipboardText(data.ReadStringA24(), text))
                RemoteClipboard().SetTextFromPeer(text, [name] { return controlBetween(name); });
        }
        break;
    default: break;
    }
}

void MediaPart::ScreenSharingUserLeft(const QString& name)
{
    // The two checks are independent, because two users can watch each other's desktops at once.
    if (ScreenStreamSend.FindByName(name) >= 0)
        ScreenStreamSend.StopSharing(name);
    if (ScreenStreamReceive.FindByName(name) >= 0)
        ScreenStreamReceive.StopViewing(name, 1);
}

void MediaPart::ScreenSharingSessionEnded()
{
    ScreenStreamSend.StopAll();
    ScreenStreamReceive.StopAll();
}

void MediaPart::StopAllScreenSharing()
{
    ScreenStreamSend.StopAll();
    ScreenStreamReceive.StopAll();
    ScreenStreamSend.CloseAll();
    ScreenStreamReceive.CloseAll();
    // Nothing decodes for a window any more; the workers end with the main form.
    cRendererJpegToBmpThread::StopAll();
    // Tests the pointer instead of calling screenState(), which would build the timers just to
    // stop them.
    if (screenSharing) {
        screenSharing->tmRemoteCotrolMouseCursor.stop();
        screenSharing->tmRemoteControlCheckForMouseUp.stop();
        screenSharing->tmRemoteControlCheckForLangChange.stop();
    }
    // Comes after the stops, so that it decides by the counts they leave.
    UpdateClipboardViewer();
}

void MediaPart::ShowScreenRequestWindow(const QString& user)
{
    ScreenStreamSend.ShowRequestWindow(user);
}

bool MediaPart::ShowScreenViewer(const QString& name)
{
    return ScreenStreamReceive.ShowViewer(name);
}

void MediaPart::OpenScreenViewer(const QString& name)
{
    ScreenStreamReceive.OpenViewer(name);
}

void MediaPart::UpdateClipboardViewer()
{
    formFacts().TraceCheckpoint(checkpoint::UpdateClipboardViewer);
    ClipboardWatch& watch = RemoteClipboard();
    // Joins on the first stream and leaves after the last, in either direction. With counts 1 and
    // 0 it joins; at 1 and 1 nothing changes; only 0 and 0 leaves.
    const bool wanted = ScreenStreamSend.Count() > 0 || ScreenStreamReceive.Count() > 0;
    if (wanted && !watch.Joined()) {
        watch.Join([this] { SendClipboardToScreenPeers(); });
    } else if (!wanted && watch.Joined()) {
        watch.Leave();
    }
}

void MediaPart::SendClipboardToScreenPeers()
{
    // Version 591 is the first that gets clipboard text. The test precedes TakeUserText, so no
    // text is taken for an older server.
    if (serverLink().ServerVersionNumber() <= 590)
        return;
    QString text;
    if (!RemoteClipboard().TakeUserText(text))
        return;
    ScreenStreamReceive.SendClipboard(text);
    ScreenStreamSend.SendClipboard(text);
}

void MediaPart::StartRemoteMouseUpCheck()
{
    // Starting a running QTimer restarts it, so the check falls 50 ms after the latest call, not
    // the first.
    screenState().tmRemoteControlCheckForMouseUp.start();
}

void MediaPart::StartRemoteMouseCursor()
{
    QTimer& t = screenState().tmRemoteCotrolMouseCursor;
    // A running timer is left alone: calls arriving every 40 ms would otherwise restart the 75 ms
    // interval each time and it would never fire.
    if (!t.isActive())
        t.start();
}

bool MediaPart::RemoteMouseCursorRunning() const
{
    // Without the state no timer was ever started, so the answer is false and nothing is built.
    return screenSharing && screenSharing->tmRemoteCotrolMouseCursor.isActive();
}

void MediaPart::StartLayoutCheck()
{
    QTimer& t = screenState().tmRemoteControlCheckForLangChange;
    // Guarded like the mouse timer, so that repeated calls do not put off the 500 ms check.
    if (!t.isActive())
        t.start();
}

void MediaPart::tmRemoteCotrolMouseCursorTimer()
{
    // Repeats until SendMousePosition returns false; after that only StartRemoteMouseCursor sets
    // it going again.
    if (!ScreenStreamReceive.SendMousePosition())
        screenState().tmRemoteCotrolMouseCursor.stop();
}

void MediaPart::tmRemoteControlCheckForMouseUpTimer()
{
    // Stopped before the check, making it a single shot. A StartRemoteMouseUpCheck made during the
    // check then survives; stopping afterwards would cancel it.
    screenState().tmRemoteControlCheckForMouseUp.stop();
    ScreenStreamSend.CheckForMouseUp();
}

void MediaPart::tmRemoteControlCheckForLangChangeTimer()
{
    // Keeps checking twice a second for as long as CheckLayoutLabels returns true.
    if (!ScreenStreamReceive.CheckLayoutLabels())
        screenState().tmRemoteControlCheckForLangChange.stop();
}

#include "client/media/MediaPart.h"
#include "client/chat/hvChatUsers.h"
#include "client/contacts/ContactStores.h"
#include "client/foundation/startup/TfChatClient.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/media/TfVideo.h"

TfChatClient& MediaPart::client() { return static_cast<TfChatClient&>(*this); }
const TfChatClient& MediaPart::client() const { return static_cast<const TfChatClient&>(*this); }

void MediaPart::UpdateKeepAwake()
{
    const bool busy = CallActive() || client().FileTransferRunning();
    KeepAwake.SetInhibited(busy, QStringLiteral("A call or a file transfer is under way"));
}

void MediaPart::StopAllScreenSharing()
{
    // Waits for screen sharing.
}

void MediaPart::ShowScreenRequestWindow(const QString&)
{
    // Waits for screen sharing.
}

void MediaPart::UpdateClipboardViewer()
{
    // Waits for the remote-control clipboard link.
}

void MediaPart::FreeConferenceRenderer()
{
    // Waits for the conference renderer.
}

void MediaPart::WMDrawClipboard(TMessage&)
{
    // Waits for the remote-control clipboard link.
}

void MediaPart::WMChangeCBChain(TMessage&)
{
    // Waits for the remote-control clipboard link.
}

bool MediaPart::SpeakButtonReady() const
{
    return false;  // waits for the conference speaker area
}

void MediaPart::btVideoConferenceStartRecordClick()
{
    // waits for the conference speaker area
}

// A call window not built yet holds no call: asking about calls does not build it.
bool MediaPart::CallActive() const
{
    const TfVideo* window = fVideo.Made();
    return window && window->HasActiveCall();
}

int MediaPart::FindCallPeerByName(const QString& name) const
{
    const TfVideo* window = fVideo.Made();
    return window ? window->FindCallPeerByName(name) : -1;
}

bool MediaPart::StartOutgoingCall(const QString& name, const QByteArray& key)
{
    return fVideo && fVideo->StartOutgoingCall(name, key);
}

void MediaPart::PrepareCallWindow()
{
    if (!fVideo || fVideo->isVisible())
        return;
    // Stopping the conference's capture and playback waits for conferences; until then none runs.
    fVideo->ShowCallWindow();
}

void MediaPart::ShowCallSoundLevel(int level)
{
    if (TfVideo* window = fVideo.Made())
        window->ShowSoundLevel(level);
}

void MediaPart::HandleCallSignalling(hvDataGet& data)
{
    if (data.Remaining() < 2 || !fVideo)
        return;
    const int sub = data.ReadByte();
    const QString name = data.ReadStringW8();
    const hvChatUsers::sUsers* user = ChatUsers.At(ChatUsers.FindByName(name));
    if (!user)
        return;
    // Clients of the other kind (voice and video bits of the flags) do not call each other.
    if ((client().OwnUserFlags & 0x30) != (user->UserFlags & 0x30))
        return;
    switch (sub) {
    case 0: {
        if (IgnoreList.HasRule(name, user->Address, 17))
            return;
        const QByteArray key = data.ReadStringA8();
        const QByteArray address = data.ReadStringA8();
        fVideo->HandleCallRequest(name, address, key);
        break;
    }
    case 1: {
        const QByteArray key = data.ReadStringA8();
        const QByteArray address = data.ReadStringA8();
        fVideo->HandleCallAnswered(name, key, address);
        break;
    }
    case 2:
        fVideo->HandleCallEnded(name);
        break;
    case 10: {
        const QByteArray ip = data.ReadStringA8();
        const QByteArray head = data.ReadBytes(5);
        const int slot = fVideo->FindCallPeerByKey(ip, head);
        if (slot >= 0)
            fVideo->ProcessCallMedia(data, slot);
        break;
    }
    default:
        break;
    }
}

void MediaPart::EndCallWith(const QString& name)
{
    if (TfVideo* window = fVideo.Made())
        window->HandleCallEnded(name);
}

void MediaPart::EndAllCalls()
{
    if (TfVideo* window = fVideo.Made())
        window->EndAllCalls();
}

void MediaPart::RenameCallPeer(const QString& oldName, const QString& newName)
{
    if (TfVideo* window = fVideo.Made())
        window->HandleUserRenamed(oldName, newName);
}

bool MediaPart::ShowScreenViewer(const QString&)
{
    return false;  // waits for the screen viewer
}

void MediaPart::OpenScreenViewer(const QString&)
{
    // waits for the screen viewer
}

#include "client/media/MediaPart.h"
#include "client/parts/Checkpoints.h"
#include "client/model/hvChatUsers.h"
#include "client/contacts/ContactStores.h"
#include "client/parts/FormFacts.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettings.h"
#include "client/shell/MainSettingsStore.h"
#include "client/transfer/TransferPart.h"
#include "client/foundation/text/ConferenceSettings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/media/CallMedia.h"
#include "client/media/TfVideo.h"
#include "client/media/TfVideoFormat.h"
#include "client/media/hvWaveIn.h"
#include "client/media/hvUserListVideo.h"


void MediaPart::UpdateKeepAwake()
{
    formFacts().TraceCheckpoint(checkpoint::UpdateKeepAwake);
    // Conferences switched off by the server count as none joined, though the channels keep
    // their joined flags for a record that switches them on again.
    const bool conference = (sVideoConfSettings.flags & ConfFlagListedChannelsOnly) && AnyConferenceJoined();
    const bool busy = CallActive() || conference || transferPart().FileTransferRunning();
    KeepAwake.SetInhibited(busy, QStringLiteral("A call, a conference or a file transfer is under way"));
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

bool MediaPart::ProcessCallDatagram(const QByteArray& address4, const QByteArray& key, hvDataGet& data)
{
    TfVideo* video = fVideo.Made();
    if (!video)
        return false;
    const int slot = video->FindCallPeerByKey(address4, key);
    // The reader holds the datagram from its first byte: it is read there, head and all.
    if (slot >= 0)
        video->ProcessCallMedia(data.View(), slot);
    return true;
}

bool MediaPart::StartOutgoingCall(const QString& name, const QByteArray& key)
{
    return fVideo.Get() && fVideo->StartOutgoingCall(name, key);
}

void MediaPart::PrepareCallWindow()
{
    if (!fVideo.Get() || fVideo->isVisible())
        return;
    StopConferenceMedia();
    fVideo->ShowCallWindow();
}

void MediaPart::ApplyEnforcedCallSettings(bool videoChanged, bool audioChanged)
{
    // A format dialog not built yet takes the locks when it is first shown.
    if (TfVideoFormat* format = fVideoFormat.Made())
        format->ApplyServerLocks();
    if (videoChanged && fVideo.IsVisible())
        fVideo->ApplyVideoSource();
    if (audioChanged) {
        const sMainSettingsRecord& s = mainSettings().Values();
        CallWaveIn.Delay = s.Delay;
        CallWaveIn.Compression = s.Compression >= 0 && s.Compression <= 3 ? s.Compression : 1;
        CallWaveIn.CalcBufferLength();
        CallWaveIn.ReopenIfChanged();
    }
}

void MediaPart::ShowCallSoundLevel(int level)
{
    formFacts().TraceCheckpoint(checkpoint::ShowCallSoundLevel);
    if (TfVideo* window = fVideo.Made())
        window->ShowSoundLevel(level);
}

void MediaPart::HandleCallSignalling(hvDataGet& data)
{
    if (data.Remaining() < 2)
        return;
    const int start = data.Position();
    const int sub = data.ReadByte();
    const QString name = data.ReadStringW8();
    const hvChatUsers::sUsers* user = ChatUsers.At(ChatUsers.FindByName(name));
    if (!user)
        return;
    // Clients of the other kind (voice and video bits of the flags) do not call each other.
    if ((formFacts().OwnUserFlags & 0x30) != (user->UserFlags & 0x30))
        return;
    if (sub == 0) {
        // A call that rings here: the call window takes it (and is built for it).
        if (IgnoreList.HasRule(name, user->Address, IgnoreRule::Calls))
            return;
        const QByteArray key = data.ReadStringA8();
        const QByteArray address = data.ReadStringA8();
        if (TfVideo* video = fVideo.Get())
            video->HandleCallRequest(name, address, key);
        return;
    }
    // An answer, an end or relayed media belongs to a call in the call window's table: without
    // the window there is no such call, and the window is not built to find that out.
    TfVideo* video = fVideo.Made();
    if (!video)
        return;
    switch (sub) {
    case 1: {
        const QByteArray key = data.ReadStringA8();
        const QByteArray address = data.ReadStringA8();
        video->HandleCallAnswered(name, key, address);
        break;
    }
    case 2:
        video->HandleHangUp(name);
        break;
    case 10: {
        // Relayed media: read in the command's own bytes, from the sub kind on.
        const callmedia::RelayedMedia relayed = callmedia::ParseRelayed(data.View().sliced(start));
        if (!relayed.valid)
            break;
        const int slot = video->FindCallPeerByKey(relayed.senderIp, relayed.datagram.first(std::min<qsizetype>(5, relayed.datagram.size())));
        if (slot >= 0)
            video->ProcessCallMedia(relayed.datagram, slot, true);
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

void MediaPart::ArrangeUserListVideo() { UserListVideo.Arrange(true); }

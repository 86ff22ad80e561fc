// Remote control on the sharing side: the viewer's input played into this desktop, the keys and
// buttons he holds, and clipboard text sent to every viewer in control.
#include "client/media/RemoteInput.h"
#include "client/media/ScreenSharingWire.h"
#include "client/media/hvScreenStreamSend.h"

#include "client/launcher/hvExternalProcesses.h"
#include "client/media/MediaPart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "platform/InputInjection.h"

using namespace screenwire;

InputInjector& RemoteInputInjector()
{
    static InputInjector injector;
    return injector;
}

namespace {

QByteArray heldEntry(int code, int extra)
{
    QByteArray e;
    AppendWord(e, code & 0xFFFF);
    AppendWord(e, extra & 0xFFFF);
    return e;
}

// The first place, at a multiple of 4 bytes, where the entry stands; -1 when nowhere.
qsizetype findEntry(const QByteArray& list, const QByteArray& entry)
{
    for (qsizetype at = 0; at + 4 <= list.size(); at += 4)
        if (list.mid(at, 4) == entry)
            return at;
    return -1;
}

}  // namespace

bool hvScreenStreamSend::TrackHeldInput(const QString& name, int code, bool pressed, int extra)
{
    const int index = FindByName(name);
    if (index < 0)
        return false;
    QByteArray& list = requests[size_t(index)].HeldInput;
    const QByteArray entry = heldEntry(code, extra);
    if (!pressed) {
        const qsizetype at = findEntry(list, entry);
        if (at >= 0)
            list.remove(at, 4);
        return true;
    }
    if (list.size() / 4 < kMaxHeldInputs) {
        list += entry;
        return true;
    }
    // Full: a key already held may repeat (it is released at the end anyway); a new one is not
    // pressed, since nothing could release it.
    return findEntry(list, entry) >= 0;
}

void hvScreenStreamSend::ReleaseHeldInput(int index)
{
    sScreenRequestObject* r = At(index);
    if (!r)
        return;
    InputInjector& injector = RemoteInputInjector();
    const QByteArray list = r->HeldInput;
    r->HeldInput.clear();
    for (qsizetype at = 0; at + 4 <= list.size(); at += 4) {
        QByteArray entry = list.mid(at, 4);
        const int code = CutWord(entry);
        const int extra = CutWord(entry);
        if (extra == 1 && code == 1)
            injector.SetButton(InputInjector::Left, false);
        else if (extra == 1 && code == 2)
            injector.SetButton(InputInjector::Right, false);
        else if (extra == 1 && code == 4)
            injector.SetButton(InputInjector::Middle, false);
        else
            injector.SetKey(code & 0xFF, extra & 0xFF, false);
    }
}

void hvScreenStreamSend::HandleInput(const QString& name, const QByteArray& bytes)
{
    if (!IsControlAllowed(name))
        return;
    const sInputRecord in = ParseInputRecord(bytes);
    InputInjector& injector = RemoteInputInjector();
    if (in.Kind >= InputMove && in.Kind <= InputWheel)
        injector.MoveAbsolute(AbsoluteUnits(in.X), AbsoluteUnits(in.Y));
    switch (in.Kind) {
    case InputButtonDown:
        if (in.Button == 0) {
            if (!TrackHeldInput(name, 1, true, 1))
                break;
            ExternalProcesses.SendScreenRequestState(name, 0);
            injector.SetButton(InputInjector::Left, true);
            // One entry per viewer is enough: the timer tells each notifier once.
            const QByteArray packed = PackStringW8(name);
            bool listed = false;
            hvDataGet holders;
            holders.SetData(remoteLeftButtonHolders);
            while (holders.Remaining() > 0 && !listed)
                listed = holders.ReadStringW8() == name;
            if (!listed)
                remoteLeftButtonHolders += packed;
            if (MainFormWindow())
                mediaPart().StartRemoteMouseUpCheck();
        } else if (in.Button == 1) {
            if (TrackHeldInput(name, 4, true, 1))
                injector.SetButton(InputInjector::Middle, true);
        } else if (in.Button == 2) {
            if (TrackHeldInput(name, 2, true, 1))
                injector.SetButton(InputInjector::Right, true);
        }
        break;
    case InputButtonUp:
        if (in.Button == 0) {
            TrackHeldInput(name, 1, false, 1);
            injector.SetButton(InputInjector::Left, false);
        } else if (in.Button == 1) {
            TrackHeldInput(name, 4, false, 1);
            injector.SetButton(InputInjector::Middle, false);
        } else if (in.Button == 2) {
            TrackHeldInput(name, 2, false, 1);
            injector.SetButton(InputInjector::Right, false);
        }
        break;
    case InputWheel: injector.TurnWheel(in.Delta); break;
    case InputKeyDown:
        if (TrackHeldInput(name, in.VirtualKey, true, in.ScanCode))
            injector.SetKey(in.VirtualKey & 0xFF, in.ScanCode & 0xFF, true);
        break;
    case InputKeyUp:
        TrackHeldInput(name, in.VirtualKey, false, in.ScanCode);
        injector.SetKey(in.VirtualKey & 0xFF, in.ScanCode & 0xFF, false);
        break;
    default: break;
    }
}

void hvScreenStreamSend::CheckForMouseUp()
{
    const QByteArray holders = remoteLeftButtonHolders;
    remoteLeftButtonHolders.clear();
    hvDataGet names;
    names.SetData(holders);
    while (names.Remaining() > 0) {
        const int before = names.Position();
        const QString name = names.ReadStringW8();
        if (names.Position() == before)
            break;
        ExternalProcesses.SendScreenRequestState(name, 1);
    }
}

void hvScreenStreamSend::SendClipboard(const QString& text)
{
    if (!MainFormWindow())
        return;
    QByteArray packed;
    if (!PackClipboardText(text, packed))
        return;
    QByteArray fields;
    AppendStringA24(fields, packed);
    for (int i = 0; i < count; ++i)
        if (requests[size_t(i)].ControlOn)
            connectionPart().SendPacket(197, Message(SubClipboard, requests[size_t(i)].ViewerName, fields));
}

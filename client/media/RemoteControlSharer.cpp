// Remote control on the sharing side: the viewer's input played into this desktop, the keys and
// buttons he holds, and clipboard text sent to every viewer in control.
#include "client/media/RemoteInput.h"
#include "client/parts/Links.h"
#include "client/media/ScreenSharingWire.h"
#include "client/media/hvScreenStreamSend.h"

#include "client/launcher/hvExternalProcesses.h"
#include "client/parts/MediaLines.h"
#include "client/parts/ServerLink.h"
#include "client/parts/MainForm.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "platform/InputInjection.h"
#include "platform/PortalInput.h"

#include <algorithm>

using namespace screenwire;

InputInjector& RemoteInputInjector()
{
    static InputInjector injector;
    return injector;
}

PortalInput& RemotePortalInput()
{
    // Kept to the end of the process: its connection must not be taken down after the bus library.
    static PortalInput* const input = new PortalInput;
    return *input;
}

bool RemoteInputThroughPortal()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
}

void AttachPortalControl(const QDBusObjectPath& session, quint32 node, const QSize& size)
{
    RemotePortalInput().Attach(session, node, size);
}

void DetachPortalControl()
{
    RemotePortalInput().Detach();
}

RemoteControlOffer RemoteControlOffered()
{
    if (!RemoteInputThroughPortal())
        return RemoteControlOffer::Offered;
    switch (RemotePortalInput().offer()) {
    case PortalInput::Offer::Offered: return RemoteControlOffer::Offered;
    case PortalInput::Offer::NotOffered: return RemoteControlOffer::NotOffered;
    case PortalInput::Offer::Unknown: break;
    }
    return RemoteControlOffer::Unknown;
}

void CheckRemoteControlOffer()
{
    if (RemoteInputThroughPortal())
        RemotePortalInput().CheckOffer();
}

namespace {

// Where a controlling viewer's input goes on this desktop: the portal's session in a Wayland
// session (nowhere until one is attached), the X server's test extension otherwise.
struct InputPlayer {
    bool portal = RemoteInputThroughPortal();
    bool Ready() const { return !portal || RemotePortalInput().Attached(); }
    void MoveAbsolute(int x, int y)
    {
        portal ? RemotePortalInput().MoveAbsolute(x, y) : RemoteInputInjector().MoveAbsolute(x, y);
    }
    void SetButton(InputInjector::Button button, bool down)
    {
        portal ? RemotePortalInput().SetButton(button, down) : RemoteInputInjector().SetButton(button, down);
    }
    void TurnWheel(int delta) { portal ? RemotePortalInput().TurnWheel(delta) : RemoteInputInjector().TurnWheel(delta); }
    unsigned int KeyCodeFor(int virtualKey, int scanCode)
    {
        return portal ? RemotePortalInput().KeyCodeFor(virtualKey, scanCode)
                      : RemoteInputInjector().KeyCodeFor(virtualKey, scanCode);
    }
    void SetKeyCode(unsigned int keycode, bool down)
    {
        portal ? RemotePortalInput().SetKeyCode(keycode, down) : RemoteInputInjector().SetKeyCode(keycode, down);
    }
    void SetKey(int virtualKey, int scanCode, bool down)
    {
        portal ? RemotePortalInput().SetKey(virtualKey, scanCode, down)
               : RemoteInputInjector().SetKey(virtualKey, scanCode, down);
    }
};

using sHeldInput = hvScreenStreamSend::sHeldInput;

sHeldInput heldButton(int code)
{
    sHeldInput b;
    b.Button = true;
    b.Code = code;
    b.Extra = 1;
    return b;
}

sHeldInput heldKey(int virtualKey, int scanCode, unsigned int keyCode = 0)
{
    sHeldInput k;
    k.Code = virtualKey & 0xFFFF;
    k.Extra = scanCode & 0xFFFF;
    k.KeyCode = keyCode;
    return k;
}

// The first place where the entry stands; -1 when nowhere.
int findEntry(const std::vector<sHeldInput>& list, const sHeldInput& entry)
{
    const auto at = std::find_if(list.begin(), list.end(), [&](const sHeldInput& h) { return h.SameAs(entry); });
    return at == list.end() ? -1 : int(at - list.begin());
}

}  // namespace

bool hvScreenStreamSend::TrackHeldInput(const QString& name, const sHeldInput& input, bool pressed,
                                        sHeldInput* released)
{
    const int index = FindByName(name);
    if (index < 0)
        return false;
    std::vector<sHeldInput>& list = requests[size_t(index)].HeldInput;
    if (!pressed) {
        const int at = findEntry(list, input);
        if (at < 0)
            return false;
        if (released)
            *released = list[size_t(at)];
        list.erase(list.begin() + at);
        return true;
    }
    if (int(list.size()) < kMaxHeldInputs) {
        list.push_back(input);
        return true;
    }
    // Full: a key already held may repeat (it is released at the end anyway); a new one is not
    // pressed, since nothing could release it.
    return findEntry(list, input) >= 0;
}

void hvScreenStreamSend::ReleaseHeldInput(int index)
{
    sScreenRequestObject* r = At(index);
    if (!r)
        return;
    InputPlayer injector;
    const std::vector<sHeldInput> list = std::move(r->HeldInput);
    r->HeldInput.clear();
    for (const sHeldInput& held : list) {
        if (held.Button) {
            if (held.Code == 1)
                injector.SetButton(InputInjector::Left, false);
            else if (held.Code == 2)
                injector.SetButton(InputInjector::Right, false);
            else if (held.Code == 4)
                injector.SetButton(InputInjector::Middle, false);
        } else {
            injector.SetKeyCode(held.KeyCode, false);
        }
    }
}

void hvScreenStreamSend::HandleInput(const QString& name, const QByteArray& bytes)
{
    if (!IsControlAllowed(name))
        return;
    const sInputRecord in = ParseInputRecord(bytes);
    InputPlayer injector;
    // Before the desktop has started the portal's session nothing can be played, and nothing is
    // noted as held.
    if (!injector.Ready())
        return;
    if (in.Kind >= InputMove && in.Kind <= InputWheel)
        injector.MoveAbsolute(AbsoluteUnits(in.X), AbsoluteUnits(in.Y));
    switch (in.Kind) {
    case InputButtonDown:
        if (in.Button == 0) {
            if (!TrackHeldInput(name, heldButton(1), true))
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
                MainFormLinks().mediaLines().StartRemoteMouseUpCheck();
        } else if (in.Button == 1) {
            if (TrackHeldInput(name, heldButton(4), true))
                injector.SetButton(InputInjector::Middle, true);
        } else if (in.Button == 2) {
            if (TrackHeldInput(name, heldButton(2), true))
                injector.SetButton(InputInjector::Right, true);
        }
        break;
    case InputButtonUp:
        if (in.Button == 0) {
            TrackHeldInput(name, heldButton(1), false);
            injector.SetButton(InputInjector::Left, false);
        } else if (in.Button == 1) {
            TrackHeldInput(name, heldButton(4), false);
            injector.SetButton(InputInjector::Middle, false);
        } else if (in.Button == 2) {
            TrackHeldInput(name, heldButton(2), false);
            injector.SetButton(InputInjector::Right, false);
        }
        break;
    case InputWheel: injector.TurnWheel(in.Delta); break;
    case InputKeyDown: {
        // The key pressed is noted with the key itself, so that the end lets go of that key.
        const sHeldInput key = heldKey(in.VirtualKey, in.ScanCode,
                                       injector.KeyCodeFor(in.VirtualKey & 0xFF, in.ScanCode & 0xFF));
        if (TrackHeldInput(name, key, true))
            injector.SetKeyCode(key.KeyCode, true);
        break;
    }
    case InputKeyUp: {
        sHeldInput held;
        if (TrackHeldInput(name, heldKey(in.VirtualKey, in.ScanCode), false, &held))
            injector.SetKeyCode(held.KeyCode, false);
        else
            injector.SetKey(in.VirtualKey & 0xFF, in.ScanCode & 0xFF, false);
        break;
    }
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
            MainFormLinks().serverLink().SendPacket(197, Message(SubClipboard, requests[size_t(i)].ViewerName, fields));
}


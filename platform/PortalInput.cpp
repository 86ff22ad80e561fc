#include "platform/PortalInput.h"

#include "platform/SessionBus.h"
#include "platform/VirtualKeys.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QVariantMap>

#include <algorithm>
#include <utility>

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRemoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");

// How long the portal may take to say what it offers (it may have to be started first).
constexpr int kOfferTimeoutMs = 10000;

// A turn of any size ends in whole notches; a wild delta is held to what a person can turn.
constexpr int kNotch = 120;
constexpr int kMostNotches = 100;

// Keys that type characters: taken by their place on the keyboard, which is what the portal's key
// codes name (the desktop's own layout then makes the character).
bool typesCharacters(int vk)
{
    return (vk >= 0x30 && vk <= 0x39) || (vk >= 0x41 && vk <= 0x5A) || (vk >= 0xBA && vk <= 0xC0) ||
           (vk >= 0xDB && vk <= 0xDE) || vk == 0xE2;
}

// Keys of the media and volume group, which have no scan code of the main block.
int mediaKey(int vk)
{
    switch (vk) {
    case 0xAD: return 113;   // mute
    case 0xAE: return 114;   // volume down
    case 0xAF: return 115;   // volume up
    case 0xB0: return 163;   // next track
    case 0xB1: return 165;   // previous track
    case 0xB2: return 166;   // stop
    case 0xB3: return 164;   // play/pause
    default: return 0;
    }
}

int evdevButton(InputInjector::Button button)
{
    switch (button) {
    case InputInjector::Left: return PortalInput::kButtonLeft;
    case InputInjector::Right: return PortalInput::kButtonRight;
    case InputInjector::Middle: return PortalInput::kButtonMiddle;
    }
    return 0;
}

}  // namespace

PortalInput::PortalInput(QObject* parent) : QObject(parent) {}

PortalInput::~PortalInput()
{
    Detach();
    if (!connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(connectionName);
}

void PortalInput::SetBusAddress(const QString& newAddress)
{
    if (newAddress == address)
        return;
    Detach();
    if (!connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(connectionName);
    connectionName.clear();
    address = newAddress;
    known = Offer::Unknown;
    checking = false;
}

QDBusConnection PortalInput::bus()
{
    return ServiceBus(address, connectionName, QStringLiteral("hv-portal-input"));
}

void PortalInput::notify(const QString& method, const QList<QVariant>& arguments)
{
    if (session.isEmpty())
        return;
    QDBusConnection b = bus();
    if (!b.isConnected())
        return;
    QDBusMessage m = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kRemoteDesktop, method);
    QList<QVariant> all{QVariant::fromValue(QDBusObjectPath(session)), QVariantMap()};
    all += arguments;
    m.setArguments(all);
    // The answer carries nothing; messages of one connection arrive in the order sent.
    m.setAutoStartService(false);
    b.send(m);
}

void PortalInput::Attach(const QDBusObjectPath& newSession, quint32 newNode, const QSize& newSize)
{
    if (!session.isEmpty() && newSession.path() != session)
        Detach();
    session = newSession.path();
    node = newNode;
    size = newSize;
}

void PortalInput::Detach()
{
    ReleaseAll();
    session.clear();
    node = 0;
    size = QSize();
}

void PortalInput::MoveAbsolute(int x, int y)
{
    if (session.isEmpty() || size.isEmpty())
        return;
    const QPoint p = StreamPixel(x, y, size);
    notify(QStringLiteral("NotifyPointerMotionAbsolute"), {node, double(p.x()), double(p.y())});
}

void PortalInput::SetButton(InputInjector::Button button, bool down)
{
    const int code = evdevButton(button);
    if (session.isEmpty() || !code)
        return;
    noteHeld({true, unsigned(code)}, down);
    notify(QStringLiteral("NotifyPointerButton"), {code, uint(down ? 1 : 0)});
}

void PortalInput::TurnWheel(int delta)
{
    if (session.isEmpty() || delta == 0)
        return;
    const int turn = std::clamp(delta, -kMostNotches * kNotch, kMostNotches * kNotch);
    // Away from the user is up, which the desktop counts as negative.
    if (turn % kNotch == 0)
        notify(QStringLiteral("NotifyPointerAxisDiscrete"), {uint(0), -(turn / kNotch)});
    else
        notify(QStringLiteral("NotifyPointerAxis"), {0.0, -double(turn) * kScrollPerNotch / kNotch});
}

bool PortalInput::SetKey(int virtualKey, int scanCode, bool down)
{
    return SetKeyCode(KeyCodeFor(virtualKey, scanCode), down);
}

bool PortalInput::SetKeyCode(unsigned int keycode, bool down)
{
    if (!keycode || keycode > 0x2FF || session.isEmpty())
        return false;
    noteHeld({false, keycode}, down);
    notify(QStringLiteral("NotifyKeyboardKeycode"), {int(keycode), uint(down ? 1 : 0)});
    return true;
}

void PortalInput::noteHeld(Held entry, bool down)
{
    const auto at = std::find(held.begin(), held.end(), entry);
    if (down && at == held.end())
        held.push_back(entry);
    else if (!down && at != held.end())
        held.erase(at);
}

void PortalInput::ReleaseAll()
{
    // In the order pressed, as the viewer's own end lets go of them.
    const std::vector<Held> list = std::exchange(held, {});
    for (const Held& h : list) {
        if (h.button)
            notify(QStringLiteral("NotifyPointerButton"), {int(h.code), uint(0)});
        else
            notify(QStringLiteral("NotifyKeyboardKeycode"), {int(h.code), uint(0)});
    }
}

void PortalInput::CheckOffer()
{
    if (checking)
        return;
    QDBusConnection b = bus();
    const auto settle = [this](Offer now) {
        checking = false;
        if (now == known)
            return;
        known = now;
        emit OfferChanged();
    };
    if (!b.isConnected()) {
        settle(Offer::NotOffered);
        return;
    }
    checking = true;
    QDBusMessage m = QDBusMessage::createMethodCall(kPortalService, kPortalPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                    QStringLiteral("Get"));
    m << kRemoteDesktop << QStringLiteral("AvailableDeviceTypes");
    auto* watcher = new QDBusPendingCallWatcher(b.asyncCall(m, kOfferTimeoutMs), this);
    const QString asked = address;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, asked, settle] {
        watcher->deleteLater();
        if (asked != address)
            return;
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        if (reply.isError()) {
            settle(Offer::NotOffered);
            return;
        }
        const uint types = reply.value().variant().toUInt();
        const uint needed = kDeviceKeyboard | kDevicePointer;
        settle((types & needed) == needed ? Offer::Offered : Offer::NotOffered);
    });
}

int PortalInput::EvdevKeyCode(int virtualKey, int scanCode)
{
    const int vk = virtualKey & 0xFF;
    const int scan = scanCode & 0xFF;
    if (typesCharacters(vk)) {
        if (const int byPlace = virtualkeys::InputCodeForScanCode(scan))
            return byPlace;
    }
    if (const int byKey = virtualkeys::InputCodeForVirtualKey(vk, scan))
        return byKey;
    if (const int media = mediaKey(vk))
        return media;
    return virtualkeys::InputCodeForScanCode(scan);
}

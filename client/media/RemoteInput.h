#pragma once
#include <QDBusObjectPath>
#include <QSize>
#include <QtGlobal>

class InputInjector;
class PortalInput;

// The injector remote control plays input through in an X11 session (user-interface thread).
InputInjector& RemoteInputInjector();
// The one in a Wayland session: the desktop portal's remote-desktop session, once attached.
PortalInput& RemotePortalInput();

// Whether remote input goes through the desktop portal: a Wayland session (WAYLAND_DISPLAY set,
// or XDG_SESSION_TYPE=wayland). Otherwise it goes through the X server's test extension. Input
// into XWayland would reach only X11 windows, so a Wayland session never uses it.
bool RemoteInputThroughPortal();

// The screen-cast side hands over the remote-desktop session it opened with keyboard and pointer
// devices once the desktop started it, with the stream's node and size in pixels: from then on a
// controlling viewer's input goes there. Detaching (when the session ends) lets go of every key
// and button still held through it first.
void AttachPortalControl(const QDBusObjectPath& session, quint32 node, const QSize& size);
void DetachPortalControl();

// Whether this desktop can be controlled from another computer: always in an X11 session; in a
// Wayland session when the portal offers keyboard and pointer input (unknown until it answered).
enum class RemoteControlOffer { Unknown, Offered, NotOffered };
RemoteControlOffer RemoteControlOffered();
// Asks again in a Wayland session (without waiting); RemotePortalInput's OfferChanged tells the
// answer.
void CheckRemoteControlOffer();

#pragma once
#include <QtGlobal>

class InputInjector;
class QDBusObjectPath;
class QSize;

// The one injector remote control plays input through (user-interface thread).
InputInjector& RemoteInputInjector();

// Remote control on Wayland: the screen cast's portal session started with keyboard and pointer
// granted, on the stream of that node and size; the viewer's input goes there from now on, until
// DetachPortalControl when the cast ends.
void AttachPortalControl(const QDBusObjectPath& session, quint32 node, const QSize& size);
void DetachPortalControl();

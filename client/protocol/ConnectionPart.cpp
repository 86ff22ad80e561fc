/*
 * Builds the connection's helper objects on first use, tears its sockets down and passes its texts
 * and errors on to the other parts. Socket messages and timer ticks reach ConnectionEvents, which
 * holds no connection state and calls straight back into the ConnectionPart that owns it. That
 * object exists only once Events() has been called.
 */
#include "client/protocol/ConnectionPart.h"
#include "client/foundation/dialogs/ServerBoxes.h"
#include "client/protocol/ServerResolve.h"

#include "client/parts/ChatLines.h"
#include "client/parts/FormFacts.h"
#include "client/parts/LanguageTexts.h"
#include "client/parts/ApplicationState.h"
#include "client/protocol/ConnectionEvents.h"
#include "platform/AsyncSocket.h"
#include "platform/SingleInstance.h"
#include "platform/TickCount.h"


ConnectionPart::ConnectionPart() = default;

hvServerLookups& ConnectionPart::AddressLookups()
{
    if (!addressLookups)
        addressLookups = std::make_unique<hvServerLookups>();
    return *addressLookups;
}

ConnectionPart::~ConnectionPart()
{
    // A lookup still running is let go, not waited for.
    addressLookups.reset();
    // The sockets go with the main form; their pending messages find no handle any more.
    if (UdpSocket)
        CloseUdpSocket();
    // Closed with closesocket directly, not through CloseServerSocket; Connected is already false
    // by then.
    if (ServerSocket) {
        Connected = false;
        closesocket(ServerSocket);
        ServerSocket = 0;
    }
}

ConnectionEvents& ConnectionPart::Events()
{
    if (!events)
        events = std::make_unique<ConnectionEvents>(*this);
    return *events;
}

// Reads the pointer instead of calling Events(), so asking never creates the object; timers not
// yet made count as stopped.
bool ConnectionPart::ReconnectTimerActive() const { return events && events->tmReconnect.isActive(); }
bool ConnectionPart::KeepaliveTimerActive() const { return events && events->tmtstcn.isActive(); }

QString ConnectionPart::LangText(const QString& section, int index) const
{
    return languageTexts().GetLangString(section, index);
}

void ConnectionPart::ShowConnectionLine(const QString& text, const QString& style, const QString& window)
{
    chatLines().AddSystemLine(text, window, true, true, style);
}

void ConnectionPart::ShowLineInEveryChatWindow(const QString& text, const QString& style)
{
    chatLines().AddSystemLineToAll(text, style);
}

void ConnectionPart::ModuleError(ErrorModule module, int code)
{
    formFacts().ReportModuleError(module, code, true);
}

void ConnectionPart::ConnectionTerminate()
{
    // Set before Terminate, so code that runs during the shutdown already finds the flag.
    formFacts().StartupFailed = true;
    Application.Terminate();
}

ConnectionEvents::ConnectionEvents(ConnectionPart& o) : owner(o)
{
    // Only the intervals are set here; neither timer runs until it is started elsewhere.
    tmReconnect.setInterval(500);
    tmtstcn.setInterval(2000);
    QObject::connect(&tmReconnect, &QTimer::timeout, this, [this] { owner.tmReconnectTimer(); });
    QObject::connect(&tmtstcn, &QTimer::timeout, this, [this] { owner.tmtstcnTimer(); });
}

// Messages other than these two are ignored.
void ConnectionEvents::WndProc(TMessage& message)
{
    if (message.Msg == ConnectionPart::WM_SERVER_SOCKET)
        owner.WMServerSocket(message);
    else if (message.Msg == ConnectionPart::WM_MEDIA_SOCKET)
        owner.WMUdpSocket(message);
}

bool ConnectionEvents::event(QEvent* e)
{
    // A window message that was delivered ends here; QObject handles every other event.
    if (DeliverWindowMessage(this, e))
        return true;
    return QObject::event(e);
}


// One real client, started through the program's own entry with its own profile folder, run by
// a script for the end-to-end test of the notifiers between two clients through the test server.
// The user's click on a notifier is the test's own: it clicks the notifier's window on the
// client's display as a mouse would.
//
//     halvenor-e2e-notifiers <server address> <own name> <partner's name> <profile folder>/ <role> [<shots folder>]
//
// Roles:
//   ask-screen        waits for the partner and chooses "View screen" in the user menu; waits
//                     until the partner lets this user watch ("watching: control <0|1>"), then
//                     closes the viewer ("viewer closed");
//   screen-on-click   waits for the partner's request and its notifier ("the request's notifier
//                     runs: <pid> <caption>"), then for the request window, which only the click
//                     on the notifier brings up ("request window opened"); lets the partner watch
//                     ("the partner watches") and waits until the partner's close ended it;
//   send-message      waits for the partner, sends him a personal message ("sent: <text>") and
//                     waits until the partner is gone;
//   read-on-click     waits for the partner's message and its notifier ("the message's notifier
//                     runs: <pid> <caption>"), then for the messages window with that message,
//                     which only the click on the notifier brings up ("messages window shows:
//                     <text>").
// With a shots folder, the clicked side keeps a picture of its whole screen once the notifier
// runs and once the click has opened what it announces. Each line the test looks at is printed;
// a step that does not happen in time is printed ("step failed: ...") and the program ends with 1.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QPushButton>
#include <QToolButton>
#include <QTimer>
#include <QtTest/QTest>

#include <cstdio>
#include <functional>

#include "client/contacts/ContactsPart.h"
#include "client/contacts/UserMenu.h"
#include "client/foundation/text/PackedMessageText.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/launcher/hvExternalProcesses.h"
#include "client/mainform/TfChatClient.h"
#include "client/mainform/hvApplication.h"
#include "client/media/hvScreenStreamReceive.h"
#include "client/media/hvScreenStreamSend.h"
#include "client/media/hvSpeedButton.h"
#include "client/messages/PersonalMessagePackets.h"
#include "client/messages/TfMessages.h"
#include "client/model/hvChatUsers.h"
#include "client/model/hvMesVis.h"
#include "client/protocol/ConnectionPart.h"
#include "platform/NotifierContract.h"
#include "platform/ScreenCapture.h"
#include "tests/support/TestPeer.h"
#include "tests/support/e2e/E2eScript.h"
#include "tests/support/MainFormParts.h"

namespace {

struct Options {
    QString server, me, partner, profile, role, shots;
};
Options opt;
using namespace e2e;

void say(const QString& line)
{
    std::printf("%s: %s\n", qPrintable(opt.me), qPrintable(line));
    std::fflush(stdout);
}

// The whole screen of this client's display into the shots folder, when one was given.
void saveScreen(const QString& name)
{
    if (opt.shots.isEmpty())
        return;
    QDir().mkpath(opt.shots);
    ScreenGrabber grabber;
    QImage screen;
    const QString path = opt.shots + QLatin1Char('/') + name;
    if (grabber.Grab(screen) && screen.save(path))
        say(QStringLiteral("screenshot %1").arg(path));
}

// Opens the main user list's menu on the partner and chooses one of its items, as a click does.
void chooseFromUserMenu(int item, const char* what)
{
    sUserMenuTargets targets;
    targets.Names = {opt.partner};
    targets.Address = QByteArray("\x7F\x00\x00\x01", 4);
    contactsPart().ShowUserMenu(0, targets, QPoint(10, 10));
    hvUserPopupMenu& menu = UserPopupMenus[0];
    QAction* action = menu.Items[item];
    if (!action || !action->isVisible() || !action->isEnabled()) {
        fail(what);
        return;
    }
    menu.Popup->hide();
    action->trigger();
}

bool partnerOnline() { return ChatUsers.FindByName(opt.partner) >= 0; }

// Says that the notifier of that custom data runs, with its process and caption, for the test to
// find its window; false when it does not run in time.
bool notifierRuns(const char* what, const QByteArray& custom)
{
    if (!step(what, [&] { return ExternalProcesses.NotifierReported(ExternalProcesses.FindNotifier(custom)); }))
        return false;
    // What the user sees before the click: the notifier standing open on the screen. (The test
    // clicks once the line below is out.)
    QTest::qWait(300);
    saveScreen(QStringLiteral("%1-notifier.png").arg(opt.role));
    const int slot = ExternalProcesses.FindNotifier(custom);
    say(QStringLiteral("%1: %2 %3")
            .arg(QString::fromLatin1(what))
            .arg(ExternalProcesses.NotifierPid(slot))
            .arg(ExternalProcesses.NotifierCaption(slot)));
    return true;
}

// ---- desktop sharing ----

void askScreenScript()
{
    step("the partner is online", partnerOnline);
    if (exitCode != 0)
        return;
    chooseFromUserMenu(26, "the menu offers viewing the partner's screen");
    const auto record = [] { return ScreenStreamReceive.At(ScreenStreamReceive.FindByName(opt.partner)); };
    step("the viewer window is open", [&] { return record() != nullptr; });
    step("the partner lets this user watch", [&] { return record() && record()->Streaming; }, 120000);
    if (exitCode != 0)
        return;
    say(QStringLiteral("watching: control %1").arg(record()->ControlGranted ? 1 : 0));
    record()->Window->close();
    step("the viewer is gone", [] { return ScreenStreamReceive.FindByName(opt.partner) < 0; });
    if (exitCode == 0)
        say(QStringLiteral("viewer closed"));
}

void screenOnClickScript()
{
    step("the partner asked to see the screen", [] { return ScreenStreamSend.FindByName(opt.partner) >= 0; });
    if (exitCode != 0 || !notifierRuns("the request's notifier runs", notifier::ScreenRequestCustomData(opt.partner)))
        return;
    const auto request = [] { return ScreenStreamSend.At(ScreenStreamSend.FindByName(opt.partner)); };
    // Nothing but the notifier's click brings the request window up.
    step("the notifier's click opened the request window", [&] { return request() && request()->Window->isVisible(); },
         90000);
    if (exitCode != 0)
        return;
    say(QStringLiteral("request window opened"));
    QTest::qWait(300);
    saveScreen(QStringLiteral("%1-opened.png").arg(opt.role));
    QTest::mouseClick(request()->Window->btView, Qt::LeftButton);
    step("the partner watches", [] { return ScreenStreamSend.IsStreaming(opt.partner); });
    if (exitCode != 0)
        return;
    say(QStringLiteral("the partner watches"));
    step("the partner's close ended the sharing", [] { return !ScreenStreamSend.IsStreaming(opt.partner); }, 60000);
    if (request())
        request()->Window->close();
}

// ---- personal messages ----

const QString kMessage = QStringLiteral("Look at this when you can");

void sendMessageScript()
{
    step("the partner is online", partnerOnline);
    if (exitCode != 0)
        return;
    sPersonalMessageOut m;
    m.Recipient = opt.partner;
    AppendWord(m.PackedText, 1);
    AppendStringW16(m.PackedText, kMessage);
    const QByteArray payload = BuildPersonalMessagePacket(m);
    connectionPart().SendPacket(242, payload);
    PendingPersonalMessages.Add(opt.partner, payload);
    say(QStringLiteral("sent: ") + kMessage);
    step("the partner is gone", [] { return !partnerOnline(); }, 120000);
}

void readOnClickScript()
{
    const auto message = [] {
        for (int i = 0; i < ReceivedMessages.Count; ++i)
            if (ReceivedMessages.At(i).SenderName == opt.partner)
                return i;
        return -1;
    };
    step("the partner's message arrived", [&] { return message() >= 0; });
    if (exitCode != 0)
        return;
    const qint32 id = ReceivedMessages.At(message()).Id;
    if (!notifierRuns("the message's notifier runs", notifier::MessageCustomData(id)))
        return;
    // Nothing but the notifier's click brings the messages window up.
    step("the notifier's click showed the message", [&] {
        return fMessages.Made() && fMessages->isVisible() && ReceivedMessages.Current >= 0
            && ReceivedMessages.At(ReceivedMessages.Current).Id == id;
    }, 90000);
    if (exitCode != 0)
        return;
    say(QStringLiteral("messages window shows: ") + GetMainMessageText(ReceivedMessages.At(ReceivedMessages.Current).Body));
    QTest::qWait(300);
    saveScreen(QStringLiteral("%1-opened.png").arg(opt.role));
}

void script()
{
    const QString& role = opt.role;
    if (role == QLatin1String("ask-screen"))
        askScreenScript();
    else if (role == QLatin1String("screen-on-click"))
        screenOnClickScript();
    else if (role == QLatin1String("send-message"))
        sendMessageScript();
    else if (role == QLatin1String("read-on-click"))
        readOnClickScript();
    else
        fail("a known role");
    // The partner may still be waiting for what this client sent last.
    testpeer::PumpFor(300);
    if (exitCode == 0)
        say(QStringLiteral("all steps done"));
    quitProgram();
}

}  // namespace

int main(int argc, char** argv)
{
    const qint64 startedAtMs = QDateTime::currentMSecsSinceEpoch();
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    hvApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 6) {
        std::fprintf(stderr, "usage: halvenor-e2e-notifiers address name partner profile/ role [shots]\n");
        return 2;
    }
    opt = {args[1], args[2], args[3], args[4], args[5], args.value(6)};
    e2e::server = opt.server;
    e2e::me = opt.me;
    return runScripted(opt.profile, startedAtMs, script, 150000);
}

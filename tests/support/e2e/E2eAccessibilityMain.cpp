// One real client, started through the program's own entry with its own profile folder, for the
// test that reads it through a real accessibility client (AT-SPI):
//
//     halvenor-e2e-a11y <server address> <own name> <profile folder>/ <stop file> [<shots folder>]
//
// Once logged in it joins "lobby", waits for a line of another user there, shows the lobby and
// says "ready" (with its process id); then it stays until the stop file exists, so the test's
// accessibility client reads its windows meanwhile. With a shots folder the main window is kept
// as a picture when ready. A step that does not happen in time is printed ("step failed: ...")
// and the program ends with 1.
#include <QAccessible>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QtTest/QTest>

#include <cstdio>

#include "client/chat/hvChanVis.h"
#include "client/mainform/TfChatClient.h"
#include "client/mainform/hvApplication.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/parts/ChatLines.h"
#include "richview/RichView.h"
#include "richview/RichViewEdit.h"
#include "tests/support/MainFormParts.h"
#include "tests/support/e2e/E2eScript.h"

namespace {

struct Options {
    QString server, me, profile, stopFile, shots;
};
Options opt;
using namespace e2e;

void script()
{
    TfChatClient& c = *fChatClient;
    const QString lobby = QStringLiteral("lobby");
    c.chatLines().JoinChannel(lobby, true, false);
    step("in lobby", [&] { return Channels.FindByName(lobby) >= 0 && ChanVis.ViewOf(lobby) != nullptr; });
    c.chatLines().SwitchChatWindow(lobby, true);
    std::printf("%s: in lobby\n", qPrintable(opt.me));
    std::fflush(stdout);
    step("another user's line arrived", [&] {
        RichView* view = ChanVis.ViewOf(lobby);
        return view && view->GetPlainText().contains(QStringLiteral("Hello screen reader"));
    });
    c.chatLines().SwitchChatWindow(lobby, true);
    c.activateWindow();
    step("the main window is active", [&] {
        if (!c.isActiveWindow())
            QApplication::setActiveWindow(&c);
        return c.isActiveWindow();
    }, 10000);
    // The main window walked by Tab alone, from the input: every widget the focus reaches, by its
    // object name, else its class and the name assistive technology reads (spaces as _).
    if (RichViewEdit* input = ChanVis.CurrentInput())
        input->setFocus(Qt::TabFocusReason);
    const auto label = [](QWidget* w) {
        if (!w)
            return QStringLiteral("-");
        if (!w->objectName().isEmpty())
            return w->objectName();
        QString text = QString::fromLatin1(w->metaObject()->className());
        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w)) {
            const QString name = iface->text(QAccessible::Name).simplified().replace(QLatin1Char(' '), QLatin1Char('_'));
            if (!name.isEmpty())
                text += QLatin1Char('[') + name + QLatin1Char(']');
        }
        return text;
    };
    QStringList walk;
    for (int i = 0; i < 80; ++i) {
        QWidget* from = QApplication::focusWidget();
        if (!from)
            break;
        QTest::keyClick(from, Qt::Key_Tab);
        walk << label(QApplication::focusWidget());
    }
    std::printf("%s: tab walk: %s\n", qPrintable(opt.me), qPrintable(walk.join(QLatin1Char(' '))));
    QTest::qWait(200);
    if (!opt.shots.isEmpty()) {
        QDir().mkpath(opt.shots);
        c.grab().save(opt.shots + QStringLiteral("/a11y-ready.png"));
    }
    std::printf("%s: ready %lld\n", qPrintable(opt.me), QCoreApplication::applicationPid());
    std::fflush(stdout);
    step("told to end", [] { return QFile::exists(opt.stopFile); }, 60000);
    if (exitCode == 0)
        std::printf("%s: all steps done\n", qPrintable(opt.me));
    std::fflush(stdout);
    quitProgram();
}

}  // namespace

int main(int argc, char** argv)
{
    const qint64 startedAtMs = QDateTime::currentMSecsSinceEpoch();
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    hvApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: halvenor-e2e-a11y address name profile/ stopfile [shots]\n");
        return 2;
    }
    opt = {args[1], args[2], args[3], args[4], args.value(5)};
    e2e::server = opt.server;
    e2e::me = opt.me;
    return runScripted(opt.profile, startedAtMs, script, 120000);
}

// One real client of an administrator, started through the program's own entry with its own
// profile folder, run by a script for the end-to-end test of the administration panel through the
// test server:
//
//     halvenor-e2e-admin <server address> <own name> <profile folder>/ <role> [<shots folder>]
//
// Once logged in (the server gives this name every administrator right) it opens the panel from
// the main menu's Administration item, clicks the panel's Activation tab and, once the server's
// answer arrived, says what the tab shows ("activation first: ..."). Roles:
//   turn-on   then clicks the switch that turns activation on and Apply, and once the server
//             answered again says what the tab shows ("activation after apply: ...");
//   look      only looks.
// Each line reports visibility as 0 or 1:
//
//     tabs <the tab bar of the activation pages> whole <its tabs stand whole inside it, without
//     scroll arrows> requests <the two requests' tabs>
//     options <the settings page> switch <the switch, shown and enabled> checked <it is on>
//     apply <the Apply button, shown> editable <the message to applicants can be edited>
//
// With a shots folder, the panel is kept as a picture at both points. A step that does not happen
// in time is printed ("step failed: ...") and the program ends with 1.
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest/QTest>

#include <cstdio>

#include "client/admin/TfAdminPanel.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/mainform/ShellMenuPart.h"
#include "client/mainform/TfChatClient.h"
#include "client/mainform/hvApplication.h"
#include "client/parts/Links.h"
#include "client/mainform/ServerCommandTable.h"
#include "tests/support/TestPeer.h"
#include "tests/support/e2e/E2eScript.h"
#include "tests/support/MainFormParts.h"

namespace {

struct Options {
    QString server, me, profile, role, shots;
};
Options opt;
using namespace e2e;

void say(const QString& line)
{
    std::printf("%s: %s\n", qPrintable(opt.me), qPrintable(line));
    std::fflush(stdout);
}

// The activation page's answers (code 42 sub-code 2) that reached the client.
int activationReplies = 0;
ServerCommandHandler ownPageHandler = nullptr;

void watchPages(hvLinks& client, hvDataGet& data)
{
    const QByteArray body = data.GetRest();
    if (!body.isEmpty() && quint8(body[0]) == 2)
        ++activationReplies;
    if (ownPageHandler)
        ownPageHandler(client, data);
}

void savePanel(const QString& name)
{
    if (opt.shots.isEmpty())
        return;
    QDir().mkpath(opt.shots);
    const QString path = opt.shots + QLatin1Char('/') + name;
    if (fAdminPanel->grab().save(path))
        say(QStringLiteral("screenshot %1").arg(path));
}

bool tabShown(QTabWidget* pages, QWidget* page)
{
    const int i = pages->indexOf(page);
    return i >= 0 && pages->isTabVisible(i);
}

// Every tab the bar shows stands whole inside it, with no scroll arrows beside them (the bar has
// room for all of them).
bool tabsWhole(QTabBar* bar)
{
    for (const QToolButton* arrow : bar->findChildren<QToolButton*>())
        if (arrow->isVisible())
            return false;
    for (int i = 0; i < bar->count(); ++i)
        if (bar->isTabVisible(i) && !bar->rect().contains(bar->tabRect(i)))
            return false;
    return true;
}

// What the activation tab shows, in the form the test reads.
QString activationTabState()
{
    TfAdminPanel& p = *fAdminPanel;
    const auto bit = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    QTabBar* bar = p.pcActivation->tabBar();
    return QStringLiteral("tabs %1 whole %8 requests %2 options %3 switch %4 checked %5 apply %6 editable %7")
        .arg(bit(bar->isVisible()),
             bit(tabShown(p.pcActivation, p.tsActivationNewItems) && tabShown(p.pcActivation, p.tsActivationOldItems)),
             bit(p.tsActivationOptions->isVisible()),
             bit(p.rbActivationOn->isVisible() && p.rbActivationOn->isEnabled()), bit(p.rbActivationOn->isChecked()),
             bit(p.btAuthorisationTypeApply->isVisible()), bit(!p.mActivationMessageText->isReadOnly()),
             bit(!bar->isVisible() || tabsWhole(bar)));
}

void activationScript()
{
    ShellMenuPart& menu = shellMenuPart();
    if (!step("the Administration item is in the main menu",
              [&] { return menu.nAdminPanel && menu.nAdminPanel->isVisible() && menu.nAdminPanel->isEnabled(); }))
        return;
    menu.nAdminPanel->trigger();
    if (!step("the panel is open", [] { return fAdminPanel.IsVisible(); }))
        return;
    TfAdminPanel& p = *fAdminPanel;
    QTabBar* tabs = p.pcAdministration->tabBar();
    const int index = p.pcAdministration->indexOf(p.tsActivation);
    if (index < 0 || !p.pcAdministration->isTabVisible(index)) {
        fail("the panel has an Activation tab");
        return;
    }
    // The user clicks the tab.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    if (!step("the Activation tab shows the server's settings",
              [&] { return p.pcAdministration->currentWidget() == p.tsActivation && activationReplies >= 1; }))
        return;
    QTest::qWait(200);
    say(QStringLiteral("activation first: ") + activationTabState());
    savePanel(QStringLiteral("%1-first.png").arg(opt.role));
    if (opt.role != QLatin1String("turn-on"))
        return;

    // On the switch's round mark, where a user clicks it, then Apply.
    QTest::mouseClick(p.rbActivationOn, Qt::LeftButton, {}, QPoint(8, p.rbActivationOn->height() / 2));
    if (!p.rbActivationOn->isChecked() || !p.btAuthorisationTypeApply->isEnabled()) {
        fail("the switch turns on and Apply becomes possible");
        return;
    }
    const int before = activationReplies;
    QTest::mouseClick(p.btAuthorisationTypeApply, Qt::LeftButton);
    if (!step("the server answered with activation on",
              [&] { return activationReplies > before && p.ActivationRequiredReceived; }))
        return;
    QTest::qWait(200);
    say(QStringLiteral("activation after apply: ") + activationTabState());
    savePanel(QStringLiteral("%1-after-apply.png").arg(opt.role));
}

void script()
{
    if (opt.role == QLatin1String("turn-on") || opt.role == QLatin1String("look"))
        activationScript();
    else
        fail("a known role");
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
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: halvenor-e2e-admin address name profile/ role [shots]\n");
        return 2;
    }
    opt = {args[1], args[2], args[3], args[4], args.value(5)};
    e2e::server = opt.server;
    e2e::me = opt.me;
    ownPageHandler = ReplaceServerCommandHandler(42, &watchPages);
    return runScripted(opt.profile, startedAtMs, script, 150000);
}

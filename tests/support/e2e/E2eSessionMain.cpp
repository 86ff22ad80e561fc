// One real client, started through the program's own entry with its own profile folder, run by a
// script for the end-to-end test of the session's own features through the test server:
//
//     halvenor-e2e-session <server address> <own name> <profile folder>/ <new name> [<shots folder>]
//
// Once logged in it waits for the server's banner row to arrive (piece by piece) and says where
// each banner stands ("banner <i>: x y w h"), where the main panel ends ("panel right: x"), and
// whether a visible main-panel button lies under a banner ("banners over buttons: n"). Then it
// switches to the account of the new name while online, as the login dialog does, waits for the
// server's answer, and says what the user lists show ("lists after switch: main <new> <old>
// stat <new> <old>", each 0 or 1). With a shots folder the main window, and the whole screen
// when it runs on a display, are kept as pictures at both points. A step that does not happen in
// time is printed ("step failed: ...") and the program ends with 1.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QtTest/QTest>

#include <cstdio>

#include "client/accounts/LoginPart.h"
#include "client/accounts/hvAccounts.h"
#include "client/contacts/UserLists.h"
#include "client/contacts/hvUsersList.h"
#include "client/foundation/dialogs/TImage.h"
#include "client/mainform/TfChatClient.h"
#include "client/mainform/hvApplication.h"
#include "client/shell/Banners.h"
#include "client/shell/ShellSkinPart.h"
#include "client/shell/SkinImage.h"
#include "client/shell/hvGraphics.h"
#include "tests/support/e2e/E2eScript.h"
#include "tests/support/MainFormParts.h"

namespace {

struct Options {
    QString server, me, profile, newName, shots;
};
Options opt;
using namespace e2e;

void say(const QString& line)
{
    std::printf("%s: %s\n", qPrintable(opt.me), qPrintable(line));
    std::fflush(stdout);
}

void keep(const QString& name)
{
    if (opt.shots.isEmpty())
        return;
    QDir().mkpath(opt.shots);
    QCoreApplication::processEvents();
    QTest::qWait(300);
    const QString window = opt.shots + QStringLiteral("/%1-%2-window.png").arg(opt.me, name);
    if (fChatClient->grab().save(window))
        say(QStringLiteral("screenshot ") + window);
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QString screen = opt.shots + QStringLiteral("/%1-%2-screen.png").arg(opt.me, name);
        if (QGuiApplication::primaryScreen()->grabWindow(0).save(screen))
            say(QStringLiteral("screenshot ") + screen);
    }
}

bool bannersLoaded(const BannerRow& row)
{
    if (row.BannerCount == 0)
        return false;
    for (int i = 0; i < row.BannerCount; ++i)
        if (!row.Controls[i] || row.Controls[i]->width() == 0)
            return false;
    return true;
}

void bannerScript()
{
    BannerRow& row = shellSkinPart().Banners();
    if (!step("the banner row arrived and every banner loaded", [&] { return bannersLoaded(row); }))
        return;
    QCoreApplication::processEvents();
    int over = 0;
    for (int i = 0; i < row.BannerCount; ++i) {
        const QRect r = row.Controls[i]->geometry();
        say(QStringLiteral("banner %1: %2 %3 %4 %5").arg(i).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
        for (const auto& button : MainGraphics.buttons)
            if (button.image && button.image->isVisible()
                && QRect(button.image->mapTo(fChatClient, QPoint(0, 0)), button.image->size()).intersects(r))
                ++over;
    }
    const hvBorders& panel = MainGraphics.borders[hvGraphics::bMainPanel];
    say(QStringLiteral("panel right: %1").arg(panel.outerLeft + panel.outerWidth));
    say(QStringLiteral("banners over buttons: %1").arg(over));
    keep(QStringLiteral("banners"));
}

void switchScript()
{
    const QString old = Accounts.CurrentLogin;
    // As the login dialog sends a new name while online: no password, new-name flag.
    loginPart().SendAuthorisation(opt.newName, QByteArray(), false, QString(), true);
    if (!step("the server switched the account",
              [&] { return Accounts.CurrentLogin == opt.newName && UsersListMain.FindNode(opt.newName); }))
        return;
    QTest::qWait(500);
    const auto has = [](hvUsersList& list, const QString& name) { return list.FindNode(name) ? 1 : 0; };
    say(QStringLiteral("lists after switch: main %1 %2 stat %3 %4")
            .arg(has(UsersListMain, opt.newName))
            .arg(has(UsersListMain, old))
            .arg(has(UsersListStat, opt.newName))
            .arg(has(UsersListStat, old)));
    keep(QStringLiteral("switched"));
}

void script()
{
    bannerScript();
    if (exitCode == 0)
        switchScript();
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
        std::fprintf(stderr, "usage: halvenor-e2e-session address name profile/ new-name [shots]\n");
        return 2;
    }
    opt = {args[1], args[2], args[3], args[4], args.value(5)};
    e2e::server = opt.server;
    e2e::me = opt.me;
    return runScripted(opt.profile, startedAtMs, script, 150000);
}

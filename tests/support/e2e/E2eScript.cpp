#include "tests/support/e2e/E2eScript.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QWidget>
#include <QtTest/QTest>

#include <cstdio>
#include <memory>

#include "client/accounts/TfAuthorisation.h"
#include "client/accounts/hvAccounts.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/shell/TfFirstStart.h"
#include "client/mainform/ProgramEntry.h"
#include "client/mainform/TfChatClient.h"
#include "client/mainform/hvApplication.h"
#include "tests/support/TestPeer.h"
#include "client/mainform/FoundationPart.h"
#include "tests/support/MainFormParts.h"

namespace e2e {

QString server;
QString me;
int exitCode = 0;

bool step(const char* name, const std::function<bool()>& done, int timeoutMs)
{
    if (exitCode != 0)
        return false;
    if (testpeer::PumpUntil(done, timeoutMs))
        return true;
    fail(name);
    return false;
}

void fail(const char* what)
{
    if (exitCode != 0)
        return;
    std::fprintf(stderr, "%s: step failed: %s\n", qPrintable(me), what);
    // The windows on screen at that moment, so a step that waits on a window explains itself.
    auto describe = [](const QWidget* w) {
        return w ? QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                 : QStringLiteral("none");
    };
    std::fprintf(stderr, "%s: active window: %s, modal: %s\n", qPrintable(me), qPrintable(describe(QApplication::activeWindow())),
                 qPrintable(describe(QApplication::activeModalWidget())));
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            std::fprintf(stderr, "%s: shown: %s, state %d\n", qPrintable(me), qPrintable(describe(w)), int(w->windowState()));
    std::fflush(stderr);
    exitCode = 1;
}

void quitProgram()
{
    if (fChatClient)
        foundationPart().Close1Click();
    Application.Terminate();
    if (QWidget* modal = QApplication::activeModalWidget())
        modal->close();
    QCoreApplication::exit(exitCode);
}

void pilot(QTimer* timer, const std::function<void()>& script)
{
    if (fFirstStart.IsVisible() && fFirstStart->eAddress->text().isEmpty()) {
        QTest::keyClicks(fFirstStart->eAddress, server);
        QTest::mouseClick(fFirstStart->btOK, Qt::LeftButton);
        return;
    }
    if (fAuthorisation.Made() && fAuthorisation->isVisible() && fAuthorisation->CurrentPanelName() == "pFirstAuthorisation"
        && fAuthorisation->eFirstLogin->text().isEmpty()) {
        QTest::keyClicks(fAuthorisation->eFirstLogin, me);
        QTest::keyClick(fAuthorisation->eFirstLogin, Qt::Key_Return);
        return;
    }
    if (fChatClient && Accounts.CurrentLogin == me && !QApplication::activeModalWidget()) {
        timer->stop();
        script();
    }
}

static void keepFocusFromWindowsThatRefuseIt()
{
    // The offscreen display gives the focus to every window it shows, also to one flagged never to
    // take it (a tray popup, shown again each time it grows from nothing as it slides in). A
    // desktop leaves the focus where it was; so does this, or a popup arriving while the user
    // brings the main window back would leave no window active at all once it goes.
    auto last = std::make_shared<QPointer<QWindow>>();
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [last](QWindow* now) {
        if (now && (now->flags() & Qt::WindowDoesNotAcceptFocus)) {
            if (*last && (*last)->isVisible())
                (*last)->requestActivate();
            return;
        }
        *last = now;
    });
}

int runScripted(const QString& profile, qint64 startedAtMs, const std::function<void()>& script, int guardMs)
{
    keepFocusFromWindowsThatRefuseIt();
    SetMessageBoxHook([](const sShownMessageBox& box) {
        std::fprintf(stderr, "%s: message box: %s\n", qPrintable(me), qPrintable(box.text));
        return box.buttons == mbButtonsYesNo ? mbResultYes : mbResultOK;
    });
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, script] { pilot(timer, script); });
    timer->start(50);
    QTimer::singleShot(guardMs, qApp, [] {
        std::fprintf(stderr, "%s: out of time\n", qPrintable(me));
        exitCode = 1;
        quitProgram();
    });
    RunClientProgram({QStringLiteral("-cfg_") + profile, QStringLiteral("-repeat")}, startedAtMs);
    return exitCode;
}

}  // namespace e2e

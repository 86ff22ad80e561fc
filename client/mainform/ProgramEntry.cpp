#include "client/mainform/ProgramEntry.h"
#include "client/mainform/FormCreation.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/accounts/hvAccounts.h"
#include "client/mainform/TfChatClient.h"
#include "client/mainform/hvApplication.h"
#include "client/mainform/EndSignals.h"
#include "platform/FileWrite.h"
#include "platform/MultimediaModule.h"
#include "platform/ProgramLayout.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>
#include <exception>
#include "client/mainform/FoundationPart.h"
#include "client/language/LanguagePart.h"
#include "client/protocol/Connection.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/Skin.h"
#include "client/shell/SkinPrefetch.h"
#include "client/mainform/ShellWindowPart.h"
#include "client/launcher/hvExternalProcesses.h"
#include "client/shell/ShellSkinPart.h"

namespace {

qint64 residentKilobytes()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// HALVENOR_QUIT_AFTER_START: what a run that quits by itself reports, and when.
struct QuitAfterStart : QObject {
    qint64 startedAtMs = 0;
    bool waitForLogin = false;
    bool painted = false;
    bool startReported = false;
    qint64 loggedInAtMs = 0;
    bool quitting = false;
    bool quitAsked = false;
    QList<QPointer<QWidget>> closedModals;

    // The first paint of the main window or of anything inside it: the moment the user sees it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!painted && event->type() == QEvent::Paint && watched->isWidgetType() && fChatClient
            && static_cast<QWidget*>(watched)->window() == fChatClient) {
            painted = true;
            // Reported as soon as this round of painting is over.
            QTimer::singleShot(0, this, [this] { step(); });
        }
        return false;
    }

    void report(const char* what)
    {
        const qint64 ms = QDateTime::currentMSecsSinceEpoch() - startedAtMs;
        const bool shown = fChatClient && MainFormWindow()->isVisible();
        std::printf("%s-ms=%lld rss-kb=%lld window=%s\n", what, static_cast<long long>(ms),
                    static_cast<long long>(residentKilobytes()), shown ? "shown" : "hidden");
        std::fflush(stdout);
    }

    // What the start found of the program's own files, and where: a run from an installed copy
    // or a copied program folder shows here whether it found its data and its companions.
    void reportFound()
    {
        if (!fChatClient)
            return;
        const FoundationPart& f = fChatClient->foundationPart();
        int sounds = 0;
        for (const QString& path : f.EventSoundPaths)
            sounds += QFileInfo(path).isFile() ? 1 : 0;
        int programs = 0;
        const char* const companions[] = {hvExternalProcesses::kHistoryViewer, hvExternalProcesses::kImageViewer,
                                          hvExternalProcesses::kNotifier, hvExternalProcesses::kTransferNotifier};
        for (const char* program : companions)
            programs += QFileInfo(f.CompanionsFolder() + QLatin1String(program)).isExecutable() ? 1 : 0;
        const QString text = QStringLiteral("found program-folder=%1 companions=%2 languages=%3 skin=%4 sounds=%5/%6 "
                                            "programs=%7/%8 shim=%9 multimedia=%10")
                                 .arg(f.ProgramFolder, f.CompanionsFolder(),
                                      fChatClient->languagePart().LanguageList.join(QLatin1Char(',')),
                                      fChatClient->skin().AppliedSkinFolder())
                                 .arg(sounds)
                                 .arg(f.EventSoundPaths.size())
                                 .arg(programs)
                                 .arg(int(std::size(companions)))
                                 .arg(f.ShimGetMBN ? 1 : 0)
                                 .arg(QFileInfo(MultimediaModuleFile()).isFile() ? MultimediaModuleFile() : QString());
        std::printf("%s\n", text.toLocal8Bit().constData());
        std::fflush(stdout);
    }

    void step()
    {
        if (!quitting && !startReported) {
            // A shown window is reported once it has painted; a minimised or hidden one paints
            // nothing and is reported at once.
            const bool waitsForPaint = fChatClient && MainFormWindow()->isVisible() && !MainFormWindow()->isMinimized();
            if (waitsForPaint && !painted)
                return;
            startReported = true;
            report("startup");
            reportFound();
            quitting = !waitForLogin;
        }
        if (!quitting) {
            // Idle after the log-in: a second after the server accepted it, with the channel,
            // the user lists and the first lines in.
            if (!WasLoggedIn)
                return;
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            if (loggedInAtMs == 0)
                loggedInAtMs = now;
            if (now - loggedInAtMs < 1000)
                return;
            report("login");
            quitting = true;
        }
        if (!quitAsked) {
            quitAsked = true;
            if (fChatClient)
                fChatClient->foundationPart().Close1Click();
            Application.Terminate();
        }
        // A modal dialog of the start (the first-start dialog, an error box) is closed
        // unconfirmed, and named, so that a run tells which windows its start asked; this runs
        // again from every event loop until the program's own loop has ended.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (!closedModals.contains(modal)) {
                closedModals.append(modal);
                std::printf("closed-modal=%s\n", modal->metaObject()->className());
                std::fflush(stdout);
            }
            modal->close();
        }
        if (Application.MessageLoopRunning())
            QCoreApplication::exit(0);
    }
};

// What waits until the user sees the first window. Every file the start replaces waits for the
// disk, so the start holds its replacements in memory (the program reads them from there) and
// lets them out once the main window has painted; a start that shows no window lets them out as
// soon as its message loop runs, an accepted log-in at once, and the end of the program in any
// case. Only the program's own files are held: the messages and marks the user receives are
// written at once. The skin's pictures its pack handed out unasked are asked about then too.
struct AfterFirstPaint : QObject {
    bool done = false;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!done && event->type() == QEvent::Paint && watched->isWidgetType() && fChatClient
            && static_cast<QWidget*>(watched)->window() == fChatClient) {
            // Once this round of painting is over.
            QTimer::singleShot(0, this, [this] { finish(); });
        }
        return false;
    }

    void finish()
    {
        if (done)
            return;
        done = true;
        qApp->removeEventFilter(this);
        hvReleaseReplacements();
        if (fChatClient && !Application.Terminated())
            fChatClient->shellSkinPart().AskSkinFilesAfterFirstWindow();
    }
};

// The system asked the program to end: it quits as it does when the user quits it, without the
// questions, so that what it holds and what it still had to write reach the disk.
void endOnSignal()
{
    if (fChatClient)
        fChatClient->foundationPart().Quitting = true;
    Application.Terminate();
    // A modal window open (the first-start dialog, a question) is closed unanswered; this goes on
    // until the program's own loop has ended.
    auto* closer = new QTimer(qApp);
    QObject::connect(closer, &QTimer::timeout, closer, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        if (Application.MessageLoopRunning())
            QCoreApplication::exit(0);
    });
    closer->start(10);
}

}  // namespace

void RunPostStartSteps()
{
    TfChatClient& c = *fChatClient;
    c.shellWindowPart().ApplyMainFont();
    c.shellSkinPart().CreatePanelButtons();
    c.languagePart().LoadLanguage();
    c.shellSkinPart().ColorFileTransferFrames();
    // A window that shows at once is given its size before the skin lays it out and its place
    // before it shows, as showing it would: laid out once, at that size, not first at the size it
    // was made with and again at its place.
    const bool showsAtOnce = Application.ShowMainForm || c.connection().ConnectionSettings().Server_address.isEmpty();
    if (showsAtOnce && !Application.Terminated())
        c.shellSkinPart().GiveMainWindowItsFirstSize();
    c.shellSkinPart().ApplySkin(QStringLiteral(";std"));
    SkinPrefetch::Finish();
    if (showsAtOnce && !Application.Terminated())
        c.shellSkinPart().ApplyMainWindowPlacement();
    c.foundationPart().CreateTrayIcons();
    c.connection().StartConnecting();
    // With no server to connect to, the window is the only way in, even when started hidden.
    if (c.connection().ConnectionSettings().Server_address.isEmpty() && !Application.Terminated()) {
        Application.ShowMainForm = true;
        c.show();
    }
    c.foundationPart().StartTrayIconBlink();
    c.shellSettingsPart().RunFirstStartDialog();
}

int RunClientProgram(const QStringList& processParameters, qint64 startedAtMs)
{
    AfterFirstPaint* afterFirstPaint = nullptr;
    try {
        Application.Title = QStringLiteral("Halvenor");
        QApplication::setApplicationName(Application.Title);
        // The desktop matches the windows to the program's menu entry, and so to its icon, by it.
        QGuiApplication::setDesktopFileName(DesktopEntryId());
        // No display name: Qt would append it to every window title ("Halvenor 5.92a — Halvenor").
        // The client lives in the tray: hiding its last window must not end it.
        QApplication::setQuitOnLastWindowClosed(false);

        InstallEndSignalHandler(qApp, endOnSignal);
        afterFirstPaint = new AfterFirstPaint;
        afterFirstPaint->setParent(qApp);
        hvHoldReplacements();
        // Installed before any other watcher of the first paint, so it hears of the paint last.
        qApp->installEventFilter(afterFirstPaint);
        // A shown window the desktop never exposes would hold them for good.
        QTimer::singleShot(2000, afterFirstPaint, [afterFirstPaint] { afterFirstPaint->finish(); });

        const QString quitAfter = qEnvironmentVariable("HALVENOR_QUIT_AFTER_START");
        if (quitAfter == QLatin1String("1") || quitAfter == QLatin1String("login")) {
            auto* quit = new QuitAfterStart;
            quit->setParent(qApp);
            quit->startedAtMs = startedAtMs;
            quit->waitForLogin = quitAfter == QLatin1String("login");
            qApp->installEventFilter(quit);
            auto* quitTimer = new QTimer(quit);
            QObject::connect(quitTimer, &QTimer::timeout, quit, [quit] { quit->step(); });
            quitTimer->start(10);
        }

        fChatClient = new TfChatClient();
        fChatClient->foundationPart().ProcessParameters = processParameters;
        fChatClient->foundationPart().FormCreate();
        CreateOtherForms();

        if (!fChatClient->foundationPart().StartupFailed) {
            RunPostStartSteps();
            // A post-start step that gave the start up (no usable language, no skin, another
            // instance for the same server, the first-start dialog declined) ends the program.
            if (fChatClient->foundationPart().StartupFailed)
                Application.Terminate();
            if (Application.ShowMainForm && !Application.Terminated())
                MainFormWindow()->show();
            else if (!Application.Terminated() && !QSystemTrayIcon::isSystemTrayAvailable())
                MainFormWindow()->showMinimized();  // started for the tray on a desktop without one
        }
        // A window that does not show paints nothing: what waits for it goes once the loop runs.
        if (!MainFormWindow() || !MainFormWindow()->isVisible() || MainFormWindow()->isMinimized())
            QTimer::singleShot(0, afterFirstPaint, [afterFirstPaint] { afterFirstPaint->finish(); });
        if (!Application.Terminated()) {
            Application.SetMessageLoopRunning(true);
            QApplication::exec();
            Application.SetMessageLoopRunning(false);
        }
    } catch (const std::exception& e) {
        ShowMessageBox(QString::fromUtf8(e.what()), mbIconError, mbButtonsOK);
    } catch (...) {
        ShowMessageBox(QString(), mbIconError, mbButtonsOK);
    }
    if (afterFirstPaint)
        afterFirstPaint->finish();
    else
        hvReleaseReplacements();
    if (!qEnvironmentVariable("HALVENOR_QUIT_AFTER_START").isEmpty()) {
        std::printf("ended failed=%d\n", fChatClient && fChatClient->foundationPart().StartupFailed ? 1 : 0);
        std::fflush(stdout);
    }
    DestroyOtherForms();
    delete fChatClient;
    fChatClient = nullptr;
    return 0;
}

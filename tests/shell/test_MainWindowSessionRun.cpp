// The main window's own steps in a real run: the real start-up with the default skin, the
// connection to the test peer and a session. An application-error line names the main-form method or the server command's handler that ran
// last, and the focus steps report their faults in the form each has: module 60 code 1 (the main
// window's activation) as "activated", module 90 code 11 (a switch of chat windows) as an error,
// and only for a fault, never for an input that merely cannot take the focus. A modal window
// closing brings the tray's unread state up to date.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QtTest/QTest>

#include <functional>
#include <stdexcept>

#include "tests/support/SystemLinesHeard.h"
#include "client/chat/hvChanVis.h"
#include "richview/RichViewEdit.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/mainform/FoundationPart.h"
#include "client/shell/ShellTrayPart.h"
#include "client/mainform/ShellWindowPart.h"
#include "client/mainform/ShellWindowTimers.h"
#include "client/mainform/hvApplication.h"
#include "client/parts/ChatLines.h"
#include "client/parts/Checkpoints.h"
#include "client/contacts/ContactsPart.h"
#include "client/chat/ChatPart.h"
#include "tests/support/TestServerConference.h"
#include "client/parts/TestSeams.h"
#include "client/protocol/SessionPart.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "tests/shell/RunningClientFixture.h"
#include "tests/support/MainFormParts.h"
#include "tests/support/SessionBodies.h"

namespace {

// Code 12 in mode 0: the client's own join of a channel, which becomes current.
QByteArray diagnosticsJoin(const QString& channel)
{
    QByteArray p;
    AppendByte(p, 0);
    AppendStringW8(p, channel);
    AppendByte(p, 0);
    AppendByte(p, 3);
    AppendStringW8(p, QString());
    AppendStringW8(p, QStringLiteral("ann"));
    AppendDouble(p, 46000.5);
    AppendStringA16(p, QByteArray());
    QByteArray members;
    AppendWord(members, 0);
    AppendStringA24(p, members);
    return p;
}

class MainWindowSessionRun : public RunningClientTest {
protected:
    void PrepareProgramFolder() override
    {
        StartupFolders::copyFolder(folders.builtProgramFolder() + "Skins/Modern", folders.programFolder + "Skins/Modern");
    }
    void TearDown() override
    {
        testseams::SetModuleStepSeam({});
        RunningClientTest::TearDown();
    }
    // A session with the channel "main" joined and current, the main window shown and active.
    void StartSession()
    {
        Start();
        LogIn();
        peer.SendCommand(17, UserList({QStringLiteral("Tester"), QStringLiteral("ann")}));
        peer.SendCommand(33, QByteArray());
        ASSERT_TRUE(testpeer::PumpUntil([] { return !sessionPart().OutOfSession; }));
        peer.SendCommand(12, diagnosticsJoin(QStringLiteral("main")));
        ASSERT_TRUE(testpeer::PumpUntil([] { return ChanVis.GetCurrentName() == QStringLiteral("main"); }));
        fChatClient->activateWindow();
        QApplication::setActiveWindow(fChatClient);
        ASSERT_TRUE(testpeer::PumpUntil([] { return fChatClient->isActiveWindow(); }));
    }
    QStringList systemLines() const { return testpeer::SystemLines().Texts(QStringLiteral(";sys")); }
};

TEST_F(MainWindowSessionRun, AnApplicationErrorLineNamesTheMethodThatRanLast)
{
    StartSession();
    const struct {
        const char* what;
        std::function<void(TestPeer&)> run;
        int checkpoint;
    } cases[] = {
        {"the handler of server command 18", [](TestPeer& p) { p.SendCommand(18, QByteArray(4, '\0')); }, 5018},
        {"the clearing timer", [](TestPeer&) {
             QTimer& timer = shellWindowPart().ShellTimers().tmClearing;
             timer.setSingleShot(true);
             timer.start(0);
         }, 614},
        {"the main window's activation", [](TestPeer&) {
             QEvent activate(QEvent::WindowActivate);
             QApplication::sendEvent(fChatClient, &activate);
         }, 609},
        {"the main window hidden", [](TestPeer&) { fChatClient->hide(); }, 608},
        {"the main window shown", [](TestPeer&) { fChatClient->show(); }, 607},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A checkpoint no method has, so that the step is seen to record its own.
        foundationPart().TraceCheckpoint(1);
        c.run(peer);
        ASSERT_TRUE(testpeer::PumpUntil([] { return foundationPart().LastCheckpoint != 1; }, 5000));
        const QString message = QStringLiteral("fault %1").arg(++n);
        ReportUnhandledException(nullptr, message);
        const QStringList lines = systemLines().filter(message);
        ASSERT_EQ(lines.size(), 1) << systemLines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Application error (595, 592, %1, ").arg(c.checkpoint)))
            << lines[0].toStdString();
    }
    QTimer& clearing = shellWindowPart().ShellTimers().tmClearing;
    clearing.setSingleShot(false);
    clearing.start(3600000);
}

// The main form's methods in the feature folders record their checkpoints too: a fault after a
// step of the chat, the user lists, the personal messages or the composer is named by the method
// of that step, not by whatever main-window or server-command method ran before it.
TEST_F(MainWindowSessionRun, AFeatureStepNamesItsOwnMethodInAnApplicationErrorLine)
{
    StartSession();
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    QStringList dropped;
    for (const char* name : {"one.txt", "two.txt"}) {
        QFile f(files.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        dropped << f.fileName();
    }
    const struct {
        const char* what;
        std::function<void()> run;
        int checkpoint;
    } cases[] = {
        {"a key typed into the chat input", [] { QTest::keyClicks(ChanVis.CurrentInput(), QStringLiteral("x")); },
         checkpoint::ChatInputChange},
        {"two files dropped on the channel's view", [&] {
             auto* mime = new QMimeData;
             QList<QUrl> urls;
             for (const QString& path : dropped)
                 urls << QUrl::fromLocalFile(path);
             mime->setUrls(urls);
             QWidget* viewport = ChanVis.CurrentView()->viewport();
             QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime, Qt::LeftButton, {});
             QApplication::sendEvent(viewport, &enter);
             QDropEvent drop(QPointF(5, 5), Qt::CopyAction, mime, Qt::LeftButton, {});
             QApplication::sendEvent(viewport, &drop);
             delete mime;
         },
         checkpoint::ChatWindowDropFiles},
        {"the state menu opening", [] {
             emit contactsPart().pmStates->aboutToShow();
         },
         checkpoint::pmStatesPopup},
        // A switch of windows ends by telling the plug-ins.
        {"the system window's tab clicked", [] {
             const int slot = ChanVis.FindWindow(QStringLiteral(";sys"));
             ASSERT_GE(slot, 0);
             chatPart().TabClick(ChanVis.Slots[slot].TabCenter.data());
         },
         checkpoint::NotifyPlugins},
        // A conference record ends by asking whether the screen may sleep.
        {"a conference record for the channel", [this] {
             ConferenceRecordFields f;
             f.flags = 0x01 | 0x04 | 0x08;
             f.channels = {QStringLiteral("main")};
             QByteArray body;
             AppendByte(body, 0);
             peer.SendCommand(99, body + ConferenceSettingsRecord(f));
         },
         checkpoint::UpdateKeepAwake},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A checkpoint no method has, so that the step is seen to record its own.
        foundationPart().TraceCheckpoint(1);
        c.run();
        ASSERT_TRUE(testpeer::PumpUntil([] { return foundationPart().LastCheckpoint != 1; }, 5000));
        QCoreApplication::processEvents();
        const QString message = QStringLiteral("feature fault %1").arg(++n);
        ReportUnhandledException(nullptr, message);
        const QStringList lines = systemLines().filter(message);
        ASSERT_EQ(lines.size(), 1) << systemLines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Application error (595, 592, %1, ").arg(c.checkpoint)))
            << lines[0].toStdString();
    }
}

// A fault while the main window's activation gives the chat input the focus is caught and worked
// around: module 60, code 1, in the "activated" form.
TEST_F(MainWindowSessionRun, AFaultFocusingTheInputOnActivationIsReportedAsActivated)
{
    StartSession();
    testseams::SetModuleStepSeam([](ErrorModule module, int code) {
        if (module == ErrorModule::InputFocus && code == 1)
            throw std::runtime_error("focus");
    });
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(fChatClient, &activate);
    testseams::SetModuleStepSeam({});
    EXPECT_EQ(systemLines().filter(QStringLiteral("module 60")).size(), 0) << systemLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(systemLines().filter(QStringLiteral("Module 60 (1) is activated")).size(), 1)
        << systemLines().join(QLatin1Char('\n')).toStdString();
}

// Switching to a window whose input cannot take the focus (here one disabled) is no fault and
// writes nothing; a fault on the way is written as the error of module 90, code 11.
TEST_F(MainWindowSessionRun, ASwitchOfChatWindowsReportsOnlyAFault)
{
    StartSession();
    RichViewEdit* input = ChanVis.SlotAt(ChanVis.FindWindow(QStringLiteral("main")))->Input.data();
    ASSERT_NE(input, nullptr);
    input->setEnabled(false);
    ASSERT_TRUE(chatLines().SwitchChatWindow(QStringLiteral(";sys"), false));
    ASSERT_TRUE(chatLines().SwitchChatWindow(QStringLiteral("main"), false));
    ASSERT_TRUE(fChatClient->isActiveWindow());
    EXPECT_TRUE(systemLines().filter(QStringLiteral("module 90"), Qt::CaseInsensitive).isEmpty())
        << systemLines().join(QLatin1Char('\n')).toStdString();
    input->setEnabled(true);

    testseams::SetModuleStepSeam([](ErrorModule module, int code) {
        if (module == ErrorModule::MainForm && code == 11)
            throw std::runtime_error("focus");
    });
    ASSERT_TRUE(chatLines().SwitchChatWindow(QStringLiteral(";sys"), false));
    ASSERT_TRUE(chatLines().SwitchChatWindow(QStringLiteral("main"), false));
    testseams::SetModuleStepSeam({});
    EXPECT_EQ(systemLines().filter(QStringLiteral("module 90"), Qt::CaseInsensitive),
              QStringList{QStringLiteral("Error in module 90 (11)")});
}

// When a modal window of the program closes (a dialog, a message box), the tray's unread state is
// brought up to date with the chat windows', as after anything done while it was open. Here a
// window marked unread meanwhile without the tray being told.
TEST_F(MainWindowSessionRun, AModalWindowClosingBringsTheTrayUpToDate)
{
    StartSession();
    SetMessageBoxHook(nullptr);   // the real box, closed below as the user would
    const struct {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"a dialog", [] {
             QDialog dialog(fChatClient);
             QTimer::singleShot(0, &dialog, [&dialog] { dialog.accept(); });
             dialog.exec();
         }},
        {"a message box", [] {
             QTimer closer;
             QObject::connect(&closer, &QTimer::timeout, [] {
                 if (QWidget* box = QApplication::activeModalWidget())
                     box->close();
             });
             closer.start(10);
             ShowMessageBox(QStringLiteral("question"), mbIconNone, mbButtonsOK);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ChanVis.SetIndication(QStringLiteral(";sys"), 2);
        ASSERT_EQ(ChanVis.GetUnreadState(), 1);
        shellTrayPart().TrayNotifyState = 0;
        c.run();
        EXPECT_TRUE(testpeer::PumpUntil([] { return shellTrayPart().TrayNotifyState == 1; }, 3000));
        ChanVis.SetIndication(QStringLiteral(";sys"), 0);
    }
}

}  // namespace

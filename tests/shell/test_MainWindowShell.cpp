// The main window as the message hub: copy data from the notification programs over the program
// channel, restoring from the tray, closing to the tray, quitting and the teardown.
#include "client/foundation/dialogs/MessageBox.h"
#include "client/mainform/TfChatClient.h"
#include "client/mainform/hvApplication.h"
#include "client/messages/TfMessages.h"
#include "client/mainform/ShellWindowTimers.h"
#include "client/transfer/TfFilesTransfer.h"
#include "platform/ProgramChannel.h"
#include "platform/TickCount.h"
#include "platform/WindowMessages.h"
#include "tests/support/SendAndPump.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>
#include <unistd.h>
#include "client/mainform/FoundationPart.h"
#include "client/language/LanguagePart.h"
#include "client/shell/ShellSkinPart.h"
#include "client/mainform/ShellWindowPart.h"

namespace {

QByteArray u32(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

QByteArray withU24Length(const QByteArray& custom)
{
    const int n = int(custom.size());
    QByteArray out;
    out.append(char(n & 0xFF));
    out.append(char((n >> 8) & 0xFF));
    out.append(char((n >> 16) & 0xFF));
    return out + custom;
}

QByteArray nameW8(const QString& name)
{
    QByteArray out(1, char(name.size()));
    out.append(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
    return out;
}

QByteArray clicked(const QByteArray& custom) { return u32(ShellWindowPart::CD_NOTIFIER_CLICKED) + withU24Length(custom); }

class MainWindowShell : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application.ResetForTest();
        form = new TfChatClient();
        fChatClient = form;
        // The tray icon's pictures come from the graphic packs, read before the tray exists.
        form->foundationPart().ProgramFolder = testenv::programFolder();
        form->shellSkinPart().LoadGraphicPacks();
        fMessages = new TfMessages(hvLinks::OfMainForm());
        fFilesTransfer = new TfFilesTransfer(hvLinks::OfMainForm());
        ASSERT_TRUE(form->shellWindowPart().OpenProgramChannel());
    }
    void TearDown() override
    {
        SetPeerUidSourceForTest(nullptr);
        SetMessageBoxHook(nullptr);
        delete fFilesTransfer;
        delete fMessages;
        delete form;
        Application.ResetForTest();
    }
    // Sends as a notification program would, from its own thread, while this thread runs the
    // main window's events.
    bool send(const QByteArray& block, const QByteArray& token)
    {
        const bool ok = testpeer::SendCopyDataAndPump(form->shellWindowPart().ProgramChannelName, token, 0, block);
        QCoreApplication::processEvents();
        return ok;
    }
    bool send(const QByteArray& block) { return send(block, form->shellWindowPart().ProgramChannelToken); }

    TfChatClient* form = nullptr;
};

TEST_F(MainWindowShell, MessageClickShowsThePersonalMessagesWindow)
{
    ASSERT_TRUE(fMessages->isHidden());
    QByteArray custom(1, char(10));
    custom += u32(1234);
    ASSERT_TRUE(send(clicked(custom)));
    EXPECT_TRUE(fMessages->isVisible());
}

TEST_F(MainWindowShell, ChannelClickRestoresTheMainWindow)
{
    ASSERT_TRUE(form->isHidden());
    ASSERT_TRUE(send(clicked(QByteArray(1, char(11)) + nameW8(QStringLiteral("&bob")))));
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MainWindowShell, ScreenRequestClickIsTakenAndOpensNoOtherWindow)
{
    // The screen-request window itself comes with screen sharing; until then the click is taken
    // (the sender is answered) and, unlike a channel click, brings no other window up.
    ASSERT_TRUE(form->isHidden());
    ASSERT_TRUE(send(clicked(QByteArray(1, char(12)) + nameW8(QStringLiteral("Анна")))));
    // A name cut short reads as an empty name, and the click is still taken.
    QByteArray cut = QByteArray(1, char(12)) + nameW8(QStringLiteral("long name"));
    cut.chop(3);
    ASSERT_TRUE(send(clicked(cut)));
    EXPECT_TRUE(form->isHidden());
    EXPECT_TRUE(fMessages->isHidden());
    EXPECT_TRUE(fFilesTransfer->isHidden());
}

TEST_F(MainWindowShell, FilesClickShowsTheTransferWindow)
{
    ASSERT_TRUE(fFilesTransfer->isHidden());
    ASSERT_TRUE(send(clicked(QByteArray(1, char(13)))));
    EXPECT_TRUE(fFilesTransfer->isVisible());
}

TEST_F(MainWindowShell, ClicksWhileAModalWindowIsOpenAreLost)
{
    QDialog modal;
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Application.ModalWindowOpen());
    QByteArray custom(1, char(10));
    custom += u32(1);
    ASSERT_TRUE(send(clicked(custom)));
    ASSERT_TRUE(send(clicked(QByteArray(1, char(13)))));
    EXPECT_TRUE(fMessages->isHidden());
    EXPECT_TRUE(fFilesTransfer->isHidden());
    modal.hide();
}

TEST_F(MainWindowShell, UnknownKindsShortBlocksAndOtherCodesChangeNothing)
{
    for (const QByteArray& block :
         {clicked(QByteArray(1, char(14))), clicked(QByteArray()), QByteArray("\xC9\x3C"),
          u32(ShellWindowPart::CD_NOTIFIER_STARTED) + withU24Length("no such notifier") + u32(7),
          u32(ShellWindowPart::CD_NOTIFIER_CLOSED) + withU24Length("no such notifier"), u32(0x12345678)}) {
        ASSERT_TRUE(send(block));
    }
    EXPECT_TRUE(form->isHidden());
    EXPECT_TRUE(fMessages->isHidden());
    EXPECT_TRUE(fFilesTransfer->isHidden());
}

TEST_F(MainWindowShell, ForeignUserAndWrongTokenAreRefused)
{
    const QByteArray block = clicked(QByteArray(1, char(11)) + nameW8(QStringLiteral("main")));
    EXPECT_FALSE(send(block, NewProgramChannelToken()));
    SetPeerUidSourceForTest([](qintptr) { return uid_t(getuid() + 1000); });
    EXPECT_FALSE(send(block));
    SetPeerUidSourceForTest(nullptr);
    EXPECT_TRUE(form->isHidden());
    EXPECT_EQ(form->shellWindowPart().ProgramChannel()->RefusedCount(), 2);
    EXPECT_TRUE(send(block));
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MainWindowShell, SecondInstanceRestoresTheWindow)
{
    form->show();
    form->hide();
    ASSERT_TRUE(PostMessage(form, ShellWindowPart::WM_RESTORE_INSTANCE));
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    TMessage power;
    power.Msg = ShellWindowPart::WM_POWERBROADCAST;
    power.Result = 9;
    form->WndProc(power);
    EXPECT_EQ(power.Result, 0);
}

TEST_F(MainWindowShell, ClosingHidesAndOnlyQuittingCloses)
{
    form->show();
    EXPECT_FALSE(form->close());
    // Closing hides into the tray; without a tray the window is minimised so it stays reachable.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        EXPECT_TRUE(form->isHidden());
    } else {
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(form->isMinimized());
    }
    EXPECT_FALSE(Application.Terminated());

    // The exit button asks first; No leaves everything running.
    QList<sShownMessageBox> boxes;
    SetMessageBoxHook([&](const sShownMessageBox& b) {
        boxes.append(b);
        return mbResultNo;
    });
    form->show();
    form->foundationPart().QuitProgram(true);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].buttons, mbButtonsYesNo);
    EXPECT_EQ(boxes[0].icon, mbIconNone);
    EXPECT_FALSE(form->foundationPart().Quitting);
    EXPECT_TRUE(form->isVisible());

    // The tray menu's exit item quits without asking. The close records its last point (1724)
    // before the window goes; hiding it then is a step of its own, with its own number.
    struct AtHide : QObject {
        TfChatClient* form = nullptr;
        int checkpoint = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Hide)
                checkpoint = form->foundationPart().LastCheckpoint;
            return false;
        }
    } atHide;
    atHide.form = form;
    form->installEventFilter(&atHide);
    form->foundationPart().Close1Click();
    form->removeEventFilter(&atHide);
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_TRUE(form->foundationPart().Quitting);
    EXPECT_TRUE(form->isHidden());
    EXPECT_TRUE(Application.Terminated());
    EXPECT_EQ(atHide.checkpoint, 1724);
    EXPECT_EQ(form->foundationPart().LastCheckpoint, 608) << "the hiding, last";
}

// The program restored from the taskbar brings a minimised personal-messages window back with it;
// a messages window that is not shown stays hidden, and a window that only changes its other states
// restores nothing.
TEST_F(MainWindowShell, RestoringTheProgramRestoresTheMinimisedMessagesWindow)
{
    form->show();
    fMessages->show();
    fMessages->showMinimized();
    form->showMaximized();
    ASSERT_TRUE(fMessages->isMinimized());
    EXPECT_TRUE(fMessages->isMinimized()) << "no restore without a minimised program";
    form->showMinimized();
    ASSERT_TRUE(form->isMinimized());
    form->showNormal();
    EXPECT_FALSE(form->isMinimized());
    EXPECT_TRUE(fMessages->isVisible());
    EXPECT_FALSE(fMessages->isMinimized());
    EXPECT_EQ(form->foundationPart().LastCheckpoint, 611);

    fMessages->showMinimized();
    fMessages->hide();
    form->showMinimized();
    form->showNormal();
    EXPECT_TRUE(fMessages->isHidden());
}

TEST_F(MainWindowShell, TrayIconExistsWithoutAShownWindowAndItsExitItemQuits)
{
    // The exit item's text is line 22 of the language file's Buttons section.
    QByteArray lng = QByteArray(30, '=') + "Buttons=====\r\n";
    for (int i = 0; i < 22; ++i)
        lng += "b" + QByteArray::number(i) + "\r\n";
    lng += "Quit now\r\n";
    form->languagePart().LanguageFile.LoadFromBytes(lng);
    form->foundationPart().CreateTrayIcons();
    ASSERT_NE(form->shellWindowPart().MainTrayIcon, nullptr);
    EXPECT_TRUE(form->isHidden());
    form->shellWindowPart().RestoreFromTray();
    EXPECT_TRUE(form->isVisible());

    ASSERT_NE(form->shellWindowPart().MainTrayIcon->contextMenu(), nullptr);
    QAction* close1 = form->shellWindowPart().MainTrayIcon->contextMenu()->findChild<QAction*>(QStringLiteral("Close1"));
    if (!close1) {
        for (QAction* a : form->shellWindowPart().MainTrayIcon->contextMenu()->actions())
            if (a->objectName() == QLatin1String("Close1"))
                close1 = a;
    }
    ASSERT_NE(close1, nullptr);
    EXPECT_EQ(close1->text(), QStringLiteral("Quit now")) << "the text comes from the language file";
    close1->trigger();
    EXPECT_TRUE(form->foundationPart().Quitting);
    EXPECT_TRUE(form->isHidden());
    EXPECT_TRUE(Application.Terminated());
}

TEST_F(MainWindowShell, TeardownClosesTheChannelShimAndTray)
{
    form->foundationPart().CreateTrayIcons();
    const QString socket = form->shellWindowPart().ProgramChannel()->SocketPath();
    ASSERT_TRUE(QFileInfo::exists(socket));
    form->shellWindowPart().FormDestroy();
    EXPECT_EQ(form->shellWindowPart().ProgramChannel(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(socket));
    EXPECT_EQ(form->shellWindowPart().MainTrayIcon, nullptr);
    EXPECT_EQ(form->foundationPart().ShimGetMBN, nullptr);
    // A second teardown (the destructor's) does nothing more.
    form->shellWindowPart().FormDestroy();
}

TEST_F(MainWindowShell, UpdateCheckWaitsThreeSecondsThenEveryFiveHours)
{
    uint32_t now = 0xFFFFF000u;  // wraps during the test
    SetTickCountSource([&] { return now; });
    form->shellWindowPart().StartUpdateCheckTimer();
    QTimer& timer = form->shellWindowPart().ShellTimers().tmCheckForUpdates;
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 1000);
    now += 3000;
    form->shellWindowPart().tmCheckForUpdatesTimer();
    EXPECT_EQ(timer.interval(), 1000);
    now += 1;
    form->shellWindowPart().tmCheckForUpdatesTimer();
    EXPECT_EQ(timer.interval(), 18000000);
    EXPECT_TRUE(timer.isActive());
    SetTickCountSource(nullptr);
}

TEST_F(MainWindowShell, TrayPopupClickBringsTheWindowBack)
{
    form->shellWindowPart().TrayPopupTargetWindow = QStringLiteral("main");
    form->shellWindowPart().ShellTimers().tmTrayPopupMessageClick.start();
    QElapsedTimer t;
    t.start();
    while (form->isHidden() && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->shellWindowPart().ShellTimers().tmTrayPopupMessageClick.isActive());
}

}  // namespace

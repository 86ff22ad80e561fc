// The main window in a real run: the real start-up, the connection to the test peer and the
// window shown as the program entry shows it. Its placement (first show, moves, resizes, the next
// start), its tray tip and icon across a session and the own administrator rights.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QLineEdit>
#include <QSystemTrayIcon>
#include <QtTest/QTest>

#include "client/accounts/TfAuthorisation.h"
#include "client/accounts/hvAccounts.h"
#include "client/shell/TfFirstStart.h"
#include "client/mainform/FormCreation.h"
#include "client/mainform/ProgramEntry.h"
#include "client/mainform/TfChatClient.h"
#include "client/mainform/hvApplication.h"
#include "client/foundation/text/WindowPlacement.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/protocol/hvCryptClient.h"
#include "client/shell/WindowPositions.h"
#include "platform/SingleInstance.h"
#include "tests/mainform/StartupTestSupport.h"
#include "tests/shell/RunningClientFixture.h"
#include "tests/support/TestPeer.h"
#include "client/mainform/FoundationPart.h"
#include "client/protocol/SessionPart.h"
#include "client/mainform/ShellWindowPart.h"
#include "client/shell/ShellSkinPart.h"
#include "client/shell/SkinSurface.h"
#include "client/admin/AdminPart.h"
#include "tests/support/MainFormParts.h"

namespace {

QImage trayPicture()
{
    return shellWindowPart().MainTrayIcon->icon().pixmap(QSize(32, 32)).toImage();
}

class MainWindowRun : public RunningClientTest {
protected:
    QString positionsFile() const { return foundationPart().DataFolder + QStringLiteral("Config/Windows.hvpos"); }
    TRect savedMainRect() const
    {
        QFile f(positionsFile());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        sWindowPlace places[kWindowPlaceSlots + 1];
        ParseWindowPositions(f.readAll(), places);
        const sWindowPlace& p = places[wpMainWindow];
        return TRect{p.Left, p.Top, p.Right, p.Bottom};
    }
    // A first run writes the folders; the record of the main window then names that place.
    void saveMainPlaceForTheNextStart(int left, int top, int width, int height)
    {
        Start();
        const QString file = positionsFile();
        Stop();
        sWindowPlace places[kWindowPlaceSlots + 1];
        places[wpMainWindow].Left = left;
        places[wpMainWindow].Top = top;
        places[wpMainWindow].Right = left + width;
        places[wpMainWindow].Bottom = top + height;
        folders.writeFile(file, BuildWindowPositions(places));
        peer.ClearFrames();
    }
};

TEST_F(MainWindowRun, TheStartBuildsNoOtherWindowAndTheLogInOnlyTheLoginDialog)
{
    // What the user does not open is not built: the start shows the main window alone, and a
    // new user's log-in needs only the login dialog.
    auto built = [] {
        QStringList names;
        for (QWidget* w : CreatedForms())
            names << QString::fromLatin1(w->metaObject()->className());
        return names;
    };
    Start();
    QCoreApplication::processEvents();
    EXPECT_EQ(built(), QStringList()) << built().join(' ').toStdString();
    LogIn();
    QCoreApplication::processEvents();
    EXPECT_EQ(built(), QStringList{"TfAuthorisation"}) << built().join(' ').toStdString();
}

TEST_F(MainWindowRun, FirstShowIsCentredThenMovesAreSavedAndTheNextStartRestoresThem)
{
    Start();
    const double scale = foundationPart().ScreenScale;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect first = fChatClient->geometry();
    EXPECT_EQ(first.size(), QSize(int(770 * scale), int(470 * scale))) << "not the whole screen";
    EXPECT_EQ(first.center().x() / 2, area.center().x() / 2) << "centred";
    EXPECT_EQ(first.center().y() / 2, area.center().y() / 2) << "centred";
    EXPECT_TRUE(WindowPlaces[wpMainWindow].Placed);

    // The user moves and resizes it: the records follow and the file is written once things
    // have been quiet for a moment.
    fChatClient->move(first.left() - 5, first.top() - 7);
    fChatClient->resize(first.width() - 40, first.height() - 30);
    const QRect moved = fChatClient->geometry();
    ASSERT_TRUE(testpeer::PumpUntil([this] { return QFile::exists(positionsFile()); }, 15000))
        << "Windows.hvpos written in a real run";
    EXPECT_EQ(savedMainRect(), RectFromQRect(moved));

    // The next start places the window where it was left.
    Stop();
    peer.ClearFrames();
    Start();
    EXPECT_EQ(fChatClient->geometry(), moved);
}

// The skin lays the window out once, at the size its first placement gives it: before it shows,
// the inside already has that size, and showing it moves and resizes nothing inside. Checked for
// a new window and for one with a saved place of another size.
TEST_F(MainWindowRun, TheWindowIsLaidOutAtItsPlacedSizeBeforeItShows)
{
    // What the skin's layout has placed: the pieces and views right on the window's surface that
    // were given a size (a widget never sized takes its own when it first shows).
    auto insideGeometries = [] {
        QList<QRect> all;
        for (const QWidget* w : shellSkinPart().MainSurface->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->testAttribute(Qt::WA_Resized))
                all.append(w->geometry());
        return all;
    };
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "a saved place" : "a new window");
        if (saved)
            saveMainPlaceForTheNextStart(40, 30, 690, 520);
        StartWithoutPostSteps();
        RunPostStartSteps();
        const QSize placed = saved ? QSize(690, 520) : QSize(int(770 * foundationPart().ScreenScale), int(470 * foundationPart().ScreenScale));
        ASSERT_FALSE(fChatClient->isVisible());
        EXPECT_EQ(fChatClient->size(), placed);
        EXPECT_EQ(shellSkinPart().MainSurface->size(), placed) << "the inside has the size before the window shows";
        const QList<QRect> before = insideGeometries();
        fChatClient->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(shellSkinPart().MainSurface->size(), placed);
        EXPECT_EQ(insideGeometries(), before) << "showing the window laid it out again";
        Stop();
        peer.ClearFrames();
    }
}

TEST_F(MainWindowRun, SavedPlaceOutsideTheScreenIsBroughtBackOnTheFirstShow)
{
    // A place far off the screen.
    saveMainPlaceForTheNextStart(50000, 40000, 600, 400);
    Start();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(fChatClient->geometry().size(), QSize(600, 400));
    EXPECT_TRUE(area.contains(fChatClient->geometry())) << "fitted into the work area";
}

TEST_F(MainWindowRun, TrayTipAndIconFollowTheSession)
{
    Start();
    ASSERT_NE(shellWindowPart().MainTrayIcon, nullptr);
    const QString product = QStringLiteral("Halvenor 5.92a");
    const QImage offline = trayPicture();
    LogIn();
    peer.SendCommand(33, QByteArray());
    ASSERT_TRUE(testpeer::PumpUntil([] { return !sessionPart().OutOfSession; }));
    EXPECT_EQ(shellWindowPart().MainTrayIcon->toolTip(), product + " (" + peer.Address() + ")");
    EXPECT_FALSE(sessionPart().TrayOffline);
    const QImage online = trayPicture();
    EXPECT_NE(online, offline) << "the icon leaves the offline look";

    peer.DropClient();
    ASSERT_TRUE(testpeer::PumpUntil([] { return sessionPart().OutOfSession; }));
    EXPECT_EQ(shellWindowPart().MainTrayIcon->toolTip(), product);
    EXPECT_TRUE(sessionPart().TrayOffline);
    EXPECT_EQ(trayPicture(), offline) << "back to the offline look";
}

// The started program's main window, closed as the user closes it, comes back with a click on
// its tray icon, in front and with its skin; the next click puts it away again.
TEST_F(MainWindowRun, TheClosedWindowComesBackWithAClickOnTheTrayIcon)
{
    Start();
    LogIn();
    ASSERT_NE(shellWindowPart().MainTrayIcon, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fChatClient)) << "the window never showed";
    const QSize shown = fChatClient->size();
    fChatClient->close();
    ASSERT_TRUE(fChatClient->isHidden() || fChatClient->isMinimized());
    ASSERT_FALSE(foundationPart().Quitting) << "closing only puts the window away";
    emit shellWindowPart().MainTrayIcon->activated(QSystemTrayIcon::Trigger);
    ASSERT_TRUE(QTest::qWaitForWindowActive(fChatClient)) << "the window did not come back to the front";
    EXPECT_FALSE(fChatClient->isMinimized());
    EXPECT_EQ(fChatClient->size(), shown);
    emit shellWindowPart().MainTrayIcon->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(fChatClient->isHidden() || fChatClient->isMinimized());
}

TEST_F(MainWindowRun, OwnAdministratorRightsAreStoredAndClearedByTheNextLogin)
{
    Start();
    LogIn();
    QByteArray rights;
    AppendWord(rights, 0x0220);
    AppendStringA16(rights, PackStringListW8({QStringLiteral("#one"), QStringLiteral("#two")}));
    AppendU24(rights, 2048);
    peer.SendCommand(39, rights);
    ASSERT_TRUE(testpeer::PumpUntil([] { return Accounts.Rights == 0x0220; }));
    ASSERT_TRUE(Accounts.ChannelRights);
    EXPECT_EQ(*Accounts.ChannelRights, (QStringList{"#one", "#two"}));
    EXPECT_TRUE(Accounts.CanManageChannel(QStringLiteral("#two")));
    EXPECT_FALSE(Accounts.CanManageChannel(QStringLiteral("#three")));
    EXPECT_EQ(adminPart().AccountsListSize, 2048);

    // The next "login accepted" starts without rights until the server sends them again.
    peer.SendCommand(26, RunningLoginAccepted());
    ASSERT_TRUE(testpeer::PumpUntil([] { return Accounts.Rights == 0; }));
    EXPECT_TRUE(Accounts.ChannelRights->isEmpty());
    EXPECT_FALSE(Accounts.CanManageChannel(QStringLiteral("#two")));
}

}  // namespace

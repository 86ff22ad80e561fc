// Desktop sharing between two real clients, each its own process on a virtual display of its own,
// through the test server: ben shares his screen, ann asks from her user menu and watches; her
// picture is ben's screen within JPEG error; her viewer's toolbar stands in front of it and works
// while she has control; she clicks into a text box on ben's screen and types into it; clipboard
// text goes both ways once each, never echoed back; ben ends the sharing while ann holds Shift,
// Shift is let go on ben's display, and ann closes her viewer with the toolbar's close button.
//
// Screenshots of the viewer, the request window and the sharer's screen with the request's
// notifier are kept in the folder HALVENOR_E2E_SHOTS names, when it is set.
#include <gtest/gtest.h>

#include <QHash>
#include <QTemporaryDir>

#include "client/foundation/wire/hvDataGet.h"
#include "client/media/ScreenSharingWire.h"
#include "tests/support/E2eMediaRun.h"
#include "tests/support/FakeScreenSaver.h"
#include "tests/support/TestPeer.h"
#include "tests/support/TestServer.h"
#include "tests/support/VirtualDisplay.h"

using e2emedia::ClientRun;

namespace {


double number(const QString& text, int index)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(index).toDouble();
}

}  // namespace

TEST(ScreenSharingBetweenClients, AnnWatchesAndControlsBensScreenAndTheClipboardGoesBothWays)
{
    testx11::VirtualDisplay benScreen, annScreen;
    // ann's screen is wider than ben's: his picture fills her screen's height, from its top edge,
    // where her viewer's toolbar stands.
    if (!benScreen.Start(QSize(1024, 768)) || !annScreen.Start(QSize(1440, 900)))
        GTEST_SKIP() << "no Xvfb";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TestServer server;
    ASSERT_TRUE(server.Listen());
    // The clipboard messages (packet 197 sub-kind 7) each user's client sent.
    QHash<QString, int> clipboardMessages;
    server.OnCommand = [&](ServerSession&, const ServerCommand& command) {
        if (command.command == 197 && !command.payload.isEmpty() && quint8(command.payload[0]) == screenwire::SubClipboard)
            ++clipboardMessages[command.login];
    };
    ClientRun ann, ben;
    ASSERT_TRUE(e2emedia::PrepareClient(ann, dir.path(), QStringLiteral("ann")));
    ASSERT_TRUE(e2emedia::PrepareClient(ben, dir.path(), QStringLiteral("ben")));
    const QString shots = qEnvironmentVariableIsSet("HALVENOR_E2E_SHOTS") ? qEnvironmentVariable("HALVENOR_E2E_SHOTS")
                                                                         : dir.path() + QStringLiteral("/shots");
    const QStringList box = {QStringLiteral("60"), QStringLiteral("200"), QStringLiteral("360"), QStringLiteral("48")};
    const QString typed = QStringLiteral("hello");
    ben.display = benScreen.Name();
    ann.display = annScreen.Name();
    e2emedia::StartClient(ben, server.Address(), ann.name, QStringList{QStringLiteral("share")} + box + QStringList{typed, shots});
    e2emedia::StartClient(ann, server.Address(), ben.name,
                          QStringList{QStringLiteral("watch"), benScreen.Name()} + box + QStringList{typed, shots});
    ASSERT_TRUE(e2emedia::WaitEnded({&ann, &ben}, 170000)) << e2emedia::BothOutputs(ann, ben);
    ASSERT_TRUE(e2emedia::EndedClean(ann) && e2emedia::EndedClean(ben)) << e2emedia::BothOutputs(ann, ben);

    // The picture: ben's whole screen at its size, within JPEG error.
    const QString view = e2emedia::LineAfter(ann, QStringLiteral("view "));
    ASSERT_FALSE(view.isNull()) << e2emedia::BothOutputs(ann, ben);
    EXPECT_TRUE(view.startsWith(QStringLiteral("1024x768 "))) << view.toStdString();
    EXPECT_LT(number(view, 3), 2.0) << view.toStdString();
    EXPECT_LT(number(view, 6), 24.0) << view.toStdString();

    // The viewer's toolbar stood in front of the picture and worked while ann had control, and
    // its close button closed the viewer at the end.
    EXPECT_TRUE(e2emedia::Said(ann, QStringLiteral("the toolbar works under control"))) << e2emedia::BothOutputs(ann, ben);
    EXPECT_TRUE(e2emedia::Said(ann, QStringLiteral("closed with the toolbar's close button"))) << e2emedia::BothOutputs(ann, ben);

    // Input: the click and the typing landed in ben's box.
    EXPECT_TRUE(e2emedia::Said(ben, QStringLiteral("clicked into the box"))) << e2emedia::BothOutputs(ann, ben);
    EXPECT_EQ(e2emedia::LineAfter(ben, QStringLiteral("typed into the box:")), typed);

    // Clipboard both ways: ann's text at ben, ben's at ann; ann sent hers once more when control
    // was granted (an empty one), and neither side echoed what it received.
    EXPECT_EQ(e2emedia::LineAfter(ben, QStringLiteral("clipboard from the partner:")), QStringLiteral("ann copied this"));
    EXPECT_EQ(e2emedia::LineAfter(ann, QStringLiteral("clipboard from the partner:")), QStringLiteral("ben copied this"));
    EXPECT_EQ(clipboardMessages.value(QStringLiteral("ann")), 2);
    EXPECT_EQ(clipboardMessages.value(QStringLiteral("ben")), 1);

    // The end: ann held Shift on ben's computer; ben's end let it go, and ann saw the end.
    EXPECT_TRUE(e2emedia::Said(ben, QStringLiteral("the partner holds Shift")));
    EXPECT_TRUE(e2emedia::Said(ben, QStringLiteral("held keys released")));
    EXPECT_FALSE(e2emedia::LineAfter(ann, QStringLiteral("sharing ended:")).isNull());
}

// Access by password and the viewer's end: ben lets in whoever knows his password, to watch only;
// ann's wrong password is refused, the right one lets her watch without control, and her closing
// the viewer ends the sharing on ben's side, where nothing of the request stays.
TEST(ScreenSharingBetweenClients, TheRightPasswordLetsAnnWatchAndHerCloseEndsTheSharing)
{
    testx11::VirtualDisplay benScreen, annScreen;
    if (!benScreen.Start(QSize(800, 600)) || !annScreen.Start(QSize(1024, 768)))
        GTEST_SKIP() << "no Xvfb";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TestServer server;
    ASSERT_TRUE(server.Listen());
    // The states ben sent to ann (packet 197 sub-kind 4), in order.
    QList<int> states;
    server.OnCommand = [&](ServerSession&, const ServerCommand& command) {
        if (command.command != 197 || command.login != QStringLiteral("ben"))
            return;
        hvDataGet data;
        data.SetData(command.payload);
        if (data.ReadByte() != screenwire::SubState)
            return;
        data.ReadStringW8();
        states << data.ReadByte();
    };
    ClientRun ann, ben;
    ASSERT_TRUE(e2emedia::PrepareClient(ann, dir.path(), QStringLiteral("ann")));
    ASSERT_TRUE(e2emedia::PrepareClient(ben, dir.path(), QStringLiteral("ben")));
    const QString shots = qEnvironmentVariableIsSet("HALVENOR_E2E_SHOTS") ? qEnvironmentVariable("HALVENOR_E2E_SHOTS")
                                                                         : dir.path() + QStringLiteral("/shots");
    ben.display = benScreen.Name();
    ann.display = annScreen.Name();
    e2emedia::StartClient(ben, server.Address(), ann.name, {QStringLiteral("share-password"), QStringLiteral("tulip")});
    e2emedia::StartClient(ann, server.Address(), ben.name,
                          {QStringLiteral("watch-password"), QStringLiteral("tulips"), QStringLiteral("tulip"), shots});
    ASSERT_TRUE(e2emedia::WaitEnded({&ann, &ben}, 170000)) << e2emedia::BothOutputs(ann, ben);
    ASSERT_TRUE(e2emedia::EndedClean(ann) && e2emedia::EndedClean(ben)) << e2emedia::BothOutputs(ann, ben);

    EXPECT_TRUE(e2emedia::Said(ann, QStringLiteral("asked for a password")));
    EXPECT_TRUE(e2emedia::Said(ann, QStringLiteral("wrong password refused")));
    EXPECT_TRUE(e2emedia::Said(ann, QStringLiteral("watching: control 0")));
    EXPECT_TRUE(e2emedia::Said(ben, QStringLiteral("the partner watches: control 0")));
    EXPECT_TRUE(e2emedia::Said(ann, QStringLiteral("viewer closed")));
    EXPECT_TRUE(e2emedia::Said(ben, QStringLiteral("the partner's close removed the request")));
    EXPECT_TRUE(e2emedia::Said(ben, QStringLiteral("the request's notifier is gone")));
    // A password asked for, one wrong, accepted; closing the request after the viewer left
    // sends the end as well.
    EXPECT_EQ(states, (QList<int>{4, 5, 1, 0})) << e2emedia::BothOutputs(ann, ben);
}

// ben's desktop is a Wayland session whose desktop portal the test plays (a stand-in on a private
// bus), and ben answers ann's request with control. While the desktop's dialog is open nothing
// reaches ann: no control, no acceptance. Once the dialog is answered she gets control and then
// the picture; when it is cancelled she is refused, as by ben's own refusal, and never had
// control.
TEST(ScreenSharingBetweenClients, OnAWaylandDesktopAnnHearsNothingUntilBensDesktopDialogIsAnswered)
{
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "the dialog cancelled" : "the dialog answered");
        testx11::VirtualDisplay benScreen, annScreen;
        if (!benScreen.Start(QSize(800, 600)) || !annScreen.Start(QSize(1024, 768)))
            GTEST_SKIP() << "no Xvfb";
        FakeScreenSaver desktop;
        if (!desktop.Start(false) || !desktop.ServePortal())
            GTEST_SKIP() << "no dbus-daemon";
        desktop.portal.holdAt = QStringLiteral("Start");
        if (cancel) {
            desktop.portal.cancelAt = QStringLiteral("Start");
            desktop.portal.castAnswer = 1;
        }
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        TestServer server;
        ASSERT_TRUE(server.Listen());
        // The states ben sent to ann (packet 197 sub-kind 4), in order.
        QList<int> states;
        server.OnCommand = [&](ServerSession&, const ServerCommand& command) {
            if (command.command != 197 || command.login != QStringLiteral("ben"))
                return;
            hvDataGet data;
            data.SetData(command.payload);
            if (data.ReadByte() != screenwire::SubState)
                return;
            data.ReadStringW8();
            states << data.ReadByte();
        };
        ClientRun ann, ben;
        ASSERT_TRUE(e2emedia::PrepareClient(ann, dir.path(), QStringLiteral("ann")));
        ASSERT_TRUE(e2emedia::PrepareClient(ben, dir.path(), QStringLiteral("ben")));
        ben.display = benScreen.Name();
        ann.display = annScreen.Name();
        ben.environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-halvenor-stand-in"));
        ben.environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), desktop.Address());
        e2emedia::StartClient(ben, server.Address(), ann.name, {QStringLiteral("share-portal")});
        e2emedia::StartClient(ann, server.Address(), ben.name, {QStringLiteral("watch-portal")});

        // The desktop's dialog is open.
        testpeer::PumpUntil([&] {
            return desktop.portal.Holding() || ann.process.state() == QProcess::NotRunning
                   || ben.process.state() == QProcess::NotRunning;
        }, 120000);
        if (!desktop.portal.Holding()) {
            e2emedia::WaitEnded({&ann, &ben}, 1000);
            FAIL() << "the desktop was never asked\n" << e2emedia::BothOutputs(ann, ben);
        }
        EXPECT_TRUE(e2emedia::Said(ben, QStringLiteral("capture: portal"))) << e2emedia::BothOutputs(ann, ben);
        EXPECT_FALSE(testpeer::PumpUntil([&] { return !states.isEmpty(); }, 1500))
            << "sent while the desktop's dialog was open: " << testing::PrintToString(states);
        desktop.portal.AnswerHeld();

        ASSERT_TRUE(e2emedia::WaitEnded({&ann, &ben}, 120000)) << e2emedia::BothOutputs(ann, ben);
        ASSERT_TRUE(e2emedia::EndedClean(ann) && e2emedia::EndedClean(ben)) << e2emedia::BothOutputs(ann, ben);
        if (cancel) {
            // The refusal, and never control (ben's program sends the end again as it closes).
            EXPECT_EQ(states.value(0, -1), screenwire::StateEnded) << e2emedia::BothOutputs(ann, ben);
            EXPECT_FALSE(states.contains(screenwire::StateControlGranted)) << testing::PrintToString(states);
            EXPECT_FALSE(states.contains(screenwire::StateAccepted)) << testing::PrintToString(states);
            EXPECT_FALSE(e2emedia::LineAfter(ann, QStringLiteral("refused: ")).isNull()) << e2emedia::BothOutputs(ann, ben);
        } else {
            ASSERT_GE(states.size(), 2) << e2emedia::BothOutputs(ann, ben);
            EXPECT_EQ(states.mid(0, 2), (QList<int>{screenwire::StateControlGranted, screenwire::StateAccepted}));
            EXPECT_TRUE(e2emedia::Said(ann, QStringLiteral("watching with control"))) << e2emedia::BothOutputs(ann, ben);
        }
        EXPECT_TRUE(e2emedia::Said(ann, QStringLiteral("viewer closed")));
        EXPECT_TRUE(e2emedia::Said(ben, QStringLiteral("the partner closed his viewer")));
    }
}

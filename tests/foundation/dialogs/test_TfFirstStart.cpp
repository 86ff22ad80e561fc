// The first-start dialog: address and proxy rules, what OK stores, and closing without OK.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <QEnterEvent>
#include <QToolTip>
#include "tests/support/TestPeer.h"

#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/text/NameRules.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/mainform/TfChatClient.h"
#include "client/mainform/hvApplication.h"
#include "platform/IniFile.h"
#include "client/shell/TfFirstStart.h"
#include "tests/support/TestEnvironment.h"
#include "client/mainform/FoundationPart.h"
#include "client/language/LanguagePart.h"
#include "client/shell/ShellSettingsPart.h"

namespace {

// Drives a real TfFirstStart on top of a TfChatClient whose data folder is a fresh temporary one.
// The tests type and click as a user would, then look at how the dialog ended (FirstStartAccepted,
// Application), what sNetworkSettings holds and whether Network.ini was written. The client is
// made and put in fChatClient before the dialog, and teardown goes the other way round. A message
// box hook collects warnings in boxes, so a refusal does not wait for a click. Further tests check
// the hint's timing, the layout and, without the fixture, the wrapping of hint text.
class FirstStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Ends in a slash, because file paths are made by plain joining: root +
        // "Config/Network.ini".
        root = dir.path() + QLatin1Char('/');
        QDir().mkpath(root + "Config");
        client = new TfChatClient();
        fChatClient = client;
        client->foundationPart().DataFolder = root;
        fFirstStart = new TfFirstStart(hvLinks::OfMainForm());
        // Application and FirstStartAccepted are global and outlive a test; the Escape test, for
        // one, leaves the program marked as terminated.
        Application.ResetForTest();
        FirstStartAccepted = false;
        SetMessageBoxHook([this](const sShownMessageBox& box) {
            boxes << box.text;
            return mbResultOK;
        });
    }
    void TearDown() override {
        // The hook captured this fixture, so it has to go before the fixture does.
        SetMessageBoxHook(nullptr);
        Application.ResetForTest();
        // The dialog goes first, while the client it was built on still exists.
        delete fFirstStart;
        fChatClient = nullptr;
        delete client;
        FirstStartAccepted = false;
    }
    // A check box reacts to clicks on its indicator and text, not on the empty rest of its width.
    static void clickBox(QCheckBox* box) {
        // The indicator sits at the right edge in a right-to-left layout. For a box 200 pixels
        // wide the click lands at x = 6, or at x = 194 when mirrored.
        const bool rightToLeft = box->layoutDirection() == Qt::RightToLeft;
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(rightToLeft ? box->width() - 6 : 6, box->height() / 2));
    }
    // Sends the text key by key, so that the field's reaction to each change runs as it does for a
    // user. An empty text leaves the field just cleared.
    void typeAddress(const QString& text) {
        fFirstStart->eAddress->clear();
        QTest::keyClicks(fFirstStart->eAddress, text);
    }

    QTemporaryDir dir;
    QString root;
    TfChatClient* client = nullptr;
    QStringList boxes;
};

TEST_F(FirstStartTest, AddressRules) {
    struct Case { const char* text; bool ok; };
    // The edges of the rule: ports 1 and 65535 pass, 0 and 65536 do not. A colon must be followed
    // by digits alone, so "server1:", "server1:8x" and a second colon turn OK off. The part before
    // the colon may be empty, as ":80" shows.
    const Case cases[] = {{"server1", true},   {"server1:65535", true}, {"server1:1", true},
                          {"server1:0", false}, {"server1:65536", false}, {"server1:", false},
                          {"server1:80:1", false}, {"server1:8x", false}, {"", false}, {":80", true}};
    for (const Case& c : cases) {
        typeAddress(QString::fromLatin1(c.text));
        EXPECT_EQ(fFirstStart->btOK->isEnabled(), c.ok) << c.text;
    }
}

// The address hint waits until the mouse has rested on the address field for the hint's delay;
// leaving the field before then shows none.
TEST_F(FirstStartTest, TheAddressHintComesAfterItsDelay) {
    QFile lng(testenv::sourceDir() + QStringLiteral("data/Languages/English.lng"));
    ASSERT_TRUE(lng.open(QIODevice::ReadOnly));
    client->languagePart().LanguageFile.LoadFromBytes(lng.readAll());
    fFirstStart->ApplyLanguage();
    // Guards the test itself: with no hint text, Qt would have no tooltip to show and the wait
    // below would only time out.
    ASSERT_FALSE(fFirstStart->bhServerAddressText.isEmpty());
    fFirstStart->show();
    const QPoint inside(5, 5);
    auto enter = [&] {
        // The event is made by hand with its local, window and global positions, so the test does
        // not depend on where the real mouse is.
        QEnterEvent e(inside, fFirstStart->eAddress->mapTo(fFirstStart, inside), fFirstStart->eAddress->mapToGlobal(inside));
        QCoreApplication::sendEvent(fFirstStart->eAddress, &e);
    };
    auto leave = [&] {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(fFirstStart->eAddress, &e);
    };
    enter();
    // No event loop has run since the enter event, so a tooltip seen here could only have been
    // shown directly by the handler.
    EXPECT_FALSE(QToolTip::isVisible()) << "shown at once";
    ASSERT_TRUE(testpeer::PumpUntil([] { return QToolTip::isVisible(); }, 5000));
    EXPECT_EQ(QToolTip::text(), fFirstStart->bhServerAddressText);
    leave();
    // The first tooltip must be gone before the second half, which would otherwise take it for a
    // new one.
    ASSERT_TRUE(testpeer::PumpUntil([] { return !QToolTip::isVisible(); }, 5000));

    enter();
    leave();
    // Runs the event loop, so that a timer the leave event had failed to stop would get its chance
    // to fire.
    testpeer::PumpFor(500);
    EXPECT_FALSE(QToolTip::isVisible()) << "shown though the mouse left before the delay";
}

TEST_F(FirstStartTest, SpacesAreRemovedAndCaretKept) {
    typeAddress(QStringLiteral("chat.example"));
    // The caret stands between "chat" and the dot. The typed space moves it from 4 to 5, and it
    // stays at 5 once the space is taken out, so it ends up behind the dot.
    fFirstStart->eAddress->setCursorPosition(4);
    QTest::keyClicks(fFirstStart->eAddress, QStringLiteral(" "));
    EXPECT_EQ(fFirstStart->eAddress->text(), QStringLiteral("chat.example"));
    EXPECT_EQ(fFirstStart->eAddress->cursorPosition(), 5);
}

TEST_F(FirstStartTest, OkStoresBothCopiesAndWritesNetworkIni) {
    fFirstStart->show();
    typeAddress(QStringLiteral("chat.example:3000"));
    clickBox(fFirstStart->cbProxyEnabled);
    EXPECT_TRUE(fFirstStart->gbProxySetup->isVisibleTo(fFirstStart));
    // Blanks surround both this address and the login below, but only the address is expected to
    // lose them.
    fFirstStart->eProxyAddress->setText(QStringLiteral(" proxy.example "));
    fFirstStart->seProxyPort->setValue(1080);
    clickBox(fFirstStart->cbProxyAuthentication);
    EXPECT_TRUE(fFirstStart->eProxyLogin->isEnabled());
    fFirstStart->eProxyLogin->setText(QStringLiteral(" user "));
    fFirstStart->eProxyPassword->setText(QStringLiteral("pw"));
    // Return is sent to the address field and not to the button, which checks that Enter there
    // does what OK does.
    fFirstStart->eAddress->setFocus();
    QTest::keyClick(fFirstStart->eAddress, Qt::Key_Return);
    EXPECT_TRUE(FirstStartAccepted);
    EXPECT_FALSE(fFirstStart->isVisible());
    EXPECT_FALSE(Application.Terminated());
    const auto& n = client->shellSettingsPart().sNetworkSettings;
    EXPECT_EQ(n.Server_address, QStringLiteral("chat.example:3000"));
    // The settings hold the address and the proxy twice, the second time under Pending names; OK
    // has to leave both copies equal.
    EXPECT_EQ(n.PendingServer_address, n.Server_address);
    EXPECT_TRUE(n.Proxy.Enabled);
    EXPECT_EQ(n.Proxy.Address, QStringLiteral("proxy.example"));
    EXPECT_EQ(n.Proxy.Port, 1080);
    EXPECT_EQ(n.Proxy.Login, QStringLiteral(" user ")) << "login is stored untrimmed";
    EXPECT_EQ(n.PendingProxy, n.Proxy);
    EXPECT_TRUE(QFile::exists(root + "Config/Network.ini"));
}

TEST_F(FirstStartTest, ProxyEqualToServerIsRefused) {
    fFirstStart->show();
    typeAddress(QStringLiteral("Chat.Example"));
    clickBox(fFirstStart->cbProxyEnabled);
    // Differs from the server address only in case and outer blanks, so the refusal shows that the
    // comparison ignores both.
    fFirstStart->eProxyAddress->setText(QStringLiteral("  chat.example "));
    QTest::mouseClick(fFirstStart->btOK, Qt::LeftButton);
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_FALSE(FirstStartAccepted);
    EXPECT_TRUE(fFirstStart->isVisible());
    // With the proxy box off the addresses are not compared; the proxy is stored disabled.
    clickBox(fFirstStart->cbProxyEnabled);
    QTest::mouseClick(fFirstStart->btOK, Qt::LeftButton);
    EXPECT_TRUE(FirstStartAccepted);
    EXPECT_FALSE(client->shellSettingsPart().sNetworkSettings.Proxy.Enabled);
    // Turning the proxy off does not discard its address: it is still stored, trimmed.
    EXPECT_EQ(client->shellSettingsPart().sNetworkSettings.Proxy.Address, QStringLiteral("chat.example"));
}

TEST_F(FirstStartTest, BlankProxyAddressIsStoredDisabled) {
    fFirstStart->show();
    typeAddress(QStringLiteral("server1:3000"));
    clickBox(fFirstStart->cbProxyEnabled);
    // Nothing is left after trimming, so the proxy is stored as off although its box is checked,
    // and OK goes through without a refusal.
    fFirstStart->eProxyAddress->setText(QStringLiteral("   "));
    QTest::mouseClick(fFirstStart->btOK, Qt::LeftButton);
    EXPECT_TRUE(FirstStartAccepted);
    EXPECT_FALSE(client->shellSettingsPart().sNetworkSettings.Proxy.Enabled);
    EXPECT_TRUE(client->shellSettingsPart().sNetworkSettings.Proxy.Address.isEmpty());
}

TEST_F(FirstStartTest, EscapeEndsTheProgramWithoutSaving) {
    // Queued before exec(), which blocks; the zero timer fires from the dialog's own event loop.
    QTimer::singleShot(0, [] { QTest::keyClick(fFirstStart, Qt::Key_Escape); });
    fFirstStart->exec();
    EXPECT_TRUE(Application.Terminated());
    EXPECT_TRUE(client->foundationPart().StartupFailed);
    EXPECT_FALSE(QFile::exists(root + "Config/Network.ini"));
}

TEST_F(FirstStartTest, ProxyPanelAndAuthFields) {
    fFirstStart->UpdateProxyPanel();
    const int closedHeight = fFirstStart->height();
    // The dialog is not shown in this test, so isVisible() would be false in any case;
    // isVisibleTo() tells whether the panel would show along with its dialog.
    EXPECT_FALSE(fFirstStart->gbProxySetup->isVisibleTo(fFirstStart));
    fFirstStart->cbProxyEnabled->setChecked(true);
    fFirstStart->UpdateProxyPanel();
    EXPECT_GT(fFirstStart->height(), closedHeight);
    // OK moves down with the opened panel and keeps a gap of 8 pixels below it.
    EXPECT_EQ(fFirstStart->btOK->y(), fFirstStart->gbProxySetup->y() + fFirstStart->gbProxySetup->height() + 8);
    fFirstStart->cbProxyAuthentication->setChecked(false);
    fFirstStart->UpdateProxyAuthFields();
    EXPECT_FALSE(fFirstStart->eProxyPassword->isEnabled());
    EXPECT_FALSE(fFirstStart->cbShowPassword->isEnabled());
}

TEST(FirstStartWrap, BalloonTextBreaks) {
    EXPECT_EQ(TfFirstStart::fWrapString(QStringLiteral("short text"), 30), QStringLiteral("short text"));
    // The first space is at 31, behind the run of letters, and becomes the first break. The space
    // at 60 is only 29 further on and stays; the one at 64 becomes the second break. Nine
    // characters follow, too few for a third.
    const QString text = QString(31, QLatin1Char('a')) + QStringLiteral(" next words follow here until the end of it");
    const QString wrapped = TfFirstStart::fWrapString(text, 30);
    // Breaks replace spaces and are not inserted, so the length stays the same and positions in
    // the text still match.
    EXPECT_EQ(wrapped.size(), text.size());
    EXPECT_EQ(wrapped[31], QLatin1Char('\n'));
    EXPECT_EQ(wrapped[64], QLatin1Char('\n'));
    EXPECT_EQ(wrapped.count(QLatin1Char('\n')), 2) << "no break once fewer than 30 characters follow";
}

}  // namespace

TEST_F(FirstStartTest, EveryTextFitsItsControlInTheDesktopFont) {
    // The shipped English texts in the platform's default font: no label or check box may cut
    // its text, and every control lies inside its parent.
    QFile lng(testenv::sourceDir() + QStringLiteral("data/Languages/English.lng"));
    ASSERT_TRUE(lng.open(QIODevice::ReadOnly));
    client->languagePart().LanguageFile.LoadFromBytes(lng.readAll());
    fFirstStart->ApplyLanguage();
    // The panel has to be open, so that the proxy controls are measured where the user sees them.
    fFirstStart->cbProxyEnabled->setChecked(true);
    fFirstStart->UpdateProxyPanel();
    // An empty label fits at any width, so texts that failed to load would let the checks below
    // pass for nothing.
    ASSERT_FALSE(fFirstStart->lbProxyPassword->text().isEmpty());
    auto inside = [](QWidget* w) {
        // A widget's geometry is given in its parent's coordinates, so the parent's area is a
        // rectangle starting at 0,0.
        const QWidget* parent = w->parentWidget();
        EXPECT_TRUE(QRect(QPoint(0, 0), parent->size()).contains(w->geometry()))
            << w->objectName().toStdString() << " leaves its parent";
    };
    auto fits = [&](QWidget* w) {
        // The size hint is the width the control asks for with its present text and font; anything
        // narrower cuts the text.
        EXPECT_GE(w->width(), w->sizeHint().width()) << w->objectName().toStdString() << " \""
                                                     << w->property("text").toString().toStdString() << "\"";
        inside(w);
    };
    for (QLabel* l : fFirstStart->findChildren<QLabel*>()) fits(l);
    for (QCheckBox* b : fFirstStart->findChildren<QCheckBox*>()) fits(b);
    // A spin box has a line edit of its own inside it. Only edits placed directly on the dialog or
    // the proxy panel are checked.
    for (QLineEdit* e : fFirstStart->findChildren<QLineEdit*>())
        if (e->parentWidget() == fFirstStart || e->parentWidget() == fFirstStart->gbProxySetup) inside(e);
    inside(fFirstStart->gbProxySetup);
    inside(fFirstStart->btOK);
    // Nothing overlaps in the login and password rows.
    EXPECT_LE(fFirstStart->lbProxyPassword->geometry().right(), fFirstStart->eProxyPassword->x());
    EXPECT_LE(fFirstStart->eProxyPassword->geometry().right(), fFirstStart->cbShowPassword->x());
    // With the variable unset or empty no picture is saved; the checks above do not depend on it.
    if (!qEnvironmentVariableIsEmpty("HALVENOR_GRAB_DIR"))
        fFirstStart->grab().save(qEnvironmentVariable("HALVENOR_GRAB_DIR") + QStringLiteral("/first-start.png"));
}

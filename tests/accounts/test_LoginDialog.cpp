// The login dialog driven by the server's replies, and the packets its buttons send.
#include "tests/accounts/LoginDialogFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest/QTest>

#include "client/accounts/AccountPackets.h"
#include "client/mainform/hvApplication.h"
#include "client/foundation/wire/Md5Hex.h"
#include "platform/IniFile.h"
#include "platform/TickCount.h"
#include "client/mainform/FoundationPart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/accounts/LoginPart.h"
#include "client/mainform/ShellMenuPart.h"
#include "client/accounts/hvClickLabel.h"
#include "client/shell/hvGraphics.h"
#include "client/language/LanguagePart.h"
#include "client/parts/LanguageTexts.h"
#include "tests/support/ShownAsTyped.h"
#include "tests/support/TestEnvironment.h"
#include "client/shell/DesktopOpen.h"
#include "richview/RichView.h"

#include <QClipboard>
#include <QMenu>

namespace {

TEST_F(LoginDialogTest, FirstGreetingWithoutAccountsAsksForANewName) {
    Greeting();
    ASSERT_TRUE(fAuthorisation->isVisible());
    EXPECT_EQ(fAuthorisation->CurrentPanelName(), QByteArray("pFirstAuthorisation"));
    EXPECT_FALSE(fAuthorisation->btFirstAuthorisationCancel->isVisibleTo(fAuthorisation));
    QTest::keyClicks(fAuthorisation->eFirstLogin, QStringLiteral(" .New*Name. "));
    EXPECT_EQ(fAuthorisation->eFirstLogin->text(), QStringLiteral("NewName. ")) << "cleaned while typing";
    QTest::keyClick(fAuthorisation->eFirstLogin, Qt::Key_Return);
    const auto logins = SentWith(224);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(LoginNameOf224(logins[0].second), QStringLiteral("NewName"));
    EXPECT_EQ(quint8(logins[0].second[2]) & 0x01, 0x01) << "new-name flag";
    EXPECT_FALSE(fAuthorisation->btRegister->isEnabled());
    EXPECT_EQ(Accounts.PendingLogin, QStringLiteral("NewName"));

    Accept();
    EXPECT_FALSE(fAuthorisation->isVisible());
    EXPECT_FALSE(fAuthorisation->CloseQuitsProgram);
    ASSERT_EQ(Accounts.Count, 1);
    EXPECT_EQ(Accounts.CurrentLogin, QStringLiteral("NewName"));
    EXPECT_TRUE(QFile::exists(root + "Config/Accounts/Accounts.ini"));
}

TEST_F(LoginDialogTest, TheNewNamePanelShowsTheGenderPicturesOfTheUserIconsPack) {
    MainGraphics.objectCount = 0;
    MainGraphics.LoadGraphicPacks(testenv::programFolder());
    Greeting();
    ASSERT_EQ(fAuthorisation->CurrentPanelName(), QByteArray("pFirstAuthorisation"));
    const std::pair<QLabel*, const char*> pictures[] = {{fAuthorisation->imGenderMale, "Male"}, {fAuthorisation->imGenderFemale, "Female"},
                                                        {fAuthorisation->imGenderBorder, "GenderBorder_normal"},
                                                        {fAuthorisation->imGenderBorderOver, "GenderBorder_over"}};
    for (const auto& [label, name] : pictures) {
        SCOPED_TRACE(name);
        const QImage png = MainGraphics.GetPng(QStringLiteral("UserIcons"), QLatin1String(name));
        ASSERT_FALSE(png.isNull()) << "the pack has the picture";
        ASSERT_FALSE(label->pixmap().isNull());
        EXPECT_EQ(label->pixmap().size(), label->size());
        EXPECT_TRUE(label->text().isEmpty());
        EXPECT_TRUE(label->pixmap().toImage()
                    == QPixmap::fromImage(png.scaled(label->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)).toImage());
    }
    EXPECT_EQ(fAuthorisation->imGenderMale->size(), QSize(24, 24));
    EXPECT_EQ(fAuthorisation->imGenderBorder->size(), QSize(28, 28));
}

TEST_F(LoginDialogTest, GreetingLogsInWithTheSavedAccountAtOnce) {
    AddSaved(QStringLiteral("saved"), MD5Hex(QByteArray("pw")));
    Accounts.Current = 0;
    Greeting();
    EXPECT_FALSE(fAuthorisation->isVisible());
    const auto logins = SentWith(224);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(LoginNameOf224(logins[0].second), QStringLiteral("saved"));
    EXPECT_EQ(quint8(logins[0].second[2]) & 0x09, 0x08) << "saved-account flag, no new-name flag";
    EXPECT_EQ(Accounts.PendingDigest, HexToBin16(MD5Hex(QByteArray("pw"))));
}

TEST_F(LoginDialogTest, WrongPasswordPanelSendsTheTypedDigest) {
    Accounts.SetPendingLogin(QStringLiteral("taken"), QByteArray());
    Refuse(100);
    ASSERT_TRUE(fAuthorisation->isVisible());
    EXPECT_EQ(fAuthorisation->CurrentPanelName(), QByteArray("pPasswordIsWrong"));
    EXPECT_TRUE(fAuthorisation->lbPasswordIsWrong->isVisibleTo(fAuthorisation));
    EXPECT_TRUE(fAuthorisation->cbSavePasswordPasswordWrong->isChecked());
    QTest::keyClicks(fAuthorisation->ePasswordWrongPassword, QStringLiteral("secret"));
    QTest::keyClick(fAuthorisation->ePasswordWrongPassword, Qt::Key_Return);
    const auto logins = SentWith(224);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_TRUE(logins[0].second.contains(HexToBin16(MD5Hex(QByteArray("secret")))));
    EXPECT_FALSE(fAuthorisation->btWrongPasswordOK->isEnabled());
    ASSERT_EQ(Accounts.FindAccount(QStringLiteral("taken")), 0);
    EXPECT_EQ(Accounts.SavedAccounts[0].Password, MD5Hex(QByteArray("secret")));
}

TEST_F(LoginDialogTest, RegisteredNameOffersPasswordOrNewName) {
    Accounts.SetPendingLogin(QStringLiteral("someone"), QByteArray());
    Refuse(103);
    EXPECT_EQ(fAuthorisation->CurrentPanelName(), QByteArray("pUserRegistered"));
    QTest::mouseClick(fAuthorisation->btUserRegisteredEnter, Qt::LeftButton);
    EXPECT_EQ(fAuthorisation->CurrentPanelName(), QByteArray("pPasswordIsWrong"));
    EXPECT_FALSE(fAuthorisation->lbPasswordIsWrong->isVisibleTo(fAuthorisation));
    QTest::keyClick(fAuthorisation, Qt::Key_Escape);
    EXPECT_EQ(fAuthorisation->CurrentPanelName(), QByteArray("pFirstAuthorisation"));
}

TEST_F(LoginDialogTest, RefusalTextsOnTheFirstNamePanel) {
    for (int reason : {102, 105, 106}) {
        Refuse(reason);
        EXPECT_EQ(fAuthorisation->CurrentPanelName(), QByteArray("pFirstAuthorisation")) << reason;
        EXPECT_TRUE(fAuthorisation->isVisible());
    }
    for (int reason : {107, 202, 208}) {
        Refuse(reason);
        EXPECT_EQ(fAuthorisation->CurrentPanelName(), QByteArray("pInformation")) << reason;
    }
    fAuthorisation->lInformation->setText(QStringLiteral("previous"));
    Refuse(203, ByteToBin(1) + PackStringW8(QStringLiteral("why")));
    EXPECT_EQ(fAuthorisation->lInformation->text(), QStringLiteral("previous"));
    const int before = int(sent.size());
    Refuse(99);
    EXPECT_EQ(int(sent.size()), before);
}

// The server's reason for a blocked account is its text, shown as typed: no heading, no link, no
// picture read from a file.
TEST_F(LoginDialogTest, TheServersRefusalReasonIsShownAsTyped) {
    ASSERT_TRUE(client->languagePart().LanguageFile.LoadFromFile(testenv::sourceDir() + "data/Languages/English.lng"));
    ASSERT_TRUE(client->languageTexts().GetLangString(QStringLiteral("Authorisation"), 6).contains(QStringLiteral("%REASON%")));
    for (const QString& reason : {shown::PictureText, shown::BoldText,
                                  QStringLiteral("<h1>Update</h1><a href=\"http://evil.example/\">here</a>")}) {
        SCOPED_TRACE(reason.toStdString());
        Refuse(203, ByteToBin(2) + PackStringW8(reason));
        ASSERT_EQ(fAuthorisation->CurrentPanelName(), QByteArray("pInformation"));
        const QString text = shown::Label(fAuthorisation->lInformation);
        EXPECT_TRUE(text.contains(reason)) << text.toStdString();
        EXPECT_FALSE(text.contains(QChar::ObjectReplacementCharacter));
    }
}

// The server's activation text is chat markup: a link shows as a link with its hint, a click
// follows it through the link rules (a local file is asked about first and opens nothing when
// refused), and a right click offers copying it.
TEST_F(LoginDialogTest, TheActivationMessageShowsTheServersMarkupWithWorkingLinks) {
    QStringList opened;
    desktopopen::SetHook([&opened](const QString& target) { opened << target; });
    Accounts.SetPendingLogin(QStringLiteral("fresh"), QByteArray());
    Refuse(201, PackStringW8(QStringLiteral("Ask [b]the moderator[/b]: [url=file:///tmp/run.sh]rules[/url] first")) +
                    ByteToBin(0));
    RichView* view = fAuthorisation->rvAuthorisationMessage;
    const QString plain = view->GetPlainText();
    EXPECT_FALSE(plain.contains(QStringLiteral("[url"))) << plain.toStdString();
    EXPECT_FALSE(plain.contains(QStringLiteral("[b]"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("rules"))) << plain.toStdString();
    int link = -1;
    for (int i = 0; i < view->ItemCount(); ++i)
        if (view->GetItemText(i) == QStringLiteral("rules")) link = i;
    ASSERT_GE(link, 0);
    EXPECT_FALSE(view->OnItemHint(link).isEmpty());

    // Refused: nothing opens. Agreed: the folder of the script, never the script.
    boxes.clear();
    boxAnswer = mbResultNo;
    emit view->Jump(link);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(opened.isEmpty());
    boxAnswer = mbResultYes;
    emit view->Jump(link);
    EXPECT_EQ(opened, QStringList{QStringLiteral("/tmp")});

    emit view->RVMouseDown(Qt::RightButton, QPoint(2, 2), link, 0);
    EXPECT_TRUE(fAuthorisation->pmHyperlink->isVisible());
    fAuthorisation->pmHyperlink->hide();
    fAuthorisation->miCopyLink->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("file:///tmp/run.sh"));
    desktopopen::SetHook(nullptr);
}

// The new-name panel fills the dialog: without an error text the name comes first, with no
// empty band above it, and the dialog ends below its buttons; a refusal's text opens its room
// above the name, and another panel gets the dialog's whole height back.
TEST_F(LoginDialogTest, TheNewNamePanelHasNoEmptyBand) {
    const auto bottomOfShown = [](QWidget* panel) {
        int bottom = 0;
        for (QWidget* w : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisibleTo(panel) && w->height() > 0) bottom = std::max(bottom, w->geometry().bottom());
        return bottom;
    };
    const auto topOfShown = [](QWidget* panel) {
        int top = 1 << 20;
        for (QWidget* w : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisibleTo(panel) && w->height() > 0) top = std::min(top, w->y());
        return top;
    };
    Greeting();
    ASSERT_EQ(fAuthorisation->CurrentPanelName(), QByteArray("pFirstAuthorisation"));
    QWidget* panel = fAuthorisation->pFirstAuthorisation;
    const struct {
        const char* error;  // as a refusal sets it after showing the panel; empty as the greeting shows it
        bool errorShown;
    } cases[] = {{"", false}, {"This name is taken", true}, {"", false}, {"This name is not allowed", true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.error);
        fAuthorisation->ShowPanel("pFirstAuthorisation");
        if (*k.error) fAuthorisation->lbError1->setText(QString::fromUtf8(k.error));
        QCoreApplication::processEvents();
        EXPECT_LE(topOfShown(panel), 8);
        EXPECT_LE(fAuthorisation->height() - bottomOfShown(panel), 12) << fAuthorisation->height();
        EXPECT_GE(fAuthorisation->height() - bottomOfShown(panel), 1);
        EXPECT_EQ(fAuthorisation->lbError1->height() > 0, k.errorShown);
        if (k.errorShown) EXPECT_LT(fAuthorisation->lbError1->geometry().bottom(), fAuthorisation->lbEnterName->y());
        else EXPECT_LE(fAuthorisation->lbEnterName->y(), 8);
        EXPECT_LT(fAuthorisation->eFirstLogin->geometry().bottom(), fAuthorisation->imGenderMale->y());
        EXPECT_LT(fAuthorisation->imGenderMale->geometry().bottom(), fAuthorisation->btRegister->y());
    }
    Refuse(107);
    ASSERT_EQ(fAuthorisation->CurrentPanelName(), QByteArray("pInformation"));
    EXPECT_EQ(fAuthorisation->height(), 252);
}

TEST_F(LoginDialogTest, ActivationRequestCarriesPasswordAndMessage) {
    Accounts.SetPendingLogin(QStringLiteral("fresh"), QByteArray());
    Refuse(201, PackStringW8(QStringLiteral("Wait for the moderator")) + ByteToBin(0x20));
    EXPECT_TRUE(Accounts.NoPasswordNeeded);
    ASSERT_EQ(fAuthorisation->CurrentPanelName(), QByteArray("pActivation"));
    EXPECT_TRUE(fAuthorisation->rvAuthorisationMessage->GetPlainText().contains(QStringLiteral("moderator")));
    QTest::keyClicks(fAuthorisation->ePasswordActivation, QStringLiteral("pw1"));
    QTest::keyClicks(fAuthorisation->mMessageToModerator, QStringLiteral("let me in"));
    QTest::mouseClick(fAuthorisation->btActivationOK, Qt::LeftButton);
    const auto logins = SentWith(224);
    ASSERT_EQ(logins.size(), 1u);
    const QByteArray& p = logins[0].second;
    EXPECT_EQ(quint8(p[2]) & 0x10, 0x10);
    EXPECT_TRUE(p.contains(HexToBin16(MD5Hex(QByteArray("pw1"))) + PackStringW8(QStringLiteral("let me in"))));
    EXPECT_FALSE(fAuthorisation->btActivationOK->isEnabled());
}

TEST_F(LoginDialogTest, AccountLimitRequestGoesToTheModerator) {
    Refuse(207, PackStringA8(QByteArray("\xC0\xA8\x01\x02", 4)));
    ASSERT_EQ(fAuthorisation->CurrentPanelName(), QByteArray("pIPLimitIsOver"));
    QTest::keyClicks(fAuthorisation->mIPLimitIsOverText, QStringLiteral("   "));
    QTest::mouseClick(fAuthorisation->btIPLimitIsOverSend, Qt::LeftButton);
    EXPECT_TRUE(SentWith(240).empty()) << "blanks only send nothing";
    QTest::keyClicks(fAuthorisation->mIPLimitIsOverText, QStringLiteral("a family PC"));
    QTest::mouseClick(fAuthorisation->btIPLimitIsOverSend, Qt::LeftButton);
    const auto requests = SentWith(240);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].second,
              QByteArray(1, '\0') + PackStringW16(QStringLiteral("a family PC")) + PackStringA8(client->loginPart().MachineIdentifier()));
    EXPECT_EQ(fAuthorisation->CurrentPanelName(), QByteArray("pInformation"));
}

TEST_F(LoginDialogTest, AccountInUseElsewhere) {
    Refuse(250);
    EXPECT_EQ(fAuthorisation->CurrentPanelName(), QByteArray("pOtherUsingAccount"));
    EXPECT_TRUE(fAuthorisation->CloseQuitsProgram);
    EXPECT_FALSE(client->connectionPart().ReconnectEnabled);
    Accounts.Current = 2;
    client->connectionPart().LoginAcceptedThisRun = true;
    QTest::mouseClick(fAuthorisation->btOtherUsingAccountReconnect, Qt::LeftButton);
    EXPECT_FALSE(client->connectionPart().LoginAcceptedThisRun) << "the next hello no longer claims an accepted login";
    EXPECT_FALSE(fAuthorisation->isVisible());
    EXPECT_FALSE(fAuthorisation->CloseQuitsProgram);
    EXPECT_TRUE(client->connectionPart().ReconnectEnabled);
    EXPECT_EQ(Accounts.Current, -1);
    EXPECT_EQ(Accounts.CurrentIndex, -1);
}

TEST_F(LoginDialogTest, IssuedPasswordIsShownWithCountdown) {
    Accounts.SetPendingLogin(QStringLiteral("brandnew"), QByteArray());
    fAuthorisation->ShowStartPanel();
    fAuthorisation->show();
    Accept(QStringLiteral("x7Kq"));
    ASSERT_EQ(fAuthorisation->CurrentPanelName(), QByteArray("pUserPassword"));
    EXPECT_EQ(fAuthorisation->eUserPassword->text(), QStringLiteral("x7Kq"));
    EXPECT_FALSE(fAuthorisation->btUserPasswordOK->isEnabled());
    EXPECT_TRUE(fAuthorisation->btUserPasswordOK->text().endsWith(QStringLiteral(" [10]")));
    ASSERT_EQ(Accounts.Count, 1);
    EXPECT_EQ(Accounts.SavedAccounts[0].Password, MD5Hex(QByteArray("x7Kq")));
    // Unticking the box forgets the issued password when OK is pressed (Esc presses it too).
    fAuthorisation->cbSavePasswordOnPC->setChecked(false);
    QTest::keyClick(fAuthorisation, Qt::Key_Escape);
    EXPECT_FALSE(fAuthorisation->isVisible());
    EXPECT_FALSE(Accounts.SavedAccounts[0].SavePassword);
}

TEST_F(LoginDialogTest, IssuedPasswordCountdownFollowsTheClock) {
    quint32 now = 0x10000000;
    SetTickCountSource([&now] { return now; });
    fAuthorisation->ShowPanel("pUserPassword");
    now += 1500;
    fAuthorisation->tmRememberPasswordTimer();
    EXPECT_TRUE(fAuthorisation->btUserPasswordOK->text().endsWith(QStringLiteral(" [9]")));
    now += 8000;
    fAuthorisation->tmRememberPasswordTimer();
    EXPECT_TRUE(fAuthorisation->btUserPasswordOK->text().endsWith(QStringLiteral(" [1]")));
    EXPECT_FALSE(fAuthorisation->btUserPasswordOK->isEnabled());
    now += 600;
    fAuthorisation->tmRememberPasswordTimer();
    EXPECT_TRUE(fAuthorisation->btUserPasswordOK->isEnabled());
    EXPECT_FALSE(fAuthorisation->btUserPasswordOK->text().contains(QLatin1Char('[')));
    EXPECT_FALSE(fAuthorisation->tmRememberPassword->isActive());
    SetTickCountSource(nullptr);
}

TEST_F(LoginDialogTest, StartPanelListsSavedAccounts) {
    for (const char* n : {"one", "two"}) AddSaved(QString::fromLatin1(n), MD5Hex(QByteArray(n)));
    fAuthorisation->ShowStartPanel();
    fAuthorisation->show();
    EXPECT_EQ(fAuthorisation->CurrentPanelName(), QByteArray("pAuthorisation"));
    EXPECT_TRUE(fAuthorisation->AccountButtons[0]->isVisibleTo(fAuthorisation));
    EXPECT_TRUE(fAuthorisation->AccountButtons[1]->isVisibleTo(fAuthorisation));
    EXPECT_FALSE(fAuthorisation->AccountButtons[2]->isVisibleTo(fAuthorisation));
    EXPECT_TRUE(fAuthorisation->AccountButtons[7]->isVisibleTo(fAuthorisation));
    EXPECT_FALSE(fAuthorisation->AccountMenuButtons[7]->isVisibleTo(fAuthorisation));
    EXPECT_TRUE(fAuthorisation->Bevel6->isVisibleTo(fAuthorisation));
    QTest::mouseClick(fAuthorisation->AccountButtons[1], Qt::LeftButton);
    const auto logins = SentWith(224);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(LoginNameOf224(logins[0].second), QStringLiteral("two"));
    EXPECT_FALSE(fAuthorisation->AccountButtons[0]->isEnabled()) << "buttons wait for the answer";
    // A seventh account hides the rules and a new name is refused.
    for (const char* n : {"c", "d", "e", "f", "g"}) AddSaved(QString::fromLatin1(n));
    fAuthorisation->ShowStartPanel();
    EXPECT_FALSE(fAuthorisation->Bevel6->isVisibleTo(fAuthorisation));
    QTest::mouseClick(fAuthorisation->AccountButtons[7], Qt::LeftButton);
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(fAuthorisation->CurrentPanelName(), QByteArray("pAuthorisation"));
}

TEST_F(LoginDialogTest, NotConnectedButtonsOnlyExplain) {
    client->connectionPart().Connected = false;
    fAuthorisation->ShowPanel("pFirstAuthorisation");
    fAuthorisation->eFirstLogin->setText(QStringLiteral("Name"));
    fAuthorisation->btRegisterClick();
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_TRUE(sent.empty());
}

TEST_F(LoginDialogTest, UnknownPanelNameIsReported) {
    fAuthorisation->ShowPanel("pInformation");
    fAuthorisation->ShowPanel("pNoSuchPanel");
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], QStringLiteral("Error in module 700"));
    EXPECT_EQ(fAuthorisation->CurrentPanelName(), QByteArray("pInformation"));
}

TEST_F(LoginDialogTest, RememberPasswordText) {
    fAuthorisation->SetRememberPasswordText(QStringLiteral("[b]first[/b] second [b]third"));
    const QString html = fAuthorisation->rvRememberPassword->toHtml();
    EXPECT_EQ(fAuthorisation->rvRememberPassword->toPlainText(), QStringLiteral("first second third"));
    EXPECT_TRUE(html.contains(QStringLiteral("font-weight:700")) || html.contains(QStringLiteral("font-weight:600")));
    EXPECT_EQ(html.count(QStringLiteral("#ff0000")), 1);
}

TEST_F(LoginDialogTest, ShowAtStartChoiceIsSaved) {
    AddSaved(QStringLiteral("one"));
    fAuthorisation->CloseQuitsProgram = false;
    fAuthorisation->ShowStartPanel();
    fAuthorisation->show();
    fAuthorisation->cbShowAuthorisationWindow->setChecked(true);
    fAuthorisation->close();
    EXPECT_TRUE(Accounts.ShowLoginWindow);
    TMemIniFile ini(root + "Config/Accounts/Accounts.ini");
    EXPECT_EQ(ini.ReadInteger("Accounts", "HideWindow", -1), 0);
}

TEST_F(LoginDialogTest, DialogTakesTheKeyboardWhenItAppears) {
    // The main window is in front when the server's hello brings the dialog up: the dialog comes
    // to the front with the keyboard, so the user types the name without a click.
    client->show();
    client->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(client));
    Greeting();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fAuthorisation));
    EXPECT_EQ(QApplication::focusWidget(), fAuthorisation->eFirstLogin);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
    EXPECT_EQ(fAuthorisation->eFirstLogin->text(), QStringLiteral("typed"));

    // Hidden, the main window in front again, and brought back on another panel: that panel's
    // control has the keyboard.
    fAuthorisation->hide();
    client->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(client));
    Refuse(107);
    ASSERT_TRUE(QTest::qWaitForWindowActive(fAuthorisation));
    EXPECT_EQ(QApplication::focusWidget(), fAuthorisation->btInformationOK);
    client->hide();
}

TEST_F(LoginDialogTest, LogInAndAccountsItemsNeverEndTheProgram) {
    // Before the first accepted login closing the dialog quits; the main menu's items that put
    // the dialog away to show it again, or to open the profile editor, are no such close.
    Application.ResetForTest();
    Greeting();
    ASSERT_TRUE(fAuthorisation->isVisible());
    ASSERT_TRUE(fAuthorisation->CloseQuitsProgram);
    client->shellMenuPart().miEnterClick();
    EXPECT_FALSE(client->foundationPart().Quitting);
    EXPECT_FALSE(Application.Terminated());
    EXPECT_TRUE(fAuthorisation->isVisible());
    EXPECT_EQ(fAuthorisation->CurrentPanelName(), QByteArray("pFirstAuthorisation"));
    EXPECT_TRUE(fAuthorisation->CloseQuitsProgram) << "closing it by hand still quits";

    client->shellMenuPart().miAccountConfigClick();  // no profile editor in this fixture: only the dialog goes
    EXPECT_FALSE(client->foundationPart().Quitting);
    EXPECT_FALSE(Application.Terminated());
    EXPECT_FALSE(fAuthorisation->isVisible());
    EXPECT_TRUE(fAuthorisation->CloseQuitsProgram);

    // The user's own close still quits.
    fAuthorisation->show();
    fAuthorisation->close();
    EXPECT_TRUE(client->foundationPart().Quitting);
    Application.ResetForTest();
}

}  // namespace

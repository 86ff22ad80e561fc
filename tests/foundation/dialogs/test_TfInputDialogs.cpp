// The text and list input dialogs, the pickers, the picture progress window and the about box.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/text/NameRules.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/mainform/TfChatClient.h"
#include "tests/support/FakeParts.h"
#include "platform/IniFile.h"
#include "client/accounts/hvAccounts.h"
#include "client/mainform/TfAbout.h"
#include "client/foundation/dialogs/TfAddState.h"
#include "client/contacts/TfAddUserObject.h"
#include "client/foundation/dialogs/TfEditAccount.h"
#include "client/foundation/dialogs/TfEditList.h"
#include "client/foundation/dialogs/TfInputBox.h"
#include "client/accounts/TfInputPassword.h"
#include "client/foundation/dialogs/TfSendImageProgress.h"
#include "client/foundation/dialogs/hvAccountCombo.h"
#include "tests/support/TextFit.h"
#include "client/mainform/FoundationPart.h"
#include "client/shell/MainSettings.h"

namespace {

// Works modal dialogs from the inside: whenOpen queues an action on a zero timer, the test then
// makes the blocking call (Execute or exec), and the action runs from that call's event loop,
// fills in fields and ends the dialog. The results are read from the return value, from variables
// passed by reference and, in places, from files or shared state. whenOpen must therefore come
// before the blocking call, once per call, and an action that did not end its dialog would leave
// the test waiting. Several tests run the same dialog object again, to show what a further run
// clears or keeps.
template <class F>
void whenOpen(F action) {
    QTimer::singleShot(0, action);
}

TEST(TfInputBox, HistoryKeepsTwentyNewestFirst) {
    QTemporaryDir dir;
    const QString history = dir.path() + "/history.txt";
    QStringList lines;
    // Fills the history to its limit, from entry0 as the newest to entry19 as the oldest. The new
    // text goes in front and pushes entry19 out, so entry18 is the last one saved.
    for (int i = 0; i < 20; ++i) lines << QStringLiteral("entry%1").arg(i);
    WriteTextLines(lines, history);
    TfInputBox box;
    QString text = QStringLiteral("start");
    whenOpen([&] {
        // With a history file the text is entered in the combo box, and the plain field stays
        // hidden.
        EXPECT_FALSE(box.eText->isVisible());
        EXPECT_EQ(box.cbText->currentText(), QStringLiteral("start"));
        box.cbText->setEditText(QStringLiteral("new one"));
        QTest::keyClick(&box, Qt::Key_Return);
    });
    ASSERT_TRUE(box.Execute(QStringLiteral("Prompt"), text, nullptr, history, false));
    EXPECT_EQ(text, QStringLiteral("new one"));
    QStringList saved = ReadTextLines(history);
    ASSERT_EQ(saved.size(), 20);
    EXPECT_EQ(saved.first(), QStringLiteral("new one"));
    EXPECT_EQ(saved.last(), QStringLiteral("entry18"));
    whenOpen([&] {
        // Matches entry5 except for case. The old spelling is taken out and the new one put in
        // front, so the count stays at 20 and no other entry is lost.
        box.cbText->setEditText(QStringLiteral("ENTRY5"));
        QTest::mouseClick(box.btOK, Qt::LeftButton);
    });
    ASSERT_TRUE(box.Execute(QStringLiteral("Prompt"), text, nullptr, history, false));
    saved = ReadTextLines(history);
    EXPECT_EQ(saved.size(), 20);
    EXPECT_EQ(saved.first(), QStringLiteral("ENTRY5"));
    EXPECT_FALSE(saved.contains(QStringLiteral("entry5")));
}

TEST(TfInputBox, MaskedAndCancelled) {
    TfInputBox box;
    QString text = QStringLiteral("keep");
    whenOpen([&] {
        EXPECT_TRUE(box.cbShow->isVisible());
        EXPECT_EQ(box.eText->echoMode(), QLineEdit::Password);
        // The plain field ends 7 pixels before the show box, so the two do not overlap.
        EXPECT_EQ(box.eText->x() + box.eText->width() + 7, box.cbShow->x());
        box.eText->setText(QStringLiteral("changed"));
        QTest::keyClick(&box, Qt::Key_Escape);
    });
    EXPECT_FALSE(box.Execute(QStringLiteral("Password"), text, nullptr, QString(), true));
    // Cancelling leaves the caller's text alone, although the field had already been changed.
    EXPECT_EQ(text, QStringLiteral("keep"));
}

TEST(TfInputPassword, SaveOnlyWhenAllowed) {
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/Config/Accounts");
    TfChatClient client;
    client.foundationPart().DataFolder = dir.path() + "/";
    // The global points at a local client, so it has to be cleared again before the test ends.
    fChatClient = &client;
    Accounts.Init();
    // One saved account, in slot 0; the 0 passed to Execute below picks it.
    Accounts.Count = 1;
    Accounts.SavedAccounts[0].Login = QStringLiteral("acc");
    TfInputPassword prompt;
    whenOpen([&] {
        prompt.cbSavePassword->setChecked(true);
        prompt.ePassword->setText(QStringLiteral("pw"));
        QTest::keyClick(prompt.ePassword, Qt::Key_Return);
    });
    ASSERT_TRUE(prompt.Execute(0, true, nullptr));
    // What is stored is the MD5 of the password in hex, not the password itself.
    EXPECT_EQ(Accounts.SavedAccounts[0].Password, MD5Hex(QByteArray("pw")));
    whenOpen([&] {
        EXPECT_FALSE(prompt.cbSavePassword->isVisible());
        // The same prompt is used again; what was typed the first time must not still be in the
        // field.
        EXPECT_TRUE(prompt.ePassword->text().isEmpty());
        // Checked from code although the box is hidden, to show that Execute's second argument
        // decides about saving and not the state of the box.
        prompt.cbSavePassword->setChecked(true);
        prompt.ePassword->setText(QStringLiteral("other"));
        QTest::mouseClick(prompt.btOK, Qt::LeftButton);
    });
    ASSERT_TRUE(prompt.Execute(0, false, nullptr));
    EXPECT_EQ(Accounts.SavedAccounts[0].Password, MD5Hex(QByteArray("pw"))) << "nothing stored";
    // Accounts is global, so the saved account is cleared for the tests that follow.
    Accounts.Init();
    fChatClient = nullptr;
}

TEST(TfAddState, TextIsCleanedAndBlankRefused) {
    TfAddState dialog;
    whenOpen([&] {
        dialog.eState->setText(QString(100, QLatin1Char('s')));
        // The field holds at most 64 characters; the other 36 are cut off.
        EXPECT_EQ(dialog.eState->text().size(), 64);
        dialog.eState->setText(QStringLiteral("away\tnow"));
        // The tab is taken out and not turned into a space, so the two words join.
        EXPECT_EQ(dialog.eState->text(), QStringLiteral("awaynow"));
        // Clicks 6 pixels in from the left, on the indicator; the empty space to the right of a
        // check box's text does not react.
        QTest::mouseClick(dialog.cbSoundsDisable, Qt::LeftButton, {}, QPoint(6, dialog.cbSoundsDisable->height() / 2));
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_TRUE(dialog.cbSoundsDisable->isChecked());
    whenOpen([&] {
        // Blanks alone do not count as a name. The single click on OK still ends the dialog, but
        // Execute reports false, as for a cancel.
        dialog.eState->setText(QStringLiteral("    "));
        QTest::mouseClick(dialog.btOK, Qt::LeftButton);
    });
    EXPECT_FALSE(dialog.Execute());
}

TEST(TfEditList, ListsAndChanges) {
    TfEditList dialog;
    QStringList list{"x"};
    whenOpen([&] {
        // Each line is trimmed and the empty one dropped, while repeats stay because the second
        // argument is false: a, b, A, b.
        dialog.mNewList->setPlainText(QStringLiteral(" a \nb\n\nA\nb"));
        QTest::mouseClick(dialog.btOK, Qt::LeftButton);
    });
    ASSERT_TRUE(dialog.Execute(list, false, nullptr));
    EXPECT_EQ(list, (QStringList{"a", "b", "A", "b"}));
    // OK is pressed with no edits, so the change comes from the second argument alone: repeats are
    // dropped without regard to case, and the first spelling stays. That leaves a and b.
    whenOpen([&] { QTest::mouseClick(dialog.btOK, Qt::LeftButton); });
    ASSERT_TRUE(dialog.Execute(list, true, nullptr));
    EXPECT_EQ(list, (QStringList{"a", "b"}));

    // Starts with an entry, to show that new names are appended to the list and do not replace
    // what it held.
    QStringList removed, added{"pre"};
    whenOpen([&] {
        EXPECT_EQ(dialog.mNewList->toPlainText(), QStringLiteral("a\nb\nc"));
        // Against a, b, c: c is still there, d is new, D repeats d except for case, and the blank
        // line is dropped. So a and b count as removed, and d alone as added.
        dialog.mNewList->setPlainText(QStringLiteral("c\nd\nD\n "));
        QTest::mouseClick(dialog.btOK, Qt::LeftButton);
    });
    ASSERT_TRUE(dialog.ExecuteWithChanges({"a", "b", "c"}, removed, added, nullptr));
    EXPECT_EQ(removed, (QStringList{"a", "b"}));
    EXPECT_EQ(added, (QStringList{"pre", "d"}));
}

TEST(TfEditAccount, OnlyValidNamesAreAccepted) {
    TfEditAccount dialog;
    QString name;
    whenOpen([&] {
        // The blank at the end makes the name invalid and is not trimmed away, so Add stays off.
        dialog.AccountCombo->setEditText(QStringLiteral("name "));
        EXPECT_FALSE(dialog.btAdd->isEnabled());
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible()) << "Enter does nothing while Add is off";
        dialog.AccountCombo->setEditText(QStringLiteral("Friend"));
        EXPECT_TRUE(dialog.btAdd->isEnabled());
        QTest::mouseClick(dialog.btAdd, Qt::LeftButton);
    });
    ASSERT_TRUE(dialog.Execute(name, nullptr));
    EXPECT_EQ(name, QStringLiteral("Friend"));
    // The combo box does not outlast the run, so it may be used only while the dialog is open.
    EXPECT_EQ(dialog.AccountCombo, nullptr);
}

TEST(TfAddUserObject, KindsAndValues) {
    TfAddUserObject dialog(hvLinks::OfMainForm());
    // A start value that is no index in the list, so the 2 expected below must have been written
    // by Execute.
    quint8 kind = 9;
    QString value;
    whenOpen([&] {
        // The last argument of Execute sets the number of kinds: three with false here, four with
        // true in the second run.
        EXPECT_EQ(dialog.cbItemType->count(), 3);
        // The quotation mark is filtered out as the text is set, and the name that remains is
        // valid.
        dialog.AccountCombo->setEditText(QStringLiteral("Some\"one"));
        EXPECT_EQ(dialog.AccountCombo->currentText(), QStringLiteral("Someone"));
        EXPECT_TRUE(dialog.btAdd->isEnabled());
        EXPECT_EQ(dialog.UserIconName, QStringLiteral("User"));
        dialog.cbItemType->setCurrentIndex(1);
        // The letter is dropped, which leaves 300.1.1.1. Its first number is over 255, so the
        // address is not valid and Add is off.
        dialog.eIP->setText(QStringLiteral("3a00.1.1.1"));
        EXPECT_EQ(dialog.eIP->text(), QStringLiteral("300.1.1.1"));
        EXPECT_FALSE(dialog.btAdd->isEnabled());
        dialog.cbItemType->setCurrentIndex(2);
        // The range runs backwards, from .200 down to .1. Both addresses are valid, so it is their
        // order that turns Add off.
        dialog.leIPRange1->setText(QStringLiteral("10.0.0.200"));
        dialog.leIPRange2->setText(QStringLiteral("10.0.0.1"));
        EXPECT_FALSE(dialog.btAdd->isEnabled());
        dialog.leIPRange1->setText(QStringLiteral("10.0.0.1"));
        dialog.leIPRange2->setText(QStringLiteral("10.0.0.200"));
        EXPECT_TRUE(dialog.btAdd->isEnabled());
        QTest::mouseClick(dialog.btAdd, Qt::LeftButton);
    });
    ASSERT_TRUE(dialog.Execute(kind, value, nullptr, false));
    EXPECT_EQ(kind, 2);
    // A range comes back as one string, with both ends joined by a hyphen.
    EXPECT_EQ(value, QStringLiteral("10.0.0.1-10.0.0.200"));
    whenOpen([&] {
        EXPECT_EQ(dialog.cbItemType->count(), 4);
        dialog.cbItemType->setCurrentIndex(3);
        EXPECT_FALSE(dialog.btAdd->isEnabled()) << "no contact groups";
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(dialog.Execute(kind, value, nullptr, true));
}

TEST(TfSendImageProgress, CompletionAndCancel) {
    TfSendImageProgress window;
    whenOpen([&] {
        window.SetProgress(1, 3);
        // 1 of 3 is 33.3 percent, and the bar shows the whole number 33.
        EXPECT_EQ(window.pbSending->value(), 33);
        QTest::mouseClick(window.btCancel, Qt::LeftButton);
    });
    window.Execute(nullptr, true);
    EXPECT_FALSE(window.Completed);
    whenOpen([&] { window.Finish(true); });
    window.Execute(nullptr, false);
    EXPECT_TRUE(window.Completed);
    // The first run left the bar at 33, so this also shows that a new run starts it again from 0.
    EXPECT_EQ(window.pbSending->value(), 0) << "a first-reply finish never moved the bar";
    // Completed is still true from the run before, so the false expected below shows that the old
    // result does not carry over.
    whenOpen([&] { window.ConnectionLost(); });
    window.Execute(nullptr, true);
    EXPECT_FALSE(window.Completed) << "a cut transfer is not reported as done";
}

TEST(TfAbout, LanguageTextsAndLogoSize) {
    TfAbout about(hvLinks::OfMainForm());
    // Written in capitals, to show that case does not matter in the language name.
    about.SetLanguageTexts(QStringLiteral("RUSSIAN"));
    EXPECT_EQ(about.lbCSL->text(), QStringLiteral("Домашняя страница: "));
    about.SetLanguageTexts(QStringLiteral("Ukrainian"));
    EXPECT_EQ(about.lbCheckForUpdates->text(), QStringLiteral("перевірити наявність нової версії"));
    // With no language name the texts are English, even though they were Ukrainian just before.
    about.SetLanguageTexts(QString());
    EXPECT_EQ(about.lbCSL2->text(), QStringLiteral("Support e-mail: "));
    whenOpen([&] {
        EXPECT_EQ(about.imLogo->width(), 300);
        EXPECT_EQ(about.imLogo->height(), 72);
        // right() is the label's last pixel, x + width - 1, so adding 1 gives the first free one:
        // a caption at x = 10 and 90 wide ends at 99, and the address starts at 100.
        EXPECT_EQ(about.lbSL->x(), about.lbCSL->geometry().right() + 1) << "each address follows its caption";
        EXPECT_EQ(about.lbSL2->x(), about.lbCSL2->geometry().right() + 1);
        // Calls the click handler directly. The link turns itself off, so a second click cannot
        // start another check.
        about.lbCheckForUpdatesClick();
        EXPECT_FALSE(about.lbCheckForUpdates->isEnabled());
        QTest::keyClick(&about, Qt::Key_Escape);
    });
    about.exec();
    EXPECT_FALSE(about.isVisible());
}

TEST(TfAbout, AddressesAndTextsAreNeverCutOff) {
    // In each language the box knows, shown in the desktop's font: every caption and both
    // addresses are whole and inside the box. The box reads the language from its links' settings.
    FakePartSet parts;
    for (const char* language : {"English", "Russian", "Ukrainian"}) {
        // Set before the box is built, so that the language is in place whenever the box reads it;
        // each language gets a new box.
        parts.mainSettings.store.Set(&sMainSettingsRecord::Language, QString::fromLatin1(language));
        TfAbout about(parts.links());
        // Shown without exec(), as nothing has to be clicked: the layout is measured straight
        // away.
        about.show();
        const QStringList cut = testfit::cutTexts(&about);
        // The joined list names each text that was cut, so one failure message covers the whole
        // box.
        EXPECT_TRUE(cut.isEmpty()) << language << ": " << cut.join(QStringLiteral("; ")).toStdString();
        EXPECT_GE(about.lbSL->x(), about.lbCSL->geometry().right()) << language << ": caption and address overlap";
        if (!qEnvironmentVariableIsEmpty("HALVENOR_GRAB_DIR"))
            about.grab().save(qEnvironmentVariable("HALVENOR_GRAB_DIR") + QStringLiteral("/about-%1.png").arg(language));
    }
}

}  // namespace

// The information box and its "do not show again" choice in Config/Dialogs.ini; the question box.
#include <memory>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include "client/foundation/dialogs/TfCustomDialog.h"
#include "client/foundation/dialogs/hvInformationDialog.h"
#include "client/mainform/TfChatClient.h"
#include "platform/IniFile.h"
#include "client/mainform/FoundationPart.h"

namespace {

// Each test gets its own temporary data folder and client, so a choice stored by one test is never
// read by another.
class InformationDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here leaves SetUp and skips the test body, but TearDown still runs;
        // resetting the empty client pointer is harmless then.
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + QLatin1Char('/');
        QDir().mkpath(root + "Config");
        client = std::make_unique<TfChatClient>();
        client->foundationPart().DataFolder = root;
        fChatClient = client.get();
    }
    void TearDown() override
    {
        // The global pointer is cleared before its object is destroyed, so it never points at a
        // dead client. The client in turn goes before the folder, which is removed with the
        // fixture's members.
        fChatClient = nullptr;
        client.reset();
    }
    std::unique_ptr<TfChatClient> client;
    // Runs the action inside the box's own modal loop.
    static void WhenOpen(hvInformationDialog& box, std::function<void(hvInformationDialog&)> action) {
        // A zero timer fires only once an event loop runs, so this must be called before Show. The
        // action is copied because the parameter is gone by then; the box is held by reference and
        // must outlive the timer.
        QTimer::singleShot(0, [&box, action] { action(box); });
    }
    QTemporaryDir dir;
    QString root;
    int shown = 0;
};

TEST_F(InformationDialogTest, SilencedBoxStaysSilentAcrossRuns) {
    hvInformationDialog box;
    QString labelText;
    WhenOpen(box, [&](hvInformationDialog& b) {
        ++shown;
        // The text is copied out while the box is open, because Form is null once Show has
        // returned.
        labelText = b.Form->findChild<QLabel*>()->text();
        EXPECT_EQ(b.Form->width(), 500);
        EXPECT_EQ(b.Form->height(), 180);
        b.DontShowBox->setChecked(true);
        QPushButton* ok = b.Form->findChild<QPushButton*>();
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    // The doubled backslash passes a backslash and the letter n as two characters; the label is
    // expected to show a real line break in their place.
    box.Show(nullptr, QStringLiteral("RemoteControlInformation"), QStringLiteral("first\\nsecond"), 180);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(labelText, QStringLiteral("first\nsecond"));
    EXPECT_EQ(box.HideState, 1);
    EXPECT_EQ(box.Form, nullptr);
    // A fresh reader, with false as the default, shows that the choice reached the disk and not
    // just the box's memory.
    TMemIniFile ini(root + "Config/Dialogs.ini");
    EXPECT_TRUE(ini.ReadBool("RemoteControlInformation", "Hide", false));

    // Same run: returns at once. Next run (a new object): the file keeps it hidden.
    box.Show(nullptr, QStringLiteral("RemoteControlInformation"), QStringLiteral("x"), 180);
    // No closing action is queued for this call, so it must return without opening. HideState
    // becoming 1 in a new object can only come from the file.
    hvInformationDialog nextRun;
    nextRun.Show(nullptr, QStringLiteral("RemoteControlInformation"), QStringLiteral("x"), 180);
    EXPECT_EQ(nextRun.HideState, 1);
    EXPECT_EQ(shown, 1);
}

TEST_F(InformationDialogTest, TickedButEscapedStoresNothing) {
    {
        TMemIniFile other(root + "Config/Dialogs.ini");
        other.WriteBool("OtherBox", "Hide", true);
        // TMemIniFile keeps changes in memory until this call, so the section must be flushed
        // before the box touches the same file.
        other.UpdateFile();
    }
    hvInformationDialog box;
    WhenOpen(box, [&](hvInformationDialog& b) {
        ++shown;
        b.DontShowBox->setChecked(true);
        QTest::keyClick(b.Form, Qt::Key_Escape);
    });
    box.Show(nullptr, QStringLiteral("Box"), QStringLiteral("text"), 120);
    EXPECT_EQ(box.HideState, 0);
    WhenOpen(box, [&](hvInformationDialog& b) {
        ++shown;
        // This time OK is clicked without ticking, which must store nothing either.
        QTest::mouseClick(b.Form->findChild<QPushButton*>(), Qt::LeftButton);
    });
    box.Show(nullptr, QStringLiteral("Box"), QStringLiteral("text"), 120);
    EXPECT_EQ(shown, 2);
    TMemIniFile ini(root + "Config/Dialogs.ini");
    // The section itself must be missing; a stored "Hide=0" would fail too.
    EXPECT_FALSE(ini.SectionExists("Box"));
    EXPECT_TRUE(ini.ReadBool("OtherBox", "Hide", false)) << "other sections survive";
}

TEST(CustomDialog, AnswersAndEscape) {
    TfCustomDialog dialog;
    // A pointer to member lets the table name a button without a dialog; dialog.*(c.button) picks
    // it out later.
    struct Case { QPushButton* TfCustomDialog::*button; int answer; };
    const Case cases[] = {{&TfCustomDialog::btYes, 1}, {&TfCustomDialog::btNo, 2},
                          {&TfCustomDialog::btYesToAll, 3}, {&TfCustomDialog::btNoToAll, 4}};
    for (const Case& c : cases) {
        // Capturing by reference works because Execute blocks until the click, while c and dialog
        // are still alive.
        QTimer::singleShot(0, [&] { QTest::mouseClick(dialog.*(c.button), Qt::LeftButton); });
        EXPECT_EQ(dialog.Execute(QStringLiteral("Replace file?"), nullptr), c.answer);
        EXPECT_EQ(dialog.lbText->text(), QStringLiteral("Replace file?"));
    }
    // The last pass answered 4, so a result of 0 also shows that the old answer is not kept.
    QTimer::singleShot(0, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_EQ(dialog.Execute(QStringLiteral("q"), nullptr), 0);
}

}  // namespace

// Asked without waiting, the box stays open while the caller goes on and reports its answer when a
// button closes it; Return answers No, Esc and the close box answer 0, and a question taken
// away reports nothing.
TEST(CustomDialog, AskReportsTheAnswerLaterAndReturnMeansNo) {
    TfCustomDialog dialog;
    QList<int> answers;
    QObject::connect(&dialog, &TfCustomDialog::Answered, [&](int a) { answers.append(a); });
    enum class Act { Yes, YesToAll, NoToAll, Return, Escape, CloseBox, Withdraw };
    const struct {
        Act act;
        // A list rather than a number catches double reports: Yes expects {1}, so {1, 1} would
        // fail, and Withdraw expects no signal at all.
        QList<int> reported;
    } cases[] = {{Act::Yes, {1}},    {Act::YesToAll, {3}},  {Act::NoToAll, {4}},   {Act::Return, {2}},
                 {Act::Escape, {0}}, {Act::CloseBox, {0}}, {Act::Withdraw, {}}};
    for (const auto& c : cases) {
        answers.clear();
        dialog.Ask(QStringLiteral("Replace <b>file</b>?"), nullptr);
        ASSERT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.Asking());
        EXPECT_EQ(dialog.windowModality(), Qt::NonModal);
        EXPECT_EQ(dialog.lbText->text(), QStringLiteral("Replace <b>file</b>?"));
        EXPECT_EQ(dialog.lbText->textFormat(), Qt::PlainText);
        EXPECT_TRUE(answers.isEmpty()) << "nothing is answered before the user acts";
        switch (c.act) {
        case Act::Yes: dialog.btYes->click(); break;
        case Act::YesToAll: dialog.btYesToAll->click(); break;
        case Act::NoToAll: dialog.btNoToAll->click(); break;
        // The key goes to the child holding the focus, or to the dialog itself if none does.
        case Act::Return: QTest::keyClick(dialog.focusWidget() ? dialog.focusWidget() : &dialog, Qt::Key_Return); break;
        case Act::Escape: QTest::keyClick(&dialog, Qt::Key_Escape); break;
        case Act::CloseBox: dialog.close(); break;
        case Act::Withdraw: dialog.Withdraw(); break;
        }
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(dialog.Asking());
        EXPECT_EQ(answers, c.reported) << int(c.act);
    }
    // Return in the waiting form answers No too.
    QTimer::singleShot(0, [&] { QTest::keyClick(dialog.focusWidget() ? dialog.focusWidget() : &dialog, Qt::Key_Return); });
    EXPECT_EQ(dialog.Execute(QStringLiteral("q"), nullptr), 2);
    // The list is not cleared after the loop; it is empty here because Withdraw, the last case,
    // reports nothing.
    EXPECT_TRUE(answers.isEmpty()) << "a waiting question reports through its result only";
}

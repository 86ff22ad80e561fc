// The rejection dialog of activation requests: its defaults, the period from the three boxes,
// the remembered reasons and the keyboard.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "client/accounts/hvAccounts.h"
#include "client/admin/TfProcessAccountActivation.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/mainform/FoundationPart.h"

namespace {

// Gives each test a fresh dialog and a temporary data folder for account "me", and drives the
// modal dialog through Run.
class RejectionDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        client = new TfChatClient();
        client->foundationPart().DataFolder = dir.path() + QLatin1Char('/');
        fChatClient = client;
        Accounts.CurrentLogin = QStringLiteral("me");
        // Starts with the reasons unset rather than empty, a difference the cancel test relies on.
        Accounts.ActivationReasons.reset();
        QDir().mkpath(hvAccounts::AccountFolder(QStringLiteral("me")));
        dialog = new TfProcessAccountActivation();
    }
    void TearDown() override
    {
        // The dialog goes before the client, and the global pointer is cleared before the client
        // it points to is deleted.
        delete dialog;
        Accounts.ActivationReasons.reset();
        Accounts.CurrentLogin.clear();
        fChatClient = nullptr;
        delete client;
    }
    // Runs Execute with the action done on the shown dialog.
    bool Run(const std::function<void()>& action, QString& reason, double& period)
    {
        // Queued before Execute blocks, the timer fires inside the dialog's own event loop. The
        // defaults are noted before the action changes them.
        QTimer::singleShot(0, dialog, [this, action] {
            seenDays = dialog->seDays->value();
            seenText = dialog->cbeReason->currentText();
            seenItems = dialog->cbeReason->count();
            action();
        });
        return dialog->Execute(reason, period);
    }
    QString ReasonsFile() const { return dir.path() + QStringLiteral("/Config/Accounts/me/AccountActivationReasons.txt"); }

    QTemporaryDir dir;
    TfChatClient* client = nullptr;
    TfProcessAccountActivation* dialog = nullptr;
    // Values no test expects, so an action that never ran cannot pass for a dialog showing its
    // defaults.
    int seenDays = -1;
    int seenItems = -1;
    QString seenText = QStringLiteral("unset");
};

}  // namespace

TEST_F(RejectionDialogTest, OkGivesReasonAndPeriodAndRemembersTheReason)
{
    QString reason;
    double period = -1;
    const bool ok = Run([this] {
        dialog->cbeReason->setEditText(QStringLiteral("spam"));
        dialog->seDays->setValue(1);
        dialog->seHours->setValue(12);
        dialog->seMins->setValue(0);
        QTest::mouseClick(dialog->btOK, Qt::LeftButton);
    }, reason, period);
    EXPECT_TRUE(ok);
    // The dialog opens with 30 days, no text and an empty list.
    EXPECT_EQ(seenDays, 30);
    EXPECT_EQ(seenText, QString());
    EXPECT_EQ(seenItems, 0);
    EXPECT_EQ(reason, QStringLiteral("spam"));
    // The period is in days: 1 day and 12 hours make 1 + 12/24 = 1.5.
    EXPECT_DOUBLE_EQ(period, 1.5);
    ASSERT_TRUE(Accounts.ActivationReasons);
    EXPECT_EQ(*Accounts.ActivationReasons, QStringList{"spam"});
    // OK writes the list to the account's file as well as keeping it in memory.
    EXPECT_EQ(ReadTextLines(ReasonsFile()), QStringList{"spam"});

    // The next showing offers it, starts empty again, and a reason differing in case is not added.
    const bool again = Run([this] {
        dialog->cbeReason->setEditText(QStringLiteral("SPAM"));
        QTest::mouseClick(dialog->btOK, Qt::LeftButton);
    }, reason, period);
    EXPECT_TRUE(again);
    EXPECT_EQ(seenItems, 1);
    EXPECT_EQ(seenText, QString());
    // The same dialog object is shown again, and 30 instead of 1.5 proves that Execute resets the
    // boxes.
    EXPECT_DOUBLE_EQ(period, 30);
    EXPECT_EQ(*Accounts.ActivationReasons, QStringList{"spam"});
}

TEST_F(RejectionDialogTest, CancelAndEscapeReturnFalseAndRememberNothing)
{
    QString reason;
    double period = -1;
    EXPECT_FALSE(Run([this] {
        dialog->cbeReason->setEditText(QStringLiteral("typed"));
        QTest::mouseClick(dialog->btCancel, Qt::LeftButton);
    }, reason, period));
    // Cancel still fills both outputs, here with the typed text and the default 30 days, so a
    // caller must go by the return value.
    EXPECT_EQ(reason, QStringLiteral("typed"));
    EXPECT_DOUBLE_EQ(period, 30);
    EXPECT_FALSE(Accounts.ActivationReasons);
    // Escape gets the same refusal, on a dialog that was already shown and cancelled once.
    EXPECT_FALSE(Run([this] { QTest::keyClick(dialog, Qt::Key_Escape); }, reason, period));
    EXPECT_FALSE(FileOrFolderExists(ReasonsFile()));
}

// Windows built on first use in a real run: a window built after the start, the log-in or the
// server's choices shows what a window built at the start would show by then.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "client/admin/TfAdminPanel.h"
#include "client/contacts/TfUserGroupsConfigure.h"
#include "client/messages/TfSendMesChoseUsers.h"
#include "client/chat/TfNewChannel.h"
#include "client/mainform/FormCreation.h"
#include "client/mainform/TfChatClient.h"
#include "client/mainform/TfOptions.h"
#include "tests/shell/RunningClientFixture.h"
#include "client/contacts/ContactsPart.h"
#include "client/protocol/SessionPart.h"
#include "client/mainform/ShellMenuPart.h"
#include "tests/support/MainFormParts.h"

namespace {

class LateWindowsRun : public RunningClientTest {
protected:
    // The server's options block: its first byte holds the flags.
    static QByteArray OptionsBlock(quint8 flags)
    {
        QByteArray block(64, '\0');
        block[0] = char(flags);
        return block;
    }
};

TEST_F(LateWindowsRun, SettingsBuiltAfterTheStartBlinkTheirTrayPreview)
{
    Start();
    ASSERT_EQ(fOptions.Made(), nullptr);
    // The settings window's tray-icon preview blinks from the start, whenever the window is built.
    EXPECT_TRUE(fOptions->tmOptionsTrayIconsBlink->isActive());
}

TEST_F(LateWindowsRun, AWindowBuiltBeforeTheStartStepsIsGivenThemByTheSteps)
{
    // The same result the other way round: built first, then set up by the steps themselves.
    StartWithoutPostSteps();
    EXPECT_FALSE(fOptions->tmOptionsTrayIconsBlink->isActive());
    RunPostStartSteps();
    EXPECT_TRUE(fOptions->tmOptionsTrayIconsBlink->isActive());
}

TEST_F(LateWindowsRun, AdministrationPanelBuiltAfterTheRightsShowsTheirTabs)
{
    const struct {
        int rights;
        bool restrictions, accounts;
    } cases[] = {{0x08, true, false}, {0x01, false, true}, {0x09, true, true}};
    Start();
    for (const auto& c : cases) {
        shellMenuPart().ApplyAdminRights(c.rights, {});
        ASSERT_EQ(fAdminPanel.Made(), nullptr);
        QTabWidget* tabs = fAdminPanel->pcAdministration;
        EXPECT_EQ(tabs->isTabVisible(tabs->indexOf(fAdminPanel->tsRestrictions)), c.restrictions) << c.rights;
        EXPECT_EQ(tabs->isTabVisible(tabs->indexOf(fAdminPanel->tsAccounts)), c.accounts) << c.rights;
        // The next case builds the panel anew.
        delete fAdminPanel.Made();
    }
}

TEST_F(LateWindowsRun, DialogsBuiltAfterTheServerFlagsShowTheirLocks)
{
    Start();
    LogIn();
    // The server locks the address box (0x80) and allows no listed channels (0x20 clear).
    sessionPart().ApplyServerFlags(OptionsBlock(0x80));
    ASSERT_EQ(fOptions.Made(), nullptr);
    ASSERT_EQ(fNewChannel.Made(), nullptr);
    EXPECT_FALSE(fOptions->cbeServerNewAddressPort->isEnabled());
    EXPECT_FALSE(fOptions->btChangeServerAddress->isHidden());
    EXPECT_FALSE(fNewChannel->cbChannelVisible->isEnabled());
    EXPECT_FALSE(fNewChannel->cbChannelVisible->isChecked());
}

TEST_F(LateWindowsRun, SettingsBuiltAfterTheSessionEndedHaveTheAddressFree)
{
    Start();
    LogIn();
    sessionPart().ApplyServerFlags(OptionsBlock(0xA0));
    sessionPart().EndSession();
    ASSERT_EQ(fOptions.Made(), nullptr);
    EXPECT_TRUE(fOptions->cbeServerNewAddressPort->isEnabled());
    EXPECT_TRUE(fOptions->btChangeServerAddress->isHidden());
    EXPECT_TRUE(fNewChannel->cbChannelVisible->isEnabled());
}

TEST_F(LateWindowsRun, ANewIconSizeReachesTheWindowsThatExistAndBuildsNone)
{
    Start();
    LogIn();
    const QList<QWidget*> before = CreatedForms();
    // The user lists take the new icons; the windows that show the same icons and were never
    // built load them when they are.
    contactsPart().RefreshUserLists();
    EXPECT_EQ(CreatedForms(), before);
    EXPECT_EQ(fAdminPanel.Made(), nullptr);
    EXPECT_EQ(fSendMesChoseUsers.Made(), nullptr);
    EXPECT_EQ(fUserGroupsConfigure.Made(), nullptr);
}

}  // namespace

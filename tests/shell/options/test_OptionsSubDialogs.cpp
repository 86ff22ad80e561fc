// The windows the settings dialog opens while it runs modally: the channel settings, the per-user
// settings and the contact groups belong to it, so they take the keyboard and the mouse while it
// is open.
#include "tests/shell/options/OptionsFixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include "tests/support/TaskBarRestore.h"

#include <functional>

#include "client/chat/TfChannelSettings.h"
#include "client/contacts/ContactStores.h"
#include "client/contacts/TfIgnore.h"
#include "client/contacts/TfUserGroupsConfigure.h"
#include "client/foundation/dialogs/DialogButtons.h"
#include "client/model/hvChannels.h"

namespace {

class OptionsSubDialogs : public OptionsFixture {
protected:
    void SetUp() override
    {
        OptionsFixture::SetUp();
        Channels.SettingsFile = dataDir.path() + QStringLiteral("/Config/ChannelSettings.ini");
        Channels.IndividualSettings.clear();
        IgnoreList.Clear();
        IgnoreList.FilePath = dataDir.path() + QStringLiteral("/Config/IgnoreList4.ini");
        channelSettings = new TfChannelSettings;
        fChannelSettings = channelSettings;
        ignore = new TfIgnore(hvLinks::OfMainForm());
        fIgnore = ignore;
        groups = new TfUserGroupsConfigure(hvLinks::OfMainForm());
        fUserGroupsConfigure = groups;
    }
    void TearDown() override
    {
        // Each may have become the settings dialog's own: it goes first.
        delete groups;
        fUserGroupsConfigure = nullptr;
        delete ignore;
        fIgnore = nullptr;
        delete channelSettings;
        fChannelSettings = nullptr;
        IgnoreList.Clear();
        IgnoreList.FilePath.clear();
        Channels.IndividualSettings.clear();
        Channels.SettingsFile.clear();
        OptionsFixture::TearDown();
    }

    // Runs the settings dialog modally and, inside it, the steps; the dialog is closed after them,
    // or after five seconds should a step wait for something that never comes.
    void WhileOptionsRunModally(const std::function<void()>& steps)
    {
        bool ran = false;
        QTimer::singleShot(0, options, [&] {
            steps();
            ran = true;
            options->reject();
        });
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, options, [this] { options->reject(); });
        deadline.start(5000);
        options->exec();
        EXPECT_TRUE(ran);
    }

    // A key as the window system delivers it: a window a modal dialog blocks never sees it.
    static void SystemKey(QWidget* window, Qt::Key key)
    {
        ASSERT_TRUE(window->windowHandle());
        QTest::keyClick(window->windowHandle(), key);
    }

    TfChannelSettings* channelSettings = nullptr;
    TfIgnore* ignore = nullptr;
    TfUserGroupsConfigure* groups = nullptr;
};

TEST_F(OptionsSubDialogs, TheChannelSettingsTakeInputWhileTheSettingsDialogIsOpen)
{
    const quint8 zero[TfChannelSettings::kModes] = {};
    Channels.SetIndividualSettings(QStringLiteral("lobby"), zero);
    WhileOptionsRunModally([&] {
        static_cast<QPushButton*>(options->Control("btOpenChannelsSettings"))->click();
        ASSERT_TRUE(channelSettings->isVisible());
        EXPECT_EQ(channelSettings->parentWidget(), options);
        channelSettings->OpenChannel(QStringLiteral("lobby"));
        channelSettings->cbNewMessagesIndicationMode->setFocus();
        SystemKey(channelSettings, Qt::Key_Down);
        EXPECT_EQ(channelSettings->cbNewMessagesIndicationMode->currentIndex(), 1);
        SystemKey(channelSettings, Qt::Key_Escape);
        EXPECT_FALSE(channelSettings->isVisible());
    });
    // Closing stored the mode typed in.
    ASSERT_GE(Channels.FindIndividualSettings(QStringLiteral("lobby")), 0);
    EXPECT_EQ(Channels.IndividualSettings[size_t(Channels.FindIndividualSettings(QStringLiteral("lobby")))].Mode(0), 1);
}

TEST_F(OptionsSubDialogs, ThePerUserSettingsTakeInputWhileTheSettingsDialogIsOpen)
{
    hvIgnoreList::sIgnoreList item;
    item.IdentifyType = 0;
    item.IdentifyValue = QStringLiteral("amy");
    IgnoreList.SetItem(item);
    WhileOptionsRunModally([&] {
        static_cast<QPushButton*>(options->Control("btOpenIgnoreList"))->click();
        ASSERT_TRUE(ignore->isVisible());
        EXPECT_EQ(ignore->parentWidget(), options);
        ignore->OpenItem(0, QStringLiteral("amy"));
        ignore->cbAction[2]->setFocus();
        SystemKey(ignore, Qt::Key_Space);
        EXPECT_TRUE(ignore->cbAction[2]->isChecked());
        SystemKey(ignore, Qt::Key_Escape);
        EXPECT_FALSE(ignore->isVisible());
    });
    ASSERT_GE(IgnoreList.FindItem(0, QStringLiteral("amy")), 0);
    EXPECT_EQ(IgnoreList.Item(IgnoreList.FindItem(0, QStringLiteral("amy"))).IgnoreValue, 1 << 2);
}

TEST_F(OptionsSubDialogs, TheContactGroupsTakeInputWhileTheSettingsDialogIsOpen)
{
    WhileOptionsRunModally([&] {
        static_cast<QPushButton*>(options->Control("btOpenGroupsConfigure"))->click();
        ASSERT_TRUE(groups->isVisible());
        EXPECT_EQ(groups->parentWidget(), options);
        SystemKey(groups, Qt::Key_Escape);
        EXPECT_FALSE(groups->isVisible());
    });
}

// Opened again while it is open for the same owner, a window only comes to the front: nothing
// being edited in it is lost.
TEST_F(OptionsSubDialogs, OpeningAnOpenWindowAgainKeepsWhatIsBeingEdited)
{
    const quint8 zero[TfChannelSettings::kModes] = {};
    Channels.SetIndividualSettings(QStringLiteral("lobby"), zero);
    WhileOptionsRunModally([&] {
        auto* button = static_cast<QPushButton*>(options->Control("btOpenChannelsSettings"));
        button->click();
        channelSettings->OpenChannel(QStringLiteral("lobby"));
        channelSettings->cbSoundsMode->setCurrentIndex(2);
        button->click();
        EXPECT_EQ(channelSettings->ShownChannel(), QStringLiteral("lobby"));
        EXPECT_EQ(channelSettings->cbSoundsMode->currentIndex(), 2);
        channelSettings->close();
    });
}

// The contact groups opened from the settings dialog edit a working copy: restored from the task
// bar, or shown under another owner while open, it is still the same showing and nothing unapplied
// is refilled away; only a closed editor starts afresh from the groups.
TEST_F(OptionsSubDialogs, TheContactGroupsKeepTheirUnappliedEditsUntilClosed)
{
    UserGroups.Clear();
    UserGroups.AppendGroup(QStringLiteral("Work"));
    UserGroups.AppendGroup(QStringLiteral("Home"));
    WhileOptionsRunModally([&] {
        static_cast<QPushButton*>(options->Control("btOpenGroupsConfigure"))->click();
        ASSERT_EQ(groups->VSTUserGroups->topLevelItemCount(), 2);
        groups->VSTUserGroups->clearSelection();
        groups->VSTUserGroups->topLevelItem(0)->setSelected(true);
        groups->btDeleteClick();
        auto stillEdited = [&](const char* how) {
            SCOPED_TRACE(how);
            ASSERT_EQ(groups->VSTUserGroups->topLevelItemCount(), 1);
            EXPECT_EQ(TfUserGroupsConfigure::NodeName(groups->VSTUserGroups->topLevelItem(0)), QStringLiteral("Home"));
            EXPECT_TRUE(groups->btApply->isEnabled());
        };
        stillEdited("deleted");

        testwindows::RestoreFromTaskBar(groups);
        stillEdited("restored from the task bar");

        QWidget otherOwner;
        ShowOwnedBy(groups, &otherOwner);
        ASSERT_TRUE(groups->isVisible());
        stillEdited("shown under another owner");
        ShowOwnedBy(groups, options);
        stillEdited("shown under the settings dialog again");

        groups->close();
        EXPECT_EQ(UserGroups.Count(), 2);
        groups->show();
        EXPECT_EQ(groups->VSTUserGroups->topLevelItemCount(), 2);
        EXPECT_FALSE(groups->btApply->isEnabled());
        groups->close();
    });
    UserGroups.Clear();
}

}  // namespace

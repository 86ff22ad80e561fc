// Every control of the settings dialog against the setting it edits: Show loads it, Apply stores
// it, Defaults sets its default, and the server's enforced settings lock it.
#include "tests/shell/options/OptionsFixture.h"

#include "client/accounts/hvAccounts.h"
#include "client/shell/SoundPlayback.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSpinBox>
#include <QTest>
#include "client/mainform/FoundationPart.h"
#include "client/shell/EventSound.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/ShellTrayPart.h"
#include "client/mainform/ShellWindowPart.h"

namespace {

// Two different values every kind of control can hold.
std::pair<int, int> TwoValues(const sOptionBinding& b)
{
    // The two values must differ: the test leaves the second in the setting and then puts the
    // first in the control, which has to count as a change. A spin box gets 7 and 9, a three-way
    // radio group its outer choices 0 and 2, and a two-state control both of its states.
    switch (b.kind) {
    case OptionKind::Spin:
        return {7, 9};
    case OptionKind::Radio3:
        return {0, 2};
    case OptionKind::Track:
        return {1, 2};
    default:
        return {0, 1};
    }
}

// A value other than the default of the binding.
int OtherThanDefault(const sOptionBinding& b, int def)
{
    // The result has to be a value the control can hold, or the control would not keep it. A spin
    // box with default 500 gives 501, so its default must lie below its maximum. A radio group
    // gives 0 for default 2, and 2 for default 0 or 1.
    switch (b.kind) {
    case OptionKind::Spin:
        return def + 1;
    case OptionKind::Radio3:
        return def == 2 ? 0 : 2;
    case OptionKind::Track:
        return def + 1;
    default:
        return def == 0 ? 1 : 0;
    }
}

using OptionsBindings = OptionsFixture;

}  // namespace

TEST_F(OptionsBindings, ShowLoadsEveryControlFromItsSettingAndApplyStoresIt)
{
    // A proxy switch needs an address, or Apply turns it off.
    client->shellSettingsPart().sNetworkSettings.PendingProxy.Address = QStringLiteral("proxy.example.org");
    // Counts the bindings that went through the whole round, for the check after the loop.
    int checked = 0;
    for (const sOptionBinding& b : OptionBindings()) {
        SCOPED_TRACE(std::string(b.control) + " " + std::to_string(b.param));
        // The skin scale is stored together with a chosen skin (a test of its own).
        if (qstrcmp(b.control, "cbSkinScale") == 0)
            continue;
        const auto [a, z] = TwoValues(b);
        // Writing two different values past the dialog shows that FillControls really reads the
        // setting; a control that merely kept its old state would fail for one of them.
        for (int value : {a, z}) {
            b.set(*client, value);
            options->FillControls();
            EXPECT_EQ(options->ControlValue(b), value) << "Show loads the setting";
        }
        EXPECT_FALSE(options->SettingsChanged()) << "a freshly shown dialog holds no change";
        // The setting still holds the second value from the loop, for example 9 in a spin box, so
        // putting 7 into the control makes the dialog differ from the store.
        options->SetControlValue(b, a);
        EXPECT_TRUE(options->SettingsChanged());
        options->btApplyClick();
        EXPECT_EQ(b.get(*client), a) << "Apply stores the control";
        EXPECT_FALSE(options->SettingsChanged());
        ++checked;
    }
    // Keeps the test from passing on an empty or badly shortened table: 81 checked bindings are
    // enough, 80 are not.
    EXPECT_GT(checked, 80);
}

TEST_F(OptionsBindings, ApplyWritesTheSettingsFiles)
{
    // The tray menu's sound and pop-up items follow Apply.
    client->shellWindowPart().EnsureTrayIcon();
    // The items are dereferenced further down, so a missing one has to end the test here.
    ASSERT_NE(client->shellTrayPart().SoundsOffItem(), nullptr);
    ASSERT_NE(client->shellTrayPart().PopupsOffItem(), nullptr);
    options->FillControls();
    auto check = [this](const char* name, bool on) {
        // The cast is not checked at run time, so the names given to this helper must be those of
        // check boxes.
        static_cast<QCheckBox*>(options->Control(name))->setChecked(on);
    };
    check("cbShowSmiles", false);
    // This box works the other way round: checked means sounds off, and so the file must hold
    // Sounds as false.
    check("cbSoundsD", true);
    check("cbUsersHistory", false);
    check("cbTrayPopupMessagesEnabled", false);
    static_cast<QSpinBox*>(options->Control("seLimitUsersText"))->setValue(1234);
    static_cast<QSpinBox*>(options->Control("seTCPFileTransferPort"))->setValue(40001);
    options->SetControlValue(Binding("rbCtrlEnter"), 1);
    options->btApplyClick();

    const TMemIniFile main(ConfigPath("Main.ini"));
    // The fallback given to each read is a value the test does not expect, so a key that was never
    // written fails the check instead of passing by its default.
    EXPECT_FALSE(main.ReadBool(QStringLiteral("Main"), QStringLiteral("Smilies"), true));
    EXPECT_FALSE(main.ReadBool(QStringLiteral("Main"), QStringLiteral("Sounds"), true));
    EXPECT_FALSE(main.ReadBool(QStringLiteral("History"), QStringLiteral("Users"), true));
    EXPECT_EQ(main.ReadInteger(QStringLiteral("History"), QStringLiteral("LimitUsersText"), 0), 1234);
    EXPECT_TRUE(main.ReadBool(QStringLiteral("Hotkeys"), QStringLiteral("Ctrl_Enter"), false));
    const TMemIniFile network(ConfigPath("Network.ini"));
    EXPECT_EQ(network.ReadInteger(QStringLiteral("Main"), QStringLiteral("Client_TCP_port"), 0), 40001);
    EXPECT_TRUE(boxes.isEmpty()) << "a changed TCP port needs no notice";
    EXPECT_TRUE(client->shellTrayPart().SoundsOffItem()->isChecked()) << "sounds off";
    EXPECT_TRUE(client->shellTrayPart().PopupsOffItem()->isChecked()) << "pop-ups off";
    // The way back is tested too, since a tray item that could only be switched on would have
    // passed so far.
    check("cbSoundsD", false);
    check("cbTrayPopupMessagesEnabled", true);
    options->btApplyClick();
    EXPECT_FALSE(client->shellTrayPart().SoundsOffItem()->isChecked());
    EXPECT_FALSE(client->shellTrayPart().PopupsOffItem()->isChecked());
}

TEST_F(OptionsBindings, TheTraysNoSoundsItemReachesTheOpenDialogSoApplyKeepsIt)
{
    client->shellWindowPart().EnsureTrayIcon();
    ASSERT_NE(client->shellTrayPart().SoundsOffItem(), nullptr);
    // Sounds start switched on, so the inverted box is clear and the first trigger below switches
    // them off.
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Sounds, true);
    options->FillControls();
    options->show();
    auto* off = static_cast<QCheckBox*>(options->Control("cbSoundsD"));
    ASSERT_FALSE(off->isChecked());
    // The item is a toggle: the first trigger gives sounds off and the second gives them on again.
    // The loop value is the state expected after the trigger.
    for (bool soundsOn : {false, true}) {
        SCOPED_TRACE(soundsOn);
        client->shellTrayPart().SoundsOffItem()->trigger();
        EXPECT_EQ(client->shellSettingsPart().MainSettings().Sounds, soundsOn);
        EXPECT_EQ(client->shellTrayPart().SoundsOffItem()->isChecked(), !soundsOn);
        EXPECT_EQ(off->isChecked(), !soundsOn);
        EXPECT_EQ(options->cbSounds->isEnabled(), soundsOn);
        EXPECT_EQ(options->btPlay->isEnabled(), soundsOn);
        // Apply stores what the dialog shows, which is now the tray's choice.
        options->btApplyClick();
        EXPECT_EQ(client->shellSettingsPart().MainSettings().Sounds, soundsOn);
        // The file is opened anew in each round, and the fallback is the opposite of the expected
        // value, so a missing key cannot pass.
        EXPECT_EQ(TMemIniFile(ConfigPath("Main.ini")).ReadBool(QStringLiteral("Main"), QStringLiteral("Sounds"), !soundsOn),
                  soundsOn);
    }
}

TEST_F(OptionsBindings, DefaultsSetEveryControlOfThePageAndNothingElse)
{
    options->FillControls();
    options->RevealStoredMessagesOption();
    options->show();
    for (int page = 0; page < OptionsPageCount; ++page) {
        // These two pages are left out of the round; the general page is looked at after the loop,
        // where its Defaults button must be hidden.
        if (page == pgGeneral || page == pgPlugins)
            continue;
        SCOPED_TRACE(page);
        // Controls of all pages are moved off their defaults, not just those of the page under
        // test, so that a Defaults click reaching too far shows up.
        for (const sOptionBinding& b : OptionBindings())
            if (b.defaultValue)
                options->SetControlValue(b, OtherThanDefault(b, b.defaultValue(*client)));
        // Setting values directly does not settle which controls are enabled, so that is worked
        // out here and after the page is chosen, before the disabled ones are collected.
        options->UpdateOfflineInGroupsEnabling();
        options->SelectPage(page);
        options->UpdateDependentControls();
        EXPECT_TRUE(options->btDefaults->isVisible());
        EXPECT_TRUE(options->btDefaults->isEnabled());
        // A disabled control keeps its value unless Defaults sets it in any state.
        QSet<const sOptionBinding*> disabled;
        // Collected before the click, so the check below goes by the state Defaults found and not
        // by one its new values bring about. The set holds addresses of table entries, which works
        // because the table's entries stay in place.
        for (const sOptionBinding& b : OptionBindings())
            if (!options->Control(b.control)->isEnabled() && !b.defaultWhenDisabled)
                disabled.insert(&b);
        options->btDefaultsClick();
        for (const sOptionBinding& b : OptionBindings()) {
            if (!b.defaultValue)
                continue;
            const int def = b.defaultValue(*client);
            // Three outcomes are possible: a control of this page takes its default, a disabled
            // one of this page keeps the other value, and one on another page keeps it as well.
            if (b.page == page && !disabled.contains(&b))
                EXPECT_EQ(options->ControlValue(b), def) << b.control << " " << b.param;
            else if (b.page == page)
                EXPECT_EQ(options->ControlValue(b), OtherThanDefault(b, def)) << b.control << " is disabled";
            else
                EXPECT_EQ(options->ControlValue(b), OtherThanDefault(b, def)) << b.control << " on another page";
        }
        // The controls were changed and reset without Apply, so the stored setting must still be
        // what it was.
        EXPECT_EQ(client->shellSettingsPart().MainSettings().Smilies, true) << "Defaults store nothing";
    }
    options->SelectPage(pgGeneral);
    options->UpdateDependentControls();
    EXPECT_TRUE(options->btDefaults->isHidden());
    options->close();
}

TEST_F(OptionsBindings, EveryLockIdentifierDisablesItsControlsUntilTheNextList)
{
    options->FillControls();
    int locked = 0;
    for (const sOptionBinding& b : OptionBindings()) {
        // An identifier of 0 marks a binding that the server cannot lock.
        if (b.lockId == 0)
            continue;
        SCOPED_TRACE(b.control);
        // The enforced value has to fit the kind of control: 7 for a spin box, 1 for the rest.
        const int value = b.kind == OptionKind::Spin ? 7 : 1;
        Dispatch(92, Command92({{b.lockId, value, {}}}, 0));
        // One binding can cover up to three controls, for example the buttons of a radio group;
        // unused names are null and are skipped.
        for (const char* name : {b.control, b.control2, b.control3})
            if (name) {
                EXPECT_FALSE(options->Control(name)->isEnabled()) << name;
            }
        EXPECT_EQ(options->ControlValue(b), b.get(*client)) << "the control shows the enforced setting";
        // Command 92 without a payload stands for an empty list, which has to lift the lock just
        // set.
        Dispatch(92);
        const bool offlineBox = QByteArray(b.control).contains("ShowOfflineUsersInGroups");
        // The offline boxes also depend on how the user list is grouped, so they may stay disabled
        // after the lock is gone.
        if (!offlineBox) {
            EXPECT_TRUE(options->Control(b.control)->isEnabled());
        }
        ++locked;
    }
    EXPECT_GT(locked, 50);
}

// The play button plays the selected row's sound even when that row's switch is off; with no row
// selected it plays nothing.
TEST_F(OptionsBindings, ThePlayButtonPlaysTheSelectedRowsSoundWhateverItsSwitch)
{
    QStringList played;
    soundplayback::SetHook([&played](soundplayback::Request, const QString& path) { played << path; });
    const bool stateSounds = Accounts.StateSounds;
    // The hook refers to a local list and Accounts outlives the fixture, so both are put back by a
    // guard that also runs when an assertion ends the test early.
    const auto restore = qScopeGuard([stateSounds] {
        soundplayback::SetHook(nullptr);
        Accounts.StateSounds = stateSounds;
    });
    // Paths are looked up by event number, so row 4 must play /sounds/4.wav. The entries are
    // appended, which gives the right positions only in a list that starts empty.
    for (int i = 0; i <= int(EventSound::ActivationRequest); ++i)
        client->foundationPart().EventSoundPaths << QStringLiteral("/sounds/%1.wav").arg(i);
    Accounts.StateSounds = true;
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Sounds, true);
    for (bool& on : client->shellSettingsPart().MainSettingsStore().Change()->SoundEvents)
        on = false;
    options->FillControls();
    options->show();
    options->cbSounds->setCurrentRow(-1);
    options->btPlayClick();
    EXPECT_TRUE(played.isEmpty());
    const int last = options->cbSounds->count() - 1;
    ASSERT_EQ(last, sMainSettingsRecord::SoundEventCount - 1);
    // The first row, one in between and the last catch an index that is off by one at either end.
    for (int row : {0, 4, last}) {
        // Emptied for each row, so the comparison below also demands that one click plays exactly
        // one sound.
        played.clear();
        options->cbSounds->setCurrentRow(row);
        ASSERT_TRUE(options->btPlay->isEnabled());
        QTest::mouseClick(options->btPlay, Qt::LeftButton);
        EXPECT_EQ(played, QStringList{QStringLiteral("/sounds/%1.wav").arg(row)}) << row;
    }
}

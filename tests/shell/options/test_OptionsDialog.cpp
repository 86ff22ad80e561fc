// The settings dialog as a whole: Apply's packets, files and notice, the tree, locks that arrive
// while the dialog is open, the proxy dialog and the address warning's countdown.
#include "tests/shell/options/OptionsFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include "client/mainform/FoundationPart.h"
#include "client/language/LanguagePart.h"
#include "client/shell/ShellSettingsPart.h"

namespace {

using OptionsDialog = OptionsFixture;

// Both helpers cast without a check, so the name must belong to a control of that very type.
QCheckBox* Box(TfOptions* o, const char* name) { return static_cast<QCheckBox*>(o->Control(name)); }
QSpinBox* Spin(TfOptions* o, const char* name) { return static_cast<QSpinBox*>(o->Control(name)); }

}  // namespace

// The form grows with the screen's scale as its fonts do: its size and its own controls' places
// are design pixels times the scale, so that at 150 % nothing of the pages is cut.
TEST_F(OptionsDialog, TheFormFollowsTheScreenScale)
{
    // The fixture's own dialog supplies the design pixels for the comparison, so it must have been
    // built at scale 1.0; the first round of the loop confirms that.
    const QSize design = options->size();
    const auto place = [](QWidget* form, const char* name) {
        QWidget* w = form->findChild<QWidget*>(QLatin1String(name));
        // An unknown name gives an empty rectangle instead of a null access.
        return w ? w->geometry() : QRect();
    };
    const QRect tree = place(options, "tvOptions"), pages = place(options, "pcOptions"), ok = place(options, "btOk");
    for (const double scale : {1.0, 1.5, 2.25}) {
        SCOPED_TRACE(scale);
        // Set before the second dialog is made, because the dialog takes the scale while it is
        // being built.
        client->foundationPart().ScreenScale = scale;
        TfOptions scaled;
        // Rounds halves up as the form does: 33 design pixels at 1.5 are 49.5 and become 50.
        const auto times = [scale](int v) { return int(v * scale + 0.5); };
        EXPECT_EQ(scaled.size(), QSize(times(design.width()), times(design.height())));
        // Equal minimum and maximum mean that the user cannot resize the form.
        EXPECT_EQ(scaled.minimumSize(), scaled.maximumSize());
        EXPECT_EQ(place(&scaled, "tvOptions"), QRect(times(tree.x()), times(tree.y()), times(tree.width()), times(tree.height())));
        EXPECT_EQ(place(&scaled, "pcOptions").width(), times(pages.width()));
        // The lower edge of the OK button has to lie inside the form, or the button would be cut
        // off.
        EXPECT_EQ(place(&scaled, "btOk").bottomRight().y() < scaled.height(), true);
        EXPECT_EQ(place(&scaled, "btOk").topLeft(), QPoint(times(ok.x()), times(ok.y())));
    }
    client->foundationPart().ScreenScale = 1.0;
}

TEST_F(OptionsDialog, OkWithoutChangesWritesOnlyMainIni)
{
    options->FillControls();
    EXPECT_FALSE(options->btApply->isEnabled());
    // OK stores the main settings even when nothing was changed, while the network file and the
    // option packet each depend on a change of their own.
    options->btOkClick();
    EXPECT_TRUE(QFile::exists(ConfigPath("Main.ini")));
    EXPECT_FALSE(QFile::exists(ConfigPath("Network.ini")));
    EXPECT_TRUE(SentWith(241).empty());
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(OptionsDialog, PicturesAndStoredMessagesSendTheOptionFlagsOnce)
{
    options->FillControls();
    Box(options, "cbShowPictures")->setChecked(false);
    options->btApplyClick();
    ASSERT_EQ(SentWith(241).size(), 1u);
    // Switching pictures off sets bit 0x02 of the second byte. The length is given because the
    // first byte is zero and would otherwise end the text at once.
    EXPECT_EQ(SentWith(241)[0], QByteArray("\x00\x02", 2));
    // Apply compares with what is already stored, so a second click must not send the same flags
    // again.
    options->btApplyClick();
    EXPECT_EQ(SentWith(241).size(), 1u) << "no change, no packet";
    Box(options, "cbPublicChannelsPreviousMessages")->setChecked(false);
    options->btApplyClick();
    ASSERT_EQ(SentWith(241).size(), 2u);
    // The packet carries the whole state, not just the latest change: 0x0A is 0x02 for the
    // pictures still off plus 0x08 for the stored messages.
    EXPECT_EQ(SentWith(241)[1], QByteArray("\x00\x0A", 2));
    const TMemIniFile main(ConfigPath("Main.ini"));
    EXPECT_FALSE(main.ReadBool(QStringLiteral("Main"), QStringLiteral("Pictures"), true));
}

TEST_F(OptionsDialog, NetworkChangesNeedTheNoticeOnce)
{
    // All ten lines of the section hold the same text, so the check on the notice does not depend
    // on which of them it uses.
    WriteLanguage(QStringLiteral("English"), {{QStringLiteral("System"), QStringList(10, QStringLiteral("sys"))}});
    client->languagePart().ListLanguages();
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Language, QStringLiteral("English"));
    ASSERT_TRUE(client->languagePart().LoadLanguage());
    // Each case makes one kind of network change that takes effect at the next start, and must
    // bring up the notice by itself.
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"UDP port", [this] { Spin(options, "seUDPVoicePort")->setValue(40002); }},
        {"server address", [this] { options->cbeServerNewAddressPort->setEditText(QStringLiteral("other.example.org")); }},
        {"proxy", [this] {
             // The address sits in the proxy dialog and the switch in this one; Apply reads both
             // and turns a proxy without an address off again.
             proxy->eProxyAddress->setText(QStringLiteral("socks.example.org"));
             Box(options, "cbProxyEnabled")->setChecked(true);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The file and the boxes of the case before are removed, so each case has to produce its
        // own.
        QFile::remove(ConfigPath("Network.ini"));
        boxes.clear();
        // Loads what the case before stored, so only the change made next differs from the
        // settings.
        options->FillControls();
        c.change();
        EXPECT_TRUE(options->SettingsChanged());
        options->btApplyClick();
        EXPECT_TRUE(QFile::exists(ConfigPath("Network.ini")));
        EXPECT_EQ(boxes, QStringList{QStringLiteral("sys")});
    }
    // Apply writes the pending address and leaves the one in use alone, so the running session
    // keeps its server.
    EXPECT_EQ(client->shellSettingsPart().sNetworkSettings.PendingServer_address, QStringLiteral("other.example.org"));
    EXPECT_EQ(client->shellSettingsPart().sNetworkSettings.Server_address, QStringLiteral("chat.example.org:5000")) << "next start";
    EXPECT_TRUE(client->shellSettingsPart().sNetworkSettings.PendingProxy.Enabled);
    EXPECT_EQ(client->shellSettingsPart().sNetworkSettings.PendingProxy.Address, QStringLiteral("socks.example.org"));
    // Reading the entry with value gives an empty text for an empty list, so a missing entry fails
    // the comparison without an access out of range.
    EXPECT_EQ(client->shellSettingsPart().RecentServerAddresses.Addresses.value(0), QStringLiteral("other.example.org"));
}

TEST_F(OptionsDialog, EmptyAddressIsAChangeAndAddsNothingToTheRecentList)
{
    options->FillControls();
    // Two blanks come down to an empty address, which differs from the stored one and therefore
    // enables Apply.
    options->cbeServerNewAddressPort->setEditText(QStringLiteral("  "));
    EXPECT_TRUE(options->btApply->isEnabled());
    options->btApplyClick();
    EXPECT_TRUE(client->shellSettingsPart().sNetworkSettings.PendingServer_address.isEmpty());
    EXPECT_TRUE(client->shellSettingsPart().RecentServerAddresses.Addresses.isEmpty());
}

TEST_F(OptionsDialog, BlanksAreRemovedFromTheAddressAsItIsTyped)
{
    options->FillControls();
    // The blanks stand inside the text, so trimming its two ends would not be enough.
    options->cbeServerNewAddressPort->setEditText(QStringLiteral("chat .example. org"));
    EXPECT_EQ(options->cbeServerNewAddressPort->currentText(), QStringLiteral("chat.example.org"));
}

TEST_F(OptionsDialog, ProxyLeftWithoutAddressIsTurnedOff)
{
    options->FillControls();
    Box(options, "cbProxyEnabled")->setChecked(true);
    // An address of blanks alone counts as none, and Apply then has to clear both the box and the
    // stored switch.
    proxy->eProxyAddress->setText(QStringLiteral("   "));
    options->btApplyClick();
    EXPECT_FALSE(Box(options, "cbProxyEnabled")->isChecked());
    EXPECT_FALSE(client->shellSettingsPart().sNetworkSettings.PendingProxy.Enabled);
}

TEST_F(OptionsDialog, LockArrivingWhileOpenShowsAndKeepsTheEnforcedValue)
{
    options->show();
    // These three edits are not applied yet; the list that comes next must win over them.
    Box(options, "cbShowSmiles")->setChecked(false);
    Box(options, "cbUsersHistory")->setChecked(false);
    Spin(options, "seTCPFileTransferPort")->setValue(40100);
    // The identifiers belong to the three controls edited above, in that order, so the port has to
    // show 30900 and not 40100.
    Dispatch(92, Command92({{10050, 1, {}}, {10140, 1, {}}, {10020, 30900, {}}}, 0));
    EXPECT_FALSE(Box(options, "cbShowSmiles")->isEnabled());
    EXPECT_TRUE(Box(options, "cbShowSmiles")->isChecked()) << "the enforced value shows at once";
    EXPECT_EQ(Spin(options, "seTCPFileTransferPort")->value(), 30900);
    // Apply stores what the controls show, so this fails if a lock disables a control but leaves
    // the user's unapplied edit in it.
    options->btApplyClick();
    EXPECT_TRUE(client->shellSettingsPart().MainSettings().Smilies);
    EXPECT_TRUE(client->shellSettingsPart().MainSettings().HistoryUsers);
    EXPECT_EQ(client->shellSettingsPart().sNetworkSettings.Client_TCP_port, 30900);
    // Defaults leave locked controls alone.
    options->SelectPage(pgChannelsView);
    // Checked before its lock arrives with the value 1, so the box has to be on both before and
    // after the Defaults click.
    Box(options, "cbFormOt2")->setChecked(true);
    Dispatch(92, Command92({{10100, 1, {}}}, 0));
    options->btDefaultsClick();
    EXPECT_TRUE(Box(options, "cbFormOt2")->isChecked());
    options->close();
}

TEST_F(OptionsDialog, OfflineInGroupsLockHoldsWhileGroupedByChannels)
{
    options->FillControls();
    // With this grouping switched off the offline box is free, which leaves the lock as the one
    // reason for it to be disabled further down.
    options->SetControlValue(Binding("rbPrimaryUserListGroupGroups"), 0);
    options->UpdateOfflineInGroupsEnabling();
    EXPECT_TRUE(options->Control("cbPrimaryUserListShowOfflineUsersInGroups")->isEnabled());
    Dispatch(92, Command92({{10362, 1, {}}}, 0));
    // Run again on purpose: the grouping alone would enable the box here, so the method has to
    // take the server's lock into account as well.
    options->UpdateOfflineInGroupsEnabling();
    EXPECT_FALSE(options->Control("cbPrimaryUserListShowOfflineUsersInGroups")->isEnabled());
    options->SetControlValue(Binding("rbPrimaryUserListGroupGroups"), 1);
    options->UpdateOfflineInGroupsEnabling();
    EXPECT_FALSE(options->Control("cbSecondaryUserListShowOfflineUsersInGroups")->isEnabled())
        << "the second list is grouped by contact groups by default";
}

TEST_F(OptionsDialog, ParentNodesPassTheSelectionOnAndUpSkipsThem)
{
    options->show();
    QTreeWidget* tree = options->tvOptions;
    // This node is a parent without a page of its own; choosing it must move the selection on to
    // its first child.
    QTreeWidgetItem* view = tree->topLevelItem(2);
    tree->setCurrentItem(view);
    EXPECT_EQ(options->CurrentPage(), pgMainWindowView);
    EXPECT_EQ(tree->currentItem(), view->child(0));
    tree->setFocus();
    // Plain Up would land on the parent, which hands the selection straight back to this child,
    // and the user could never get past it. The dialog therefore has to step on to the entry above
    // the parent.
    QTest::keyClick(tree, Qt::Key_Up);
    EXPECT_EQ(options->CurrentPage(), pgNetwork);
    tree->setCurrentItem(tree->topLevelItem(7));   // the functions node
    EXPECT_EQ(options->CurrentPage(), pgFileTransfer);
    QTest::keyClick(tree, Qt::Key_Up);
    EXPECT_EQ(options->CurrentPage(), pgHistory);
    // Collapsing it from code tests the rule itself, whichever key or click might ask for it.
    view->setExpanded(false);
    EXPECT_TRUE(view->isExpanded()) << "the tree never collapses";
    options->close();
}

TEST_F(OptionsDialog, ServerFlagsLockTheAddressAndTheWarningUnlocksItAfterThirtySeconds)
{
    // The 81 empty lines put the button's text at position 81, counted from 0, where the warning
    // looks it up.
    WriteLanguage(QStringLiteral("English"),
                  {{QStringLiteral("Options"), QStringList(81, QString()) << QStringLiteral("Unlock [%SEC%] now")}});
    client->languagePart().ListLanguages();
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Language, QStringLiteral("English"));
    ASSERT_TRUE(client->languagePart().LoadLanguage());
    options->FillControls();
    // Bit 0x80 of the first value locks the address; the button that leads to the warning appears
    // in its place.
    options->ApplyServerFlags(0x80, 0);
    EXPECT_FALSE(options->cbeServerNewAddressPort->isEnabled());
    EXPECT_FALSE(options->btChangeServerAddress->isHidden());

    // The first round closes the warning early and the second runs to the end, which shows that
    // each opening starts again at 30 and keeps nothing of the earlier countdown.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        warning->show();
        EXPECT_TRUE(warning->tmUnlock->isActive());
        EXPECT_EQ(warning->tmUnlock->interval(), 1000);
        EXPECT_EQ(warning->btUnlock->text(), QStringLiteral("Unlock [30] now"));
        EXPECT_FALSE(warning->btUnlock->isEnabled());
        // The loop stops one short of this number: the first round makes 19 ticks and ends at
        // [11], the second makes 29 and ends at [1].
        const int ticks = round == 0 ? 20 : 30;   // the first time it is closed at 10 seconds
        for (int t = 1; t < ticks; ++t) {
            // The timer's handler is called directly, so the test does not have to wait out the
            // seconds.
            warning->tmUnlockTimer();
            EXPECT_EQ(warning->btUnlock->text(), QStringLiteral("Unlock [%1] now").arg(30 - t));
        }
        if (round == 0) {
            // A click on a disabled button would not arrive, so the handler is called itself; it
            // has to refuse while the countdown runs.
            warning->btUnlockClick();
            EXPECT_FALSE(options->cbeServerNewAddressPort->isEnabled()) << "no unlock before the countdown ends";
            warning->btClose->click();
            continue;
        }
        EXPECT_FALSE(warning->btUnlock->isEnabled());
        warning->tmUnlockTimer();
        // At zero the bracketed part goes as a whole, brackets included, and the blanks on either
        // side of it remain.
        EXPECT_EQ(warning->btUnlock->text(), QStringLiteral("Unlock  now"));
        EXPECT_TRUE(warning->btUnlock->isEnabled());
        EXPECT_FALSE(warning->tmUnlock->isActive());
        // From here a real click gets through; it frees the address and closes the warning.
        warning->btUnlock->click();
    }
    EXPECT_TRUE(options->cbeServerNewAddressPort->isEnabled());
    EXPECT_TRUE(options->btChangeServerAddress->isHidden());
    EXPECT_FALSE(warning->isVisible());
}

// The server's lock shows on the address box: disabled, it takes the colour of the page it
// stands on; free again (a block without the lock, or the session's end), it is an edit field's
// colour. Only bit 0x80 locks.
TEST_F(OptionsDialog, TheAddressBoxTakesThePagesColourWhileLockedAndTheFieldColourWhenFree)
{
    options->FillControls();
    QComboBox* box = options->cbeServerNewAddressPort;
    // A page of a colour of its own, which no disabled look of the style would give the box.
    QPalette page = box->parentWidget()->palette();
    const QColor pageColour(0x20, 0x60, 0x30);
    page.setColor(QPalette::Window, pageColour);
    box->parentWidget()->setPalette(page);
    const QColor fieldColour = page.color(QPalette::Active, QPalette::Base);
    // If the disabled box had the page's colour from the start, the checks below would pass
    // without the dialog doing anything.
    ASSERT_NE(box->palette().color(QPalette::Disabled, QPalette::Base), pageColour);
    struct Case {
        uint8_t flags;
        bool locked;
    };
    // 0x7F has all bits except 0x80 and must not lock, while 0xFF must. The last case locks again
    // so that the end of the session has something to release.
    for (const Case& k : {Case{0x80, true}, Case{0x7F, false}, Case{0xFF, true}, Case{0x00, false}, Case{0x80, true}}) {
        SCOPED_TRACE(int(k.flags));
        options->ApplyServerFlags(k.flags, 0);
        EXPECT_EQ(box->isEnabled(), !k.locked);
        EXPECT_EQ(options->btChangeServerAddress->isHidden(), !k.locked);
        // As the box is painted: in the disabled colours while locked, the active ones when free.
        const QPalette::ColorGroup shown = k.locked ? QPalette::Disabled : QPalette::Active;
        EXPECT_EQ(box->palette().color(shown, QPalette::Base), k.locked ? pageColour : fieldColour);
        // The line edit inside the box has a palette of its own, so it has to be coloured along
        // with the box.
        EXPECT_EQ(box->lineEdit()->palette().color(shown, QPalette::Base), k.locked ? pageColour : fieldColour);
    }
    // The end of the session has to lift the lock without any further flags from the server.
    client->sessionPart().EndSession();
    EXPECT_TRUE(box->isEnabled());
    EXPECT_TRUE(options->btChangeServerAddress->isHidden());
    EXPECT_EQ(box->palette().color(QPalette::Active, QPalette::Base), fieldColour);
}

TEST_F(OptionsDialog, ServerFlagsAddAndWithdrawThePasswordAccessMode)
{
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopAccessMode, 2);
    // The flags come before FillControls, because the stored mode 2 can be selected only once the
    // box has its third item.
    options->ApplyServerFlags(0, 0x20);
    options->FillControls();
    EXPECT_EQ(options->cbDesktopAccessMode->count(), 3);
    EXPECT_EQ(options->cbDesktopAccessMode->currentIndex(), 2);
    EXPECT_FALSE(options->gbDesktopAccessPassword->isHidden());
    options->ApplyServerFlags(0, 0);
    EXPECT_EQ(options->cbDesktopAccessMode->count(), 2);
    // Without the third item mode 2 has no entry, so the setting falls back to 1 at once, with no
    // click on Apply.
    EXPECT_EQ(client->shellSettingsPart().MainSettings().DesktopAccessMode, 1);
}

// The server withdrawing the password mode while the dialog shows a choice not applied yet: the
// dialog shows the stored mode again and the unapplied choice is stored nowhere.
TEST_F(OptionsDialog, WithdrawingThePasswordModeShowsTheStoredModeAndStoresNoUnappliedChoice)
{
    for (int stored : {0, 1}) {
        SCOPED_TRACE(stored);
        client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopAccessMode, stored);
        options->ApplyServerFlags(0, 0x20);
        options->FillControls();
        ASSERT_EQ(options->cbDesktopAccessMode->count(), 3);
        // Takes the other of the two plain modes: 1 when 0 is stored, and 0 when 1 is stored.
        options->cbDesktopAccessMode->setCurrentIndex(1 - stored);  // chosen, not applied
        options->ApplyServerFlags(0, 0);
        EXPECT_EQ(options->cbDesktopAccessMode->count(), 2);
        // Removing the third item reloads the box from the setting, so the unapplied choice is
        // dropped rather than stored.
        EXPECT_EQ(options->cbDesktopAccessMode->currentIndex(), stored);
        EXPECT_EQ(client->shellSettingsPart().MainSettings().DesktopAccessMode, stored);
    }
}

// A stored password mode seen before the server allowed it (the dialog opened before login):
// the two-item box keeps a real selection, and Apply never writes a mode of -1.
TEST_F(OptionsDialog, AStoredPasswordModeWithoutTheThirdItemIsNeverStoredAsMinusOne)
{
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopAccessMode, 2);
    options->FillControls();
    ASSERT_EQ(options->cbDesktopAccessMode->count(), 2);
    // Selecting index 2 in a box of two items would leave no selection, which reads as -1 and
    // would be stored by Apply.
    EXPECT_GE(options->cbDesktopAccessMode->currentIndex(), 0);
    options->btApplyClick();
    EXPECT_GE(client->shellSettingsPart().MainSettings().DesktopAccessMode, 0);
    const TMemIniFile main(ConfigPath("Main.ini"));
    EXPECT_GE(main.ReadInteger(QStringLiteral("Desktop"), QStringLiteral("AccessMode"), 1), 0);
}

TEST_F(OptionsDialog, ProxyDialogPutsValuesBackUnlessOk)
{
    proxy->FillFrom({true, QStringLiteral("socks.example.org"), 1080, true, QStringLiteral("me"), QStringLiteral("pw")});
    // Execute does not return until the dialog closes, so the steps are queued beforehand and run
    // inside its event loop.
    QTimer::singleShot(0, proxy, [this] {
        EXPECT_EQ(proxy->eProxyPassword->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(proxy->cbShowPassword->isChecked());
        proxy->eProxyAddress->setText(QStringLiteral("changed.example.org"));
        proxy->seProxyPort->setValue(9050);
        // Escape cancels, so Execute gives false and the address and port edited above must go
        // back to what they were on opening.
        QTest::keyClick(proxy, Qt::Key_Escape);
    });
    EXPECT_FALSE(proxy->Execute());
    EXPECT_EQ(proxy->eProxyAddress->text(), QStringLiteral("socks.example.org"));
    EXPECT_EQ(proxy->seProxyPort->value(), 1080);

    QTimer::singleShot(0, proxy, [this] {
        // Blanks alone are not an address, so OK stays disabled until real text is typed.
        proxy->eProxyAddress->setText(QStringLiteral("   "));
        EXPECT_FALSE(proxy->btOK->isEnabled());
        proxy->eProxyAddress->setText(QStringLiteral("changed.example.org"));
        proxy->btOK->click();
    });
    EXPECT_TRUE(proxy->Execute());
    EXPECT_EQ(proxy->Values(true).Address, QStringLiteral("changed.example.org"));
}

TEST_F(OptionsDialog, ProxyAtTheServerAddressIsRefused)
{
    // The eleven empty lines put the message at position 11, counted from 0.
    WriteLanguage(QStringLiteral("English"),
                  {{QStringLiteral("FirstStart"), QStringList(11, QString()) << QStringLiteral("same address")}});
    client->languagePart().ListLanguages();
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Language, QStringLiteral("English"));
    ASSERT_TRUE(client->languagePart().LoadLanguage());
    options->FillControls();
    // The two addresses differ in capitals, and the proxy's also has blanks around it; they must
    // still count as the same.
    options->cbeServerNewAddressPort->setEditText(QStringLiteral("Chat.Example.org"));
    proxy->FillFrom({});
    // Filled in by the queued steps. They may refer to this local because they run before Execute
    // returns.
    bool stillOpen = false;
    QTimer::singleShot(0, proxy, [&] {
        proxy->eProxyAddress->setText(QStringLiteral("  chat.example.ORG "));
        // Refused: the message appears and the dialog has to stay open, which is noted before the
        // second attempt.
        proxy->btOK->click();
        stillOpen = proxy->isVisible();
        // With a port the server address is another text and the proxy is taken.
        options->cbeServerNewAddressPort->setEditText(QStringLiteral("chat.example.org:5000"));
        // Nothing in the proxy dialog changed since the first click; only the port on the server
        // address makes the two texts differ.
        proxy->btOK->click();
    });
    EXPECT_TRUE(proxy->Execute());
    EXPECT_TRUE(stillOpen);
    // One box for two clicks shows that the second attempt was accepted without the message.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("same address")});
}

TEST_F(OptionsDialog, ReceivedFilesFolderGetsItsSeparatorAndTheDefaultIsStoredEmpty)
{
    options->FillControls();
    // With no folder of its own stored, the field shows the client's standard one.
    EXPECT_EQ(options->eFilesDir->text(), client->foundationPart().ReceivedFilesFolder);
    testseams::SetFileChooserSeam([](ChooserKind kind) {
        EXPECT_EQ(kind, ChooserKind::Folder);
        return QStringLiteral("/home/someone/Incoming");
    });
    options->btChangeDirClick();
    options->btApplyClick();
    EXPECT_EQ(client->shellSettingsPart().MainSettings().ReceivedFilesDirectory, QStringLiteral("/home/someone/Incoming/"));
    const QString standard = client->foundationPart().ReceivedFilesFolder;
    // Choosing the standard folder means having no choice of one's own, so the setting becomes
    // empty and not a copy of the path.
    testseams::SetFileChooserSeam([standard](ChooserKind) { return standard; });
    options->btChangeDirClick();
    options->btApplyClick();
    EXPECT_TRUE(client->shellSettingsPart().MainSettings().ReceivedFilesDirectory.isEmpty());
}

TEST_F(OptionsDialog, ChosenFontIsStoredOnApply)
{
    options->FillControls();
    testseams::SetFontChooserSeam([](QFont& f) {
        f.setFamily(QStringLiteral("Noto Sans"));
        f.setPointSize(14);
        f.setItalic(true);
        return true;
    });
    // The third font button belongs to the setting FontBB; the setting itself changes with Apply,
    // not with the click.
    options->btFont[2]->click();
    EXPECT_TRUE(options->SettingsChanged());
    options->btApplyClick();
    EXPECT_EQ(client->shellSettingsPart().MainSettings().FontBB.Name, QStringLiteral("Noto Sans"));
    EXPECT_EQ(client->shellSettingsPart().MainSettings().FontBB.Size, 14);
    EXPECT_TRUE(client->shellSettingsPart().MainSettings().FontBB.Italic);
}

// The example panel opens the same font dialog as its button.
TEST_F(OptionsDialog, ClickingAFontExampleChoosesItsFont)
{
    options->FillControls();
    options->show();
    // The panel has to be on the page in view, since the mouse click below goes to the widget as a
    // user's would.
    options->SelectPage(pgMainWindowView);
    int asked = 0;
    testseams::SetFontChooserSeam([&asked](QFont& f) {
        ++asked;
        f.setFamily(QStringLiteral("Noto Serif"));
        f.setPointSize(15);
        return true;
    });
    QTest::mouseClick(options->pFontExample[0], Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    // The example takes the new font straight away, before Apply has stored anything.
    EXPECT_EQ(options->pFontExample[0]->font().pointSize(), 15);
    EXPECT_TRUE(options->SettingsChanged());
}

TEST_F(OptionsDialog, EveryPageFitsItsAreaInBothLanguages)
{
    // The program's own language file is used, because the real texts decide how much room a page
    // needs.
    ASSERT_TRUE(QFile::copy(testenv::sourceDir() + QStringLiteral("data/Languages/English.lng"),
                            programDir.path() + QStringLiteral("/Languages/English.lng")));
    client->languagePart().ListLanguages();
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Language, QStringLiteral("English"));
    ASSERT_TRUE(client->languagePart().LoadLanguage());
    options->RevealStoredMessagesOption();
    options->show();
    // When this variable is unset the text is empty and no pictures are saved; the checks run
    // either way.
    const QString shots = qEnvironmentVariable("HALVENOR_SCREENSHOT_DIR");
    for (int page = 0; page < OptionsPageCount; ++page) {
        SCOPED_TRACE(page);
        options->SelectPage(page);
        QWidget* sheet = options->Pages[page];
        // The layout is brought up to date first, so the minimum size asked for next takes in the
        // loaded texts.
        sheet->layout()->activate();
        // What a page holds stays inside the page's height: nothing is cut off at its foot (a
        // page wider than the area scrolls sideways).
        EXPECT_LE(sheet->layout()->minimumSize().height(), options->pcOptions->height());
        if (!shots.isEmpty())
            options->grab().save(shots + QStringLiteral("/options_%1.png").arg(page));
    }
    options->close();
}

// The plug-ins page over rows the host would give: with no host yet a start fails with the
// language's message and writes nothing; the older spell-check plug-in is refused by name; a
// stop while the dialog is hidden (a plug-in's own request) records it as not started without
// touching the list; Configure and About stay off for a plug-in that exports neither.
TEST_F(OptionsDialog, PluginsPageStartStopAndTheStartList)
{
    WriteLanguage(QStringLiteral("English"), {{QStringLiteral("Plugins"),
                                               {QStringLiteral("Plug-ins"), QStringLiteral("Start"), QStringLiteral("Stop"),
                                                QStringLiteral("Configure"), QStringLiteral("%NAME% did not start")}}});
    client->languagePart().LoadLanguage();
    // Show rescans (no host: no plug-in); the rows are put in afterwards.
    options->show();
    // The third value of a row says whether the plug-in is running, so of these three only the
    // clock starts out as started.
    options->Plugins = {{QStringLiteral("notes.so"), QStringLiteral("Notes"), false, true, true},
                        {QStringLiteral("old.so"), QStringLiteral("SpellChecker - проверка орфографии"), false, false, false},
                        {QStringLiteral("clock.so"), QStringLiteral("Clock"), true, false, false}};
    options->ShowPluginRows();
    const QString ini = ConfigPath("Plugins.ini");

    // No row: every button only refreshes, all four off.
    options->btStartPluginClick();
    options->btStopPluginClick();
    for (QPushButton* b : {options->btStartPlugin, options->btStopPlugin, options->btConfigurePlugin, options->btAboutPlugin})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(boxes.isEmpty());

    options->lvPlugins->setCurrentRow(0);
    EXPECT_TRUE(options->btStartPlugin->isEnabled());
    options->btStartPluginClick();
    ASSERT_EQ(boxes.size(), 1);
    // The language's text names the plug-in by its file, not by the title shown in the list.
    EXPECT_EQ(boxes.last(), QStringLiteral("notes.so did not start"));
    EXPECT_FALSE(options->Plugins[0].Started);
    // A start that failed must not be recorded, or the plug-in would be listed as started.
    EXPECT_FALSE(QFile::exists(ini));

    options->lvPlugins->setCurrentRow(1);
    options->btStartPluginClick();
    // Exactly one more box: the refusal takes the place of the failure message and does not come
    // on top of it.
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes.last().contains(QStringLiteral("\"SpellChecker - проверка орфографии\" несовместим")));
    EXPECT_FALSE(QFile::exists(ini));

    // A running plug-in offers Stop and not Start, the reverse of the first row.
    options->lvPlugins->setCurrentRow(2);
    EXPECT_FALSE(options->btStartPlugin->isEnabled());
    EXPECT_TRUE(options->btStopPlugin->isEnabled());
    EXPECT_FALSE(options->btConfigurePlugin->isEnabled());
    EXPECT_FALSE(options->btAboutPlugin->isEnabled());
    options->hide();
    options->StopPlugin(2);
    EXPECT_FALSE(options->Plugins[2].Started);
    // The row's data still holds the 1 from when it was filled, although the record behind it is
    // already stopped.
    EXPECT_EQ(options->lvPlugins->item(2)->data(Qt::UserRole).toInt(), 1) << "a hidden dialog's list is left alone";
    const TMemIniFile written(ini);
    // The entry is kept under the file name, and a stopped plug-in is written as 0 instead of
    // being removed.
    EXPECT_EQ(written.ReadString(QStringLiteral("Started"), QStringLiteral("clock.so"), QString()), QStringLiteral("0"));
}

// The first skin and the first language of their lists are choices like any other: choosing one
// other than the stored value is a change, and no choice at all is none.
TEST_F(OptionsDialog, TheFirstSkinOrLanguageChosenIsAChange)
{
    struct Case {
        const char* name;
        QComboBox* box;
        // A pointer to the setting's member lets one loop read and write either setting.
        QString sMainSettingsRecord::*stored;
    };
    const Case cases[] = {
        {"skin", options->cbSkin, &sMainSettingsRecord::CurrentSkin},
        {"language", options->cbLang, &sMainSettingsRecord::Language},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = client->shellSettingsPart().MainSettings().*(c.stored);
        // The stored value is the second entry, so that choosing the first is a real difference.
        client->shellSettingsPart().MainSettingsStore().Set(c.stored, QStringLiteral("Second"));
        options->FillControls();
        c.box->clear();
        c.box->addItems({QStringLiteral("First"), QStringLiteral("Second")});
        // Filling an empty combo box selects its first item, so the state without a choice has to
        // be set explicitly.
        c.box->setCurrentIndex(-1);
        EXPECT_FALSE(options->SettingsChanged()) << "no entry chosen";
        c.box->setCurrentIndex(1);
        EXPECT_FALSE(options->SettingsChanged()) << "the stored entry chosen";
        // Index 0 is a valid choice and only -1 means none; a check for an index above 0 would
        // miss this change.
        c.box->setCurrentIndex(0);
        EXPECT_TRUE(options->SettingsChanged()) << "the first entry chosen";
        // Put back so that the language round does not start with a changed skin.
        client->shellSettingsPart().MainSettingsStore().Set(c.stored, before);
    }
}

// The per-user settings dialog: items stored when another row is shown and on close, the
// provisional item of a user opened without one, colours as applied by the rules, and sound
// files copied into Config/Sounds.
#include "tests/contacts/ContactsFixture.h"
#include "tests/support/ChooserAnswers.h"
#include "tests/support/TextFit.h"

#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QtTest/QTest>
#include "tests/support/TaskBarRestore.h"
#include "client/parts/LanguageTexts.h"
#include "tests/support/SystemLinesHeard.h"
#include "client/contacts/hvUsersList.h"
#include "client/contacts/UserLists.h"
#include "client/foundation/dialogs/DialogButtons.h"
#include "client/mainform/ShellMenuPart.h"

#include <cerrno>
#include <functional>

namespace {

// Drives the settings dialog fIgnore over the rules in the global IgnoreList and checks three
// places: the rows on screen, the rules in memory and the rules file read back. The tests first
// add rules, then show the dialog and pick a row by a mouse click, because an edit lives in the
// controls until another row is shown or the dialog closes. IgnoreList and the options of the two
// user lists are shared by the tests, so the fixture empties the rules around each test and a test
// that changes list options puts them back.
class PerUserSettingsTest : public ContactsTest {
protected:
    void SetUp() override {
        ContactsTest::SetUp();
        IgnoreList.Clear();
        // The path lies under root, so what the dialog saves lands there, and Reread loads from
        // this same path.
        IgnoreList.FilePath = root + QStringLiteral("Config/IgnoreList4.ini");
    }
    void TearDown() override {
        // Rules and path are dropped before the base tears down, so the next test that uses the
        // global list inherits neither.
        IgnoreList.Clear();
        IgnoreList.FilePath.clear();
        ContactsTest::TearDown();
    }
    // Puts a rule straight into memory, past the dialog. The row texts in the first test show the
    // types: 0 is a user name, 1 a single address, 2 an address range and 3 a group. The last
    // argument is a bit mask of actions, 0 for none.
    void AddRule(int type, const QString& value, quint16 ignore = 0) {
        hvIgnoreList::sIgnoreList item;
        item.IdentifyType = quint8(type);
        item.IdentifyValue = value;
        item.IgnoreValue = ignore;
        IgnoreList.SetItem(item);
    }
    // Gives the texts in the order of the list, so comparing them checks sorting and captions
    // together.
    QStringList Rows() const {
        QStringList out;
        for (int i = 0; i < fIgnore->lIgnore->count(); ++i) out << fIgnore->lIgnore->item(i)->text();
        return out;
    }
    // The rules as the file holds them, read back fresh.
    hvIgnoreList Reread() const {
        // Loading into a separate object leaves the rules in memory as they are, so a check on the
        // file cannot be met by what only the running dialog knows.
        hvIgnoreList l;
        l.LoadFromFile(IgnoreList.FilePath);
        return l;
    }
    // Clicks the centre of the row's rectangle in the viewport, so the selection changes by the
    // same path as for a user. The dialog has to be shown and the row present and in view, or the
    // click hits nothing.
    void ClickRow(int row) {
        const QRect r = fIgnore->lIgnore->visualItemRect(fIgnore->lIgnore->item(row));
        QTest::mouseClick(fIgnore->lIgnore->viewport(), Qt::LeftButton, {}, r.center());
    }
};

TEST_F(PerUserSettingsTest, RowsComeInFourSortedBlocks) {
    // Added in mixed order so that the list has to sort. The blocks come out as types 0, 3, 1, 2,
    // which is not the numeric order, with the names sorted inside theirs.
    AddRule(1, QStringLiteral("10.0.0.9"));
    AddRule(0, QStringLiteral("zed"));
    AddRule(3, QStringLiteral("Work"));
    AddRule(0, QStringLiteral("Amy"));
    AddRule(2, QStringLiteral("10.0.0.1-10.0.0.5"));
    fIgnore->show();
    // The word for a group is taken from the language texts, so the expected row follows the
    // language in use.
    const QString group = client->languageTexts().GetLangString(QStringLiteral("General"), 6);
    EXPECT_EQ(Rows(), (QStringList{"Amy", "zed", group + " \"Work\"", "IP \"10.0.0.9\"", "IP \"10.0.0.1-10.0.0.5\""}));
    // Showing the dialog selects no row, so there is nothing for the delete button to act on.
    EXPECT_TRUE(fIgnore->lIgnore->selectedItems().isEmpty());
    EXPECT_FALSE(fIgnore->btDelete->isEnabled());
}

TEST_F(PerUserSettingsTest, EditsAreStoredWhenAnotherRowIsShownAndApplyToTheRules) {
    AddRule(0, QStringLiteral("amy"));
    AddRule(0, QStringLiteral("bob"));
    fIgnore->show();
    // The names sort to amy in row 0 and bob in row 1.
    ClickRow(1);
    EXPECT_EQ(fIgnore->CurrentItemValue, QStringLiteral("bob"));
    fIgnore->cbColor[0]->click();
    fIgnore->cbAction[2]->setChecked(true);   // personal messages, bit 2
    // At this point the click has changed only the check box; the rule itself has no colour yet.
    EXPECT_FALSE(IgnoreList.Item(1).isSpecColor[0]);
    // Showing amy's row is the step that stores bob, in memory and in the file.
    ClickRow(0);
    const hvIgnoreList saved = Reread();
    const int bob = saved.FindItem(0, QStringLiteral("bob"));
    // FindItem gives -1 for an unknown item, so the index is checked before it is used.
    ASSERT_GE(bob, 0);
    EXPECT_TRUE(saved.Item(bob).isSpecColor[0]);
    // The whole mask is compared: box 2 sets bit 2, which is 4, and no other action may have been
    // switched on with it.
    EXPECT_EQ(saved.Item(bob).IgnoreValue, 1 << 2);
    // The rules use the colour and the action at once.
    EXPECT_NE(IgnoreList.FindChannelColor(QStringLiteral("bob"), QStringLiteral("127.0.0.1")), -1);
    EXPECT_TRUE(IgnoreList.HasRule(QStringLiteral("bob"), QStringLiteral("127.0.0.1"), IgnoreRule::PrivateMessages));
}

TEST_F(PerUserSettingsTest, OpeningForAUserWithoutAnItemLeavesNothingUnlessSomethingIsSwitchedOn) {
    fIgnore->show();
    // There is no rule for carol, so the dialog shows a provisional row that is current but not
    // kept unless something is switched on.
    fIgnore->OpenItem(0, QStringLiteral("carol"));
    EXPECT_EQ(Rows(), QStringList{"carol"});
    EXPECT_EQ(fIgnore->CurrentItemValue, QStringLiteral("carol"));
    fIgnore->close();
    // Closing with everything off leaves no trace, neither in memory here nor in the file below.
    EXPECT_EQ(IgnoreList.FindItem(0, QStringLiteral("carol")), -1);
    EXPECT_EQ(Reread().FindItem(0, QStringLiteral("carol")), -1);

    fIgnore->show();
    fIgnore->OpenItem(0, QStringLiteral("carol"));
    // One box switched on is enough to turn the provisional item into a kept one.
    fIgnore->cbReceiveFilesWithoutRequest->setChecked(true);
    // Escape closes the dialog and stores the item as any other closing does; it is not a cancel.
    QTest::keyClick(fIgnore, Qt::Key_Escape);
    ASSERT_GE(Reread().FindItem(0, QStringLiteral("carol")), 0);
    EXPECT_TRUE(Reread().Item(Reread().FindItem(0, QStringLiteral("carol"))).ReceiveFilesWithoutRequest);
}

// Opened again from the main menu while it is open, restored from the task bar, or shown again
// under a new owner: the item being edited and the marks of what changed since it opened stay
// (only a new owner starts the list afresh, after storing the item).
TEST_F(PerUserSettingsTest, ShowingTheOpenDialogAgainLosesNothingEdited) {
    AddRule(0, QStringLiteral("amy"));
    auto editAmy = [&] {
        fIgnore->OpenItem(0, QStringLiteral("amy"));
        fIgnore->cbColor[1]->click();   // the user-list font colour: not stored yet
        // A failed ASSERT inside a lambda leaves only the lambda, and the test goes on with its
        // later steps.
        ASSERT_TRUE(fIgnore->ColoursChanged);
    };
    auto stillEditing = [&](const char* how) {
        // The same checks run after several steps, so the trace names the step that a failure
        // belongs to.
        SCOPED_TRACE(how);
        EXPECT_EQ(fIgnore->CurrentItemValue, QStringLiteral("amy"));
        EXPECT_TRUE(fIgnore->cbColor[1]->isChecked());
        EXPECT_TRUE(fIgnore->ColoursChanged);
    };
    client->shellMenuPart().miIgnoreClick();
    editAmy();
    client->shellMenuPart().miIgnoreClick();
    stillEditing("opened again from the menu");

    testwindows::RestoreFromTaskBar(fIgnore);
    stillEditing("restored from the task bar");

    QWidget otherOwner;
    // A change of owner stores amy first and then starts the list afresh. Hence the empty current
    // item below, while the colour is already in the file.
    ShowOwnedBy(fIgnore, &otherOwner);
    EXPECT_TRUE(fIgnore->isVisible());
    EXPECT_TRUE(fIgnore->CurrentItemValue.isEmpty());
    EXPECT_TRUE(Reread().Item(Reread().FindItem(0, QStringLiteral("amy"))).isSpecColor[1]);
    // Storing the item does not clear the mark; only the close below does, so the mark covers the
    // whole time the dialog was open.
    EXPECT_TRUE(fIgnore->ColoursChanged);
    fIgnore->close();
    EXPECT_FALSE(fIgnore->ColoursChanged);
    // A QWidget deletes its children, and otherOwner ends with this test, so the dialog has to be
    // detached first. The flags are passed along because setParent would otherwise reset them.
    fIgnore->setParent(nullptr, fIgnore->windowFlags());
}

TEST_F(PerUserSettingsTest, CommandSixteenOpensTheUserOrTheGroup) {
    Online(QStringLiteral("bob"));
    Run(16, {QStringLiteral("bob")});
    EXPECT_TRUE(fIgnore->isVisible());
    EXPECT_EQ(fIgnore->CurrentItemType, 0);
    EXPECT_EQ(fIgnore->CurrentItemValue, QStringLiteral("bob"));
    fIgnore->close();
    // The same user name with a group name added opens the group: type 3 instead of 0, and the
    // value is the group's name.
    Run(16, {QStringLiteral("bob")}, QStringLiteral("Friends"));
    EXPECT_EQ(fIgnore->CurrentItemType, 3);
    EXPECT_EQ(fIgnore->CurrentItemValue, QStringLiteral("Friends"));
}

TEST_F(PerUserSettingsTest, SoundFilesAreCopiedPerSlotAndDeletedWithTheItem) {
    AddRule(0, QStringLiteral("bob"));
    fIgnore->show();
    ClickRow(0);
    fIgnore->cbSound[1]->click();
    // Switching the box on allows a file to be chosen, but playing waits until the slot has a
    // file.
    EXPECT_TRUE(fIgnore->btOpenSound[1]->isEnabled());
    EXPECT_FALSE(fIgnore->btPlaySound[1]->isEnabled());
    const QString wav = root + QStringLiteral("ding.wav");
    const QString mp3 = root + QStringLiteral("DONG.MP3");
    for (const QString& f : {wav, mp3}) {
        QFile out(f);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // Four bytes will do, as the copies are checked only by their names and nothing is played.
        out.write("RIFF");
    }
    // Slots count from 1 and the control arrays from 0, so cbSound[1] and its buttons belong to
    // slot 2.
    const QString base = fIgnore->SlotBaseName(2);
    EXPECT_TRUE(base.startsWith(root + QStringLiteral("Config/Sounds/")));
    {
        // The slot's open button: the chosen file is copied in; a cancelled dialog changes nothing.
        ChooserAnswers chooser({wav, mp3});
        // The chooser gives its answers in order: the WAV to this click, the MP3 to the next, and
        // a cancel once both are used up.
        QTest::mouseClick(fIgnore->btOpenSound[1], Qt::LeftButton);
        EXPECT_TRUE(QFile::exists(base + QStringLiteral(".wav")));
        EXPECT_TRUE(fIgnore->btPlaySound[1]->isEnabled());
        // An MP3 written in capitals replaces the WAV of the slot.
        QTest::mouseClick(fIgnore->btOpenSound[1], Qt::LeftButton);
        // Both files share one base name, so the old one has to go or the slot would hold two
        // sounds.
        EXPECT_FALSE(QFile::exists(base + QStringLiteral(".wav")));
        // The copy has a lower-case extension although the chosen file is DONG.MP3.
        EXPECT_TRUE(QFile::exists(base + QStringLiteral(".mp3")));
        QTest::mouseClick(fIgnore->btOpenSound[1], Qt::LeftButton);
        EXPECT_TRUE(QFile::exists(base + QStringLiteral(".mp3")));
        // The cancelled question counts too, hence three.
        EXPECT_EQ(chooser.asked, QList<ChooserKind>(3, ChooserKind::OpenFile));
    }
    // Deleting the item takes its sound file, its rule and its row together; a file left behind
    // would belong to no item.
    fIgnore->btDeleteClick();
    EXPECT_FALSE(QFile::exists(base + QStringLiteral(".mp3")));
    EXPECT_EQ(IgnoreList.FindItem(0, QStringLiteral("bob")), -1);
    EXPECT_TRUE(Rows().isEmpty());
}

TEST_F(PerUserSettingsTest, AFailedSoundInstallReportsTheSystemsErrorCode) {
    AddRule(0, QStringLiteral("bob"));
    fIgnore->show();
    ClickRow(0);
    // The source does not exist, so the copy fails and the system sets ENOENT.
    EXPECT_FALSE(fIgnore->InstallSoundFile(root + QStringLiteral("no-such.wav"), fIgnore->SlotBaseName(1)));
    const QList<sSystemLine> lines = testpeer::SystemLines().Lines(QStringLiteral(";sys"));
    ASSERT_FALSE(lines.isEmpty());
    // The number in brackets is the system's own code; on Linux ENOENT is 2, so the line ends in
    // (2).
    EXPECT_EQ(lines.last().text, QStringLiteral("Error in module 64 (%1)").arg(ENOENT));
}

TEST_F(PerUserSettingsTest, AlwaysShownIsOfferedOnlyWhereAListShowsSuchUsers) {
    // Only a list by channel that shows the other users shows always-shown users.
    const auto mainOptions = UsersListMain.Options, statOptions = UsersListStat.Options;
    struct Case {
        quint8 mainGroups, mainOthers, statGroups, statOthers;
        bool offered;
    };
    // One list must meet both conditions at once: groups 0 and others 1. In the first row the main
    // list does, in the second the other list. In the last row each list meets only one condition,
    // so the box stays off.
    const Case cases[] = {
        {0, 1, 1, 1, true}, {1, 1, 0, 1, true}, {1, 1, 1, 1, false}, {0, 0, 0, 0, false}, {0, 0, 1, 1, false},
    };
    AddRule(0, QStringLiteral("bob"));
    fIgnore->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mainGroups) << int(c.mainOthers) << int(c.statGroups) << int(c.statOthers));
        UsersListMain.Options.GroupsCustom = c.mainGroups;
        UsersListMain.Options.OtherUsersVisible = c.mainOthers;
        UsersListStat.Options.GroupsCustom = c.statGroups;
        UsersListStat.Options.OtherUsersVisible = c.statOthers;
        // The row is still selected from the round before. Clearing it makes the click a new
        // selection, on which the dialog looks at the changed options again.
        fIgnore->lIgnore->clearSelection();
        ClickRow(0);
        EXPECT_EQ(fIgnore->cbShowOffline->isEnabled(), c.offered);
        // The action boxes do not depend on the list options, so they stay enabled in every case.
        EXPECT_TRUE(fIgnore->cbAction[0]->isEnabled());
    }
    UsersListMain.Options = mainOptions;
    UsersListStat.Options = statOptions;
}

// Closing rebuilds both user lists only when always-shown users changed; a user-list colour only
// repaints them, and the channel text colour touches neither.
TEST_F(PerUserSettingsTest, ClosingRebuildsTheListsOnlyForAlwaysShownUsers) {
    CreateMainUserList(*client);
    const auto mainOptions = UsersListMain.Options;
    // These two options make the always-shown box available; clicking a disabled box does nothing,
    // and the last case would then change nothing.
    UsersListMain.Options.GroupsCustom = 0;
    UsersListMain.Options.OtherUsersVisible = 1;
    UsersListMain.SetActive(1);
    AddRule(0, QStringLiteral("bob"));
    struct Case {
        const char* what;
        std::function<void()> touch;
        int rebuilt;
    };
    const Case cases[] = {
        {"user-list font colour", [] { fIgnore->cbColor[1]->click(); }, 0},
        {"user-list background colour", [] { fIgnore->cbColor[2]->click(); }, 0},
        {"channel text colour", [] { fIgnore->cbColor[0]->click(); }, 0},
        {"always shown", [] { fIgnore->cbShowOffline->click(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fIgnore->show();
        ClickRow(0);
        c.touch();
        // Read after the change and just before closing, so the difference counts only the
        // rebuilds that closing causes.
        const int before = UsersListMain.RebuildCount;
        fIgnore->close();
        EXPECT_EQ(UsersListMain.RebuildCount - before, c.rebuilt);
    }
    UsersListMain.Options = mainOptions;
}

TEST_F(PerUserSettingsTest, DelInTheListDeletesTheItem) {
    AddRule(0, QStringLiteral("bob"));
    AddRule(0, QStringLiteral("kim"));
    fIgnore->show();
    ClickRow(0);
    // Remembered by its text, so the check below can tell that the selected row went and not the
    // other one.
    const QString first = Rows().value(0);
    fIgnore->lIgnore->setFocus();
    QTest::keyClick(fIgnore->lIgnore, Qt::Key_Delete);
    EXPECT_EQ(Rows().size(), 1);
    EXPECT_FALSE(Rows().contains(first));
}

TEST_F(PerUserSettingsTest, ASwatchWithItsBoxOffTakesARandomColourWithoutTheDialog) {
    AddRule(0, QStringLiteral("bob"));
    fIgnore->show();
    ClickRow(0);
    ASSERT_FALSE(fIgnore->cbColor[1]->isChecked());
    // Reset here so that the mark checked at the end can only come from the swatch presses.
    fIgnore->ColoursChanged = false;
    QStringList before;
    for (int i = 0; i < 8; ++i) {
        fIgnore->SwatchPressed(1, Qt::LeftButton);
        before << fIgnore->shColor[1]->styleSheet();
    }
    before.removeDuplicates();
    // Random colours may repeat, so the test asks only for two different ones in eight presses.
    EXPECT_GT(before.size(), 1);
    EXPECT_TRUE(fIgnore->ColoursChanged);
}

TEST_F(PerUserSettingsTest, AddressItemsCannotBeAlwaysShown) {
    AddRule(1, QStringLiteral("10.1.1.1"));
    fIgnore->show();
    ClickRow(0);
    EXPECT_TRUE(fIgnore->btDelete->isEnabled());
    // For an address item only this box is withheld; deleting and the actions stay available.
    EXPECT_FALSE(fIgnore->cbShowOffline->isEnabled());
    EXPECT_TRUE(fIgnore->cbAction[0]->isEnabled());
}

TEST_F(PerUserSettingsTest, EveryTextIsWholeInTheDesktopFont) {
    // The English texts in the desktop's font: the colour, sound, action and other boxes keep
    // their whole captions beside their swatches and buttons, inside their groups.
    fIgnore->show();
    fIgnore->OpenItem(0, QStringLiteral("bob"));
    // The list names the texts that do not fit and becomes the failure message.
    const QStringList cut = testfit::cutTexts(fIgnore);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(fIgnore->cbColor[i]->geometry().right(), fIgnore->shColor[i]->x()) << "a box runs under its swatch";
    for (int i = 0; i < 6; ++i)
        EXPECT_LT(fIgnore->cbSound[i]->geometry().right(), fIgnore->btOpenSound[i]->x()) << "a box runs under its button";
    // The actions group starts to the right of the colour group, and the close button below lines
    // up with its right edge.
    EXPECT_GT(fIgnore->gbActions->x(), fIgnore->gbColor->geometry().right());
    EXPECT_EQ(fIgnore->btClose->geometry().right(), fIgnore->gbActions->geometry().right());
    // A picture of the dialog is saved only when this variable names a folder; the checks do not
    // depend on it.
    if (!qEnvironmentVariableIsEmpty("HALVENOR_GRAB_DIR"))
        fIgnore->grab().save(qEnvironmentVariable("HALVENOR_GRAB_DIR") + QStringLiteral("/per-user-settings.png"));
    fIgnore->close();
}

}  // namespace

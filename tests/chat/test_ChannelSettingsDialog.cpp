// The per-channel settings dialog: modes stored when another channel is shown and on close, the
// temporary item of a channel opened without one, adding, deleting and the list's mouse rules.
#include "tests/chat/ChannelWindowsFixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include "client/chat/TfChannelSettings.h"
#include "client/foundation/dialogs/TfInputBox.h"
#include "tests/support/TextFit.h"
#include <QMenu>
#include "tests/support/TaskBarRestore.h"

#include "client/chat/ChatPart.h"
#include "client/foundation/dialogs/DialogButtons.h"

namespace {

// Works the settings dialog against a file in a temporary folder and checks both its widgets and a
// fresh read of that file. SetUp points the global Channels at the file before the dialog exists;
// a test then adds items, shows the dialog and works it with mouse clicks, a key, drop-down
// changes or direct handler calls. A mode set in a drop-down counts as stored once DiskItem
// returns it, which is how the tests tell edited from saved. Channels, fInputBox and
// fChannelSettings are globals, so TearDown deletes both windows and empties Channels for the next
// test.
class ChannelSettingsTest : public ChannelWindowsTest {
protected:
    void SetUp() override {
        ChannelWindowsTest::SetUp();
        // A fatal failure here ends SetUp and GoogleTest skips the test body, so no test works on
        // "/ChannelSettings.ini", the path that an invalid folder's empty path() would give.
        ASSERT_TRUE(dir.isValid());
        Channels.SettingsFile = dir.path() + QStringLiteral("/ChannelSettings.ini");
        // Items left in memory by an earlier test would appear as extra rows, and the list is
        // compared as a whole.
        Channels.IndividualSettings.clear();
        fInputBox = new TfInputBox();
        fChannelSettings = new TfChannelSettings();
    }
    void TearDown() override {
        // The dialog goes before Channels loses its items and file name, the reverse of the order
        // in SetUp.
        delete fChannelSettings;
        delete fInputBox;
        Channels.IndividualSettings.clear();
        Channels.SettingsFile.clear();
        ChannelWindowsTest::TearDown();
    }
    // Only the first of the seven modes can be chosen, the one cbNewMessagesIndicationMode shows.
    // SetIndividualSettings also writes the settings file, so an added item is on disk before the
    // dialog opens.
    void Add(const char* name, quint8 first = 0) {
        const quint8 modes[7] = {first, 0, 0, 0, 0, 0, 0};
        Channels.SetIndividualSettings(QString::fromUtf8(name), modes);
    }
    // The items as the settings file holds them, read back fresh.
    std::vector<sIndividualSettings> OnDisk() const { return LoadIndividualSettingsFile(Channels.SettingsFile); }
    // The result points into a static vector that the next call refills, so use it at once and
    // call again for a later state. It is null when the file has no such channel, which is why
    // tests assert on it before reading a mode.
    const sIndividualSettings* DiskItem(const QString& name) const {
        static std::vector<sIndividualSettings> items;
        items = OnDisk();
        for (const auto& i : items)
            if (i.Channel == name) return &i;
        return nullptr;
    }
    // Names come in row order, so a comparison checks the sorting as well as the contents.
    QStringList ListNames() const {
        QStringList out;
        for (int i = 0; i < fChannelSettings->lbChannelSettingsList->count(); ++i)
            out << fChannelSettings->lbChannelSettingsList->item(i)->text();
        return out;
    }
    // The list must be showing for its rows to have a place to click. The ASSERT leaves this
    // helper alone, not the test that called it.
    void Click(const QString& name) {
        auto found = fChannelSettings->lbChannelSettingsList->findItems(name, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty());
        // visualItemRect answers in viewport coordinates, so the click goes to the viewport and
        // not to the list widget itself.
        const QRect r = fChannelSettings->lbChannelSettingsList->visualItemRect(found.first());
        QTest::mouseClick(fChannelSettings->lbChannelSettingsList->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Removed with the fixture object, after TearDown, so the file's folder is still there while
    // the dialog is deleted.
    QTemporaryDir dir;
};

TEST_F(ChannelSettingsTest, ShowingListsSortedNamesWithNothingSelectedAndTheEditorOff) {
    Add("zeta");
    Add("Alpha");
    Add("mid");
    fChannelSettings->show();
    EXPECT_EQ(ListNames(), (QStringList{"Alpha", "mid", "zeta"}));
    EXPECT_TRUE(fChannelSettings->lbChannelSettingsList->selectedItems().isEmpty());
    EXPECT_TRUE(fChannelSettings->ShownChannel().isEmpty());
    // With no channel shown, each drop-down is disabled and back at index 0.
    for (QComboBox* c : fChannelSettings->Modes) {
        EXPECT_FALSE(c->isEnabled());
        EXPECT_EQ(c->currentIndex(), 0);
    }
}

// Capitals do not put a name first: the list reads as a person would sort it, and a name opened
// later takes its place among them.
TEST_F(ChannelSettingsTest, NamesSortWithoutRegardToCase) {
    // Compared by character code, "Mid" would come before "alpha"; the expected order is alpha,
    // Mid, zeta.
    Add("zeta");
    Add("Mid");
    Add("alpha");
    fChannelSettings->show();
    EXPECT_EQ(ListNames(), (QStringList{"alpha", "Mid", "zeta"}));
    // Neither name has an item yet, so OpenChannel must insert a row: beta between alpha and Mid,
    // Omega between Mid and zeta. The row for beta stays when Omega is opened.
    fChannelSettings->OpenChannel(QStringLiteral("beta"));
    fChannelSettings->OpenChannel(QStringLiteral("Omega"));
    EXPECT_EQ(ListNames(), (QStringList{"alpha", "beta", "Mid", "Omega", "zeta"}));
}

TEST_F(ChannelSettingsTest, ChangingAModeAndSelectingAnotherChannelStoresItAtOnce) {
    Add("one");
    Add("two", 2);
    fChannelSettings->show();
    Click(QStringLiteral("one"));
    EXPECT_EQ(fChannelSettings->ShownChannel(), QStringLiteral("one"));
    fChannelSettings->cbSoundsMode->setCurrentIndex(1);
    ASSERT_NE(DiskItem(QStringLiteral("one")), nullptr);
    EXPECT_EQ(DiskItem(QStringLiteral("one"))->Sounds, 0);   // the list has no change handler
    // Selecting "two" is what writes "one". The old channel must be stored before the editor loads
    // the new one, or the 1 just set for sounds would be lost.
    Click(QStringLiteral("two"));
    EXPECT_EQ(DiskItem(QStringLiteral("one"))->Sounds, 1);
    // The 2 is the first mode given to Add, so the editor now holds the modes of "two" and none
    // left from "one".
    EXPECT_EQ(fChannelSettings->cbNewMessagesIndicationMode->currentIndex(), 2);
    // Esc stores the shown channel too.
    fChannelSettings->cbVideoClipsMode->setCurrentIndex(2);
    QTest::keyClick(fChannelSettings, Qt::Key_Escape);
    EXPECT_FALSE(fChannelSettings->isVisible());
    EXPECT_EQ(DiskItem(QStringLiteral("two"))->VideoClips, 2);
}

// Opened again from a chat window while it is open, or restored from the task bar, the dialog
// keeps the mode being edited; shown again under a new owner it starts afresh after storing it.
TEST_F(ChannelSettingsTest, ShowingTheOpenDialogAgainLosesNoModeBeingEdited) {
    Add("lobby");
    Add("hall");
    client->chatPart().OpenChannelSettings(QStringLiteral("lobby"));
    fChannelSettings->cbSoundsMode->setCurrentIndex(2);
    client->chatPart().OpenChannelSettings();
    EXPECT_EQ(fChannelSettings->ShownChannel(), QStringLiteral("lobby"));
    EXPECT_EQ(fChannelSettings->cbSoundsMode->currentIndex(), 2);

    testwindows::RestoreFromTaskBar(fChannelSettings);
    EXPECT_EQ(fChannelSettings->ShownChannel(), QStringLiteral("lobby"));
    EXPECT_EQ(fChannelSettings->cbSoundsMode->currentIndex(), 2);
    ASSERT_NE(DiskItem(QStringLiteral("lobby")), nullptr);
    // Mode(2) is the sounds mode. It is still 0 on disk, so the 2 seen above lived in the
    // drop-down alone: neither showing the dialog again nor restoring it stored or reloaded
    // anything.
    EXPECT_EQ(DiskItem(QStringLiteral("lobby"))->Mode(2), 0);

    QWidget otherOwner;
    ShowOwnedBy(fChannelSettings, &otherOwner);
    EXPECT_TRUE(fChannelSettings->isVisible());
    EXPECT_TRUE(fChannelSettings->ShownChannel().isEmpty());
    ASSERT_NE(DiskItem(QStringLiteral("lobby")), nullptr);
    EXPECT_EQ(DiskItem(QStringLiteral("lobby"))->Mode(2), 2);
    // Qt deletes a widget's children with it, and otherOwner dies at the end of this test while
    // TearDown still deletes the dialog, so the dialog is detached first. The flags are passed
    // along because setParent with a parent alone resets them.
    fChannelSettings->setParent(nullptr, fChannelSettings->windowFlags());
}

TEST_F(ChannelSettingsTest, OpeningAChannelWithoutAnItemLeavesNothingUnlessAModeChanged) {
    fChannelSettings->show();
    fChannelSettings->OpenChannel(QStringLiteral("#room"));
    EXPECT_EQ(fChannelSettings->ShownChannel(), QStringLiteral("#room"));
    EXPECT_EQ(ListNames(), (QStringList{"#room"}));
    fChannelSettings->close();
    // The item is gone from memory as well as from the file, so a later save cannot bring it back.
    EXPECT_EQ(Channels.FindIndividualSettings(QStringLiteral("#room")), -1);
    EXPECT_EQ(DiskItem(QStringLiteral("#room")), nullptr);

    fChannelSettings->show();
    fChannelSettings->OpenChannel(QStringLiteral("#room"));
    // One changed mode is enough to turn the temporary item into a stored one when the dialog
    // closes.
    fChannelSettings->cbHistoryMode->setCurrentIndex(1);
    fChannelSettings->close();
    ASSERT_NE(DiskItem(QStringLiteral("#room")), nullptr);
    EXPECT_EQ(DiskItem(QStringLiteral("#room"))->History, 1);
}

TEST_F(ChannelSettingsTest, AddedNamesStayWithDefaultModesAndAnExistingNameIsOnlySelected) {
    Add("old", 1);
    fChannelSettings->show();
    // Set up before btAddClick, because that call does not return until the input box is closed;
    // the lambda runs while the box is open.
    WhenModal([] {
        fInputBox->eText->setText(QStringLiteral("fresh"));
        QTest::mouseClick(fInputBox->btOK, Qt::LeftButton);
    });
    fChannelSettings->btAddClick();
    EXPECT_EQ(fChannelSettings->ShownChannel(), QStringLiteral("fresh"));
    WhenModal([] {
        fInputBox->eText->setText(QStringLiteral("old"));
        QTest::mouseClick(fInputBox->btOK, Qt::LeftButton);
    });
    // "old" already has an item, so it is selected with its first mode still 1, and the file ends
    // with two items, not three.
    fChannelSettings->btAddClick();
    EXPECT_EQ(fChannelSettings->ShownChannel(), QStringLiteral("old"));
    EXPECT_EQ(fChannelSettings->cbNewMessagesIndicationMode->currentIndex(), 1);
    EXPECT_EQ(ListNames(), (QStringList{"fresh", "old"}));
    fChannelSettings->close();
    // No mode of "fresh" was changed, yet it is kept: a name added by the button is not temporary
    // like one opened through OpenChannel.
    EXPECT_NE(DiskItem(QStringLiteral("fresh")), nullptr);
    EXPECT_EQ(OnDisk().size(), 2u);
}

TEST_F(ChannelSettingsTest, DeletingTheShownChannelEmptiesTheEditorAndTheList) {
    Add("keep");
    Add("drop", 1);
    fChannelSettings->show();
    Click(QStringLiteral("drop"));
    fChannelSettings->btDeleteClick();
    EXPECT_EQ(ListNames(), (QStringList{"keep"}));
    EXPECT_TRUE(fChannelSettings->ShownChannel().isEmpty());
    EXPECT_EQ(DiskItem(QStringLiteral("drop")), nullptr);
    // Closing stores the shown channel, so an editor still holding "drop" would write it back;
    // hence the second look at the file.
    fChannelSettings->close();
    EXPECT_EQ(DiskItem(QStringLiteral("drop")), nullptr);
}

TEST_F(ChannelSettingsTest, AClickBelowTheRowsStoresAndEmptiesTheEditorAndARightClickSelects) {
    Add("a");
    Add("b");
    fChannelSettings->show();
    Click(QStringLiteral("a"));
    fChannelSettings->cbTrayPopupMessagesMode->setCurrentIndex(2);
    QWidget* vp = fChannelSettings->lbChannelSettingsList->viewport();
    // Three pixels above the viewport's bottom edge, which lies below the two rows.
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(10, vp->height() - 3));
    EXPECT_TRUE(fChannelSettings->ShownChannel().isEmpty());
    EXPECT_EQ(DiskItem(QStringLiteral("a"))->TrayPopupMessages, 2);
    auto found = fChannelSettings->lbChannelSettingsList->findItems(QStringLiteral("b"), Qt::MatchExactly);
    const QRect r = fChannelSettings->lbChannelSettingsList->visualItemRect(found.first());
    QTest::mouseClick(vp, Qt::RightButton, {}, r.center());
    EXPECT_EQ(fChannelSettings->ShownChannel(), QStringLiteral("b"));
    // An open popup menu takes the mouse input, so it must not outlast this test.
    fChannelSettings->pmChannelSettingsList->hide();
}

TEST_F(ChannelSettingsTest, EveryCaptionAndModeIsWholeInTheDesktopFont) {
    // The English texts in the desktop's font: "As in the main settings" and the longest
    // captions fit their drop-downs and labels, and the window holds them all.
    Add("lobby");
    fChannelSettings->show();
    Click(QStringLiteral("lobby"));
    const QStringList cut = testfit::cutTexts(fChannelSettings);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
    // right() is the last pixel inside the caption, so a drop-down may start at the very next one.
    // The captions are measured by lbModes[0].
    for (QComboBox* c : fChannelSettings->Modes)
        EXPECT_GT(c->x(), fChannelSettings->lbModes[0]->geometry().right()) << "a drop-down covers a caption";
    EXPECT_EQ(fChannelSettings->btClose->geometry().right(), fChannelSettings->gbChannel->geometry().right());
    // Saves a picture for viewing when the variable names a folder; no expectation depends on it.
    if (!qEnvironmentVariableIsEmpty("HALVENOR_GRAB_DIR"))
        fChannelSettings->grab().save(qEnvironmentVariable("HALVENOR_GRAB_DIR") + QStringLiteral("/channel-settings.png"));
}

}  // namespace

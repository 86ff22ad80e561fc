/*
 * Drives the contact list with mouse clicks and file drops and checks selection, folding, menus
 * and where dropped files go. The click fixture sets up one group of two online users and a third
 * user outside it; the drop fixture adds the main form, the transfer windows and a hook that
 * records message boxes instead of showing them. Clicks are sent to the viewport at row centres,
 * while drags and drops call the list's handlers directly. The later tests also count coloured
 * pixels, since the list can hide a selection that still exists underneath.
 */
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "client/contacts/hvUsersList.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/transfer/TfChoseFiles.h"
#include "client/transfer/TfFilesTransfer.h"
#include "platform/IniFile.h"
#include "tests/contacts/UsersListFixture.h"
#include "client/mainform/FoundationPart.h"

namespace {

using Node = hvUsersList::Node;

// Ann and bob are members of Team, and carl falls under the other-users row, so GroupNodes[0] is
// Team and GroupNodes[1] holds carl.
class UsersListClickTest : public UsersListTest {
protected:
    void SetUp() override
    {
        UsersListTest::SetUp();
        SetGroups({{QStringLiteral("Team"), {QStringLiteral("ann"), QStringLiteral("bob")}}});
        AddOnline({QStringLiteral("ann")});
        AddOnline({QStringLiteral("bob")});
        AddOnline({QStringLiteral("carl")});
        list->Options.GroupsCustom = 1;
        host->show();
        list->Rebuild();
    }
    // The point is in viewport coordinates, as the mouse helper expects. A row inside a folded
    // parent has no rectangle, so its parent must be open before this is used.
    QPoint CentreOf(const Node* node) const { return tree->visualRect(list->IndexOf(node)).center(); }
    void Click(Qt::MouseButton button, const QPoint& at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseClick(tree->viewport(), button, mods, at);
    }
};

TEST_F(UsersListClickTest, ALeftClickOnAGroupRowTogglesItAndTheNextStartShowsItTheSameWay)
{
    Node* team = list->GroupNodes[0];
    ASSERT_TRUE(tree->isExpanded(list->IndexOf(team)));
    Click(Qt::LeftButton, CentreOf(team));
    EXPECT_FALSE(tree->isExpanded(list->IndexOf(team)));
    // The name is stored with the group's own spelling, while the lookup further down with "team"
    // shows that the comparison ignores case.
    EXPECT_EQ(list->Options.CollapsedGroups, QStringList{QStringLiteral("Team")});
    EXPECT_EQ(list->CountSelectedUsers(), 0);

    // A second list on the same settings file stands for the next program start. It sees the
    // folded group, so the click itself must have saved the state; the test makes no save call.
    hvUsersList next;
    next.Options.IniPath = list->Options.IniPath;
    next.LoadSettings(1);
    EXPECT_FALSE(next.IsGroupExpanded(QStringLiteral("team")));

    // The second click has to take the name out of CollapsedGroups again, not just open the row,
    // or the group would come up folded at the next start.
    Click(Qt::LeftButton, CentreOf(team));
    EXPECT_TRUE(tree->isExpanded(list->IndexOf(team)));
    EXPECT_TRUE(list->Options.CollapsedGroups.isEmpty());
    // The other-users row keeps its state in the outside flag.
    Click(Qt::LeftButton, CentreOf(list->GroupNodes[1]));
    EXPECT_EQ(list->Options.ExpandedOutside, 0);
    EXPECT_FALSE(tree->isExpanded(list->IndexOf(list->GroupNodes[1])));
}

TEST_F(UsersListClickTest, ARightClickOnAGroupRowSelectsItWithItsMembersAndNamesTheGroup)
{
    Click(Qt::RightButton, CentreOf(list->GroupNodes[0]));
    // The count covers user rows: the parent row is selected as well but is not counted, hence 2
    // and not 3.
    EXPECT_EQ(list->CountSelectedUsers(), 2);
    QStringList names;
    list->GetSelectedUserNames(names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("ann"), QStringLiteral("bob")}));
    EXPECT_EQ(list->GetSelectedGroupName(), QStringLiteral("Team"));
    EXPECT_FALSE(list->OptionsMenu->isVisible());
    // The other-users row is no contact group.
    Click(Qt::RightButton, CentreOf(list->GroupNodes[1]));
    EXPECT_EQ(list->GetSelectedGroupName(), QString());
}

TEST_F(UsersListClickTest, AGroupWithAnOfflineMemberHiddenGivesNoGroupName)
{
    SetGroups({{QStringLiteral("Team"), {QStringLiteral("ann"), QStringLiteral("bob"), QStringLiteral("gone")}}});
    list->Options.ShowOffline = 0;
    list->Rebuild();
    // The click selects the two visible members of three. Since that is not the whole group, no
    // group name is given, although the parent row itself was clicked.
    Click(Qt::RightButton, CentreOf(list->GroupNodes[0]));
    EXPECT_EQ(list->CountSelectedUsers(), 2);
    EXPECT_EQ(list->GetSelectedGroupName(), QString());
}

TEST_F(UsersListClickTest, ARightClickOnAnEmptyAreaWithNothingSelectedOpensTheOptionsMenu)
{
    // Five pixels above the bottom of the viewport lies below the last of these few rows, so the
    // click hits no row.
    Click(Qt::RightButton, QPoint(50, tree->viewport()->height() - 5));
    EXPECT_TRUE(list->OptionsMenu->isVisible());
    // The open menu would take the following mouse input, so it is closed before the test ends.
    list->OptionsMenu->hide();
}

TEST_F(UsersListClickTest, ARightClickOnAMemberOfAMultipleSelectionKeepsIt)
{
    const Node* ann = list->FindNode(QStringLiteral("ann"));
    const Node* carl = list->FindNode(QStringLiteral("carl"));
    Click(Qt::LeftButton, CentreOf(ann));
    Click(Qt::LeftButton, CentreOf(carl), Qt::ControlModifier);
    ASSERT_EQ(list->CountSelectedUsers(), 2);
    // A right click on a row that is already selected must not reduce the selection, as the
    // command that follows is meant for all selected users. The plain left click below does reduce
    // it to one.
    Click(Qt::RightButton, CentreOf(ann));
    EXPECT_EQ(list->CountSelectedUsers(), 2);
    EXPECT_EQ(list->GetSelectedUserAddress(), QByteArray());  // not exactly one user
    Click(Qt::LeftButton, CentreOf(ann));
    EXPECT_EQ(list->CountSelectedUsers(), 1);
    EXPECT_EQ(list->GetSelectedUserAddress(), QByteArray("\x0A\x00\x00\x01", 4));
    EXPECT_EQ(list->GetFirstSelectedUserName(), QStringLiteral("ann"));
}

TEST_F(UsersListClickTest, LeavingTheListClearsTheSelectionAndEnteringItStampsTheTick)
{
    Click(Qt::LeftButton, CentreOf(list->FindNode(QStringLiteral("ann"))));
    ASSERT_EQ(list->CountSelectedUsers(), 1);
    list->TreeEnter();
    EXPECT_NE(list->LastFocusTick, 0u);
    list->TreeExit();
    EXPECT_EQ(list->CountSelectedUsers(), 0);
}

class UsersListDropTest : public UsersListClickTest {
protected:
    // SetUp creates the form before it calls the base SetUp, so this already returns a real form
    // while the fixture is being set up.
    hvLinks* FormLinks() override { return client; }
    void SetUp() override
    {
        // The form first: the list is bound to a window of the form it works for.
        client = new TfChatClient();
        fChatClient = client;
        UsersListClickTest::SetUp();
        sServerOptions = ServerOptionsRecord();
        // With Flags at 0 the list takes no drops, as a later test shows, so this bit has to be
        // set for the drops that should get through.
        sServerOptions.Flags = 0x02;
        fFilesTransfer = new TfFilesTransfer(hvLinks::OfMainForm());
        fChoseFiles = new TfChoseFiles();
        // The hook answers at once, so no modal box can block the run. Counting the recorded texts
        // tells whether a drop was refused aloud or ignored silently.
        SetMessageBoxHook([this](const sShownMessageBox& box) {
            boxes << box.text;
            return mbResultOK;
        });
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture and must go first. The rest is taken down in
        // reverse order of SetUp: chooser, transfer window, list, and last the form that the list
        // is bound to.
        SetMessageBoxHook(nullptr);
        delete fChoseFiles;
        delete fFilesTransfer;
        fChoseFiles = nullptr;
        fFilesTransfer = nullptr;
        sServerOptions = ServerOptionsRecord();
        UsersListClickTest::TearDown();
        fChatClient = nullptr;
        delete client;
    }
    // Passes just a path and does not create a.txt; a test that wants the file accepted has to
    // create it first.
    void DropOn(const Node* node)
    {
        list->TreeDropFiles(node ? CentreOf(node) : QPoint(5, tree->viewport()->height() - 2),
                            {dir.filePath(QStringLiteral("a.txt"))});
    }
    TfChatClient* client = nullptr;
    QStringList boxes;
};

TEST_F(UsersListDropTest, FilesDroppedOntoAUserOfAnotherTransferLevelAreRefusedWithAMessage)
{
    // The exclusive or flips one bit, so the two flag values differ in it whatever the own flags
    // are: 0x00 gives 0x40 and 0x40 gives 0x00.
    ChatUsers.At(ChatUsers.FindByName(QStringLiteral("ann")))->UserFlags = quint8(client->foundationPart().OwnUserFlags ^ 0x40);
    DropOn(list->FindNode(QStringLiteral("ann")));
    EXPECT_EQ(boxes.size(), 1);
}

TEST_F(UsersListDropTest, FilesAndFoldersDroppedOntoAUserGoToTheFileChooser)
{
    QFile file(dir.filePath(QStringLiteral("a.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    // Equal flags put ann on the same transfer level, so the drop passes the check that the test
    // above fails.
    ChatUsers.At(ChatUsers.FindByName(QStringLiteral("ann")))->UserFlags = client->foundationPart().OwnUserFlags;
    list->TreeDropFiles(CentreOf(list->FindNode(QStringLiteral("ann"))),
                        {dir.filePath(QStringLiteral("a.txt")), dir.filePath(QStringLiteral("folder")) + QLatin1Char('/')});
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(fChoseFiles->Chosen(),
              (QStringList{dir.filePath(QStringLiteral("a.txt")), dir.filePath(QStringLiteral("folder")) + QLatin1Char('/')}));
}

TEST_F(UsersListDropTest, DropsOntoRowsThatCannotTakeFilesDoNothing)
{
    SetGroups({{QStringLiteral("Team"), {QStringLiteral("ann"), QStringLiteral("bob"), QStringLiteral("gone")}}});
    list->Rebuild();
    for (int i = 0; i < ChatUsers.Count; ++i)
        ChatUsers.At(i)->UserFlags = quint8(client->foundationPart().OwnUserFlags ^ 0x40);  // any real attempt would show a box
    DropOn(list->GroupNodes[0]);                                     // a parent row
    DropOn(list->FindNode(QStringLiteral("gone")));                 // an offline entry
    // Bob's flags still differ from the own ones, so an attempt would show a box. That none
    // appears proves that the restriction stops the drop before the levels are compared.
    ChatUsers.At(ChatUsers.FindByName(QStringLiteral("bob")))->Restrictions = 0x04;
    DropOn(list->FindNode(QStringLiteral("bob")));                  // no file transfers with him
    // This comes last because it blocks drops onto everybody; set earlier, it would hide whether
    // the cases above are stopped by their own checks.
    sServerOptions.Flags = 0;
    DropOn(list->FindNode(QStringLiteral("ann")));                  // the server allows no transfers
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(fChoseFiles->Chosen().isEmpty());
}

TEST_F(UsersListDropTest, TheRowUnderADragIsPaintedInTheSelectionColour)
{
    Node* ann = list->FindNode(QStringLiteral("ann"));
    list->TreeDragOver(ann);
    EXPECT_EQ(list->RowBackgroundColor(ann), list->SelectionColor);
    // When the drag leaves, the row gives an invalid colour again, meaning that it has no
    // background of its own.
    list->TreeDragLeave();
    EXPECT_FALSE(list->RowBackgroundColor(ann).isValid());
}

// How many pixels of a row carry the blended selection colour (blue over the white rows).
int SelectionPixels(hvUsersTree* view, const QRect& row)
{
    // Blue at a blend of 200 in 255 over white leaves red and green near 55 and blue at 255,
    // inside these bounds. White fails on red, black text on blue.
    return CountRowPixels(view, row, [](const QColor& c) { return c.blue() > 200 && c.red() < 160 && c.green() < 160; });
}

// After a left click on a parent row the selection is not drawn until a click on a user row or a
// right click on a parent row; the rows stay selected underneath.
TEST_F(UsersListClickTest, ALeftClickOnAParentRowHidesTheSelectionUntilAClickElsewhere)
{
    list->SelectionColor = QColor(0, 0, 255);
    list->SelectionBlend = 200;
    Node* group = list->GroupNodes[0];
    Node* ann = list->FindNode(QStringLiteral("ann"));
    Node* carl = list->FindNode(QStringLiteral("carl"));
    const QRect annRow = tree->visualRect(list->IndexOf(ann));
    // Selects through the selection model, not with a click, because a click would itself switch
    // the hiding on or off and spoil what is being checked.
    auto selectAnn = [&] {
        tree->selectionModel()->select(list->IndexOf(ann), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QApplication::processEvents();
    };
    selectAnn();
    EXPECT_GT(SelectionPixels(tree, annRow), 20);

    struct Press {
        Node* node;
        Qt::MouseButton button;
        bool hidden;
    };
    // The order matters, since the state carries over: the second left click on the group must
    // keep the selection hidden, and the middle button must hide it again after carl's row showed
    // it.
    const Press presses[] = {
        {group, Qt::LeftButton, true},
        {group, Qt::LeftButton, true},
        {carl, Qt::LeftButton, false},
        {group, Qt::MiddleButton, true},
        {group, Qt::RightButton, false},
        {group, Qt::LeftButton, true},
        {nullptr, Qt::LeftButton, false},  // an empty area
    };
    for (const Press& p : presses) {
        const QPoint at = p.node ? CentreOf(p.node) : QPoint(5, tree->viewport()->height() - 3);
        QTest::mousePress(tree->viewport(), p.button, Qt::NoModifier, at);
        QTest::mouseRelease(tree->viewport(), p.button, Qt::NoModifier, at);
        QApplication::processEvents();
        // Close whatever menu the click opened.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        EXPECT_EQ(list->AlwaysHideSelection, p.hidden) << int(p.button);
        // A left click on the group folds it; it is opened again so that ann's row shows.
        list->Options.CollapsedGroups.clear();
        // Clearing the option alone does not open the row; SyncExpansion carries the option over
        // to the view.
        list->SyncExpansion();
        // The click may have changed what is selected, so ann is selected again. With the
        // selection the same each time, a difference in pixels can come just from the hiding flag.
        selectAnn();
        if (p.hidden)
            EXPECT_EQ(SelectionPixels(tree, annRow), 0);
        else
            EXPECT_GT(SelectionPixels(tree, annRow), 20);
    }
}

// While files are dragged over the list the selection is not drawn; the drop brings it back.
TEST_F(UsersListDropTest, TheSelectionIsNotDrawnWhileFilesAreDraggedOverTheList)
{
    list->SelectionColor = QColor(0, 0, 255);
    list->SelectionBlend = 200;
    Node* ann = list->FindNode(QStringLiteral("ann"));
    Node* bob = list->FindNode(QStringLiteral("bob"));
    tree->selectionModel()->select(list->IndexOf(ann), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QApplication::processEvents();
    const QRect annRow = tree->visualRect(list->IndexOf(ann));
    EXPECT_GT(SelectionPixels(tree, annRow), 20);
    list->TreeDragOver(bob);
    QApplication::processEvents();
    EXPECT_EQ(SelectionPixels(tree, annRow), 0);
    // Leaving the list removes the drop mark from bob's row but does not bring the selection back;
    // that waits for the drop.
    list->TreeDragLeave();
    QApplication::processEvents();
    EXPECT_EQ(SelectionPixels(tree, annRow), 0);
    sServerOptions.Flags = 0x02;
    // The point lies outside the viewport and the file list is empty, so nothing can be sent. Even
    // such a drop has to end the drag state and show the selection again.
    list->TreeDropFiles(QPoint(-10, -10), {});
    QApplication::processEvents();
    EXPECT_GT(SelectionPixels(tree, annRow), 20);
}

}  // namespace

// The bulletin-board sections page in the panel: loaded from its reply, edited, and sent back
// whole with packet 209 followed by a reload.
#include "tests/admin/AdminPagesFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "tests/admin/AdminListBytes.h"
#include "client/protocol/ConnectionPart.h"

namespace {

using adminbytes::Hex;

class ForumPageTest : public AdminPagesTest {
protected:
    void SetUp() override {
        AdminPagesTest::SetUp();
        Rights(0x0008);
    }
    void OpenWith(const QList<adminbytes::Section>& sections) {
        Open(TfAdminPanel::tabRestrictions);
        fAdminPanel->pcAdministration->setCurrentWidget(fAdminPanel->tsForum);
        ASSERT_EQ(Take(229).back(), Hex("04"));
        Reply(4, adminbytes::SectionsReply(sections));
    }
    static QStringList ForumRows(QListWidget* list) {
        QStringList rows;
        for (int i = 0; i < list->count(); ++i)
            rows << list->item(i)->text();
        return rows;
    }
};

}  // namespace

TEST_F(ForumPageTest, ReplyFillsTheListInPositionOrderWithNothingSelected)
{
    OpenWith({{5, 2, 0, "A"}, {9, 0, 0x01, "B", "about", {"r"}}, {11, 1, 0, "C"}});
    TfAdminPanel* p = fAdminPanel;
    EXPECT_EQ(p->Tag(TfAdminPanel::tabForum), 0);
    EXPECT_TRUE(p->gbForumSections->isVisibleTo(p));
    EXPECT_EQ(ForumRows(p->lbForumSections), (QStringList{"B", "C", "A"}));
    EXPECT_FALSE(p->btForumApply->isEnabled());
    for (QWidget* w : std::initializer_list<QWidget*>{p->eForumSectionName, p->mForumSectionDescription,
                                                      p->btForumSectionUp, p->btForumSectionDown,
                                                      p->btForumSectionDelete, p->ForumAllowAll[0]})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(p->btForumSectionAdd->isEnabled());

    p->lbForumSections->setCurrentRow(0);
    EXPECT_EQ(p->eForumSectionName->text(), "B");
    EXPECT_EQ(p->mForumSectionDescription->toPlainText(), "about");
    EXPECT_FALSE(p->ForumAllowAll[0]->isChecked());
    EXPECT_TRUE(p->ForumAllowAll[1]->isChecked());
    EXPECT_EQ(ForumRows(p->ForumAccessLists[0]), QStringList{"r"});
    EXPECT_TRUE(p->ForumAccessLists[0]->isEnabled());
    EXPECT_FALSE(p->ForumAccessLists[1]->isEnabled());
    EXPECT_FALSE(p->btForumSectionUp->isEnabled());
    EXPECT_TRUE(p->btForumSectionDown->isEnabled());
    EXPECT_TRUE(p->btForumSectionDelete->isEnabled());
    // The last row: Down is off, Up is on.
    p->lbForumSections->setCurrentRow(2);
    EXPECT_TRUE(p->btForumSectionUp->isEnabled());
    EXPECT_FALSE(p->btForumSectionDown->isEnabled());
    EXPECT_FALSE(p->btForumApply->isEnabled());
}

TEST_F(ForumPageTest, EditsEnableApplyUndoneEditsDisableItAndApplySendsTheTable)
{
    OpenWith({{5, 0, 0, "A"}, {9, 1, 0x01, "B", "d", {"r"}}});
    TfAdminPanel* p = fAdminPanel;
    p->lbForumSections->setCurrentRow(0);
    QTest::keyClick(p->eForumSectionName, Qt::Key_X);
    EXPECT_EQ(p->lbForumSections->item(0)->text(), "Ax");
    EXPECT_TRUE(p->btForumApply->isEnabled());
    QTest::keyClick(p->eForumSectionName, Qt::Key_Backspace);
    EXPECT_FALSE(p->btForumApply->isEnabled());

    // An allow-all box cleared sets the bit even with an empty list; ticked again, no change.
    p->ForumAllowAll[2]->click();
    EXPECT_TRUE(p->btForumApply->isEnabled());
    EXPECT_TRUE(p->ForumAccessAdd[2]->isEnabled());
    p->ForumAllowAll[2]->click();
    EXPECT_FALSE(p->btForumApply->isEnabled());

    // Down then Up is no change; Up alone is.
    QTest::mouseClick(p->btForumSectionDown, Qt::LeftButton);
    EXPECT_EQ(ForumRows(p->lbForumSections), (QStringList{"B", "A"}));
    EXPECT_EQ(p->lbForumSections->currentRow(), 1);
    EXPECT_TRUE(p->btForumApply->isEnabled());
    QTest::mouseClick(p->btForumSectionUp, Qt::LeftButton);
    EXPECT_FALSE(p->btForumApply->isEnabled());
    p->lbForumSections->setCurrentRow(1);
    QTest::mouseClick(p->btForumSectionUp, Qt::LeftButton);
    ASSERT_TRUE(p->btForumApply->isEnabled());

    sent.clear();
    QTest::mouseClick(p->btForumApply, Qt::LeftButton);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].first, 209);
    EXPECT_EQ(sent[0].second, Hex("00 02 05000000 09000000"
                                  "01 00 01 4100 0000 0000 0000 0000"
                                  "00 01 01 4200 0100 6400 0100 01 7200 0000 0000"));
    EXPECT_EQ(sent[1].first, 229);
    EXPECT_EQ(sent[1].second, Hex("04"));
}

TEST_F(ForumPageTest, AccessNamesAreAddedExactlyOnceAndDeletedBySelection)
{
    OpenWith({{5, 0, 0x02, "A", "", {}, {"Bob"}}});
    TfAdminPanel* p = fAdminPanel;
    p->lbForumSections->setCurrentRow(0);
    const struct {
        const char* typed;
        QStringList expected;
    } cases[] = {{"bob", {"Bob", "bob"}}, {"Bob", {"Bob", "bob"}}, {"", {"Bob", "bob"}}};
    for (const auto& c : cases) {
        WhenModal([typed = QString::fromLatin1(c.typed)] {
            fInputBox->eText->setText(typed);
            QTest::mouseClick(fInputBox->btOK, Qt::LeftButton);
        });
        p->ForumAccessAdd[1]->click();
        EXPECT_EQ(ForumRows(p->ForumAccessLists[1]), c.expected) << c.typed;
    }
    EXPECT_TRUE(p->btForumApply->isEnabled());
    EXPECT_EQ(p->ForumSectionsWorking[0].postList, (QStringList{"Bob", "bob"}));
    EXPECT_FALSE(p->ForumAccessDelete[1]->isEnabled());
    p->ForumAccessLists[1]->setCurrentRow(1);
    EXPECT_TRUE(p->ForumAccessDelete[1]->isEnabled());
    p->ForumAccessDelete[1]->click();
    EXPECT_EQ(p->ForumSectionsWorking[0].postList, QStringList{"Bob"});
    EXPECT_FALSE(p->btForumApply->isEnabled());
}

TEST_F(ForumPageTest, AddStopsAtTheServersLimitAndTheLastSectionCannotGo)
{
    client->connectionPart().NoteServerVersion(576);
    OpenWith({{5, 0, 0, "A"}});
    TfAdminPanel* p = fAdminPanel;
    p->lbForumSections->setCurrentRow(0);
    EXPECT_FALSE(p->btForumSectionDelete->isEnabled());
    for (int i = 0; i < 5; ++i)
        p->btForumSectionAddClick();
    EXPECT_EQ(p->lbForumSections->count(), 6);
    EXPECT_TRUE(p->btForumSectionAdd->isEnabled());
    p->btForumSectionAddClick();
    EXPECT_EQ(p->lbForumSections->count(), 7);
    EXPECT_FALSE(p->btForumSectionAdd->isEnabled());
    p->btForumSectionAddClick();
    EXPECT_EQ(p->ForumSectionsWorking.size(), 7u);
    EXPECT_EQ(p->lbForumSections->currentRow(), 6);
    EXPECT_EQ(p->eForumSectionName->text(), "-");

    // Deleting asks first; No keeps it.
    answer = mbResultNo;
    p->btForumSectionDeleteClick();
    EXPECT_EQ(p->ForumSectionsWorking.size(), 7u);
    answer = mbResultYes;
    p->btForumSectionDeleteClick();
    EXPECT_EQ(p->ForumSectionsWorking.size(), 6u);
    EXPECT_EQ(boxes.size(), 2);
    EXPECT_EQ(p->SelectedForumRow(), -1);
}

// A description of several lines comes with CR LF line breaks; the memo shows LF alone. Selecting
// the section changes nothing; an edit is kept with CR LF, and undoing it is no change again.
TEST_F(ForumPageTest, AMultiLineDescriptionStaysInItsStoredForm)
{
    const QString stored = QStringLiteral("What is new.\r\nRead it first.");
    OpenWith({{5, 0, 0, "News", stored}, {9, 1, 0, "Talk"}});
    TfAdminPanel* p = fAdminPanel;
    p->lbForumSections->setCurrentRow(0);
    EXPECT_EQ(p->mForumSectionDescription->toPlainText(), QStringLiteral("What is new.\nRead it first."));
    EXPECT_EQ(p->ForumSectionsWorking[0].description, stored);
    EXPECT_FALSE(p->btForumApply->isEnabled()) << "nothing was edited";
    p->lbForumSections->setCurrentRow(1);
    answer = mbResultCancel;
    EXPECT_TRUE(p->FormClose());
    EXPECT_TRUE(boxes.isEmpty()) << "no question about unapplied edits";

    OpenWith({{5, 0, 0, "News", stored}, {9, 1, 0, "Talk"}});
    p->lbForumSections->setCurrentRow(0);
    p->mForumSectionDescription->setPlainText(QStringLiteral("What is new.\nRead it first.\nAsk in Talk."));
    EXPECT_EQ(p->ForumSectionsWorking[0].description, QStringLiteral("What is new.\r\nRead it first.\r\nAsk in Talk."));
    EXPECT_TRUE(p->btForumApply->isEnabled());
    p->mForumSectionDescription->setPlainText(QStringLiteral("What is new.\nRead it first."));
    EXPECT_EQ(p->ForumSectionsWorking[0].description, stored);
    EXPECT_FALSE(p->btForumApply->isEnabled());
}

TEST_F(ForumPageTest, UnappliedEditsAskBeforeClosing)
{
    OpenWith({{5, 0, 0, "A"}});
    TfAdminPanel* p = fAdminPanel;
    p->lbForumSections->setCurrentRow(0);
    p->eForumSectionName->setText(QStringLiteral("News"));
    ASSERT_TRUE(p->btForumApply->isEnabled());
    sent.clear();
    answer = mbResultCancel;
    EXPECT_FALSE(p->FormClose());
    EXPECT_TRUE(Take(209).empty());
    EXPECT_EQ(boxes.size(), 1);

    answer = mbResultYes;
    EXPECT_TRUE(p->FormClose());
    const std::vector<QByteArray> packets = Take(209);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0], Hex("00 01 05000000 00 00 04 4e00 6500 7700 7300 0000 0000 0000 0000"));
}

TEST_F(ForumPageTest, ARowWithoutASectionReportsAndMovesNothing)
{
    // Two sections at one position leave row 1 without a section.
    OpenWith({{5, 0, 0, "A"}, {9, 0, 0, "B"}});
    TfAdminPanel* p = fAdminPanel;
    EXPECT_EQ(ForumRows(p->lbForumSections), (QStringList{"B", ""}));
    p->lbForumSections->setCurrentRow(1);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, "Error 240. Please contact manufacture.");
    EXPECT_EQ(boxes[0].icon, mbIconError);
    p->btForumSectionMoveClick(-1);
    EXPECT_EQ(p->ForumSectionsWorking[0].position, 0);
    EXPECT_EQ(p->ForumSectionsWorking[1].position, 0);
    EXPECT_FALSE(p->btForumApply->isEnabled());
    // An edit on that row is refused the same way.
    p->eForumSectionName->setText(QStringLiteral("x"));
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[1].text, "Error 241. Please contact manufacture.");
    EXPECT_EQ(p->ForumSectionsWorking[0].name, "A");
    EXPECT_EQ(p->ForumSectionsWorking[1].name, "B");
}

TEST_F(ForumPageTest, DeleteKeyRemovesTheSelectedNamesOfTheFocusedList)
{
    OpenWith({{5, 0, 0x01, "A", "", {"ann", "ben"}}});
    TfAdminPanel* p = fAdminPanel;
    p->show();
    p->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(p));
    p->lbForumSections->setCurrentRow(0);
    QListWidget* read = p->ForumAccessLists[0];
    read->setFocus();
    read->setCurrentRow(0);
    QTest::keyClick(read, Qt::Key_Delete);
    EXPECT_EQ(p->ForumSectionsWorking[0].readList, QStringList{"ben"});
    EXPECT_TRUE(p->btForumApply->isEnabled());
    // On the section list, the only section stays (the question is not even asked).
    p->lbForumSections->setFocus();
    p->lbForumSections->setCurrentRow(0);
    QTest::keyClick(p->lbForumSections, Qt::Key_Delete);
    EXPECT_EQ(p->ForumSectionsWorking.size(), 1u);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(ForumPageTest, APressInAnyOfTheFourListsMakesItTheDeleteTarget)
{
    OpenWith({{5, 0, 0x07, "A", "", {"ann", "ben"}, {"cy", "dee"}, {"eve", "fay"}}, {9, 1, 0, "B"}});
    TfAdminPanel* p = fAdminPanel;
    p->resize(900, 600);
    QCoreApplication::processEvents();
    p->lbForumSections->setCurrentRow(0);
    QListWidget* lists[4] = {p->lbForumSections, p->ForumAccessLists[0], p->ForumAccessLists[1], p->ForumAccessLists[2]};
    for (QListWidget* list : lists)
        ASSERT_TRUE(list->isEnabled()) << list->objectName().toStdString();
    const struct {
        const char* what;
        int list;        // index into lists
        bool onARow;     // else below the rows
        Qt::MouseButton button;
    } presses[] = {
        {"left on a row of the section list", 0, true, Qt::LeftButton},
        {"left on a row of the read list", 1, true, Qt::LeftButton},
        {"left on a row of the posts list", 2, true, Qt::LeftButton},
        {"left on a row of the comments list", 3, true, Qt::LeftButton},
        {"left on empty space of the posts list", 2, false, Qt::LeftButton},
        {"middle on a row of the read list", 1, true, Qt::MiddleButton},
    };
    for (const auto& press : presses) {
        QListWidget* list = lists[press.list];
        // Every press starts from another list as the target.
        p->ForumDeleteTarget = lists[(press.list + 1) % 4];
        const QPoint at = press.onARow ? list->visualItemRect(list->item(0)).center()
                                       : QPoint(4, list->viewport()->height() - 3);
        ASSERT_EQ(list->indexAt(at).isValid(), press.onARow) << press.what;
        QTest::mouseClick(list->viewport(), press.button, {}, at);
        EXPECT_EQ(p->ForumDeleteTarget, list) << press.what;
    }
    // A key pressed in a list makes it the target too.
    p->ForumDeleteTarget = lists[0];
    QTest::keyClick(lists[3], Qt::Key_Down);
    EXPECT_EQ(p->ForumDeleteTarget, lists[3]);
    // A press elsewhere on the page changes nothing.
    QTest::mouseClick(p->eForumSectionName, Qt::LeftButton);
    EXPECT_EQ(p->ForumDeleteTarget, lists[3]);

    // The delete menu then acts on the list clicked last: a plain click on "dee" and Delete.
    QListWidget* posts = lists[2];
    QTest::mouseClick(posts->viewport(), Qt::LeftButton, {}, posts->visualItemRect(posts->item(1)).center());
    ASSERT_EQ(posts->selectedItems().size(), 1);
    ASSERT_EQ(p->ForumDeleteTarget, posts);
    p->miForumDelete->trigger();
    EXPECT_EQ(p->ForumSectionsWorking[0].readList, (QStringList{"ann", "ben"}));
    EXPECT_EQ(p->ForumSectionsWorking[0].postList, QStringList{"cy"});
    EXPECT_EQ(p->ForumSectionsWorking[0].commentList, (QStringList{"eve", "fay"}));
    EXPECT_EQ(p->ForumSectionsWorking.size(), 2u);
}

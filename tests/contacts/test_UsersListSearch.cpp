// The fast search over many users: each settled text changes only the rows that differ, and the
// list then shows exactly what a list built afresh with that text shows.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <vector>

#include "client/parts/Links.h"
#include "client//contacts/hvUsersList.h"
#include "platform/TickCount.h"
#include "tests/contacts/UsersListFixture.h"

namespace {

using Node = hvUsersList::Node;

// Every row of a list's model, depth first: parent captions, then each user row's texts and flags.
QStringList DumpRows(hvUsersList& l)
{
    QStringList out;
    hvUsersListModel* m = l.Model();
    std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int depth) {
        for (int r = 0; r < m->rowCount(parent); ++r) {
            const QModelIndex index = m->index(r, 0, parent);
            const Node* node = l.NodeOf(index);
            if (!node) {
                out << QStringLiteral("<no node>");
                continue;
            }
            if (node->IsParentRow) {
                out << QStringLiteral("%1# %2").arg(depth).arg(index.data().toString());
                walk(index, depth + 1);
                continue;
            }
            const hvUsersList::sUserNode& d = node->Data;
            out << QStringLiteral("%1 %2|%3|%4|%5|%6|f%7|a%8|p%9")
                       .arg(depth)
                       .arg(d.Name, d.StateText, d.Address, d.IdleText, d.ActivityText)
                       .arg(d.Female)
                       .arg(d.AppActive)
                       .arg(d.Place);
            // Every shown user row is found by its name.
            if (l.FindNode(d.Name) != node)
                out << QStringLiteral("not in the name table: ") + d.Name;
        }
    };
    walk(QModelIndex(), 0);
    return out;
}

// The rows the view shows, top to bottom, walked through the view itself.
QStringList ViewRows(hvUsersTree* view, hvUsersList& l)
{
    QStringList out;
    for (QModelIndex index = view->model()->index(0, 0); index.isValid(); index = view->indexBelow(index)) {
        const Node* node = l.NodeOf(index);
        out << (node ? (node->IsParentRow ? QStringLiteral("# ") + index.data().toString() : node->Data.Name)
                     : QStringLiteral("<no node>"));
    }
    return out;
}

// What the view should show: parents, and the children of expanded parents.
QStringList ExpectedViewRows(hvUsersTree* view, hvUsersList& l)
{
    QStringList out;
    hvUsersListModel* m = l.Model();
    for (int r = 0; r < m->rowCount(); ++r) {
        const QModelIndex index = m->index(r, 0);
        const Node* node = l.NodeOf(index);
        if (!node->IsParentRow) {
            out << node->Data.Name;
            continue;
        }
        out << QStringLiteral("# ") + index.data().toString();
        if (view->isExpanded(index))
            for (int c = 0; c < m->rowCount(index); ++c)
                out << l.NodeOf(m->index(c, 0, index))->Data.Name;
    }
    return out;
}

// A second list with its own controls, built once from scratch with the same options and text.
struct FreshList {
    QWidget host;
    hvUsersList list;
    hvUsersTree* tree;
    FreshList(const hvUsersList& like, const QString& iniPath, const QString& text)
    {
        host.resize(300, 400);
        tree = new hvUsersTree(list, &host);
        tree->setGeometry(0, 0, 300, 400);
        list.Tree = tree;
        list.SearchEdit = new QLineEdit(&host);
        list.SearchTimer = new QTimer(&host);
        list.OptionsMenu = new QMenu(&host);
        list.Options.IniPath = iniPath;
        list.Setup(1, hvLinks::OfMainForm());
        list.Options = like.Options;
        list.Options.IniPath = iniPath;
        list.SortColumn = like.SortColumn;
        list.SearchEdit->setText(text);
        list.Rebuild();
    }
    ~FreshList() { list.Detach(); }
};

struct SearchCase {
    const char* what;
    std::function<void(hvUsersList&)> setUp;  // options and users
    std::vector<const char*> texts;           // typed one after the other
    // Between two texts: a change of the online users that the list is not told about.
    std::function<void(int step)> between;
};

class UsersListSearchTest : public UsersListTest, public ::testing::WithParamInterface<SearchCase> {};

void ManyUsers(int n, int femaleEvery)
{
    for (int k = 0; k < n; ++k)
        AddOnline({QStringLiteral("user%1").arg(k), QStringLiteral("10.0.%1.%2").arg(k / 200).arg(k % 200),
                   femaleEvery > 0 && k % femaleEvery == 0, k % 3 == 0,
                   k % 17 == 0 ? QStringLiteral("Away %1").arg(k) : QString()});
}

TEST_P(UsersListSearchTest, EachTextShowsWhatAFreshBuildShows)
{
    const SearchCase& c = GetParam();
    // Idle times are shown in seconds since a tick: a still clock keeps both builds' texts equal
    // however long a slow run takes between them.
    SetTickCountSource([] { return 7000000u; });
    struct RealClockAgain {
        ~RealClockAgain() { SetTickCountSource({}); }
    } realClockAgain;
    c.setUp(*list);
    list->Rebuild();
    // Any inconsistency between the model's notices and its rows is reported as a warning.
    static QStringList modelWarnings;
    modelWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            modelWarnings << msg;
    });
    {
        QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::Warning);
        for (size_t step = 0; step < c.texts.size(); ++step) {
            const QString text = QString::fromUtf8(c.texts[step]);
            SCOPED_TRACE(text.toStdString());
            if (c.between)
                c.between(int(step));
            list->SearchEdit->setText(text);
            list->Rebuild();
            FreshList fresh(*list, dir.filePath(QStringLiteral("fresh.ini")), text);
            EXPECT_EQ(DumpRows(*list), DumpRows(fresh.list));
            QApplication::processEvents();
            EXPECT_EQ(ViewRows(tree, *list), ExpectedViewRows(tree, *list));
        }
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(modelWarnings, QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsersListSearchTest,
    ::testing::Values(
        SearchCase{"group mode, two groups, offline members, all columns",
                   [](hvUsersList& l) {
                       SetGroups({{QStringLiteral("Friends"), {QStringLiteral("user5"), QStringLiteral("user50"), QStringLiteral("gone1")}},
                                  {QStringLiteral("Work"), {QStringLiteral("user7"), QStringLiteral("gone2"), QStringLiteral("user5")}}});
                       ManyUsers(300, 4);
                       l.Options.GroupsCustom = 1;
                       l.Options.ShowOffline = 1;
                       l.Options.IPVisible = 1;
                       l.Options.ITVisible = 1;
                       l.Options.AWVisible = 1;
                   },
                   {"u", "us", "user", "user1", "user12", "user123", "user12", "user1", "user", "", "5", "n/a", "/",
                    "10.0.1", "away", "gone", "", "zzz", ""},
                   {}},
        SearchCase{"group mode, other users hidden",
                   [](hvUsersList& l) {
                       SetGroups({{QStringLiteral("G"), {QStringLiteral("user1"), QStringLiteral("user2"), QStringLiteral("off")}}});
                       ManyUsers(120, 0);
                       l.Options.GroupsCustom = 1;
                       l.Options.OtherUsersVisible = 0;
                   },
                   {"user", "user1", "o", "", "user2"},
                   {}},
        SearchCase{"channel mode with always-shown logins, women first",
                   [](hvUsersList& l) {
                       IgnoreList.AlwaysShown = {QStringLiteral("user3"), QStringLiteral("far1"), QStringLiteral("far2")};
                       ManyUsers(250, 3);
                       l.Options.GroupsCustom = 0;
                       l.Options.OtherUsersVisible = 1;
                       l.Options.SortPictures = 1;
                   },
                   {"1", "11", "1", "", "far", "f", "user2", "user", ""},
                   {}},
        SearchCase{"by address, then by name",
                   [](hvUsersList& l) {
                       ManyUsers(260, 0);
                       l.Options.GroupsCustom = 1;
                       l.Options.IPVisible = 1;
                       l.SortColumn = 1;
                   },
                   {"10.0.1.", "10.0.1.1", "10.0.", "user25", ""},
                   {}},
        SearchCase{"users change between keystrokes without the list being told",
                   [](hvUsersList& l) {
                       ManyUsers(150, 2);
                       l.Options.GroupsCustom = 1;
                       l.Options.SortPictures = 2;
                       l.Options.ITVisible = 1;
                   },
                   {"user", "user1", "user", "user10", ""},
                   [](int step) {
                       // A woman becomes a man (her sort key changes), a state text and an idle
                       // time appear, a user leaves.
                       hvChatUsers::sUsers* a = ChatUsers.At(step * 10);
                       a->Female = !a->Female;
                       a->StateText = QStringLiteral("busy%1").arg(step);
                       a->IdleSeconds = 61 + step;
                       if (step == 2)
                           ChatUsers.RemoveAt(ChatUsers.FindByName(QStringLiteral("user11")));
                   }}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return "case" + std::to_string(info.index); });

// Narrowing the text removes the rows that no longer pass as runs, and widening it again inserts
// them: the rows that stay are the same rows, and the model is not reset.
TEST_F(UsersListTest, ASearchKeystrokeRemovesAndInsertsOnlyTheRowsThatChange)
{
    ManyUsers(1000, 0);
    list->Options.GroupsCustom = 1;
    list->SearchEdit->setText(QStringLiteral("user"));
    list->Rebuild();
    const Node* kept = list->FindNode(QStringLiteral("user123"));
    ASSERT_NE(kept, nullptr);
    QSignalSpy resets(model(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(model(), &QAbstractItemModel::rowsInserted);

    list->SearchEdit->setText(QStringLiteral("user12"));
    list->Rebuild();
    EXPECT_EQ(resets.count(), 0);
    // user12 and user120..user129 and user1200..: one block in the names' order, with the
    // ones before and after it gone in two runs.
    EXPECT_EQ(removed.count(), 2);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(list->FindNode(QStringLiteral("user123")), kept);
    EXPECT_EQ(model()->rowCount(model()->index(0, 0)), 11);
    EXPECT_EQ(list->NameTableCount(), 11);

    list->SearchEdit->setText(QStringLiteral("user"));
    list->Rebuild();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(list->FindNode(QStringLiteral("user123")), kept);
    EXPECT_EQ(model()->rowCount(model()->index(0, 0)), 1000);
    EXPECT_EQ(list->NameTableCount(), 1000);

    // The same text again changes nothing.
    list->SearchEdit->setText(QStringLiteral("user"));
    list->Rebuild();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(removed.count(), 2);
    EXPECT_EQ(inserted.count(), 2);
}

// A rebuild leaves nothing selected, also when the rows stay.
TEST_F(UsersListTest, ARebuildThatKeepsTheRowsClearsTheSelection)
{
    ManyUsers(20, 0);
    list->Options.GroupsCustom = 1;
    list->Rebuild();
    tree->selectionModel()->select(list->IndexOf(list->FindNode(QStringLiteral("user3"))),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(list->CountSelectedUsers(), 1);
    list->SearchEdit->setText(QStringLiteral("user"));
    list->Rebuild();
    EXPECT_EQ(list->CountSelectedUsers(), 0);
}

}  // namespace

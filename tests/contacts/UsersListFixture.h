#pragma once
// A user list bound to real widgets (tree, search box, timer, options menu) over the one online
// list, with contact groups and always-shown logins the tests fill in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

#include "client//model/hvChatUsers.h"
#include "client/contacts/ContactStores.h"
#include "client/contacts/hvUsersList.h"
#include "client/contacts/hvUsersListModel.h"
#include "client/contacts/hvUsersTree.h"

class hvLinks;

struct OnlineUser {
    QString name;
    QString address = QStringLiteral("10.0.0.1");
    bool female = false;
    bool active = true;
    QString state = QString();
};

inline int AddOnline(const OnlineUser& u)
{
    if (!ChatUsers.AddUser())
        return -1;
    const int i = ChatUsers.Count - 1;
    hvChatUsers::sUsers& r = *ChatUsers.At(i);
    r = hvChatUsers::sUsers();
    r.Address = u.address;
    r.Female = u.female;
    r.AppActive = u.active;
    r.StateText = u.state;
    r.IdleSeconds = hvChatUsers::IdleUnknown;
    ChatUsers.SetName(i, u.name);
    return i;
}

inline void SetGroups(const std::vector<std::pair<QString, QStringList>>& groups)
{
    UserGroups.Clear();
    for (const auto& [name, members] : groups) {
        const int g = UserGroups.AppendGroup(name);
        for (const QString& m : members)
            UserGroups.AppendMember(g, m);
    }
}

// How many pixels of a rectangle of the view's rows, as drawn now, pass the colour test.
template <typename ColourTest>
int CountRowPixels(hvUsersTree* view, const QRect& area, ColourTest test)
{
    const QImage shot = view->viewport()->grab().toImage();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(shot.pixelColor(x, y)))
                ++n;
    return n;
}

class UsersListTest : public ::testing::Test {
protected:
    // The links the list is bound with: none here; a test with a main form answers its links.
    virtual hvLinks* FormLinks() { return nullptr; }
    void SetUp() override
    {
        // Names sort in the user's collation; the tests fix the user's language.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ChatUsers.Clear();
        UserGroups.Clear();
        IgnoreList.AlwaysShown.clear();
        list = std::make_unique<hvUsersList>();
        host = std::make_unique<QWidget>();
        host->resize(300, 400);
        tree = new hvUsersTree(*list, host.get());
        tree->setGeometry(0, 0, 300, 400);
        list->Tree = tree;
        list->SearchEdit = new QLineEdit(host.get());
        list->SearchTimer = new QTimer(host.get());
        list->OptionsMenu = new QMenu(host.get());
        list->Options.IniPath = dir.filePath(QStringLiteral("UsersList1.ini"));
        list->Setup(1, FormLinks());
    }
    void TearDown() override
    {
        list->Detach();
        host.reset();
        list.reset();
        ChatUsers.Clear();
        UserGroups.Clear();
        IgnoreList.AlwaysShown.clear();
    }

    hvUsersListModel* model() const { return list->Model(); }
    // Shows the list `width` pixels wide with its address, idle-time and activity columns on.
    void ShowWithEveryColumn(int width)
    {
        host->resize(width, 400);
        tree->setGeometry(0, 0, width, 400);
        host->show();
        QApplication::processEvents();
        list->Options.IPVisible = 1;
        list->Options.ITVisible = 1;
        list->Options.AWVisible = 1;
    }
    // Column 0 texts of the top-level rows, and of the children of top-level row r.
    QStringList TopTexts() const
    {
        QStringList out;
        for (int r = 0; r < model()->rowCount(); ++r)
            out << model()->index(r, 0).data().toString();
        return out;
    }
    QStringList ChildNames(int r) const
    {
        QStringList out;
        const QModelIndex parent = model()->index(r, 0);
        for (int c = 0; c < model()->rowCount(parent); ++c)
            out << list->NodeOf(model()->index(c, 0, parent))->Data.Name;
        return out;
    }
    QStringList TopNames() const
    {
        QStringList out;
        for (const hvUsersList::Node* n : list->TopLevel())
            if (!n->IsParentRow)
                out << n->Data.Name;
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<hvUsersList> list;
    std::unique_ptr<QWidget> host;
    hvUsersTree* tree = nullptr;
};

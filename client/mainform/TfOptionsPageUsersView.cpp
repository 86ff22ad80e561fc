// The settings dialog's page "Users": the options of the two user lists.
#include "client/mainform/OptionsPageBuilder.h"

#include "client/foundation/dialogs/DialogButtons.h"
#include "client/contacts/TfUserGroupsConfigure.h"
#include "client/contacts/TfIgnore.h"

// Builds the users page: two columns with the same options, one for each user list, and two
// buttons below that open other windows. One loop makes both columns from name patterns, so a
// control added there appears for both lists and needs a binding for each name.
void TfOptions::BuildUsersViewPage(OptionsPageBuilder& b)
{
    auto* page = new QVBoxLayout(Pages[pgUsersView]);
    page->setContentsMargins(0, 0, 0, 0);
    auto* l = new QHBoxLayout;
    page->addLayout(l);
    for (int list = 0; list < 2; ++list) {
        // Becomes part of the object names, which the bindings use to find the controls, so the
        // spelling matters.
        const QByteArray p = list == 0 ? "Primary" : "Secondary";
        auto* column = new QVBoxLayout;
        l->addLayout(column);
        // Puts the list's word in place of the percent sign: "gb%UserList" becomes
        // "gbSecondaryUserList" in the second pass. The result is a temporary, so its constData()
        // is valid only within the call that receives it.
        auto name = [&p](const char* pattern) { return QByteArray(pattern).replace("%", p); };
        QGroupBox* outer = b.Group(Pages[pgUsersView], name("gb%UserList").constData(), column);
        // The inner groups go into the outer group's own layout, which keeps each list's options
        // together in its column.
        QGroupBox* grp = b.Group(outer, name("gb%UserListGroup").constData(), outer->layout());
        for (const char* n : {"rb%UserListGroupChannels", "rb%UserListGroupGroups"}) {
            QRadioButton* rb = b.Radio(grp, name(n).constData());
            // Added without a disconnect first, so whatever Radio itself connects to the click
            // still runs.
            connect(rb, &QRadioButton::clicked, this, &TfOptions::UpdateOfflineInGroupsEnabling);
        }
        b.Check(grp, name("cb%UserListShowOfflineUsersInGroups").constData());
        b.Check(grp, name("cb%UserListShowOther").constData());
        QGroupBox* cols = b.Group(outer, name("gb%UserListColumns").constData(), outer->layout());
        for (const char* n : {"cb%UserListColumnsIP", "cb%UserListColumnsIT", "cb%UserListColumnsAP"})
            b.Check(cols, name(n).constData());
        QGroupBox* view = b.Group(outer, name("gb%UserListView").constData(), outer->layout());
        b.Check(view, name("cb%UserListViewFastSearch").constData());
        QGroupBox* grid = b.Group(outer, name("gb%UserListGridLines").constData(), outer->layout());
        b.Check(grid, name("cb%UserListGridLinesHoriz").constData());
        b.Check(grid, name("cb%UserListGridLinesVert").constData());
        column->addStretch();
    }
    // One above the other at the left: the Defaults button covers the lower right.
    auto* buttons = new QVBoxLayout;
    QPushButton* groups = b.Button(Pages[pgUsersView], "btOpenGroupsConfigure", buttons);
    btOpenGroupsConfigure = groups;
    QPushButton* ignore = b.Button(Pages[pgUsersView], "btOpenIgnoreList", buttons);
    // Without an alignment the buttons would stretch to the width of the page. It can be set only
    // after they are in the layout.
    buttons->setAlignment(groups, Qt::AlignLeft);
    buttons->setAlignment(ignore, Qt::AlignLeft);
    // Added after the columns, which puts the buttons below both lists.
    page->addLayout(buttons);
    // The settings dialog runs modally: a window opened from it must be its own to take input.
    connect(groups, &QPushButton::clicked, this, [this] {
        if (fUserGroupsConfigure.Get())
            ShowOwnedBy(fUserGroupsConfigure, this);
    });
    connect(ignore, &QPushButton::clicked, this, [this] {
        // Nothing is shown when Get yields no window.
        if (fIgnore.Get())
            ShowOwnedBy(fIgnore, this);
    });
}

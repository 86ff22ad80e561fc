// The forcing pages: the channels the server forces on users, and the contact groups it hands
// every client with the mode that says how far clients may change them.
#include "client/admin/TfAdminPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/admin/hvServForceChannels.h"
#include "client/chat/files/hvUserGroups.h"
#include "client/contacts/TfAddUserObject.h"
#include "client/foundation/dialogs/TfEditAccount.h"
#include "client/foundation/dialogs/TfEditList.h"
#include "client/foundation/dialogs/TfInputBox.h"
#include "client/parts/FormFacts.h"
#include "client/parts/ServerLink.h"
#include "client/foundation/text/NameRules.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/language/LangString.h"
#include "client/shell/hvGraphics.h"

namespace {

// Fills in the caller's pointer by reference, normally a member of the panel, and returns the same
// button. The button gets no caption here; the list buttons receive their pictures in
// LoadForceButtonImages.
QPushButton* ForceButton(QWidget* parent, QLayout* layout, QPushButton*& button, const char* name)
{
    button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    layout->addWidget(button);
    return button;
}

// Pairs a button member still to be filled with its object name. The reference lets a braced list
// name members before their buttons exist, and ForceButton then writes through it.
struct ForceButtonSlot {
    QPushButton*& button;
    const char* name;
};

// A list with a row of buttons under it, at the end of `column`.
QListWidget* ForceListColumn(QWidget* parent, QBoxLayout* column, const char* listName,
                             std::initializer_list<ForceButtonSlot> buttons)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(listName));
    column->addWidget(list);
    auto* row = new QHBoxLayout();
    // The buttons appear from left to right in the order of the braced list.
    for (const ForceButtonSlot& b : buttons)
        ForceButton(parent, row, b.button, b.name);
    column->addLayout(row);
    return list;
}

// The page's bottom panel: its Apply button on the right, disabled until something changed.
QWidget* ForceApplyPanel(QWidget* tab, QBoxLayout* page, const char* panelName, QPushButton*& apply, const char* applyName)
{
    auto* bottom = new QWidget(tab);
    bottom->setObjectName(QString::fromLatin1(panelName));
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->addStretch();
    ForceButton(bottom, bottomLayout, apply, applyName);
    // From here on the button is switched by CheckForceChannelsChanges or CheckForceGroupsChanges,
    // depending on the page.
    apply->setEnabled(false);
    page->addWidget(bottom);
    return bottom;
}

void SetListEnabled(QListWidget* list, bool enabled)
{
    list->setEnabled(enabled);
}

}  // namespace

// Creates the data object along with the page. LoadForcedChannels and the click handlers use
// ServForceChannels without a null test, so this has to run before any of them.
void TfAdminPanel::BuildForceChannelsPage()
{
    ServForceChannels = std::make_unique<hvServForceChannels>();
    auto* page = new QVBoxLayout(tsForceChannels);
    auto* general = new QGroupBox(tsForceChannels);
    general->setObjectName(QStringLiteral("gbForceChannelsOptionsGeneral"));
    gbForceChannelsOptionsGeneral = general;
    auto* generalLayout = new QVBoxLayout(general);
    cbForceChannelsEnabled = new QCheckBox(general);
    cbForceChannelsEnabled->setObjectName(QStringLiteral("cbForceChannelsEnabled"));
    cbForceChannelsForbidOther = new QCheckBox(general);
    cbForceChannelsForbidOther->setObjectName(QStringLiteral("cbForceChannelsForbidOther"));
    generalLayout->addWidget(cbForceChannelsEnabled);
    generalLayout->addWidget(cbForceChannelsForbidOther);
    page->addWidget(general);

    auto* lists = new QHBoxLayout();
    auto* users = new QGroupBox(tsForceChannels);
    users->setObjectName(QStringLiteral("gbForceChannelsUsers"));
    gbForceChannelsUsers = users;
    auto* usersLayout = new QVBoxLayout(users);
    lbForceChannelsUsers = ForceListColumn(users, usersLayout, "lbForceChannelsUsers", {
        {btForceChannelsAddUser, "btForceChannelsAddUser"},
        {btForceChannelsDeleteUser, "btForceChannelsDeleteUser"},
        {btForceChannelsEditUserList, "btForceChannelsEditUserList"},
    });
    auto* channels = new QGroupBox(tsForceChannels);
    channels->setObjectName(QStringLiteral("gbForceChannelsChannels"));
    gbForceChannelsChannels = channels;
    auto* channelsLayout = new QVBoxLayout(channels);
    lbForceChannelsChannels = ForceListColumn(channels, channelsLayout, "lbForceChannelsChannels", {
        {btForceChannelsAddChannel, "btForceChannelsAddChannel"},
        {btForceChannelsDeleteChannel, "btForceChannelsDeleteChannel"},
        {btForceChannelsEditChannelList, "btForceChannelsEditChannelList"},
    });
    lists->addWidget(users);
    lists->addWidget(channels);
    page->addLayout(lists, 1);
    pForceChannelsBottomPanel =
        ForceApplyPanel(tsForceChannels, page, "pForceChannelsBottomPanel", btForceChannelsApply, "btForceChannelsApply");

    // clicked is emitted for the user's clicks but not for setChecked, so LoadForcedChannels can
    // set both boxes without running these checks on half-loaded data.
    for (QCheckBox* box : {cbForceChannelsEnabled, cbForceChannelsForbidOther})
        connect(box, &QCheckBox::clicked, this, [this] {
            CheckForceChannelsChanges();
            UpdateForceChannelsControls();
        });
    // Choosing a user changes the contents of the channel list, so it has a handler of its own.
    // Choosing a channel affects nothing but which buttons are usable.
    connect(lbForceChannelsUsers, &QListWidget::itemSelectionChanged, this, &TfAdminPanel::lbForceChannelsUsersClick);
    connect(lbForceChannelsChannels, &QListWidget::itemSelectionChanged, this, &TfAdminPanel::UpdateForceChannelsControls);
    connect(btForceChannelsAddUser, &QPushButton::clicked, this, &TfAdminPanel::btForceChannelsAddUserClick);
    connect(btForceChannelsDeleteUser, &QPushButton::clicked, this, &TfAdminPanel::btForceChannelsDeleteUserClick);
    connect(btForceChannelsEditUserList, &QPushButton::clicked, this, &TfAdminPanel::btForceChannelsEditUserListClick);
    connect(btForceChannelsAddChannel, &QPushButton::clicked, this, &TfAdminPanel::btForceChannelsAddChannelClick);
    connect(btForceChannelsDeleteChannel, &QPushButton::clicked, this, &TfAdminPanel::btForceChannelsDeleteChannelClick);
    connect(btForceChannelsEditChannelList, &QPushButton::clicked, this, &TfAdminPanel::btForceChannelsEditChannelListClick);
    connect(btForceChannelsApply, &QPushButton::clicked, this, &TfAdminPanel::btForceChannelsApplyClick);
}

// Takes the server's state into ServForceChannels and shows it. The boxes are set before
// CheckForceChannelsChanges because that method compares them with the fields just read; in the
// other order a leftover tick would count as an edit.
void TfAdminPanel::LoadForcedChannels(hvDataGet& data)
{
    ReadForcedChannels(data, *ServForceChannels);
    cbForceChannelsEnabled->setChecked(ServForceChannels->enabled != 0);
    cbForceChannelsForbidOther->setChecked(ServForceChannels->forbidOther != 0);
    CheckForceChannelsChanges();
    UpdateForceChannelsControls();
    // The empty name leaves no user selected, which also empties the channel list through
    // lbForceChannelsUsersClick.
    FillForceChannelsUsers(QString());
    TabDataLoaded(tabForceChannels);
}

// Apply is usable when either box differs from the received value or the entries are marked as
// changed. Ticking a box and unticking it again turns Apply off; the changed mark is not undone
// that way.
void TfAdminPanel::CheckForceChannelsChanges()
{
    const hvServForceChannels& f = *ServForceChannels;
    btForceChannelsApply->setEnabled(cbForceChannelsEnabled->isChecked() != (f.enabled != 0)
                                     || cbForceChannelsForbidOther->isChecked() != (f.forbidOther != 0) || f.changed != 0);
}

// Works as a chain: the enabling box opens the user list, a selected user opens the channel list,
// and a selected channel opens its delete button. With the box ticked and no user selected, users
// can be added and edited but the whole channel side stays disabled.
void TfAdminPanel::UpdateForceChannelsControls()
{
    const bool on = cbForceChannelsEnabled->isChecked();
    cbForceChannelsForbidOther->setEnabled(on);
    SetListEnabled(lbForceChannelsUsers, on);
    btForceChannelsAddUser->setEnabled(on);
    btForceChannelsEditUserList->setEnabled(on);
    const bool userSelected = !lbForceChannelsUsers->selectedItems().isEmpty();
    btForceChannelsDeleteUser->setEnabled(on && userSelected);
    const bool channelsOn = on && userSelected;
    SetListEnabled(lbForceChannelsChannels, channelsOn);
    btForceChannelsAddChannel->setEnabled(channelsOn);
    btForceChannelsEditChannelList->setEnabled(channelsOn);
    btForceChannelsDeleteChannel->setEnabled(channelsOn && !lbForceChannelsChannels->selectedItems().isEmpty());
}

// Rebuilds the user list from the working entries and selects the given name if it is there. An
// empty or unknown name leaves no selection, and the channel list follows in either case.
void TfAdminPanel::FillForceChannelsUsers(const QString& name)
{
    // Selection signals raised during the rebuild make lbForceChannelsUsersClick return at once,
    // so it never looks up a row of a half-built list.
    ForceUsersListRefilling = true;
    lbForceChannelsUsers->setUpdatesEnabled(false);
    lbForceChannelsUsers->clear();
    // Sorting is off while rows are added, so they are ordered once at the end and not at every
    // insertion.
    lbForceChannelsUsers->setSortingEnabled(false);
    for (const sForceChannelsUserItem& item : ServForceChannels->working)
        lbForceChannelsUsers->addItem(item.name);
    lbForceChannelsUsers->setSortingEnabled(true);
    lbForceChannelsUsers->sortItems();
    if (!name.isEmpty()) {
        const QList<QListWidgetItem*> found = lbForceChannelsUsers->findItems(name, Qt::MatchExactly);
        if (!found.isEmpty())
            lbForceChannelsUsers->setCurrentItem(found.first());
    }
    lbForceChannelsUsers->setUpdatesEnabled(true);
    ForceUsersListRefilling = false;
    // Stands in for the signals ignored above. It must come after the flag is cleared, or the call
    // would return without bringing the channel list and the buttons up to date.
    lbForceChannelsUsersClick();
}

// Gives the index in the working list, or a negative number for none. The rows are sorted for
// display, so a row number cannot serve as that index: entries "zebra" and "ant" appear as "ant"
// and "zebra", and row 0 is then entry 1. Hence the lookup by text.
int TfAdminPanel::SelectedForceEntry() const
{
    const QList<QListWidgetItem*> selected = lbForceChannelsUsers->selectedItems();
    return selected.isEmpty() ? -1 : ServForceChannels->FindItem(selected.first()->text());
}

// Shows the channels of one entry by its index in the working list; a negative index just empties
// the list.
void TfAdminPanel::ShowForceEntryChannels(int entry)
{
    lbForceChannelsChannels->clear();
    if (entry >= 0)
        lbForceChannelsChannels->addItems(ServForceChannels->working[size_t(entry)].channels);
}

// Makes the channel list follow the selected user and then refreshes the buttons. It is called by
// the selection signal and, after a refill, by FillForceChannelsUsers.
void TfAdminPanel::lbForceChannelsUsersClick()
{
    if (ForceUsersListRefilling)
        return;
    if (lbForceChannelsUsers->selectedItems().isEmpty())
        lbForceChannelsChannels->clear();
    else if (SelectedForceEntry() >= 0)
        ShowForceEntryChannels(SelectedForceEntry());
    UpdateForceChannelsControls();
}

// Asks for a user and adds an entry to the working copy; nothing is sent until Apply. A cancelled
// dialog or an empty text leaves everything as it was.
void TfAdminPanel::btForceChannelsAddUserClick()
{
    if (!fAddUserObject.Get())
        return;
    quint8 kind = 0;
    QString text;
    if (!fAddUserObject->Execute(kind, text, this, false) || text.isEmpty())
        return;
    // For these two kinds ForcedAddressEntryName turns the typed text into the entry's name. The
    // converted text is also what the refill has to search for, so it replaces the original here.
    if (kind == 1 || kind == 2)
        text = ForcedAddressEntryName(text);
    ServForceChannels->AddItem(0, text);
    FillForceChannelsUsers(text);
    CheckForceChannelsChanges();
    UpdateForceChannelsControls();
}

// Deletes by name, because the sorted row does not tell the entry's index. The refill leaves no
// user selected, so the channel list ends up empty and disabled.
void TfAdminPanel::btForceChannelsDeleteUserClick()
{
    const QList<QListWidgetItem*> selected = lbForceChannelsUsers->selectedItems();
    if (selected.isEmpty())
        return;
    ServForceChannels->DeleteItem(selected.first()->text());
    FillForceChannelsUsers(QString());
    CheckForceChannelsChanges();
    UpdateForceChannelsControls();
}

void TfAdminPanel::btForceChannelsEditUserListClick()
{
    if (!fEditList.Get())
        return;
    QStringList names;
    // Only entries of kind 0 are offered for editing. The others cannot get lost, because just the
    // reported removals and additions are applied and the working list is never replaced as a
    // whole.
    for (const sForceChannelsUserItem& item : ServForceChannels->working)
        if (item.kind == 0)
            names.append(item.name);
    QStringList removed, added;
    if (!fEditList->ExecuteWithChanges(names, removed, added, this))
        return;
    // Working from the differences also keeps the channels of users who stay in the list. Removals
    // are done before additions, and a name that is not found is skipped.
    for (const QString& name : removed)
        if (ServForceChannels->FindItem(name) >= 0)
            ServForceChannels->DeleteItem(name);
    for (const QString& line : added)
        ServForceChannels->AddItem(0, line);
    FillForceChannelsUsers(QString());
    CheckForceChannelsChanges();
    UpdateForceChannelsControls();
}

// Adds a channel to the selected user's entry in the working copy. Without a selected user, or
// when the dialog is cancelled, nothing happens.
void TfAdminPanel::btForceChannelsAddChannelClick()
{
    const int entry = SelectedForceEntry();
    if (entry < 0 || !fInputBox.Get())
        return;
    QString text;
    if (!fInputBox->Execute(LangString(QStringLiteral("ConfigureChannel"), 1), text, this, QString(), false))
        return;
    // The emptiness test comes after normalising, so input of which nothing is left as a channel
    // name is dropped too.
    const QString name = NormaliseChannelName(text, true);
    if (name.isEmpty())
        return;
    ServForceChannels->AddChannel(entry, name);
    // Refreshes the channel list alone. Refilling the users as well would mean finding and
    // selecting this user again.
    ShowForceEntryChannels(entry);
    CheckForceChannelsChanges();
    UpdateForceChannelsControls();
}

// Needs both a user and a channel selected. The entry is given by index and the channel by its
// text, and the user's selection stays in place.
void TfAdminPanel::btForceChannelsDeleteChannelClick()
{
    const int entry = SelectedForceEntry();
    const QList<QListWidgetItem*> selected = lbForceChannelsChannels->selectedItems();
    if (entry < 0 || selected.isEmpty())
        return;
    ServForceChannels->DeleteChannel(entry, selected.first()->text());
    ShowForceEntryChannels(entry);
    CheckForceChannelsChanges();
    UpdateForceChannelsControls();
}

void TfAdminPanel::btForceChannelsEditChannelListClick()
{
    const int entry = SelectedForceEntry();
    if (entry >= 0 && fEditList.Get()) {
        // A reference into the working entry, so the editor is handed the entry's own list and
        // there is no copying back.
        QStringList& channels = ServForceChannels->working[size_t(entry)].channels;
        if (fEditList->Execute(channels, true, this)) {
            ShowForceEntryChannels(entry);
            // The list was edited directly, without going through a method of ServForceChannels,
            // so the change has to be marked by hand. CheckForceChannelsChanges would otherwise
            // see no difference and leave Apply as it was.
            ServForceChannels->changed = 1;
            CheckForceChannelsChanges();
        }
    }
    // Runs after a cancel as well. When the list was refilled its selection is gone, and the
    // delete button has to follow.
    UpdateForceChannelsControls();
}

// Makes the working entries the received ones, sends them, and asks for the tab's data again. The
// states of the boxes are passed separately because edits to them are not written to enabled and
// forbidOther. Apply is not switched off here; LoadForcedChannels works its state out again when
// it takes in data.
void TfAdminPanel::btForceChannelsApplyClick()
{
    ServForceChannels->CopyWorkingToReceived();
    if (links_)
        ServerLinkOf(*links_).SendPacket(194, ForcedChannelsPacket(*ServForceChannels, cbForceChannelsEnabled->isChecked(),
                                                          cbForceChannelsForbidOther->isChecked()));
    // No new request is made while the tab's tag is 1.
    if (Tag(tabForceChannels) != 1)
        RequestTabData(tabForceChannels);
}

// Puts pictures on the fourteen list buttons of both forcing pages. Unless the program folder is
// empty, it goes through all of these pointers without a null test, so both pages must have been
// built before. With an empty folder the buttons are left untouched.
void TfAdminPanel::LoadForceButtonImages()
{
    if (MainGraphics.ProgramFolder.isEmpty())
        return;
    // The table copies the button pointers as they are at the time of the call, which is why it is
    // filled here and cannot be a static constant.
    const struct {
        QPushButton* button;
        const char* picture;
    } buttons[] = {
        {btForceChannelsAddUser, "Add"},      {btForceChannelsDeleteUser, "Delete"},
        {btForceChannelsEditUserList, "Edit"}, {btForceChannelsAddChannel, "Add"},
        {btForceChannelsDeleteChannel, "Delete"}, {btForceChannelsEditChannelList, "Edit"},
        {btGroupAdd, "Add"},                  {btGroupDelete, "Delete"},
        {btGroupEdit, "Edit"},                {btGroupUp, "Up"},
        {btGroupDown, "Down"},                {btUserInGroupAdd, "Add"},
        {btUserInGroupDelete, "Delete"},      {btUserInGroupEdit, "Edit"},
    };
    const QString pack = QStringLiteral("ListButtons");
    const double scale = links_ ? FormFactsOf(*links_).ScreenScale : 1.0;
    // The fraction is cut off: a scale of 1.25 gives 40 pixels and 1.33 gives 42. Without links_
    // the scale is 1 and the side 32.
    const int side = int(32 * scale);
    for (const auto& b : buttons) {
        const QString name = QLatin1String(b.picture);
        QIcon icon;
        icon.addPixmap(QPixmap::fromImage(MainGraphics.GetIcon(pack, name)), QIcon::Normal);
        // The greyed picture is looked up under the name with a suffix, so "Add" pairs with
        // "Add_disabled". Qt then switches between the two as the button is enabled or disabled.
        icon.addPixmap(QPixmap::fromImage(MainGraphics.GetIcon(pack, name + QStringLiteral("_disabled"))), QIcon::Disabled);
        b.button->setIcon(icon);
        b.button->setIconSize(QSize(side, side));
        // The button shows the picture alone, whatever text it had before.
        b.button->setText(QString());
    }
}

// ---- forced groups ----

void TfAdminPanel::BuildForceGroupsPage()
{
    // Two copies are kept: the received groups as the reference and the working groups that the
    // page edits. Apply depends on the difference between them. Both must exist before
    // LoadForcedGroups runs.
    ForceGroupsReceived = std::make_unique<hvUserGroups>();
    ForceGroupsWorking = std::make_unique<hvUserGroups>();
    auto* page = new QVBoxLayout(tsForceGroups);
    auto* modeBox = new QGroupBox(tsForceGroups);
    modeBox->setObjectName(QStringLiteral("gbForceUserGroupsMode"));
    gbForceUserGroupsMode = modeBox;
    auto* modeLayout = new QVBoxLayout(modeBox);
    cbForceUserGroupsMode = new QComboBox(modeBox);
    cbForceUserGroupsMode->setObjectName(QStringLiteral("cbForceUserGroupsMode"));
    // The item index is the mode number itself, so the four entries must stay in the order 0 to 3.
    for (int i = 0; i < 4; ++i)
        cbForceUserGroupsMode->addItem(QString::number(i));
    modeLayout->addWidget(cbForceUserGroupsMode);
    page->addWidget(modeBox);

    auto* panel = new QWidget(tsForceGroups);
    panel->setObjectName(QStringLiteral("pForceUserGroups"));
    pForceUserGroups = panel;
    auto* lists = new QHBoxLayout(panel);
    auto* left = new QVBoxLayout();
    lbGroups = ForceListColumn(panel, left, "lbGroups", {
        {btGroupAdd, "btGroupAdd"},
        {btGroupDelete, "btGroupDelete"},
        {btGroupEdit, "btGroupEdit"},
        {btGroupUp, "btGroupUp"},
        {btGroupDown, "btGroupDown"},
    });
    auto* right = new QVBoxLayout();
    lbUsersInGroup = ForceListColumn(panel, right, "lbUsersInGroup", {
        {btUserInGroupAdd, "btUserInGroupAdd"},
        {btUserInGroupDelete, "btUserInGroupDelete"},
        {btUserInGroupEdit, "btUserInGroupEdit"},
    });
    lists->addLayout(left);
    lists->addLayout(right);
    page->addWidget(panel, 1);
    pForceUserGroupsBottomPanel =
        ForceApplyPanel(tsForceGroups, page, "pForceUserGroupsBottomPanel", btForceGroupsApply, "btForceGroupsApply");

    // activated is emitted for a choice by the user and not for setCurrentIndex, so
    // LoadForcedGroups can set the mode before the working groups are in place.
    connect(cbForceUserGroupsMode, qOverload<int>(&QComboBox::activated), this, [this] {
        CheckForceGroupsChanges();
        UpdateForceGroupsControls();
    });
    connect(lbGroups, &QListWidget::itemSelectionChanged, this, &TfAdminPanel::lbGroupsClick);
    connect(lbGroups, &QListWidget::itemDoubleClicked, this, &TfAdminPanel::miGroupRenameClick);
    connect(lbUsersInGroup, &QListWidget::itemSelectionChanged, this, &TfAdminPanel::UpdateForceGroupsControls);
    connect(btGroupAdd, &QPushButton::clicked, this, &TfAdminPanel::btGroupAddClick);
    connect(btGroupDelete, &QPushButton::clicked, this, &TfAdminPanel::btGroupDeleteClick);
    connect(btGroupUp, &QPushButton::clicked, this, [this] { btGroupMoveClick(-1); });
    connect(btGroupDown, &QPushButton::clicked, this, [this] { btGroupMoveClick(1); });
    // Edits the group names as one list and applies just the differences, so a group that stays
    // keeps its members. The names come from the working groups because the rows also depend on
    // the member count.
    connect(btGroupEdit, &QPushButton::clicked, this, [this] {
        if (!fEditList.Get())
            return;
        QStringList names, removed, added;
        for (int i = 0; i < ForceGroupsWorking->Count(); ++i)
            names.append(ForceGroupsWorking->Group(i).Name);
        if (!fEditList->ExecuteWithChanges(names, removed, added, this))
            return;
        for (const QString& name : removed) {
            // Each name is looked up at the moment of its removal: deleting a group moves the
            // later ones down, so indexes gathered beforehand would go stale.
            const int g = ForceGroupsWorking->FindGroup(name);
            if (g >= 0)
                ForceGroupsWorking->DeleteGroup(g);
        }
        for (const QString& name : added)
            ForceGroupsWorking->AddGroup(name);
        // No separate refresh of the buttons is needed, as the refill ends in lbGroupsClick, which
        // does it.
        FillForceGroupsList(QString());
        CheckForceGroupsChanges();
    });
    // Edits a copy of the member list, so a cancel changes nothing. On acceptance the group is
    // emptied and rebuilt line by line.
    connect(btUserInGroupEdit, &QPushButton::clicked, this, [this] {
        // A list can keep a current row with nothing selected, so the selection is tested before
        // the row is used. The row is directly the group's index, because this list is filled in
        // order and never sorted.
        const int group = lbGroups->selectedItems().isEmpty() ? -1 : lbGroups->currentRow();
        if (group < 0 || !fEditList.Get())
            return;
        QStringList members = ForceGroupsWorking->Group(group).Members;
        if (!fEditList->Execute(members, true, this))
            return;
        ForceGroupsWorking->ClearMembers(group);
        for (const QString& line : members) {
            // Each line is normalised as a nick, and lines of which nothing is left are dropped.
            const QString name = NormaliseNick(line, true);
            if (!name.isEmpty())
                ForceGroupsWorking->AddMemberSorted(group, name);
        }
        ForceGroupMembersEdited(group, QString());
    });
    connect(btUserInGroupAdd, &QPushButton::clicked, this, &TfAdminPanel::btUserInGroupAddClick);
    connect(btUserInGroupDelete, &QPushButton::clicked, this, &TfAdminPanel::btUserInGroupDeleteClick);
    connect(btForceGroupsApply, &QPushButton::clicked, this, &TfAdminPanel::btForceGroupsApplyClick);
}

// Takes in the server's groups and mode and starts a fresh working copy from them. The mode box
// and the working groups must both be set before CheckForceGroupsChanges, which compares them with
// what was received.
void TfAdminPanel::LoadForcedGroups(hvDataGet& data)
{
    ForceGroupsReceivedMode = ReadForcedGroups(data, *ForceGroupsReceived);
    // A mode the list does not know selects no item; it is sent back as received.
    cbForceUserGroupsMode->setCurrentIndex(ForceGroupsReceivedMode <= 3 ? ForceGroupsReceivedMode : -1);
    // From here on the edits go to the working groups alone, and the received ones stay as the
    // reference for Differs.
    ForceGroupsWorking->Assign(*ForceGroupsReceived);
    CheckForceGroupsChanges();
    UpdateForceGroupsControls();
    FillForceGroupsList(QString());
    TabDataLoaded(tabForceGroups);
}

// No selected item stands for the received mode. With a received mode of 7 the index is -1 and the
// mode counts as 7, hence unchanged; choosing item 2 makes it 2 and turns Apply on.
void TfAdminPanel::CheckForceGroupsChanges()
{
    const int mode = cbForceUserGroupsMode->currentIndex() < 0 ? ForceGroupsReceivedMode : cbForceUserGroupsMode->currentIndex();
    btForceGroupsApply->setEnabled(mode != ForceGroupsReceivedMode || ForceGroupsWorking->Differs(*ForceGroupsReceived));
}

void TfAdminPanel::UpdateForceGroupsControls()
{
    // Index 0 is the one mode that locks the group lists. An unknown mode has index -1 and
    // therefore leaves them open.
    const bool managed = cbForceUserGroupsMode->currentIndex() != 0;
    const int row = lbGroups->currentRow();
    // The current row can outlive the selection, so the item must also really be selected.
    const bool groupSelected = row >= 0 && lbGroups->currentItem() && lbGroups->currentItem()->isSelected();
    btGroupAdd->setEnabled(managed);
    btGroupEdit->setEnabled(managed);
    btGroupDelete->setEnabled(managed && groupSelected);
    SetListEnabled(lbGroups, managed);
    const bool membersOn = managed && groupSelected;
    SetListEnabled(lbUsersInGroup, membersOn);
    btUserInGroupAdd->setEnabled(membersOn);
    btUserInGroupEdit->setEnabled(membersOn);
    btUserInGroupDelete->setEnabled(membersOn && !lbUsersInGroup->selectedItems().isEmpty());
    // With three groups selected in turn, row 0 can move only down, row 2 only up, and row 1 both
    // ways.
    btGroupUp->setEnabled(membersOn && row > 0);
    btGroupDown->setEnabled(membersOn && row < lbGroups->count() - 1);
}

// Rebuilds the group rows in the order of the working groups and selects the named one. Row and
// group index have to stay equal, since the other handlers use the row as the index; sorting this
// list would make them edit the wrong group.
void TfAdminPanel::FillForceGroupsList(const QString& name)
{
    // Keeps lbGroupsClick from filling the member list for rows that are still being added.
    ForceGroupsListRefilling = true;
    lbGroups->setUpdatesEnabled(false);
    lbGroups->clear();
    for (int i = 0; i < ForceGroupsWorking->Count(); ++i) {
        const hvUserGroups::sUserGroups& g = ForceGroupsWorking->Group(i);
        // The row text is made from the name and the member count, so it goes stale when members
        // change; ForceGroupMembersEdited renews it.
        lbGroups->addItem(ForcedGroupRowText(g.Name, int(g.Members.size())));
    }
    // The name is searched for in the working groups and not in the rows, whose text is not the
    // bare name.
    const int selected = name.isEmpty() ? -1 : ForceGroupsWorking->FindGroup(name);
    if (selected >= 0) {
        lbGroups->setCurrentRow(selected);
        lbGroups->scrollToItem(lbGroups->item(selected), QAbstractItemView::PositionAtTop);
    }
    lbGroups->setUpdatesEnabled(true);
    ForceGroupsListRefilling = false;
    // Called after the flag is cleared, so that the member list and the buttons match the
    // selection the refill ended with.
    lbGroupsClick();
}

// Shows the members in their stored order, so that a row can serve as the member's index. A group
// out of range leaves the list empty, and a non-empty name is selected and scrolled to. No refill
// flag is needed, as selection changes in this list lead to nothing but UpdateForceGroupsControls.
void TfAdminPanel::FillForceGroupMembers(int group, const QString& name)
{
    lbUsersInGroup->setUpdatesEnabled(false);
    lbUsersInGroup->clear();
    if (group >= 0 && group < ForceGroupsWorking->Count())
        lbUsersInGroup->addItems(ForceGroupsWorking->Group(group).Members);
    if (!name.isEmpty()) {
        const QList<QListWidgetItem*> found = lbUsersInGroup->findItems(name, Qt::MatchExactly);
        if (!found.isEmpty()) {
            lbUsersInGroup->setCurrentItem(found.first());
            lbUsersInGroup->scrollToItem(found.first(), QAbstractItemView::PositionAtTop);
        }
    }
    lbUsersInGroup->setUpdatesEnabled(true);
}

// Makes the member list follow the selected group and refreshes the buttons. It runs on the
// selection signal and at the end of FillForceGroupsList, but not during a refill.
void TfAdminPanel::lbGroupsClick()
{
    if (ForceGroupsListRefilling)
        return;
    if (lbGroups->selectedItems().isEmpty())
        lbUsersInGroup->clear();
    else
        FillForceGroupMembers(lbGroups->currentRow(), QString());
    UpdateForceGroupsControls();
}

// Adds a group to the working copy and selects it by the typed name, which opens the member side
// for it straight away. A cancelled dialog or an empty text adds nothing.
void TfAdminPanel::btGroupAddClick()
{
    if (!fInputBox.Get())
        return;
    QString text;
    if (!fInputBox->Execute(LangString(QStringLiteral("UserList"), 49), text, this, QString(), false) || text.isEmpty())
        return;
    ForceGroupsWorking->AddGroup(text);
    FillForceGroupsList(text);
    CheckForceGroupsChanges();
}

// Renames the selected group; it is connected to a double click on the list. Members and position
// are kept.
void TfAdminPanel::miGroupRenameClick()
{
    const int row = lbGroups->selectedItems().isEmpty() ? -1 : lbGroups->currentRow();
    if (row < 0 || !fInputBox.Get())
        return;
    // The current name goes into the dialog in the same variable that brings back the new one.
    QString text = ForceGroupsWorking->Group(row).Name;
    if (!fInputBox->Execute(LangString(QStringLiteral("UserList"), 49), text, this, QString(), false) || text.isEmpty())
        return;
    // The container renames by copying the group into a new one of the new name in its place.
    const QStringList members = ForceGroupsWorking->Group(row).Members;
    hvUserGroups renamed;
    for (int i = 0; i < ForceGroupsWorking->Count(); ++i) {
        // Every group is copied in order and just the chosen one takes the new text: for A, B, C
        // with row 1 renamed to X the result is A, X, C.
        const int g = renamed.AppendGroup(i == row ? text : ForceGroupsWorking->Group(i).Name);
        for (const QString& m : ForceGroupsWorking->Group(i).Members)
            renamed.AppendMember(g, m);
    }
    // The working groups change in this single step, after the copy is complete. The loop above
    // still reads names and members from them.
    ForceGroupsWorking->Assign(renamed);
    FillForceGroupsList(text);
    CheckForceGroupsChanges();
}

// Deletes the group together with its place in the order, after which no group is selected and the
// member list is empty.
void TfAdminPanel::btGroupDeleteClick()
{
    if (lbGroups->selectedItems().isEmpty())
        return;
    ForceGroupsWorking->DeleteGroup(lbGroups->currentRow());
    FillForceGroupsList(QString());
    CheckForceGroupsChanges();
}

// Moves the selected group by one place; step is -1 for up and 1 for down.
void TfAdminPanel::btGroupMoveClick(int step)
{
    const int row = lbGroups->selectedItems().isEmpty() ? -1 : lbGroups->currentRow();
    const int other = row + step;
    // The test of row is needed besides the range of other: with nothing selected row is -1, and a
    // step of 1 gives other = 0, which would pass as a valid group. At the far end, row 2 of three
    // groups with step 1 gives 3 and is refused.
    if (row < 0 || other < 0 || other >= ForceGroupsWorking->Count())
        return;
    ForceGroupsWorking->SwapGroups(row, other);
    // After the swap the moved group sits at other, so asking for that name keeps it selected and
    // the button can be pressed again.
    FillForceGroupsList(ForceGroupsWorking->Group(other).Name);
    CheckForceGroupsChanges();
    UpdateForceGroupsControls();
}

// The common end of adding, deleting and editing members. It rewrites the group's row in place for
// the new count, where a refill would drop the selection, then shows the members again. The group
// must be a valid row, which the callers check.
void TfAdminPanel::ForceGroupMembersEdited(int group, const QString& select)
{
    const hvUserGroups::sUserGroups& g = ForceGroupsWorking->Group(group);
    lbGroups->item(group)->setText(ForcedGroupRowText(g.Name, int(g.Members.size())));
    FillForceGroupMembers(group, select);
    UpdateForceGroupsControls();
    CheckForceGroupsChanges();
}

// Adds one member to the selected group. The group is determined before the dialog opens, and
// without one the dialog does not appear.
void TfAdminPanel::btUserInGroupAddClick()
{
    const int group = lbGroups->selectedItems().isEmpty() ? -1 : lbGroups->currentRow();
    if (group < 0 || !fEditAccount.Get())
        return;
    QString name;
    if (!fEditAccount->Execute(name, this))
        return;
    // The normalised form is what gets stored, and it is also the name to select afterwards, since
    // the member list is searched for an exact match.
    name = NormaliseNick(name, true);
    if (name.isEmpty())
        return;
    ForceGroupsWorking->AddMemberSorted(group, name);
    ForceGroupMembersEdited(group, name);
}

// Here the row does serve as the member's index, because the list shows the members in stored
// order. Both a group and a member must be selected.
void TfAdminPanel::btUserInGroupDeleteClick()
{
    const int group = lbGroups->selectedItems().isEmpty() ? -1 : lbGroups->currentRow();
    if (group < 0 || lbUsersInGroup->selectedItems().isEmpty())
        return;
    ForceGroupsWorking->DeleteMember(group, lbUsersInGroup->currentRow());
    ForceGroupMembersEdited(group, QString());
}

// Sends the working groups with the mode. The packet number is the same as for the forced
// channels, and the contents come from ForcedGroupsPacket. The received copy is not touched here;
// LoadForcedGroups replaces it when the requested data are read, and that also works out the state
// of Apply again.
void TfAdminPanel::btForceGroupsApplyClick()
{
    const int mode = cbForceUserGroupsMode->currentIndex() < 0 ? ForceGroupsReceivedMode : cbForceUserGroupsMode->currentIndex();
    if (links_)
        ServerLinkOf(*links_).SendPacket(194, ForcedGroupsPacket(mode, *ForceGroupsWorking));
    if (Tag(tabForceGroups) != 1)
        RequestTabData(tabForceGroups);
}

/*
 * Edits the contact groups in a tree that is a working copy of the global UserGroups store.
 * showEvent fills it through FillTree when the editor opens; buttons, menus and drag and drop then
 * change tree nodes alone, and btApplyClick writes the whole tree back. The enabled state of
 * btApply doubles as the mark of unapplied edits, so an edit has to switch it on. Selection
 * changes run UpdateButtons, whose button states some handlers use as their permission check.
 * Server-locked groups can be reordered, but not renamed, deleted or changed in membership.
 */
#include "client/contacts/TfUserGroupsConfigure.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

#include "client/contacts/ContactStores.h"
#include "client/foundation/dialogs/DialogButtons.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/dialogs/TfEditAccount.h"
#include "client/foundation/dialogs/TfInputBox.h"
#include "client/parts/UserListOptions.h"
#include "client/parts/FormFacts.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettingsStore.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/language/LangString.h"
#include "client/shell/hvGraphics.h"
#include "platform/PlainText.h"

// Built on first use while the main form stands, and gone before it: it works for that form.
FORM_GLOBAL_OF_MAIN_FORM(TfUserGroupsConfigure, fUserGroupsConfigure);

namespace {

// Data roles in column 0 of a node. The kind is 1 for a group and 0 for a member; the lock is
// stored on group nodes alone, and IsLocked looks it up there for members.
constexpr int kKindRole = Qt::UserRole;
constexpr int kLockedRole = Qt::UserRole + 1;
// The bare name. Code that compares, copies or saves names has to read this role, because a
// group's visible text also carries its member count.
constexpr int kNameRole = Qt::UserRole + 2;

}  // namespace

// The order of the calls near the end matters: loadButtonImages must run before ApplyLanguage,
// which falls back to text symbols if the buttons have no icons, and layoutButtons needs the three
// bottom buttons at their final size. links may be null; settings, screen scale, saving and list
// refreshing are then skipped or replaced by defaults.
TfUserGroupsConfigure::TfUserGroupsConfigure(hvLinks* links, QWidget* parent) : QDialog(parent), links_(links)
{
    setObjectName(QStringLiteral("fUserGroupsConfigure"));
    setMinimumSize(314, 200);
    // The minimum width wins over the 298 asked for here, so the dialog starts 314 pixels wide.
    resize(298, 511);
    auto button = [this](int x) {
        auto* b = new QPushButton(this);
        b->setGeometry(x, 4, 48, 48);
        b->setAutoDefault(false);
        return b;
    };
    btNewGroup = button(8);
    btNewUser = button(60);
    btGroupUp = button(120);
    btGroupDown = button(172);
    btDelete = button(232);
    VSTUserGroups = new QTreeWidget(this);
    VSTUserGroups->setObjectName(QStringLiteral("VSTUserGroups"));
    VSTUserGroups->setHeaderHidden(true);
    VSTUserGroups->setSelectionMode(QAbstractItemView::ExtendedSelection);
    VSTUserGroups->setDragDropMode(QAbstractItemView::DragDrop);
    VSTUserGroups->setDropIndicatorShown(true);
    // Mouse and drag events of an item view arrive at its viewport, not at the view, so the filter
    // has to sit there for eventFilter to see them.
    VSTUserGroups->viewport()->installEventFilter(this);
    btOK = new QPushButton(this);
    btCancel = new QPushButton(this);
    btApply = new QPushButton(this);
    for (QPushButton* b : {btOK, btCancel, btApply}) {
        b->resize(75, 25);
        b->setAutoDefault(false);
    }

    // The actions are created without text, which ApplyLanguage supplies. eventFilter picks one of
    // these four menus by what is selected.
    pmBackground = new QMenu(this);
    miAddGroup = pmBackground->addAction(QString());
    pmGroup = new QMenu(this);
    miAddUser = pmGroup->addAction(QString());
    pmGroup->addSeparator();
    miGroupUp = pmGroup->addAction(QString());
    miGroupDown = pmGroup->addAction(QString());
    pmGroup->addSeparator();
    miRenameGroup = pmGroup->addAction(QString());
    miCopyGroup = pmGroup->addAction(QString());
    pmGroup->addSeparator();
    miDeleteGroup = pmGroup->addAction(QString());
    pmUserInGroup = new QMenu(this);
    miCopyUser = pmUserInGroup->addAction(QString());
    pmUserInGroup->addSeparator();
    miDeleteUser = pmUserInGroup->addAction(QString());
    pmMultiSelect = new QMenu(this);
    miDeleteItem = pmMultiSelect->addAction(QString());

    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btCancel, &QPushButton::clicked, this, [this] { btCancelClick(); });
    connect(btApply, &QPushButton::clicked, this, [this] { btApplyClick(); });
    connect(btNewGroup, &QPushButton::clicked, this, [this] { btNewGroupClick(); });
    connect(btNewUser, &QPushButton::clicked, this, [this] { btNewUserClick(); });
    connect(btGroupUp, &QPushButton::clicked, this, [this] { btGroupUpClick(); });
    connect(btGroupDown, &QPushButton::clicked, this, [this] { btGroupDownClick(); });
    connect(btDelete, &QPushButton::clicked, this, [this] { btDeleteClick(); });
    // Menu actions share the handlers of the buttons, so both ways of starting an edit pass the
    // same checks.
    connect(miAddGroup, &QAction::triggered, this, [this] { btNewGroupClick(); });
    connect(miAddUser, &QAction::triggered, this, [this] { btNewUserClick(); });
    connect(miGroupUp, &QAction::triggered, this, [this] { btGroupUpClick(); });
    connect(miGroupDown, &QAction::triggered, this, [this] { btGroupDownClick(); });
    connect(miRenameGroup, &QAction::triggered, this, [this] { miRenameGroupClick(); });
    connect(miCopyGroup, &QAction::triggered, this, [this] { miCopyGroupClick(); });
    connect(miCopyUser, &QAction::triggered, this, [this] { miCopyUserClick(); });
    for (QAction* a : {miDeleteGroup, miDeleteUser, miDeleteItem})
        connect(a, &QAction::triggered, this, [this] { btDeleteClick(); });
    connect(VSTUserGroups, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    loadButtonImages();
    LoadIcons();
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btApply->setObjectName(QStringLiteral("btApply"));
    btNewGroup->setObjectName(QStringLiteral("btNewGroup"));
    btNewUser->setObjectName(QStringLiteral("btNewUser"));
    btGroupUp->setObjectName(QStringLiteral("btGroupUp"));
    btGroupDown->setObjectName(QStringLiteral("btGroupDown"));
    btDelete->setObjectName(QStringLiteral("btDelete"));
    miAddGroup->setObjectName(QStringLiteral("miAddGroup"));
    miAddUser->setObjectName(QStringLiteral("miAddUser"));
    miGroupUp->setObjectName(QStringLiteral("miGroupUp"));
    miGroupDown->setObjectName(QStringLiteral("miGroupDown"));
    miRenameGroup->setObjectName(QStringLiteral("miRenameGroup"));
    miCopyGroup->setObjectName(QStringLiteral("miCopyGroup"));
    miDeleteGroup->setObjectName(QStringLiteral("miDeleteGroup"));
    miCopyUser->setObjectName(QStringLiteral("miCopyUser"));
    miDeleteUser->setObjectName(QStringLiteral("miDeleteUser"));
    miDeleteItem->setObjectName(QStringLiteral("miDeleteItem"));
    ApplyLanguage();
    layoutButtons();
}

// Gives the five top buttons a normal and a disabled picture each, and removes their text. The
// names and buttons arrays are matched by index, so they must keep the same order.
void TfUserGroupsConfigure::loadButtonImages()
{
    // The packs are loaded early in the start-up, before the forms exist; a form made without
    // them keeps its text symbols rather than asking for pictures that would end the program.
    if (MainGraphics.ProgramFolder.isEmpty())
        return;
    static const char* const names[5] = {"NewGroup", "NewUser", "Up", "Down", "Delete"};
    QPushButton* const buttons[5] = {btNewGroup, btNewUser, btGroupUp, btGroupDown, btDelete};
    const QString pack = QStringLiteral("GroupsConfigure");
    for (int i = 0; i < 5; ++i) {
        const QString name = QLatin1String(names[i]);
        const QImage normal = MainGraphics.GetIcon(pack, name);
        const QImage disabled = MainGraphics.GetIcon(pack, name + QStringLiteral("_disabled"));
        QIcon icon;
        icon.addPixmap(QPixmap::fromImage(normal.scaled(38, 38, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)),
                       QIcon::Normal);
        icon.addPixmap(QPixmap::fromImage(disabled.scaled(38, 38, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)),
                       QIcon::Disabled);
        buttons[i]->setIcon(icon);
        buttons[i]->setIconSize(QSize(38, 38));
        buttons[i]->setText(QString());
    }
}

// Derives icon size, row height and font from the user list's size setting and applies them to
// nodes already in the tree. Nodes made later take GroupIcon, MemberIcon and RowHeight from the
// fields set here, so this has to run before the tree is filled.
void TfUserGroupsConfigure::LoadIcons()
{
    GroupIcon = QIcon();
    MemberIcon = QIcon();
    quint8 setting = links_ ? MainSettingsOf(*links_).Values().UserListItemSize : 0;
    // A stored value outside 0 to 2 is treated as 0, and the setting itself is put back to 0 as
    // well.
    if (setting > 2) {
        setting = 0;
        if (links_)
            MainSettingsOf(*links_).Store().Set(&sMainSettingsRecord::UserListItemSize, 0);
    }
    const int side = setting == 0 ? 16 : setting == 1 ? 24 : 32;
    IconSide = side;
    const double scale = links_ ? FormFactsOf(*links_).ScreenScale : 1.0;
    int rowHeight = side + 2;
    // Large icons or a high screen scale get more padding: side 16 at scale 1 gives 18, side 32 at
    // scale 1 gives 36, and side 32 at scale 3 gives 38.
    if (side == 32 || scale >= 2.0)
        rowHeight = scale >= 3.0 ? side + 6 : side + 4;
    // The font grows with half of the extra scale, since point sizes are already scaled by the
    // screen. With side 16, scale 1 gives f = 1 and 8 points; scale 2 gives f = 1.5 and int(5.83)
    // = 5 points.
    const double f = scale < 1.0 ? 1.0 : (scale - 1) * 0.5 + 1;
    QFont font = VSTUserGroups->font();
    font.setPointSize(std::max(1, int(side * 0.5 / f + 0.5)));
    VSTUserGroups->setFont(font);
    VSTUserGroups->setIconSize(QSize(side, side));
    RowHeight = rowHeight;
    if (!MainGraphics.ProgramFolder.isEmpty()) {
        const QString pack = QStringLiteral("UserList");
        const QString n = QString::number(side);
        GroupIcon = QIcon(QPixmap::fromImage(MainGraphics.GetIcon(pack, QStringLiteral("Group") + n)));
        MemberIcon = QIcon(QPixmap::fromImage(MainGraphics.GetIcon(pack, QStringLiteral("User") + n)));
    }
    // In the constructor the tree is still empty and this loop does nothing; it serves later
    // calls, when nodes exist.
    for (int g = 0; g < VSTUserGroups->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = VSTUserGroups->topLevelItem(g);
        group->setIcon(0, GroupIcon);
        group->setSizeHint(0, QSize(-1, RowHeight));
        for (int i = 0; i < group->childCount(); ++i) {
            group->child(i)->setIcon(0, MemberIcon);
            group->child(i)->setSizeHint(0, QSize(-1, RowHeight));
        }
    }
}

TfUserGroupsConfigure::~TfUserGroupsConfigure()
{
    if (fUserGroupsConfigure == this)
        fUserGroupsConfigure = nullptr;
}

// Sets all visible texts and can be called again after a language change. Group and member names
// are user data and are not touched.
void TfUserGroupsConfigure::ApplyLanguage()
{
    auto lang = [](const char* s, int i) { return LangString(QString::fromLatin1(s), i); };
    setWindowTitle(lang("UserGroupsConfigure", 0));
    btOK->setText(lang("Buttons", 3));
    btCancel->setText(lang("Buttons", 4));
    btApply->setText(lang("Buttons", 2));
    btNewGroup->setToolTip(PlainHint(lang("UserGroupsConfigure", 2)));
    btNewUser->setToolTip(PlainHint(lang("UserGroupsConfigure", 3)));
    btGroupUp->setToolTip(PlainHint(lang("UserGroupsConfigure", 4)));
    btGroupDown->setToolTip(PlainHint(lang("UserGroupsConfigure", 5)));
    btDelete->setToolTip(PlainHint(lang("Buttons", 19)));
    miAddGroup->setText(lang("UserGroupsConfigure", 2));
    miAddUser->setText(lang("UserGroupsConfigure", 3));
    miGroupUp->setText(lang("UserGroupsConfigure", 4));
    miGroupDown->setText(lang("UserGroupsConfigure", 5));
    miRenameGroup->setText(lang("Administration", 98));
    miCopyGroup->setText(lang("Buttons", 28));
    miCopyUser->setText(lang("Buttons", 28));
    miDeleteGroup->setText(lang("Buttons", 19));
    miDeleteUser->setText(lang("Buttons", 19));
    miDeleteItem->setText(lang("Buttons", 19));
    // The symbols stand in for the graphic pack's button icons while no pack is loaded.
    if (btNewGroup->icon().isNull()) {
        btNewGroup->setText(QStringLiteral("+G"));
        btNewUser->setText(QStringLiteral("+U"));
        btGroupUp->setText(QStringLiteral("\u2191"));
        btGroupDown->setText(QStringLiteral("\u2193"));
        btDelete->setText(QStringLiteral("\u2715"));
    }
}

// A null node counts as no group, so callers can pass the result of an empty selection straight
// in.
bool TfUserGroupsConfigure::IsGroup(const QTreeWidgetItem* node) { return node && node->data(0, kKindRole).toInt() == 1; }
// A member is locked exactly when its group is. Null is not locked, so a caller that needs a node
// must test for one separately.
bool TfUserGroupsConfigure::IsLocked(const QTreeWidgetItem* node)
{
    if (!node)
        return false;
    const QTreeWidgetItem* group = IsGroup(node) ? node : node->parent();
    return group && group->data(0, kLockedRole).toBool();
}
QString TfUserGroupsConfigure::NodeName(const QTreeWidgetItem* node) { return node ? node->data(0, kNameRole).toString() : QString(); }

// Rebuilds the caption and colours of a group from its data, for example "Friends [3]" for a group
// with three members. It has to follow each change of name or membership, or the count goes stale;
// a member moved between groups also takes its colour from here.
void TfUserGroupsConfigure::refreshGroupText(QTreeWidgetItem* group)
{
    if (!group)
        return;
    group->setText(0, NodeName(group) + QStringLiteral(" [") + QString::number(group->childCount()) + QLatin1Char(']'));
    // An empty brush removes the grey again, so a member moved out of a grey group returns to the
    // normal text colour.
    const QBrush brush = IsLocked(group) ? QBrush(Qt::gray) : QBrush();
    group->setForeground(0, brush);
    for (int i = 0; i < group->childCount(); ++i)
        group->child(i)->setForeground(0, brush);
}

// Appends a group at the end of the tree, which owns the node from then on. It checks neither for
// a duplicate name nor for the limit on groups; btNewGroupClick does both.
QTreeWidgetItem* TfUserGroupsConfigure::addGroupNode(const QString& name, bool locked)
{
    auto* node = new QTreeWidgetItem(VSTUserGroups);
    node->setData(0, kKindRole, 1);
    node->setData(0, kLockedRole, locked);
    node->setData(0, kNameRole, name);
    node->setIcon(0, GroupIcon);
    node->setSizeHint(0, QSize(-1, RowHeight));
    refreshGroupText(node);
    return node;
}

// Appends the member last, without regard to order, so callers run sortMembers afterwards.
// FillTree does that once per group rather than once per member.
QTreeWidgetItem* TfUserGroupsConfigure::addMemberNode(QTreeWidgetItem* group, const QString& name)
{
    auto* node = new QTreeWidgetItem(group);
    node->setData(0, kKindRole, 0);
    node->setData(0, kNameRole, name);
    node->setText(0, name);
    node->setIcon(0, MemberIcon);
    node->setSizeHint(0, QSize(-1, RowHeight));
    refreshGroupText(group);
    return node;
}

// Sorts by the rules of the user's locale. takeChildren detaches the nodes without deleting them,
// so pointers to them stay valid across the sort. A null group is accepted, which
// VSTUserGroupsDragDrop relies on when no member changed groups.
void TfUserGroupsConfigure::sortMembers(QTreeWidgetItem* group)
{
    if (!group)
        return;
    QList<QTreeWidgetItem*> members = group->takeChildren();
    std::stable_sort(members.begin(), members.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return QString::localeAwareCompare(NodeName(a), NodeName(b)) < 0;
    });
    group->addChildren(members);
    refreshGroupText(group);
}

// Throws the working copy away and rebuilds it from the store, in the store's group order and with
// members sorted.
void TfUserGroupsConfigure::FillTree()
{
    // Clearing the tree deletes its nodes, so remembered drag pointers must go first.
    dragged.clear();
    VSTUserGroups->setUpdatesEnabled(false);
    VSTUserGroups->clear();
    for (int g = 0; g < UserGroups.Count(); ++g) {
        const auto& group = UserGroups.Group(g);
        QTreeWidgetItem* node = addGroupNode(group.Name, UserGroups.IsServerLocked(group.Name));
        for (const QString& m : group.Members)
            addMemberNode(node, m);
        sortMembers(node);
    }
    VSTUserGroups->setUpdatesEnabled(true);
    UpdateButtons();
    // A freshly filled tree equals the store in content, so there is nothing to apply yet.
    btApply->setEnabled(false);
    layoutButtons();
}

void TfUserGroupsConfigure::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Restored from the task bar, or shown again under another owner while open, it is the same
    // showing: the working copy and its unapplied edits stay. Only a closed editor starts afresh.
    if (event->spontaneous() || workingCopyOpen)
        return;
    FillTree();
    // Stays set until done() runs, which is what lets a repeated show keep the edits.
    workingCopyOpen = true;
}

// Returns the working copy, including unapplied edits, as pairs of group name and member names in
// tree order.
QList<QPair<QString, QStringList>> TfUserGroupsConfigure::TreeContents() const
{
    QList<QPair<QString, QStringList>> out;
    for (int g = 0; g < VSTUserGroups->topLevelItemCount(); ++g) {
        const QTreeWidgetItem* group = VSTUserGroups->topLevelItem(g);
        QStringList members;
        for (int i = 0; i < group->childCount(); ++i)
            members << NodeName(group->child(i));
        out.append({NodeName(group), members});
    }
    return out;
}

// Searches all groups for an exact, case-sensitive name and returns the first match, or null.
// btNewUserClick uses it to keep a user from being added to a second group.
QTreeWidgetItem* TfUserGroupsConfigure::FindMemberNode(const QString& name) const
{
    for (int g = 0; g < VSTUserGroups->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = VSTUserGroups->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            if (NodeName(group->child(i)) == name)
                return group->child(i);
    }
    return nullptr;
}

// Derives the state of all editing buttons and menu actions from the current selection. btApply is
// left out, as it depends on edits and not on the selection. Edits that change the number or order
// of groups must call this too, because the limits below depend on both.
void TfUserGroupsConfigure::UpdateButtons()
{
    const QList<QTreeWidgetItem*> selected = VSTUserGroups->selectedItems();
    int groups = 0;
    int members = 0;
    QTreeWidgetItem* group = nullptr;
    QTreeWidgetItem* member = nullptr;
    bool anyLocked = false;
    for (QTreeWidgetItem* n : selected) {
        if (IsGroup(n)) {
            ++groups;
            group = n;
        } else {
            ++members;
            member = n;
        }
        anyLocked = anyLocked || IsLocked(n);
    }
    // With several groups selected, the group variable holds just the last one met; oneGroup and
    // the tests for groups == 1 keep it from being used as if it were the sole choice.
    const bool oneGroup = groups == 1 && members == 0;
    const int index = group ? VSTUserGroups->indexOfTopLevelItem(group) : -1;
    btNewUser->setEnabled(oneGroup && !IsLocked(group));
    miAddUser->setEnabled(btNewUser->isEnabled());
    // Moving asks nothing about the lock, since order is the user's own. With three groups, index
    // 0 cannot go up and index 2 cannot go down.
    btGroupUp->setEnabled(oneGroup && index > 0);
    miGroupUp->setEnabled(btGroupUp->isEnabled());
    btGroupDown->setEnabled(oneGroup && index >= 0 && index < VSTUserGroups->topLevelItemCount() - 1);
    miGroupDown->setEnabled(btGroupDown->isEnabled());
    // Any locked group or member of one in the selection refuses deleting, so a multi-selection
    // cannot remove what the server imposed.
    btDelete->setEnabled(!selected.isEmpty() && !anyLocked);
    miDeleteItem->setEnabled(btDelete->isEnabled());
    miDeleteGroup->setEnabled(groups >= 1 && !anyLocked);
    miDeleteUser->setEnabled(members >= 1 && !anyLocked);
    miCopyGroup->setEnabled(groups == 1);
    miRenameGroup->setEnabled(groups == 1 && !IsLocked(group));
    miCopyUser->setEnabled(members == 1 && member);
    // The contact groups hold at most 500 groups; the editor stops adding at that count.
    btNewGroup->setEnabled(VSTUserGroups->topLevelItemCount() < 500);
    miAddGroup->setEnabled(btNewGroup->isEnabled());
}

// Makes the node the sole selection and scrolls to it; null just clears the selection.
void TfUserGroupsConfigure::selectOnly(QTreeWidgetItem* node)
{
    VSTUserGroups->clearSelection();
    if (!node)
        return;
    VSTUserGroups->setCurrentItem(node);
    node->setSelected(true);
    VSTUserGroups->scrollToItem(node);
}

// Adds an unlocked group at the end. Cancelling or an empty name changes nothing, and a name
// already in the tree selects that group instead of making a second one, without marking an edit.
void TfUserGroupsConfigure::btNewGroupClick()
{
    // The enabled state carries the limit on the number of groups, so it is tested here before
    // asking for a name.
    if (!fInputBox.Get() || !btNewGroup->isEnabled())
        return;
    QString name;
    if (!fInputBox->Execute(LangString(QStringLiteral("UserList"), 49), name, this, QString(), false) || name.isEmpty())
        return;
    for (int g = 0; g < VSTUserGroups->topLevelItemCount(); ++g)
        if (NodeName(VSTUserGroups->topLevelItem(g)) == name) {
            selectOnly(VSTUserGroups->topLevelItem(g));
            return;
        }
    QTreeWidgetItem* node = addGroupNode(name, false);
    VSTUserGroups->scrollToItem(node);
    UpdateButtons();
    btApply->setEnabled(true);
}

// Adds the entered user to the selected group. If the user is already in that group, the node is
// just selected; if it sits in another unlocked group, the user is asked whether to move it.
void TfUserGroupsConfigure::btNewUserClick()
{
    if (!fEditAccount.Get())
        return;
    QString name;
    if (!fEditAccount->Execute(name, this))
        return;
    // The selection is read after the dialog has closed and checked again, so the node used is the
    // one selected at that moment.
    const QList<QTreeWidgetItem*> selected = VSTUserGroups->selectedItems();
    QTreeWidgetItem* group = selected.isEmpty() ? nullptr : selected.first();
    if (!IsGroup(group) || IsLocked(group))
        return;
    QTreeWidgetItem* existing = FindMemberNode(name);
    if (!existing) {
        QTreeWidgetItem* node = addMemberNode(group, name);
        sortMembers(group);
        group->setExpanded(true);
        VSTUserGroups->scrollToItem(node);
        UpdateButtons();
        btApply->setEnabled(true);
        return;
    }
    QTreeWidgetItem* from = existing->parent();
    if (from == group) {
        group->setExpanded(true);
        selectOnly(existing);
        return;
    }
    // Moving a member out of a group the server locked would change what it imposed.
    if (IsLocked(from))
        return;
    QString question = LangString(QStringLiteral("UserGroupsConfigure"), 9);
    question = ReplaceFirst(question, QStringLiteral("%GROUP1%"), NodeName(from));
    question = ReplaceFirst(question, QStringLiteral("%GROUP2%"), NodeName(group));
    // Any result other than yes leaves the member where it was.
    if (ShowMessageBox(question, mbIconWarning, mbButtonsYesNo) != mbResultYes)
        return;
    // removeChild only detaches the node, and addChild ignores a node that still has a parent, so
    // the detaching has to come first. Both groups need their count renewed: the old one here, the
    // new one inside sortMembers.
    from->removeChild(existing);
    refreshGroupText(from);
    group->addChild(existing);
    sortMembers(group);
    group->setExpanded(true);
    btApply->setEnabled(true);
    UpdateButtons();
}

// Swaps the selected group with the one above it. The first group, a member or an empty selection
// gives an index of 0 or less and ends the call.
void TfUserGroupsConfigure::btGroupUpClick()
{
    const QList<QTreeWidgetItem*> selected = VSTUserGroups->selectedItems();
    QTreeWidgetItem* group = selected.isEmpty() ? nullptr : selected.first();
    const int i = IsGroup(group) ? VSTUserGroups->indexOfTopLevelItem(group) : -1;
    if (i <= 0)
        return;
    // Taking a group out of the tree loses its expanded state and selection, so both are restored
    // after it is put back. Its members stay attached throughout.
    const bool expanded = group->isExpanded();
    VSTUserGroups->takeTopLevelItem(i);
    VSTUserGroups->insertTopLevelItem(i - 1, group);
    group->setExpanded(expanded);
    selectOnly(group);
    UpdateButtons();
    btApply->setEnabled(true);
}

void TfUserGroupsConfigure::btGroupDownClick()
{
    const QList<QTreeWidgetItem*> selected = VSTUserGroups->selectedItems();
    QTreeWidgetItem* group = selected.isEmpty() ? nullptr : selected.first();
    const int i = IsGroup(group) ? VSTUserGroups->indexOfTopLevelItem(group) : -1;
    if (i < 0 || i >= VSTUserGroups->topLevelItemCount() - 1)
        return;
    const bool expanded = group->isExpanded();
    VSTUserGroups->takeTopLevelItem(i);
    // The index counts after the removal. Moving B in A, B, C takes it from index 1, leaving A, C,
    // and inserting at 2 gives A, C, B.
    VSTUserGroups->insertTopLevelItem(i + 1, group);
    group->setExpanded(expanded);
    selectOnly(group);
    UpdateButtons();
    btApply->setEnabled(true);
}

// Deletes the selected groups and members without asking; nothing reaches the store until the
// edits are applied. The three delete actions of the menus end here too, so the state of btDelete,
// which is off if anything locked is selected, guards them as well.
void TfUserGroupsConfigure::btDeleteClick()
{
    if (!btDelete->isEnabled())
        return;
    const QList<QTreeWidgetItem*> selected = VSTUserGroups->selectedItems();
    QList<QTreeWidgetItem*> groups;
    QList<QTreeWidgetItem*> members;
    for (QTreeWidgetItem* n : selected)
        (IsGroup(n) ? groups : members).append(n);
    for (QTreeWidgetItem* m : members) {
        // Members of a group that is itself selected are left to that group, whose deletion takes
        // its children along.
        if (groups.contains(m->parent()))
            continue;
        // The parent is fetched first, because the member is gone after the delete and the group's
        // count still has to be renewed. Groups are deleted last for the same reason: a member's
        // parent must still exist here.
        QTreeWidgetItem* parent = m->parent();
        delete m;
        refreshGroupText(parent);
    }
    for (QTreeWidgetItem* g : groups)
        delete g;
    // The list may point at nodes that were just deleted.
    dragged.clear();
    UpdateButtons();
    btApply->setEnabled(true);
}

// Renames the selected unlocked group. The input box starts with the present name; confirming it
// unchanged does not count as an edit.
void TfUserGroupsConfigure::miRenameGroupClick()
{
    const QList<QTreeWidgetItem*> selected = VSTUserGroups->selectedItems();
    QTreeWidgetItem* group = selected.isEmpty() ? nullptr : selected.first();
    if (!IsGroup(group) || IsLocked(group) || !fInputBox.Get())
        return;
    QString name = NodeName(group);
    if (!fInputBox->Execute(LangString(QStringLiteral("UserList"), 49), name, this, QString(), false))
        return;
    if (name == NodeName(group))
        return;
    group->setData(0, kNameRole, name);
    refreshGroupText(group);
    UpdateButtons();
    btApply->setEnabled(true);
}

// Copies the bare name, "Friends" and not "Friends [3]". It works for groups and members alike,
// which is why miCopyUserClick just forwards to it.
void TfUserGroupsConfigure::miCopyGroupClick()
{
    const QList<QTreeWidgetItem*> selected = VSTUserGroups->selectedItems();
    if (!selected.isEmpty())
        QApplication::clipboard()->setText(NodeName(selected.first()));
}

void TfUserGroupsConfigure::miCopyUserClick() { miCopyGroupClick(); }

// Decides what a drag carries, since groups and members cannot be dragged together. The more
// numerous kind wins and a tie goes to the members: two groups and two members drag the members.
// Whatever is not carried is deselected, so the selection shows what will move.
void TfUserGroupsConfigure::VSTUserGroupsStartDrag()
{
    dragged.clear();
    const QList<QTreeWidgetItem*> selected = VSTUserGroups->selectedItems();
    int groups = 0;
    int members = 0;
    for (QTreeWidgetItem* n : selected)
        IsGroup(n) ? ++groups : ++members;
    draggingGroups = members < groups;
    for (QTreeWidgetItem* n : selected) {
        // Locked groups may be dragged, as that only changes their order; members of a locked
        // group may not.
        const bool keep = IsGroup(n) == draggingGroups && (draggingGroups || !IsLocked(n));
        if (keep)
            dragged.append(n);
        else
            n->setSelected(false);
    }
}

// Tells whether dropping on the target would have an effect for at least one dragged node; it
// changes nothing. One fitting node is enough, because the drop tests each node again and skips
// the others.
bool TfUserGroupsConfigure::VSTUserGroupsDragOver(QTreeWidgetItem* target) const
{
    if (!target || dragged.isEmpty())
        return false;
    for (QTreeWidgetItem* n : dragged) {
        if (IsGroup(n)) {
            if (IsGroup(target) && target != n)
                return true;
        } else if (!IsGroup(target)) {
            if (target->parent() != n->parent() && !IsLocked(target))
                return true;
        } else if (target != n->parent() && !IsLocked(target)) {
            return true;
        }
    }
    return false;
}

// Carries out the drop node by node. A group lands before or after the target group, and a member
// dropped on another member joins that member's group.
void TfUserGroupsConfigure::VSTUserGroupsDragDrop(QTreeWidgetItem* target, bool above)
{
    if (!target)
        return;
    QTreeWidgetItem* remembered = nullptr;
    for (QTreeWidgetItem* n : dragged) {
        if (IsGroup(n)) {
            if (!IsGroup(target) || target == n)
                continue;
            const bool expanded = n->isExpanded();
            VSTUserGroups->takeTopLevelItem(VSTUserGroups->indexOfTopLevelItem(n));
            // Looked up after the removal, which may have shifted the target. Dragging A below C
            // in A, B, C leaves B, C with C at 1, so A goes in at 2 and the result is B, C, A.
            const int at = VSTUserGroups->indexOfTopLevelItem(target);
            VSTUserGroups->insertTopLevelItem(above ? at : at + 1, n);
            n->setExpanded(expanded);
            btApply->setEnabled(true);
        } else if (!IsGroup(target)) {
            QTreeWidgetItem* group = target->parent();
            if (group == n->parent() || IsLocked(group))
                continue;
            QTreeWidgetItem* from = n->parent();
            from->removeChild(n);
            refreshGroupText(from);
            // The place next to the target is temporary, as the sort at the end puts the group in
            // name order.
            group->insertChild(group->indexOfChild(target) + 1, n);
            refreshGroupText(group);
            remembered = group;
            btApply->setEnabled(true);
        } else {
            if (target == n->parent() || IsLocked(target))
                continue;
            if (!above) {
                QTreeWidgetItem* from = n->parent();
                from->removeChild(n);
                refreshGroupText(from);
                target->addChild(n);
                refreshGroupText(target);
            }
            remembered = target;
            btApply->setEnabled(true);
        }
    }
    dragged.clear();
    // Only the receiving group needs sorting, since taking members away does not disturb the order
    // of the rest. It is null after a drag of groups, which sortMembers accepts.
    sortMembers(remembered);
    UpdateButtons();
}

// Replaces the whole store with the tree, so group order and membership come from the working copy
// alone. Without unapplied edits it returns at once, which makes OK on an untouched editor a plain
// close.
void TfUserGroupsConfigure::btApplyClick()
{
    if (!btApply->isEnabled())
        return;
    UserGroups.Clear();
    int last = -1;
    for (int g = 0; g < VSTUserGroups->topLevelItemCount(); ++g) {
        const QTreeWidgetItem* group = VSTUserGroups->topLevelItem(g);
        last = UserGroups.AppendGroup(NodeName(group));
        // A negative result means the store did not take the group, so its members have no index
        // to go to and are skipped with it.
        if (last < 0)
            continue;
        for (int i = 0; i < group->childCount(); ++i)
            UserGroups.AppendMember(last, NodeName(group->child(i)));
    }
    if (links_)
        UserGroups.SaveToFile(FormFactsOf(*links_).DataFolder + QStringLiteral("Config/Groups.ini"));
    btApply->setEnabled(false);
    // The rebuild and the list refresh come after the store is refilled, so they do not run
    // against the cleared or half-filled store.
    IgnoreList.RebuildOfflineList(true);
    if (links_)
        UserListsOf(*links_).RefreshUserLists();
}

void TfUserGroupsConfigure::btOKClick()
{
    btApplyClick();
    close();
}

// Nothing has to be undone: the edits live in the tree, and the next opening refills it from the
// store.
void TfUserGroupsConfigure::btCancelClick() { close(); }

// Places the tree between the top buttons and the bottom row, which is laid out from right to
// left. At 314 by 511 the tree spans y 60 to 471, the buttons sit at y 479, and their x positions
// are 232 for Apply, 150 for Cancel and 68 for OK.
void TfUserGroupsConfigure::layoutButtons()
{
    const int treeTop = 60;
    const int treeBottom = height() - 25 - 14;
    VSTUserGroups->setGeometry(8, treeTop, width() - 16, treeBottom - treeTop);
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height, hence
    // the + 1 before the gap of 7.
    const int y = VSTUserGroups->geometry().bottom() + 1 + 7;
    btApply->move(width() - 7 - btApply->width(), y);
    btCancel->move(btApply->x() - 7 - btCancel->width(), y);
    btOK->move(btCancel->x() - 7 - btOK->width(), y);
}

void TfUserGroupsConfigure::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutButtons();
}

void TfUserGroupsConfigure::keyPressEvent(QKeyEvent* event)
{
    if (!HandleCancelKeyKeepingEnter(event, btCancel))
        QDialog::keyPressEvent(event);
}

// Closing a visible dialog by button, key or window frame ends here through QDialog, so this is
// the one place that ends the working copy.
void TfUserGroupsConfigure::done(int result)
{
    dragged.clear();
    workingCopyOpen = false;
    QDialog::done(result);
}

// Takes over the context menus and all drag and drop of the tree. Returning true keeps an event
// from the view, so its built-in dropping, which knows nothing of locks or counts, does not run.
bool TfUserGroupsConfigure::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != VSTUserGroups->viewport())
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // With Shift or Ctrl held, the click is left to the tree.
        if (mouse->button() != Qt::RightButton || (mouse->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
            break;
        // An empty selection gets the background menu, several nodes the delete-only menu, and a
        // single node the menu of its kind.
        const QList<QTreeWidgetItem*> selected = VSTUserGroups->selectedItems();
        QMenu* menu = selected.isEmpty() ? pmBackground
                      : selected.size() > 1 ? pmMultiSelect
                      : IsGroup(selected.first()) ? pmGroup
                                                  : pmUserInGroup;
        menu->popup(mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::DragEnter:
        VSTUserGroupsStartDrag();
        // Accepted whatever is carried, because Qt sends no move events after a refused enter; the
        // decision for each position falls in DragMove.
        static_cast<QDragEnterEvent*>(event)->acceptProposedAction();
        return true;
    case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event);
        QTreeWidgetItem* target = VSTUserGroups->itemAt(move->position().toPoint());
        if (VSTUserGroupsDragOver(target))
            move->acceptProposedAction();
        else
            move->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QPoint at = drop->position().toPoint();
        QTreeWidgetItem* target = VSTUserGroups->itemAt(at);
        const QRect rect = target ? VSTUserGroups->visualItemRect(target) : QRect();
        // The upper half of a row counts as above: for a row starting at y 100 with height 18, y
        // 108 is above and y 109 is not. Over empty space the target is null and nothing moves.
        VSTUserGroupsDragDrop(target, target && at.y() < rect.top() + rect.height() / 2);
        // The nodes have already been moved by hand. If a move action were reported, the view that
        // started the drag would remove the selected rows afterwards, and the moved nodes would be
        // lost.
        drop->setDropAction(Qt::IgnoreAction);
        drop->accept();
        return true;
    }
    default: break;
    }
    return QDialog::eventFilter(watched, event);
}

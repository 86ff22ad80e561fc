#include "client/contacts/hvUsersTreeAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "client/accounts/hvAccounts.h"
#include "client/contacts/hvUsersListModel.h"
#include "client/contacts/hvUsersTree.h"
#include "client/language/LangString.h"
#include "client/model/hvChatUsers.h"
#include "client/parts/MainForm.h"
#include "client/parts/MediaLines.h"

namespace {

// A text of the language file, or the English one while no language file is read (a list
// without a main form).
QString Text(const char* section, int index, const char* english)
{
    const QString text = MainFormWindow() ? LangString(QString::fromLatin1(section), index) : QString();
    return text.isEmpty() ? QString::fromLatin1(english) : text;
}

// One row of a user list as an item of its tree. It holds the row's index, which the list keeps
// pointing at the row while rows move and which turns invalid when the row goes.
class UsersRowAccessible : public QAccessibleInterface {
public:
    UsersRowAccessible(hvUsersTree* tree, const QModelIndex& index) : tree_(tree), index_(index) {}

    bool isValid() const override { return tree_ && index_.isValid() && tree_->model() == index_.model(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return tree_ ? tree_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return tree_ ? QAccessible::queryAccessibleInterface(tree_) : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::TreeItem; }
    void setText(QAccessible::Text, const QString&) override {}

    const hvUsersList::Node* Node() const { return isValid() ? tree_->List().NodeOf(index_) : nullptr; }
    QModelIndex Index() const { return index_; }

    QString text(QAccessible::Text t) const override
    {
        const hvUsersList::Node* node = Node();
        if (!node)
            return QString();
        switch (t) {
        case QAccessible::Name: return node->IsParentRow ? tree_->List().GetText(node, 0) : node->Data.Name;
        case QAccessible::Description: return UserRowStates(tree_->List(), node);
        default: return QString();
        }
    }

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        const QRect r = tree_->visualRect(index_);
        if (!r.isValid())
            return QRect();
        QWidget* viewport = tree_->viewport();
        return QRect(viewport->mapToGlobal(QPoint(0, r.top())), QSize(viewport->width(), r.height()));
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        const hvUsersList::Node* node = Node();
        if (!node) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        const QItemSelectionModel* selection = tree_->selectionModel();
        s.selected = selection && selection->isSelected(index_);
        s.focused = tree_->hasFocus() && tree_->currentIndex().row() == index_.row()
                    && tree_->currentIndex().parent() == index_.parent();
        if (node->IsParentRow) {
            s.expandable = true;
            s.expanded = tree_->isExpanded(index_);
            s.collapsed = !s.expanded;
        }
        const QRect r = tree_->visualRect(index_);
        s.offscreen = !r.isValid() || !tree_->viewport()->rect().intersects(r);
        s.invisible = !tree_->isVisible();
        return s;
    }

private:
    QPointer<hvUsersTree> tree_;
    QPersistentModelIndex index_;
};

// The tree: its items are the rows shown, top to bottom. A user list has two levels and few
// parent rows, so an item is found by counting over the parent rows, not over every user.
class UsersTreeAccessible : public QAccessibleWidget {
public:
    explicit UsersTreeAccessible(hvUsersTree* tree) : QAccessibleWidget(tree, QAccessible::Tree) {}
    ~UsersTreeAccessible() override
    {
        for (QAccessible::Id id : std::as_const(rows_))
            QAccessible::deleteAccessibleInterface(id);
    }

    hvUsersTree* Tree() const { return static_cast<hvUsersTree*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && Tree()->accessibleName().isEmpty())
            return hvUsersList::ColumnCaption(0);
        return QAccessibleWidget::text(t);
    }

    // The row shown at flat position i (top to bottom), or an invalid index.
    QModelIndex RowAt(int i) const
    {
        const QAbstractItemModel* model = Tree()->model();
        if (!model || i < 0)
            return {};
        const int tops = model->rowCount();
        for (int r = 0; r < tops; ++r) {
            const QModelIndex top = model->index(r, 0);
            if (i == 0)
                return top;
            --i;
            if (Tree()->isExpanded(top)) {
                const int n = model->rowCount(top);
                if (i < n)
                    return model->index(i, 0, top);
                i -= n;
            }
        }
        return {};
    }

    // The flat position of a row shown, or -1.
    int PositionOf(const QModelIndex& index) const
    {
        const QAbstractItemModel* model = Tree()->model();
        if (!model || !index.isValid() || index.model() != model)
            return -1;
        const QModelIndex parent = index.parent();
        const QModelIndex top = parent.isValid() ? parent : index.siblingAtColumn(0);
        if (parent.isValid() && !Tree()->isExpanded(parent))
            return -1;
        int position = 0;
        for (int r = 0; r < top.row(); ++r) {
            const QModelIndex before = model->index(r, 0);
            position += 1 + (Tree()->isExpanded(before) ? model->rowCount(before) : 0);
        }
        return parent.isValid() ? position + 1 + index.row() : position;
    }

    int childCount() const override
    {
        const QAbstractItemModel* model = Tree()->model();
        if (!model)
            return 0;
        int n = 0;
        for (int r = 0, tops = model->rowCount(); r < tops; ++r) {
            const QModelIndex top = model->index(r, 0);
            n += 1 + (Tree()->isExpanded(top) ? model->rowCount(top) : 0);
        }
        return n;
    }

    QAccessibleInterface* child(int i) const override { return RowInterface(RowAt(i)); }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* row = dynamic_cast<const UsersRowAccessible*>(child);
        return row && row->isValid() ? PositionOf(row->Index()) : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint local = Tree()->viewport()->mapFromGlobal(QPoint(x, y));
        return RowInterface(Tree()->indexAt(local).siblingAtColumn(0));
    }

    QAccessibleInterface* focusChild() const override
    {
        if (!Tree()->hasFocus())
            return nullptr;
        return RowInterface(Tree()->currentIndex().siblingAtColumn(0));
    }

    // The one interface of a row, made when first asked for.
    QAccessibleInterface* RowInterface(const QModelIndex& index) const
    {
        if (!index.isValid())
            return nullptr;
        const void* key = index.internalPointer();
        const auto it = rows_.constFind(key);
        if (it != rows_.constEnd()) {
            QAccessibleInterface* known = QAccessible::accessibleInterface(it.value());
            const auto* row = dynamic_cast<const UsersRowAccessible*>(known);
            if (row && row->isValid() && row->Index() == index)
                return known;
            QAccessible::deleteAccessibleInterface(it.value());
            rows_.remove(key);
        }
        if (rows_.size() > 64 && rows_.size() > 2 * childCount())
            Prune();
        auto* row = new UsersRowAccessible(Tree(), index);
        rows_.insert(key, QAccessible::registerAccessibleInterface(row));
        return row;
    }

private:
    // Forgets the interfaces of rows that went.
    void Prune() const
    {
        for (auto it = rows_.begin(); it != rows_.end();) {
            QAccessibleInterface* iface = QAccessible::accessibleInterface(it.value());
            if (iface && iface->isValid()) {
                ++it;
                continue;
            }
            QAccessible::deleteAccessibleInterface(it.value());
            it = rows_.erase(it);
        }
    }
    mutable QHash<const void*, QAccessible::Id> rows_;
};

QAccessibleInterface* UsersTreeFactory(const QString& className, QObject* object)
{
    (void)className;
    if (auto* tree = qobject_cast<hvUsersTree*>(object))
        return new UsersTreeAccessible(tree);
    return nullptr;
}

}  // namespace

void InstallUsersTreeAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(&UsersTreeFactory);
        return true;
    }();
    (void)installed;
}

QString UserRowStates(const hvUsersList& list, const hvUsersList::Node* node)
{
    if (!node || node->IsParentRow)
        return QString();
    QStringList states;
    const hvUsersList::sUserNode& d = node->Data;
    if (d.Place == 2) {
        states << Text("General", 34, "Offline");
    } else {
        states << Text("General", 33, "Online");
        if (!d.AppActive)
            states << Text("AddState", 1, "Away");
        if (hvLinks* links = list.FormLinks()) {
            if (MediaLinesOf(*links).FindCallPeerByName(d.Name) >= 0)
                states << Text("General", 44, "Voice call");
            if (MediaLinesOf(*links).IsConferenceAudioActive(d.Name))
                states << Text("UserList", 57, "Speaking");
            // Muted only on the user's own row: no message says another user's microphone is off
            // (a silent participant sends nothing, the same as one who does not speak).
            if (d.Name == Accounts.CurrentLogin && MediaLinesOf(*links).OwnVoiceMuted())
                states << Text("MainWindow", 114, "Microphone off");
        }
    }
    if (!d.StateText.isEmpty())
        states << d.StateText;
    return states.join(QStringLiteral(", "));
}

// Called by the tree when its current row moves while it has the focus: the row is told as
// the focused item.
void NotifyUsersTreeCurrent(hvUsersTree* tree, const QModelIndex& current)
{
    if (!QAccessible::isActive() || !tree || !tree->hasFocus())
        return;
    auto* iface = dynamic_cast<UsersTreeAccessible*>(QAccessible::queryAccessibleInterface(tree));
    if (!iface)
        return;
    const int position = iface->PositionOf(current.siblingAtColumn(0));
    if (position < 0)
        return;
    QAccessibleEvent focus(tree, QAccessible::Focus);
    focus.setChild(position);
    QAccessible::updateAccessibility(&focus);
}

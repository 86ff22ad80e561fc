// The user list model: rows, the name table, the full build, the single-user updates, the fast
// search and the sort order.
#include "client/contacts/hvUsersList.h"

#include <QCollator>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

#include "client/accounts/hvAccounts.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/contacts/ContactStores.h"
#include "client/contacts/hvUsersListModel.h"
#include "client/contacts/hvUsersTree.h"
#include "client/parts/ChatLines.h"
#include "client/language/LangString.h"
#include "client/parts/MainForm.h"
#include "client/foundation/text/ServerAddress.h"
#include "platform/TickCount.h"

hvUsersList UsersListMain;
hvUsersList UsersListStat;
hvUsersList::Node* PressedNode = nullptr;
hvUsersList::Node* DropTargetNode = nullptr;

namespace {

const QString kNA = QStringLiteral("N/A");

// The user's locale, case-sensitive: the order names sort in. It follows the program's locale
// when that changes (a key made for another locale would sort in that locale's order); each
// change starts a new generation of keys.
struct NameCollation {
    QCollator collator;
    int generation = 0;
};
NameCollation& CurrentNameCollation()
{
    static NameCollation current;
    const QLocale locale;
    if (current.generation == 0 || current.collator.locale() != locale) {
        current.collator = QCollator(locale);
        current.collator.setCaseSensitivity(Qt::CaseSensitive);
        ++current.generation;
    }
    return current;
}

// Collation keys by name, shared by both lists: making a key is the dearest step of a rebuild,
// and the fast search rebuilds the lists on every pause in typing. Bounded, it is dropped whole
// when it outgrows twice the name table, and when the locale changed.
const QCollatorSortKey& CachedSortKey(const QString& name, int generation)
{
    static QHash<QString, QCollatorSortKey> keys;
    static int keysGeneration = 0;
    if (keysGeneration != generation) {
        keys.clear();
        keysGeneration = generation;
    }
    auto it = keys.constFind(name);
    if (it == keys.constEnd()) {
        if (keys.size() >= 2 * hvUsersList::NameTableCapacity)
            keys.clear();
        it = keys.insert(name, CurrentNameCollation().collator.sortKey(name));
    }
    return *it;
}

// Whether text, lower-cased, contains the lower-cased filter. Plain ASCII text is compared in place
// (its lower case is the ASCII one), anything else goes through the full lower-casing.
bool LowerContains(QStringView text, const QString& filter)
{
    const qsizetype n = text.size(), m = filter.size();
    for (qsizetype i = 0; i < n; ++i)
        if (text[i].unicode() >= 0x80)
            return text.toString().toLower().contains(filter);
    if (m == 0)
        return true;
    const QChar* f = filter.constData();
    for (qsizetype i = 0; i + m <= n; ++i) {
        qsizetype k = 0;
        for (; k < m; ++k) {
            char16_t c = text[i + k].unicode();
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c + 32);
            if (c != f[k].unicode())
                break;
        }
        if (k == m)
            return true;
    }
    return false;
}

// Equal texts; the copies a row takes of a user's texts share their data, which settles it at once.
bool SameUserText(const QString& a, const QString& b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

QString Lang(const QString& section, int index)
{
    return MainFormWindow() ? LangString(section, index) : QString();
}

}  // namespace

hvUsersList::hvUsersList() : model_(std::make_unique<hvUsersListModel>(*this))
{
    for (QString& style : HeaderStyles)
        style.clear();
}

hvUsersList::~hvUsersList()
{
    // The view may outlive the list at exit only if nobody detached it; never leave it a dead model.
    if (Tree)
        Tree->setModel(nullptr);
    for (Node* child : root_.Children)
        freeNode(child);
    root_.Children.clear();
}

void hvUsersList::freeNode(Node* node)
{
    for (Node* child : node->Children)
        freeNode(child);
    if (PressedNode == node)
        PressedNode = nullptr;
    if (DropTargetNode == node)
        DropTargetNode = nullptr;
    if (node->UserIndex >= 0 && size_t(node->UserIndex) < byIndex_.size() && byIndex_[size_t(node->UserIndex)] == node)
        byIndex_[size_t(node->UserIndex)] = nullptr;
    delete node;
}

void hvUsersList::SetActive(quint8 active)
{
    settle();
    if (active == Active)
        return;
    Active = active;
    if (Active == 1)
        Rebuild();
}

// ---- Small helpers ----

QString hvUsersList::GetDisplayName(int index) const
{
    const hvChatUsers::sUsers* user = ChatUsers.At(index);
    if (!user)
        return {};
    if (user->StateText.isEmpty())
        return user->Name;
    return user->Name + QStringLiteral(" [") + user->StateText + QLatin1Char(']');
}

QString hvUsersList::FormatActivity(const QString& program) const
{
    if (program.isEmpty())
        return kNA;
    const ushort first = program.at(0).unicode();
    if (first == 10 || first == 11) {
        QString text = Lang(QStringLiteral("Messages"), first == 10 ? 8 : 9);
        text.replace(QStringLiteral("%NAME%"), program.mid(1));
        return text;
    }
    if (first == 12)
        return QStringLiteral("Halvenor");
    return program;
}

bool hvUsersList::IsParentNode(const Node* node) const
{
    if (!node)
        return false;
    if (Options.GroupsCustom == 1) {
        const int n = std::min(UserGroups.Count(), GroupSlots - 1);
        for (int i = 0; i <= n; ++i)
            if (GroupNodes[i] == node)
                return true;
        return false;
    }
    return node == InChannelNode || node == OutOfChannelNode || node == OfflineNode;
}

int hvUsersList::GroupIndexOfNode(const Node* node) const
{
    if (!node || Options.GroupsCustom != 1)
        return -1;
    const int n = std::min(UserGroups.Count(), GroupSlots - 1);
    for (int i = 0; i < n; ++i)
        if (GroupNodes[i] == node)
            return i;
    return -1;
}

bool hvUsersList::IsGroupExpanded(const QString& group) const
{
    return !Options.CollapsedGroups.contains(group, Qt::CaseInsensitive);
}

int hvUsersList::CountOnlineChildren(const Node* parent) const
{
    if (!parent)
        return 0;
    int n = 0;
    for (const Node* child : parent->Children)
        if (child->Data.Place != 2)
            ++n;
    return n;
}

bool hvUsersList::eventsWindowCurrent() const
{
    const QString current = links_ ? ChatLinesOf(*links_).CurrentChatWindowName() : QString();
    return current.isEmpty() || current.startsWith(QLatin1Char(';'));
}

bool hvUsersList::insideCurrentChannel(int i) const
{
    if (eventsWindowCurrent())
        return true;
    return Channels.IsUserInCurrentWindow(i, ChatLinesOf(*links_).CurrentChatWindowName(), Accounts.CurrentLogin);
}

bool hvUsersList::FilterActive() const { return SearchEdit && !SearchEdit->text().isEmpty(); }

QString hvUsersList::filterText() const { return FilterActive() ? SearchEdit->text().toLower() : QString(); }

bool hvUsersList::placeUser(int i, const QString& filter, const QString& current, bool events, bool groups,
                            int groupCount, Node*& parent, bool& inside) const
{
    // The users' records lie apart in memory: asking for a few ahead lets their loads overlap.
    if (const hvChatUsers::sUsers* ahead = ChatUsers.At(i + 8)) {
        __builtin_prefetch(ahead);
        __builtin_prefetch(&ahead->StateText);
    }
    if (const hvChatUsers::sUsers* near = ChatUsers.At(i + 4))
        __builtin_prefetch(near->Name.constData());
    if (!passesFilter(i, filter))
        return false;
    inside = events || Channels.IsUserInCurrentWindow(i, current, Accounts.CurrentLogin);
    parent = nullptr;
    if (groups) {
        const int g = UserGroups.FindGroupOfMember(ChatUsers.At(i)->Name);
        parent = (g >= 0 && g < groupCount) ? GroupNodes[g] : GroupNodes[groupCount];
        return parent != nullptr;
    }
    if (Options.OtherUsersVisible == 1) {
        parent = inside ? InChannelNode : OutOfChannelNode;
        return parent != nullptr;
    }
    // Without parent rows only the users of the current channel are listed, at the top level.
    return inside && !events;
}

bool hvUsersList::passesFilter(int i, const QString& filter) const
{
    if (filter.isEmpty())
        return true;
    const hvChatUsers::sUsers* user = ChatUsers.At(i);
    if (!user)
        return GetDisplayName(i).toLower().contains(filter);
    // The shown name is "name [state]" when the user has a state text.
    if (user->StateText.isEmpty()) {
        if (LowerContains(user->Name, filter))
            return true;
    } else if (LowerContains(GetDisplayName(i), filter)) {
        return true;
    }
    if (Options.IPVisible == 1 && LowerContains(user->Address, filter))
        return true;
    if (Options.ITVisible == 1 && LowerContains(ChatUsers.FormatIdleTime(i), filter))
        return true;
    if (Options.AWVisible == 1 && LowerContains(FormatActivity(user->ActiveProgram), filter))
        return true;
    return false;
}

bool hvUsersList::offlinePasses(const QString& login, const QString& filter) const
{
    if (filter.isEmpty())
        return true;
    if (login.toLower().contains(filter))
        return true;
    // The address, idle and activity texts of an offline entry are "N/A" in every shown column.
    const bool anyExtra = Options.IPVisible == 1 || Options.ITVisible == 1 || Options.AWVisible == 1;
    return anyExtra && QStringLiteral("n/a").contains(filter);
}

// ---- Name table ----

void hvUsersList::registerNode(Node* node)
{
    // Beyond the capacity a row exists but cannot be found by name until the next rebuild. A name
    // listed twice has an entry per row: the first is found, and after it goes the other.
    if (nameTable_.append(node->Data.Name, node, NameTableCapacity))
        node->Registered = true;
}

void hvUsersList::unregisterNode(Node* node)
{
    if (node->Registered && nameTable_.remove(node->Data.Name, node))
        node->Registered = false;
}

hvUsersList::Node* hvUsersList::FindNode(const QString& name) const
{
    settle();
    return nameTable_.find(name);
}

// ---- Sort order ----

void hvUsersList::updateKey(Node* node) const
{
    const int generation = CurrentNameCollation().generation;
    if (!node->NameKey || node->KeyName != node->Data.Name || node->KeyGeneration != generation) {
        node->NameKey.emplace(CachedSortKey(node->Data.Name, generation));
        node->KeyName = node->Data.Name;
        node->KeyGeneration = generation;
    }
}

// Parent rows never sort among themselves (they keep their creation order) and stay ahead of
// any user row on the same level.
bool hvUsersList::LessThan(const Node* a, const Node* b) const { return lessThan(a, b, true); }

// refreshKeys false: the caller has made both rows' collation keys for their present names.
bool hvUsersList::lessThan(const Node* a, const Node* b, bool refreshKeys) const
{
    if (a->IsParentRow || b->IsParentRow)
        return a->IsParentRow && !b->IsParentRow;
    if (Options.SortPictures == 1 && a->Data.Female != b->Data.Female)
        return a->Data.Female > b->Data.Female;
    if (Options.SortPictures == 2 && a->Data.Female != b->Data.Female)
        return a->Data.Female < b->Data.Female;
    if (SortColumn != 0 && SortColumn != 1)
        return false;
    if (SortColumn == 1) {
        const int byAddress = CompareIPv4Text(a->Data.Address, b->Data.Address);
        if (byAddress != 0)
            return byAddress < 0;
    }
    if (refreshKeys) {
        updateKey(const_cast<Node*>(a));
        updateKey(const_cast<Node*>(b));
    }
    return a->NameKey->compare(*b->NameKey) < 0;
}

int hvUsersList::RowOf(const Node* node) const
{
    const Node* parent = node->Parent ? node->Parent : &root_;
    const std::vector<Node*>& children = parent->Children;
    if (!node->IsParentRow) {
        auto range = std::equal_range(children.begin(), children.end(), const_cast<Node*>(node),
                                      [this](const Node* x, const Node* y) { return LessThan(x, y); });
        for (auto it = range.first; it != range.second; ++it)
            if (*it == node)
                return int(it - children.begin());
    }
    // Parent rows (a short prefix), and a row whose keys changed since it was placed.
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i] == node)
            return int(i);
    return -1;
}

QModelIndex hvUsersList::IndexOf(const Node* node, int column) const
{
    if (!node || node == &root_)
        return {};
    const int row = RowOf(node);
    if (row < 0)
        return {};
    return model_->index(row, column, IndexOf(node->Parent, 0));
}

hvUsersList::Node* hvUsersList::NodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : nullptr;
}

void hvUsersList::insertSorted(Node* parent, Node* node)
{
    Node* holder = parent ? parent : &root_;
    auto it = std::upper_bound(holder->Children.begin(), holder->Children.end(), node,
                               [this](const Node* x, const Node* y) { return LessThan(x, y); });
    const int row = int(it - holder->Children.begin());
    node->Parent = parent;
    model_->BeginInsert(IndexOf(parent), row);
    holder->Children.insert(holder->Children.begin() + row, node);
    model_->EndInsert();
}

void hvUsersList::detachNode(Node* node)
{
    Node* holder = node->Parent ? node->Parent : &root_;
    const int row = RowOf(node);
    if (row < 0)
        return;
    model_->BeginRemove(IndexOf(node->Parent), row);
    holder->Children.erase(holder->Children.begin() + row);
    model_->EndRemove();
    node->Parent = nullptr;
}

void hvUsersList::moveTo(Node* node, Node* parent)
{
    if (node->Parent == parent)
        return;
    detachNode(node);
    insertSorted(parent, node);
}

void hvUsersList::deleteRow(Node* node)
{
    unregisterNode(node);
    detachNode(node);
    freeNode(node);
}

// Puts a row whose sort keys may have changed at its place among its siblings. The caller has
// taken the row's index before the keys changed.
void hvUsersList::resortRow(Node* node)
{
    Node* holder = node->Parent ? node->Parent : &root_;
    std::vector<Node*>& children = holder->Children;
    auto at = std::find(children.begin(), children.end(), node);
    if (at == children.end())
        return;
    const int from = int(at - children.begin());
    children.erase(at);
    auto it = std::upper_bound(children.begin(), children.end(), node,
                               [this](const Node* x, const Node* y) { return LessThan(x, y); });
    const int to = int(it - children.begin());
    children.insert(children.begin() + from, node);
    if (to == from)
        return;
    const QModelIndex parentIndex = IndexOf(node->Parent);
    // The destination is counted before the row leaves its place.
    const int destination = to > from ? to + 1 : to;
    model_->BeginMove(parentIndex, from, destination);
    children.erase(children.begin() + from);
    children.insert(children.begin() + to, node);
    model_->EndMove();
}

void hvUsersList::repaintRow(Node* node)
{
    const QModelIndex first = IndexOf(node, 0);
    if (!first.isValid())
        return;
    model_->RowChanged(first, first.siblingAtColumn(hvUsersListModel::ColumnCount - 1));
}

// The parent captions carry counts of their children.
void hvUsersList::refreshParentCaptions()
{
    int n = 0;
    for (const Node* child : root_.Children) {
        if (!child->IsParentRow)
            break;
        ++n;
    }
    if (n > 0)
        model_->RowChanged(model_->index(0, 0), model_->index(n - 1, 0));
}

void hvUsersList::SortTree()
{
    settle();
    model_->BeginLayout();
    auto less = [this](const Node* x, const Node* y) { return LessThan(x, y); };
    auto sortChildren = [&](Node* holder) {
        auto first = holder->Children.begin();
        while (first != holder->Children.end() && (*first)->IsParentRow)
            ++first;
        std::stable_sort(first, holder->Children.end(), less);
    };
    sortChildren(&root_);
    for (Node* child : root_.Children)
        if (child->IsParentRow)
            sortChildren(child);
    model_->EndLayout();
}

// ---- Rows ----

hvUsersList::Node* hvUsersList::newParentRow(int)
{
    auto* node = new Node;
    node->IsParentRow = true;
    root_.Children.push_back(node);
    return node;
}

hvUsersList::Node* hvUsersList::newUserRow(Node* parent, const QString& name)
{
    auto* node = new Node;
    node->Data.Name = name;
    node->Parent = parent;
    return node;
}

void hvUsersList::fillFromUser(Node* node, int i, int place)
{
    const hvChatUsers::sUsers* user = ChatUsers.At(i);
    if (!user)
        return;
    node->Data.Name = user->Name;
    node->Data.Address = user->Address;
    node->Data.StateText = user->StateText;
    node->Data.Female = user->Female ? 1 : 0;
    node->Data.AppActive = user->AppActive ? 1 : 0;
    node->Data.IdleText = ChatUsers.FormatIdleTime(i);
    node->Data.ActivityText = FormatActivity(user->ActiveProgram);
    node->Data.Place = place;
}

void hvUsersList::makeOffline(Node* node)
{
    node->Data.StateText.clear();
    node->Data.Address = kNA;
    node->Data.IdleText = kNA;
    node->Data.ActivityText = kNA;
    node->Data.Place = 2;
}

void hvUsersList::clearRows()
{
    nameTable_.clear();
    builtLayout_.clear();
    byIndex_.clear();
    for (Node* child : root_.Children)
        freeNode(child);
    root_.Children.clear();
    InChannelNode = OutOfChannelNode = OfflineNode = nullptr;
    std::fill(std::begin(GroupNodes), std::end(GroupNodes), nullptr);
}

// Empties the tree like clearRows, but keeps the user rows the name table finds, by name, for the
// build that follows: a row made again for the same name keeps its collation key. Nothing outside
// the list may hold on to them, as if they had been freed.
void hvUsersList::recycleRows(QHash<QString, Node*>& spare)
{
    // A name listed twice keeps one row, its first.
    spare.clear();
    spare.reserve(nameTable_.size());
    nameTable_.forEach([&](const QString& name, Node* node) {
        if (!spare.contains(name))
            spare.insert(name, node);
    });
    nameTable_.clear();
    auto recycle = [&](Node* node) {
        if (PressedNode == node)
            PressedNode = nullptr;
        if (DropTargetNode == node)
            DropTargetNode = nullptr;
        if (node->IsParentRow || !node->Children.empty() || !node->Registered ||
            spare.value(node->Data.Name, nullptr) != node) {
            freeNode(node);
            return;
        }
        node->Parent = nullptr;
        node->Spare = true;
    };
    for (Node* child : root_.Children) {
        if (child->IsParentRow) {
            for (Node* row : child->Children)
                recycle(row);
            child->Children.clear();
        }
        recycle(child);
    }
    root_.Children.clear();
    InChannelNode = OutOfChannelNode = OfflineNode = nullptr;
    std::fill(std::begin(GroupNodes), std::end(GroupNodes), nullptr);
}

hvUsersList::Node* hvUsersList::reuseUserRow(QHash<QString, Node*>& spare, Node* parent, const QString& name)
{
    // Looked up, not taken out: the rows left spare are freed once the build is done.
    Node* node = spare.value(name, nullptr);
    if (!node || !node->Spare)
        return newUserRow(parent, name);
    node->Spare = false;
    node->Registered = false;
    node->Data = sUserNode();
    node->Data.Name = name;
    node->Parent = parent;
    return node;
}

void hvUsersList::Detach()
{
    pendingMarks_.clear();
    markTurnOpen_ = false;
    marksThisTurn_ = false;
    model_->BeginReset();
    clearRows();
    model_->EndReset();
    if (Tree)
        Tree->setModel(nullptr);
    FreeOptionsMenuItems();
    Tree = nullptr;
    links_ = nullptr;
    SearchEdit = nullptr;
    SearchTimer = nullptr;
    OptionsMenu = nullptr;
    // A list bound to a window made later starts active, as at start-up (a hidden main window
    // had made it inactive).
    Active = 1;
}

void hvUsersList::Rebuild()
{
    settle();
    if (Active != 1 || !Tree)
        return;
    ++RebuildCount;
    const std::vector<int> layout = parentLayout();
    // Rows kept in place keep their order: after a change of locale every row sorts anew.
    const int keys = CurrentNameCollation().generation;
    if (layout != builtLayout_ || keys != builtKeyGeneration_ || !rebuildInPlace())
        rebuildFull(layout);
    builtKeyGeneration_ = keys;
}

// What decides the parent rows a build makes: the mode, the contact groups' count and the
// parents shown.
std::vector<int> hvUsersList::parentLayout() const
{
    if (Options.GroupsCustom == 1)
        return {1, std::min(UserGroups.Count(), GroupSlots - 1), Options.OtherUsersVisible};
    const bool other = Options.OtherUsersVisible == 1;
    return {0, other ? 1 : 0, other && !eventsWindowCurrent() ? 1 : 0, other && !IgnoreList.AlwaysShown.isEmpty() ? 1 : 0};
}

void hvUsersList::rebuildFull(const std::vector<int>& layout)
{
    byIndex_.clear();
    std::vector<Node*> byIndex(size_t(std::max(ChatUsers.Count, 0)), nullptr);
    const int scroll = Tree->verticalScrollBar()->value();
    Tree->setUpdatesEnabled(false);
    model_->BeginReset();
    QHash<QString, Node*> spare;
    recycleRows(spare);

    const bool groups = Options.GroupsCustom == 1;
    const bool events = eventsWindowCurrent();
    const int groupCount = std::min(UserGroups.Count(), GroupSlots - 1);
    if (groups) {
        for (int g = 0; g < groupCount; ++g)
            GroupNodes[g] = newParentRow(g);
        if (Options.OtherUsersVisible == 1)
            GroupNodes[groupCount] = newParentRow(groupCount);
    } else if (Options.OtherUsersVisible == 1) {
        InChannelNode = newParentRow(0);
        if (!events)
            OutOfChannelNode = newParentRow(1);
        if (!IgnoreList.AlwaysShown.isEmpty())
            OfflineNode = newParentRow(2);
    }

    const QString filter = filterText();
    const QString current = events ? QString() : ChatLinesOf(*links_).CurrentChatWindowName();
    nameTable_.reserve(ChatUsers.Count);
    for (int i = 0; i < ChatUsers.Count; ++i) {
        Node* parent = nullptr;
        bool inside = false;
        if (!placeUser(i, filter, current, events, groups, groupCount, parent, inside))
            continue;
        const hvChatUsers::sUsers* user = ChatUsers.At(i);
        Node* node = reuseUserRow(spare, parent, user->Name);
        fillFromUser(node, i, inside ? 1 : 0);
        (parent ? parent : &root_)->Children.push_back(node);
        registerNode(node);
        node->UserIndex = i;
        byIndex[size_t(i)] = node;
    }
    if (!groups && OfflineNode) {
        for (const QString& login : IgnoreList.AlwaysShown) {
            if (nameTable_.contains(login) || !offlinePasses(login, filter))
                continue;
            Node* node = reuseUserRow(spare, OfflineNode, login);
            makeOffline(node);
            OfflineNode->Children.push_back(node);
            registerNode(node);
        }
    }
    if (groups && Options.ShowOffline == 1) {
        for (int g = 0; g < groupCount; ++g) {
            for (const QString& login : UserGroups.Group(g).Members) {
                if (nameTable_.contains(login) || !offlinePasses(login, filter))
                    continue;
                Node* node = reuseUserRow(spare, GroupNodes[g], login);
                makeOffline(node);
                GroupNodes[g]->Children.push_back(node);
                registerNode(node);
            }
        }
    }
    // Sort before the view sees the rows: the keys are made once per row here, so the comparisons
    // need not check them again.
    auto less = [this](const Node* x, const Node* y) { return lessThan(x, y, false); };
    auto sortChildren = [&](Node* holder) {
        auto first = holder->Children.begin();
        while (first != holder->Children.end() && (*first)->IsParentRow)
            ++first;
        for (auto it = first; it != holder->Children.end(); ++it)
            updateKey(*it);
        std::stable_sort(first, holder->Children.end(), less);
    };
    sortChildren(&root_);
    for (Node* child : root_.Children)
        if (child->IsParentRow)
            sortChildren(child);
    for (Node* node : std::as_const(spare))
        if (node->Spare)
            freeNode(node);
    model_->EndReset();
    SyncExpansion();
    // A rebuild starts the list at the top, as a cleared tree does; group mode keeps the place.
    Tree->verticalScrollBar()->setValue(groups ? scroll : 0);
    Tree->setUpdatesEnabled(true);
    builtLayout_ = layout;
    byIndex_ = std::move(byIndex);
}

bool hvUsersList::ownsNode(const Node* node) const
{
    if (!node)
        return false;
    while (node->Parent)
        node = node->Parent;
    return std::find(root_.Children.begin(), root_.Children.end(), node) != root_.Children.end();
}

// Brings a kept row up to the online record, as a fresh fill would leave it.
void hvUsersList::refillRow(Node* node, int i, int place, bool& changed, bool& sortChanged)
{
    const hvChatUsers::sUsers* user = ChatUsers.At(i);
    sUserNode& d = node->Data;
    auto take = [&changed](QString& field, const QString& value) {
        if (!SameUserText(field, value)) {
            field = value;
            changed = true;
        }
    };
    if (!SameUserText(d.Address, user->Address)) {
        d.Address = user->Address;
        changed = true;
        if (SortColumn == 1)
            sortChanged = true;
    }
    take(d.StateText, user->StateText);
    const quint8 female = user->Female ? 1 : 0;
    if (d.Female != female) {
        d.Female = female;
        changed = true;
        if (Options.SortPictures != 0)
            sortChanged = true;
    }
    const quint8 active = user->AppActive ? 1 : 0;
    if (d.AppActive != active) {
        d.AppActive = active;
        changed = true;
    }
    take(d.IdleText, ChatUsers.FormatIdleTime(i));
    take(d.ActivityText, FormatActivity(user->ActiveProgram));
    if (d.Place != place) {
        d.Place = place;
        changed = true;
    }
}

// Brings a kept offline entry to what a fresh one holds.
void hvUsersList::refillOffline(Node* node, bool& changed, bool& sortChanged)
{
    sUserNode fresh;
    fresh.Name = node->Data.Name;
    const sUserNode before = node->Data;
    node->Data = fresh;
    makeOffline(node);
    const sUserNode& d = node->Data;
    if (d.Female != before.Female && Options.SortPictures != 0)
        sortChanged = true;
    if (d.Address != before.Address && SortColumn == 1)
        sortChanged = true;
    if (d.StateText != before.StateText || d.Address != before.Address || d.IdleText != before.IdleText ||
        d.ActivityText != before.ActivityText || d.Female != before.Female || d.AppActive != before.AppActive ||
        d.Place != before.Place)
        changed = true;
}

// What one in-place build carries from step to step.
struct hvUsersList::InPlaceBuild {
    quint32 epoch = 0;
    bool groups = false;
    bool events = false;
    int groupCount = 0;
    QString filter;
    // Holders: the top level, then each parent row; their index in this list numbers them.
    std::vector<Node*> holders;
    QHash<const Node*, int> holderOf;
    std::vector<std::vector<Node*>> added;
    std::vector<char> changedIn;
    // New rows take their names in the name table at once; the rows they push out go with the
    // build, or get their names back when the build is abandoned.
    std::vector<Node*> displaced;
    std::vector<Node*> byIndex;
    bool sortChanged = false;
    // Every holder's rows after the build: the kept ones in their order, the new ones merged in.
    std::vector<std::vector<Node*>> after;
    // Rows that leave the list, freed once the view has been told.
    std::vector<Node*> gone;

    static bool isNewRow(const Node* node) { return node->Fresh; }
    // The same test as a fresh build's "the name table has an entry": kept and new rows alike
    // carry this build's number.
    bool taken(const Node* existing) const { return existing && existing->Seen == epoch; }
};

// The same build as rebuildFull, reached from the rows already there: rows that stay are refilled
// in place, rows that go are removed and new rows inserted at their sorted places, in runs, so the
// view lays out and repaints only what changed (a fast-search keystroke over thousands of users
// touches few rows). The parent rows must be those the last full build made. False, with nothing
// changed that the full build would not redo, when a case needs the full build.
bool hvUsersList::rebuildInPlace()
{
    if (!inPlaceBuildFits())
        return false;
    InPlaceBuild b;
    b.epoch = ++buildEpoch_;
    b.groups = Options.GroupsCustom == 1;
    b.events = eventsWindowCurrent();
    b.groupCount = std::min(UserGroups.Count(), GroupSlots - 1);
    b.holders.push_back(&root_);
    b.holderOf.insert(nullptr, 0);
    for (Node* child : root_.Children) {
        if (!child->IsParentRow)
            break;
        b.holderOf.insert(child, int(b.holders.size()));
        b.holders.push_back(child);
    }
    b.added.resize(b.holders.size());
    b.changedIn.assign(b.holders.size(), 0);
    b.byIndex.assign(size_t(std::max(ChatUsers.Count, 0)), nullptr);

    if (!placeOnlineRowsInPlace(b))
        return abandonInPlaceBuild(b);
    placeOfflineRowsInPlace(b);
    const int runs = mergeInPlaceRows(b);

    // Few runs: the view is told of each; many (or a kept row's sort key changed): one reset.
    constexpr int kMaxRuns = 64;
    const bool reset = b.sortChanged || runs > kMaxRuns;
    const int scroll = Tree->verticalScrollBar()->value();
    Tree->setUpdatesEnabled(false);
    if (PressedNode && ownsNode(PressedNode))
        PressedNode = nullptr;
    if (DropTargetNode && ownsNode(DropTargetNode))
        DropTargetNode = nullptr;
    if (reset)
        model_->BeginReset();
    for (size_t h = 0; h < b.holders.size(); ++h) {
        if (reset)
            replaceHolderRows(b, h);
        else
            updateHolderRows(b, h);
    }
    finishInPlaceBuild(b, reset);
    SyncExpansion();
    // A rebuild starts the list at the top, as a cleared tree does; group mode keeps the place.
    Tree->verticalScrollBar()->setValue(b.groups ? scroll : 0);
    Tree->setUpdatesEnabled(true);
    return true;
}

// Whether the rows already there can be reached from: not without a sort key, and not past the
// name table's capacity.
bool hvUsersList::inPlaceBuildFits() const
{
    // With no sort key every row ties and keeps its creation order, which only a full build gives.
    if (SortColumn != 0 && SortColumn != 1)
        return false;
    // With a name listed twice which row a name finds depends on the order of the table's
    // entries; the full build decides that too.
    if (nameTable_.hasDuplicates())
        return false;
    // Past the name table's capacity which rows are found by name depends on the order they were
    // registered in; the full build decides that.
    qsizetype possible = qsizetype(ChatUsers.Count) + IgnoreList.AlwaysShown.size();
    if (Options.GroupsCustom == 1) {
        const int groupCount = std::min(UserGroups.Count(), GroupSlots - 1);
        for (int g = 0; g < groupCount; ++g)
            possible += UserGroups.Group(g).Members.size();
    }
    return possible < NameTableCapacity;
}

// Takes back the new rows and gives the rows they pushed out their names again. Always false.
bool hvUsersList::abandonInPlaceBuild(InPlaceBuild& b)
{
    for (auto& list : b.added)
        for (Node* node : list) {
            nameTable_.remove(node->Data.Name, node);
            delete node;
        }
    for (Node* node : b.displaced) {
        nameTable_.append(node->Data.Name, node, NameTableCapacity);
        node->Registered = true;
    }
    return false;
}

void hvUsersList::addInPlaceRow(InPlaceBuild& b, Node* node, int holder)
{
    node->Seen = b.epoch;
    node->Fresh = true;
    if (Node* old = nameTable_.replaceFirst(node->Data.Name, node)) {
        old->Registered = false;
        b.displaced.push_back(old);
    } else {
        nameTable_.append(node->Data.Name, node, NameTableCapacity);
    }
    node->Registered = true;
    b.added[size_t(holder)].push_back(node);
}

// The online users: each listed one keeps its row when it stays under the same parent, else gets
// a new one. False when the full build must decide.
bool hvUsersList::placeOnlineRowsInPlace(InPlaceBuild& b)
{
    b.filter = filterText();
    const QString current = b.events ? QString() : ChatLinesOf(*links_).CurrentChatWindowName();
    for (int i = 0; i < ChatUsers.Count; ++i) {
        Node* parent = nullptr;
        bool inside = false;
        if (!placeUser(i, b.filter, current, b.events, b.groups, b.groupCount, parent, inside))
            continue;
        const hvChatUsers::sUsers* user = ChatUsers.At(i);
        const auto holder = b.holderOf.constFind(parent);
        if (holder == b.holderOf.constEnd())
            return false;
        // The row of the last build's user i, when it is still this user's registered row, spares
        // a look-up by name.
        Node* existing = size_t(i) < byIndex_.size() ? byIndex_[size_t(i)] : nullptr;
        if (!existing || !existing->Registered || existing->Data.Name.size() != user->Name.size() ||
            (existing->Data.Name.constData() != user->Name.constData() && existing->Data.Name != user->Name))
            existing = FindNode(user->Name);
        // One name twice in the online list: which row wins is the full build's to say.
        if (b.taken(existing))
            return false;
        if (existing && existing->Parent == parent && !existing->IsParentRow) {
            existing->Seen = b.epoch;
            bool changed = false;
            refillRow(existing, i, inside ? 1 : 0, changed, b.sortChanged);
            if (changed)
                b.changedIn[size_t(*holder)] = 1;
            b.byIndex[size_t(i)] = existing;
            continue;
        }
        Node* node = newUserRow(parent, user->Name);
        fillFromUser(node, i, inside ? 1 : 0);
        addInPlaceRow(b, node, *holder);
        b.byIndex[size_t(i)] = node;
    }
    return true;
}

// The offline entries: the always-shown users, or the members of each contact group.
void hvUsersList::placeOfflineRowsInPlace(InPlaceBuild& b)
{
    auto offlineEntry = [&](Node* parent, const QString& login) {
        Node* existing = FindNode(login);
        if (b.taken(existing) || !offlinePasses(login, b.filter))
            return;
        const int holder = b.holderOf.value(parent, 0);
        if (existing && existing->Parent == parent && existing->Data.Place == 2) {
            existing->Seen = b.epoch;
            bool changed = false;
            refillOffline(existing, changed, b.sortChanged);
            if (changed)
                b.changedIn[size_t(holder)] = 1;
            return;
        }
        Node* node = newUserRow(parent, login);
        makeOffline(node);
        addInPlaceRow(b, node, holder);
    };
    if (!b.groups && OfflineNode)
        for (const QString& login : IgnoreList.AlwaysShown)
            offlineEntry(OfflineNode, login);
    if (b.groups && Options.ShowOffline == 1)
        for (int g = 0; g < b.groupCount; ++g)
            for (const QString& login : UserGroups.Group(g).Members)
                offlineEntry(GroupNodes[g], login);
}

// Fills b.after: each holder's kept rows in their order with its new rows merged in at their
// sorted places. Returns the number of runs of removed and of inserted rows.
int hvUsersList::mergeInPlaceRows(InPlaceBuild& b)
{
    auto less = [this](const Node* x, const Node* y) { return lessThan(x, y, false); };
    b.after.assign(b.holders.size(), {});
    int runs = 0;
    for (size_t h = 0; h < b.holders.size(); ++h) {
        std::vector<Node*> kept;
        kept.reserve(b.holders[h]->Children.size());
        bool inRemoval = false;
        for (Node* child : b.holders[h]->Children) {
            const bool stays = child->IsParentRow || child->Seen == b.epoch;
            if (stays)
                kept.push_back(child);
            if (!stays && !inRemoval)
                ++runs;
            inRemoval = !stays;
        }
        std::vector<Node*>& fresh = b.added[h];
        if (!fresh.empty()) {
            for (Node* node : fresh)
                updateKey(node);
            for (Node* node : kept)
                if (!node->IsParentRow)
                    updateKey(node);
            std::stable_sort(fresh.begin(), fresh.end(), less);
        }
        std::vector<Node*>& merged = b.after[h];
        merged.reserve(kept.size() + fresh.size());
        auto firstUser = std::find_if(kept.begin(), kept.end(), [](const Node* n) { return !n->IsParentRow; });
        merged.insert(merged.end(), kept.begin(), firstUser);
        std::merge(firstUser, kept.end(), fresh.begin(), fresh.end(), std::back_inserter(merged), less);
        bool inInsert = false;
        for (const Node* node : merged) {
            const bool isNew = InPlaceBuild::isNewRow(node);
            if (isNew && !inInsert)
                ++runs;
            inInsert = isNew;
        }
    }
    return runs;
}

// Inside a model reset: holder h takes its rows after the build at once (sorted again when a kept
// row's sort key changed).
void hvUsersList::replaceHolderRows(InPlaceBuild& b, size_t h)
{
    Node* holder = b.holders[h];
    std::vector<Node*>& children = holder->Children;
    for (Node* child : children)
        if (!child->IsParentRow && child->Seen != b.epoch)
            b.gone.push_back(child);
    children = std::move(b.after[h]);
    if (b.sortChanged) {
        auto first = std::find_if(children.begin(), children.end(), [](const Node* n) { return !n->IsParentRow; });
        std::stable_sort(first, children.end(), [this](const Node* x, const Node* y) { return LessThan(x, y); });
    }
    for (Node* child : children)
        child->Parent = holder == &root_ ? nullptr : holder;
}

// Holder h reaches its rows after the build by removing and inserting runs, each told to the view.
void hvUsersList::updateHolderRows(InPlaceBuild& b, size_t h)
{
    Node* holder = b.holders[h];
    std::vector<Node*>& children = holder->Children;
    const QModelIndex parentIndex = holder == &root_ ? QModelIndex() : IndexOf(holder);
    // Removed from the bottom up, so the rows above keep their numbers.
    for (int row = int(children.size()) - 1; row >= 0;) {
        const Node* node = children[size_t(row)];
        if (node->IsParentRow || node->Seen == b.epoch) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !children[size_t(first - 1)]->IsParentRow && children[size_t(first - 1)]->Seen != b.epoch)
            --first;
        model_->BeginRemoveRange(parentIndex, first, row);
        b.gone.insert(b.gone.end(), children.begin() + first, children.begin() + row + 1);
        children.erase(children.begin() + first, children.begin() + row + 1);
        model_->EndRemove();
        row = first - 1;
    }
    const std::vector<Node*>& merged = b.after[h];
    for (size_t at = 0; at < merged.size();) {
        if (at < children.size() && children[at] == merged[at]) {
            ++at;
            continue;
        }
        // The kept rows are in the merged order, so what differs here is a run of new rows.
        size_t end = at;
        while (end < merged.size() && InPlaceBuild::isNewRow(merged[end]))
            ++end;
        if (end == at) {
            // Unreachable while the kept rows stay in order; should it happen, the view is
            // told everything at once.
            model_->BeginReset();
            children = merged;
            model_->EndReset();
            break;
        }
        model_->BeginInsertRange(parentIndex, int(at), int(end) - 1);
        children.insert(children.begin() + qsizetype(at), merged.begin() + qsizetype(at), merged.begin() + qsizetype(end));
        model_->EndInsert();
        at = end;
    }
}

// Frees the rows that went, renumbers the users' rows and tells the view what changed in the
// rows that stayed (or ends its reset).
void hvUsersList::finishInPlaceBuild(InPlaceBuild& b, bool reset)
{
    for (Node* node : b.gone) {
        unregisterNode(node);
        freeNode(node);
    }
    for (const auto& list : b.added)
        for (Node* node : list)
            node->Fresh = false;
    for (size_t i = 0; i < b.byIndex.size(); ++i)
        if (b.byIndex[i])
            b.byIndex[i]->UserIndex = int(i);
    byIndex_ = std::move(b.byIndex);
    if (reset) {
        model_->EndReset();
        return;
    }
    for (size_t h = 0; h < b.holders.size(); ++h) {
        const std::vector<Node*>& children = b.holders[h]->Children;
        if (!b.changedIn[h] || children.empty())
            continue;
        const QModelIndex parentIndex = b.holders[h] == &root_ ? QModelIndex() : IndexOf(b.holders[h]);
        model_->RowChanged(model_->index(0, 0, parentIndex),
                           model_->index(int(children.size()) - 1, hvUsersListModel::ColumnCount - 1, parentIndex));
    }
    refreshParentCaptions();
    // A fresh build leaves nothing selected.
    if (Tree->selectionModel())
        Tree->selectionModel()->clear();
}

void hvUsersList::AddUser(int index)
{
    settle();
    if (Active != 1 || !Tree || index < 0)
        return;
    if (Options.GroupsCustom != 1 && Options.OtherUsersVisible != 1)
        return;  // the flat channel list takes users only as they enter the channel
    const hvChatUsers::sUsers* user = ChatUsers.At(index);
    if (!user)
        return;
    if (FilterActive() && !passesFilter(index, filterText()))
        return;
    Node* node = FindNode(user->Name);
    Node* target = nullptr;
    if (Options.GroupsCustom == 1) {
        if (node) {
            target = node->Parent;
        } else {
            const int groupCount = std::min(UserGroups.Count(), GroupSlots - 1);
            const int g = UserGroups.FindGroupOfMember(user->Name);
            if (g >= 0 && g < groupCount)
                target = GroupNodes[g];
            else if (Options.OtherUsersVisible == 1)
                target = GroupNodes[groupCount];
        }
    } else {
        target = OutOfChannelNode ? OutOfChannelNode : InChannelNode;
    }
    if (node) {
        // Taken out with its present keys, put back with the new ones.
        detachNode(node);
        fillFromUser(node, index, 0);
        insertSorted(target, node);
    } else if (target) {
        node = newUserRow(target, user->Name);
        fillFromUser(node, index, 0);
        insertSorted(target, node);
        registerNode(node);
    }
    if (node) {
        repaintRow(node);
        refreshParentCaptions();
        SyncExpansion();
    }
    if (eventsWindowCurrent())
        MarkUserInChannel(user->Name);
}

void hvUsersList::RemoveUser(const QString& name)
{
    settle();
    if (Active != 1 || !Tree)
        return;
    if (Options.GroupsCustom != 1 && Options.OtherUsersVisible != 1)
        return;
    Node* node = FindNode(name);
    if (!node)
        return;
    if (Options.GroupsCustom == 1) {
        if (UserGroups.FindGroupOfMember(name) >= 0 && Options.ShowOffline == 1) {
            makeOffline(node);
            repaintRow(node);
            refreshParentCaptions();
            SyncExpansion();
            return;
        }
    } else if (OfflineNode && IgnoreList.AlwaysShown.contains(name, Qt::CaseSensitive)) {
        detachNode(node);
        makeOffline(node);
        insertSorted(OfflineNode, node);
        repaintRow(node);
        refreshParentCaptions();
        SyncExpansion();
        return;
    }
    deleteRow(node);
    refreshParentCaptions();
}

void hvUsersList::MarkUserInChannel(const QString& name)
{
    if (Active != 1 || !Tree)
        return;
    if (!keepMark(name, true))
        markInChannel(name);
}

void hvUsersList::MarkUserOutOfChannel(const QString& name)
{
    if (Active != 1 || !Tree)
        return;
    if (!keepMark(name, false))
        markOutOfChannel(name);
}

bool hvUsersList::keepMark(const QString& name, bool inside)
{
    if (markTurnOpen_) {
        pendingMarks_.emplace_back(name, inside);
        marksThisTurn_ = true;
        return true;
    }
    // A burst's first mark goes in at once (a single join costs what it did); the rest wait for
    // the burst's end. Measured (bench_channelbursts, 5,000 joins, debug build, load 30-46):
    // each join's own row move, caption and expansion check had been about a fifth of a join's
    // time; with this, the chat view's and the tab's batching, 507-690 ms of CPU for the burst
    // against 2,472 ms before, and the window's worst lateness to a 20 ms ping 60-99 ms (1.6 s).
    markTurnOpen_ = true;
    marksThisTurn_ = false;
    burstClock_.start();
    awaitBurstEnd();
    return false;
}

// A burst ends with the first turn of the event loop that brought no mark, or kBurstLayoutMs
// after its first mark, so that a long one still shows its progress a few times a second: the
// list is laid out and drawn a few times for a burst of thousands, not once per slice of frames.
void hvUsersList::awaitBurstEnd()
{
    QTimer::singleShot(0, model_.get(), [this] {
        if (marksThisTurn_ && burstClock_.elapsed() < kBurstLayoutMs) {
            marksThisTurn_ = false;
            awaitBurstEnd();
            return;
        }
        markTurnOpen_ = false;
        marksThisTurn_ = false;
        ApplyPendingMarks();
    });
}

void hvUsersList::markInChannel(const QString& name)
{
    Node* node = nameTable_.find(name);
    if (!node) {
        const int i = ChatUsers.FindByName(name);
        if (i < 0)
            return;
        node = newUserRow(nullptr, name);
        fillFromUser(node, i, 1);
        insertSorted(nullptr, node);
        registerNode(node);
    } else {
        node->Data.Place = 1;
        if (Options.GroupsCustom == 0 && Options.OtherUsersVisible == 1 && InChannelNode)
            moveTo(node, InChannelNode);
    }
    repaintRow(node);
    refreshParentCaptions();
    SyncExpansion();
}

void hvUsersList::markOutOfChannel(const QString& name)
{
    Node* node = nameTable_.find(name);
    if (!node)
        return;
    if (Options.OtherUsersVisible == 0 && Options.GroupsCustom == 0) {
        deleteRow(node);
        refreshParentCaptions();
        return;
    }
    node->Data.Place = 0;
    if (Options.GroupsCustom == 0 && OutOfChannelNode)
        moveTo(node, OutOfChannelNode);
    repaintRow(node);
    refreshParentCaptions();
    SyncExpansion();
}

// The kept marks in one step: each row takes its last place and parent, the rows that move leave
// their old parents in one pass per parent, the newcomers are sorted once and merged in, and the
// view takes the new layout once. The rows end exactly where the marks one at a time put them
// (equal keys keep their order of arrival, as an insertion after its equals does).
void hvUsersList::ApplyPendingMarks()
{
    if (pendingMarks_.empty())
        return;
    std::vector<std::pair<QString, bool>> marks;
    marks.swap(pendingMarks_);
    if (Active != 1 || !Tree)
        return;
    const bool moveBetweenParents = Options.GroupsCustom == 0;
    const bool dropOnLeave = Options.OtherUsersVisible == 0 && Options.GroupsCustom == 0;
    std::vector<Node*> moved;   // in the order they took their last parent
    std::vector<Node*> gone;
    std::vector<Node*> holders; // parents whose children change
    auto holderOf = [this](Node* parent) { return parent ? parent : &root_; };
    auto noteHolder = [&](Node* holder) {
        if (std::find(holders.begin(), holders.end(), holder) == holders.end())
            holders.push_back(holder);
    };
    auto relocate = [&](Node* node, Node* parent) {
        if (node->Parent == parent && !node->Moved)
            return;
        noteHolder(holderOf(node->Parent));
        noteHolder(holderOf(parent));
        node->Parent = parent;
        if (node->Moved)
            moved.erase(std::find(moved.begin(), moved.end(), node));
        node->Moved = true;
        moved.push_back(node);
    };
    model_->BeginLayout();
    for (const auto& [name, inside] : marks) {
        Node* node = nameTable_.find(name);
        if (inside) {
            if (!node) {
                const int i = ChatUsers.FindByName(name);
                if (i < 0)
                    continue;
                // A row the list did not hold goes in at the top level.
                node = newUserRow(nullptr, name);
                fillFromUser(node, i, 1);
                noteHolder(&root_);
                node->Moved = true;
                moved.push_back(node);
                registerNode(node);
                continue;
            }
            node->Data.Place = 1;
            if (moveBetweenParents && Options.OtherUsersVisible == 1 && InChannelNode)
                relocate(node, InChannelNode);
        } else {
            if (!node)
                continue;
            if (dropOnLeave) {
                unregisterNode(node);
                noteHolder(holderOf(node->Parent));
                if (node->Moved)
                    moved.erase(std::find(moved.begin(), moved.end(), node));
                node->Moved = true;   // leaves its parent's children
                node->Parent = nullptr;
                gone.push_back(node);
                continue;
            }
            node->Data.Place = 0;
            if (moveBetweenParents && OutOfChannelNode)
                relocate(node, OutOfChannelNode);
        }
    }
    for (Node* holder : holders)
        std::erase_if(holder->Children, [](const Node* c) { return c->Moved; });
    auto less = [this](const Node* x, const Node* y) { return LessThan(x, y); };
    // Newcomers of each parent in their order of arrival, sorted among themselves and merged
    // behind the rows already there: a newcomer goes after the rows that compare equal to it.
    for (Node* holder : holders) {
        const size_t before = holder->Children.size();
        for (Node* node : moved)
            if (holderOf(node->Parent) == holder)
                holder->Children.push_back(node);
        auto first = holder->Children.begin();
        while (first != holder->Children.begin() + qsizetype(before) && (*first)->IsParentRow)
            ++first;
        const auto middle = holder->Children.begin() + qsizetype(before);
        std::stable_sort(middle, holder->Children.end(), less);
        std::inplace_merge(first, middle, holder->Children.end(), less);
    }
    for (Node* node : moved)
        node->Moved = false;
    model_->EndLayout();
    for (Node* node : gone)
        freeNode(node);
    refreshParentCaptions();
    SyncExpansion();
}

void hvUsersList::UpdateUser(int index)
{
    settle();
    if (Active != 1 || !Tree || index < 0)
        return;
    const hvChatUsers::sUsers* user = ChatUsers.At(index);
    if (!user)
        return;
    Node* node = FindNode(user->Name);
    if (!node)
        return;
    bool resort = false;
    sUserNode& d = node->Data;
    if (d.Address != user->Address) {
        d.Address = user->Address;
        if (SortColumn == 1)
            resort = true;
    }
    if (d.StateText != user->StateText) {
        d.StateText = user->StateText;
        resort = true;
    }
    const quint8 female = user->Female ? 1 : 0;
    if (d.Female != female) {
        d.Female = female;
        if (Options.SortPictures != 0)
            resort = true;
    }
    const quint8 active = user->AppActive ? 1 : 0;
    if (d.AppActive != active)
        d.AppActive = active;
    const QString idle = ChatUsers.FormatIdleTime(index);
    if (d.IdleText != idle)
        d.IdleText = idle;
    const QString activity = FormatActivity(user->ActiveProgram);
    if (d.ActivityText != activity)
        d.ActivityText = activity;
    d.Place = insideCurrentChannel(index) ? 1 : 0;
    if (resort)
        resortRow(node);
    repaintRow(node);
}

void hvUsersList::UpdateUserActivity(const QString& userName, const QString& idleText, quint8 active,
                                     const QString& program)
{
    settle();
    if (Active != 1 || !Tree)
        return;
    Node* node = FindNode(userName);
    if (!node)
        return;
    const QString formatted = program.isEmpty() ? program : FormatActivity(program);
    if (node->Data.AppActive != active)
        node->Data.AppActive = active;
    if (!formatted.isEmpty() && node->Data.ActivityText != formatted)
        node->Data.ActivityText = formatted;
    if (!idleText.isEmpty() && node->Data.IdleText != idleText)
        node->Data.IdleText = idleText;
}

void hvUsersList::setNodeExpanded(Node* node, bool expanded)
{
    if (!node || !Tree)
        return;
    const QModelIndex index = IndexOf(node);
    if (index.isValid() && Tree->isExpanded(index) != expanded)
        Tree->setExpanded(index, expanded);
}

void hvUsersList::SyncExpansion()
{
    if (!Tree)
        return;
    if (Options.GroupsCustom == 1) {
        const int groupCount = std::min(UserGroups.Count(), GroupSlots - 1);
        for (int g = 0; g < groupCount; ++g)
            setNodeExpanded(GroupNodes[g], IsGroupExpanded(UserGroups.Group(g).Name));
        setNodeExpanded(GroupNodes[groupCount], Options.ExpandedOutside == 1);
    } else {
        setNodeExpanded(InChannelNode, Options.ExpandedInside == 1);
        setNodeExpanded(OutOfChannelNode, Options.ExpandedOutside == 1);
        setNodeExpanded(OfflineNode, Options.ExpandedOffline == 1);
    }
}

// ---- Fast search ----

void hvUsersList::searchTextChange()
{
    LastEditTick = GetTickCount();
    if (SearchTimer)
        SearchTimer->start();
}

void hvUsersList::searchTimerTick()
{
    if (uint32_t(GetTickCount() - LastEditTick) > 500) {
        Rebuild();
        if (SearchTimer)
            SearchTimer->stop();
    }
}

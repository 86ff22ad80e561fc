/*
 * Lets the user tick the recipients of a message in a searchable list, flat or by contact group.
 * PrepareShow fills Entries from the registered names, the users online and the draft's
 * recipients, and BuildTree turns them into model rows through the search text and the two check
 * boxes. Entries holds the real choice and the tree only a view of it, so a ticked name stays
 * chosen while a filter hides it. The `building` flag keeps the program's own changes from being
 * taken for the user's. OK hands the ticked names to the send window before done() empties
 * everything.
 */
#include "client/messages/TfSendMesChoseUsers.h"

#include "client/accounts/hvAccounts.h"
#include "client/model/hvChatUsers.h"
#include "client/model/IgnoreRulesAndGroups.h"
#include "client/parts/FormFacts.h"
#include "client/language/LangString.h"
#include "client/parts/UserListOptions.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettings.h"
#include "client/shell/MainSettingsStore.h"
#include "client/foundation/text/NameRules.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/language/LanguageBindings.h"
#include "client/messages/SendMesUsersModel.h"
#include "client/messages/TfSendMessages.h"
#include "client/shell/hvGraphics.h"
#include "platform/TickCount.h"

#include <QAction>
#include <QCheckBox>
#include <QCollator>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

// Built on first use while the main form stands, and gone before it: it works for that form.
FORM_GLOBAL_OF_MAIN_FORM(TfSendMesChoseUsers, fSendMesChoseUsers);

namespace {

// One collator serves both the sort keys in ensureOrder and the comparison in nameLess, so the
// flat list and the groups sort names alike. It is set up on the first call.
QCollator& nameCollator()
{
    static QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    return collator;
}

bool nameLess(const QString& a, const QString& b) { return nameCollator().compare(a, b) < 0; }

// Gives the kind stored in an entry: 0 or 1 for somebody online, 3 for a name not found among the
// online users.
quint8 kindOfOnline(const QString& name)
{
    const hvChatUsers::sUsers* u = ChatUsers.At(ChatUsers.FindByName(name));
    return u ? quint8(u->Female ? 1 : 0) : quint8(3);
}

}  // namespace

QString TfSendMesChoseUsers::chooserText(int index) const
{
    return links_ ? LangString(QStringLiteral("Messages"), index) : QString();
}

TfSendMesChoseUsers::TfSendMesChoseUsers(hvLinks* links, QWidget* parent) : QDialog(parent), links_(links)
{
    setObjectName(QStringLiteral("fSendMesChoseUsers"));
    auto* outer = new QVBoxLayout(this);

    gbSettings = new QGroupBox(this);
    gbSettings->setObjectName(QStringLiteral("gbSettings"));
    auto* settings = new QVBoxLayout(gbSettings);
    cbGroupsEnabled = new QCheckBox(gbSettings);
    cbGroupsEnabled->setObjectName(QStringLiteral("cbGroupsEnabled"));
    cbShowOfflineUsers = new QCheckBox(gbSettings);
    cbShowOfflineUsers->setObjectName(QStringLiteral("cbShowOfflineUsers"));
    settings->addWidget(cbGroupsEnabled);
    settings->addWidget(cbShowOfflineUsers);
    outer->addWidget(gbSettings);

    eFastSearch = new QLineEdit(this);
    eFastSearch->setObjectName(QStringLiteral("eFastSearch"));
    eFastSearch->setClearButtonEnabled(true);
    outer->addWidget(eFastSearch);

    Model = new SendMesUsersModel(this);
    VSTSendMesUsers = new QTreeView(this);
    VSTSendMesUsers->setObjectName(QStringLiteral("VSTSendMesUsers"));
    VSTSendMesUsers->setHeaderHidden(true);
    // With uniform heights the view need not measure each row, which matters for a list of many
    // thousands of names.
    VSTSendMesUsers->setUniformRowHeights(true);
    VSTSendMesUsers->setSelectionMode(QAbstractItemView::ExtendedSelection);
    VSTSendMesUsers->setContextMenuPolicy(Qt::CustomContextMenu);
    VSTSendMesUsers->setModel(Model);
    VSTSendMesUsers->setItemDelegate(new SendMesUsersDelegate(VSTSendMesUsers));
    outer->addWidget(VSTSendMesUsers, 1);

    gbManualOfflineUsers = new QGroupBox(this);
    gbManualOfflineUsers->setObjectName(QStringLiteral("gbManualOfflineUsers"));
    auto* manual = new QHBoxLayout(gbManualOfflineUsers);
    eManualAddOfflineUser = new QLineEdit(gbManualOfflineUsers);
    eManualAddOfflineUser->setObjectName(QStringLiteral("eManualAddOfflineUser"));
    btManualAddOfflineUser = new QPushButton(gbManualOfflineUsers);
    btManualAddOfflineUser->setObjectName(QStringLiteral("btManualAddOfflineUser"));
    manual->addWidget(eManualAddOfflineUser, 1);
    manual->addWidget(btManualAddOfflineUser);
    gbManualOfflineUsers->hide();
    outer->addWidget(gbManualOfflineUsers);

    auto button = [this](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        // Qt makes a dialog's push buttons auto-default; this is switched off so that Enter in a
        // line edit does not press one of these.
        b->setAutoDefault(false);
        return b;
    };
    auto* checks = new QHBoxLayout;
    btCheckAll = button("btCheckAll");
    btClearCheck = button("btClearCheck");
    checks->addWidget(btCheckAll);
    checks->addWidget(btClearCheck);
    outer->addLayout(checks);
    auto* closing = new QHBoxLayout;
    btOK = button("btOK");
    btCancel = button("btCancel");
    closing->addStretch(1);
    closing->addWidget(btOK);
    closing->addWidget(btCancel);
    outer->addLayout(closing);

    tmFastSearch = new QTimer(this);
    tmFastSearch->setObjectName(QStringLiteral("tmFastSearch"));
    tmFastSearch->setInterval(20);

    pmChoseUsers = new QMenu(this);
    pmChoseUsers->setObjectName(QStringLiteral("pmChoseUsers"));
    miCheck = pmChoseUsers->addAction(QString());
    miCheck->setObjectName(QStringLiteral("miCheck"));
    miUncheck = pmChoseUsers->addAction(QString());
    miUncheck->setObjectName(QStringLiteral("miUncheck"));

    connect(btCheckAll, &QPushButton::clicked, this, [this] { btCheckAllClick(); });
    connect(btClearCheck, &QPushButton::clicked, this, [this] { btClearCheckClick(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(btManualAddOfflineUser, &QPushButton::clicked, this, [this] { btManualAddOfflineUserClick(); });
    connect(eManualAddOfflineUser, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString normal = NormaliseNick(text, false);
        if (normal != text) {
            // setText moves the caret to the end, so its place is kept and put back, limited to
            // the new length: caret 5 in a text cut to 3 characters goes to 3. It does not emit
            // textEdited, so the handler is not entered again.
            const int caret = eManualAddOfflineUser->cursorPosition();
            eManualAddOfflineUser->setText(normal);
            eManualAddOfflineUser->setCursorPosition(qMin(caret, int(normal.size())));
        }
    });
    connect(eFastSearch, &QLineEdit::textChanged, this, [this] { eFastSearchChange(); });
    connect(tmFastSearch, &QTimer::timeout, this, [this] { tmFastSearchTimer(); });
    // clicked, unlike toggled, is not emitted by setChecked, so loading the saved settings in
    // PrepareShow does not run these handlers.
    connect(cbGroupsEnabled, &QCheckBox::clicked, this, [this] { cbGroupsEnabledClick(); });
    connect(cbShowOfflineUsers, &QCheckBox::clicked, this, [this] { cbShowOfflineUsersClick(); });
    connect(miCheck, &QAction::triggered, this, [this] { miCheckClick(true); });
    connect(miUncheck, &QAction::triggered, this, [this] { miCheckClick(false); });
    connect(VSTSendMesUsers, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { popupMenu(at); });

    // beforeCheck carries a row's change over to Entries, and AfterCheck then refreshes the
    // buttons from them.
    Model->BeforeCheck = [this](int node, bool checked) { beforeCheck(node, checked); };
    Model->AfterCheck = [this] {
        if (!building)
            UpdateButtons();
    };

    const double scale = links_ ? FormFactsOf(*links_).ScreenScale : 1.0;
    resize(int(297 * scale), int(511 * scale));
    setMinimumSize(int(313 * scale), int(313 * scale));
    LoadIcons();
    UpdateButtons();
}

TfSendMesChoseUsers::~TfSendMesChoseUsers()
{
    // The global holder is cleared only if it still points here, so it keeps no pointer to a
    // destroyed dialog.
    if (fSendMesChoseUsers == this)
        fSendMesChoseUsers = nullptr;
}

void TfSendMesChoseUsers::ApplyLanguage()
{
    ApplyLanguageBindings(this, "TfSendMesChoseUsers");
    Model->NoKindText = chooserText(41);
}

// Sets icons, row height and font together, since all three follow from the size setting and the
// screen scale.
void TfSendMesChoseUsers::LoadIcons()
{
    int sizeSetting = links_ ? MainSettingsOf(*links_).Values().UserListItemSize : 0;
    // A stored value above 2 is treated as 0 and also corrected in the settings store.
    if (sizeSetting > 2) {
        sizeSetting = 0;
        if (links_)
            MainSettingsOf(*links_).Store().Set(&sMainSettingsRecord::UserListItemSize, 0);
    }
    const int size = sizeSetting == 0 ? 16 : sizeSetting == 1 ? 24 : 32;
    const double dpi = links_ ? FormFactsOf(*links_).ScreenScale : 1.0;
    // The row is 2 higher than the icon, or 4 for the largest icons or a scale of at least 2, and
    // 6 once the scale reaches 3 as well. Size 16 gives 18 at scale 1 and 20 at scale 2.
    int height = size + 2;
    if (size == 32 || dpi >= 2)
        height = dpi >= 3 ? size + 6 : size + 4;
    // The pictures are added in the order of the kind numbers: an entry's kind 0, 1 or 3 is passed
    // to the model as its image, and 2 is the group's. Changing the order of the names would mix
    // the pictures up.
    Model->Images.clear();
    // Before the packs are loaded (a dialog made early) the rows go without pictures.
    for (const char* name : {"Male", "Female", "Group", "UserHidden"})
        Model->Images.push_back(MainGraphics.ProgramFolder.isEmpty()
                                    ? QImage()
                                    : MainGraphics.GetIcon(QStringLiteral("UserList"),
                                                           QLatin1String(name) + QString::number(size)));
    VSTSendMesUsers->setIconSize(QSize(size, size));
    // The font grows by only half of the extra scale. Size 16 gives 8 points at scale 1; at scale
    // 2, f is 1.5 and 16 / 3 + 0.5 is cut to 5.
    double f = 1 + (dpi - 1) / 2;
    if (dpi < 1)
        f = 1;
    QFont font = VSTSendMesUsers->font();
    const int points = int(size / (2 * f) + 0.5);
    if (points > 0)
        font.setPointSize(points);
    VSTSendMesUsers->setFont(font);
    VSTSendMesUsers->setStyleSheet(QStringLiteral("QTreeView::item { height: %1px; }").arg(height));
}

// Either the server's flag or the account's right is enough. BuildTree asks again each time, so a
// change takes effect at the next rebuild.
bool TfSendMesChoseUsers::SeveralRecipientsAllowed()
{
    return (sServerOptions.Flags & 0x08) != 0 || (Accounts.Rights & 0x04) != 0;
}

// Entries, lowerNames, sortKeys and order refer to each other by index, so they are emptied
// together.
void TfSendMesChoseUsers::clearEntries()
{
    Entries.clear();
    order.clear();
    lowerNames.clear();
    sortKeys.clear();
    orderValid = false;
}

// An entry past MaxEntries is dropped silently. The lower-case name is added in the same step
// because the filter reads it by the entry's index; the sort key is left for ensureOrder to make.
void TfSendMesChoseUsers::AddEntry(const QString& name, quint8 kind, quint8 checked, quint8 shown)
{
    if (int(Entries.size()) >= MaxEntries)
        return;
    Entries.push_back({name, kind, checked, shown});
    lowerNames.push_back(name.toLower());
    orderValid = false;
}

// Returns the first entry of that name, or -1. The search is linear, so code that handles many
// names uses a hash or set instead.
int TfSendMesChoseUsers::FindEntry(const QString& name) const
{
    for (size_t i = 0; i < Entries.size(); ++i)
        if (Entries[i].name == name)
            return int(i);
    return -1;
}

// The sort order of the entries is worked out once per set of entries: collation keys make the
// 40,000-name sort a byte comparison, and the searches that follow only filter it.
void TfSendMesChoseUsers::ensureOrder()
{
    if (orderValid)
        return;
    const size_t n = Entries.size();
    // Keys already made are kept, so after one name is added only that name needs a new key,
    // though the whole order is sorted again.
    sortKeys.resize(n);
    for (size_t i = 0; i < n; ++i)
        if (!sortKeys[i])
            sortKeys[i].emplace(nameCollator().sortKey(Entries[i].name));
    order.resize(n);
    std::iota(order.begin(), order.end(), 0);
    // Being stable, the sort leaves names with equal keys in the order they were added.
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return sortKeys[size_t(a)]->compare(*sortKeys[size_t(b)]) < 0; });
    orderValid = true;
}

void TfSendMesChoseUsers::PrepareShow()
{
    // Held until the tree is built, because clearing the search field emits textChanged, which
    // would otherwise start the search timer.
    building = true;
    lastSearch.clear();
    eFastSearch->clear();
    eManualAddOfflineUser->clear();
    clearEntries();
    if (links_) {
        cbShowOfflineUsers->setChecked(MainSettingsOf(*links_).Values().ShowOfflineUsers);
        cbGroupsEnabled->setChecked(MainSettingsOf(*links_).Values().SortByGroups);
    }
    QStringList wanted;
    if (fSendMessages.Get())
        fSendMessages->GetRecipients(wanted);
    // The draft's names are looked up by name once each, not once per listed user.
    QHash<QString, int> wantedCount;
    for (const QString& w : wanted)
        ++wantedCount[w];
    // Uses up one occurrence of the name in the draft and returns 1 for a ticked entry, 0
    // otherwise. What is left in `wanted` afterwards are the recipients no listed user matched.
    // With a draft of Ann and Bob and only Ann listed, Bob remains.
    auto takeWanted = [&](const QString& name) -> quint8 {
        auto it = wantedCount.find(name);
        if (it == wantedCount.end() || it.value() <= 0)
            return 0;
        --it.value();
        wanted.removeOne(name);
        return 1;
    };
    const QStringList* registered = links_ ? &UserListsOf(*links_).ReadRegisteredUserNames() : nullptr;
    if (registered && !registered->isEmpty()) {
        gbManualOfflineUsers->hide();
        // The announced names can miss someone who is online (a name the server never announced,
        // one past the list's limit): whoever is online now is listed all the same. Room is kept
        // for them, so the cap only ever drops offline names.
        const int registeredRoom = qMax(0, MaxEntries - ChatUsers.Count);
        // Indexed by position among the online users, it records who has been listed already.
        std::vector<bool> onlineListed(size_t(qMax(0, ChatUsers.Count)), false);
        Entries.reserve(size_t(qMin(int(registered->size()) + ChatUsers.Count, MaxEntries)));
        for (const QString& name : *registered) {
            if (int(Entries.size()) >= registeredRoom)
                break;
            const int online = ChatUsers.FindByName(name);
            const hvChatUsers::sUsers* u = ChatUsers.At(online);
            if (u)
                onlineListed[size_t(online)] = true;
            const quint8 checked = takeWanted(name);
            AddEntry(name, u ? quint8(u->Female ? 1 : 0) : quint8(3), checked, 0);
        }
        for (int i = 0; i < ChatUsers.Count; ++i) {
            const hvChatUsers::sUsers* u = ChatUsers.At(i);
            // Marking goes by the index the name lookup gives, not by i, so two online rows with
            // the same name share one mark and are listed once.
            const int first = ChatUsers.FindByName(u->Name);
            if (first < 0 || onlineListed[size_t(first)])
                continue;
            onlineListed[size_t(first)] = true;
            const quint8 checked = takeWanted(u->Name);
            AddEntry(u->Name, quint8(u->Female ? 1 : 0), checked, 0);
        }
        // Recipients found in neither list are still added ticked, so opening the chooser and
        // pressing OK does not lose them.
        for (const QString& name : wanted)
            AddEntry(name, kindOfOnline(name), 1, 0);
    } else {
        // With no registered names, offline users can only be typed in, so the field for that
        // appears together with the offline option.
        gbManualOfflineUsers->setVisible(cbShowOfflineUsers->isChecked());
        for (int i = 0; i < ChatUsers.Count; ++i) {
            const hvChatUsers::sUsers* u = ChatUsers.At(i);
            const quint8 checked = takeWanted(u->Name);
            AddEntry(u->Name, quint8(u->Female ? 1 : 0), checked, 0);
        }
        for (const QString& name : wanted)
            AddEntry(name, 3, 1, 0);
    }
    BuildTree();
    building = false;
    if (eFastSearch->isVisible())
        eFastSearch->setFocus();
}

int TfSendMesChoseUsers::Execute()
{
    PrepareShow();
    return exec();
}

// Rebuilds all rows from Entries, leaving the ticks there as they are. Grouped, each contact group
// becomes a root with its listed members, and a last group takes everybody not shown before; flat,
// each listed entry is a root of its own.
void TfSendMesChoseUsers::BuildTree()
{
    // The flag's former value is restored at the end, since PrepareShow calls this with the flag
    // already set and needs it to stay so.
    const bool wasBuilding = building;
    building = true;
    several = SeveralRecipientsAllowed();
    Model->RadioChecks = !several;
    const QString search = eFastSearch->text().toLower();
    const bool showOffline = cbShowOfflineUsers->isChecked();
    // The filter for one entry: offline names need the offline option, and a non-empty search must
    // occur somewhere in the lower-case name, so "nn" finds "Ann".
    auto listed = [&](int e) {
        if (Entries[size_t(e)].kind == 3 && !showOffline)
            return false;
        return search.isEmpty() || lowerNames[size_t(e)].contains(search);
    };
    const Qt::CheckState on = Qt::Checked, off = Qt::Unchecked;
    ensureOrder();
    Model->BeginBuild();
    if (cbGroupsEnabled->isChecked()) {
        for (auto& e : Entries)
            e.shown = 0;
        QHash<QString, int> firstEntry;
        firstEntry.reserve(qsizetype(Entries.size()));
        // Filled from the end, so the lowest index overwrites later ones and duplicates resolve to
        // the first entry, as in FindEntry. For Ann, Bob, Ann the hash ends with Ann at 0.
        for (int i = int(Entries.size()) - 1; i >= 0; --i)
            firstEntry.insert(Entries[size_t(i)].name, i);
        // Must run before the next root is added: an empty group is taken out with RemoveLastRoot,
        // which relies on the group being the last one. The counts cover listed members only, so
        // of 3 listed members 0 ticked gives off, 3 on, and 1 or 2 partial.
        auto finishGroup = [&](int group, int members, int checked) {
            if (Model->Node(group).Children.empty()) {
                Model->RemoveLastRoot();
                return;
            }
            Model->SortChildren(group, nameLess);
            if (several)
                Model->SetNodeCheck(group, checked == 0 ? off : checked == members ? on : Qt::PartiallyChecked);
        };
        for (int g = 0; g < UserGroups.Count(); ++g) {
            const auto& group = UserGroups.Group(g);
            const int node = Model->AddRoot(SendMesUsersModel::GroupNode, group.Name, SendMesUsersModel::ImageGroup,
                                            off, several);
            int members = 0, checked = 0;
            for (const QString& member : group.Members) {
                auto it = firstEntry.find(member);
                if (it == firstEntry.end()) {
                    // A member nobody listed yet: offline, and listed only with the offline users.
                    if (!showOffline || (!search.isEmpty() && !member.toLower().contains(search)))
                        continue;
                    if (int(Entries.size()) >= MaxEntries)
                        continue;
                    // The new entry is marked as shown, and `order` is not worked out again during
                    // this build: its old indexes stay valid, and the last group does not need the
                    // new name. The next ensureOrder takes it in.
                    AddEntry(member, 3, 0, 1);
                    firstEntry.insert(member, int(Entries.size()) - 1);
                    Model->AddChild(node, member, SendMesUsersModel::ImageUserHidden, off, true);
                    ++members;
                    continue;
                }
                const int e = it.value();
                if (!listed(e))
                    continue;
                // This reference is taken only where no entry is added after it in the same pass,
                // because AddEntry can move the whole vector.
                sCurrentSendMesUser& entry = Entries[size_t(e)];
                Model->AddChild(node, member, entry.kind, entry.checked ? on : off, true);
                // Only keeps the name out of the last group; a user in two contact groups still
                // appears in both.
                entry.shown = 1;
                ++members;
                checked += entry.checked ? 1 : 0;
            }
            finishGroup(node, members, checked);
        }
        // Collects the listed entries that no contact group has shown, and disappears like any
        // other group when there are none.
        const int rest = Model->AddRoot(SendMesUsersModel::GroupNode, chooserText(42), SendMesUsersModel::ImageGroup,
                                        off, several);
        int members = 0, checked = 0;
        for (int e : order) {
            const sCurrentSendMesUser& entry = Entries[size_t(e)];
            if (entry.shown || !listed(e))
                continue;
            Model->AddChild(rest, entry.name, entry.kind, entry.checked ? on : off, true);
            ++members;
            checked += entry.checked ? 1 : 0;
        }
        finishGroup(rest, members, checked);
    } else {
        // The order is already the tree's sort order: no sort after filtering.
        for (int e : order) {
            if (!listed(e))
                continue;
            const sCurrentSendMesUser& entry = Entries[size_t(e)];
            Model->AddRoot(SendMesUsersModel::UserNode, entry.name, entry.kind, entry.checked ? on : off, true);
        }
    }
    Model->EndBuild();
    if (cbGroupsEnabled->isChecked())
        VSTSendMesUsers->expandAll();
    building = wasBuilding;
    UpdateButtons();
}

// OK and the clearing button go by Entries, so a ticked name hidden by the filter still enables
// them. The button that ticks all goes by the user rows in the tree and stays disabled when only
// one recipient is allowed.
void TfSendMesChoseUsers::UpdateButtons()
{
    const bool any = std::any_of(Entries.begin(), Entries.end(), [](const auto& e) { return e.checked != 0; });
    btOK->setEnabled(any);
    btClearCheck->setEnabled(any);
    bool someUnchecked = false;
    if (several)
        for (int n = 0; n < Model->NodeCount() && !someUnchecked; ++n)
            someUnchecked = Model->Node(n).Kind == SendMesUsersModel::UserNode && Model->Node(n).Check != Qt::Checked;
    btCheckAll->setEnabled(several && someUnchecked);
}

void TfSendMesChoseUsers::beforeCheck(int node, bool checked)
{
    // While the tree is being built its checks come from Entries, so nothing may be written back.
    if (building)
        return;
    // A row whose name has no entry changes nothing here.
    const int e = FindEntry(Model->Node(node).Name);
    if (e < 0)
        return;
    if (checked) {
        // With one recipient allowed, ticking a name first clears all entries, including those the
        // filter hides, and the check of every other row.
        if (!several) {
            for (auto& entry : Entries)
                entry.checked = 0;
            for (int n = 0; n < Model->NodeCount(); ++n)
                if (n != node)
                    Model->SetCheck(n, Qt::Unchecked);
        }
        Entries[size_t(e)].checked = 1;
    } else {
        Entries[size_t(e)].checked = 0;
    }
}

// Ticks only what the tree holds now: names left out by the search or the offline option keep
// their state.
void TfSendMesChoseUsers::btCheckAllClick()
{
    if (!several)
        return;
    // The names are gathered in a set first, so each entry takes one lookup instead of a walk over
    // the rows.
    QSet<QString> named;
    for (int n = 0; n < Model->NodeCount(); ++n) {
        Model->SetCheck(n, Qt::Checked);
        named.insert(Model->Node(n).Name);
    }
    for (auto& e : Entries)
        if (named.contains(e.name))
            e.checked = 1;
    UpdateButtons();
}

// Clears every entry, also those the filter hides, unlike btCheckAllClick, which touches only
// names in the tree.
void TfSendMesChoseUsers::btClearCheckClick()
{
    for (auto& e : Entries)
        e.checked = 0;
    for (int n = 0; n < Model->NodeCount(); ++n)
        Model->SetCheck(n, Qt::Unchecked);
    UpdateButtons();
}

void TfSendMesChoseUsers::miCheckClick(bool check)
{
    // Changes the selected rows and then their entries, since UpdateButtons and OK read the ticks
    // from Entries.
    for (const QModelIndex& i : VSTSendMesUsers->selectionModel()->selectedIndexes()) {
        const int n = Model->NodeOf(i);
        if (n < 0)
            continue;
        Model->SetCheck(n, check ? Qt::Checked : Qt::Unchecked);
        const int e = FindEntry(Model->Node(n).Name);
        if (e >= 0)
            Entries[size_t(e)].checked = check ? 1 : 0;
    }
    UpdateButtons();
}

void TfSendMesChoseUsers::popupMenu(const QPoint& at)
{
    const QModelIndexList selected = VSTSendMesUsers->selectionModel()->selectedIndexes();
    miCheck->setVisible(!selected.isEmpty());
    miUncheck->setVisible(!selected.isEmpty());
    // Each command is enabled only if it would change a selected row. A partly ticked group counts
    // as unticked, so it can be ticked fully.
    bool anyUnchecked = false, anyChecked = false;
    for (const QModelIndex& i : selected) {
        const int n = Model->NodeOf(i);
        if (n < 0)
            continue;
        (Model->Node(n).Check == Qt::Checked ? anyChecked : anyUnchecked) = true;
    }
    miCheck->setEnabled(anyUnchecked);
    miUncheck->setEnabled(anyChecked);
    pmChoseUsers->popup(VSTSendMesUsers->viewport()->mapToGlobal(at));
}

void TfSendMesChoseUsers::btOKClick()
{
    // The names are taken before accept(), because that ends in done(), which empties Entries.
    // They come in entry order, not in the order of the tree, and include ticked names the filter
    // hides.
    QStringList names;
    for (const auto& e : Entries)
        if (e.checked)
            names << e.name;
    if (fSendMessages.Get()) {
        fSendMessages->SetRecipients(names);
        fSendMessages->UpdateRecipients();
    }
    accept();
}

// The field is cleared even when the text normalises to nothing; otherwise the name is added as an
// offline entry, already ticked, and the tree rebuilt to show it.
void TfSendMesChoseUsers::btManualAddOfflineUserClick()
{
    const QString name = NormaliseNick(eManualAddOfflineUser->text(), true);
    eManualAddOfflineUser->clear();
    if (name.isEmpty())
        return;
    AddEntry(name, 3, 1, 0);
    BuildTree();
}

void TfSendMesChoseUsers::eFastSearchChange()
{
    if (building)
        return;
    // Each edit renews the tick, so the rebuild waits until typing pauses. The timer only polls
    // for that moment every 20 ms.
    lastSearchTick = GetTickCount();
    tmFastSearch->start();
}

void TfSendMesChoseUsers::tmFastSearchTimer()
{
    // The difference is taken as 32 bits without sign, so it stays right when the counter wraps.
    // At exactly 500 ms the timer still waits.
    if (quint32(GetTickCount() - lastSearchTick) <= 500)
        return;
    // Text typed and then changed back within the pause causes no rebuild.
    if (eFastSearch->text() != lastSearch)
        BuildTree();
    lastSearch = eFastSearch->text();
    tmFastSearch->stop();
}

void TfSendMesChoseUsers::cbGroupsEnabledClick()
{
    if (!building)
        BuildTree();
}

void TfSendMesChoseUsers::cbShowOfflineUsersClick()
{
    if (building)
        return;
    const bool noRegistered = !links_ || UserListsOf(*links_).ReadRegisteredUserNames().isEmpty();
    // The typing field is for the case without registered names; with them, the offline users are
    // already in the list.
    gbManualOfflineUsers->setVisible(noRegistered && cbShowOfflineUsers->isChecked());
    BuildTree();
}

// Both OK and Cancel end here, so the two check boxes are remembered even when the choice of
// recipients is dropped.
void TfSendMesChoseUsers::done(int result)
{
    // Stopped first, so that a search still waiting cannot rebuild the tree after the dialog has
    // closed.
    tmFastSearch->stop();
    clearEntries();
    building = true;
    // An empty build leaves the model without rows, so a long list is not kept in memory until the
    // next PrepareShow.
    Model->BeginBuild();
    Model->EndBuild();
    building = false;
    if (links_) {
        const auto edit = MainSettingsOf(*links_).Store().Change();
        sMainSettingsRecord& s = *edit;
        // Nothing is saved when both boxes stand as they did in the settings.
        if (s.ShowOfflineUsers != cbShowOfflineUsers->isChecked() || s.SortByGroups != cbGroupsEnabled->isChecked()) {
            s.ShowOfflineUsers = cbShowOfflineUsers->isChecked();
            s.SortByGroups = cbGroupsEnabled->isChecked();
            MainSettingsOf(*links_).Save();
        }
    }
    QDialog::done(result);
}

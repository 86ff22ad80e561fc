// The rights page: the accounts with administrator rights, one edited at a time, sent back
// with packet 219.
#include "client/admin/TfAdminPanel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

#include "client/admin/AdminModels.h"
#include "client/model/hvChannels.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/dialogs/TfEditAccount.h"
#include "client/parts/ServerLink.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/language/LangString.h"
#include "platform/TickCount.h"

namespace {
// The fixed upper bits of every word the page sends.
quint16 FixedRightsBits(const hvLinks* links)
{
    // With no link the version counts as 100, so the lower branch applies. Version 590 or below
    // gives 0xA000 and 591 or above gives 0x8000. RightsItemChanged masks these bits off again
    // before it compares.
    const int version = links ? ServerLinkOf(*links).ServerVersionNumber() : 100;
    return quint16(0x8000 | (version <= 590 ? 0x2000 : 0));
}

// Channel names count only while rights bit 0x20 is set. An account can still carry names without
// that bit, and they are then left out of both the row text and the filter.
QString ChannelsTextOf(const sAdminsListClient& item)
{
    return (item.Rights & 0x20) && !item.Channels.isEmpty() ? item.Channels.join(QStringLiteral(", ")) : QString();
}
}  // namespace

// Builds "name <first, second>", or the bare name when there are no channels. FillRightsList puts
// the same string together for its filter, so the two must change together or the search will
// match text the user does not see.
QVariant RightsListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(Rows.size()) || role != Qt::DisplayRole)
        return {};
    const Row& row = Rows[size_t(index.row())];
    return row.ChannelsText.isEmpty() ? row.Name : row.Name + QStringLiteral(" <") + row.ChannelsText + QLatin1Char('>');
}

// The reset makes the view drop its selection and current row, which is why FillRightsList
// restores both by name afterwards.
void RightsListModel::SetRows(std::vector<Row> rows)
{
    beginResetModel();
    Rows = std::move(rows);
    endResetModel();
}

// Compares exactly, including case, and looks only at the rows now in the model. An account hidden
// by the filter therefore gives -1.
int RightsListModel::RowOf(const QString& name) const
{
    for (int i = 0; i < int(Rows.size()); ++i)
        if (Rows[size_t(i)].Name == name)
            return i;
    return -1;
}

// Builds the widgets first and connects them last, so the setup calls reach none of the page's
// handlers.
void TfAdminPanel::BuildRightsPage()
{
    auto* layout = new QHBoxLayout(tsAdminsList);
    auto* left = new QVBoxLayout();
    eRightsItemsFastSearch = new QLineEdit(tsAdminsList);
    eRightsItemsFastSearch->setObjectName(QStringLiteral("eRightsItemsFastSearch"));
    left->addWidget(eRightsItemsFastSearch);
    VSTRightsItems = new QTreeView(tsAdminsList);
    VSTRightsItems->setObjectName(QStringLiteral("VSTRightsItems"));
    RightsModel = new RightsListModel(VSTRightsItems);
    // setModel creates the selection model that is connected further down, so it has to come
    // before that connect. A later setModel would bring a new selection model without the
    // connection.
    VSTRightsItems->setModel(RightsModel);
    VSTRightsItems->setHeaderHidden(true);
    VSTRightsItems->setRootIsDecorated(false);
    VSTRightsItems->setSelectionMode(QAbstractItemView::SingleSelection);
    VSTRightsItems->setContextMenuPolicy(Qt::CustomContextMenu);
    left->addWidget(VSTRightsItems, 1);
    auto* listButtons = new QHBoxLayout();
    btAddRightsItem = new QPushButton(tsAdminsList);
    btAddRightsItem->setObjectName(QStringLiteral("btAddRightsItem"));
    btDeleteRightsItem = new QPushButton(tsAdminsList);
    btDeleteRightsItem->setObjectName(QStringLiteral("btDeleteRightsItem"));
    btDeleteRightsItem->setEnabled(false);
    listButtons->addWidget(btAddRightsItem);
    listButtons->addWidget(btDeleteRightsItem);
    left->addLayout(listButtons);
    layout->addLayout(left, 1);

    auto* right = new QVBoxLayout();
    gbRights = new QGroupBox(tsAdminsList);
    gbRights->setObjectName(QStringLiteral("gbRights"));
    auto* rightsLayout = new QVBoxLayout(gbRights);
    GroupBox3 = new QGroupBox(tsAdminsList);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    auto* extraLayout = new QVBoxLayout(GroupBox3);
    // The position in this array is the bit number in the rights word, so entry 5,
    // "cbChannelsListedModerator", stands for 1 << 5 = 0x20. Reordering the names changes what is
    // read from and sent to the server.
    const char* names[11] = {"cbUserAccountsModerator",   "cbAdminsListModerator",         "cbMultipleRecMessages",
                             "cbBoardModerator",          "cbAllChannelsModerator",        "cbChannelsListedModerator",
                             "cbHideIP",                  "cbDisableFloodDetect",          "cbAccountsActivationModerator",
                             "cbAccessToServerLogs",      "cbAccessToForcingSettings"};
    for (int bit = 0; bit < 11; ++bit) {
        // Bits 2, 6 and 7 go into the second group box. btAllRightsClick does not touch these
        // three.
        const bool extra = bit == 2 || bit == 6 || bit == 7;
        auto* box = new QCheckBox(extra ? GroupBox3 : gbRights);
        box->setObjectName(QString::fromLatin1(names[bit]));
        box->setEnabled(false);
        (extra ? extraLayout : rightsLayout)->addWidget(box);
        RightsBoxes[size_t(bit)] = box;
        // clicked is emitted for user clicks but not for setChecked, so loading an account or
        // switching off the opposite box does not run RightsBoxClicked.
        connect(box, &QCheckBox::clicked, this, [this, box] { RightsBoxClicked(box); });
    }
    // The named pointers are aliases of the array entries and must follow the order of names
    // above.
    cbUserAccountsModerator = RightsBoxes[0];
    cbAdminsListModerator = RightsBoxes[1];
    cbMultipleRecMessages = RightsBoxes[2];
    cbBoardModerator = RightsBoxes[3];
    cbAllChannelsModerator = RightsBoxes[4];
    cbChannelsListedModerator = RightsBoxes[5];
    cbHideIP = RightsBoxes[6];
    cbDisableFloodDetect = RightsBoxes[7];
    cbAccountsActivationModerator = RightsBoxes[8];
    cbAccessToServerLogs = RightsBoxes[9];
    cbAccessToForcingSettings = RightsBoxes[10];
    auto* channelRow = new QHBoxLayout();
    eModerateChannelAdd = new QLineEdit(gbRights);
    eModerateChannelAdd->setObjectName(QStringLiteral("eModerateChannelAdd"));
    pmAddModerateChannel = new QMenu(eModerateChannelAdd);
    pmAddModerateChannel->setObjectName(QStringLiteral("pmAddModerateChannel"));
    QAction* pick = eModerateChannelAdd->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    btModerateChannelAdd = new QPushButton(gbRights);
    btModerateChannelAdd->setObjectName(QStringLiteral("btModerateChannelAdd"));
    btModerateChannelAdd->setEnabled(false);
    channelRow->addWidget(eModerateChannelAdd, 1);
    channelRow->addWidget(btModerateChannelAdd);
    rightsLayout->addLayout(channelRow);
    lbModerateChannels = new QListWidget(gbRights);
    lbModerateChannels->setObjectName(QStringLiteral("lbModerateChannels"));
    lbModerateChannels->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbModerateChannels->setContextMenuPolicy(Qt::CustomContextMenu);
    rightsLayout->addWidget(lbModerateChannels);
    btAllRights = new QPushButton(gbRights);
    btAllRights->setObjectName(QStringLiteral("btAllRights"));
    btAllRights->setEnabled(false);
    rightsLayout->addWidget(btAllRights);
    right->addWidget(gbRights);
    right->addWidget(GroupBox3);
    btReplace = new QPushButton(tsAdminsList);
    btReplace->setObjectName(QStringLiteral("btReplace"));
    btReplace->setEnabled(false);
    right->addWidget(btReplace);
    right->addStretch(1);
    layout->addLayout(right, 1);
    // The channel widgets start hidden. UpdateRightsControls shows them while
    // cbChannelsListedModerator is checked.
    for (QWidget* w : std::initializer_list<QWidget*>{eModerateChannelAdd, lbModerateChannels, btModerateChannelAdd})
        w->hide();

    tmRightsItemsFastSearch = new QTimer(this);
    // This is only the polling step. The actual delay after the last keystroke is the 500 ms test
    // in tmRightsItemsFastSearchTimer.
    tmRightsItemsFastSearch->setInterval(20);
    auto* pmModerateChannels = new QMenu(lbModerateChannels);
    pmModerateChannels->setObjectName(QStringLiteral("pmModerateChannels"));
    QAction* miCopyModerateChannel = pmModerateChannels->addAction(QString());
    miCopyModerateChannel->setObjectName(QStringLiteral("miCopyModerateChannel"));
    QAction* miDeleteModerateChannel = pmModerateChannels->addAction(QString());
    miDeleteModerateChannel->setObjectName(QStringLiteral("miDeleteModerateChannel"));
    auto* pmAdminsList = new QMenu(VSTRightsItems);
    pmAdminsList->setObjectName(QStringLiteral("pmAdminsList"));
    QAction* miCopyAdmin = pmAdminsList->addAction(QString());
    miCopyAdmin->setObjectName(QStringLiteral("miCopyAdmin"));
    QAction* miDeleteAdmin = pmAdminsList->addAction(QString());
    miDeleteAdmin->setObjectName(QStringLiteral("miDeleteAdmin"));

    connect(eRightsItemsFastSearch, &QLineEdit::textChanged, this, &TfAdminPanel::eRightsItemsFastSearchChange);
    connect(tmRightsItemsFastSearch, &QTimer::timeout, this, &TfAdminPanel::tmRightsItemsFastSearchTimer);
    // Selection changes made by the code itself happen under RightsListUpdating and are ignored
    // here. The code that sets the flag calls ShowSelectedRightsItem itself once the list is
    // consistent.
    connect(VSTRightsItems->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!RightsListUpdating)
            ShowSelectedRightsItem();
    });
    connect(btAddRightsItem, &QPushButton::clicked, this, &TfAdminPanel::btAddRightsItemClick);
    connect(btDeleteRightsItem, &QPushButton::clicked, this, &TfAdminPanel::btDeleteRightsItemClick);
    connect(btReplace, &QPushButton::clicked, this, &TfAdminPanel::btReplaceClick);
    connect(btAllRights, &QPushButton::clicked, this, &TfAdminPanel::btAllRightsClick);
    connect(btModerateChannelAdd, &QPushButton::clicked, this, &TfAdminPanel::btModerateChannelAddClick);
    connect(eModerateChannelAdd, &QLineEdit::textChanged, this, &TfAdminPanel::UpdateModerateChannelAdd);
    // The menu is rebuilt at each opening from the current channels, at most the first 16 (indexes
    // 0 to 15). The names are kept in ModerateChannelMenuNames, so a pick yields the name that was
    // shown even if Channels has changed since.
    connect(pick, &QAction::triggered, this, [this] {
        FreeModerateChannelItems();
        ModerateChannelMenuNames.clear();
        pmAddModerateChannel->clear();
        for (int i = 0; i < int(Channels.Items.size()) && i < 16; ++i) {
            const QString name = Channels.Items[size_t(i)]->Name;
            auto* item = new QAction(name, pmAddModerateChannel);
            item->setData(i);
            connect(item, &QAction::triggered, this, [this, i] {
                if (i >= 0 && i < ModerateChannelMenuNames.size())
                    eModerateChannelAdd->setText(ModerateChannelMenuNames[i]);
            });
            ModerateChannelMenuNames << name;
            pmAddModerateChannel->addAction(item);
            ModerateChannelMenuItems[size_t(i)] = item;
        }
        pmAddModerateChannel->popup(eModerateChannelAdd->mapToGlobal(QPoint(eModerateChannelAdd->width(), 0)));
    });
    connect(lbModerateChannels, &QWidget::customContextMenuRequested, this, [this, pmModerateChannels](const QPoint& at) {
        QListWidgetItem* item = lbModerateChannels->itemAt(at);
        if (!item) {
            lbModerateChannels->clearSelection();
        } else {
            // A right click on an unselected entry selects just that one. On an entry already
            // selected it keeps the whole selection, so the delete action can remove several
            // channels at once.
            if (!item->isSelected()) {
                lbModerateChannels->clearSelection();
                item->setSelected(true);
            }
            pmModerateChannels->popup(lbModerateChannels->viewport()->mapToGlobal(at));
        }
        UpdateRightsControls();
    });
    connect(miDeleteModerateChannel, &QAction::triggered, this, &TfAdminPanel::miDeleteModerateChannelClick);
    connect(miCopyModerateChannel, &QAction::triggered, this, [this] {
        // Copies the current entry only, even when several are selected.
        if (QListWidgetItem* item = lbModerateChannels->currentItem())
            QApplication::clipboard()->setText(item->text());
    });
    connect(VSTRightsItems, &QWidget::customContextMenuRequested, this,
            [this, pmAdminsList, miCopyAdmin, miDeleteAdmin](const QPoint& at) {
                // The menu opens in any case, and its actions are greyed out when no account is
                // selected.
                const bool selected = !SelectedRightsName().isEmpty();
                miCopyAdmin->setEnabled(selected);
                miDeleteAdmin->setEnabled(selected);
                pmAdminsList->popup(VSTRightsItems->viewport()->mapToGlobal(at));
            });
    connect(miCopyAdmin, &QAction::triggered, this, [this] {
        const QString name = SelectedRightsName();
        if (!name.isEmpty())
            QApplication::clipboard()->setText(name);
    });
    connect(miDeleteAdmin, &QAction::triggered, this, &TfAdminPanel::btDeleteRightsItemClick);
}

// A tag of 1 skips both the filter reset and the request. Otherwise the page starts with an empty
// filter and asks for the list again.
void TfAdminPanel::tsAdminsListShow()
{
    if (Tag(tabRights) == 1)
        return;
    RightsFilterText.clear();
    // The flag keeps textChanged from starting the search timer for a change the user did not
    // type.
    RightsSearchClearing = true;
    eRightsItemsFastSearch->clear();
    RightsSearchClearing = false;
    RequestTabData(tabRights);
}

// Reads a count word, then for each account its name, its rights word and a packed channel list.
// The order of the reads is the wire format. Replaces RightsItems completely and then carries out
// an add that was waiting in RightsPendingName.
void TfAdminPanel::LoadRights(hvDataGet& data)
{
    RightsItems.clear();
    RightsItemsCount = data.ReadWord();
    // Bounds the memory reserved up front by the data really present, at five bytes per account.
    // With a count of 60000 and 40 bytes left, room is reserved for 40 / 5 + 1 = 9 items.
    RightsItems.reserve(size_t(std::min(RightsItemsCount, data.Remaining() / 5 + 1)));
    for (int i = 0; i < RightsItemsCount; ++i) {
        sAdminsListClient item;
        item.Name = data.ReadStringW8();
        item.Rights = quint16(data.ReadWord());
        UnpackStringListW8(item.Channels, data.ReadStringA16());
        RightsItems.push_back(std::move(item));
    }
    // The list must be filled before a pending add, because AddRightsItem looks in the model to
    // see whether the account already exists.
    FillRightsList();
    if (!RightsPendingName.isEmpty()) {
        // The name is copied because AddRightsItem takes a reference, and the member is cleared
        // first so that the next load does not add the same account again.
        const QString pending = RightsPendingName;
        RightsPendingName.clear();
        // A true result means a packet went out and the tab data was requested again, so
        // TabDataLoaded is left to the load that follows. False means the account was already
        // listed and this load is the final one.
        if (!AddRightsItem(pending))
            TabDataLoaded(tabRights);
    } else {
        TabDataLoaded(tabRights);
    }
}

// Rebuilds the visible rows from RightsItems with filter and sorting, then restores selection and
// scroll position. The boxes are reloaded from the stored data as well, without a question about
// edits not yet sent.
void TfAdminPanel::FillRightsList()
{
    const QString filter = eRightsItemsFastSearch->text().toLower();
    // Mutes the selection handler and UpdateRightsControls while the model is replaced and the
    // selection is set again.
    RightsListUpdating = true;
    const int scroll = VSTRightsItems->verticalScrollBar()->value();
    std::vector<RightsListModel::Row> rows;
    QString select, scrollTo;
    for (const sAdminsListClient& item : RightsItems) {
        RightsListModel::Row row{item.Name, ChannelsTextOf(item)};
        const QString shown = row.ChannelsText.isEmpty() ? row.Name : row.Name + QStringLiteral(" <") + row.ChannelsText + QLatin1Char('>');
        // The filter ignores case and runs over the whole row text, so typing part of a channel
        // name also finds the accounts that moderate it.
        if (!filter.isEmpty() && !shown.toLower().contains(filter))
            continue;
        // RightsEditedName says which account to select again. If the filter hides it, select
        // stays empty and the page ends up with no account.
        if (!RightsEditedName.isEmpty() && RightsEditedName == item.Name)
            select = item.Name;
        if (!RightsScrollToName.isEmpty() && RightsScrollToName == item.Name) {
            scrollTo = item.Name;
            RightsScrollToName.clear();
        }
        rows.push_back(std::move(row));
    }
    // Sorts without regard to case. The sort is stable, so "Bob" and "bob" keep the order they
    // have in RightsItems.
    std::stable_sort(rows.begin(), rows.end(), [](const RightsListModel::Row& a, const RightsListModel::Row& b) {
        return QString::localeAwareCompare(a.Name.toLower(), b.Name.toLower()) < 0;
    });
    RightsModel->SetRows(std::move(rows));
    // The row is looked up after SetRows, since filtering and sorting have moved the accounts to
    // new positions.
    if (!select.isEmpty())
        VSTRightsItems->setCurrentIndex(RightsModel->index(RightsModel->RowOf(select)));
    if (!scrollTo.isEmpty())
        VSTRightsItems->scrollTo(RightsModel->index(RightsModel->RowOf(scrollTo)), QAbstractItemView::PositionAtCenter);
    else
        VSTRightsItems->verticalScrollBar()->setValue(scroll);
    // The flag has to fall before ShowSelectedRightsItem, which returns at once while it is set.
    // RightsEditedName is emptied for a similar reason: with the old name still in it, the same
    // account would count as already shown and its fresh data would not reach the boxes.
    RightsListUpdating = false;
    RightsEditedName.clear();
    // Records the filter just applied, so the search timer does not fill the list a second time
    // for the same text.
    RightsFilterText = eRightsItemsFastSearch->text();
    ShowSelectedRightsItem();
    // Drops a name that was not among the rows, so that a later refill does not suddenly jump to
    // it.
    RightsScrollToName.clear();
}

// An empty string stands for "nothing selected", and the callers rely on that. It is also the
// result before the view exists and for a row beyond the end of the model.
QString TfAdminPanel::SelectedRightsName() const
{
    if (!VSTRightsItems || !VSTRightsItems->selectionModel())
        return QString();
    const QModelIndexList rows = VSTRightsItems->selectionModel()->selectedRows();
    if (rows.isEmpty() || rows.first().row() >= int(RightsModel->Rows.size()))
        return QString();
    return RightsModel->Rows[size_t(rows.first().row())].Name;
}

// Selects the account, or clears the selection when it is not among the visible rows.
void TfAdminPanel::SelectRightsName(const QString& name)
{
    const int row = RightsModel->RowOf(name);
    if (row < 0) {
        VSTRightsItems->clearSelection();
        return;
    }
    VSTRightsItems->selectionModel()->select(RightsModel->index(row),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    VSTRightsItems->setCurrentIndex(RightsModel->index(row));
}

// The result is an index into RightsItems, not a row in the view. The two differ because the view
// is sorted and filtered.
int TfAdminPanel::FindRightsItem(const QString& name) const
{
    for (int i = 0; i < int(RightsItems.size()); ++i)
        if (RightsItems[size_t(i)].Name == name)
            return i;
    return -1;
}

// The box index is the bit number: boxes 0 and 5 checked give 0x01 | 0x20 = 0x21. The result stays
// within 0x07FF and lacks the fixed bits, which are added on sending.
quint16 TfAdminPanel::RightsFromBoxes() const
{
    quint16 word = 0;
    for (int bit = 0; bit < 11; ++bit)
        if (RightsBoxes[size_t(bit)]->isChecked())
            word |= quint16(1 << bit);
    return word;
}

// Packs the channels in list order, so a different order also counts as a change in
// RightsItemChanged.
QByteArray TfAdminPanel::PackModerateChannels() const
{
    QStringList names;
    for (int i = 0; i < lbModerateChannels->count(); ++i)
        names << lbModerateChannels->item(i)->text();
    return PackStringListW8(names);
}

// Compares the controls with the stored account and so decides whether btReplace is enabled. An
// index of -1 from FindRightsItem gives false.
bool TfAdminPanel::RightsItemChanged(int index) const
{
    if (index < 0 || index >= int(RightsItems.size()))
        return false;
    const sAdminsListClient& item = RightsItems[size_t(index)];
    // The mask removes the fixed upper bits: a stored 0xA021 becomes 0x21 and equals boxes 0 and
    // 5. Without it, an account stored with those bits would always look changed.
    if (RightsFromBoxes() != (item.Rights & 0x07FF))
        return true;
    // At this point bit 0x20 is equal on both sides. If it is unset, the channel list has no
    // effect and differences in it are ignored.
    if (item.Rights & 0x20)
        return PackStringListW8(item.Channels) != PackModerateChannels();
    return false;
}

// Loads the selected account into the boxes and the channel list, or empties them when nothing is
// selected. RightsEditedName then names the account the controls belong to.
void TfAdminPanel::ShowSelectedRightsItem()
{
    if (RightsListUpdating)
        return;
    const QString selected = SelectedRightsName();
    // The same account is already being edited, and loading it again would overwrite the user's
    // changes.
    if (!selected.isEmpty() && selected == RightsEditedName)
        return;
    if (!selected.isEmpty()) {
        // An enabled btReplace means there are edits not yet sent. The question must come before
        // the boxes are loaded, because btReplaceClick sends RightsEditedName together with the
        // current boxes, and both still belong to the previous account here.
        if (!RightsEditedName.isEmpty() && btReplace->isEnabled() &&
            ShowMessageBox(LangString(QStringLiteral("Administration"), 55), mbIconNone, mbButtonsYesNo) == mbResultYes)
            btReplaceClick();
        const int index = FindRightsItem(selected);
        if (index >= 0) {
            const sAdminsListClient& item = RightsItems[size_t(index)];
            // While this is set, UpdateRightsControls returns at once, so a half-loaded account is
            // not compared with its stored data.
            RightsItemLoading = true;
            RightsEditedName = selected;
            RightsBoxesSetting = true;
            for (int bit = 0; bit < 11; ++bit)
                RightsBoxes[size_t(bit)]->setChecked(item.Rights & (1 << bit));
            RightsBoxesSetting = false;
            lbModerateChannels->clear();
            // The names are loaded even if bit 0x20 is unset. The list is hidden then, but the
            // names reappear if the user checks the box.
            lbModerateChannels->addItems(item.Channels);
            eModerateChannelAdd->clear();
            RightsItemLoading = false;
        }
    } else {
        RightsEditedName.clear();
        eModerateChannelAdd->clear();
        lbModerateChannels->clear();
        RightsBoxesSetting = true;
        for (QCheckBox* box : RightsBoxes)
            box->setChecked(false);
        RightsBoxesSetting = false;
    }
    UpdateRightsControls();
}

// Brings visibility and enabled states in line with the selection and the boxes. It has to run
// after each change to either, as btReplace also serves as the mark for unsent edits.
void TfAdminPanel::UpdateRightsControls()
{
    if (RightsListUpdating || RightsItemLoading)
        return;
    // Keeps selection handling quiet while the widgets change, and stops this method from entering
    // itself.
    RightsListUpdating = true;
    const QString selected = SelectedRightsName();
    btDeleteRightsItem->setEnabled(!selected.isEmpty());
    const bool listed = cbChannelsListedModerator->isChecked();
    eModerateChannelAdd->setVisible(listed);
    lbModerateChannels->setVisible(listed);
    btModerateChannelAdd->setVisible(listed);
    if (!selected.isEmpty()) {
        for (QCheckBox* box : RightsBoxes)
            box->setEnabled(true);
        // These are the seven boxes btAllRightsClick sets. The lists must match, or the button
        // stays enabled after it has done its work.
        const bool allMain = cbUserAccountsModerator->isChecked() && cbAccountsActivationModerator->isChecked() &&
                             cbAccessToServerLogs->isChecked() && cbAccessToForcingSettings->isChecked() &&
                             cbAdminsListModerator->isChecked() && cbBoardModerator->isChecked() &&
                             cbAllChannelsModerator->isChecked();
        btAllRights->setEnabled(!allMain);
        // An account missing from RightsItems gives index -1, which leaves the button disabled.
        btReplace->setEnabled(RightsItemChanged(FindRightsItem(selected)));
    } else {
        btReplace->setEnabled(false);
        btAllRights->setEnabled(false);
        for (QCheckBox* box : RightsBoxes)
            box->setEnabled(false);
    }
    RightsListUpdating = false;
    UpdateModerateChannelAdd();
}

// All channels and listed channels exclude each other, so checking one clears the other. Both may
// be off.
void TfAdminPanel::RightsBoxClicked(QCheckBox* box)
{
    if (box == cbAllChannelsModerator && box->isChecked())
        cbChannelsListedModerator->setChecked(false);
    if (box == cbChannelsListedModerator && box->isChecked())
        cbAllChannelsModerator->setChecked(false);
    // A server of version 503 or below brings up an error message for these two boxes. The box
    // keeps its new state.
    if ((box == cbAccessToServerLogs || box == cbAccessToForcingSettings) && !RightsBoxesSetting && links_ &&
        ServerLinkOf(*links_).ServerVersionNumber() <= 503)
        ShowMessageBox(LangString(QStringLiteral("System"), 33), mbIconError, mbButtonsOK);
    UpdateRightsControls();
}

// Sets bits 0, 1, 3, 4, 8, 9 and 10, together 0x071B, and clears bit 5 because it excludes bit 4.
// Nothing is sent until btReplace is clicked.
void TfAdminPanel::btAllRightsClick()
{
    RightsBoxesSetting = true;
    for (QCheckBox* box : {cbUserAccountsModerator, cbAccountsActivationModerator, cbAccessToServerLogs,
                           cbAccessToForcingSettings, cbAdminsListModerator, cbBoardModerator, cbAllChannelsModerator})
        box->setChecked(true);
    cbChannelsListedModerator->setChecked(false);
    RightsBoxesSetting = false;
    UpdateRightsControls();
}

// Sends the edited account as a 0 byte, the name, the rights word and the packed channels.
// RightsItems is not changed here: the page shows the new state once the requested list arrives.
void TfAdminPanel::btReplaceClick()
{
    if (RightsEditedName.isEmpty())
        return;
    // Names left in the hidden list would otherwise be sent with an account that has no listed
    // channels.
    if (!cbChannelsListedModerator->isChecked()) {
        lbModerateChannels->clear();
        eModerateChannelAdd->clear();
    }
    QByteArray p = ByteToBin(0);
    p += PackStringW8(RightsEditedName);
    // Boxes 0 and 5 give 0x21, sent as 0xA021 to version 590 and as 0x8021 to version 591.
    AppendWord(p, RightsFromBoxes() | FixedRightsBits(links_));
    AppendStringA16(p, PackModerateChannels());
    if (links_)
        ServerLinkOf(*links_).SendPacket(219, p);
    RequestTabData(tabRights);
}

void TfAdminPanel::btAddRightsItemClick()
{
    QString name;
    if (fEditAccount.Get() && fEditAccount->Execute(name, this))
        AddRightsItem(name);
}

// Returns true if the account was new and was sent, false if it was already listed and only got
// selected. LoadRights uses the result to decide whether loading is finished.
bool TfAdminPanel::AddRightsItem(const QString& name)
{
    // RowOf sees only visible rows. With a filter active, an existing account could be taken for a
    // new one and sent with all its rights unset.
    if (!eRightsItemsFastSearch->text().isEmpty()) {
        RightsSearchClearing = true;
        eRightsItemsFastSearch->clear();
        RightsSearchClearing = false;
        RightsFilterText.clear();
        FillRightsList();
    }
    if (RightsModel->RowOf(name) >= 0) {
        // The selection is cleared and set under the flag, so the page loads once, through the
        // call below, and not for each intermediate step.
        RightsListUpdating = true;
        VSTRightsItems->clearSelection();
        SelectRightsName(name);
        VSTRightsItems->scrollTo(RightsModel->index(RightsModel->RowOf(name)), QAbstractItemView::PositionAtCenter);
        RightsListUpdating = false;
        ShowSelectedRightsItem();
        return false;
    }
    // Settles unsent edits first, while RightsEditedName and the boxes still describe the previous
    // account.
    if (!RightsEditedName.isEmpty() && name != RightsEditedName && btReplace->isEnabled() &&
        ShowMessageBox(LangString(QStringLiteral("Administration"), 55), mbIconNone, mbButtonsYesNo) == mbResultYes)
        btReplaceClick();
    // The account is not in the list yet. Its name is stored so that FillRightsList selects it
    // when the new list arrives, and RightsScrollToName below brings it into view.
    RightsEditedName = name;
    QByteArray p = ByteToBin(0);
    p += PackStringW8(name);
    AppendWord(p, FixedRightsBits(links_));
    // The single 0 byte is the count of an empty channel list. A new account starts with the fixed
    // bits only.
    AppendStringA16(p, ByteToBin(0));
    if (links_)
        ServerLinkOf(*links_).SendPacket(219, p);
    RequestTabData(tabRights);
    RightsScrollToName = name;
    return true;
}

// The leading byte 1 marks a deletion, where adding and replacing send 0, and only the name
// follows. The row stays until the requested list arrives without it.
void TfAdminPanel::btDeleteRightsItemClick()
{
    const QString name = SelectedRightsName();
    if (name.isEmpty())
        return;
    QByteArray p = ByteToBin(1);
    p += PackStringW8(name);
    if (links_)
        ServerLinkOf(*links_).SendPacket(219, p);
    RequestTabData(tabRights);
}

// Runs on each change of the text and at the end of UpdateRightsControls, since both the text and
// the list decide whether adding is possible. Names are compared exactly, including case.
void TfAdminPanel::UpdateModerateChannelAdd()
{
    const QString text = eModerateChannelAdd->text();
    bool listed = false;
    for (int i = 0; i < lbModerateChannels->count() && !listed; ++i)
        listed = lbModerateChannels->item(i)->text() == text;
    // The list goes out with a one-byte count: a 256th channel cannot be sent.
    btModerateChannelAdd->setEnabled(!text.isEmpty() && !listed && lbModerateChannels->count() < 255);
}

void TfAdminPanel::btModerateChannelAddClick()
{
    const QString text = eModerateChannelAdd->text();
    // Repeats the tests for duplicates and for the limit of 255, so the list keeps both rules
    // whatever state the button is in.
    for (int i = 0; i < lbModerateChannels->count(); ++i)
        if (lbModerateChannels->item(i)->text() == text)
            return;
    if (lbModerateChannels->count() >= 255)
        return;
    lbModerateChannels->addItem(text);
    eModerateChannelAdd->clear();
    // The longer list now differs from the stored one, and this call enables btReplace.
    UpdateRightsControls();
}

void TfAdminPanel::miDeleteModerateChannelClick()
{
    // Deleting a QListWidgetItem also takes it out of its list. selectedItems returns a separate
    // list, so the loop is not disturbed by the removals.
    qDeleteAll(lbModerateChannels->selectedItems());
    UpdateRightsControls();
}

// Changes the stored accounts only and sends nothing. The visible rows take the new name at the
// next FillRightsList.
void TfAdminPanel::RenameChannelInRights(const QString& oldName, const QString& newName)
{
    for (sAdminsListClient& item : RightsItems)
        for (QString& channel : item.Channels)
            if (channel == oldName)
                channel = newName;
}

// Each keystroke renews the tick, so the list is filtered once typing pauses and not for every
// letter.
void TfAdminPanel::eRightsItemsFastSearchChange()
{
    if (RightsSearchClearing)
        return;
    RightsSearchTick = GetTickCount();
    tmRightsItemsFastSearch->start();
}

void TfAdminPanel::tmRightsItemsFastSearchTimer()
{
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to
    // 0x00000100 it is 0x200 = 512, which is past the limit.
    if (quint32(GetTickCount() - RightsSearchTick) <= 500)
        return;
    // Text that was changed and then restored needs no refill, which would also reload the boxes.
    if (eRightsItemsFastSearch->text() != RightsFilterText)
        FillRightsList();
    tmRightsItemsFastSearch->stop();
}

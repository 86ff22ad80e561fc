// The restrictions page: the list of restrictions in force, its search, sorting, copying and
// removing; adding and editing go through the restriction dialog.
#include "client/admin/TfAdminPanel.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "client/admin/AdminModels.h"
#include "client/admin/TfAddRestriction.h"
#include "client/chat/files/VclTime.h"
#include "client/foundation/dialogs/TfInputBox.h"
#include "client/parts/ServerLink.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/language/LangString.h"
#include "platform/TickCount.h"

namespace {
// Lists the server's restriction records in a table that can be filtered and sorted.
// LoadRestrictions parses a reply into RestrictionItems; FillRestrictionsList then filters and
// sorts record numbers and hands them to RestrictionListModel, which holds only those numbers and
// takes its text from RestrictionColumnText. A view row is thus not a record number:
// SelectedRestrictions translates through RecordAt before copying, deleting or editing. Deletion
// sends packets and requests the list again instead of changing the records here, so the table
// changes when a reply is loaded.
QString BansText(int index) { return LangString(QStringLiteral("Bans"), index); }
}  // namespace

// ---- the list model ----

int RestrictionListModel::rowCount(const QModelIndex& parent) const
{
    // The model is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(Rows.size());
}

int RestrictionListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 6; }

// Gives the text for a cell by going from view row to record number to record. The record is
// range-checked too, because LoadRestrictions empties RestrictionItems before SetRows replaces the
// row numbers, and in between the old numbers point past the end.
QVariant RestrictionListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(Rows.size()))
        return {};
    const int record = Rows[size_t(index.row())];
    if (role == Qt::TextAlignmentRole && index.column() == 1)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole || record < 0 || record >= int(Panel.RestrictionItems.size()))
        return {};
    return TfAdminPanel::RestrictionColumnText(Panel.RestrictionItems[size_t(record)], index.column());
}

QVariant RestrictionListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Captions can hold fewer than six entries until they are set, so the check is against its
    // size and not the column count.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= Captions.size())
        return {};
    return Captions[section];
}

// Accepts the display role as well as the edit role, so a caption set under either one is shown.
bool RestrictionListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || section < 0 ||
        section >= 6)
        return false;
    // Padding to six lets the captions arrive in any order: setting column 4 first fills the list
    // with six blanks and then writes entry 4.
    while (Captions.size() < 6)
        Captions.append(QString());
    Captions[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

// The reset tells the view to drop its old indexes and selection. Callers that want to keep the
// selection have to read it before this call and restore it after.
void RestrictionListModel::SetRows(std::vector<int> rows)
{
    beginResetModel();
    Rows = std::move(rows);
    endResetModel();
}

// Gives -1 for a row outside the list; code that uses the result as an index has to check it.
int RestrictionListModel::RecordAt(int row) const
{
    return row >= 0 && row < int(Rows.size()) ? Rows[size_t(row)] : -1;
}

// ---- the page ----

void TfAdminPanel::BuildRestrictionsPage()
{
    auto* layout = new QVBoxLayout(tsRestrictions);
    eBansListFastSearch = new QLineEdit(tsRestrictions);
    eBansListFastSearch->setObjectName(QStringLiteral("eBansListFastSearch"));
    eBansListFastSearch->setClearButtonEnabled(true);
    layout->addWidget(eBansListFastSearch);

    VSTBansList = new QTreeView(tsRestrictions);
    VSTBansList->setObjectName(QStringLiteral("VSTBansList"));
    BansModel = new RestrictionListModel(*this, VSTBansList);
    // The model is set before the connection to selectionModel() below, because setModel gives the
    // view a new selection model. Setting another model later would leave that connection on the
    // old one.
    VSTBansList->setModel(BansModel);
    VSTBansList->setRootIsDecorated(false);
    VSTBansList->setUniformRowHeights(true);
    VSTBansList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    VSTBansList->setSelectionBehavior(QAbstractItemView::SelectRows);
    VSTBansList->setContextMenuPolicy(Qt::CustomContextMenu);
    VSTBansList->header()->setSectionsClickable(true);
    VSTBansList->header()->setSortIndicatorShown(true);
    VSTBansList->header()->setStretchLastSection(false);
    QFont headerFont = VSTBansList->header()->font();
    headerFont.setPointSize(8);
    VSTBansList->header()->setFont(headerFont);
    for (int c = 0; c < 6; ++c)
        VSTBansList->header()->resizeSection(c, c == 5 ? 132 : 126);
    layout->addWidget(VSTBansList, 1);

    pRestrictionsBottom = new QWidget(tsRestrictions);
    pRestrictionsBottom->setObjectName(QStringLiteral("pRestrictionsBottom"));
    // The buttons are placed by fixed geometry, not by a layout, so the widget has no height of
    // its own to offer. They reach from y 6 to 31, which 36 leaves room for.
    pRestrictionsBottom->setMinimumHeight(36);
    btAddRestriction = new QPushButton(pRestrictionsBottom);
    btAddRestriction->setObjectName(QStringLiteral("btAddRestriction"));
    btAddRestriction->setGeometry(0, 6, 150, 25);
    btDeleteRestriction = new QPushButton(pRestrictionsBottom);
    btDeleteRestriction->setObjectName(QStringLiteral("btDeleteRestriction"));
    btDeleteRestriction->setGeometry(157, 6, 150, 25);
    btDeleteRestriction->setEnabled(false);
    layout->addWidget(pRestrictionsBottom);

    tmBansListFastSearch = new QTimer(this);
    // A polling interval, not the search delay: tmBansListFastSearchTimer checks at each tick
    // whether typing has paused long enough. The timer is first started by a change of the search
    // text.
    tmBansListFastSearch->setInterval(20);

    pmBansList = new QMenu(VSTBansList);
    pmBansList->setObjectName(QStringLiteral("pmBansList"));
    miEditBan = pmBansList->addAction(QString());
    miEditBan->setObjectName(QStringLiteral("miEditBan"));
    QFont bold = miEditBan->font();
    bold.setBold(true);
    miEditBan->setFont(bold);  // the default item
    nDel = pmBansList->addAction(QString());
    nDel->setObjectName(QStringLiteral("nDel"));
    nDel->setShortcut(QKeySequence(Qt::Key_Delete));
    // With this context, and the action added to the list below, Delete works while the list has
    // the focus. In the search field the key keeps its normal editing use.
    nDel->setShortcutContext(Qt::WidgetShortcut);
    VSTBansList->addAction(nDel);
    miBansListCopy = pmBansList->addMenu(QString());
    miBansListCopy->setObjectName(QStringLiteral("miBansListCopy"));
    // The position in this array is the column number passed to CopyRestrictionColumn, so the
    // order must match the cases of RestrictionColumnText.
    const char* copyNames[] = {"miBansListCopyDate", "miBansListCopyModerator", "miBansListCopyRestricted",
                               "miBansListCopySphere", "miBansListCopyExpiryTime", "miBansListCopyReason"};
    for (int c = 0; c < 6; ++c) {
        QAction* a = miBansListCopy->addAction(QString());
        a->setObjectName(QString::fromLatin1(copyNames[c]));
        connect(a, &QAction::triggered, this, [this, c] { CopyRestrictionColumn(c); });
    }

    connect(eBansListFastSearch, &QLineEdit::textChanged, this, &TfAdminPanel::eBansListFastSearchChange);
    connect(tmBansListFastSearch, &QTimer::timeout, this, &TfAdminPanel::tmBansListFastSearchTimer);
    connect(VSTBansList->header(), &QHeaderView::sectionClicked, this, &TfAdminPanel::VSTBansListHeaderClick);
    connect(VSTBansList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfAdminPanel::VSTBansListChange);
    connect(VSTBansList, &QTreeView::doubleClicked, this, [this] { miEditBanClick(); });
    connect(VSTBansList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Editing and copying work on one record, so they are offered for a selection of exactly
        // one; deleting takes one or more. With nothing selected no menu opens.
        const int count = int(SelectedRestrictions().size());
        miEditBan->setVisible(count == 1);
        nDel->setVisible(count >= 1);
        miBansListCopy->menuAction()->setVisible(count == 1);
        if (count > 0)
            pmBansList->popup(VSTBansList->viewport()->mapToGlobal(at));
    });
    connect(miEditBan, &QAction::triggered, this, &TfAdminPanel::miEditBanClick);
    connect(nDel, &QAction::triggered, this, &TfAdminPanel::nDelClick);
    connect(btDeleteRestriction, &QPushButton::clicked, this, &TfAdminPanel::nDelClick);
    connect(btAddRestriction, &QPushButton::clicked, this, &TfAdminPanel::btAddRestrictionClick);
}

// Requests the list unless the tab's tag is already 1. The search text is cleared first, so the
// reply is shown unfiltered, as FillRestrictionsList reads the filter from the field.
void TfAdminPanel::tsRestrictionsShow()
{
    if (Tag(tabRestrictions) == 1)
        return;
    if (!eBansListFastSearch->text().isEmpty())
        eBansListFastSearch->clear();
    RequestTabData(tabRestrictions);
}

void TfAdminPanel::LoadRestrictions(hvDataGet& data)
{
    // A server may send the same list again and again (megabytes a reply): the records held are
    // already that list, so none is read again. The list is still shown afresh, as any reply
    // shows it: sorted by the column the request set, nothing selected, nothing to delete.
    const QByteArray reply = data.GetRest();
    // Whole replies are compared byte for byte, so a single changed field causes a new read. An
    // empty reply is excluded because it would equal a RestrictionsReply that has not been filled
    // yet.
    if (!reply.isEmpty() && reply == RestrictionsReply) {
        FillRestrictionsList();
        TabDataLoaded(tabRestrictions);
        return;
    }
    RestrictionsReply = reply;
    hvDataGet in;
    // GetRest has already taken the bytes out for the comparison, so the records are read from a
    // second reader set to the same bytes.
    in.SetData(reply);
    RestrictionItems.clear();
    RestrictionItemsCount = in.ReadWord();
    // Each record takes at least 26 bytes, so a count the packet cannot hold is not allocated.
    RestrictionItems.reserve(size_t(std::min(RestrictionItemsCount, in.Remaining() / 26 + 1)));
    for (int i = 0; i < RestrictionItemsCount; ++i) {
        sAdminRestrictionItem item;
        // The reads follow the field order of the packet and none can be moved or left out. The
        // 8-bit flags and area code each take one byte, and the strings carry their own lengths.
        item.Id = in.ReadInt();
        item.Date = in.ReadDouble();
        item.TimeLeft = in.ReadDouble();
        item.ObjectFlags = quint8(in.ReadByte());
        item.UserName = in.ReadStringW8();
        item.Address = in.ReadStringA8();
        item.Range = in.ReadStringA8();
        item.HardwareId = in.ReadStringA8();
        item.AreaCode = quint8(in.ReadByte());
        item.Channel = in.ReadStringW8();
        item.Moderator = in.ReadStringW8();
        item.Reason = in.ReadStringW8();
        RestrictionItems.push_back(std::move(item));
        ++AdminRecordsRead;
    }
    FillRestrictionsList();
    TabDataLoaded(tabRestrictions);
}

// Describes whom or what a restriction applies to. The flags are tested in a fixed order and the
// first match wins: 0x04 the address, 0x20 the range, 0x10 the hardware id. So flags 0x05 show the
// address and ignore bit 0x01.
QString TfAdminPanel::FormatRestrictionObject(int flags, const QString& userName, const QByteArray& address,
                                              const QByteArray& range, const QByteArray& hardwareId)
{
    if (flags & 0x04)
        return ReplaceFirst(BansText(0), QStringLiteral("%IP%"), BinToIPv4(address));
    if (flags & 0x20)
        return ReplaceFirst(BansText(1), QStringLiteral("%RANGE%"), BinToIPv4Range(range));
    if (flags & 0x10)
        return ReplaceFirst(BansText(2), QStringLiteral("%ID%"), QString::fromLatin1(BinToHex16(hardwareId)));
    // None of the three flags above is set, so the user name is shown with the bits 0x01, 0x02 and
    // 0x08 spelled out. Flags 0x03 give the name followed by texts 4 and 5 in brackets; flags 0
    // give empty brackets.
    QStringList traits;
    if (flags & 0x01)
        traits << BansText(4);
    if (flags & 0x02)
        traits << BansText(5);
    if (flags & 0x08)
        traits << BansText(6);
    return userName + QStringLiteral(" (") + traits.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString TfAdminPanel::FormatRestrictionArea(int areaCode, const QString& channel)
{
    // The first argument is the text with a place for the channel name, the second the one used
    // when no channel is given. Code 3 with an empty channel gives text 13, with a name text 14.
    auto withChannel = [&channel](int named, int all) {
        return channel.isEmpty() ? BansText(all) : ReplaceFirst(BansText(named), QStringLiteral("%CHAN%"), channel);
    };
    switch (areaCode) {
    case 0: return BansText(8);
    case 1: return BansText(9);
    case 2: return withChannel(12, 11);
    case 3: return withChannel(14, 13);
    case 4: return withChannel(16, 15);
    case 5: return BansText(10);
    // An unknown area code leaves the cell blank; the record itself is still listed.
    default: return QString();
    }
}

// The largest unit that is not zero chooses the wording. With 0 days, 5 hours and 12 minutes, text
// 19 is used; with all three at zero, text 20 is used with 0 minutes.
QString TfAdminPanel::FormatTimeLeft(double timeLeft)
{
    int days = 0, hours = 0, minutes = 0;
    SplitDuration(timeLeft, days, hours, minutes);
    QString text;
    if (days != 0)
        text = BansText(18);
    else if (hours != 0)
        text = BansText(19);
    else
        text = BansText(20);
    // All three placeholders are tried on whichever text was chosen; one that the translation does
    // not contain is simply not replaced.
    text.replace(QStringLiteral("%MINS%"), QString::number(minutes));
    text.replace(QStringLiteral("%HOURS%"), QString::number(hours));
    text.replace(QStringLiteral("%DAYS%"), QString::number(days));
    return text;
}

// The one source of cell text for display, search, copying and the comparison of text columns. A
// change to a column here must also be made in the captions, the copy menu and the cases of
// VSTBansListCompareNodes.
QString TfAdminPanel::RestrictionColumnText(const sAdminRestrictionItem& item, int column)
{
    switch (column) {
    case 0: return VclShortDateLongTimeText(item.Date);
    case 1: return item.Moderator;
    case 2: return FormatRestrictionObject(item.ObjectFlags, item.UserName, item.Address, item.Range, item.HardwareId);
    case 3: return FormatRestrictionArea(item.AreaCode, item.Channel);
    case 4: return FormatTimeLeft(item.TimeLeft);
    case 5: return item.Reason;
    default: return QString();
    }
}

// Returns -1, 0 or 1 for two record numbers, not view rows. Dates and time left are compared as
// numbers, because their formatted text would not sort by time. A number out of range counts as
// equal.
int TfAdminPanel::VSTBansListCompareNodes(int index1, int index2, int column) const
{
    if (index1 < 0 || index2 < 0 || index1 >= int(RestrictionItems.size()) || index2 >= int(RestrictionItems.size()))
        return 0;
    const sAdminRestrictionItem& a = RestrictionItems[size_t(index1)];
    const sAdminRestrictionItem& b = RestrictionItems[size_t(index2)];
    // A value that is not a number goes before every number, so the order stays one order.
    auto numbers = [](double x, double y) {
        // NaN compares false with everything and would otherwise count as equal to both 1 and 2,
        // although 1 is less than 2. std::stable_sort requires a consistent order, so NaN is given
        // a place of its own: equal to NaN, below the rest.
        if (std::isnan(x) || std::isnan(y))
            return std::isnan(x) == std::isnan(y) ? 0 : (std::isnan(x) ? -1 : 1);
        return x > y ? 1 : (x < y ? -1 : 0);
    };
    switch (column) {
    case 0: return numbers(a.Date, b.Date);
    case 4: return numbers(a.TimeLeft, b.TimeLeft);
    case 1:
    case 2:
    case 3:
    case 5: {
        // Both texts are lowered first, so names that differ only in case compare as equal, and
        // the locale decides the order of accented letters.
        const int c = QString::localeAwareCompare(RestrictionColumnText(a, column).toLower(),
                                                  RestrictionColumnText(b, column).toLower());
        return c > 0 ? 1 : (c < 0 ? -1 : 0);
    }
    default: return 0;
    }
}

// Rebuilds the visible rows from the records, the search text and the sort settings. The selection
// is lost in the process, but the scroll position is kept.
void TfAdminPanel::FillRestrictionsList()
{
    const int scroll = VSTBansList->verticalScrollBar() ? VSTBansList->verticalScrollBar()->value() : 0;
    const QString filter = eBansListFastSearch->text().toLower();
    std::vector<int> rows;
    rows.reserve(RestrictionItems.size());
    for (int i = 0; i < int(RestrictionItems.size()); ++i) {
        // An empty filter shows all records. Otherwise the columns are searched as displayed and
        // the loop stops at the first match, so formatted dates and area names can be searched
        // too.
        bool shown = filter.isEmpty();
        for (int c = 0; c < 6 && !shown; ++c)
            shown = RestrictionColumnText(RestrictionItems[size_t(i)], c).toLower().contains(filter);
        if (shown)
            rows.push_back(i);
    }
    const int column = RestrictionSortColumn;
    const bool ascending = RestrictionSortAscending;
    // The rows start in reply order and the sort is stable, so records that compare equal stay in
    // that order, in either direction.
    std::stable_sort(rows.begin(), rows.end(), [this, column, ascending](int a, int b) {
        const int c = VSTBansListCompareNodes(a, b, column);
        // Descending tests c > 0 rather than negating the ascending test. The negation would be
        // true for equal records, which breaks the strict order the sort requires.
        return ascending ? c < 0 : c > 0;
    });
    BansModel->SetRows(std::move(rows));
    VSTBansList->header()->setSortIndicator(RestrictionSortColumn,
                                            RestrictionSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    // Resetting the model can move the scroll bar, so the old value is put back after the new rows
    // are in. A value beyond a now shorter list is limited by the scroll bar itself.
    VSTBansList->verticalScrollBar()->setValue(scroll);
    // A model reset clears the selection without emitting selectionChanged, so VSTBansListChange
    // does not run and the button has to be disabled here.
    btDeleteRestriction->setEnabled(false);
}

// A new column starts ascending, and a click on the current one reverses it. Only the rows already
// shown are sorted again, so the filter is not applied afresh.
void TfAdminPanel::VSTBansListHeaderClick(int column)
{
    if (column != RestrictionSortColumn) {
        RestrictionSortColumn = column;
        RestrictionSortAscending = true;
    } else {
        RestrictionSortAscending = !RestrictionSortAscending;
    }
    // Sorting keeps the selection's records: the rows move, the selection follows them.
    const QList<int> selected = SelectedRestrictions();
    std::vector<int> rows = BansModel->Rows;
    const int c = RestrictionSortColumn;
    const bool ascending = RestrictionSortAscending;
    // The sort starts from the order on screen, so rows with equal values keep it: sorting by date
    // and then by moderator leaves each moderator's records in date order. A later refill starts
    // from the reply order instead.
    std::stable_sort(rows.begin(), rows.end(), [this, c, ascending](int a, int b) {
        const int r = VSTBansListCompareNodes(a, b, c);
        return ascending ? r < 0 : r > 0;
    });
    BansModel->SetRows(std::move(rows));
    VSTBansList->header()->setSortIndicator(c, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    // SetRows dropped the selection, so each record is looked up at its new row and selected
    // again. The Select flag adds to the selection, which keeps the records restored before it.
    for (int record : selected) {
        const auto it = std::find(BansModel->Rows.begin(), BansModel->Rows.end(), record);
        if (it != BansModel->Rows.end())
            VSTBansList->selectionModel()->select(BansModel->index(int(it - BansModel->Rows.begin()), 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// Returns record numbers, valid only until the records are loaded again. An entry is -1 when the
// model has no record for a row, hence the range checks in the methods that use it. The order is
// that of selectedRows, which need not be the order on screen.
QList<int> TfAdminPanel::SelectedRestrictions() const
{
    QList<int> out;
    if (!VSTBansList->selectionModel())
        return out;
    QModelIndexList rows = VSTBansList->selectionModel()->selectedRows();
    for (const QModelIndex& row : rows)
        out << BansModel->RecordAt(row.row());
    return out;
}

void TfAdminPanel::VSTBansListChange()
{
    btDeleteRestriction->setEnabled(VSTBansList->selectionModel()->hasSelection());
}

// Each change of the text moves the start of the wait forward, so a long word typed quickly causes
// one refill and not one for each letter.
void TfAdminPanel::eBansListFastSearchChange()
{
    RestrictionsSearchTick = GetTickCount();
    tmBansListFastSearch->start();
}

void TfAdminPanel::tmBansListFastSearchTimer()
{
    // Waits until more than 500 ms have passed since the last change. The unsigned 32-bit
    // difference stays right when the tick counter wraps: from 0xFFFFFF00 to 0x00000100 it gives
    // 512.
    if (quint32(GetTickCount() - RestrictionsSearchTick) <= 500)
        return;
    if (eBansListFastSearch->text() != RestrictionsFilterText)
        FillRestrictionsList();
    RestrictionsFilterText = eBansListFastSearch->text();
    // Stops the polling until the next change of the search text starts it again.
    tmBansListFastSearch->stop();
}

// Copies the first selected record only, as the text shown in the cell. With no selection the
// clipboard is left alone.
void TfAdminPanel::CopyRestrictionColumn(int column)
{
    const QList<int> selected = SelectedRestrictions();
    if (selected.isEmpty() || selected.first() < 0 || selected.first() >= int(RestrictionItems.size()))
        return;
    QApplication::clipboard()->setText(RestrictionColumnText(RestrictionItems[size_t(selected.first())], column));
}

void TfAdminPanel::nDelClick()
{
    const QList<int> selected = SelectedRestrictions();
    if (selected.isEmpty())
        return;
    QString comment;
    // One comment is asked for and used for all the selected records. If the box is not confirmed,
    // nothing is sent.
    if (!fInputBox.Get() ||
        !fInputBox->Execute(LangString(QStringLiteral("Administration"), 2), comment, this, QString(), false))
        return;
    for (int record : selected) {
        if (record < 0 || record >= int(RestrictionItems.size()))
            continue;
        // The packet holds the byte 2, the record's Id and the comment. The server is given the Id
        // because record numbers are just positions in the last reply. Each record gets a packet
        // of its own.
        QByteArray p = ByteToBin(2);
        AppendInt(p, RestrictionItems[size_t(record)].Id);
        p += PackStringW8(comment);
        if (links_)
            ServerLinkOf(*links_).SendPacket(230, p);
    }
    // The rows are not removed here; the list requested now shows what the server has kept.
    RequestTabData(tabRestrictions);
}

// Opens the dialog in the state Prepare gives it. Unlike miEditBanClick, it sets neither
// ReplaceMode nor ReplaceId.
void TfAdminPanel::btAddRestrictionClick()
{
    if (!fAddRestriction.Get())
        return;
    fAddRestriction->Prepare();
    fAddRestriction->show();
}

// Opens the same dialog filled from the first selected record. Prepare has to run before the
// fields are set, and ReplaceId carries the Id of the record being replaced.
void TfAdminPanel::miEditBanClick()
{
    const QList<int> selected = SelectedRestrictions();
    if (selected.isEmpty() || !fAddRestriction.Get())
        return;
    const int record = selected.first();
    if (record < 0 || record >= int(RestrictionItems.size()))
        return;
    const sAdminRestrictionItem& item = RestrictionItems[size_t(record)];
    TfAddRestriction& d = *fAddRestriction;
    d.Prepare();
    d.btReplace->setVisible(true);
    d.ReplaceMode = true;
    d.ReplaceId = item.Id;
    if (!item.UserName.isEmpty()) {
        d.cbObject->setCurrentIndex(0);
        // The layout is updated after each change of the object kind and before the fields of that
        // kind are filled.
        d.UpdateLayout();
        d.SetUserName(item.UserName);
        d.cbIdentificatorUserName->setChecked(item.ObjectFlags & 0x01);
        d.cbIdentificatorUserIP->setChecked(item.ObjectFlags & 0x02);
        d.cbIdentificatorUserHardwareID->setChecked(item.ObjectFlags & 0x08);
    } else if (item.ObjectFlags & 0x04) {
        d.cbObject->setCurrentIndex(1);
        d.UpdateLayout();
        d.eIP->setText(BinToIPv4(item.Address));
    } else if (item.ObjectFlags & 0x20) {
        d.cbObject->setCurrentIndex(2);
        d.UpdateLayout();
        // The range is held as eight bytes, the first address in bytes 0 to 3 and the last in
        // bytes 4 to 7.
        d.leIPRangeFrom->setText(BinToIPv4(item.Range.left(4)));
        d.leIPRangeTo->setText(BinToIPv4(item.Range.mid(4, 4)));
    } else if (item.ObjectFlags & 0x10) {
        d.cbObject->setCurrentIndex(3);
        d.UpdateLayout();
        d.eHardwareID_32->setText(QString::fromLatin1(BinToHex16(item.HardwareId)));
    }
    // Groups the area codes into the dialog's kinds: 0 and 1 give kind 0, 2 to 4 kind 1, and 5
    // kind 2. Higher codes give -1, and the area controls then stay as Prepare left them.
    const int kind = item.AreaCode <= 1 ? 0 : (item.AreaCode <= 4 ? 1 : (item.AreaCode == 5 ? 2 : -1));
    // The combo box position is looked up in AreaKinds, since a kind's number need not be its
    // position and a kind may not be offered at all.
    const int position = kind < 0 ? -1 : d.AreaKinds.indexOf(kind);
    if (position >= 0) {
        d.cbSphere->setCurrentIndex(position);
        d.UpdateLayout();
        // The radio number for each area code, counted from 1 within its kind: code 3 belongs to
        // kind 1 and takes its second radio. The index stays within the table because a position
        // that was found implies a code of at most 5.
        static const int radio[] = {1, 2, 1, 2, 3, 1};
        d.CheckAreaRadio(radio[item.AreaCode]);
        if (kind == 1) {
            if (!item.Channel.isEmpty()) {
                int i = d.cbChannels->findText(item.Channel, Qt::MatchExactly | Qt::MatchCaseSensitive);
                // The record's channel may not be in the list, so it is added; otherwise the
                // dialog would open with a different channel from the one restricted.
                if (i < 0) {
                    d.cbChannels->addItem(item.Channel);
                    i = d.cbChannels->count() - 1;
                }
                d.cbChannels->setCurrentIndex(i);
            } else {
                // An empty channel selects entry 0. FormatRestrictionArea likewise has a separate
                // text for a record without a channel.
                d.cbChannels->setCurrentIndex(0);
            }
        }
    }
    // The fields receive the time still left, not the length first given, so a record near its end
    // opens with a short duration.
    SetSpinEditsFromDuration(d.seDays, d.seHours, d.seMins, item.TimeLeft);
    d.cbeReason->setEditText(item.Reason);
    // Run once more after all fields are set, so that layout and buttons match the final values
    // when the dialog is shown.
    d.UpdateLayout();
    d.UpdateButtons();
    d.show();
}

void TfAdminPanel::SizeRestrictionColumns()
{
    if (!VSTBansList)
        return;
    const int w = VSTBansList->width();
    const double c = 140 * PanelScale();
    // The first two columns get 140 scaled pixels each, but at most a sixth of the width. At scale
    // 1, a width of 1200 gives 140, while 780 gives 130.
    const int first = c > w / 6 ? w / 6 : int(c);
    QHeaderView* header = VSTBansList->header();
    header->resizeSection(0, first);
    header->resizeSection(1, first);
    // A quarter of what the first two columns leave goes to each of columns 2 to 4: at width 1200
    // that is (1200 - 280) / 4 = 230. Column 5 keeps the width it has.
    const int rest = (w - header->sectionSize(0) - header->sectionSize(1)) / 4;
    for (int column = 2; column <= 4; ++column)
        header->resizeSection(column, rest);
}

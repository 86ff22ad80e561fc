#include "client/chat/TfChannels.h"
#include "client/parts/MainForm.h"
#include "client/foundation/dialogs/ViewLines.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

#include "client/accounts/hvAccounts.h"
#include "client/chat/TfNewChannel.h"
#include "client/foundation/dialogs/DialogButtons.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/chat/TfChangeTopic.h"
#include "client/parts/AccountPanels.h"
#include "client/parts/ChatLines.h"
#include "client/foundation/text/WindowPlacement.h"
#include "client/parts/FormFacts.h"
#include "client/parts/ServerLink.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/language/LangString.h"
#include "platform/TickCount.h"
#include "platform/PlainText.h"

// Built on first use while the main form stands, and gone before it: it works for that form.
FORM_GLOBAL_OF_MAIN_FORM(TfChannels, fChannels);

namespace {

// The body of the last channel list from its count field on; the search re-reads it.
QByteArray ChannelListRaw;
// The search text the list reflects.
QString ChannelListFilter;
// When the search box last changed.
uint32_t ChannelListEditTick = 0;

QString noTopicText() { return LangString(QStringLiteral("Topic"), 2); }

int ansiCompareText(const QString& a, const QString& b)
{
    const int c = QString::localeAwareCompare(a.toLower(), b.toLower());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

int CompareChannelNodes(const sChannelListNode& a, const sChannelListNode& b, int column)
{
    const int byName = ansiCompareText(b.Name, a.Name);
    switch (column) {
    case 1: {
        const int c = a.Users < b.Users ? -1 : (a.Users > b.Users ? 1 : 0);
        return c != 0 ? c : byName;
    }
    case 2: {
        const int c = ansiCompareText(b.Topic, a.Topic);
        return c != 0 ? c : byName;
    }
    default: return byName;
    }
}

// Draws the list's horizontal and vertical grid lines, and shows a cell's whole text as its hint
// only when the cell is too narrow for it.
class ChannelCellDelegate : public GridLineDelegate {
public:
    using GridLineDelegate::GridLineDelegate;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return GridLineDelegate::helpEvent(event, view, option, index);
        const QString text = index.data(Qt::DisplayRole).toString();
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        // The text's room: the cell less the style's text margins on both sides.
        const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        if (text.isEmpty() || cell.fontMetrics.horizontalAdvance(text) + 2 * margin <= option.rect.width()) {
            QToolTip::hideText();
            return true;
        }
        QToolTip::showText(event->globalPos(), PlainHint(text), view->viewport(), option.rect);
        return true;
    }
};

// The rows of the list in their shown order.
class ChannelListModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    std::vector<sChannelListNode> nodes;

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(nodes.size()); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(nodes.size()))
            return QVariant();
        const sChannelListNode& n = nodes[size_t(index.row())];
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
            QString text;
            switch (index.column()) {
            case 0: text = n.Name; break;
            case 1: text = QString::number(n.Users); break;
            default: text = n.Topic; break;
            }
            return role == Qt::ToolTipRole ? PlainHint(text) : text;
        }
        if (role == Qt::TextAlignmentRole && index.column() == 1)
            return int(Qt::AlignCenter);
        return QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QVariant();
        return LangString(QStringLiteral("ChannelsList"), 6 + section);
    }
    void reset(std::vector<sChannelListNode> rows)
    {
        beginResetModel();
        nodes = std::move(rows);
        endResetModel();
    }
    void removeAt(int row)
    {
        beginRemoveRows(QModelIndex(), row, row);
        nodes.erase(nodes.begin() + row);
        endRemoveRows();
    }
};

TfChannels::TfChannels(hvLinks* links, QWidget* parent) : QWidget(parent), links_(links)
{
    setObjectName(QStringLiteral("fChannels"));
    setWindowFlag(Qt::Window);
    setMinimumSize(375, 180);
    resize(520, 360);

    btCreateChannel = new QPushButton(this);
    btCreateChannel->setObjectName(QStringLiteral("btCreateChannel"));
    btJoinToChannel = new QPushButton(this);
    btJoinToChannel->setObjectName(QStringLiteral("btJoinToChannel"));
    eFastSearch = new QLineEdit(this);
    eFastSearch->setObjectName(QStringLiteral("eFastSearch"));
    auto* top = new QHBoxLayout();
    top->addWidget(btCreateChannel);
    top->addWidget(btJoinToChannel);
    top->addWidget(eFastSearch, 1);

    model = new ChannelListModel(this);
    VSTChannelsList = new QTreeView(this);
    VSTChannelsList->setObjectName(QStringLiteral("VSTChannelsList"));
    VSTChannelsList->setModel(model);
    VSTChannelsList->setItemDelegate(new ChannelCellDelegate(VSTChannelsList));
    VSTChannelsList->setRootIsDecorated(false);
    VSTChannelsList->setSelectionBehavior(QAbstractItemView::SelectRows);
    VSTChannelsList->setSelectionMode(QAbstractItemView::SingleSelection);
    VSTChannelsList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VSTChannelsList->setContextMenuPolicy(Qt::CustomContextMenu);
    VSTChannelsList->viewport()->installEventFilter(this);
    VSTChannelsList->installEventFilter(this);
    QHeaderView* header = VSTChannelsList->header();
    QFont headerFont = header->font();
    headerFont.setPointSize(8);
    header->setFont(headerFont);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setStretchLastSection(true);
    const double scale = links_ ? FormFactsOf(*links_).ScreenScale : 1.0;
    header->resizeSection(0, int(100 * scale));
    header->resizeSection(1, int(100 * scale));
    header->resizeSection(2, 260);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(VSTChannelsList, 1);

    stWait = new QLabel(this);
    stWait->setTextFormat(Qt::PlainText);
    stWait->setObjectName(QStringLiteral("stWait"));
    stWait->hide();

    tmFastSearch = new QTimer(this);
    tmFastSearch->setInterval(20);

    pmChannel = new QMenu(this);
    nCopyChanname = pmChannel->addAction(QString());
    nSeparator1 = pmChannel->addSeparator();
    nChangeTopic = pmChannel->addAction(QString());
    nSeparator2 = pmChannel->addSeparator();
    nCloseChannel = pmChannel->addAction(QString());

    connect(btCreateChannel, &QPushButton::clicked, this, [this] { btCreateChannelClick(); });
    connect(btJoinToChannel, &QPushButton::clicked, this, [this] { btJoinToChannelClick(); });
    connect(eFastSearch, &QLineEdit::textChanged, this, [this] { eFastSearchChange(); });
    connect(tmFastSearch, &QTimer::timeout, this, [this] { tmFastSearchTimer(); });
    connect(header, &QHeaderView::sectionClicked, this, [this](int c) { VSTChannelsListHeaderClick(c); });
    connect(VSTChannelsList, &QTreeView::doubleClicked, this, [this] { VSTChannelsListDblClick(); });
    connect(VSTChannelsList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        pmChannelPopup();
        pmChannel->popup(VSTChannelsList->viewport()->mapToGlobal(at));
    });
    connect(nCopyChanname, &QAction::triggered, this, [this] { nCopyChannameClick(); });
    connect(nChangeTopic, &QAction::triggered, this, [this] { nChangeTopicClick(); });
    connect(nCloseChannel, &QAction::triggered, this, [this] { nCloseChannelClick(); });
    nCopyChanname->setObjectName(QStringLiteral("nCopyChanname"));
    nChangeTopic->setObjectName(QStringLiteral("nChangeTopic"));
    nCloseChannel->setObjectName(QStringLiteral("nCloseChannel"));
    ApplyLanguage();
}

TfChannels::~TfChannels()
{
    if (fChannels == this)
        fChannels = nullptr;
}

void TfChannels::ApplyLanguage()
{
    auto lang = [](const char* section, int i) { return LangString(QString::fromLatin1(section), i); };
    setWindowTitle(lang("ChannelsList", 0));
    btCreateChannel->setText(lang("ChannelsList", 9));
    btJoinToChannel->setText(lang("ChannelsList", 10));
    nCopyChanname->setText(lang("ChannelsList", 12));
    nChangeTopic->setText(lang("ChannelsList", 13));
    nCloseChannel->setText(lang("ChannelsList", 14));
    eFastSearch->setPlaceholderText(lang("Buttons", 47));
    stWait->setText(lang("System", 2));
    stWait->adjustSize();
    model->headerDataChanged(Qt::Horizontal, 0, 2);
}

const std::vector<sChannelListNode>& TfChannels::Nodes() const { return model->nodes; }

int TfChannels::SelectedIndex() const
{
    const QModelIndexList rows = VSTChannelsList->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TfChannels::SelectRow(int row)
{
    if (row < 0 || row >= int(model->nodes.size())) {
        VSTChannelsList->clearSelection();
        return;
    }
    VSTChannelsList->setCurrentIndex(model->index(row, 0));
    VSTChannelsList->selectionModel()->select(model->index(row, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TfChannels::AddChannelNode(const QString& name, const QString& topic, qint32 users)
{
    std::vector<sChannelListNode> rows = model->nodes;
    rows.push_back(sChannelListNode{name, users, topic});
    model->reset(std::move(rows));
}

void TfChannels::fillFrom(const QByteArray& raw, const QString& search)
{
    hvDataGet data;
    data.SetData(raw);
    const int count = data.ReadWord();
    const QString noTopic = noTopicText();
    std::vector<sChannelListNode> rows;
    // The count is a 16-bit field, so the rows are bounded; the reader stops at the body's end.
    rows.reserve(size_t(qMin(count, raw.size() / 4 + 1)));
    for (int i = 0; i < count && data.Remaining() > 0; ++i) {
        sChannelListNode n;
        n.Name = data.ReadStringW8();
        n.Users = data.ReadWord();
        n.Topic = data.ReadStringW8();
        if (n.Topic.isEmpty())
            n.Topic = noTopic;
        if (!search.isEmpty() && !n.Name.toLower().contains(search) && !n.Topic.toLower().contains(search) &&
            !QString::number(n.Users).contains(search))
            continue;
        rows.push_back(std::move(n));
    }
    // Filled and sorted in one go: the view sees one reset.
    showSorted(std::move(rows));
}

void TfChannels::showSorted(std::vector<sChannelListNode> rows)
{
    const int column = sortColumn;
    const bool descending = sortDescending;
    std::stable_sort(rows.begin(), rows.end(), [column, descending](const sChannelListNode& a, const sChannelListNode& b) {
        const int c = CompareChannelNodes(a, b, column);
        return descending ? c > 0 : c < 0;
    });
    model->reset(std::move(rows));
}

void TfChannels::LoadChannelList(hvDataGet& data)
{
    stWait->show();
    stWait->raise();
    ChannelListFilter.clear();
    eFastSearch->blockSignals(true);
    eFastSearch->clear();
    eFastSearch->blockSignals(false);
    tmFastSearch->stop();
    ChannelListRaw = data.GetRest();
    sortColumn = 1;
    sortDescending = true;
    VSTChannelsList->header()->setSortIndicator(1, Qt::DescendingOrder);
    fillFrom(ChannelListRaw, QString());
    stWait->hide();
}

void TfChannels::ApplyFastSearch(const QString& text)
{
    fillFrom(ChannelListRaw, text.toLower());
}

void TfChannels::sortTree()
{
    showSorted(model->nodes);
    VSTChannelsList->header()->setSortIndicator(sortColumn, sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TfChannels::VSTChannelsListHeaderClick(int column)
{
    if (column != sortColumn) {
        sortColumn = column;
        sortDescending = true;
    } else {
        sortDescending = !sortDescending;
    }
    sortTree();
}

void TfChannels::eFastSearchChange()
{
    ChannelListEditTick = GetTickCount();
    tmFastSearch->start();
}

void TfChannels::tmFastSearchTimer()
{
    if (uint32_t(GetTickCount() - ChannelListEditTick) <= 500)
        return;
    const QString text = eFastSearch->text();
    if (text != ChannelListFilter)
        ApplyFastSearch(text);
    ChannelListFilter = text;
    tmFastSearch->stop();
}

void TfChannels::VSTChannelsListDblClick()
{
    const int row = SelectedIndex();
    if (row < 0 || model->nodes[size_t(row)].Name.isEmpty())
        return;
    const QString name = model->nodes[size_t(row)].Name;
    if (links_)
        ChatLinesOf(*links_).JoinChannelByName(name);
    close();
}

// The channel dialog asking for a name, set up to join one (no visibility or invitation boxes) or
// to create one; the name typed, trimmed, or none when there is no dialog or nothing was typed.
QString TfChannels::AskChannelName(bool create)
{
    TfNewChannel* d = fNewChannel;
    if (!d)
        return QString();
    d->setWindowTitle(LangString(QStringLiteral("ChannelsList"), create ? 5 : 11));
    d->cbChannelVisible->setVisible(create);
    d->cbChannelInviteOnly->setVisible(create);
    const int top = create ? d->cbChannelInviteOnly->y() + d->cbChannelInviteOnly->height() + d->eChanName->y()
                           : d->cbChannelVisible->y();
    d->PlaceButtonsAt(top);
    AdoptCaller(d, this);
    d->exec();
    return TrimBlanksAndControls(d->eChanName->text());
}

void TfChannels::btJoinToChannelClick()
{
    const QString name = AskChannelName(false);
    if (name.isEmpty())
        return;
    if (links_)
        ChatLinesOf(*links_).JoinChannelByName(name);
    close();
}

void TfChannels::btCreateChannelClick()
{
    const QString name = AskChannelName(true);
    if (name.isEmpty())
        return;
    if (links_)
        ChatLinesOf(*links_).JoinChannel(name, fNewChannel->cbChannelVisible->isChecked(), fNewChannel->cbChannelInviteOnly->isChecked());
    close();
}

void TfChannels::pmChannelPopup()
{
    const int row = SelectedIndex();
    const bool selected = row >= 0;
    for (QAction* a : pmChannel->actions())
        a->setVisible(selected);
    if (selected && !Accounts.CanManageChannel(model->nodes[size_t(row)].Name)) {
        nChangeTopic->setVisible(false);
        nCloseChannel->setVisible(false);
    }
}

void TfChannels::nCopyChannameClick()
{
    const int row = SelectedIndex();
    if (row < 0)
        return;
    QApplication::clipboard()->setText(model->nodes[size_t(row)].Name);
}

void TfChannels::nCloseChannelClick()
{
    const int row = SelectedIndex();
    if (row < 0)
        return;
    if (ShowMessageBox(LangString(QStringLiteral("Administration"), 36), mbIconNone, mbButtonsYesNo) != mbResultYes)
        return;
    QByteArray payload = ByteToBin(2);
    payload += PackStringW8(model->nodes[size_t(row)].Name);
    if (links_)
        ServerLinkOf(*links_).SendPacket(227, payload);
    // The row goes at once; a channel the server keeps comes back with the next list.
    model->removeAt(row);
}

void TfChannels::nChangeTopicClick()
{
    const int row = SelectedIndex();
    if (row < 0 || !fChangeTopic.Get())
        return;
    const QString name = model->nodes[size_t(row)].Name;
    QString topic = model->nodes[size_t(row)].Topic;
    const QString noTopic = noTopicText();
    if (topic == noTopic)
        topic.clear();
    QString newTopic;
    if (!fChangeTopic->Execute(topic, this, newTopic))
        return;
    if (links_)
        AccountPanelsOf(*links_).SendChannelTopic(newTopic, name);
    // The row may have moved while the dialog was open only through this window, so it is found
    // again by name.
    for (size_t i = 0; i < model->nodes.size(); ++i)
        if (model->nodes[i].Name == name) {
            model->nodes[i].Topic = newTopic.isEmpty() ? noTopic : newTopic;
            emit model->dataChanged(model->index(int(i), 2), model->index(int(i), 2));
            break;
        }
}

void TfChannels::centreWait()
{
    stWait->adjustSize();
    stWait->move(width() / 2 - stWait->width() / 2, height() / 2 - stWait->height() / 2);
}

void TfChannels::placeWithinScreen()
{
    QWidget* owner = links_ ? &FormWindowOf(*links_) : nullptr;
    QScreen* screen = owner ? owner->screen() : this->screen();
    if (!screen)
        return;
    const TRect area = RectFromQRect(screen->availableGeometry());
    // The frame is known once the window was shown; the first time the client area stands for it.
    const QRect frame = frameGeometry();
    TRect r = RectFromQRect(frame);
    // The first showing centres the window on the screen; later ones keep where the user left it.
    if (!placedOnce) {
        r = CentreRect(area, r);
        placedOnce = true;
    }
    FitRectIntoArea(r, area);
    if (r.Width() != frame.width() || r.Height() != frame.height())
        resize(std::max(minimumWidth(), width() + r.Width() - frame.width()),
               std::max(minimumHeight(), height() + r.Height() - frame.height()));
    move(r.Left, r.Top);
}

void TfChannels::showEvent(QShowEvent* event)
{
    placeWithinScreen();
    QWidget::showEvent(event);
    centreWait();
    VSTChannelsList->setFocus();
}

void TfChannels::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    centreWait();
}

void TfChannels::closeEvent(QCloseEvent* event)
{
    model->reset({});
    ChannelListRaw.clear();
    ChannelListFilter.clear();
    eFastSearch->blockSignals(true);
    eFastSearch->clear();
    eFastSearch->blockSignals(false);
    tmFastSearch->stop();
    QWidget::closeEvent(event);
}

void TfChannels::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TfChannels::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == VSTChannelsList && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            VSTChannelsListDblClick();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    if (watched == VSTChannelsList->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex at = VSTChannelsList->indexAt(mouse->position().toPoint());
        if (!at.isValid()) {
            VSTChannelsList->clearSelection();
            return false;
        }
        // A right press selects the row under the mouse before the menu opens.
        if (mouse->button() == Qt::RightButton)
            SelectRow(at.row());
    }
    if (watched == VSTChannelsList->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!VSTChannelsList->indexAt(mouse->position().toPoint()).isValid())
            return true;   // a double-click on an empty area joins nothing
    }
    return QWidget::eventFilter(watched, event);
}

// The account activation page: open and processed registration requests, acted on with packet
// 220 and reloaded after every action, and the activation settings with their exception list.
#include "client/admin/TfAdminPanel.h"


#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

#include "client/admin/ActivationRequests.h"
#include "client/admin/TfProcessAccountActivation.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/dialogs/TfInputBox.h"
#include "client/parts/FormFacts.h"
#include "client/parts/ServerLink.h"
#include "client/shell/MainSettingsAccess.h"
#include "client/shell/Sounds.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/language/LangString.h"
#include "client/shell/hvGraphics.h"

namespace {

// Both request lists come from here, so they behave alike. Qt's own sorting stays off: a header
// click only reports its column, and FillActivationList decides the order of the rows.
QTreeWidget* ActivationList(QWidget* parent, const char* name, int columns)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setColumnCount(columns);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With this policy a right click raises customContextMenuRequested, the signal
    // BuildActivationPage uses to prepare and open the menus.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // sectionClicked is emitted only for clickable sections, and sorting by column hangs on that
    // signal.
    list->header()->setSectionsClickable(true);
    return list;
}

// The group of the picked request's details, titled with its name. An empty title takes no line,
// so the group's height hints always hold the title's line: a pick must not resize the page.
class RequestDetailsBox final : public QGroupBox {
public:
    using QGroupBox::QGroupBox;
    QSize minimumSizeHint() const override { return withTitleLine(QGroupBox::minimumSizeHint()); }
    QSize sizeHint() const override { return withTitleLine(QGroupBox::sizeHint()); }

private:
    // Adds the height a title line would take to a hint computed without one. It measures the top
    // of the contents area twice with the current style, first as the box is and then with a
    // title, and adds the difference. If the style gives 4 without and 20 with a title, the hint
    // grows by 16.
    QSize withTitleLine(QSize size) const
    {
        // A box that has a title already counts that line in the base hint; adding it again would
        // make the box grow on a pick.
        if (!title().isEmpty())
            return size;
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        const int without = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, this).top();
        // One letter is enough, since only the height of the line matters. The option was filled
        // from an empty title, so both the text and the label flag have to be put in by hand.
        option.text = QStringLiteral("W");
        option.subControls |= QStyle::SC_GroupBoxLabel;
        const int with = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, this).top();
        // The clamp keeps the hint from shrinking under a style that places the contents no lower
        // when there is a title.
        size.setHeight(size.height() + std::max(0, with - without));
        return size;
    }
};

// The button starts without a caption and belongs to its parent. The layout only places it, and
// the caller connects the click.
QPushButton* ActivationButton(QWidget* parent, QLayout* layout, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    layout->addWidget(button);
    return button;
}

// Adds a caption and a read-only memo below it, in that order, and returns the memo alone. The
// caption can afterwards be reached only through its object name.
QPlainTextEdit* ActivationMemo(QWidget* parent, QVBoxLayout* layout, const char* label, const char* name)
{
    auto* caption = new QLabel(parent);
    // Plain text keeps a caption with markup characters from being drawn as rich text.
    caption->setTextFormat(Qt::PlainText);
    caption->setObjectName(QString::fromLatin1(label));
    layout->addWidget(caption);
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(QString::fromLatin1(name));
    memo->setReadOnly(true);
    layout->addWidget(memo);
    return memo;
}

// Builds the cells of one row, and the order is a contract: 0 time, 1 name, 2 address, then for
// processed requests 3 hardware ID, 4 message, 5 moderator, 6 status. ActivationNames reads column
// 1 and the copy actions read columns 1 to 3, so a new column must not shift these.
QStringList ActivationRowTexts(const sActivationListClient& r, bool processed)
{
    QStringList texts{ActivationTimeText(r.time), r.name, BinToIPv4(r.address)};
    if (processed) {
        texts << r.hardwareId << r.message << r.moderator;
        // Only states 1 and 2 have a status text. Any other processed state gives six texts
        // instead of seven, so a sort by column 6 can meet a row that has no text there.
        if (r.state == 1 || r.state == 2)
            texts << ActivationStatusText(r, LangString(QStringLiteral("Administration"), 87),
                                          LangString(QStringLiteral("Administration"), 88));
    }
    return texts;
}

}  // namespace

// Creates the widgets of the three tabs first and connects them at the end, when every pointer the
// handlers use is set. It has to run before LoadActivation and the other activation methods, which
// use these widgets without checking them.
void TfAdminPanel::BuildActivationPage()
{
    auto* pageLayout = new QVBoxLayout(tsActivation);
    pcActivation = new QTabWidget(tsActivation);
    pcActivation->setObjectName(QStringLiteral("pcActivation"));
    pageLayout->addWidget(pcActivation);
    tsActivationNewItems = new QWidget();
    tsActivationNewItems->setObjectName(QStringLiteral("tsActivationNewItems"));
    tsActivationOldItems = new QWidget();
    tsActivationOldItems->setObjectName(QStringLiteral("tsActivationOldItems"));
    tsActivationOptions = new QWidget();
    tsActivationOptions->setObjectName(QStringLiteral("tsActivationOptions"));
    // The sheets are created without a parent and become owned by the tab widget in addTab. The
    // event filter lets the panel see their events before they do.
    for (QWidget* sheet : {tsActivationNewItems, tsActivationOldItems, tsActivationOptions}) {
        pcActivation->addTab(sheet, QString());
        sheet->installEventFilter(this);
    }

    // Open requests with the details of the selected one.
    auto* newLayout = new QHBoxLayout(tsActivationNewItems);
    auto* left = new QVBoxLayout();
    lvActUsers = ActivationList(tsActivationNewItems, "lvActUsers", 3);
    left->addWidget(lvActUsers, 1);
    auto* buttons = new QHBoxLayout();
    btActivate = ActivationButton(tsActivationNewItems, buttons, "btActivate");
    btDisactivate = ActivationButton(tsActivationNewItems, buttons, "btDisactivate");
    btActivateAll = ActivationButton(tsActivationNewItems, buttons, "btActivateAll");
    btDisactivateAll = ActivationButton(tsActivationNewItems, buttons, "btDisactivateAll");
    left->addLayout(buttons);
    // The list side and the details group both get stretch 1, so they share the width of the row
    // equally.
    newLayout->addLayout(left, 1);
    gbCurrentActUser = new RequestDetailsBox(tsActivationNewItems);
    gbCurrentActUser->setObjectName(QStringLiteral("gbCurrentActUser"));
    auto* details = new QVBoxLayout(gbCurrentActUser);
    auto* hidLabel = new QLabel(gbCurrentActUser);
    hidLabel->setTextFormat(Qt::PlainText);
    hidLabel->setObjectName(QStringLiteral("leCurrentActUserHardwareID_label"));
    details->addWidget(hidLabel);
    leCurrentActUserHardwareID = new QLineEdit(gbCurrentActUser);
    leCurrentActUserHardwareID->setObjectName(QStringLiteral("leCurrentActUserHardwareID"));
    leCurrentActUserHardwareID->setReadOnly(true);
    details->addWidget(leCurrentActUserHardwareID);
    mCurrentActUserIPRegistered = ActivationMemo(gbCurrentActUser, details, "lbSameIP", "mCurrentActUserIPRegistered");
    mCurrentActUserHardwareIDRegistered =
        ActivationMemo(gbCurrentActUser, details, "lbSameHID", "mCurrentActUserHardwareIDRegistered");
    mCurrentActUserWarningIP = ActivationMemo(gbCurrentActUser, details, "lbIPinBansList", "mCurrentActUserWarningIP");
    mCurrentActUserMessage =
        ActivationMemo(gbCurrentActUser, details, "lbCurrentActUserMessage", "mCurrentActUserMessage");
    // The details follow the pick (a title that comes and goes, a long name); the page's layout
    // must not: the group's width is its share of the row, and its height counts the title's line
    // whether a request is picked or not.
    gbCurrentActUser->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    newLayout->addWidget(gbCurrentActUser, 1);

    pmActUsers = new QMenu(this);
    pmActUsers->setObjectName(QStringLiteral("pmActUsers"));
    miActivate = pmActUsers->addAction(QString());
    miActivate->setObjectName(QStringLiteral("miActivate"));
    miDisactivate = pmActUsers->addAction(QString());
    miDisactivate->setObjectName(QStringLiteral("miDisactivate"));
    miActUsersCopy = pmActUsers->addMenu(QString());
    miActUsersCopy->setObjectName(QStringLiteral("miActUsersCopy"));
    QAction* copyName = miActUsersCopy->addAction(QString());
    copyName->setObjectName(QStringLiteral("miActUsersCopyName"));
    QAction* copyIP = miActUsersCopy->addAction(QString());
    copyIP->setObjectName(QStringLiteral("miActUsersCopyIP"));
    miDeleteNewActItem = pmActUsers->addAction(QString());
    miDeleteNewActItem->setObjectName(QStringLiteral("miDeleteNewActItem"));

    // Processed requests.
    auto* oldLayout = new QVBoxLayout(tsActivationOldItems);
    // Seven columns hold the longest row ActivationRowTexts builds for a processed request.
    lvActUsersProcessed1 = ActivationList(tsActivationOldItems, "lvActUsersProcessed1", 7);
    oldLayout->addWidget(lvActUsersProcessed1);
    pmActUsersProcessed = new QMenu(this);
    pmActUsersProcessed->setObjectName(QStringLiteral("pmActUsersProcessed"));
    miCopyProcessedActItem = pmActUsersProcessed->addMenu(QString());
    miCopyProcessedActItem->setObjectName(QStringLiteral("miCopyProcessedActItem"));
    // The order of these actions follows the list's columns 1, 2 and 3; the connection further
    // down derives the column from the index.
    QAction* copyProcessed[3];
    const char* copyNames[3] = {"miCopyProcessedActName", "miCopyProcessedActIP", "miCopyProcessedActHardwareID"};
    for (int i = 0; i < 3; ++i) {
        copyProcessed[i] = miCopyProcessedActItem->addAction(QString());
        copyProcessed[i]->setObjectName(QString::fromLatin1(copyNames[i]));
    }
    miChangeStatus = pmActUsersProcessed->addMenu(QString());
    miChangeStatus->setObjectName(QStringLiteral("miChangeStatus"));
    miAccepted = miChangeStatus->addAction(QString());
    miAccepted->setObjectName(QStringLiteral("miAccepted"));
    miRejected = miChangeStatus->addAction(QString());
    miRejected->setObjectName(QStringLiteral("miRejected"));
    miNotProcessed = miChangeStatus->addAction(QString());
    miNotProcessed->setObjectName(QStringLiteral("miNotProcessed"));
    miDeleteProcessedActItem = pmActUsersProcessed->addAction(QString());
    miDeleteProcessedActItem->setObjectName(QStringLiteral("miDeleteProcessedActItem"));

    // Settings.
    auto* options = new QVBoxLayout(tsActivationOptions);
    auto* settings = new QGroupBox(tsActivationOptions);
    settings->setObjectName(QStringLiteral("gbAuthorisationSettings"));
    auto* settingsLayout = new QVBoxLayout(settings);
    // Radio buttons with the same parent exclude each other, so the rest of the page can ask
    // rbActivationOn alone: unchecked means that activation is off.
    rbActivationOff = new QRadioButton(settings);
    rbActivationOff->setObjectName(QStringLiteral("rbActivationOff"));
    rbActivationOn = new QRadioButton(settings);
    rbActivationOn->setObjectName(QStringLiteral("rbActivationOn"));
    settingsLayout->addWidget(rbActivationOff);
    settingsLayout->addWidget(rbActivationOn);
    options->addWidget(settings);
    auto* exceptions = new QGroupBox(tsActivationOptions);
    exceptions->setObjectName(QStringLiteral("gbActivationExceptions"));
    auto* exceptionsLayout = new QVBoxLayout(exceptions);
    lbActivationExceptions = new QListWidget(exceptions);
    lbActivationExceptions->setObjectName(QStringLiteral("lbActivationExceptions"));
    exceptionsLayout->addWidget(lbActivationExceptions);
    auto* exceptionButtons = new QHBoxLayout();
    btActivationExceptionAdd = ActivationButton(exceptions, exceptionButtons, "btActivationExceptionAdd");
    btActivationExceptionRemove = ActivationButton(exceptions, exceptionButtons, "btActivationExceptionRemove");
    exceptionsLayout->addLayout(exceptionButtons);
    options->addWidget(exceptions);
    auto* message = new QGroupBox(tsActivationOptions);
    message->setObjectName(QStringLiteral("gbActivationMessage"));
    auto* messageLayout = new QVBoxLayout(message);
    mActivationMessageText = new QPlainTextEdit(message);
    mActivationMessageText->setObjectName(QStringLiteral("mActivationMessageText"));
    mActivationMessageText->installEventFilter(this);
    messageLayout->addWidget(mActivationMessageText);
    options->addWidget(message);
    auto* signals_ = new QGroupBox(tsActivationOptions);
    signals_->setObjectName(QStringLiteral("gbActivationSignals"));
    auto* signalsLayout = new QHBoxLayout(signals_);
    cbActivationRequestSound = new QCheckBox(signals_);
    cbActivationRequestSound->setObjectName(QStringLiteral("cbActivationRequestSound"));
    signalsLayout->addWidget(cbActivationRequestSound);
    btPlaySoundActivationRequest = ActivationButton(signals_, signalsLayout, "btPlaySoundActivationRequest");
    signalsLayout->addStretch();
    options->addWidget(signals_);
    auto* applyRow = new QHBoxLayout();
    applyRow->addStretch();
    btAuthorisationTypeApply = ActivationButton(tsActivationOptions, applyRow, "btAuthorisationTypeApply");
    // There is nothing to apply before the first reply; UpdateActivationSettingsState switches the
    // button from then on.
    btAuthorisationTypeApply->setEnabled(false);
    options->addLayout(applyRow);

    connect(lvActUsers, &QTreeWidget::itemSelectionChanged, this, [this] {
        ShowSelectedRequest();
        UpdateActivationButtons();
    });
    // A click stores the column and rebuilds the rows. Clicking the same header again gives the
    // same order, because no direction is kept.
    connect(lvActUsers->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        ActUsersSortColumn = column;
        FillActivationList(lvActUsers, false);
    });
    connect(lvActUsersProcessed1->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        ActUsersProcessedSortColumn = column;
        FillActivationList(lvActUsersProcessed1, true);
    });
    connect(btActivate, &QPushButton::clicked, this, [this] { btActivateClick(false); });
    connect(btActivateAll, &QPushButton::clicked, this, [this] { btActivateClick(true); });
    connect(btDisactivate, &QPushButton::clicked, this, [this] { btDisactivateClick(false); });
    connect(btDisactivateAll, &QPushButton::clicked, this, [this] { btDisactivateClick(true); });
    // The menu entries press the buttons instead of calling the handlers. click() does nothing on
    // a disabled button, so the menu obeys the same enabling rules.
    connect(miActivate, &QAction::triggered, btActivate, &QPushButton::click);
    connect(miDisactivate, &QAction::triggered, btDisactivate, &QPushButton::click);
    connect(miDeleteNewActItem, &QAction::triggered, this, &TfAdminPanel::miDeleteNewActItemClick);
    // The numbers are the states sent with the command: 1 accepted, 2 rejected, 0 back to the open
    // requests, 3 delete.
    connect(miAccepted, &QAction::triggered, this, [this] { ChangeProcessedState(1); });
    connect(miRejected, &QAction::triggered, this, [this] { ChangeProcessedState(2); });
    connect(miNotProcessed, &QAction::triggered, this, [this] { ChangeProcessedState(0); });
    connect(miDeleteProcessedActItem, &QAction::triggered, this, [this] { ChangeProcessedState(3); });
    // Copies one cell of the first selected row, even when several are selected. With no selection
    // the clipboard keeps its contents. The handlers capture this lambda by value, because the
    // local is gone when they run.
    auto copyField = [this](QTreeWidget* list, int column) {
        const QList<QTreeWidgetItem*> items = list->selectedItems();
        if (!items.isEmpty())
            QApplication::clipboard()->setText(items.first()->text(column));
    };
    connect(copyName, &QAction::triggered, this, [this, copyField] { copyField(lvActUsers, 1); });
    connect(copyIP, &QAction::triggered, this, [this, copyField] { copyField(lvActUsers, 2); });
    // Column 0 is the time, which has no copy entry, hence the plus one: index 0 copies the name
    // from column 1, index 2 the hardware ID from column 3.
    for (int i = 0; i < 3; ++i)
        connect(copyProcessed[i], &QAction::triggered, this,
                [this, copyField, i] { copyField(lvActUsersProcessed1, i + 1); });
    // Where the menu was asked for: the pointer's place for a right click, the current row's for
    // the menu key.
    connect(lvActUsers, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The entries have to be shown or hidden before the menu opens, as they depend on the
        // selection at this moment.
        pmActUsersPopup();
        // The position is given in viewport coordinates. Mapping it through the list itself would
        // shift the menu by the height of the header.
        pmActUsers->popup(lvActUsers->viewport()->mapToGlobal(at));
    });
    connect(lvActUsersProcessed1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        pmActUsersProcessedPopup();
        pmActUsersProcessed->popup(lvActUsersProcessed1->viewport()->mapToGlobal(at));
    });

    // clicked is emitted for the user's clicks and not for setChecked, so LoadActivation can fill
    // these controls without setting off this handler.
    for (QRadioButton* button : {rbActivationOn, rbActivationOff})
        connect(button, &QRadioButton::clicked, this, &TfAdminPanel::UpdateActivationSettingsState);
    connect(cbActivationRequestSound, &QCheckBox::clicked, this, &TfAdminPanel::UpdateActivationSettingsState);
    // Unlike clicked, textChanged also fires when the program sets the text.
    // ActivationMessageUpdating marks that case, so that the hint is not taken for a message the
    // administrator typed.
    connect(mActivationMessageText, &QPlainTextEdit::textChanged, this, [this] {
        if (!ActivationMessageUpdating)
            ActivationMessageEdited = mActivationMessageText->toPlainText();
        UpdateActivationSettingsState();
    });
    connect(btPlaySoundActivationRequest, &QPushButton::clicked, this, [this] {
        if (links_)
            SoundsOf(*links_).PlayEventSound(EventSound::ActivationRequest, QString());
    });
    connect(btAuthorisationTypeApply, &QPushButton::clicked, this, &TfAdminPanel::btAuthorisationTypeApplyClick);
    connect(btActivationExceptionAdd, &QPushButton::clicked, this, &TfAdminPanel::btActivationExceptionAddClick);
    connect(btActivationExceptionRemove, &QPushButton::clicked, this, &TfAdminPanel::btActivationExceptionRemoveClick);
    auto* exceptionMenu = new QMenu(this);
    exceptionMenu->setObjectName(QStringLiteral("pmActivationExceptions"));
    QAction* copyException = exceptionMenu->addAction(QString());
    copyException->setObjectName(QStringLiteral("miActivationExceptionsCopy"));
    QAction* deleteException = exceptionMenu->addAction(QString());
    deleteException->setObjectName(QStringLiteral("miActivationExceptionsDelete"));
    connect(copyException, &QAction::triggered, this, [this] {
        // The current item is the row under the pointer, because the menu request below makes it
        // current before the menu opens.
        if (QListWidgetItem* item = lbActivationExceptions->currentItem())
            QApplication::clipboard()->setText(item->text());
    });
    connect(deleteException, &QAction::triggered, this, &TfAdminPanel::btActivationExceptionRemoveClick);
    lbActivationExceptions->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lbActivationExceptions, &QWidget::customContextMenuRequested, this, [this, exceptionMenu](const QPoint& at) {
        QListWidgetItem* item = lbActivationExceptions->itemAt(at);
        // Over empty space there is no row to act on: the selection is dropped and no menu opens.
        if (!item) {
            lbActivationExceptions->clearSelection();
            return;
        }
        lbActivationExceptions->setCurrentItem(item);
        exceptionMenu->popup(lbActivationExceptions->viewport()->mapToGlobal(at));
    });
    // The lists are still empty here, so this starts the page with all four request buttons
    // disabled.
    UpdateActivationButtons();
}

void TfAdminPanel::FreeActivationRequests()
{
    ActivationRequests.clear();
}

// Takes over one reply of the server: settings first, then the requests, then the state of the
// controls. The Received members keep what the server reported and are what
// UpdateActivationSettingsState compares the controls with, so unsaved edits on the page are
// replaced here.
void TfAdminPanel::LoadActivation(hvDataGet& data)
{
    FreeActivationRequests();
    // Reading the reply depends on the server's version; without links it is taken as 0.
    const int version = links_ ? ServerLinkOf(*links_).ServerVersionNumber() : 0;
    sActivationReply reply;
    ReadActivationReply(data, version, reply);

    // The sound is a setting of this client and does not come from the reply.
    cbActivationRequestSound->setChecked(links_ && CurrentMainSettings().SoundActivationRequest);
    ActivationRequiredReceived = reply.required;
    ActivationMessageReceived = reply.message;
    (reply.required ? rbActivationOn : rbActivationOff)->setChecked(true);
    // This has to precede the hint call, which puts ActivationMessageEdited into the memo whenever
    // no hint is due.
    ActivationMessageEdited = ActivationMessageReceived;
    // The hint stands in for an empty message only while the memo lacks the focus; with the cursor
    // in it the memo stays empty for typing.
    ShowActivationMessageHint(ActivationMessageEdited.isEmpty() && !mActivationMessageText->hasFocus());
    // A reply without exceptions leaves both the stored set and the shown rows as they were.
    if (reply.hasExceptions) {
        ActivationExceptions.Clear();
        for (const QByteArray& entry : reply.exceptions)
            ActivationExceptions.Add(entry);
        QStringList texts;
        // The rows are written from the parsed set and not from the raw entries, so reading them
        // back later can be compared with the same set.
        ActivationExceptions.ToStrings(texts);
        lbActivationExceptions->clear();
        lbActivationExceptions->addItems(texts);
    }

    ActivationRequests = std::move(reply.requests);
    // Each load resets the sorting: open requests by time, processed ones by name.
    ActUsersSortColumn = 0;
    ActUsersProcessedSortColumn = 1;
    FillActivationList(lvActUsers, false);
    FillActivationList(lvActUsersProcessed1, true);

    ActivationEnabled = ActivationRequiredReceived;
    // Repeated now that ActivationRequests, the lists and the Received members all belong to the
    // same reply; calls made during the loading saw a mix of old and new.
    UpdateActivationButtons();
    UpdateActivationSettingsState();
    ShowSelectedRequest();
    TabDataLoaded(tabActivation);
}

// Rebuilds one list from ActivationRequests, which holds open and processed requests together.
// State 0 belongs to the open list, any other state to the processed one. The sort works on
// indices and leaves the requests in place; it is stable, so equal rows keep the order in which
// they arrived.
void TfAdminPanel::FillActivationList(QTreeWidget* list, bool processed)
{
    const int column = processed ? ActUsersProcessedSortColumn : ActUsersSortColumn;
    std::vector<int> order;
    // Sized for all requests, so that a request and its texts share one index. Entries of the
    // other list stay empty and are never read.
    std::vector<QStringList> texts(ActivationRequests.size());
    for (size_t i = 0; i < ActivationRequests.size(); ++i) {
        // The comparison is true when the request belongs to the other list: state 2 while filling
        // the open list gives true != false and is skipped.
        if ((ActivationRequests[i].state != 0) != processed)
            continue;
        order.push_back(int(i));
        texts[i] = ActivationRowTexts(ActivationRequests[i], processed);
    }
    // Columns past the texts (the name and address sit in columns 1 and 2) compare as text.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        // Times are compared as values, since their formatted text need not sort in order of time.
        if (column == 0)
            return ActivationRequests[size_t(a)].time < ActivationRequests[size_t(b)].time;
        return CompareActivationItems(ActivationRequests[size_t(a)], texts[size_t(a)], ActivationRequests[size_t(b)],
                                      texts[size_t(b)], column)
               < 0;
    });
    // Clearing the rows would report a selection change while the list is half built. The signals
    // are held back, and the refresh that the open list needs follows by hand after the loop.
    const QSignalBlocker block(list);
    list->clear();
    for (int index : order) {
        auto* item = new QTreeWidgetItem(list, texts[size_t(index)]);
        item->setData(0, Qt::UserRole, index);
    }
    // The rebuild drops the selection, so the details and the buttons must be brought in line; the
    // processed list has neither.
    if (list == lvActUsers) {
        ShowSelectedRequest();
        UpdateActivationButtons();
    }
}

// Exact, case-sensitive search through open and processed requests alike. The first match wins,
// and -1 means that no request has the name.
int TfAdminPanel::FindActivationRequest(const QString& name) const
{
    for (size_t i = 0; i < ActivationRequests.size(); ++i)
        if (ActivationRequests[i].name == name)
            return int(i);
    return -1;
}

// The buttons for all requests need at least one row, the other two need a selection.
void TfAdminPanel::UpdateActivationButtons()
{
    const bool any = lvActUsers->topLevelItemCount() > 0;
    const bool selected = !lvActUsers->selectedItems().isEmpty();
    btActivateAll->setEnabled(any);
    btDisactivateAll->setEnabled(any);
    btActivate->setEnabled(selected);
    btDisactivate->setEnabled(selected);
}

// Fills the details only when exactly one open request is selected and its name is found. With
// none or several selected everything is cleared, so the details never show one request while a
// command would act on more.
void TfAdminPanel::ShowSelectedRequest()
{
    const QStringList names = ActivationNames(lvActUsers, false);
    // An empty selection must not reach last(), hence the -1, which leads to the clearing branch.
    const int k = names.isEmpty() ? -1 : FindActivationRequest(names.last());
    QPlainTextEdit* memos[4] = {mCurrentActUserIPRegistered, mCurrentActUserHardwareIDRegistered,
                                mCurrentActUserWarningIP, mCurrentActUserMessage};
    if (names.size() == 1 && k >= 0) {
        const sActivationListClient& r = ActivationRequests[size_t(k)];
        leCurrentActUserHardwareID->setText(r.hardwareId);
        // The order must match the memos above, since both arrays are walked with one index.
        const QString texts[4] = {r.sameAddress, r.sameHardwareId, r.restrictionMatches, r.message};
        for (int i = 0; i < 4; ++i) {
            memos[i]->clear();
            memos[i]->appendPlainText(texts[i]);
        }
        gbCurrentActUser->setTitle(r.name);
    } else {
        leCurrentActUserHardwareID->clear();
        for (QPlainTextEdit* memo : memos)
            memo->clear();
        // An empty title is harmless to the layout, because RequestDetailsBox goes on counting the
        // title's line.
        gbCurrentActUser->setTitle(QString());
    }
}

// Collects the names from column 1 in the order shown, for all rows or only the selected ones. The
// commands identify requests by these names; no selection gives an empty list.
QStringList TfAdminPanel::ActivationNames(QTreeWidget* list, bool all) const
{
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        if (all || item->isSelected())
            names << item->text(1);
    }
    return names;
}

// The common way out for every command of this page. The lists are not changed locally: they go on
// showing the old state until LoadActivation receives the next reply.
void TfAdminPanel::SendActivationCommand(const QByteArray& packet)
{
    ServerLinkOf(*links_).SendPacket(220, packet);
    RequestTabData(tabActivation);
}

void TfAdminPanel::btActivateClick(bool all)
{
    SendActivationCommand(ActivationAcceptPacket(ActivationNames(lvActUsers, all)));
}

// One reason and one period, asked for once, apply to all the names. If the dialog is missing or
// cancelled, nothing is sent.
void TfAdminPanel::btDisactivateClick(bool all)
{
    QString reason;
    double period = 0;
    if (!fProcessAccountActivation.Get() || !fProcessAccountActivation->Execute(reason, period))
        return;
    SendActivationCommand(ActivationRejectPacket(reason, period, ActivationNames(lvActUsers, all)));
}

void TfAdminPanel::miDeleteNewActItemClick()
{
    // Only an explicit yes goes on; closing the question in another way counts as no.
    if (ShowMessageBox(LangString(QStringLiteral("Administration"), 104), mbIconNone, mbButtonsYesNo) != mbResultYes)
        return;
    SendActivationCommand(ActivationStatePacket(3, QString(), 0, ActivationNames(lvActUsers, false)));
}

// Sends a new state for the selected processed requests. Only a rejection, state 2, opens the
// dialog. State 1, for example, skips it through the short circuit and goes out with an empty
// reason and period 0.
void TfAdminPanel::ChangeProcessedState(int state)
{
    QString reason;
    double period = 0;
    if (state == 2 && (!fProcessAccountActivation.Get() || !fProcessAccountActivation->Execute(reason, period)))
        return;
    SendActivationCommand(ActivationStatePacket(state, reason, period, ActivationNames(lvActUsersProcessed1, false)));
}

void TfAdminPanel::pmActUsersPopup()
{
    const bool selected = !lvActUsers->selectedItems().isEmpty();
    miActivate->setVisible(selected);
    miDisactivate->setVisible(selected);
    miActUsersCopy->menuAction()->setVisible(selected);
    miDeleteNewActItem->setVisible(true);
}

// Adapts the menu to the selection just before it opens. Changing the state and deleting work on
// several rows, copying on a single one.
void TfAdminPanel::pmActUsersProcessedPopup()
{
    const QStringList names = ActivationNames(lvActUsersProcessed1, false);
    const bool any = !names.isEmpty();
    miChangeStatus->menuAction()->setVisible(any);
    miCopyProcessedActItem->menuAction()->setVisible(any);
    miDeleteProcessedActItem->setVisible(any);
    if (!any)
        return;
    // Both are enabled again first, because an earlier opening may have disabled one of them.
    miAccepted->setEnabled(true);
    miRejected->setEnabled(true);
    miCopyProcessedActItem->menuAction()->setEnabled(names.size() == 1);
    // With several rows selected their states may differ, so k stays -1 and both choices remain
    // available.
    const int k = names.size() == 1 ? FindActivationRequest(names.first()) : -1;
    // A state the request already has is not offered: a rejected request, state 2, can be accepted
    // but not rejected again.
    if (k >= 0) {
        if (ActivationRequests[size_t(k)].state == 1)
            miAccepted->setEnabled(false);
        else if (ActivationRequests[size_t(k)].state == 2)
            miRejected->setEnabled(false);
    }
}

void TfAdminPanel::ShowActivationMessageHint(bool hint)
{
    // setPlainText below emits textChanged. While this flag is set, the handler leaves
    // ActivationMessageEdited alone; without it the hint would be stored as the message and sent
    // on Apply.
    ActivationMessageUpdating = true;
    QPalette palette = mActivationMessageText->palette();
    palette.setColor(QPalette::Text, hint ? palette.color(QPalette::Disabled, QPalette::Text)
                                          : QApplication::palette().color(QPalette::Text));
    mActivationMessageText->setPalette(palette);
    mActivationMessageText->setPlainText(hint ? LangString(QStringLiteral("Authorisation"), 8)
                                              : ActivationMessageEdited);
    // Cleared only after the text is set, so that the next change counts as typing again.
    ActivationMessageUpdating = false;
}

// Enables Apply exactly when a control differs from its saved value, and locks the other settings
// while activation is off. If the server reported off, choosing on enables Apply, and going back
// to off disables it again, provided nothing else was changed.
void TfAdminPanel::UpdateActivationSettingsState()
{
    QStringList items;
    for (int i = 0; i < lbActivationExceptions->count(); ++i)
        items << lbActivationExceptions->item(i)->text();
    hvIPExceptions parsed;
    // The rows are parsed first, so the sets are compared as exceptions and not as texts.
    parsed.FromStrings(items);
    // Without links this is false, the same value LoadActivation gives the check box, so the sound
    // alone cannot enable Apply.
    const bool sound = links_ && CurrentMainSettings().SoundActivationRequest;
    const bool same = rbActivationOn->isChecked() == ActivationRequiredReceived
                      && ActivationMessageEdited == ActivationMessageReceived
                      && cbActivationRequestSound->isChecked() == sound && parsed.Equals(ActivationExceptions);
    btAuthorisationTypeApply->setEnabled(!same);
    const bool on = rbActivationOn->isChecked();
    mActivationMessageText->setReadOnly(!on);
    // Read-only, the memo takes its surroundings' colour, so that it does not look editable.
    QPalette palette = mActivationMessageText->palette();
    const QWidget* around = mActivationMessageText->parentWidget();
    palette.setColor(QPalette::Base, on || !around ? QApplication::palette().color(QPalette::Base)
                                                   : around->palette().color(QPalette::Window));
    mActivationMessageText->setPalette(palette);
    cbActivationRequestSound->setEnabled(on);
    lbActivationExceptions->setEnabled(on);
    btActivationExceptionAdd->setEnabled(on);
    btActivationExceptionRemove->setEnabled(on);
    // Playing the sound needs both: activation on and the sound checked.
    btPlaySoundActivationRequest->setEnabled(on && cbActivationRequestSound->isChecked());
}

// The sound is saved in this client's settings, everything else goes to the server. A packet is
// sent only if the mode, the message or the exceptions differ, so changing just the sound causes
// no traffic.
void TfAdminPanel::btAuthorisationTypeApplyClick()
{
    if (links_ && cbActivationRequestSound->isChecked() != CurrentMainSettings().SoundActivationRequest) {
        CurrentMainSettingsStore().Set(&sMainSettingsRecord::SoundActivationRequest, cbActivationRequestSound->isChecked());
        SaveCurrentMainSettings();
    }
    QStringList items;
    for (int i = 0; i < lbActivationExceptions->count(); ++i)
        items << lbActivationExceptions->item(i)->text();
    hvIPExceptions parsed;
    parsed.FromStrings(items);
    if (rbActivationOn->isChecked() != ActivationRequiredReceived || ActivationMessageEdited != ActivationMessageReceived
        || !parsed.Equals(ActivationExceptions)) {
        const int version = links_ ? ServerLinkOf(*links_).ServerVersionNumber() : 0;
        SendActivationCommand(
            ActivationSettingsPacket(rbActivationOn->isChecked(), ActivationMessageEdited, version, parsed));
        // The Received members still hold the old values here; the reply to the reload brings them
        // and the Apply button up to date.
        return;
    }
    // Reached when there was nothing to send. A changed sound now equals the saved setting, so
    // Apply is disabled again.
    UpdateActivationSettingsState();
}

// Adds an entry to the shown list only; it reaches the server with Apply. The limit and the
// server's version are checked before the dialog, so nobody types an entry that could not be used.
void TfAdminPanel::btActivationExceptionAddClick()
{
    if (lbActivationExceptions->count() >= MaxActivationExceptions)
        return;
    if (!links_ || ServerLinkOf(*links_).ServerVersionNumber() < ActivationExceptionsMinVersion) {
        ShowMessageBox(LangString(QStringLiteral("System"), 33), mbIconError, mbButtonsOK);
        return;
    }
    QString text;
    if (!fInputBox.Get() || !fInputBox->Execute(LangString(QStringLiteral("System"), 47), text, this, QString(), false))
        return;
    // An entry already in the list, compared without regard to case, is dropped silently and
    // before the check of its form, so it brings no warning.
    for (int i = 0; i < lbActivationExceptions->count(); ++i)
        if (lbActivationExceptions->item(i)->text().compare(text, Qt::CaseInsensitive) == 0)
            return;
    if (!IsValidActivationException(text)) {
        ShowMessageBox(ExpandNewlineEscapes(LangString(QStringLiteral("System"), 48)), mbIconWarning, mbButtonsOK);
        return;
    }
    lbActivationExceptions->addItem(text);
    UpdateActivationSettingsState();
}

void TfAdminPanel::btActivationExceptionRemoveClick()
{
    // Deleting the item also takes its row out of the list. With no current item this deletes a
    // null pointer, which does nothing.
    delete lbActivationExceptions->currentItem();
    UpdateActivationSettingsState();
}

// Gives the play button its icon in place of a caption. Without a program folder the button is
// left as it is.
void TfAdminPanel::LoadPlayButtonImage()
{
    if (MainGraphics.ProgramFolder.isEmpty())
        return;
    const QString pack = QStringLiteral("ListButtons");
    const double scale = links_ ? FormFactsOf(*links_).ScreenScale : 1.0;
    // The side is 16 pixels times the screen scale, with the fraction cut off: 1.5 gives 24, and
    // 1.1 gives 17.
    const int side = int(16 * scale);
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(MainGraphics.GetIcon(pack, QStringLiteral("Play"))), QIcon::Normal);
    // With a picture of its own for the disabled state, the icon follows the button when
    // UpdateActivationSettingsState switches it, and needs no reloading.
    icon.addPixmap(QPixmap::fromImage(MainGraphics.GetIcon(pack, QStringLiteral("Play_disabled"))), QIcon::Disabled);
    btPlaySoundActivationRequest->setIcon(icon);
    btPlaySoundActivationRequest->setIconSize(QSize(side, side));
    btPlaySoundActivationRequest->setText(QString());
}

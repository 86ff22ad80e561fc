// The accounts page: the server's list of registered accounts, its cache file and the commands
// of its context menu.
#include "client/admin/TfAdminPanel.h"

#include <cmath>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QFontMetrics>
#include <QLocale>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "client/accounts/hvAccounts.h"
#include "client/admin/AccountCommands.h"
#include "client/admin/AccountsListModel.h"
#include "client/parts/AdminTabs.h"
#include "client/chat/files/VclTime.h"
#include "client/model/hvChatUsers.h"
#include "client/contacts/TfUserInfo.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/dialogs/TfInputBox.h"
#include "client/parts/FormFacts.h"
#include "client/parts/ServerLink.h"
#include "client/shell/MainSettingsAccess.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/language/LangString.h"
#include "client/messages/TfSendMessages.h"
#include "client/shell/hvGraphics.h"
#include "platform/TickCount.h"

namespace {

QString AdminText(int index) { return LangString(QStringLiteral("Administration"), index); }


}  // namespace

void TfAdminPanel::BuildAccountsPage()
{
    auto* page = new QVBoxLayout(tsAccounts);
    auto* panel = new QWidget(tsAccounts);
    panel->setObjectName(QStringLiteral("pAdvancedAccountsList"));
    pAdvancedAccountsList = panel;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    eFastSearch = new QLineEdit(panel);
    eFastSearch->setObjectName(QStringLiteral("eFastSearch"));
    eFastSearch->setPlaceholderText(LangString(QStringLiteral("Buttons"), 47));
    layout->addWidget(eFastSearch);
    AccountsModel = new AccountsListModel(this);
    VSTAccountsList = new QTreeView(panel);
    VSTAccountsList->setObjectName(QStringLiteral("VSTAccountsList"));
    VSTAccountsList->setModel(AccountsModel);
    VSTAccountsList->setRootIsDecorated(false);
    VSTAccountsList->setUniformRowHeights(true);
    VSTAccountsList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    VSTAccountsList->setSelectionBehavior(QAbstractItemView::SelectRows);
    VSTAccountsList->setContextMenuPolicy(Qt::CustomContextMenu);
    VSTAccountsList->header()->setSectionsClickable(true);
    VSTAccountsList->header()->setSortIndicatorShown(true);
    VSTAccountsList->header()->setStretchLastSection(true);
    // The header keeps its small type whatever size the rows' text takes.
    QFont headerFont = VSTAccountsList->header()->font();
    headerFont.setPointSize(8);
    VSTAccountsList->header()->setFont(headerFont);
    layout->addWidget(VSTAccountsList);
    auto* bottom = new QHBoxLayout();
    lbAccountsListLastUpdate = new QLabel(panel);
    lbAccountsListLastUpdate->setTextFormat(Qt::PlainText);
    lbAccountsListLastUpdate->setObjectName(QStringLiteral("lbAccountsListLastUpdate"));
    btDownloadAccountsList = new QPushButton(panel);
    btDownloadAccountsList->setObjectName(QStringLiteral("btDownloadAccountsList"));
    bottom->addWidget(lbAccountsListLastUpdate, 1);
    bottom->addWidget(btDownloadAccountsList);
    layout->addLayout(bottom);
    // The list takes the page's height; the choice buttons, when shown instead, stay at its top.
    page->addWidget(panel, 1);

    auto* useOld = new QPushButton(tsAccounts);
    useOld->setObjectName(QStringLiteral("btUseOldAccountsBase"));
    useOld->hide();
    btUseOldAccountsBase = useOld;
    auto* downloadActual = new QPushButton(tsAccounts);
    downloadActual->setObjectName(QStringLiteral("btDownloadActualAccountsBase"));
    downloadActual->hide();
    btDownloadActualAccountsBase = downloadActual;
    page->addWidget(useOld);
    page->addWidget(downloadActual);
    page->addStretch();

    tmFastSearch = new QTimer(this);
    tmFastSearch->setInterval(10);
    connect(tmFastSearch, &QTimer::timeout, this, &TfAdminPanel::tmFastSearchTimer);
    connect(eFastSearch, &QLineEdit::textChanged, this, &TfAdminPanel::eFastSearchChange);
    connect(btDownloadAccountsList, &QPushButton::clicked, this, &TfAdminPanel::btDownloadAccountsListClick);
    connect(downloadActual, &QPushButton::clicked, this, &TfAdminPanel::btDownloadAccountsListClick);
    connect(useOld, &QPushButton::clicked, this, &TfAdminPanel::btUseOldAccountsBaseClick);
    connect(VSTAccountsList->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        AccountsModel->HeaderClick(column);
        VSTAccountsList->header()->setSortIndicator(AccountsModel->SortColumn(), AccountsModel->SortOrder());
    });

    pmAdvancedAccountsList = new QMenu(this);
    pmAdvancedAccountsList->setObjectName(QStringLiteral("pmAdvancedAccountsList"));
    auto item = [this](QMenu* menu, QAction*& action, const char* name, auto handler) {
        action = menu->addAction(QString::fromLatin1(name));
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, handler);
    };
    item(pmAdvancedAccountsList, miALSendMessage, "miALSendMessage", &TfAdminPanel::miALSendMessageClick);
    QFont bold = miALSendMessage->font();
    bold.setBold(true);
    miALSendMessage->setFont(bold);
    pmAdvancedAccountsList->setDefaultAction(miALSendMessage);
    pmAdvancedAccountsList->addSeparator();
    item(pmAdvancedAccountsList, miALAddRestriction, "miALAddRestriction", &TfAdminPanel::miALAddRestrictionClick);
    item(pmAdvancedAccountsList, miALConfogureRights, "miALConfogureRights", &TfAdminPanel::miALConfogureRightsClick);
    item(pmAdvancedAccountsList, miALUserInfo, "miALUserInfo", &TfAdminPanel::miALUserInfoClick);
    miALCopy = pmAdvancedAccountsList->addMenu(QStringLiteral("miALCopy"));
    miALCopy->setObjectName(QStringLiteral("miALCopy"));
    item(miALCopy, miALCopyName, "miALCopyName", [this] { CopyAccountsField(1); });
    item(miALCopy, miALCopyIP, "miALCopyIP", [this] { CopyAccountsField(2); });
    item(miALCopy, miALCopyHardwareID, "miALCopyHardwareID", [this] { CopyAccountsField(3); });
    pmAdvancedAccountsList->addSeparator();
    item(pmAdvancedAccountsList, miALChangePassword, "miALChangePassword", &TfAdminPanel::miALChangePasswordClick);
    item(pmAdvancedAccountsList, miALDeleteAccount, "miALDeleteAccount", &TfAdminPanel::miALDeleteAccountClick);
    miALDeleteAccount->setShortcut(QKeySequence(Qt::Key_Delete));
    miALDeleteAccount->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    VSTAccountsList->addAction(miALDeleteAccount);
    connect(pmAdvancedAccountsList, &QMenu::aboutToShow, this, &TfAdminPanel::pmAdvancedAccountsListPopup);
    connect(VSTAccountsList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        pmAdvancedAccountsList->popup(VSTAccountsList->viewport()->mapToGlobal(at));
    });
    connect(VSTAccountsList, &QAbstractItemView::doubleClicked, this, [this] {
        if (miALSendMessage->isEnabled())
            miALSendMessage->trigger();
    });
    const QString general = QStringLiteral("General");
    AccountsModel->SetHeaderTexts({AdminText(94), LangString(general, 0), LangString(general, 3), LangString(general, 4)});
}

void TfAdminPanel::LoadAccountIcons()
{
    if (!AccountsModel)
        return;
    int sizeSetting = links_ ? CurrentMainSettings().UserListItemSize : 0;
    if (sizeSetting > 2) {
        sizeSetting = 0;
        if (links_)
            CurrentMainSettingsStore().Set(&sMainSettingsRecord::UserListItemSize, 0);
    }
    const int size = sizeSetting == 0 ? 16 : sizeSetting == 1 ? 24 : 32;
    const double scale = links_ ? FormFactsOf(*links_).ScreenScale : 1.0;
    // The rows hold the icon with a margin that grows with the screen's scale.
    int height = size + 2;
    if (size >= 32 || scale >= 2)
        height = scale < 3 ? size + 4 : size + 6;
    AccountsModel->SetRowHeight(height);
    // The columns' widths go with the icon size alone.
    const int widths[3][3] = {{100, 130, 170}, {160, 210, 260}, {130, 170, 200}};
    for (int c = 0; c < 3; ++c)
        VSTAccountsList->setColumnWidth(c, widths[c][sizeSetting]);
    // The text grows with the icons (8, 12 and 16 points at 96 dots per inch), less so on a
    // scaled screen, whose points are larger already.
    const double f = scale >= 1 ? (scale - 1) * 0.5 + 1 : 1;
    QFont font = VSTAccountsList->font();
    font.setPointSize(std::max(1, int(size * 0.5 / f + 0.5)));
    VSTAccountsList->setFont(font);
    auto icon = [size](const char* name) {
        if (MainGraphics.ProgramFolder.isEmpty())
            return QIcon();
        return QIcon(QPixmap::fromImage(MainGraphics.GetIcon(QStringLiteral("UserList"), QLatin1String(name) + QString::number(size))));
    };
    AccountsModel->SetIcons(icon("Male"), icon("Female"));
    VSTAccountsList->setIconSize(QSize(size, size));
}

void TfAdminPanel::SetAccountsButtonCaptions(double received)
{
    const qint32 size = links_ ? AdminTabsOf(*links_).AccountsListLimit() : 1024;
    const QString kilobytes = QString::number(size / 1024);
    btDownloadAccountsList->setText(ReplaceFirst(AdminText(77), QStringLiteral("%SIZE%"), kilobytes));
    static_cast<QPushButton*>(btDownloadActualAccountsBase)->setText(ReplaceFirst(AdminText(23), QStringLiteral("%SIZE%"), kilobytes));
    static_cast<QPushButton*>(btUseOldAccountsBase)
        ->setText(ReplaceFirst(AdminText(24), QStringLiteral("%DATETIME%"), VclShortDateLongTimeText(received)));
}

void TfAdminPanel::RequestAccountsList()
{
    btUseOldAccountsBase->hide();
    btDownloadActualAccountsBase->hide();
    pAdvancedAccountsList->hide();
    AccountsListData.clear();
    AccountsModel->SetSort(0, Qt::DescendingOrder);
    VSTAccountsList->header()->setSortIndicator(0, Qt::DescendingOrder);
    if (!eFastSearch->text().isEmpty())
        eFastSearch->setText(QString());
    SetAccountsButtonCaptions(0);
    const qint32 size = links_ ? AdminTabsOf(*links_).AccountsListLimit() : 1024;
    if (!AccountsListIsLarge(size)) {
        btDownloadAccountsListClick();
        return;
    }
    const QString identity = AccountsCacheIdentity(links_ ? ServerLinkOf(*links_).ServerAddressText() : QString());
    const sAccountsCacheChoice choice = ReadAccountsCache(AccountsCachePath(CurrentDataFolder()), identity, VclNow());
    AccountsListData = choice.data;
    SetAccountsButtonCaptions(choice.received);
    if (choice.useSilently) {
        ParseAccountsList();
        TabDataLoaded(tabAccounts);
        return;
    }
    if (choice.offerOld)
        btUseOldAccountsBase->show();
    btDownloadActualAccountsBase->show();
}

void TfAdminPanel::btDownloadAccountsListClick()
{
    if (stWait1->isVisible())
        return;
    btUseOldAccountsBase->hide();
    btDownloadActualAccountsBase->hide();
    SetTag(tabAccounts, 1);
    UpdateWaitIndicator();
    pAdvancedAccountsList->hide();
    if (links_)
        ServerLinkOf(*links_).SendPacket(229, ByteToBin(3));
}

void TfAdminPanel::btUseOldAccountsBaseClick()
{
    btUseOldAccountsBase->hide();
    btDownloadActualAccountsBase->hide();
    ParseAccountsList();
    TabDataLoaded(tabAccounts);
}

void TfAdminPanel::StoreAccountsList(const QByteArray& data)
{
    const bool sortKept = AccountsModel->SortColumn() == 0 && AccountsModel->SortOrder() == Qt::DescendingOrder;
    AccountsModel->SetSort(0, Qt::DescendingOrder);
    VSTAccountsList->header()->setSortIndicator(0, Qt::DescendingOrder);
    const QString identity = AccountsCacheIdentity(links_ ? ServerLinkOf(*links_).ServerAddressText() : QString());
    const QByteArray before = AccountsListData;
    AccountsListData = MakeAccountsListData(identity, VclNow(), data);
    // A server may send the list shown again and again (megabytes a reply): then only its time
    // is new, and the cache is written only when that makes it another day's list.
    const bool shownAgain = sortKept && AccountsModel->ListData() == before && SameAccountsListButTime(before, AccountsListData);
    const QString folder = CurrentDataFolder();
    if (!folder.isEmpty()
        && (!shownAgain || std::trunc(AccountsListTime(before)) != std::trunc(AccountsListTime(AccountsListData))))
        WriteFileBytes(AccountsListData, AccountsCachePath(folder));
    if (shownAgain) {
        AccountsModel->SetListData(AccountsListData);
        showAccountsListTime();
    } else {
        const quint64 readBefore = AccountsModel->RecordsRead();
        ParseAccountsList();
        AdminRecordsRead += AccountsModel->RecordsRead() - readBefore;
    }
    btUseOldAccountsBase->hide();
    btDownloadActualAccountsBase->hide();
    pAdvancedAccountsList->show();
    SetTag(tabAccounts, 0);
    UpdateWaitIndicator();
}

void TfAdminPanel::ParseAccountsList()
{
    const int scroll = VSTAccountsList->verticalScrollBar()->value();
    AccountsModel->SetListData(AccountsListData);
    AccountsModel->Rebuild(eFastSearch->text());
    showAccountsListTime();
    VSTAccountsList->verticalScrollBar()->setValue(scroll);
}

void TfAdminPanel::showAccountsListTime()
{
    lbAccountsListLastUpdate->setVisible(!AccountsModel->Identity().isEmpty());
    lbAccountsListLastUpdate->setText(VclShortDateLongTimeText(AccountsModel->Received()) + QStringLiteral(", ")
                                      + ReplaceFirst(AdminText(49), QStringLiteral("%COUNT%"), QString::number(AccountsModel->RecordCount())));
}

void TfAdminPanel::ClearAccountsList()
{
    AccountsListData.clear();
    if (AccountsModel)
        AccountsModel->ClearList();
}

void TfAdminPanel::RemoveAccountFromCache(const QString& name)
{
    AccountsListData = RemoveAccountFromListData(AccountsListData, name);
}

void TfAdminPanel::eFastSearchChange()
{
    FastSearchTick = GetTickCount();
    tmFastSearch->start();
}

void TfAdminPanel::tmFastSearchTimer()
{
    if (GetTickCount() - FastSearchTick > 500) {
        tmFastSearch->stop();
        ParseAccountsList();
    }
}

QList<int> TfAdminPanel::SelectedAccountRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : VSTAccountsList->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TfAdminPanel::pmAdvancedAccountsListPopup()
{
    const QList<int> rows = SelectedAccountRows();
    for (QAction* action : pmAdvancedAccountsList->actions())
        action->setVisible(!rows.isEmpty());
    if (rows.size() <= 1) {
        miALSendMessage->setEnabled(true);
        miALAddRestriction->setEnabled(PageVisible(tsRestrictions));
        miALConfogureRights->setEnabled(PageVisible(tsAdminsList));
        miALUserInfo->setEnabled(true);
        miALChangePassword->setEnabled(true);
    } else {
        const quint32 rights = Accounts.Rights;
        miALSendMessage->setEnabled(MessagesToSeveralAllowed(sServerOptions.Flags, rights));
        miALAddRestriction->setEnabled(false);
        miALConfogureRights->setEnabled(false);
        miALUserInfo->setEnabled(false);
        miALChangePassword->setEnabled(false);
    }
}

void TfAdminPanel::miALSendMessageClick()
{
    const QList<int> rows = SelectedAccountRows();
    if (rows.isEmpty())
        return;
    QStringList names;
    for (int row : rows)
        names.append(AccountsModel->Row(row).name);
    if (fSendMessages.Get())
        fSendMessages->StartMessage(AccountRecipientsList(names), QString(), QByteArray());
}

void TfAdminPanel::miALAddRestrictionClick()
{
    const QList<int> rows = SelectedAccountRows();
    if (!rows.isEmpty())
        OpenTab(AccountsModel->Row(rows.first()).name, AccountsModel->Row(rows.first()).address, tabRestrictions);
}

void TfAdminPanel::miALConfogureRightsClick()
{
    const QList<int> rows = SelectedAccountRows();
    if (!rows.isEmpty())
        OpenTab(AccountsModel->Row(rows.first()).name, AccountsModel->Row(rows.first()).address, tabRights);
}

void TfAdminPanel::miALUserInfoClick()
{
    const QList<int> rows = SelectedAccountRows();
    if (rows.isEmpty() || !fUserInfo.Get() || !links_)
        return;
    const sAccountsListClient& row = AccountsModel->Row(rows.first());
    fUserInfo->Prepare(row.name, row.address);
    if (fUserInfo->RequestedName == Accounts.CurrentLogin && !Accounts.CurrentLogin.isEmpty())
        fUserInfo->ShowProfile(FormFactsOf(*links_).ProgramVersionText, Accounts.ProfileBlob, Accounts.CurrentLogin);
    else
        ServerLinkOf(*links_).SendPacket(212, UserInfoRequestPacket(row.name));
    fUserInfo->show();
}

void TfAdminPanel::CopyAccountsField(int column)
{
    const QList<int> rows = SelectedAccountRows();
    if (rows.isEmpty())
        return;
    QStringList values;
    for (int row : rows) {
        const sAccountsListClient& r = AccountsModel->Row(row);
        values.append(column == 1 ? r.name : column == 2 ? r.address : r.hardwareId);
    }
    QApplication::clipboard()->setText(values.size() == 1 ? values.first() : ClipboardLines(values));
}

void TfAdminPanel::miALChangePasswordClick()
{
    const QList<int> rows = SelectedAccountRows();
    if (!rows.isEmpty())
        ChangeAccountPassword(AccountsModel->Row(rows.first()).name);
}

void TfAdminPanel::ChangeAccountPassword(const QString& name)
{
    if (!fInputBox.Get())
        return;
    const QString prompt = ReplaceFirst(LangString(QStringLiteral("Authorisation"), 13), QStringLiteral("%NAME%"), name);
    QString password;
    // An account is never given an empty password: the box asks again until a password is
    // typed or it is cancelled.
    do {
        password.clear();
        if (!fInputBox->Execute(prompt, password, this, QString(), true))
            return;
    } while (password.isEmpty());
    if (links_)
        ServerLinkOf(*links_).SendPacket(217, AccountPasswordPacket(name, password));
    ShowMessageBox(LangString(QStringLiteral("Authorisation"), 14), mbIconInformation, mbButtonsOK);
}

bool TfAdminPanel::DeleteAccountOnServer(const QString& name)
{
    if (ChatUsers.FindByName(name) >= 0) {
        const QString question = ReplaceFirst(LangString(QStringLiteral("Authorisation"), 10), QStringLiteral("%NAME%"), name);
        if (ShowMessageBox(question, mbIconNone, mbButtonsYesNo) != mbResultYes)
            return false;
    }
    if (links_)
        ServerLinkOf(*links_).SendPacket(217, AccountDeletePacket(name));
    return true;
}

void TfAdminPanel::miALDeleteAccountClick()
{
    const QList<int> rows = SelectedAccountRows();
    if (rows.size() > MaxAccountsDeletedAtOnce) {
        ShowMessageBox(AdminText(20), mbIconWarning, mbButtonsOK);
        return;
    }
    if (rows.isEmpty())
        return;
    QString question;
    if (rows.size() == 1)
        question = ReplaceFirst(LangString(QStringLiteral("Authorisation"), 9), QStringLiteral("%NAME%"), AccountsModel->Row(rows.first()).name);
    else
        question = ReplaceFirst(AdminText(19), QStringLiteral("%NUM%"), QString::number(rows.size()));
    if (ShowMessageBox(question, mbIconNone, mbButtonsYesNo) != mbResultYes)
        return;
    QStringList names;
    for (int row : rows)
        names.append(AccountsModel->Row(row).name);
    bool sent = false;
    for (const QString& name : names)
        sent = DeleteAccountOnServer(name) || sent;
    // The server does not answer a deletion: the list is asked for again, so that the tree and
    // the cache show what the server kept (a refused deletion stays listed).
    if (sent)
        btDownloadAccountsListClick();
}

void TfAdminPanel::tsAccountsShow()
{
    if (Tag(tabAccounts) != 1)
        RequestTabData(tabAccounts);
}

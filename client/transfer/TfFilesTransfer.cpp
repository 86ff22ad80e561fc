/*
 * Shows one file transfer, sending or receiving, and serves as the host that its Engine calls
 * back. Sending runs from PrepareSending through the chooser to BuildOffer; receiving starts with
 * OfferArrived and goes on when btAcceptClick calls Engine.Accept. From then on the engine reports
 * progress and the end of the transfer, and the window turns this into labels, notifier captions,
 * chat lines and questions. Closing the window cancels the transfer through CancelTransfer, and
 * code that closes it while it may be hidden checks Engine.Idle afterwards. links_ may be null, in
 * which case texts are empty and settings fall back to fixed answers.
 */
#include "client/transfer/TfFilesTransfer.h"
#include "client/chat/markup/MarkupData.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include "client/chat/files/hvIgnoreList.h"
#include "client/model/hvChatUsers.h"
#include "client/launcher/hvExternalProcesses.h"
#include "client/model/IgnoreRulesAndGroups.h"
#include "client/foundation/dialogs/Choosers.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/dialogs/TfCustomDialog.h"
#include "client/parts/ChatLines.h"
#include "client/parts/FormFacts.h"
#include "client/language/LangString.h"
#include "client/parts/MediaLines.h"
#include "client/parts/ServerLink.h"
#include "client/shell/EnforcedSettings.h"
#include "client/shell/MainSettingsAccess.h"
#include "client/shell/NetworkSettings.h"
#include "client/shell/EventSoundPlaying.h"
#include "client/parts/MainForm.h"
#include "client/parts/MainWindowShell.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/text/WindowPlacement.h"
#include "client/foundation/wire/BitHelpers.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/transfer/TfChoseFiles.h"
#include "client/transfer/TransferTexts.h"
#include "platform/NotifierContract.h"
#include "platform/PlainText.h"

// Built on first use while the main form stands, and gone before it: it works for that form.
FORM_GLOBAL_OF_MAIN_FORM(TfFilesTransfer, fFilesTransfer);

namespace {

// Looks the user up afresh on each call and gives null without links, for an empty name or for a
// user not found. Callers read null as "not online", so each of them must test it before use.
const hvChatUsers::sUsers* onlineUser(const hvLinks* links, const QString& name)
{
    if (!links || name.isEmpty())
        return nullptr;
    return ChatUsers.At(ChatUsers.FindByName(name));
}

// Without links there is no language to read from, so the text is empty rather than looked up.
QString langText(const hvLinks* links, const char* section, int index)
{
    return links ? LangString(QString::fromLatin1(section), index) : QString();
}

}  // namespace

TfFilesTransfer::TfFilesTransfer(hvLinks* links, QWidget* parent) : QWidget(parent), links_(links), Engine(*this)
{
    setObjectName(QStringLiteral("fFilesTransfer"));
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        // What the labels show is the program's own texts, file names and the peer's name and
        // offer text: all shown as they are, never as rich text.
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    auto button = [this](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    Label1 = label("Label1");
    lbIP = label("lbIP");
    Label2 = label("Label2");
    lbName = label("lbName");
    Label3 = label("Label3");
    lbSize = label("lbSize");
    lbStatus = label("lbStatus");
    pFilePos = label("pFilePos");
    pSpeed = label("pSpeed");
    pTime = label("pTime");
    QFont bold = lbIP->font();
    bold.setBold(true);
    lbIP->setFont(bold);
    lbName->setWordWrap(true);
    pbProcess = new QProgressBar(this);
    pbProcess->setObjectName(QStringLiteral("pbProcess"));
    pbProcess->setRange(0, 100);
    // The bar stays hidden until LinkStarted, and TransferEnded hides it again.
    pbProcess->setVisible(false);
    gbDir = new QGroupBox(this);
    gbDir->setObjectName(QStringLiteral("gbDir"));
    eDir = new QLineEdit(gbDir);
    eDir->setObjectName(QStringLiteral("eDir"));
    eDir->setReadOnly(true);
    btChangeDir = new QPushButton(gbDir);
    btChangeDir->setObjectName(QStringLiteral("btChangeDir"));
    auto* dirRow = new QHBoxLayout(gbDir);
    dirRow->addWidget(eDir, 1);
    dirRow->addWidget(btChangeDir);
    btAccept = button("btAccept");
    btCancel = button("btCancel");
    btAdditionalOptions = button("btAdditionalOptions");
    btAdditionalOptions->setText(QStringLiteral("..."));
    pmAdditionalOptionsReceiveFiles = new QMenu(this);
    pmAdditionalOptionsReceiveFiles->setObjectName(QStringLiteral("pmAdditionalOptionsReceiveFiles"));
    QMenu* immediately = pmAdditionalOptionsReceiveFiles->addMenu(QString());
    miReceiveFilesImmediately = immediately->menuAction();
    // The object name is also the key under which serverLocked looks for a lock set by the server.
    // Renaming this action or miAutoReplaceFiles would detach it from its lock.
    miReceiveFilesImmediately->setObjectName(QStringLiteral("miReceiveFilesImmediately"));
    miReceiveFilesImmediatelyFromUser = immediately->addAction(QString());
    miReceiveFilesImmediatelyFromUser->setObjectName(QStringLiteral("miReceiveFilesImmediatelyFromUser"));
    miReceiveFilesImmediatelyFromAll = immediately->addAction(QString());
    miReceiveFilesImmediatelyFromAll->setObjectName(QStringLiteral("miReceiveFilesImmediatelyFromAll"));
    pmAdditionalOptionsReceiveFiles->addSeparator();
    miAutoReplaceFiles = pmAdditionalOptionsReceiveFiles->addAction(QString());
    miAutoReplaceFiles->setObjectName(QStringLiteral("miAutoReplaceFiles"));
    // The check marks are set from the rules and settings each time the menu opens, so a mark left
    // by a click is not what decides the next change.
    for (QAction* a : {miReceiveFilesImmediatelyFromUser, miReceiveFilesImmediatelyFromAll, miAutoReplaceFiles})
        a->setCheckable(true);

    auto* info = new QGridLayout;
    info->addWidget(Label1, 0, 0);
    info->addWidget(lbIP, 0, 1);
    info->addWidget(Label2, 1, 0);
    info->addWidget(lbName, 1, 1);
    info->addWidget(Label3, 2, 0);
    info->addWidget(lbSize, 2, 1);
    info->setColumnStretch(1, 1);
    auto* figures = new QHBoxLayout;
    figures->addWidget(pFilePos);
    figures->addStretch(1);
    figures->addWidget(pSpeed);
    figures->addStretch(1);
    figures->addWidget(pTime);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btAdditionalOptions);
    buttons->addWidget(btAccept);
    buttons->addWidget(btCancel);
    auto* column = new QVBoxLayout(this);
    column->addLayout(info);
    column->addWidget(gbDir);
    column->addWidget(pbProcess);
    column->addLayout(figures);
    column->addWidget(lbStatus);
    column->addLayout(buttons);
    resize(420, 260);

    // The window starts with neither direction chosen. ShowIncomingOfferDisplay brings out the
    // controls for receiving, PrepareSending those for sending.
    btAccept->setVisible(false);
    btAccept->setEnabled(false);
    btCancel->setEnabled(false);
    btAdditionalOptions->setVisible(false);
    gbDir->setVisible(false);
    connect(btAccept, &QPushButton::clicked, this, [this] { btAcceptClick(); });
    connect(btCancel, &QPushButton::clicked, this, [this] { btCancelClick(); });
    connect(btChangeDir, &QPushButton::clicked, this, [this] { btChangeDirClick(); });
    // The locks, the peer's name and the check marks are brought up to date before the menu
    // appears, since all of them can change between two openings.
    connect(btAdditionalOptions, &QPushButton::clicked, this, [this] {
        pmAdditionalOptionsReceiveFilesPopup();
        pmAdditionalOptionsReceiveFiles->popup(btAdditionalOptions->mapToGlobal(QPoint(0, btAdditionalOptions->height())));
    });
    // The lock is tested again at the click, because the item was enabled or disabled when the
    // menu opened and a lock may have arrived since. Both items of the submenu share the submenu's
    // lock.
    connect(miReceiveFilesImmediatelyFromUser, &QAction::triggered, this, [this] {
        if (!serverLocked(miReceiveFilesImmediately))
            IgnoreList.ToggleReceiveFilesWithoutRequest(Engine.PeerName);
    });
    connect(miReceiveFilesImmediatelyFromAll, &QAction::triggered, this, [this] {
        if (!links_ || serverLocked(miReceiveFilesImmediately))
            return;
        // The new value is the opposite of the stored setting, not the action's own check mark, so
        // a setting changed elsewhere while the menu was open is still flipped correctly.
        CurrentMainSettingsStore().Set(&sMainSettingsRecord::ReceiveFilesImmediately, !CurrentMainSettings().ReceiveFilesImmediately);
        SaveCurrentMainSettings();
    });
    connect(miAutoReplaceFiles, &QAction::triggered, this, [this] {
        if (!links_ || serverLocked(miAutoReplaceFiles))
            return;
        CurrentMainSettingsStore().Set(&sMainSettingsRecord::AutoReplaceFiles, !CurrentMainSettings().AutoReplaceFiles);
        SaveCurrentMainSettings();
    });
}

TfFilesTransfer::~TfFilesTransfer()
{
    if (fFilesTransfer == this)
        fFilesTransfer = nullptr;
}

QString TfFilesTransfer::text(int index) const
{
    return langText(links_, "FileTransfer", index);
}

void TfFilesTransfer::ApplyLanguage()
{
    // The role caption follows the transfer's direction.
    Label1->setText(text(Engine.IsReceiver && !Engine.Idle ? 13 : 12));
    // This puts the plain title back. While a transfer runs, the next ProgressChanged replaces it
    // with the caption for the current state.
    setWindowTitle(text(0));
}

void TfFilesTransfer::setStatus(const QString& t, bool error)
{
    lbStatus->setText(t);
    QPalette pal = lbStatus->palette();
    // The normal colour is taken from the window's palette, not the label's, because the label may
    // still carry the red of an earlier failure.
    pal.setColor(QPalette::WindowText, error ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    lbStatus->setPalette(pal);
}

namespace {

// The transfers' notifier is one: its custom data is the kind alone.
QByteArray transferNotifierData()
{
    return QByteArray(1, char(notifier::KindFileTransfer));
}

hvExternalProcesses& transferLauncher(const hvLinks* links)
{
    // The folder and the token are copied on each call, so a notifier started later runs with the
    // main form's current values.
    if (links) {
        ExternalProcesses.ProgramFolder = FormFactsOf(*links).CompanionsFolder();
        ExternalProcesses.ChannelToken = MainWindowShellOf(*links).ProgramChannelToken;
    }
    return ExternalProcesses;
}

}  // namespace

// With flash the window stays hidden and the notifier stands for it, as for an incoming offer;
// without flash the window itself is shown too. The notifier is started first, because the last
// branch checks whether one is really there before it falls back to the taskbar.
void TfFilesTransfer::StartNotifier(bool flash)
{
    hvExternalProcesses& launcher = transferLauncher(links_);
    const QByteArray custom = transferNotifierData();
    if (launcher.FindNotifier(custom) >= 0) {
        StopNotifierFlashing();
    } else if (links_ && !MainWindowShellOf(*links_).ProgramChannelName.isEmpty()) {
        // (Without the main window's channel the notifier could report nothing back.)
        launcher.RunNotifier(windowTitle(), custom, objectName(), MainWindowShellOf(*links_).ProgramChannelName, flash);
    }
    if (!flash) {
        // Only a hidden window is placed. One already on screen stays where the user has moved it.
        if (isHidden())
            placeOnMainWindow();
        show();
        raise();
    } else if ((launcher.FindNotifier(custom) < 0 || !launcher.NotifierProgramPresent(notifier::KindFileTransfer))
               && isHidden()) {
        // No button could stand for the offer (the program is missing or every slot is taken):
        // the window itself waits in the taskbar, so that the offer is not lost from sight.
        showMinimized();
    }
}

// Centres the window over the main window if that can be seen, otherwise in the free area of its
// screen. With no screen at all the window keeps its position.
void TfFilesTransfer::placeOnMainWindow()
{
    const QWidget* main = MainFormWindow();
    const bool onMain = main && main->isVisible() && !main->isMinimized();
    QScreen* screen = onMain && main->screen() ? main->screen() : this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const TRect area = RectFromQRect(screen->availableGeometry());
    const TRect around = onMain ? RectFromQRect(main->frameGeometry()) : area;
    // The size it will show with: its layout settles the size first (before the first showing
    // the window has no frame yet).
    if (QLayout* l = layout())
        l->activate();
    // Takes the larger of frame and content in each direction, so a frame not yet known can't make
    // the window count as smaller than it is.
    const QSize outer = frameGeometry().size().expandedTo(size());
    TRect r = CentreRect(around, TRect{0, 0, outer.width(), outer.height()});
    // The fitting comes after the centring, since a main window near the edge of the screen could
    // otherwise put this one partly outside.
    FitRectIntoArea(r, area);
    move(r.Left, r.Top);
}

void TfFilesTransfer::StopNotifier()
{
    // The slot is looked up by the custom data each time rather than remembered, so a notifier
    // that has gone simply gives a negative slot and nothing is done.
    const int slot = ExternalProcesses.FindNotifier(transferNotifierData());
    if (slot >= 0)
        ExternalProcesses.EndNotifier(slot);
}

void TfFilesTransfer::StopNotifierFlashing()
{
    const int slot = ExternalProcesses.FindNotifier(transferNotifierData());
    if (slot >= 0)
        ExternalProcesses.SetNotifierFlashing(slot, false);
}

// Keeps the window's title and the notifier's caption the same. Without a notifier only the title
// changes, and StartNotifier passes that title on when it starts one later.
void TfFilesTransfer::SetNotifierTitle(const QString& t)
{
    if (windowTitle() != t)
        setWindowTitle(t);
    const int slot = ExternalProcesses.FindNotifier(transferNotifierData());
    if (slot >= 0)
        ExternalProcesses.SetNotifierCaption(slot, t);
}

bool TfFilesTransfer::HasNoPeerConnection() const
{
    return !Engine.HasPeerConnection();
}

// Clears everything an earlier transfer left in the window and sets it up for sending. The engine
// is called last, so that whatever it reports back is not wiped out by this clearing.
void TfFilesTransfer::PrepareSending(const QString& userName)
{
    Finished = false;
    // From here on the transfer counts as under way although nothing is chosen yet. Closing the
    // chooser relies on this to find something to cancel.
    Engine.Idle = false;
    Engine.IsReceiver = false;
    Label1->setText(text(12));
    // The label holds the user's name. TransferEnded and TransferFinished read it back for the
    // chat line, so it must stay unchanged until the transfer is over.
    lbIP->setText(userName);
    lbName->clear();
    lbSize->clear();
    btAccept->setVisible(false);
    btAccept->setEnabled(false);
    btCancel->setVisible(true);
    btCancel->setEnabled(true);
    btCancel->setText(langText(links_, "Buttons", 4));
    btAdditionalOptions->setVisible(false);
    gbDir->setVisible(false);
    pFilePos->clear();
    pSpeed->clear();
    pTime->clear();
    pbProcess->setValue(0);
    pbProcess->setVisible(false);
    setStatus(text(22));
    Engine.PrepareSending(userName);
}

void TfFilesTransfer::ShowChooseFiles()
{
    if (!fChoseFiles.Get())
        return;
    // Showing the chooser empties its list and ties its closing to this window, so this belongs at
    // the start of a transfer.
    fChoseFiles->show();
    fChoseFiles->raise();
}

// Returns 0 only for a refused offer, which leaves the chooser open for another choice. Anything
// else gives 1, including a transfer that ended while the offer was being built.
int TfFilesTransfer::BuildOffer(const QStringList& paths)
{
    if (Engine.BuildOffer(paths) == TransferEngine::OfferRefused) {
        ShowMessageBox(text(31), mbIconError, mbButtonsOK);
        return 0;
    }
    // The chooser goes once the offer is out or the transfer ended; closing it must not close
    // this window.
    if (TfChoseFiles* chooser = fChoseFiles.Made()) {
        chooser->ChooserClosesTransfer = false;
        // The close is queued because this call usually comes from the chooser's own btReadyClick,
        // which is still running. With the chooser as context, the queued call is dropped if the
        // chooser is destroyed first.
        QMetaObject::invokeMethod(chooser, [chooser] { chooser->close(); }, Qt::QueuedConnection);
    }
    return 1;
}

// Fills the window from the engine's fields, so the engine must have stored the peer, the
// description, the size and the folder before this runs.
void TfFilesTransfer::ShowIncomingOfferDisplay()
{
    Finished = false;
    Label1->setText(text(13));
    lbIP->setText(Engine.PeerName);
    lbName->setText(Engine.ObjectText);
    lbSize->setText(FormatFileSize(Engine.TotalSize));
    btAccept->setVisible(true);
    btAccept->setEnabled(true);
    btCancel->setVisible(true);
    btCancel->setEnabled(true);
    btCancel->setText(langText(links_, "Buttons", 4));
    btAdditionalOptions->setVisible(true);
    gbDir->setVisible(true);
    // The edit field now holds the folder that counts; btAcceptClick reads it back from here.
    eDir->setText(Engine.ReceiveFolder);
    btChangeDir->setText(langText(links_, "Buttons", 13));
    btChangeDir->setEnabled(true);
    pFilePos->clear();
    pSpeed->clear();
    pTime->clear();
    pbProcess->setValue(0);
    pbProcess->setVisible(false);
    setStatus(text(24));
}

void TfFilesTransfer::btAcceptClick()
{
    QString folder = eDir->text();
    // The engine's folder is given with a closing slash, so "/home/ann" becomes "/home/ann/" and
    // one that already ends so is left alone.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    Engine.ReceiveFolder = folder;
    // Results 1 and 2 each bring a message, and anything else passes silently. The Accept button
    // is not touched here: TransferStarted and OfferWithdrawn take it away.
    switch (Engine.Accept(false)) {
    case 1:
        ShowMessageBox(text(38), mbIconInformation, mbButtonsOK);
        break;
    case 2:
        ShowMessageBox(text(39), mbIconInformation, mbButtonsOK);
        break;
    default:
        break;
    }
}

void TfFilesTransfer::hideAcceptButton()
{
    btAccept->setVisible(false);
    btAccept->setEnabled(false);
}

void TfFilesTransfer::btCancelClick()
{
    // Closing is the cancellation: closeEvent calls CancelTransfer. Esc and the end of a finished
    // transfer come through this button as well.
    close();
}

void TfFilesTransfer::btChangeDirClick()
{
    // The choice goes into the edit field only. The engine learns of it when the offer is
    // accepted.
    const QString chosen = ChooseFolder(this, text(3), eDir->text());
    if (chosen.isEmpty())
        return;
    eDir->setText(chosen.endsWith(QLatin1Char('/')) ? chosen : chosen + QLatin1Char('/'));
}

bool TfFilesTransfer::serverLocked(const QAction* item) const
{
    // Without links there is no server whose lock could apply, so nothing counts as locked.
    return links_ && item && CurrentEnforcedSettings().IsLocked(item->objectName());
}

void TfFilesTransfer::ApplyServerLocks()
{
    // miReceiveFilesImmediately is the submenu's own action, so disabling it puts both items
    // inside out of reach.
    for (QAction* item : {miReceiveFilesImmediately, miAutoReplaceFiles})
        item->setEnabled(!serverLocked(item));
}

void TfFilesTransfer::pmAdditionalOptionsReceiveFilesPopup()
{
    ApplyServerLocks();
    miReceiveFilesImmediatelyFromUser->setText(ReplaceFirst(text(54), QStringLiteral("%NAME%"), Engine.PeerName));
    const hvChatUsers::sUsers* u = onlineUser(links_, Engine.PeerName);
    // A peer who is not online has no known address, so the rule is then looked up with the name
    // and an empty address.
    miReceiveFilesImmediatelyFromUser->setChecked(IgnoreList.HasRule(Engine.PeerName, u ? u->Address : QString(), IgnoreRule::AcceptFilesWithoutAsking));
    if (links_) {
        miReceiveFilesImmediatelyFromAll->setChecked(CurrentMainSettings().ReceiveFilesImmediately);
        miAutoReplaceFiles->setChecked(CurrentMainSettings().AutoReplaceFiles);
    }
}

// Ends the transfer from this side, whatever state it is in. The order matters: the chooser goes
// first, then the engine stops, and only then is the keep-awake state worked out again, from a
// transfer that is over.
void TfFilesTransfer::CancelTransfer()
{
    if (fChoseFiles.IsVisible()) {
        // Without this the chooser's closing would close this window in turn, in the middle of the
        // cancellation.
        fChoseFiles->ChooserClosesTransfer = false;
        fChoseFiles->close();
    }
    Engine.CancelTransfer();
    Finished = true;
    if (links_)
        MediaLinesOf(*links_).UpdateKeepAwake();
    StopNotifier();
}

void TfFilesTransfer::FormActivate()
{
    // Once the user has come to the window, the notifier need not call for attention any more.
    StopNotifierFlashing();
    if (btAccept->isVisible() && btAccept->isEnabled())
        btAccept->setFocus();
    // The chooser belongs in front of the window it fills.
    if (fChoseFiles.IsVisible()) {
        // The chooser is already visible, so show() causes no new show event and its list is kept;
        // raise() then puts it in front.
        fChoseFiles->show();
        fChoseFiles->raise();
    }
}

void TfFilesTransfer::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // While a modal window of the program is open elsewhere, this window is of no use: it is not
    // restored from the taskbar, and brought to the front from outside it goes back there.
    // (A modal dialog of this window's own, such as the folder chooser, is part of it.)
    const QWidget* modal = QApplication::activeModalWidget();
    // The loop climbs from the modal window through its parents and clears the flag on meeting
    // this window. For a folder chooser opened here the second step reaches this window, so it is
    // not blocked; a modal of another window runs out of parents and leaves it blocked.
    bool blocked = modal != nullptr;
    for (const QWidget* w = modal; w && blocked; w = w->parentWidget())
        blocked = w != this;
    if (event->type() == QEvent::WindowStateChange && blocked) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        // True only for a change out of the minimized state, so going down to the taskbar or being
        // maximized passes through.
        if ((change->oldState() & Qt::WindowMinimized) && !isMinimized()) {
            QTimer::singleShot(0, this, [this] { showMinimized(); });
            return;
        }
    }
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        FormActivate();
        // Minimizing is left to the event loop, since the activation is still being handled here.
        if (blocked && !isMinimized())
            QTimer::singleShot(0, this, [this] { showMinimized(); });
    }
}

void TfFilesTransfer::closeEvent(QCloseEvent* event)
{
    // CancelTransfer may lead back to close(). The flag lets such an inner close event through
    // without starting a second cancellation.
    if (!closing) {
        closing = true;
        CancelTransfer();
        closing = false;
    }
    QWidget::closeEvent(event);
}

void TfFilesTransfer::keyPressEvent(QKeyEvent* event)
{
    // While the button is disabled, as during the closing countdown, Esc does nothing of its own
    // and goes to QWidget.
    if (event->key() == Qt::Key_Escape && btCancel->isEnabled()) {
        btCancel->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfFilesTransfer::OnOfferingUserLeft()
{
    Engine.OnOfferingUserLeft();
}

void TfFilesTransfer::OnServerConnectionLost()
{
    Engine.OnServerConnectionLost();
}

// ---- TransferHost ----

void TfFilesTransfer::SendSignal(const QByteArray& payload)
{
    // Without a link to the server the payload is dropped, and the engine is not told.
    if (links_)
        ServerLinkOf(*links_).SendPacket(204, payload);
}

bool TfFilesTransfer::TransfersAllowed() const
{
    // Only this one bit counts: flags of 0x06 give true, 0x05 give false.
    return sServerOptions.Flags & 0x02;
}

bool TfFilesTransfer::PeerOnline(const QString& name) const
{
    return onlineUser(links_, name) != nullptr;
}

int TfFilesTransfer::PeerVersion(const QString& name) const
{
    const hvChatUsers::sUsers* u = onlineUser(links_, name);
    // A peer who is not online gives 0, so 0 can't be told apart from a version reported as 0.
    return u ? u->ClientVersion : 0;
}

bool TfFilesTransfer::SameTransferLevel(const QString& name) const
{
    const hvChatUsers::sUsers* u = onlineUser(links_, name);
    // Without links or with the peer offline the answer is false, the same as for differing
    // levels.
    return u && links_ && EqualBits6To7(FormFactsOf(*links_).OwnUserFlags, u->UserFlags);
}

bool TfFilesTransfer::IgnoresOffersFrom(const QString& name) const
{
    const hvChatUsers::sUsers* u = onlineUser(links_, name);
    // An offline sender is still checked, with an empty address in place of the real one.
    return IgnoreList.HasRule(name, u ? u->Address : QString(), IgnoreRule::FileOffers);
}

bool TfFilesTransfer::AcceptsWithoutAsking(const QString& name) const
{
    // The general setting comes first and holds for any sender. The rule for a single user is
    // consulted only while that user is online, unlike the menu's check mark, which is looked up
    // for an offline peer too.
    if (links_ && CurrentMainSettings().ReceiveFilesImmediately)
        return true;
    const hvChatUsers::sUsers* u = onlineUser(links_, name);
    return u && IgnoreList.HasRule(name, u->Address, IgnoreRule::AcceptFilesWithoutAsking);
}

QString TfFilesTransfer::ReceiveFolderFor(const QString& peer) const
{
    if (!links_)
        return QString();
    QString folder = CurrentMainSettings().ReceivedFilesDirectory;
    // An empty setting means the standard folder of the main form. Whether each peer gets a folder
    // of their own is then settled by ReceiveFolderForPeer.
    if (folder.isEmpty())
        folder = FormFactsOf(*links_).ReceivedFilesFolder;
    return ReceiveFolderForPeer(folder, peer, CurrentMainSettings().DivideFilesFromDifferentUsers);
}

bool TfFilesTransfer::DividesFilesByPeer() const
{
    return links_ && CurrentMainSettings().DivideFilesFromDifferentUsers;
}

int TfFilesTransfer::RelayPolicy() const
{
    return sServerOptions.FileRelayMode;
}

QByteArray TfFilesTransfer::OwnAddress() const
{
    if (!links_)
        return QByteArray(4, 0);
    const QByteArray a = ServerLinkOf(*links_).LocalTcpAddressBytes().left(4);
    // The result has exactly 4 bytes in every case. A longer address is cut to its first 4, and a
    // shorter or empty one becomes four zero bytes.
    return a.size() == 4 ? a : QByteArray(4, 0);
}

quint16 TfFilesTransfer::ListenPort() const
{
    // 30700 stands in while there are no links to read the network settings by.
    return links_ ? quint16(CurrentNetworkSettings().Client_TCP_port) : 30700;
}

bool TfFilesTransfer::AutoReplaceFiles() const
{
    return links_ && CurrentMainSettings().AutoReplaceFiles;
}

void TfFilesTransfer::AskReplace(const QString& path, qint64 oldSize, qint64 newSize)
{
    // Asked while a socket event is handled: the box stays open beside the window and its answer
    // comes back later; the transfer waits for it. The engine asks one file at a time.
    WithdrawReplaceQuestion();
    TfCustomDialog* box = fCustomDialog.Get();
    // The answer is queued here, so the engine gets it after AskReplace has returned, just as it
    // would from a real box.
    if (!box) {
        // No question box to ask with: the file is kept, as when the question is closed.
        QMetaObject::invokeMethod(this, [this] { Engine.AnswerReplaceQuestion(ReplaceAnswer::No); }, Qt::QueuedConnection);
        return;
    }
    QString q = ReplaceFirst(text(48), QStringLiteral("%FILENAME%"), path);
    q = ReplaceFirst(q, QStringLiteral("%OLDFILESIZE%"), FormatFileSize(oldSize));
    q = ReplaceFirst(q, QStringLiteral("%NEWFILESIZE%"), FormatFileSize(newSize));
    replaceQuestion = box;
    // The box is shared through fCustomDialog, so the connection is kept and cut after one answer.
    // Left in place, it would take the answer to a later question as its own.
    replaceAnswered = connect(box, &TfCustomDialog::Answered, this, [this](int answer) {
        // Both members are emptied before the engine hears the answer. It may ask about the next
        // file from within that call, and clearing afterwards would wipe out the new question.
        disconnect(std::exchange(replaceAnswered, {}));
        replaceQuestion = nullptr;
        // Closed without a button (Esc, the close box): the file is kept, as with No.
        Engine.AnswerReplaceQuestion(answer == 1   ? ReplaceAnswer::Yes
                                     : answer == 3 ? ReplaceAnswer::YesToAll
                                     : answer == 4 ? ReplaceAnswer::NoToAll
                                                   : ReplaceAnswer::No);
    });
    box->Ask(q, this);
}

void TfFilesTransfer::WithdrawReplaceQuestion()
{
    // Disconnected before the box is withdrawn, so that its closing can't reach the engine as an
    // answer. With no question open both steps do nothing, which lets AskReplace call this every
    // time.
    disconnect(std::exchange(replaceAnswered, {}));
    if (TfCustomDialog* box = std::exchange(replaceQuestion, nullptr))
        box->Withdraw();
}

QByteArray TfFilesTransfer::PeerServerAddress(const QString& name) const
{
    const hvChatUsers::sUsers* u = onlineUser(links_, name);
    // An empty result covers both a peer who is offline and an address that is not valid IPv4.
    return u && IsValidIPv4(u->Address) ? IPv4ToBin(u->Address) : QByteArray();
}

void TfFilesTransfer::AskAboutConnection(const QString& address)
{
    // Asked from a socket event: the question must not hold the handler up, so it stays open
    // beside the window and its answer comes back later. The engine asks one at a time.
    WithdrawConnectionQuestion();
    QString question = text(58);
    question.replace(QStringLiteral("%NAME%"), Engine.PeerName);
    question.replace(QStringLiteral("%ADDRESS%"), address);
    auto* box = new QMessageBox(QMessageBox::Warning, GetProgramTitle(), question, QMessageBox::Yes | QMessageBox::No, this);
    box->button(QMessageBox::Yes)->setText(langText(links_, "Buttons", 48));
    box->button(QMessageBox::No)->setText(langText(links_, "Buttons", 49));
    box->setObjectName(QStringLiteral("ConnectionQuestion"));
    // The peer's name is shown as typed, never as markup.
    box->setTextFormat(Qt::PlainText);
    // Pressing Enter without reading refuses the connection.
    box->setDefaultButton(QMessageBox::No);
    box->setWindowModality(Qt::NonModal);
    // The box deletes itself on closing, so connectionQuestion must be emptied by then: by the
    // finished handler, or by WithdrawConnectionQuestion.
    box->setAttribute(Qt::WA_DeleteOnClose);
    connectionQuestion = box;
    connect(box, &QMessageBox::finished, this, [this, box](int result) {
        // A withdrawn or replaced box still emits finished when it closes. It is no longer the
        // current question, so its result is not passed on.
        if (connectionQuestion != box)
            return;
        connectionQuestion = nullptr;
        // Anything but Yes counts as a refusal, including closing the box.
        Engine.AnswerConnectionQuestion(result == QMessageBox::Yes);
    });
    box->show();
    box->raise();
}

void TfFilesTransfer::WithdrawConnectionQuestion()
{
    // The pointer is emptied before the close, which is how the finished handler knows that this
    // is no answer.
    QMessageBox* box = std::exchange(connectionQuestion, nullptr);
    if (box)
        box->close();
}

void TfFilesTransfer::OfferArrived()
{
    // The window is filled before the notifier starts, because without a notifier StartNotifier
    // puts the window itself into the taskbar at once.
    ShowIncomingOfferDisplay();
    StartNotifier(true);
    if (links_) {
        PlayClientEventSound(EventSound::Files, QString());
        MediaLinesOf(*links_).UpdateKeepAwake();
    }
}

void TfFilesTransfer::PeerBusy()
{
    setStatus(text(28));
}

void TfFilesTransfer::OfferDescribed()
{
    // Fills the labels that PrepareSending left empty. The chat lines at the end take the name and
    // the size from them.
    lbName->setText(Engine.ObjectText);
    lbSize->setText(FormatFileSize(Engine.TotalSize));
}

void TfFilesTransfer::OfferSent()
{
    setStatus(text(23));
}

void TfFilesTransfer::LinkStarted()
{
    pbProcess->setVisible(true);
    if (Engine.RelayMode)
        pFilePos->setToolTip(PlainHint(text(47)));
}

void TfFilesTransfer::TransferStarted()
{
    // The receiving side has taken the offer by now, so it can be neither accepted again nor sent
    // to another folder.
    if (Engine.IsReceiver) {
        hideAcceptButton();
        btChangeDir->setEnabled(false);
    }
    // Each side names what it does: the receiving window says "Receiving...".
    setStatus(text(Engine.IsReceiver ? 20 : 19));
    // This text holds the place until a speed is known. TransferFinished compares the label with
    // it, so both must use the same index.
    pSpeed->setText(text(21));
}

void TfFilesTransfer::ProgressChanged(const TransferProgress& pr)
{
    pbProcess->setValue(pr.Percent);
    const QString percent = QString::number(pr.Percent);
    // At 37 percent an accepted offer puts "37" in place of %PER%. The sending side shows a text
    // without a percentage until the first bytes are done, so a peer who has not answered yet
    // doesn't appear as 0 percent.
    if (Engine.IsReceiver)
        // An offer not taken yet names its sender, in the window's caption and so on its notifier.
        SetNotifierTitle(Engine.Accepted ? ReplaceFirst(text(2), QStringLiteral("%PER%"), percent)
                                         : ReplaceFirst(text(46), QStringLiteral("%NAME%"), Engine.PeerName));
    else
        SetNotifierTitle(pr.Done != 0 ? ReplaceFirst(text(1), QStringLiteral("%PER%"), percent) : text(40));
    if (pFilePos->text() != pr.FilePosition)
        pFilePos->setText(pr.FilePosition);
    // Clearing wins over a speed in the same report, and the time left goes with it because it is
    // worked out from the speed.
    if (pr.ClearSpeed) {
        pSpeed->clear();
        pTime->clear();
        return;
    }
    if (pr.HasSpeed) {
        // The time left is shown only together with a speed. It is reckoned on what remains: with
        // a total of 1000 and 400 done, on 600.
        pSpeed->setText(TransferSpeedText(pr.Speed));
        if (pr.HasTimeLeft)
            pTime->setText(TransferTimeLeftText(Engine.TotalSize - pr.Done, pr.Speed, [this](int i) { return text(i); }));
    }
}

// Gives the text for the status line and the chat. A reason not listed here gives an empty text,
// so a new reason needs its own case to be seen by the user.
QString TfFilesTransfer::ReasonText(TransferEndReason reason) const
{
    switch (reason) {
    case TransferEndReason::ReceiverAborted: return text(25);
    case TransferEndReason::SenderAborted: return text(26);
    case TransferEndReason::OfferWithdrawn: return text(30);
    case TransferEndReason::PeerOffline: return text(27);
    case TransferEndReason::Declined: return text(29);
    case TransferEndReason::ListTooLarge: return text(31);
    case TransferEndReason::UnreadableFile: return ReplaceFirst(text(33), QStringLiteral("%DIR%"), Engine.UnreadablePath);
    case TransferEndReason::OfferMismatch: return text(32);
    case TransferEndReason::UnwritableFile: return text(34);
    case TransferEndReason::NothingToSend: return text(37);
    case TransferEndReason::NoConnection: case TransferEndReason::PeerCouldNotConnect: return text(36);
    case TransferEndReason::WaitExpired: return text(42);
    case TransferEndReason::AddressInUse: return text(43);
    case TransferEndReason::SocketFailed: return text(44);
    // This and the next two reasons share one text and differ only in the code put into it.
    case TransferEndReason::EmptyResumeObject: return ReplaceFirst(text(45), QStringLiteral("%CODE%"), QStringLiteral("1"));
    case TransferEndReason::UnknownRecord: return ReplaceFirst(text(45), QStringLiteral("%CODE%"), QStringLiteral("3"));
    case TransferEndReason::RecordTooLong: return ReplaceFirst(text(45), QStringLiteral("%CODE%"), QStringLiteral("4"));
    default: return QString();
    }
}

// Reports a transfer that failed or was broken off. The window stays open with the reason in red.
void TfFilesTransfer::TransferEnded(TransferEndReason reason)
{
    const QString why = ReasonText(reason);
    if (links_) {
        QString line = langText(links_, "MainWindow", Engine.IsReceiver ? 100 : 101);
        // The names are taken from the labels, which still show this transfer. They come from
        // outside the program, so they go in through MarkupData; the size is the program's own
        // text and goes in as it is.
        line = ReplaceFirst(line, QStringLiteral("%FILES%"), MarkupData(lbName->text()));
        line = ReplaceFirst(line, QStringLiteral("%NAME%"), MarkupData(lbIP->text()));
        line = ReplaceFirst(line, QStringLiteral("%SIZE%"), lbSize->text());
        // A reason may name a path, which is no markup either.
        line = ReplaceFirst(line, QStringLiteral("%REASON%"), MarkupData(why));
        ChatLinesOf(*links_).AddSystemLine(line, QStringLiteral(";sys"), true, true, QStringLiteral("error"));
    }
    pbProcess->setVisible(false);
    setStatus(why, true);
    pTime->clear();
    // The same caption that CloseCountdown extends with the seconds.
    btCancel->setText(langText(links_, "Buttons", 5));
}

void TfFilesTransfer::CloseCountdown(int n)
{
    // At 0 the button is enabled again before the window closes, so it is not left disabled for
    // the next use.
    if (n == 0) {
        btCancel->setEnabled(true);
        close();
        // A hidden window closes without a close event; the transfer still ends here.
        if (!Engine.Idle)
            CancelTransfer();
        return;
    }
    // With n at 3 the caption ends in " [3]".
    const QString caption = langText(links_, "Buttons", 5) + QStringLiteral(" [") + QString::number(n) + QStringLiteral("]");
    if (btCancel->text() != caption)
        btCancel->setText(caption);
    // While the count runs the button only displays it; Esc is held off by the same disabling.
    btCancel->setEnabled(false);
}

void TfFilesTransfer::TransferFinished()
{
    pTime->setText(text(15));
    btCancel->setText(langText(links_, "Buttons", 5));
    // A transfer too short for any speed report still shows the placeholder here, which would make
    // no sense after the end.
    if (pSpeed->text() == text(21))
        pSpeed->clear();
    // Set before the window is closed below, so the transfer already counts as finished when the
    // cancellation runs.
    Finished = true;
    if (links_) {
        // The receiving side gets its chat line in every case, the sending side only if the
        // setting asks for it.
        if (Engine.IsReceiver) {
            btChangeDir->setText(langText(links_, "Buttons", 14));
            btChangeDir->setEnabled(true);
            // The line needs a working link, so this text goes in as markup, unlike the plain
            // names put in through MarkupData.
            const QString link = ReceivedObjectLink(Engine.ReceiveFolder, Engine.ObjectText);
            QString line = ReplaceFirst(langText(links_, "MainWindow", 97), QStringLiteral("%FILES%"), link);
            line = ReplaceFirst(line, QStringLiteral("%NAME%"), MarkupData(lbIP->text()));
            line = ReplaceFirst(line, QStringLiteral("%SIZE%"), lbSize->text());
            ChatLinesOf(*links_).AddSystemLine(line, QStringLiteral(";sys"), true, true, QStringLiteral("normal_flash"));
        } else if (CurrentMainSettings().SendFilesLogging) {
            QString line = ReplaceFirst(langText(links_, "MainWindow", 99), QStringLiteral("%FILES%"), MarkupData(lbName->text()));
            line = ReplaceFirst(line, QStringLiteral("%NAME%"), MarkupData(lbIP->text()));
            line = ReplaceFirst(line, QStringLiteral("%SIZE%"), lbSize->text());
            ChatLinesOf(*links_).AddSystemLine(line, QStringLiteral(";sys"), true, true, QStringLiteral("normal_flash"));
        }
    }
    // click() on a disabled button does nothing, so the button must be enabled first for the
    // window to close.
    btCancel->setEnabled(true);
    btCancel->click();
    // If the window was hidden, the click closed it without a close event, and the engine has to
    // be stopped from here.
    if (!Engine.Idle)
        CancelTransfer();
}

void TfFilesTransfer::OfferWithdrawn()
{
    // There is nothing left to accept. The window stays open, so the button must go or it could
    // still be pressed.
    hideAcceptButton();
}

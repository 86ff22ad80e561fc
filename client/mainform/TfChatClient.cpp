#include "client/mainform/TfChatClient.h"

#include <QCloseEvent>
#include <QApplication>
#include <QGuiApplication>
#include <QTimer>

#include "client/accounts/AccountsPart.h"
#include "client/accounts/LoginPart.h"
#include "client/admin/AdminPart.h"
#include "client/chat/ChatPart.h"
#include "client/contacts/ContactsPart.h"
#include "client/extensions/ExtensionsPart.h"
#include "client/foundation/dialogs/hvAccountCombo.h"
#include "client/mainform/FormLanguageHost.h"
#include "client/mainform/ServerCommandTable.h"
#include "client/mainform/FoundationPart.h"
#include "client/language/LanguagePart.h"
#include "client/media/MediaPart.h"
#include "client/messages/MessagesPart.h"
#include "client/protocol/ProtocolPart.h"
#include "client/mainform/ShellPart.h"
#include "client/mainform/ShellWindowPart.h"
#include "client/transfer/TransferPart.h"
#include "client/parts/PartLinks.h"
#include "platform/PlainText.h"

TfChatClient* fChatClient = nullptr;

namespace {
// The accessors of client/parts/MainForm.h answer with whatever form fChatClient holds (tests
// point it at forms of their own): the main form's library names that variable to them before
// main() runs.
const bool mainFormSourceSet = [] {
    SetMainFormSource([]() -> hvLinks* { return fChatClient; });
    return true;
}();
}  // namespace

namespace {
// Hears every modal window of the program close (a dialog's or a message box's own loop ending)
// and tells the main form once that step is over: the skinned look and the tray's unread state
// are brought up to date, as after anything the user did in a modal window.
class ModalEndWatcher : public QObject {
public:
    explicit ModalEndWatcher(TfChatClient* form) : QObject(form), form_(form) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && watched->isWidgetType()) {
            const auto* window = static_cast<QWidget*>(watched);
            if (window->isWindow() && window->isModal() && window != form_)
                QTimer::singleShot(0, form_, [form = form_] { form->shellWindowPart().ApplicationEvents1ModalEnd(); });
        }
        return false;
    }

private:
    TfChatClient* form_;
};

// Points the parts made meanwhile at one main form's set, and forgets it afterwards.
struct MakingParts {
    explicit MakingParts(const hvPartSet* set) : before(hvLinks::Making) { hvLinks::Making = set; }
    ~MakingParts() { hvLinks::Making = before; }
    const hvPartSet* before;
};
} // namespace

hvPartSetOwner::hvPartSetOwner() : partSet_(new hvPartSet) {}
hvPartSetOwner::~hvPartSetOwner() { delete partSet_; }

TfChatClient::TfChatClient(QWidget* parent) : QMainWindow(parent), hvLinks(partSet_)
{
    links_.form = this;
    links_.window = this;
    links_.messageWindow = this;
    {
        // Each part is linked as soon as it is made: a part may call the parts made before it.
        const MakingParts making(&links_);
        foundation_.reset(new FoundationPart);
        links_.foundation = foundation_.get();
        links_.facts = foundation_.get();
        protocol_.reset(new ProtocolPart);
        links_.connection = protocol_.get();
        links_.serverLink = protocol_.get();
        links_.session = protocol_.get();
        links_.connectionIface = protocol_.get();
        links_.sessionIface = protocol_.get();
        accounts_.reset(new AccountsPart);
        links_.accounts = accounts_.get();
        links_.ownAccount = accounts_.get();
        login_.reset(new LoginPart);
        links_.login = login_.get();
        languageHost_.reset(new FormLanguageHost);
        links_.languageHost = languageHost_.get();
        serverCommands_.reset(new ServerCommandTable);
        links_.serverCommands = serverCommands_.get();
        language_.reset(new LanguagePart);
        links_.language = language_.get();
        links_.languageTexts = language_.get();
        shell_.reset(new ShellPart);
        links_.shellWindow = shell_.get();
        links_.shellSettings = shell_.get();
        links_.shellSkin = shell_.get();
        links_.skinIface = shell_.get();
        links_.shellTray = shell_.get();
        links_.shellSound = shell_.get();
        links_.shellMenu = shell_.get();
        links_.panelButtons = shell_.get();
        links_.trayIcon = shell_.get();
        links_.mainSettings = shell_.get();
        links_.sounds = shell_.get();
        links_.mainWindowShell = shell_.get();
        links_.mainMenus = shell_.get();
        chat_.reset(new ChatPart);
        links_.chat = chat_.get();
        links_.chatLines = chat_.get();
        links_.chatInput = chat_.get();
        links_.chatSurface = chat_.get();
        links_.chatRendering = chat_.get();
        contacts_.reset(new ContactsPart);
        links_.contacts = contacts_.get();
        links_.accountPanels = contacts_.get();
        links_.userLists = contacts_.get();
        messages_.reset(new MessagesPart);
        links_.messages = messages_.get();
        links_.messageWindows = messages_.get();
        transfer_.reset(new TransferPart);
        links_.transfer = transfer_.get();
        links_.transferWindow = transfer_.get();
        media_.reset(new MediaPart);
        links_.media = media_.get();
        links_.mediaLines = media_.get();
        admin_.reset(new AdminPart);
        links_.admin = admin_.get();
        links_.adminTabs = admin_.get();
        extensions_.reset(new ExtensionsPart);
        links_.extensions = extensions_.get();
        links_.companionPrograms = extensions_.get();
        links_.pluginEvents = extensions_.get();
    }
    setWindowTitle(PlainTitle(foundationPart().ProductNameText));
    // The pickers' account-name lists fill from the session of the program's main form.
    hvAccountCombo::SetDropDownFiller([](hvAccountCombo* combo) {
        if (MainFormWindow())
            hvLinks::OfMainForm()->contactsPart().FillUserNamesOnDropDown(combo);
    });
    new ModalEndWatcher(this);
    // The application's activation switches the skinned look and the input focus.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            foundationPart().ApplicationEvents1Activate();
        else if (state == Qt::ApplicationInactive)
            foundationPart().ApplicationEvents1Deactivate();
    });
}

TfChatClient::~TfChatClient()
{
    shellWindowPart().FormDestroy();
    if (fChatClient == this)
        fChatClient = nullptr;
    // The parts go in the reverse order of their making, each while the later ones are gone and
    // the earlier ones still stand.
    extensions_.reset();
    admin_.reset();
    media_.reset();
    transfer_.reset();
    messages_.reset();
    contacts_.reset();
    chat_.reset();
    shell_.reset();
    language_.reset();
    login_.reset();
    accounts_.reset();
    protocol_.reset();
    foundation_.reset();
    languageHost_.reset();
}

void TfChatClient::WndProc(TMessage& message) { shellWindowPart().MainWindowProc(message); }

bool TfChatClient::event(QEvent* e)
{
    if (DeliverWindowMessage(this, e))
        return true;
    switch (e->type()) {
    case QEvent::Show: shellWindowPart().FormShow(); break;
    // The window hidden by the program (to the tray), not minimised by the desktop.
    case QEvent::Hide:
        if (!e->spontaneous())
            shellWindowPart().FormHide();
        break;
    // The application comes back from the taskbar: the main window leaves its minimised state.
    case QEvent::WindowStateChange:
        if ((static_cast<QWindowStateChangeEvent*>(e)->oldState() & Qt::WindowMinimized) && !isMinimized()) {
            const bool result = QMainWindow::event(e);
            shellWindowPart().ApplicationEvents1Restore();
            return result;
        }
        break;
    case QEvent::WindowActivate: shellWindowPart().FormActivate(); break;
    case QEvent::WindowDeactivate: shellWindowPart().FormDeactivate(); break;
    // Moves and resizes are recorded once the event has been handled (the default handling first).
    case QEvent::Move: {
        const bool result = QMainWindow::event(e);
        shellWindowPart().WMMove();
        return result;
    }
    case QEvent::Resize: {
        const bool result = QMainWindow::event(e);
        shellSkinPart().FormResize();
        return result;
    }
    default: break;
    }
    return QMainWindow::event(e);
}

void TfChatClient::closeEvent(QCloseEvent* e)
{
    if (foundationPart().FormClose())
        e->accept();
    else
        e->ignore();
}


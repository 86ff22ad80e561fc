// The chat view's menus, the tab menu, the topic menu and the find dialog of the chat views.
#include "client/accounts/hvAccounts.h"
#include "client/parts/Checkpoints.h"
#include "client/parts/FormFacts.h"
#include "client/parts/Links.h"
#include "client/foundation/dialogs/Choosers.h"
#include "client/foundation/text/ChooserFolder.h"
#include "client/chat/ChatPart.h"
#include "client/chat/hvChanVis.h"
#include "client/shell/hvGraphics.h"
#include "client/model/hvChannels.h"
#include "client/chat/TfChangeTopic.h"
#include "client/parts/AccountPanels.h"
#include "client/parts/CompanionPrograms.h"
#include "client/language/LanguageBindings.h"
#include "client/language/LanguagePart.h"
#include "client/protocol/Session.h"
#include "richview/RichView.h"
#include "platform/PlainText.h"
#include "platform/AccessibleRoles.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Adds an item under an object name. ChatMenuItem and ChatMenuPopup find items by that name, so
// renaming one here means changing it there too.
QAction* Item(QMenu* menu, const char* name, const QString& text)
{
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}
}  // namespace

// Goes through ChatMenuOf, so asking for an item builds its menu if needed. A name the menu does
// not contain gives nullptr.
QAction* ChatPart::ChatMenuItem(ChatMenu menu, const QString& name)
{
    return ChatMenuOf(menu)->findChild<QAction*>(name);
}

QMenu* ChatPart::ChatMenuOf(ChatMenu which)
{
    // A reference to the member pointer, not a copy: buildChatMenu assigns the member, and the
    // lines after the call see the new menu through this name.
    QMenu*& menu = which == ChatMenu::View       ? pmChatMemo
                   : which == ChatMenu::Selected ? pmChatMemoSelected
                   : which == ChatMenu::Tab      ? pmCloseChan
                                                 : pmTopic;
    if (menu)
        return menu;
    buildChatMenu(which);
    // The menus are made when first asked for, not with the window: a language loaded before
    // gives the new items the texts the window's others have.
    hvLinks& c = links();
    // Limited to the menu just built; with no language loaded yet it keeps the texts it was built
    // with.
    if (menu && c.languagePart().LanguageLoaded)
        ApplyLanguageBindings(&c.formWindow(), "TfChatClient", menu);
    return menu;
}

// Builds one of the four menus, sets the item names and connects the actions. The handlers look up
// the current window or PopupTargetName when they run, so a menu built once serves whichever
// window is in front or was clicked later.
void ChatPart::buildChatMenu(ChatMenu which)
{
    hvLinks& c = links();
    auto lang = [&c](const char* section, int n) { return c.languageTexts().GetLangString(QString::fromLatin1(section), n); };
    switch (which) {
    case ChatMenu::View:
        if (!pmChatMemo) {
            pmChatMemo = new QMenu(&c.formWindow());
            pmChatMemo->setObjectName(QStringLiteral("pmChatMemo"));
            // The main form is the context object of the connections: Qt drops them when the form
            // is destroyed, and the menu, being its child, goes with it.
            QObject::connect(Item(pmChatMemo, "N16", lang("MainWindow", 17)), &QAction::triggered, &c.formWindow(),
                             [this] { ClearChatWindow(ChanVis.Current); });
            QAction* find = Item(pmChatMemo, "miChannelFind", lang("Buttons", 62));
            find->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
            QObject::connect(find, &QAction::triggered, &c.formWindow(), [this] { ShowFindDialog(); });
            QAction* all = Item(pmChatMemo, "N17", lang("MainWindow", 19));
            all->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
            QObject::connect(all, &QAction::triggered, &c.formWindow(), [] {
                // There may be no current view, for instance when no chat window is open.
                if (RichView* v = ChanVis.CurrentView()) {
                    v->SelectAll();
                    v->viewport()->update();
                }
            });
            QObject::connect(Item(pmChatMemo, "N31", lang("MainWindow", 20)), &QAction::triggered, &c.formWindow(),
                             [this] { SaveCurrentViewAsRtfAsk(); });
            QObject::connect(Item(pmChatMemo, "miCurrentChannelHistory", lang("MainWindow", 21)), &QAction::triggered,
                             &c.formWindow(), [this] { OpenWindowHistory(ChanVis.GetCurrentName()); });
            QObject::connect(Item(pmChatMemo, "miConfigureChannel", lang("MainWindow", 22)), &QAction::triggered, &c.formWindow(),
                             [this] { OpenChannelSettings(ChanVis.GetCurrentName()); });
            QObject::connect(Item(pmChatMemo, "miFont", lang("MainWindow", 29)), &QAction::triggered, &c.formWindow(),
                             [this] { miFontClick(); });
            Item(pmChatMemo, "N32_2", lang("MainWindow", 23))->setVisible(false);
            // Closes the window the menu was opened for, PopupTargetName, whereas the history and
            // settings items above take the current window. A channel forced by the server is left
            // open.
            QObject::connect(Item(pmChatMemo, "N4", lang("MainWindow", 24)), &QAction::triggered, &c.formWindow(), [this, &c] {
                if (!c.session().IsForcedChannel(PopupTargetName))
                    CloseChatWindow(PopupTargetName, true);
            });
            // Refreshes which items are enabled and visible each time the menu is about to appear,
            // since it is built once and the window behind it changes.
            QObject::connect(pmChatMemo, &QMenu::aboutToShow, &c.formWindow(), [this] { ChatMenuPopup(ChatMenu::View); });
        }
        return;
    case ChatMenu::Selected:
        // This menu needs no refresh before it is shown: it holds the copy action alone, whose
        // state does not depend on the window.
        if (!pmChatMemoSelected) {
            pmChatMemoSelected = new QMenu(&c.formWindow());
            pmChatMemoSelected->setObjectName(QStringLiteral("pmChatMemoSelected"));
            QAction* copy = Item(pmChatMemoSelected, "N29", lang("MainWindow", 25));
            copy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
            QObject::connect(copy, &QAction::triggered, &c.formWindow(), [] {
                if (RichView* v = ChanVis.CurrentView())
                    v->CopyDef();
            });
        }
        return;
    // The tab menu works on PopupTargetName, which can differ from the window in front. Its
    // handlers look the name up again, because the window may have closed while the menu was open.
    case ChatMenu::Tab:
        if (!pmCloseChan) {
            pmCloseChan = new QMenu(&c.formWindow());
            pmCloseChan->setObjectName(QStringLiteral("pmCloseChan"));
            QObject::connect(Item(pmCloseChan, "miButtonClearChannel", lang("MainWindow", 17)), &QAction::triggered, &c.formWindow(),
                             [this] {
                                 // ClearChatWindow takes a position, not a name. It is found at
                                 // the click, since positions can change as windows close.
                                 const int p = ChanVis.FindWindow(PopupTargetName);
                                 if (p >= 0)
                                     ClearChatWindow(p);
                             });
            QObject::connect(Item(pmCloseChan, "N24", lang("MainWindow", 21)), &QAction::triggered, &c.formWindow(), [this] {
                if (ChanVis.FindWindow(PopupTargetName) >= 0)
                    OpenWindowHistory(PopupTargetName);
            });
            QObject::connect(Item(pmCloseChan, "miButtonConfigureChannel", lang("MainWindow", 22)), &QAction::triggered,
                             &c.formWindow(), [this] {
                                 if (ChanVis.FindWindow(PopupTargetName) >= 0)
                                     OpenChannelSettings(PopupTargetName);
                             });
            QObject::connect(Item(pmCloseChan, "N15", lang("MainWindow", 24)), &QAction::triggered, &c.formWindow(), [this, &c] {
                if (ChanVis.FindWindow(PopupTargetName) >= 0 && !c.session().IsForcedChannel(PopupTargetName))
                    CloseChatWindow(PopupTargetName, true);
            });
            QObject::connect(pmCloseChan, &QMenu::aboutToShow, &c.formWindow(), [this] { ChatMenuPopup(ChatMenu::Tab); });
        }
        return;
    case ChatMenu::Topic:
        if (!pmTopic) {
            pmTopic = new QMenu(&c.formWindow());
            pmTopic->setObjectName(QStringLiteral("pmTopic"));
            QAction* change = Item(pmTopic, "miTopicChange", lang("MainWindow", 26));
            pmTopic->setDefaultAction(change);
            // Takes the same path as a left click on the topic panel, so the permission tests and
            // the dialog are the same for both.
            QObject::connect(change, &QAction::triggered, &c.formWindow(), [this] { ChatHeaderButtonClick(10, Qt::LeftButton); });
            QObject::connect(Item(pmTopic, "miTopicClear", lang("MainWindow", 27)), &QAction::triggered, &c.formWindow(),
                             [this] { ClearCurrentTopic(); });
            QObject::connect(Item(pmTopic, "miTopicCopy", lang("MainWindow", 28)), &QAction::triggered, &c.formWindow(), [] {
                // Copies the topic held in the channel's record. When the current window is not a
                // joined channel, the clipboard keeps its content.
                const int ch = Channels.FindByName(ChanVis.GetCurrentName());
                if (ch >= 0)
                    QApplication::clipboard()->setText(Channels.Items[size_t(ch)]->Topic);
            });
            QObject::connect(pmTopic, &QMenu::aboutToShow, &c.formWindow(), [this] { ChatMenuPopup(ChatMenu::Topic); });
        }
        return;
    }
}

// Brings a menu's items in line with the current window, the popup target and the user's rights.
// The item names used here must exist in the menu buildChatMenu made, because the pointers are
// used without a null test.
void ChatPart::ChatMenuPopup(ChatMenu which)
{
    hvLinks& c = links();
    // Builds the menu if this is the first call for it, so the items looked up below are there.
    QMenu* menu = ChatMenuOf(which);
    auto item = [menu](const char* name) { return menu->findChild<QAction*>(QString::fromLatin1(name)); };
    if (which == ChatMenu::View) {
        const QString current = ChanVis.GetCurrentName();
        item("miConfigureChannel")->setEnabled(!current.isEmpty() && hvChanVis::IsChannelName(current));
        // Turns the close item off for channels the session forces on the user; the handler
        // repeats the test with PopupTargetName.
        item("N4")->setEnabled(!c.session().IsForcedChannel(current));
        item("N4")->setVisible(!hvChanVis::IsEventsName(PopupTargetName));
        if (item("N32_2")->isVisible())
            item("N32_2")->setEnabled(hvChanVis::IsChannelName(current) && Accounts.CanManageChannel(current));
    } else if (which == ChatMenu::Tab) {
        item("miButtonConfigureChannel")->setEnabled(hvChanVis::IsChannelName(PopupTargetName));
        item("N15")->setEnabled(!c.session().IsForcedChannel(PopupTargetName));
    } else if (which == ChatMenu::Topic) {
        // The same test ClearCurrentTopic makes before sending, so the menu and the action agree.
        const bool allowed = TopicChangeAllowed();
        const QString current = ChanVis.GetCurrentName();
        const int ch = Channels.FindByName(current);
        for (const char* name : {"miTopicChange", "miTopicCopy", "miTopicClear"})
            item(name)->setVisible(TopicActionsEnabled);
        if (TopicActionsEnabled) {
            item("miTopicChange")->setEnabled(allowed);
            // Clearing makes no sense for a topic that is already empty. With ch at -1 there is no
            // topic to look at, and the permission alone decides.
            item("miTopicClear")->setEnabled(allowed && !(ch >= 0 && Channels.Items[size_t(ch)]->Topic.isEmpty()));
        }
    }
}

// Returns while the menu is still open, since popup() does not wait. The choice arrives later
// through the triggered handlers, so PopupTargetName has to be set before this call and kept until
// they have run.
void ChatPart::ShowChatMenu(ChatMenu which, const QPoint& globalPos)
{
    QMenu* menu = ChatMenuOf(which);
    ChatMenuPopup(which);
    menu->popup(globalPos);
}

void ChatPart::ShowTabMenu(const QPoint& globalPos) { ShowChatMenu(ChatMenu::Tab, globalPos); }

// Tells whether the user may change the topic of the current window. The topic menu uses it to
// enable its items and ClearCurrentTopic to stop early.
bool ChatPart::TopicChangeAllowed() const
{
    const QString current = ChanVis.GetCurrentName();
    // Windows that are not channels pass, and so do accounts that can manage the channel; the flag
    // is looked at for the remaining users only. With Flags 0x03 they may change the topic, with
    // 0x05 they may not, because bit 0x04 is set.
    if (!hvChanVis::IsChannelName(current) || current.isEmpty() || Accounts.CanManageChannel(current))
        return true;
    const int ch = Channels.FindByName(current);
    // A channel not joined counts as allowed; a joined one only without the managers-only flag.
    return ch < 0 || (Channels.Items[size_t(ch)]->Flags & 0x04) == 0;
}

void ChatPart::ClearCurrentTopic()
{
    if (!TopicChangeAllowed())
        return;
    // Clearing is sending an empty topic. The stored topic is not touched here; it changes when
    // the server's answer reaches HandleChannelChange.
    accountPanels().SendChannelTopic(QString(), ChanVis.GetCurrentName());
}

// Handles clicks on the header: panel 10 opens the topic dialog, panels 11 and 12 open the account
// or state menu, and other numbers do nothing.
void ChatPart::ChatHeaderButtonClick(int panel, Qt::MouseButton button)
{
    formFacts().TraceCheckpoint(checkpoint::ChatHeaderButtonClick);
    if (panel == 10) {
        // The topic panel answers to the left button alone, and only while topic actions and the
        // panel itself are enabled.
        if (button != Qt::LeftButton || !TopicActionsEnabled || !MainGraphics.topicPanel.enabled)
            return;
        ShowSmiliesPanel(false);
        const QString current = ChanVis.GetCurrentName();
        const int ch = Channels.FindByName(current);
        // Stricter than TopicChangeAllowed for a channel that is not joined: here it is refused
        // unless the user can manage it.
        if (hvChanVis::IsChannelName(current) && !Accounts.CanManageChannel(current) &&
            (ch < 0 || (Channels.Items[size_t(ch)]->Flags & 0x04) != 0))
            return;
        // Managers need the channel to be joined too, because the dialog starts from the topic in
        // its record. This also stops private windows, which have no entry in Channels.
        if (ch < 0 || !fChangeTopic.Get())
            return;
        QString topic;
        // Runs the dialog and waits for it; false means nothing is to be sent. The index ch must
        // not be used after this line, since the channel list can change while the dialog is open.
        if (!fChangeTopic->Execute(Channels.Items[size_t(ch)]->Topic, &formWindow(), topic))
            return;
        // The dialog's loop may have let the channel go (a kick, the session's end): the topic
        // goes to the channel the dialog was opened for, and only while it is still joined.
        if (Channels.FindByName(current) >= 0)
            accountPanels().SendChannelTopic(topic, current);
        return;
    }
    if (panel == 11 || panel == 12)
        accountPanels().PopupAccountOrStateMenu(panel, ClickMenuPoint());
}

void ChatPart::SaveCurrentViewAsRtfAsk()
{
    hvLinks& c = links();
    const QString file = ChooseFileToSave(&c.formWindow(), QString(), chooserfolder::StartFolder(), QStringLiteral("RTF (*.rtf)"),
                                          QFileDialog::DontUseNativeDialog);
    chooserfolder::RememberFile(file);
    // An empty name means the user cancelled the choice, and nothing is written.
    if (file.isEmpty())
        return;
    SaveCurrentViewAsRtf(file);
}

void ChatPart::OpenWindowHistory(const QString& name)
{
    // Passes the window's stored log name rather than deriving it from the channel name;
    // RenameChannel keeps the two in step. A name without a window does nothing.
    if (const hvChanVis::sChanVisBase* s = ChanVis.Find(name))
        companionPrograms().RunHistoryViewer(s->Name, s->FileName, QString());
}

// Shows the find dialog, building it on the first call and keeping it in findMain. The later calls
// reuse the widgets, so the search text and the options stay as the user left them.
bool ChatPart::ShowFindDialog()
{
    hvLinks& c = links();
    if (!findMain) {
        findMain = new QDialog(&c.formWindow());
        findMain->setObjectName(QStringLiteral("findMain"));
        auto* layout = new QVBoxLayout(findMain);
        auto* text = new QLineEdit(findMain);
        text->setObjectName(QStringLiteral("eFindText"));
        auto* matchCase = new QCheckBox(findMain);
        matchCase->setObjectName(QStringLiteral("cbMatchCase"));
        auto* up = new QRadioButton(findMain);
        up->setObjectName(QStringLiteral("rbUp"));
        auto* down = new QRadioButton(findMain);
        down->setObjectName(QStringLiteral("rbDown"));
        // Both radio buttons have the dialog as parent, so Qt makes them exclusive. One is checked
        // from the start, and the search handler needs to read only this one.
        down->setChecked(true);
        auto* next = new QPushButton(findMain);
        next->setObjectName(QStringLiteral("btFindNext"));
        // As the default button it also answers to Enter in the text field.
        next->setDefault(true);
        auto* row = new QHBoxLayout;
        row->addWidget(up);
        row->addWidget(down);
        row->addWidget(matchCase);
        layout->addWidget(text);
        layout->addLayout(row);
        layout->addWidget(next);
        // The captured widgets are children of findMain and live as long as the button that sends
        // the signal. The view is asked for at each click, so an open dialog searches whichever
        // window is in front by then.
        QObject::connect(next, &QPushButton::clicked, &c.formWindow(), [text, down, matchCase] {
            if (RichView* v = ChanVis.CurrentView())
                v->SearchText(text->text(), down->isChecked(), matchCase->isChecked());
        });
    }
    // The texts follow the language chosen since the dialog was made.
    const QString command = c.languageTexts().GetLangString(QStringLiteral("Buttons"), 62);
    // The menu text may end in dots or an ellipsis character, which do not belong in a title:
    // "Find..." loses one character in each of three passes and becomes "Find".
    QString title = command;
    while (title.endsWith(QLatin1Char('.')) || title.endsWith(QChar(0x2026)))
        title.chop(1);
    findMain->setWindowTitle(PlainTitle(title.trimmed()));
    // The controls are found by the object names given at construction and used without a null
    // test, so a name changed in one place must be changed in the other.
    findMain->findChild<QCheckBox*>(QStringLiteral("cbMatchCase"))->setText(c.languageTexts().GetLangString(QStringLiteral("Buttons"), 69));
    findMain->findChild<QRadioButton*>(QStringLiteral("rbUp"))->setText(c.languageTexts().GetLangString(QStringLiteral("Buttons"), 70));
    findMain->findChild<QRadioButton*>(QStringLiteral("rbDown"))->setText(c.languageTexts().GetLangString(QStringLiteral("Buttons"), 71));
    findMain->findChild<QPushButton*>(QStringLiteral("btFindNext"))->setText(c.languageTexts().GetLangString(QStringLiteral("Buttons"), 68));
    // The dialog is shown without blocking, so the chat stays usable beside it. raise() is there
    // for a dialog that is already open behind the main window, where show() alone would change
    // nothing.
    findMain->show();
    findMain->raise();
    return true;
}

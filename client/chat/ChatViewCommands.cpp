// The main window's commands on a chat window's content and a channel's topic, and the chat view's
// mouse handling.
#include "client/accounts/hvAccounts.h"
#include "client/parts/Checkpoints.h"
#include "client/parts/FormFacts.h"
#include "client/parts/Links.h"
#include "client/foundation/dialogs/SaveUserFile.h"
#include "client/foundation/text/ChooserFolder.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/composer/hvComposer.h"
#include "client/chat/ChatPart.h"
#include "client/chat/hvChanVis.h"
#include "client/model/hvChannels.h"
#include "client/contacts/UserMenu.h"
#include "client/parts/UserListOptions.h"
#include "client/parts/LanguageTexts.h"
#include "client/protocol/Session.h"
#include "client/model/hvChatUsers.h"
#include "client/contacts/ContactStores.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/shell/hvBtPanel.h"
#include "client/shell/hvGraphics.h"
#include "richview/RichView.h"
#include "richview/RichViewEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QWheelEvent>

#include "client/foundation/text/FileHelpers.h"
#include "richview/RVGraphic.h"

// Carries out the commands on the current chat window, its topic and its input line, and answers
// the mouse in the chat view. ChatViewMouseDown reads the kind byte at the start of the clicked
// item's tag, stores what was hit in ChanVis, Composer, PopupTargetName or ClickedPicture, and
// opens a menu; the menu's commands later act on that stored state. Most commands go through
// ChanVis.Current, the window in front. Wheel events reach FormMouseWheelUp and FormMouseWheelDown
// through an event filter that RouteWheelToMainWindow installs on a widget.
void ChatPart::ClearChatWindow()
{
    formFacts().TraceCheckpoint(checkpoint::ClearChatWindow);
    ClearChatWindow(ChanVis.Current);
}

// Does nothing when no window is current or when no window has this name.
void ChatPart::ClearNamedChatWindow(const QString& name)
{
    if (ChanVis.Current < 0)
        return;
    const int position = ChanVis.FindWindow(name);
    if (position >= 0)
        ClearChatWindow(position);
}

void ChatPart::ClearChatWindow(int position)
{
    formFacts().TraceCheckpoint(checkpoint::ClearChatWindow);
    hvChanVis::sChanVisBase* s = ChanVis.SlotAt(position);
    if (!s)
        return;
    // A copy of the name, still needed for the greeting and the recent messages after the window
    // is cleared.
    const QString name = s->Name;
    // The slot s is used again below, so this call has to leave the slot itself in place.
    ChanVis.ClearWindowAt(position);
    // Only a channel gets its greeting back. A private window gives -1 here, but its recent
    // messages are forgotten all the same.
    const int channel = hvChanVis::IsChannelName(name) ? Channels.FindByName(name) : -1;
    if (channel >= 0 && s->View) {
        // The greeting stands after the checkpoint, so it counts as old content.
        s->View->AddCheckpoint();
        ShowChannelGreeting(channel);
    }
    RecentMessages.ClearWindow(name);
}

void ChatPart::ShowChannelGreeting(int channel)
{
    formFacts().TraceCheckpoint(checkpoint::ShowChannelGreeting);
    if (channel < 0 || channel >= Channels.Count())
        return;
    const hvChannels::sChans& c = *Channels.Items[size_t(channel)];
    if (c.Greeting.isEmpty()) {
        ShowNoGreetingLine(c.Name);
        return;
    }
    DrawLine(c.Name, [&](RichView& view, int) { AddMarkupText(c.Greeting, view, false, 1, c.Name, QString()); });
}

// The more channels there are, the fewer lines each view may hold: 4 channels give 5000, 5 to 9
// give 3000, and 10 or more give 2000.
int ChatPart::GetViewLineLimit() const
{
    formFacts().TraceCheckpoint(checkpoint::GetViewLineLimit);
    const int n = Channels.Count();
    if (n < 5)
        return 5000;
    return n < 10 ? 3000 : 2000;
}

void ChatPart::SaveCurrentViewAsRtf(const QString& file)
{
    RichView* view = ChanVis.CurrentView();
    if (!view || file.isEmpty())
        return;
    QString path = file;
    // The test ignores case: log.RTF is kept as it is, while log.txt becomes log.txt.rtf.
    if (!path.toLower().endsWith(QLatin1String(".rtf")))
        path += QStringLiteral(".rtf");
    // The flag is up only while SaveRTF runs. It is lowered before the message box below, whose
    // event loop lets other code run.
    ChanVis.SavingRtf = true;
    QString error;
    const bool saved = view->SaveRTF(path, false, &error);
    ChanVis.SavingRtf = false;
    // The user asked for this file: a disk that did not take it is said, not passed over.
    if (!saved)
        ShowMessageBox(ReplaceFirst(ReplaceFirst(links().languageTexts().GetLangString(QStringLiteral("System"), 66),
                                                 QStringLiteral("%ERROR%"), error),
                                    QStringLiteral("%NAME%"), QDir::toNativeSeparators(path)),
                       mbIconError, mbButtonsOK);
}

// Builds the hint from the item's tag, whose first byte is the kind. For a user name the hint is
// the name with its state in brackets, a line with the group if there is one, and a line with the
// address. An invalid item, an empty tag or another kind gives an empty hint.
QString ChatPart::ChatViewItemHint(RichView& view, int item)
{
    hvLinks& c = links();
    if (!view.ValidItem(item))
        return {};
    const QByteArray tag = UnpackBytesFromStringW(view.GetItemTag(item));
    if (tag.isEmpty())
        return {};
    switch (quint8(tag.at(0))) {
    case 1: return c.chatPart().DescribeInternalLink(view.GetItemText(item));
    case 10: {
        // A 1-byte length, the 4 address bytes, then the name as raw UTF-16.
        const int length = tag.size() > 1 ? quint8(tag.at(1)) : 0;
        // With a length of 4 the address is bytes 2 to 5 and the name starts at byte 6; with a
        // length of 0 the name starts at byte 2.
        const QByteArray address = tag.mid(2, length);
        const QByteArray rawName = tag.mid(2 + length);
        // The length is counted in 16-bit units, hence the division by 2; an odd last byte is
        // dropped.
        const QString name = QString::fromUtf16(reinterpret_cast<const char16_t*>(rawName.constData()), rawName.size() / 2);
        QString hint = ReplaceBarsWithSlashes(name);
        // The lookups take the name as it came; bars are replaced only in the text that is shown.
        const int user = ChatUsers.FindByName(name);
        if (user >= 0 && !ChatUsers.At(user)->StateText.isEmpty())
            hint += QStringLiteral(" [") + ReplaceBarsWithSlashes(ChatUsers.At(user)->StateText) + QLatin1Char(']');
        hint += QLatin1Char('\n');
        const int group = UserGroups.FindGroupOfMember(name);
        if (group >= 0)
            hint += ReplaceBarsWithSlashes(UserGroups.Group(group).Name) + QLatin1Char('\n');
        // A name without a known address (a replayed line, a user not online) says so.
        return hint + BinToIPv4(address);
    }
    case 50: return c.languageTexts().GetLangString(QStringLiteral("Buttons"), 59);
    case 51: return c.languageTexts().GetLangString(QStringLiteral("Buttons"), 14);
    case 52: return c.languageTexts().GetLangString(QStringLiteral("Buttons"), 18);
    case 53: return c.languageTexts().GetLangString(QStringLiteral("Buttons"), 61);
    case 60: return c.languageTexts().GetLangString(QStringLiteral("MainWindow"), 9);
    default: return {};
    }
}

namespace {
// Gives 0 for an item that does not exist or has no tag. None of the kinds tested by the callers
// is 0, so they can compare the result without checking the item first.
quint8 TagKind(RichView& view, int item)
{
    if (!view.ValidItem(item))
        return 0;
    const QByteArray tag = UnpackBytesFromStringW(view.GetItemTag(item));
    return tag.isEmpty() ? 0 : quint8(tag.at(0));
}
}  // namespace

// Handles a press on an item of the current view. A user name is dealt with first and completely;
// elsewhere only the right button counts, and the checks run from the selection through pictures
// and links to the general menu.
void ChatPart::ChatViewMouseDown(Qt::MouseButton button, const QPoint& menuAt, int item)
{
    formFacts().TraceCheckpoint(checkpoint::ChatViewMouseDown);
    hvLinks& c = links();
    RichView* view = ChanVis.CurrentView();
    if (!view)
        return;
    const quint8 kind = TagKind(*view, item);
    // A right click inside the selection leaves the selection alone and opens the menu for
    // selected text, whatever item was hit.
    const bool inSelection = view->SelectionExists() && view->ValidItem(item) && view->SelectionContainsItem(item);
    if (kind == 10) {
        // The name item's tag: kind, a counted address, then the name as raw UTF-16.
        const QByteArray tag = UnpackBytesFromStringW(view->GetItemTag(item));
        const int length = tag.size() > 1 ? quint8(tag.at(1)) : 0;
        const QByteArray rawName = tag.mid(2 + length);
        const QString name =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(rawName.constData()), rawName.size() / 2);
        if (button == Qt::RightButton) {
            if (inSelection) {
                ShowChatMenu(ChatMenu::Selected, menuAt);
                return;
            }
            view->SelectItem(item);
            if (c.formWindow().isVisible())
                view->setFocus();
            ChanVis.ClickedUserName = name;
            ChanVis.ClickedUserAddress.clear();
            // Each address byte becomes one character of the same value. The cast to quint8 keeps
            // bytes above 127 from turning negative where char is signed.
            for (char b : tag.mid(2, length))
                ChanVis.ClickedUserAddress.append(QChar(quint8(b)));
            // The message fields are reset before the checks below, so a click that meets no
            // message does not offer the one clicked before.
            ChanVis.ClickedMessageNumber = 0;
            ChanVis.ClickedMessageExcerpt.clear();
            ClickedMessageItemsShown = false;
            const QString current = ChanVis.GetCurrentName();
            // The message entries need a channel this account manages and a message header, kind
            // 3, right behind the name.
            if (hvChanVis::IsChannelName(current) && Accounts.CanManageChannel(current) && view->ValidItem(item + 1) &&
                TagKind(*view, item + 1) == 3) {
                const QByteArray header = UnpackBytesFromStringW(view->GetItemTag(item + 1));
                // The number is stored low byte first: bytes 44 and 1 give 44 + 256 = 300. A
                // header shorter than 3 bytes leaves it at 0.
                if (header.size() >= 3)
                    ChanVis.ClickedMessageNumber = quint8(header.at(1)) | (quint8(header.at(2)) << 8);
                QString excerpt;
                // The text starts after the name and the header, and runs to the item of kind 4 or
                // to the end of the view.
                for (int i = item + 2; view->ValidItem(i) && TagKind(*view, i) != 4; ++i) {
                    excerpt += view->GetItemText(i);
                    // A text of exactly 250 characters stays whole; a longer one is cut to 250 and
                    // gets three dots.
                    if (excerpt.size() > 250) {
                        excerpt = excerpt.left(250) + QStringLiteral("...");
                        break;
                    }
                }
                ChanVis.ClickedMessageExcerpt = excerpt;
                ClickedMessageItemsShown = true;
                // A message before the last checkpoint is old content and cannot be deleted from
                // here, nor can any message while out of session.
                ClickedMessageDeletable = !c.session().IsOutOfSession() && item + 1 >= view->GetLastCheckpoint();
            }
            sUserMenuTargets targets;
            targets.Names = {name};
            // The menu takes the address as raw bytes, unlike ClickedUserAddress, which holds it
            // as characters.
            targets.Address = tag.mid(2, length);
            targets.Channel = current;
            if (ClickedMessageItemsShown) {
                targets.MessageNumber = ChanVis.ClickedMessageNumber;
                targets.MessageExcerpt = ChanVis.ClickedMessageExcerpt;
                targets.MessageDeletable = ClickedMessageDeletable;
            }
            c.userLists().ShowUserMenu(2, targets, menuAt);
            return;
        }
        // A left click addresses the user in the input (user-list command 29): one name, no address.
        if (button == Qt::LeftButton)
            c.userLists().QueueUserListCommand(29, PackUserListCommand({name}, QByteArray(), QString()));
        return;
    }
    if (button != Qt::RightButton)
        return;
    if (inSelection) {
        ShowChatMenu(ChatMenu::Selected, menuAt);
        return;
    }
    // These items have a fixed hint text in ChatViewItemHint and no menu.
    if ((kind >= 50 && kind <= 53) || kind == 60)
        return;
    // A click beside the items counts as text of kind 0, so it falls through to the general menu
    // at the end.
    const RVItemType type = view->ValidItem(item) ? view->GetItemType(item) : RVItemType::Text;
    const bool picture = type == RVItemType::Picture || type == RVItemType::HotPicture;
    if (picture && kind == 70) {
        // The tag of such a picture is the kind byte followed by the id of the original.
        Composer.ClickedOriginalId = UnpackBytesFromStringW(view->GetItemTag(item)).mid(1);
        // The shared pointer keeps the picture available to the copy and save commands even if the
        // view drops the item while the menu is open.
        ClickedPicture = view->GetPicture(item);
        QMenu* menu = ChatViewPictureMenu();
        // The action is found by the object name given in ChatViewPictureMenu, and the result is
        // used unchecked, so the two names must stay equal. Opening the original needs an id of
        // exactly 16 bytes.
        menu->findChild<QAction*>(QStringLiteral("miOpenOriginalImage"))
            ->setEnabled(Composer.ClickedOriginalId.size() == 16);
        menu->popup(menuAt);
        return;
    }
    if (!picture && kind == 1) {
        // For a link the target is its shown text, which N28Click copies; for the general menu
        // below it is the name of the current window.
        PopupTargetName = view->GetItemText(item);
        ChatViewLinkMenu()->popup(menuAt);
        return;
    }
    PopupTargetName = ChanVis.GetCurrentName();
    ShowChatMenu(ChatMenu::View, menuAt);
}

// Builds the menu at first use and returns the same one afterwards. The main window owns it, and
// its captions are read when it is built, not each time it opens.
QMenu* ChatPart::ChatViewPictureMenu()
{
    hvLinks& c = links();
    if (!pmChatMemoPicture) {
        pmChatMemoPicture = new QMenu(&c.formWindow());
        pmChatMemoPicture->setObjectName(QStringLiteral("pmChatMemoPicture"));
        auto item = [this](const char* name, const QString& text, void (ChatPart::*click)()) {
            QAction* a = pmChatMemoPicture->addAction(text);
            a->setObjectName(QString::fromLatin1(name));
            // The main window is the context object, so the connection ends with it. The lambda
            // holds this, so the part has to live as long as the menu can be used.
            QObject::connect(a, &QAction::triggered, &formWindow(), [this, click] { (this->*click)(); });
        };
        item("miOpenOriginalImage", c.languageTexts().GetLangString(QStringLiteral("Messages"), 29), &ChatPart::miOpenOriginalImageClick);
        item("nCopyPicture", c.languageTexts().GetLangString(QStringLiteral("Buttons"), 31), &ChatPart::nCopyPictureClick);
        item("nSavePictureAs", c.languageTexts().GetLangString(QStringLiteral("Buttons"), 32), &ChatPart::nSavePictureAsClick);
    }
    return pmChatMemoPicture;
}

// Built once and kept, in the same way as the picture menu.
QMenu* ChatPart::ChatViewLinkMenu()
{
    hvLinks& c = links();
    if (!pmChatMemoHyperlink) {
        pmChatMemoHyperlink = new QMenu(&c.formWindow());
        pmChatMemoHyperlink->setObjectName(QStringLiteral("pmChatMemoHyperlink"));
        QAction* copy = pmChatMemoHyperlink->addAction(c.languageTexts().GetLangString(QStringLiteral("Buttons"), 25));
        copy->setObjectName(QStringLiteral("N28"));
        QObject::connect(copy, &QAction::triggered, &c.formWindow(), [this] { N28Click(); });
    }
    return pmChatMemoHyperlink;
}

// A placeholder is not copied, and the clipboard then keeps what it had.
void ChatPart::nCopyPictureClick()
{
    if (ClickedPicture && !ClickedPicture->IsPlaceholder())
        QApplication::clipboard()->setImage(ClickedPicture->CurrentImage());
}

void ChatPart::nSavePictureAsClick()
{
    if (!ClickedPicture || ClickedPicture->IsPlaceholder())
        return;
    // A picture that came as bytes is saved as those bytes, in its own format; one that was drawn
    // here is a bitmap. Other formats (PNG, icons) are not offered.
    const QByteArray format = ClickedPicture->SourceBytes().isEmpty() ? QByteArray("bmp")
                                                                      : ClickedPicture->SourceFormat().toLower();
    QString filter, extension;
    if (format == "jpeg" || format == "jpg") {
        filter = QStringLiteral("JPEG Image (*.jpg)");
        extension = QStringLiteral("jpg");
    } else if (format == "bmp") {
        filter = QStringLiteral("BMP Image (*.bmp)");
        extension = QStringLiteral("bmp");
    } else if (format == "gif") {
        filter = QStringLiteral("GIF Image (*.gif)");
        extension = QStringLiteral("gif");
    } else {
        return;
    }
    // A pointer of its own, so that a change of ClickedPicture while the dialog's event loop runs
    // does not change which picture is saved.
    const std::shared_ptr<RVGraphic> picture = ClickedPicture;
    QFileDialog dialog(&formWindow());
    dialog.setObjectName(QStringLiteral("SavePictureDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(filter);
    dialog.setDirectory(chooserfolder::StartFolder());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString path = dialog.selectedFiles().constFirst();
    chooserfolder::RememberFile(path);
    if (path.isEmpty())
        return;
    // The extension is added, not exchanged: for a JPEG picture, photo becomes photo.jpg and
    // photo.png becomes photo.png.jpg.
    if (GetNormalisedExtension(path) != extension)
        path += QLatin1Char('.') + extension;
    // The picture's own bytes when it has them; else the picture as shown, as a bitmap.
    if (picture->SourceBytes().isEmpty())
        SaveUserPicture(path, picture->CurrentImage(), "BMP");
    else
        SaveUserFile(path, picture->SourceBytes());
}

void ChatPart::miOpenOriginalImageClick()
{
    Composer.OpenOriginalPicture(links());
}

// Relies on ChatViewMouseDown having stored the link's text just before it opened the link menu.
void ChatPart::N28Click()
{
    QApplication::clipboard()->setText(PopupTargetName);
}

void ChatPart::SendChatText(const QString& text, const QString& target, bool action)
{
    Composer.SendChatText(links(), text, target, action);
}

void ChatPart::InputHistoryState(int& count, int& position) const
{
    count = int(Composer.InputHistory.size());
    position = Composer.InputHistoryPosition;
}

void ChatPart::InputHistoryOlder()
{
    formFacts().TraceCheckpoint(checkpoint::InputHistoryOlder);
    Composer.InputHistoryOlder(ChanVis.CurrentInput());
}

void ChatPart::InputHistoryNewer()
{
    formFacts().TraceCheckpoint(checkpoint::InputHistoryNewer);
    Composer.InputHistoryNewer(ChanVis.CurrentInput());
}

// Differs from SendInputText in the last argument, which sends the input as an action instead of
// plain text.
void ChatPart::SendInputAction()
{
    formFacts().TraceCheckpoint(checkpoint::SendInputAction);
    Composer.SendInputText(links(), ChanVis.CurrentInput(), ChanVis.GetCurrentName(), true);
}

void ChatPart::SendInputText()
{
    Composer.SendInputText(links(), ChanVis.CurrentInput(), ChanVis.GetCurrentName(), false);
}

// Brings the topic panel in line with the current window. When that is not a channel the caption
// and hint are emptied.
void ChatPart::ShowCurrentTopic()
{
    formFacts().TraceCheckpoint(checkpoint::ShowCurrentTopic);
    hvLinks& c = links();
    hvBtPanel& panel = MainGraphics.topicPanel;
    const int ch = Channels.FindByName(ChanVis.GetCurrentName());
    if (ch >= 0 && !ChanVis.GetCurrentName().isEmpty()) {
        // Set whether or not the panel has an image; only the caption and hint depend on the
        // image.
        TopicActionsEnabled = true;
        const QString none = c.languageTexts().GetLangString(QStringLiteral("Topic"), 2);
        const QString hint = c.languageTexts().GetLangString(QStringLiteral("Topic"), 1);
        if (panel.image) {
            panel.SetCaption(Channels.GetTopicText(ch, none));
            panel.SetHint(Channels.GetTopicHint(ch, none, hint));
        }
    } else {
        TopicActionsEnabled = false;
        if (panel.image) {
            panel.SetCaption(QString());
            panel.SetHint(QString());
        }
    }
}

namespace {
// The border pixels do not count. For a widget at x 100 with width 50, QRect::right() is 149, so
// 101 to 148 are inside. A null or hidden widget is never hit, which covers the case of no current
// view.
bool StrictlyInside(const QWidget* w, const QPoint& screenPos)
{
    if (!w || !w->isVisible())
        return false;
    const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
    return screenPos.x() > r.left() && screenPos.x() < r.right() && screenPos.y() > r.top() && screenPos.y() < r.bottom();
}
}  // namespace

bool ChatPart::FormMouseWheelUp(const QPoint& screenPos)
{
    hvLinks& c = links();
    // False tells the event filter to let the widget scroll itself.
    if (c.userLists().MainUserListHasFocus())
        return false;
    RichView* view = ChanVis.CurrentView();
    if (StrictlyInside(view, screenPos))
        view->SetVScrollPos(view->VScrollPos() - 30);
    else
        c.userLists().ScrollUserListsAt(screenPos, true);
    // Wheel-up is taken wherever the mouse is.
    return true;
}

// Unlike wheel-up, a turn outside the view is taken only if a user list used it; otherwise the
// result is false and the widget gets the event.
bool ChatPart::FormMouseWheelDown(const QPoint& screenPos)
{
    hvLinks& c = links();
    if (c.userLists().MainUserListHasFocus())
        return false;
    RichView* view = ChanVis.CurrentView();
    if (StrictlyInside(view, screenPos)) {
        view->SetVScrollPos(view->VScrollPos() + 30);
        return true;
    }
    return c.userLists().ScrollUserListsAt(screenPos, false);
}

namespace {

// Hands the wheel over a chat view or the main user list to the main window's handlers. A wheel
// turns in notches of 120; finer wheels and touch pads send parts of one, which add up here so a
// notch moves the same distance whatever its pieces were.
class MainWindowWheel : public QObject {
public:
    MainWindowWheel(ChatPart& part, QObject* parent) : QObject(parent), part_(part) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel)
            return QObject::eventFilter(watched, event);
        auto* wheel = static_cast<QWheelEvent*>(event);
        const int delta = wheel->angleDelta().y();
        // A purely horizontal turn is left to the widget.
        if (delta == 0)
            return false;
        const QPoint at = wheel->globalPosition().toPoint();
        // A change of direction discards the part of a notch gathered so far: 80 pending followed
        // by -40 leaves -40, not 40.
        if ((delta > 0) != (pending_ > 0))
            pending_ = 0;
        pending_ += delta;
        bool handled = true;
        // Three events of 50 add up to 150, which makes one notch and leaves 30. A single event of
        // 300 makes two notches and leaves 60.
        while (pending_ >= 120 || pending_ <= -120) {
            const bool up = pending_ > 0;
            pending_ += up ? -120 : 120;
            handled = up ? part_.FormMouseWheelUp(at) : part_.FormMouseWheelDown(at);
            if (!handled) {
                // The widget scrolls itself with the whole event.
                pending_ = 0;
                return false;
            }
        }
        // A part of a notch is accepted as well, though nothing moves yet; otherwise the widget
        // would scroll by it and the distance would be counted twice.
        event->accept();
        return true;
    }

private:
    ChatPart& part_;
    // Between events this stays within -119 to 119. It is shared by the widgets that use this
    // filter.
    int pending_ = 0;
};

}  // namespace

// One filter, created at first use and owned by the main window, serves each widget passed in.
// Passing the same widget twice is harmless, as Qt then moves the filter instead of adding it
// again.
void ChatPart::RouteWheelToMainWindow(QWidget* widget)
{
    if (!widget)
        return;
    if (!mainWindowWheel)
        mainWindowWheel = new MainWindowWheel(*this, &formWindow());
    widget->installEventFilter(mainWindowWheel);
}

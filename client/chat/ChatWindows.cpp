// The main window's chat windows: opening, switching, closing and reordering the tabs, the channel
// requests (join, leave, invite) and the drag of a tab.
#include "client/accounts/hvAccounts.h"
#include "client/parts/Checkpoints.h"
#include "client/parts/TestSeams.h"
#include "client/parts/Links.h"
#include "client/parts/ServerLink.h"
#include "client/parts/PluginEvents.h"
#include "client/chat/ChatPart.h"
#include "client/parts/AdminTabs.h"
#include "client/shell/SkinViewBackground.h"
#include "client/chat/ChatStores.h"
#include "client/chat/files/RecentPrivateFile.h"
#include "client/chat/files/VclTime.h"
#include "client/chat/hvChanVis.h"
#include "client/chat/TfNewChannel.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/model/hvChannels.h"
#include "client/chat/SmiliesPanel.h"
#include "client/model/hvChatUsers.h"
#include "client/parts/UserListOptions.h"
#include "client/parts/FormFacts.h"
#include "client/parts/LanguageTexts.h"
#include "client/parts/MediaLines.h"
#include "client/parts/MessageWindows.h"
#include "client/protocol/Session.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettings.h"
#include "client/shell/MainSettingsStore.h"
#include "client/shell/Skin.h"
#include "client/shell/Sounds.h"
#include "client/shell/ShellTrayPart.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/text/NameRules.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/shell/SkinImage.h"
#include "client/shell/SkinSurface.h"
#include "client/shell/hvGraphics.h"
#include "richview/RVStyle.h"
#include "richview/RichView.h"
#include "richview/RichViewEdit.h"
#include "platform/AccessibleRoles.h"

#include "client/composer/hvComposer.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>

namespace {

QWidget* FillParent(QWidget* child)
{
    if (child->parentWidget())
        child->setGeometry(child->parentWidget()->rect());
    return child;
}
}  // namespace

RichView* ChatPart::FindChatView(const QString& name) { return ChanVis.ViewOf(name); }

RichViewEdit* ChatPart::FindChatInput(const QString& name)
{
    hvChanVis::sChanVisBase* s = ChanVis.Find(name);
    return s ? s->Input.data() : nullptr;
}

int ChatPart::FindChatWindow(const QString& name) const { return ChanVis.FindWindow(name); }

RichView* ChatPart::CurrentChatView() { return ChanVis.CurrentView(); }

QString ChatPart::CurrentChatWindowName() const { return ChanVis.GetCurrentName(); }

void ChatPart::UpdateCurrentInputState()
{
    hvLinks& c = links();
    hvChanVis::sChanVisBase* s = ChanVis.Current >= 0 ? ChanVis.SlotAt(ChanVis.Current) : nullptr;
    if (!s)
        return;
    const bool readOnly = c.session().IsOutOfSession() || hvChanVis::IsEventsName(s->Name);
    if (s->Input)
        s->Input->SetReadOnly(readOnly);
    c.panelButtons().SetPanelButtonEnabled(5, !readOnly);
    c.panelButtons().SetPanelButtonEnabled(19, !readOnly);
}

void ChatPart::ApplyLanguageToChatTabs()
{
    // The events window opens during start-up, before the language is read.
    if (hvChanVis::sChanVisBase* first = ChanVis.SlotAt(0))
        first->Caption = languageTexts().GetLangString(QStringLiteral("System"), 35);
    ChanVis.DrawTab(QStringLiteral(";sys"));
}

QStringList ChatPart::OpenChatWindowNames() const
{
    QStringList names;
    for (int p = 0; p < ChanVis.Count; ++p)
        names.append(ChanVis.SlotAt(p)->Name);
    return names;
}

RVStyle* ChatPart::StyleSheet(ChatStyleSheet sheet) const
{
    switch (sheet) {
    case ChatStyleSheet::Main: return styleMain;
    case ChatStyleSheet::Input: return styleIn;
    case ChatStyleSheet::Messages: return styleMes;
    case ChatStyleSheet::Forum: return styleForumWindow;
    case ChatStyleSheet::UserInformation: return styleUserInformation;
    }
    return nullptr;
}

void ChatPart::EnsureChatStyles()
{
    hvLinks& c = links();
    if (!styleMain) {
        styleMain = new RVStyle(&c.formWindow());
        styleMain->setObjectName(QStringLiteral("styleMain"));
    }
    if (!styleIn) {
        styleIn = new RVStyle(&c.formWindow());
        styleIn->setObjectName(QStringLiteral("styleIn"));
    }
    if (styleMain->TextStyleCount() == 0)
        styleMain->AddTextStyle(RVTextStyle());
    if (styleMain->ParaStyleCount() == 0)
        styleMain->AddParaStyle(RVParaStyle());
    if (styleIn->TextStyleCount() == 0)
        styleIn->AddTextStyle(RVTextStyle());
    if (styleIn->ParaStyleCount() == 0)
        styleIn->AddParaStyle(RVParaStyle());
}

namespace {
void BindEnvironment(hvLinks& c)
{
    hvChanVis::sEnvironment& env = ChanVis.Env;
    env.EventsCaption = [&c] { return c.languageTexts().GetLangString(QStringLiteral("System"), 35); };
    env.MemberCount = [](const QString& name) { return Channels.GetWindowMemberCount(name, Accounts.CurrentLogin); };
    env.PrivateHistoryOn = [&c] { return c.mainSettings().Values().HistoryUsers; };
    env.OwnLogin = [] { return Accounts.CurrentLogin; };
    env.HistoryFolder = [&c] { return c.formFacts().HistoryFolder; };
    env.PrivateNotification = [&c] { return c.mainSettings().Values().TrayPrivateChannelNotification; };
    env.PublicNotification = [&c] { return c.mainSettings().Values().TrayPublicChannelNotification; };
    env.IndicationChanged = [&c](const QString&, bool isPrivate) {
        c.chatPart().UpdateChannelNotifiers();
        if (isPrivate)
            c.messageWindows().SaveUnreadPrivateChats();
    };
    env.WindowClosed = [&c] {
        c.chatPart().UpdateChannelNotifiers();
        c.messageWindows().SaveUnreadPrivateChats();
    };
    env.Owner = &c.chatPart();
}

// The slot of a channel tab's picture.
int SlotOfTab(const SkinImage* image) { return image ? image->Tag - 10 : -1; }
}  // namespace

void ChatPart::OpenChatWindow(const QString& name, ChatWindowOpening opening)
{
    formFacts().TraceCheckpoint(checkpoint::OpenChatWindow);
    hvLinks& c = links();
    if (ChanVis.FindWindow(name) >= 0 || ChanVis.FindSlot(name) >= 0)
        return;
    const int slot = ChanVis.FindSlot(QString());
    if (slot < 0)
        return;
    BindEnvironment(c);
    EnsureChatStyles();
    c.skin().EnsureMainSurfaceArea();
    hvChanVis::sChanVisBase& s = ChanVis.Slots[slot];

    auto* view = new RichView(c.skin().ChatArea());
    view->setObjectName(QStringLiteral("ChatView_%1").arg(slot));
    view->hide();
    FillParent(view);
    view->SetStyle(styleMain);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->WheelStep = 30;
    RouteWheelToMainWindow(view->viewport());
    view->SetMargins(0, 1, 0, 10);
    view->AcceptFileDrops = true;
    // Reached by Tab as well as by a click: a keyboard user reads the chat in it.
    view->setFocusPolicy(Qt::StrongFocus);
    if (!MainGraphics.chatBackground.isNull())
        view->SetBackgroundImage(QPixmap::fromImage(MainGraphics.chatBackground), SkinViewBackgroundStyle(MainGraphics.chatDrawStyle));
    QObject::connect(view, &RichView::RVMouseDown, &c.formWindow(), [this, view](Qt::MouseButton b, const QPoint&, int item, int) {
        if (ChanVis.CurrentView() == view)
            ChatViewMouseDown(b, QCursor::pos(), item);
    });
    QObject::connect(view, &RichView::KeyDown, &c.formWindow(), [this, view](QKeyEvent* e) {
        if (e->key() == Qt::Key_A && (e->modifiers() & Qt::ControlModifier)) {
            view->SelectAll();
            view->viewport()->update();
        }
        // The menu key (or Shift+F10) opens the menu a right click opens: the selection's menu
        // when something is selected, otherwise the view's own; at the caret, not at the pointer.
        if (IsKeyboardMenuKey(e)) {
            int item = -1;
            if (view->SelectionExists()) {
                int startOffset = 0, endItem = 0, endOffset = 0;
                view->GetSelectionBounds(item, startOffset, endItem, endOffset);
            }
            if (ChanVis.CurrentView() == view)
                ChatViewMouseDown(Qt::RightButton, KeyboardMenuPoint(view), item);
            e->accept();
        }
    });
    QObject::connect(view, &RichView::Exit, &c.formWindow(), [view] {
        view->Deselect();
        view->viewport()->update();
    });
    view->OnSaveItemToFile = [view](int item, RVSaveFormat format, QString& text) {
        // Copying a message with emoticons gives their text; saving as RTF keeps the pictures.
        if (ChanVis.SavingRtf || format == RVSaveFormat::RTF)
            return false;
        const RVItemType type = view->GetItemType(item);
        if (type != RVItemType::Picture && type != RVItemType::HotPicture)
            return false;
        text = view->GetItemText(item);
        return true;
    };
    view->OnItemHint = [this, view](int item) { return ChatViewItemHint(*view, item); };
    // A screen reader hears each line as it arrives while the main window is the active one; an
    // internal link reads with where it leads, the history separator by its hint.
    view->AnnounceNewLines = true;
    view->OnItemAccessibleText = [this, &c, view](int item) -> QString {
        const QByteArray tag = UnpackBytesFromStringW(view->GetItemTag(item));
        if (tag.isEmpty())
            return QString();
        const quint8 kind = quint8(tag.at(0));
        if (kind == 1 && view->GetItemType(item) == RVItemType::Text) {
            const QString text = view->GetItemText(item);
            const QString target = DescribeInternalLink(text);
            return target.isEmpty() || target == text ? QString() : text + QStringLiteral(" (") + target + QLatin1Char(')');
        }
        if (kind == 60)
            return c.languageTexts().GetLangString(QStringLiteral("MainWindow"), 9);
        return QString();
    };
    QObject::connect(view, &RichView::Jump, &c.formWindow(), [&c, view](int item) { Composer.ChatViewJump(c, view->GetItemTag(item)); });

    QWidget* inputParent = c.skin().InputArea() ? static_cast<QWidget*>(c.skin().InputArea()) : static_cast<QWidget*>(&c.formWindow());
    auto* input = new RichViewEdit(inputParent);
    input->setObjectName(QStringLiteral("ChatInput_%1").arg(slot));
    input->hide();
    FillParent(input);
    input->SetStyle(styleIn);
    input->setFrameShape(QFrame::NoFrame);
    input->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    input->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    input->SetMargins(0, 0, 0, 0);
    input->WheelStep = 3;
    if (!MainGraphics.inputBackground.isNull())
        input->SetBackgroundImage(QPixmap::fromImage(MainGraphics.inputBackground), SkinViewBackgroundStyle(MainGraphics.inputDrawStyle));
    // Keys, pasted pictures and dropped files of this window go to the composer; the window's name
    // is looked up when the event comes, since a private chat can be renamed.
    const auto windowName = [slot] { return ChanVis.Slots[slot].Name; };
    Composer.AttachChatInput(c, input, windowName);
    Composer.AttachChatView(c, view, windowName);
    QObject::connect(input, &RichViewEdit::Changed, &c.formWindow(), [this] { ChatInputChange(); });
    // The input's wheel goes to the main window's handlers first, like the view's.
    RouteWheelToMainWindow(input->viewport());
    AttachSpellChecking(*input);

    auto makeTab = [&](int piece) {
        auto* image = new SkinImage(c.skin().MainSurfaceArea());
        image->setObjectName(QStringLiteral("Tab_%1_%2").arg(slot).arg(piece));
        image->hide();
        image->OnMouseDown = [this](SkinImage* im, Qt::MouseButton b, int x, int y) { TabMouseDown(im, b, x, y); };
        image->OnMouseUp = [this](SkinImage* im, Qt::MouseButton b, int x, int y) { TabMouseUp(im, b, x, y); };
        image->OnClick = [this](SkinImage* im) { TabClick(im); };
        // The middle piece is the tab to assistive technology (DrawTab names it), and the current
        // tab is a stop of the keyboard's Tab walk (DrawTab says which): there the menu key or
        // Shift+F10 opens the menu a right click opens, below the tab.
        if (piece == 1) {
            SetAccessibleRole(image, QAccessible::PageTab);
            image->OnKeyDown = [this](SkinImage* im, QKeyEvent* e) {
                if (!IsKeyboardMenuKey(e))
                    return false;
                const int at = SlotOfTab(im);
                if (at <= 0 || at >= hvChanVis::kSlots)
                    return false;
                PopupTargetName = ChanVis.Slots[at].Name;
                ShowTabMenu(KeyboardMenuPoint(im));
                return true;
            };
        }
        return image;
    };
    s.View = view;
    s.Input = input;
    s.TabLeft = makeTab(0);
    s.TabCenter = makeTab(1);
    s.TabRight = makeTab(2);

    if (hvChanVis::IsPrivateName(name))
        SkipNextMessageSound = true;
    ChanVis.OpenWindow(name, slot);
    view->setAccessibleName(ChanVis.Slots[slot].Caption);
    LayoutChatTabs();
    if (hvChanVis::IsEventsName(name))
        return;
    if (hvChanVis::IsPrivateName(name) && c.mainSettings().Values().HistoryUsers)
        ReplayRecentPrivate(name);
    if (opening == ChatWindowOpening::WithSound)
        c.sounds().PlayEventSound(EventSound::JoinChan, name);
}

void ChatPart::ReplayRecentPrivate(const QString& name)
{
    hvChanVis::sChanVisBase* s = ChanVis.Find(name);
    if (!s)
        return;
    const QString path = ChanVis.RecentPrivatePath(s->FileName);
    s->RecentPrivate = path.isEmpty() || !QFileInfo::exists(path) ? QByteArray() : ReadFileBytes(path);
    if (s->RecentPrivate.isEmpty() || !s->View)
        return;
    // A click on the separator opens the window's whole history.
    DrawLine(name, [](RichView& view, int) {
        view.AddHotPicture(QStringLiteral("History"),
                           RVGraphic::FromImage(MainGraphics.GetIcon(QStringLiteral("Channels"), QStringLiteral("History"))),
                           view.ItemCount() == 0 ? 0 : -1, RVVAlign::Baseline, PackBytesInStringW(QByteArray(1, char(60))));
        view.AddText(QString(), 0, 0);
    });
    // A private chat can open in the middle of the server's replay of a channel (a private
    // message arriving meanwhile): that replay goes on after these records, so the flag and the
    // replayed time come back to what they were, not to "live".
    const bool channelReplayRunning = HistoryReplayRunning;
    const double channelReplayTime = ReplayedMessageTime;
    for (const QByteArray& bytes : SplitRecentPrivateFile(s->RecentPrivate)) {
        sRecentPrivateRecord r;
        if (!DecodeRecentPrivateRecord(bytes, r))
            break;
        HistoryReplayRunning = true;
        ReplayedMessageTime = r.time;
        switch (r.kind) {
        case 0: ShowTextMessage(r.text, name, true, 0, r.address, r.author, -1); break;
        case 1: ShowActionMessage(r.text, name, 0, r.author); break;
        case 2: ShowPictureMessage(r.data, r.pictureRef, 0, r.address, r.author, -1, name); break;
        case 3: ShowFileMessage(r.data, name, 0, r.address, r.author, -1); break;
        default: break;
        }
        HistoryReplayRunning = channelReplayRunning;
        ReplayedMessageTime = channelReplayTime;
    }
    // The recent lines stand before the checkpoint and the empty line that closes them (nothing,
    // when a renderer closed the view meanwhile).
    DrawLine(name, [](RichView& v, int) {
        v.AddCheckpoint();
        v.AddText(QString(), 0, 0);
    });
}

void ChatPart::LayoutChatTabs()
{
    hvLinks& c = links();
    if (!c.skin().MainSurfaceArea())
        return;
    // The strip's own top edge: the tabs' skin offset is added by the layout.
    ChanVis.TabStripTop = MainGraphics.borders[hvGraphics::bChannelsList].outerTop +
                          MainGraphics.borders[hvGraphics::bChannelsList].topHeight;
    ChanVis.LayoutTabs(c.skin().MainSurfaceArea()->width() - MainGraphics.tabSpaceLeft - MainGraphics.tabSpaceRight);
}

bool ChatPart::SwitchChatWindow(const QString& name, bool save)
{
    formFacts().TraceCheckpoint(checkpoint::SwitchChatWindow);
    hvLinks& c = links();
    const int p = ChanVis.FindWindow(name);
    if (p < 0)
        return false;
    if (p == ChanVis.Current) {
        ShowCurrentTopic();
        return false;
    }
    hvChanVis::sChanVisBase* s = ChanVis.SlotAt(p);
    if (!s->View || s->View->isHidden()) {
        const bool wasUnreadPrivate = s->State == 2 && hvChanVis::IsPrivateName(name);
        ChanVis.ShowWindow(p, ChanVis.Current);
        // A private chat that held unread text is read now; the saved list must lose it, or the
        // next start brings it back unread with its notifier.
        if (wasUnreadPrivate)
            messageWindows().SaveUnreadPrivateChats();
        ShowCurrentTopic();
        // The lists split the users by the current window's channel.
        c.userLists().RebuildUserListsForCurrentWindow();
        c.mediaLines().ConferenceWindowSwitched();
        UpdateCurrentInputState();
        if (save && hvChanVis::IsChannelName(name))
            SaveChannelOrder();
        SetInputTextMenuTarget(hvChanVis::IsEventsName(name) ? nullptr : s->Input.data());
        c.skin().RelayoutMainWindow(false);
        // The window is read now (and the one left is no longer current): a notifier that stood
        // for it has done its job.
        UpdateChannelNotifiers();
        // The input takes the focus when it can; one that is hidden or disabled is simply left.
        // Only a fault on the way is reported.
        if (c.formWindow().isVisible() && c.formWindow().isActiveWindow() && !hvChanVis::IsEventsName(name)) {
            try {
                testseams::EnterModuleStepSeam(ErrorModule::MainForm, 11);
                if (s->Input && s->Input->isVisible() && s->Input->isEnabled())
                    s->Input->setFocus();
            } catch (...) {
                c.formFacts().ReportModuleError(ErrorModule::MainForm, 11, true);
            }
        }
    }
    UpdateTrayUnreadState();
    c.pluginEvents().NotifyPlugins(PluginEvent::WindowSwitched, PackStringW32(name));
    return true;
}

void ChatPart::CloseChatWindow(const QString& name, bool byUser)
{
    formFacts().TraceCheckpoint(checkpoint::CloseChatWindow);
    hvLinks& c = links();
    RecentMessages.ClearWindow(name);
    const int p = ChanVis.FindWindow(name);
    // The events window stays for the life of the program.
    if (p < 0 || hvChanVis::IsEventsName(name))
        return;
    const QString own = ChanVis.SlotAt(p)->Name;
    const bool isPrivate = hvChanVis::IsPrivateName(own);
    if (!isPrivate) {
        c.adminTabs().ChannelClosed(own);
        c.mediaLines().LeaveConference(own, true);
        Channels.RemoveChannel(own);
        if (byUser)
            c.serverLink().SendPacket(249, PackStringW8(own));
    }
    if (p == ChanVis.Current && p > 0)
        SwitchChatWindow(ChanVis.SlotAt(p - 1)->Name, byUser);
    ChanVis.CloseWindow(own);
    LayoutChatTabs();
    if (byUser)
        SaveChannelOrder();
    if (!isPrivate)
        c.pluginEvents().NotifyPlugins(PluginEvent::ChannelWindowClosed, PackStringW32(own));
}

void ChatPart::CloseChatWindowsKeeping(int keep)
{
    // keep 0: everything but the events window; keep 1: only the private chats.
    const QStringList names = OpenChatWindowNames();
    for (const QString& name : names) {
        if (hvChanVis::IsEventsName(name))
            continue;
        if (keep == 1 && !hvChanVis::IsPrivateName(name))
            continue;
        CloseChatWindow(name, false);
    }
}

void ChatPart::SwapTabs(bool save)
{
    formFacts().TraceCheckpoint(checkpoint::SwapTabs);
    hvChanVis& v = ChanVis;
    if (v.DragTarget.isEmpty() || v.DragSource.isEmpty() || v.DragTarget == v.DragSource)
        return;
    const int ps = v.FindWindow(v.DragSource);
    const int pt = v.FindWindow(v.DragTarget);
    if (ps < 0 || pt < 0 || v.FindSlot(v.DragSource) < 0 || v.FindSlot(v.DragTarget) < 0)
        return;
    const int currentSlot = v.Current >= 0 ? v.Order[v.Current] : -1;
    const int sourceX = v.SlotAt(ps)->TabLeft ? v.SlotAt(ps)->TabLeft->x() : 0;
    const int targetX = v.SlotAt(pt)->TabLeft ? v.SlotAt(pt)->TabLeft->x() : 0;
    std::swap(v.Order[ps], v.Order[pt]);
    if (currentSlot >= 0)
        for (int p = 0; p < v.Count; ++p)
            if (v.Order[p] == currentSlot)
                v.Current = p;
    v.DragAnchor += targetX - sourceX;
    LayoutChatTabs();
    if (save)
        SaveChannelOrder();
    v.DragTarget.clear();
}

void ChatPart::SaveChannelOrder()
{
    formFacts().TraceCheckpoint(checkpoint::SaveChannelOrder);
    Channels.ResortChannels.clear();
    for (int p = 0; p < ChanVis.Count; ++p) {
        const QString& name = ChanVis.SlotAt(p)->Name;
        if (!hvChanVis::IsChannelName(name) || Channels.FindByName(name) < 0)
            continue;
        if (p == ChanVis.Current)
            Channels.ActiveChannel = name;
        Channels.AddToChannelOrder(name);
    }
    // Without a current account the order belongs to no file: the folder still set is the one of
    // the account left, whose saved order stays as that account left it.
    if (Accounts.CurrentIndex < 0)
        return;
    Channels.SaveChannelOrder();
}

void ChatPart::RestoreActiveWindow()
{
    formFacts().TraceCheckpoint(checkpoint::RestoreActiveWindow);
    hvChanVis& v = ChanVis;
    if (Channels.ResortCount() > 0) {
        const QStringList saved = Channels.ResortChannels;
        for (int i = 0; i < saved.size(); ++i) {
            v.DragTarget = saved[i];
            const hvChanVis::sChanVisBase* s = v.SlotAt(i + 1);
            v.DragSource = s ? s->Name : QString();
            SwapTabs(false);
        }
        v.DragSource.clear();
        v.DragTarget.clear();
        v.DragAnchor = 0;
        if (SwitchChatWindow(Channels.ActiveChannel, false))
            return;
    } else if (SwitchChatWindow(QStringLiteral("main"), false)) {
        return;
    }
    // No switch happened, so the lists are split by the window that stayed current.
    userLists().RebuildUserListsForCurrentWindow();
    mediaLines().RebuildConferenceTiles();
}

void ChatPart::ShowPrivateMessageList(const QByteArray& packed, const QString& user, bool firstIsPartner)
{
    formFacts().TraceCheckpoint(checkpoint::ShowPrivateMessageList);
    const QString window = QLatin1Char('&') + user;
    OpenChatWindow(window, ChatWindowOpening::Silent);
    hvDataGet data;
    data.SetData(packed);
    const int n = data.ReadWord();
    QStringList texts;
    for (int i = 0; i < n && data.Remaining() > 0; ++i)
        texts.append(data.ReadStringW16());
    const int partner = ChatUsers.FindByName(user);
    const QString own = Accounts.CurrentLogin;
    const int ownIndex = session().IsOutOfSession() ? -2 : ChatUsers.FindByName(own);
    for (int i = int(texts.size()) - 1; i >= 0; --i) {
        const bool fromPartner = (i % 2 == 0) == firstIsPartner;
        if (fromPartner)
            ShowTextMessage(texts[i], window, true, 0, QStringLiteral("N/A"), user, partner);
        else
            ShowTextMessage(texts[i], window, true, 0, QStringLiteral("N/A"), own, ownIndex);
    }
}

QTimer* ChatPart::tmChanVisBtnMove()
{
    if (!chanVisBtnMove) {
        chanVisBtnMove = new QTimer(&formWindow());
        chanVisBtnMove->setObjectName(QStringLiteral("tmChanVisBtnMove"));
        chanVisBtnMove->setInterval(10);
        QObject::connect(chanVisBtnMove, &QTimer::timeout, &formWindow(), [this] { tmChanVisBtnMoveTimer(); });
    }
    return chanVisBtnMove;
}


void ChatPart::TabMouseDown(SkinImage* image, Qt::MouseButton button, int x, int)
{
    ShowSmiliesPanel(false);
    const int slot = SlotOfTab(image);
    if (button != Qt::LeftButton || slot <= 0 || slot >= hvChanVis::kSlots)
        return;
    ChanVis.DragSource = ChanVis.Slots[slot].Name;
    ChanVis.DragTarget.clear();
    ChanVis.DragAnchor = DragCursorX() - x;
    tmChanVisBtnMove()->start();
}

void ChatPart::TabMouseUp(SkinImage* image, Qt::MouseButton button, int, int)
{
    hvLinks& c = links();
    const int slot = SlotOfTab(image);
    if (slot <= 0 || slot >= hvChanVis::kSlots)
        return;
    const QString name = ChanVis.Slots[slot].Name;
    if (button == Qt::RightButton) {
        PopupTargetName = name;
        ShowTabMenu(QCursor::pos());
    } else if (button == Qt::LeftButton) {
        ChanVis.DragSource.clear();
        ChanVis.DragTarget.clear();
        ChanVis.DragAnchor = 0;
        tmChanVisBtnMove()->stop();
    } else if (button == Qt::MiddleButton) {
        if (!c.session().IsForcedChannel(name))
            CloseChatWindow(name, true);
    }
}

void ChatPart::TabClick(SkinImage* image)
{
    const int slot = SlotOfTab(image);
    if (slot < 0 || slot >= hvChanVis::kSlots)
        return;
    SwitchChatWindow(ChanVis.Slots[slot].Name, true);
}

void ChatPart::tmChanVisBtnMoveTimer()
{
    hvChanVis& v = ChanVis;
    hvChanVis::sChanVisBase* source = v.Find(v.DragSource);
    if (!source || !source->TabLeft) {
        tmChanVisBtnMove()->stop();
        return;
    }
    const int L = source->TabLeft->mapToGlobal(QPoint(0, 0)).x();
    const int probe = DragCursorX() + L - v.DragAnchor;
    const SkinImage* origin = source->TabLeft;
    QString target;
    for (int p = 1; p < v.Count; ++p) {
        const hvChanVis::sChanVisBase* s = v.SlotAt(p);
        if (!s->TabLeft || !s->TabCenter || !s->TabRight)
            continue;
        // Edges in the same screen coordinates as the dragged tab's.
        const int left = s->TabLeft->x() - origin->x() + L;
        const int width = s->TabLeft->width() + s->TabCenter->width() + s->TabRight->width();
        if (left < probe && left + width > probe)
            target = s->Name;
    }
    if (target.isEmpty())
        return;
    v.DragTarget = target;
    if (v.DragTarget == v.DragSource) {
        v.DragTarget.clear();
        return;
    }
    SwapTabs(true);
}

namespace {

testseams::DragCursorSeam& dragCursorSeam()
{
    static testseams::DragCursorSeam seam;
    return seam;
}

}  // namespace

void testseams::SetDragCursorSeam(DragCursorSeam seam) { dragCursorSeam() = std::move(seam); }

int ChatPart::DragCursorX() const
{
    return dragCursorSeam() ? dragCursorSeam()() : QCursor::pos().x();
}

void ChatPart::JoinChannel(const QString& name, bool listed, bool invitationOnly)
{
    formFacts().TraceCheckpoint(checkpoint::JoinChannel);
    if (Channels.Count() >= hvChannels::kMaxChannels)
        return;
    if (Channels.FindByName(name) >= 0) {
        SwitchChatWindow(name, true);
        return;
    }
    QByteArray payload = ByteToBin(1);
    payload += PackStringW8(name);
    payload += ByteToBin((listed ? 1 : 0) | (invitationOnly ? 2 : 0));
    serverLink().SendPacket(250, payload);
}

void ChatPart::JoinChannelByName(const QString& typed)
{
    formFacts().TraceCheckpoint(checkpoint::JoinChannelByName);
    const QString name = NormaliseChannelName(typed, true);
    if (!IsValidChannelName(name))
        return;
    if (Channels.Count() >= hvChannels::kMaxChannels)
        return;
    if (Channels.FindByName(name) >= 0) {
        SwitchChatWindow(name, true);
        return;
    }
    QByteArray payload = ByteToBin(0);
    payload += PackStringW8(name);
    serverLink().SendPacket(250, payload);
}

void ChatPart::InviteToChannel(int channel, const QString& user)
{
    formFacts().TraceCheckpoint(checkpoint::InviteToChannel);
    hvLinks& c = links();
    if (ChatUsers.FindByName(user) >= 0 && channel >= 0 && channel < Channels.Count()) {
        QByteArray payload = ByteToBin(0);
        payload += PackStringW8(Channels.Items[size_t(channel)]->Name);
        payload += PackStringW8(user);
        c.serverLink().SendPacket(252, payload);
    }
    if (c.formWindow().isVisible()) {
        RichViewEdit* input = ChanVis.CurrentInput();
        if (input && input->isVisible() && input->isEnabled())
            input->setFocus();
        else
            c.formFacts().ReportModuleError(ErrorModule::InputFocus, 8, false);
    }
}

void ChatPart::SetCurrentWindowUnread(bool unread)
{
    formFacts().TraceCheckpoint(checkpoint::SetCurrentWindowUnread);
    if (ChanVis.Current < 0 || ChanVis.CurrentUnread == unread)
        return;
    ChanVis.CurrentUnread = unread;
    UpdateChannelNotifiers();
    messageWindows().SaveUnreadPrivateChats();
}

void ChatPart::ApplySkinToChatWindows()
{
    EnsureChatStyles();
    ApplySkinToSmiliesPanel();
    // Skin colours are kept as 0x00BBGGRR.
    auto colour = [](quint32 c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); };
    const QColor inputText = colour(MainGraphics.inputTextColor);
    for (int i = 0; i < std::min(6, styleIn->TextStyleCount()); ++i)
        styleIn->EditTextStyle(i).Color = inputText;
    styleIn->Update();
    const QPixmap chat = QPixmap::fromImage(MainGraphics.chatBackground);
    const QPixmap input = QPixmap::fromImage(MainGraphics.inputBackground);
    for (int p = 0; p < ChanVis.Count; ++p) {
        hvChanVis::sChanVisBase* s = ChanVis.SlotAt(p);
        if (!s)
            continue;
        if (s->View)
            s->View->SetBackgroundImage(chat, SkinViewBackgroundStyle(MainGraphics.chatDrawStyle));
        if (s->Input) {
            s->Input->SetBackgroundImage(input, SkinViewBackgroundStyle(MainGraphics.inputDrawStyle));
            s->Input->Format();
        }
    }
    const std::pair<int, quint32> numbered[3] = {
        {4, MainGraphics.colorOtherMessages}, {5, MainGraphics.colorMyMessages}, {6, MainGraphics.colorMyNick}};
    for (const auto& [no, c] : numbered) {
        if (no < styleMain->TextStyleCount())
            styleMain->EditTextStyle(no).Color = colour(c);
    }
    for (int i = 0; i < styleMain->TextStyleCount(); ++i) {
        RVTextStyle& st = styleMain->EditTextStyle(i);
        if (st.StyleName.contains(QLatin1String(":PLAIN:"))) {
            st.Color = colour(MainGraphics.colorMain);
        } else if (st.StyleName.contains(QLatin1String(":SYSTEM:"))) {
            st.Color = colour(MainGraphics.colorSystem);
        } else if (st.StyleName.contains(QLatin1String(":ERROR:"))) {
            st.Color = colour(MainGraphics.colorErrors);
        } else if (st.StyleName.contains(QLatin1String(":URL:"))) {
            st.Color = colour(MainGraphics.colorHyperlink);
            st.HoverColor = colour(MainGraphics.colorHyperlinkOver);
        }
    }
    styleMain->Update();
    ChanVis.RedrawTabs();
    ChanVis.FormatAll();
    // The tabs stay above the frame pieces the skin has just made.
    for (int p = 0; p < ChanVis.Count; ++p) {
        hvChanVis::sChanVisBase* s = ChanVis.SlotAt(p);
        for (SkinImage* image : {s ? s->TabLeft.data() : nullptr, s ? s->TabCenter.data() : nullptr, s ? s->TabRight.data() : nullptr}) {
            if (image)
                image->raise();
        }
    }
}

void ChatPart::ApplySkinToSmiliesPanel()
{
    if (SmiliesPanel.rvSmilies)
        SmiliesPanel.rvSmilies->SetBackgroundImage(QPixmap::fromImage(MainGraphics.smiliesBackground),
                                                   SkinViewBackgroundStyle(MainGraphics.smiliesDrawStyle));
}

bool ChatPart::ReplayingSavedMessages() const { return HistoryReplayRunning; }

bool ChatPart::WindowSoundsOn(const QString& window) const
{
    constexpr int SoundsMode = 2;
    return Channels.GetIndividualSetting(window, SoundsMode, mainSettings().Values().Sounds);
}

void ChatPart::FitChatViews(int width, int height, int top)
{
    const QSize size(width, height);
    bool differs = false;
    for (int p = 0; p < ChanVis.Count && !differs; ++p) {
        const hvChanVis::sChanVisBase* s = ChanVis.SlotAt(p);
        differs = s && s->View && s->View->size() != size;
    }
    for (int p = 0; differs && p < ChanVis.Count; ++p) {
        hvChanVis::sChanVisBase* s = ChanVis.SlotAt(p);
        if (!s || !s->View)
            continue;
        RichView* view = s->View;
        const bool atEnd = view->VScrollPos() >= view->VScrollMax();
        view->FollowEnd = atEnd;
        view->resize(size);
        view->verticalScrollBar()->setSingleStep(1);
        view->Format();
        if (atEnd)
            view->ScrollToEnd();
    }
    for (int p = 0; p < ChanVis.Count; ++p) {
        hvChanVis::sChanVisBase* s = ChanVis.SlotAt(p);
        if (s && s->View && s->View->pos() != QPoint(0, top))
            s->View->move(0, top);
    }
}

void ChatPart::FitChatInputs(int width, int height)
{
    for (int p = 0; p < ChanVis.Count; ++p) {
        hvChanVis::sChanVisBase* s = ChanVis.SlotAt(p);
        if (s && s->Input && s->Input->geometry() != QRect(0, 0, width, height))
            s->Input->setGeometry(0, 0, width, height);
    }
}

void ChatPart::SwitchToUnreadChatWindow()
{
    // The current private chat marked unread is already the window to read.
    if (ChanVis.CurrentUnread && hvChanVis::IsPrivateName(ChanVis.GetCurrentName()))
        return;
    bool found = false;
    for (int p = 0; p < ChanVis.Count; ++p) {
        const hvChanVis::sChanVisBase* s = ChanVis.SlotAt(p);
        if (!s || s->State != 2 || !hvChanVis::IsPrivateName(s->Name))
            continue;
        const QString previous = ChanVis.GetCurrentName();
        const bool previousUnread = ChanVis.CurrentUnread;
        SwitchChatWindow(s->Name, true);
        // The window left behind keeps showing that it has unread messages.
        if (previousUnread)
            ChanVis.SetIndication(previous, 2);
        ChanVis.CurrentUnread = false;
        found = true;
        break;
    }
    if (!found && !ChanVis.CurrentUnread) {
        for (int p = 0; p < ChanVis.Count; ++p) {
            const hvChanVis::sChanVisBase* s = ChanVis.SlotAt(p);
            if (s && s->State == 2) {
                SwitchChatWindow(s->Name, true);
                break;
            }
        }
    }
    ChanVis.CurrentUnread = false;
    UpdateChannelNotifiers();
    UpdateTrayUnreadState();
    // The chat switched to is read now: a restart must not bring it back unread.
    messageWindows().SaveUnreadPrivateChats();
}

void ChatPart::UpdateTrayUnreadState()
{
    formFacts().TraceCheckpoint(checkpoint::UpdateTrayUnreadState);
    shellTrayPart().SetTrayNotifyState(ChanVis.GetUnreadState());
}

void ChatPart::FocusChatInput()
{
    RichViewEdit* input = ChanVis.CurrentInput();
    if (input && input->isVisible() && input->isEnabled())
        input->setFocus();
}

void ChatPart::ChatInputChange()
{
    formFacts().TraceCheckpoint(checkpoint::ChatInputChange);
    if (SmiliesPanelShown())
        ShowSmiliesPanel(false);
    RichViewEdit* input = ChanVis.CurrentInput();
    if (!input)
        return;
    const int item = input->GetCurrentItemNo();
    if (input->ValidItem(item) && input->GetItemType(item) == RVItemType::Table)
        input->ReplaceTableWithText(item);
}

void ChatPart::FreeChatWindows()
{
    if (chanVisBtnMove)
        chanVisBtnMove->stop();
    ChanVis.FreeAll();
}

QString ChatPart::ChatWindowCaption(const QString& name) const
{
    const hvChanVis::sChanVisBase* window = ChanVis.Find(name);
    return window ? window->Caption : name;
}

void ChatPart::RedrawChatTabs() { ChanVis.RedrawTabs(); }

void ChatPart::RedrawChatTab(const QString& window) { ChanVis.DrawTab(window); }

void ChatPart::RedrawOnlinePrivateChatTabs()
{
    for (int p = 0; p < ChanVis.Count; ++p) {
        const hvChanVis::sChanVisBase* slot = ChanVis.SlotAt(p);
        if (slot && hvChanVis::IsPrivateName(slot->Name) && ChatUsers.FindByName(slot->Name.mid(1)) >= 0)
            ChanVis.DrawTab(slot->Name);
    }
}

QMenu* ChatPart::TopicMenu() { return ChatMenuOf(ChatMenu::Topic); }

namespace {
// Channels listed in the channel list may be created only while the server allows them.
void ApplyListedChannelsFlag(TfNewChannel* dialog)
{
    const bool listedAllowed = (sServerOptions.Flags & 0x20) != 0;
    if (!listedAllowed)
        dialog->cbChannelVisible->setChecked(false);
    dialog->cbChannelVisible->setEnabled(listedAllowed);
}
}  // namespace

void ChatPart::ApplyServerFlagsToNewChannelDialog()
{
    if (TfNewChannel* dialog = fNewChannel.Made())
        ApplyListedChannelsFlag(dialog);
}

void ChatPart::ApplyServerFlagsToLateForm(QWidget* form, bool flagsApplied)
{
    if (form == fNewChannel && flagsApplied)
        ApplyListedChannelsFlag(fNewChannel);
}

#include "client/chat/ChatPart.h"
#include "client/foundation/startup/TfChatClient.h"

TfChatClient& ChatPart::client() { return static_cast<TfChatClient&>(*this); }
const TfChatClient& ChatPart::client() const { return static_cast<const TfChatClient&>(*this); }

void ChatPart::AddSystemLine(const QString& text, const QString& window, bool toHistory, bool withTime,
                             const QString& style)
{
    sSystemLine line;
    line.window = window;
    line.text = text;
    line.style = style;
    line.toHistory = toHistory;
    line.withTime = withTime;
    line.when = QDateTime::currentDateTime();
    line.shownText = withTime ? hvSystemLineStore::TimePrefix(window, line.when) + QLatin1Char(' ') + text : text;
    SystemLineStore.Add(line);
}

void ChatPart::AddSystemLineToAll(const QString&, const QString&)
{
    // Waits for the chat windows.
}

void ChatPart::OpenChatWindow(const QString&, int)
{
    // Waits for the chat windows.
}

bool ChatPart::SwitchChatWindow(const QString&, bool)
{
    // Waits for the chat windows; until then no window can be switched to.
    return false;
}

void ChatPart::CloseChatWindow(const QString&, bool)
{
    // Waits for the chat windows.
}

void ChatPart::CloseChatWindowsKeeping(int)
{
    // Waits for the chat windows.
}

QStringList ChatPart::OpenChatWindowNames() const
{
    // Waits for the chat windows; until then none is open.
    return QStringList();
}

void ChatPart::SetCurrentWindowUnread(bool)
{
    // Waits for the chat windows' unread marks.
}

void ChatPart::UpdateTrayUnreadState()
{
    // Waits for the chat windows' unread marks.
}

void ChatPart::UpdateChannelNotifiers()
{
    // Waits for the channel notification programs.
}

void ChatPart::FocusChatInput()
{
    // Waits for the chat windows' input editors.
}

void ChatPart::ShowCurrentTopic()
{
    // Waits for the main window's Topic panel.
}

void ChatPart::CreateTextStyles()
{
    // Waits for the chat views' style sheets.
}

void ChatPart::SetSendMessageShortcut(bool)
{
    // Waits for the chat windows' input editors.
}

bool ChatPart::CheckActionRate(int)
{
    // Waits for the action-rate limiter; until then every action is allowed.
    return false;
}

QString ChatPart::DescribeInternalLink(const QString& link)
{
    // Waits for the internal-link handling; until then a link describes itself.
    return link;
}

void ChatPart::FollowInternalLink(const QString&, int)
{
    // Waits for the internal-link handling.
}

void ChatPart::SelectSmiliesPack(const QByteArray&)
{
    // Waits for the emoticon packs.
}

void ChatPart::SetHistoryAccount(const QString&)
{
    // Waits for the history log store.
}

void ChatPart::LoadChannelOrder(const QString&)
{
    // Waits for the channel list and its saved order.
}

void ChatPart::SaveClearingData()
{
    // Waits for the history log store.
}

void ChatPart::SaveViewerLanguage(const QString&)
{
    // Waits for the history log store, which keeps the history viewer's settings.
}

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

bool ChatPart::SwitchChatWindow(const QString&, bool)
{
    return false;  // waits for the chat windows and their tabs
}

void ChatPart::CloseChatWindow(const QString&, bool)
{
    // waits for the chat windows
}

QStringList ChatPart::OpenChatWindowNames() const
{
    return {};  // waits for the chat windows and their tabs
}

QString ChatPart::CurrentChatWindowName() const
{
    return {};  // waits for the chat windows
}

void ChatPart::ClearChatWindow()
{
    // waits for the chat windows
}

bool ChatPart::CheckActionRate(int)
{
    return false;  // waits for the action rate limiter
}

void ChatPart::ShowSmiliesPanel(bool)
{
    // waits for the emoticon panel
}

bool ChatPart::SmiliesPanelShown() const
{
    return false;  // waits for the emoticon panel
}

void ChatPart::RunDueSmiliesDownload()
{
    // waits for the emoticon-pack download
}

void ChatPart::GetPictureLimits(const QString&, int& maxBytes, int& maxSide) const
{
    // waits for the channels' picture limits
    maxBytes = 0;
    maxSide = 0;
}

bool ChatPart::ConfirmPrivateSend(const QString&)
{
    return true;  // waits for the private chats' offline partner question
}

void ChatPart::SendPicture(const QString&, const QString&)
{
    // waits for picture sending in chat windows
}

void ChatPart::SendFileToChat(const QString&, const QString&)
{
    // waits for file sending in chat windows
}

bool ChatPart::ShowFindDialog()
{
    return false;  // waits for the chat views' find dialog
}

void ChatPart::OpenChannelSettings()
{
    // waits for the per-channel settings window
}

void ChatPart::ShowChannelListWaiting()
{
    // waits for the channel list window's contents
}

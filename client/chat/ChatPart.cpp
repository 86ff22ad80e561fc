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

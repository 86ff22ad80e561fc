// Server command 41: the own user was restricted or banned. Kind 0 also forbids reconnecting
// until the user asks for it from the login dialog.
#include "client/chat/files/VclTime.h"
#include "client/chat/markup/MarkupData.h"
#include "client/parts/OwnAccount.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/dialogs/ServerBoxes.h"
#include "client/foundation/text/TextFormat.h"
#include "client/parts/ChatLines.h"
#include "client/protocol/SessionPart.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/protocol/ConnectionPart.h"
#include "client/parts/ChatInput.h"

hvServerBoxes& ConnectionPart::ServerBoxes()
{
    if (!serverBoxes) {
        serverBoxes = std::make_unique<hvServerBoxes>(&formWindow());
        serverBoxes->WriteLine = [this](const QString& text) { chatLines().AddSystemLine(text, QStringLiteral(";sys")); };
    }
    return *serverBoxes;
}

void ConnectionPart::ShowConnectionBox(const QString& kind, const QString& text)
{
    ServerBoxes().Show(kind, text, mbIconInformation, mbButtonsOK);
}

QString ConnectionPart::RestrictionDurationText(double duration, const QString& reason) const
{
    int days = 0, hours = 0, minutes = 0;
    SplitDuration(duration, days, hours, minutes);
    days = qMax(days, 0);
    hours = qMax(hours, 0);
    minutes = qMax(minutes, 0);
    if (days == 0 && hours == 0 && minutes == 0)
        minutes = 1;
    const QString sys = QStringLiteral("System");
    QString text;
    if (days > 0) {
        text = LangText(sys, 43);
        text = ReplaceFirst(text, QStringLiteral("%DAYS%"), QString::number(days));
        text = ReplaceFirst(text, QStringLiteral("%HOURS%"), QString::number(hours));
        text = ReplaceFirst(text, QStringLiteral("%MINS%"), QString::number(minutes));
    } else if (hours > 0) {
        text = LangText(sys, 44);
        text = ReplaceFirst(text, QStringLiteral("%HOURS%"), QString::number(hours));
        text = ReplaceFirst(text, QStringLiteral("%MINS%"), QString::number(minutes));
    } else {
        text = ReplaceFirst(LangText(sys, 45), QStringLiteral("%MINS%"), QString::number(minutes));
    }
    return ReplaceFirst(text, QStringLiteral("%REASON%"), reason);
}

bool ConnectionPart::UnderPostingAndBoardRestriction() const
{
    // A restriction that has run out no longer keeps the board closed: the server sends no word
    // when it ends, and the user should not need to restart the program.
    return PostingRestricted && BoardRestricted && VclNow() < RestrictionEnds;
}

void ConnectionPart::HandleOwnRestriction(hvDataGet& data)
{
    const int kind = data.ReadByte();
    const QString channel = data.ReadStringW8();
    const double duration = data.ReadDouble();
    const QString reason = data.ReadStringW8();
    const bool showInChat = data.ReadByte() != 0;

    const QString sys = QStringLiteral("System");
    // The chat line reads markup: the server's channel name and reason go into it as data. The
    // boxes show plain text and take them as they came.
    const QString durationText = RestrictionDurationText(duration, reason);
    const QString lineDurationText = RestrictionDurationText(duration, MarkupData(reason));
    int headIndex = 0;
    switch (kind) {
    case 0: headIndex = 38; break;
    case 1: headIndex = 39; break;
    case 2: headIndex = channel.isEmpty() ? 42 : 41; break;
    case 5: headIndex = 40; break;
    default: break;
    }
    QString head = headIndex ? LangText(sys, headIndex) : QString();
    QString lineHead = head;
    if (kind == 2 && !channel.isEmpty()) {
        head = ReplaceFirst(head, QStringLiteral("%CHAN%"), channel);
        lineHead = ReplaceFirst(lineHead, QStringLiteral("%CHAN%"), MarkupData(channel));
    }
    const QString notice = head + QLatin1Char(' ') + durationText;
    const QString lineNotice = lineHead + QLatin1Char(' ') + lineDurationText;

    switch (kind) {
    case 0:
        ShowConnectionLine(lineNotice, QStringLiteral("normal"));
        // After a ban, closing the login dialog must not end the program; a shown dialog closes.
        ownAccount().StopLoginWindowQuitting();
        sessionPart().EndSession();
        if (ServerSocket)
            CloseServerSocket();
        ReconnectEnabled = false;
        ownAccount().ShowLoginWindowAtStart();
        ShowConnectionBox(QStringLiteral("ban"), ExpandNewlineEscapes(LangText(sys, 38) + QLatin1Char(' ') + durationText
                                               + QStringLiteral("\n\n") + LangText(sys, 52)));
        break;
    case 1:
    case 5:
        if (kind == 1) {
            chatInput().ForgetSentPicture();
            PostingRestricted = true;
            BoardRestricted = true;
            // As the notice shows it: no length (or none that is a number) is one minute.
            constexpr double oneMinute = 1.0 / 1440;
            RestrictionEnds = VclNow() + (duration >= oneMinute ? duration : oneMinute);
        }
        if (showInChat)
            ShowConnectionLine(lineNotice, QStringLiteral("normal"));
        else
            ShowConnectionBox(QStringLiteral("restriction"), notice);
        break;
    case 2:
        ShowConnectionLine(lineNotice, QStringLiteral("normal"));
        if (!channel.isEmpty()) {
            chatLines().CloseChatWindow(channel, false);
        } else {
            const QStringList open = chatLines().OpenChatWindowNames();
            for (int i = 0; i < open.size(); ++i) {
                const QStringList now = chatLines().OpenChatWindowNames();
                if (now.isEmpty())
                    break;
                chatLines().CloseChatWindow(now.first(), false);
            }
        }
        break;
    case 3:
    case 4:
        chatInput().ForgetSentPicture();
        ShowConnectionBox(QStringLiteral("restriction"), durationText);
        break;
    default:
        break;
    }
}

// The chat part's side of sending pictures and files from its windows: the limits and the
// confirmation a window sets, and the server's commands of the picture and file stores; the rest
// is the composer's.
#include "client/chat/ChatPart.h"
#include "client/parts/Checkpoints.h"
#include "client/parts/FormFacts.h"
#include "client/composer/hvComposer.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/parts/LanguageTexts.h"
#include "client/foundation/wire/ServerOptions.h"

void ChatPart::GetPictureLimits(const QString& window, int& maxBytes, int& maxSide) const
{
    // maxSide carries the pixel limit (the picture's area), as the window's limits pair it.
    const auto [pixels, bytes] =
        Channels.GetPictureLimits(window, sServerOptions.ChannelPictureLevel, sServerOptions.PrivatePictureLevel);
    maxBytes = bytes;
    maxSide = pixels;
}

void ChatPart::SendPicture(const QString& window, const QString& file)
{
    Composer.SendPicture(links(), window, file, false, -1, nullptr, nullptr);
}

bool ChatPart::ConfirmPrivateSend(const QString& window)
{
    formFacts().TraceCheckpoint(checkpoint::ConfirmPrivateSend);
    if (!window.startsWith(QLatin1Char('&')))
        return true;
    if (ChatUsers.FindByName(window.mid(1)) >= 0)
        return true;
    return ShowMessageBox(languageTexts().GetLangString(QStringLiteral("Messages"), 11), mbIconNone, mbButtonsYesNo)
        == mbResultYes;
}

void ChatPart::SendFileToChat(const QString& window, const QString& file)
{
    Composer.SendFileToChat(links(), window, file);
}

void ChatPart::CloseTransferWindows()
{
    Composer.CloseTransfers();
}

void ChatPart::HandleServerFileStore(hvDataGet& data)
{
    Composer.HandleServerFileStore(links(), data);
}

void ChatPart::HandlePictureTransfer(hvDataGet& data)
{
    Composer.HandlePictureTransfer(links(), data);
}

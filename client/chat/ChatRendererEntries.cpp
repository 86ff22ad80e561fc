// The message renderer's entries as the chat windows call them. Each waits for the message
// renderer, which replaces these bodies.
#include "client/chat/ChatPart.h"

void ChatPart::AddMarkupText(const QString&, RichView&, bool, int, const QString&, const QString&)
{
    // Waits for the markup parser.
}

void ChatPart::ShowTextMessage(const QString&, const QString&, bool, int, const QString&, const QString&, int)
{
    // Waits for the message renderer.
}

void ChatPart::ShowActionMessage(const QString&, const QString&, int, const QString&)
{
    // Waits for the message renderer.
}

void ChatPart::ShowPictureMessage(const QByteArray&, const QByteArray&, int, const QString&, const QString&, int,
                                  const QString&)
{
    // Waits for the picture message renderer.
}

void ChatPart::ShowFileMessage(const QByteArray&, const QString&, int, const QString&, const QString&, int)
{
    // Waits for the file message renderer.
}

void ChatPart::ShowChannelEvent(int, int, const QString&, const QString&, const QString&, const QString&)
{
    // Waits for the channel event lines.
}

void ChatPart::ShowNoGreetingLine(const QString&)
{
    // Waits for the channel event lines.
}

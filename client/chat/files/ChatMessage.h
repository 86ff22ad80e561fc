#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

// A message someone wrote into a channel or a private chat, as the command handler read it. The
// history writer logs it and the chat renderer shows it; each takes what it needs from the same
// value, so what is written does not depend on whether a window is there to show it.
enum class ChatMessageKind {
    Text,     // a line of text
    Action,   // "/me" text: the name and the text on one line
    Picture,  // a picture, or its caption when it is refused
    File,     // an offered file: its description and the record the download needs
};

struct sChatMessage {
    ChatMessageKind kind = ChatMessageKind::Text;
    QString window;         // "#channel" or "&partner"
    QString author;         // the online record's name when the author is online
    QString address;        // dotted address; "N/A" when the author is offline
    int user = -1;          // index in the online list; -1 when offline
    int number = 0;         // the server's message number (channels; 0 in private chats)
    double time = 0;        // when it arrived (VCL date-time): the view's message tag and the record
    // Shown again from a saved list (the server's saved private chat): no record, sound or popup.
    bool stored = false;
    // Text and action: the text. File: its description. Picture: the caption that stands for it.
    QString text;
    // Picture: the type byte and the picture; empty when pictures are off. File: the file record.
    QByteArray data;
    QByteArray fullSizeId;  // picture: the key of the full-size picture on the server
    // Picture: the decoded picture when it passed the window's limits; null when it is shown and
    // logged as its caption.
    QImage image;
};

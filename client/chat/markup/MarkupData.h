#pragma once
#include <QString>

// Text from a peer or the server (a user's or channel's name, a reason, an offer's text) for a
// line written in the chat markup: shown as it is, never read as tags. Every "[" is followed by an
// invisible word joiner, which no tag has; line breaks and other control characters become blanks.
QString MarkupData(const QString& text);

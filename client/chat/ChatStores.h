#pragma once
#include "client/chat/files/SmiliesPack.h"
#include "client/chat/files/hvClientLogs.h"

// The support objects of the chat subsystem whose classes live in the files library.
extern hvSmilies Smilies;
extern hvClientLogs ClientLogs;

class MarkupWriter;
// The markup writer of the chat views, which the emoticon panel shares: each emoticon's picture is
// decoded once for all of them.
MarkupWriter& ChatMarkupWriter();

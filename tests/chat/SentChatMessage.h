#pragma once
#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"

// The last chat packet (246 or 248) the client sent, taken apart: kind, channel or partner, and
// for a text or action the text; `rest` counts the bytes left after what was read.
struct SentChatMessage {
    int command = 0;
    int kind = -1;
    QString target;
    QString text;
    int rest = 0;
};

inline SentChatMessage LastSentChatMessage(const std::vector<std::pair<int, QByteArray>>& sent)
{
    SentChatMessage m;
    if (sent.empty())
        return m;
    m.command = sent.back().first;
    hvDataGet d;
    d.SetData(sent.back().second);
    m.kind = d.ReadByte();
    m.target = d.ReadStringW8();
    if (m.kind <= 1)
        m.text = BinToStringW(DecompressString(d.ReadStringA16()));
    m.rest = d.Remaining();
    return m;
}

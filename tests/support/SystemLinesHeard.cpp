/*
 * Collects the system lines that Conversations reports in one shared list and gives them back
 * filtered by window, in the order heard.
 */
#include "tests/support/SystemLinesHeard.h"

#include "client/model/hvConversations.h"

namespace testpeer {

QList<sSystemLine> HeardSystemLines::Lines(const QString& window) const
{
    QList<sSystemLine> out;
    for (const sSystemLine& l : lines)
        if (l.window == window)
            out.append(l);
    return out;
}

QStringList HeardSystemLines::Texts(const QString& window) const
{
    QStringList out;
    for (const sSystemLine& l : lines)
        if (l.window == window)
            out.append(l.text);
    return out;
}

HeardSystemLines& SystemLines()
{
    static HeardSystemLines heard;
    // Being static, the subscription is made once, however often the function is called. Entries
    // of other kinds give a null pointer and are passed over.
    static const int listener = Conversations.SubscribeAll([](const sConversationEntry& e) {
        if (const sConversationSystemLine* s = e.As<sConversationSystemLine>())
            heard.lines.append({s->window, s->text, s->shownText, s->style, e.toHistory, s->withTime});
    });
    (void)listener;
    return heard;
}

}  // namespace testpeer

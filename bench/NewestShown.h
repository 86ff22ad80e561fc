#pragma once
#include "client/chat/ChatViewItems.h"
#include "richview/RichView.h"

// The number of the newest message shown in the view, from its message tag; -1 when none is.
inline int NewestShown(RichView& view)
{
    for (int i = view.ItemCount() - 1; i >= 0; --i) {
        int number = 0;
        double time = 0;
        if (ChatViewItems::ReadMessageTag(view.GetItemTag(i), number, time))
            return number;
    }
    return -1;
}

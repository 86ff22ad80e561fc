#pragma once
#include <QByteArray>
#include <QString>

#include <ostream>
#include <vector>

#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/WideStrings.h"
#include "richview/RVStyle.h"
#include "richview/RichView.h"

namespace testpeer {

// One text item of a view as the user sees it: its text, the name of its style and its link
// target (empty for none). Empty items are left out.
struct ShownItem {
    QString text;
    QString style;
    QString link;
    bool operator==(const ShownItem& o) const { return text == o.text && style == o.style && link == o.link; }
};

inline std::ostream& operator<<(std::ostream& os, const ShownItem& i)
{
    return os << '{' << i.text.toStdString() << " | " << i.style.toStdString() << " | " << i.link.toStdString() << '}';
}

inline std::vector<ShownItem> ShownItems(const RichView& v)
{
    std::vector<ShownItem> out;
    for (int i = 0; i < v.ItemCount(); ++i) {
        if (v.GetItemText(i).isEmpty())
            continue;
        const QByteArray tag = UnpackBytesFromStringW(v.GetItemTag(i));
        const QString link = !tag.isEmpty() && quint8(tag[0]) == 1 ? BinToStringW(tag.mid(1)) : QString();
        out.push_back({v.GetItemText(i), v.Style()->TextStyle(v.GetItemStyle(i)).StyleName, link});
    }
    return out;
}

}  // namespace testpeer

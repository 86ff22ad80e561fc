#include "client/chat/markup/MarkupWriter.h"

#include "client/chat/files/SmiliesPack.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/WideStrings.h"
#include "richview/RVGraphic.h"
#include "richview/RichView.h"

#include <algorithm>
#include <cstring>

using namespace MarkupStyles;

MarkupWriter::MarkupWriter() = default;
MarkupWriter::~MarkupWriter() = default;

QString MarkupWriter::LinkTag(const QString& target)
{
    return PackBytesInStringW(QByteArray(1, char(1)) + StringWToBin(target));
}

QString MarkupWriter::LinkTarget(const QString& tag)
{
    const QByteArray b = UnpackBytesFromStringW(tag);
    if (b.isEmpty() || quint8(b[0]) != 1)
        return {};
    return BinToStringW(b.mid(1));
}

int MarkupWriter::AddLines(RichView& view, const QString& text, int styleNo, int firstPara, int otherPara,
                           const QString& tag)
{
    int start = 0, added = 0;
    int para = firstPara;
    const int n = int(text.size());
    for (int i = 0; i <= n; ++i) {
        if (i < n && text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n'))
            continue;
        view.AddText(text.mid(start, i - start), styleNo, para, tag);
        ++added;
        para = otherPara;
        if (i < n && text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    return added;
}

namespace {
struct sTag {
    const char* text;
    const char* needs;
};
const sTag kTags[18] = {
    {"[b]", "[/b]"}, {"[i]", "[/i]"}, {"[u]", "[/u]"}, {"[s]", "[/s]"}, {"[url=", "[/url]"}, {"[url]", "[/url]"},
    {"[/b]", nullptr}, {"[/i]", nullptr}, {"[/u]", nullptr}, {"[/s]", nullptr}, {"[/url]", nullptr},
    {"\n[center]", "[/center]"}, {"[center]", "[/center]"}, {"\n[right]", "[/right]"}, {"[right]", "[/right]"},
    {"[/center]", nullptr}, {"[/right]", nullptr}, {"[code]", nullptr},
};
}

void MarkupWriter::AddMarkupText(RichView& view, const QString& input, bool quote, int base)
{
    QString text = input;
    bool flags[4] = {false, false, false, false};   // bold, italic, underline, strike-out
    bool link = false, centre = false, right = false;
    QString target;
    int kind = base;
    int pending = -1;
    const int paraBase = quote ? 3 : 0;
    const RVStyle& style = *view.Style();
    while (!text.isEmpty()) {
        const int align = paraBase + (centre ? 1 : right ? 2 : 0);
        int best = -1, bestPos = -1;
        for (int t = 0; t < 18; ++t) {
            const int p = int(text.indexOf(QLatin1String(kTags[t].text)));
            if (p < 0 || (bestPos >= 0 && p >= bestPos))
                continue;
            // An opening tag whose closing tag never follows stays in the text as typed.
            if (kTags[t].needs && !text.contains(QLatin1String(kTags[t].needs)))
                continue;
            best = t;
            bestPos = p;
        }
        const int styleNo = FindTextStyle(style, kind, flags[0], flags[1], flags[2], flags[3], ErrorStyles);
        if (best < 0) {
            AddTextWithSmilies(view, text, align, pending, link, target, styleNo);
            return;
        }
        const bool lineFeedTag = best == 11 || best == 13;
        // bestPos characters precede the tag (a line feed tag begins with its line feed); a line
        // feed tag at the very start adds no run.
        int drawn = bestPos;
        bool addRun = true;
        if (lineFeedTag) {
            if (DropAnyCharBeforeLineFeedTag) {
                drawn = bestPos - 1;
                addRun = drawn >= 0;
            } else {
                addRun = bestPos > 0;
                if (addRun && text[drawn - 1] == QLatin1Char('\r'))
                    --drawn;
            }
        }
        if (addRun)
            AddTextWithSmilies(view, text.left(drawn), align, pending, link, target, styleNo);
        pending = -1;
        text.remove(0, bestPos + int(std::strlen(kTags[best].text)));
        switch (best) {
        case 0: case 1: case 2: case 3: flags[best] = true; break;
        case 6: case 7: case 8: case 9: flags[best - 6] = false; break;
        case 4: {
            bool quoted = false;
            if (text.size() >= 2 && text[0] == QLatin1Char('"')) {
                text.remove(0, 1);
                quoted = true;
            }
            const int m = int(text.indexOf(QStringLiteral("[/url]")));
            const int q = int(text.indexOf(quoted ? QStringLiteral("\"]") : QStringLiteral("]")));
            if (q >= 0 && q < m) {
                target = text.left(q);
                text.remove(0, q + (quoted ? 2 : 1));
                link = true;
                kind = Url;
            }
            break;
        }
        case 5: {
            const int m = int(text.indexOf(QStringLiteral("[/url]")));
            if (m >= 0) {
                target = text.left(m);
                link = true;
                kind = Url;
            }
            break;
        }
        case 10: link = false; target.clear(); kind = base; break;
        case 11: case 12: centre = true; pending = paraBase + 1; break;
        case 13: case 14: right = true; pending = paraBase + 2; break;
        case 15: centre = false; break;
        case 16: right = false; break;
        case 17: {
            // Verbatim: no markup, no emoticons, style 0, further lines in paragraph style 0.
            const int m = int(text.indexOf(QStringLiteral("[/code]")));
            if (m < 0) {
                AddLines(view, text, 0, -1, 0, QString());
                return;
            }
            AddLines(view, text.left(m), 0, -1, 0, QString());
            text.remove(0, m + 7);
            break;
        }
        default: break;
        }
    }
}

std::vector<MarkupWriter::sTaken> MarkupWriter::FindSmilies(const QString& run, const hvSmilies& pack)
{
    std::vector<sTaken> taken;
    const int length = int(run.size());
    const int perLimit = std::clamp(length / 20, 5, 100);
    const int budget = length > 50 ? length / 2 : -1;
    QString copy = run;
    int total = 0;
    bool stop = false;
    for (int s = 0; s < pack.SmilieCount() && !stop; ++s) {
        const QString& code = pack.Smilies[size_t(s)].code;
        if (code.isEmpty())
            continue;
        int count = 0;
        for (;;) {
            const int at = int(copy.indexOf(code));
            if (at < 0)
                break;
            if (++count > perLimit)
                break;
            if (int(taken.size()) > 350 || (budget >= 0 && total > budget)) {
                stop = true;
                break;
            }
            taken.push_back({s, at});
            total += int(code.size());
            // Blanking keeps positions and lets an earlier emoticon win over a later overlapping one.
            for (int k = 0; k < code.size(); ++k)
                copy[at + k] = QLatin1Char(' ');
        }
    }
    std::sort(taken.begin(), taken.end(), [](const sTaken& a, const sTaken& b) { return a.position < b.position; });
    return taken;
}

std::shared_ptr<RVGraphic> MarkupWriter::SmilieGraphic(int index)
{
    if (!Smilies || index < 0 || index >= Smilies->SmilieCount())
        return nullptr;
    if (graphicsOf != Smilies || smilieGraphics.size() != Smilies->Smilies.size()) {
        smilieGraphics.assign(Smilies->Smilies.size(), nullptr);
        graphicsOf = Smilies;
    }
    std::shared_ptr<RVGraphic>& g = smilieGraphics[size_t(index)];
    if (!g) {
        const hvSmilies::sSmilie& s = Smilies->Smilies[size_t(index)];
        if (s.type > 1 || s.picture.isEmpty())
            return nullptr;
        g = RVGraphic::FromBytes(s.picture, s.type == 0 ? "gif" : "jpeg");
    }
    return g;
}

void MarkupWriter::AddTextWithSmilies(RichView& view, const QString& run, int otherPara, int firstPara, bool link,
                                      const QString& target, int styleNo)
{
    std::vector<sTaken> taken;
    if (ShowSmilies && Smilies && !run.isEmpty())
        taken = FindSmilies(run, *Smilies);
    const QString tag = link ? LinkTag(target) : QString();
    auto drawText = [&](const QString& text) {
        int added;
        if (link) {
            view.AddText(text, styleNo, firstPara, tag);
            added = 1;
        } else {
            added = AddLines(view, text, styleNo, firstPara, otherPara, QString());
        }
        firstPara = -1;
        if (added == 1 && OnSingleItemRun)
            OnSingleItemRun(view.ItemCount() - 1, text);
    };
    int from = 0;
    for (const sTaken& t : taken) {
        const QString& code = Smilies->Smilies[size_t(t.smilie)].code;
        if (t.position > from || from == 0)
            drawText(run.mid(from, t.position - from));
        const std::shared_ptr<RVGraphic> graphic = SmilieGraphic(t.smilie);
        if (graphic) {
            if (link)
                view.AddHotPicture(code, graphic, firstPara, RVVAlign::Baseline, tag);
            else
                view.AddPicture(code, graphic, firstPara, RVVAlign::Baseline);
            firstPara = -1;
        }
        from = t.position + int(code.size());
    }
    if (from < run.size() || taken.empty())
        drawText(run.mid(from));
}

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
    int length;
    int needs;   // index into kClosings of the closing tag that must follow, or -1
};
// The closing tags an opening tag waits for.
const char* const kClosings[4] = {"[/b]", "[/i]", "[/u]", "[/s]"};
const char* const kClosingUrl = "[/url]";
const char* const kClosingCenter = "[/center]";
const char* const kClosingRight = "[/right]";
enum { NeedB, NeedI, NeedU, NeedS, NeedUrl, NeedCenter, NeedRight, NeedCount };
const sTag kTags[18] = {
    {"[b]", 3, NeedB}, {"[i]", 3, NeedI}, {"[u]", 3, NeedU}, {"[s]", 3, NeedS}, {"[url=", 5, NeedUrl},
    {"[url]", 5, NeedUrl}, {"[/b]", 4, -1}, {"[/i]", 4, -1}, {"[/u]", 4, -1}, {"[/s]", 4, -1}, {"[/url]", 6, -1},
    {"\n[center]", 9, NeedCenter}, {"[center]", 8, NeedCenter}, {"\n[right]", 8, NeedRight}, {"[right]", 7, NeedRight},
    {"[/center]", 9, -1}, {"[/right]", 8, -1}, {"[code]", 6, -1},
};

const char* ClosingText(int need)
{
    switch (need) {
    case NeedUrl: return kClosingUrl;
    case NeedCenter: return kClosingCenter;
    case NeedRight: return kClosingRight;
    default: return kClosings[need];
    }
}

bool MatchesAt(const QChar* s, qsizetype n, qsizetype p, const char* tag, int length)
{
    if (n - p < length)
        return false;
    for (int k = 0; k < length; ++k)
        if (s[p + k].unicode() != char16_t(uchar(tag[k])))
            return false;
    return true;
}

// The tags of the scanner, found in one forward pass. A tag counts where it stands first at or
// after the cursor; an opening tag counts only while its closing tag still occurs somewhere in the
// rest of the text (before or after it). The cursor only moves forward, so the next occurrence of
// each closing tag found once stays good until the cursor passes it.
class TagScanner {
public:
    explicit TagScanner(const QString& text) : text_(text), s_(text.constData()), n_(text.size())
    {
        std::fill(std::begin(nextClosing_), std::end(nextClosing_), qsizetype(-2));
    }

    // The first tag at or after from whose closing tag (if it needs one) occurs at or after from;
    // -1 when there is none. position receives where it starts.
    int Next(qsizetype from, qsizetype& position)
    {
        for (qsizetype p = from; p < n_; ++p) {
            const char16_t c = s_[p].unicode();
            if (c != u'[' && c != u'\n')
                continue;
            const int t = TagAt(p);
            if (t < 0)
                continue;
            const int need = kTags[t].needs;
            if (need >= 0 && !ClosingFollows(need, from))
                continue;
            position = p;
            return t;
        }
        return -1;
    }

private:
    int TagAt(qsizetype p) const
    {
        // At most one tag starts at any position: none is a prefix of another.
        const int first = s_[p].unicode() == u'\n' ? 11 : 0;
        for (int t = first; t < 18; ++t) {
            if (first == 11 && t != 11 && t != 13)
                continue;
            if (first == 0 && (t == 11 || t == 13))
                continue;
            if (MatchesAt(s_, n_, p, kTags[t].text, kTags[t].length))
                return t;
        }
        return -1;
    }

    // Whether the closing tag occurs at or after from.
    bool ClosingFollows(int need, qsizetype from)
    {
        qsizetype& next = nextClosing_[need];
        if (next == -1)
            return false;
        if (next < from)
            next = text_.indexOf(QLatin1String(ClosingText(need)), from);
        return next >= 0;
    }

    const QString& text_;
    const QChar* s_;
    qsizetype n_;
    qsizetype nextClosing_[NeedCount];   // -2 not searched yet, -1 none
};

// The next occurrence of one fixed text at or after a cursor that only moves forward. An
// occurrence found once stays the answer until the cursor passes it, so all the searches of one
// text together read it about once, however many tags ask.
class ForwardFinder {
public:
    ForwardFinder(const QString& text, QLatin1String what) : text_(text), what_(what) {}
    // Where the text next occurs at or after from; -1 when it does not.
    qsizetype From(qsizetype from)
    {
        if (next_ == -1 || (next_ >= 0 && next_ >= from))
            return next_;
        next_ = text_.indexOf(what_, from);
        return next_;
    }

private:
    const QString& text_;
    QLatin1String what_;
    qsizetype next_ = -2;   // -2 not searched yet, -1 none
};
}

void MarkupWriter::AddMarkupText(RichView& view, const QString& text, bool quote, int base)
{
    // The text is consumed from the front: `at` is where the unread rest begins.
    const qsizetype n = text.size();
    qsizetype at = 0;
    TagScanner scanner(text);
    bool flags[4] = {false, false, false, false};   // bold, italic, underline, strike-out
    bool link = false, centre = false, right = false;
    QString target;
    int kind = base;
    int pending = -1;
    const int paraBase = quote ? 3 : 0;
    ForwardFinder urlClose(text, QLatin1String("[/url]"));
    ForwardFinder urlOpen(text, QLatin1String("[url"));
    qsizetype fullTargetBudget = n;
    ForwardFinder bracket(text, QLatin1String("]"));
    ForwardFinder quoteBracket(text, QLatin1String("\"]"));
    ForwardFinder codeClose(text, QLatin1String("[/code]"));
    const RVStyle& style = *view.Style();
    // The style of the current attributes, looked up again only when they change.
    int styleNo = -1;
    auto currentStyle = [&] {
        if (styleNo < 0)
            styleNo = FindTextStyle(style, kind, flags[0], flags[1], flags[2], flags[3]);
        return styleNo;
    };
    while (at < n) {
        const int align = paraBase + (centre ? 1 : right ? 2 : 0);
        qsizetype found = -1;
        const int best = scanner.Next(at, found);
        if (best < 0) {
            AddTextWithSmilies(view, at == 0 ? text : text.mid(at), align, pending, link, target, currentStyle());
            return;
        }
        const int bestPos = int(found - at);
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
                if (addRun && text[at + drawn - 1] == QLatin1Char('\r'))
                    --drawn;
            }
        }
        if (addRun)
            AddTextWithSmilies(view, text.mid(at, drawn), align, pending, link, target, currentStyle());
        pending = -1;
        at = found + kTags[best].length;
        // Where a text searched for in the rest starts, counted from the rest's start; -1 when absent.
        auto restIndexOf = [&](ForwardFinder& finder) {
            const qsizetype p = finder.From(at);
            return p < 0 ? -1 : int(p - at);
        };
        switch (best) {
        case 0: case 1: case 2: case 3: flags[best] = true; styleNo = -1; break;
        case 6: case 7: case 8: case 9: flags[best - 6] = false; styleNo = -1; break;
        case 4: {
            bool quoted = false;
            if (n - at >= 2 && text[at] == QLatin1Char('"')) {
                ++at;
                quoted = true;
            }
            const int m = restIndexOf(urlClose);
            const int q = restIndexOf(quoted ? quoteBracket : bracket);
            if (q >= 0 && q < m) {
                target = text.mid(at, q);
                at += q + (quoted ? 2 : 1);
                link = true;
                kind = Url;
                styleNo = -1;
            }
            break;
        }
        case 5: {
            const int m = restIndexOf(urlClose);
            if (m >= 0) {
                // The target is everything up to the "[/url]", link tags inside it included. A run
                // of "[url]" tags before one "[/url]" would make each target the rest of the text
                // (a text of n tags keeping about n * n / 2 characters of targets), so once the
                // targets of this text have taken as many characters as the text has, a target
                // ends at the next link tag instead: then they overlap no more, and all of them
                // together take at most twice the text.
                if (m <= fullTargetBudget) {
                    fullTargetBudget -= m;
                    target = text.mid(at, m);
                } else {
                    const int o = restIndexOf(urlOpen);
                    target = text.mid(at, o >= 0 && o < m ? o : m);
                }
                link = true;
                kind = Url;
                styleNo = -1;
            }
            break;
        }
        case 10: link = false; target.clear(); kind = base; styleNo = -1; break;
        case 11: case 12: centre = true; pending = paraBase + 1; break;
        case 13: case 14: right = true; pending = paraBase + 2; break;
        case 15: centre = false; break;
        case 16: right = false; break;
        case 17: {
            // Verbatim: no markup, no emoticons, style 0, further lines in paragraph style 0.
            const int m = restIndexOf(codeClose);
            if (m < 0) {
                AddLines(view, text.mid(at), 0, -1, 0, QString());
                return;
            }
            AddLines(view, text.mid(at, m), 0, -1, 0, QString());
            at += m + 7;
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
    // The Latin-1 characters the run holds: a code whose first character is not among them cannot
    // occur, and most runs hold none of most codes. Blanking only ever adds spaces.
    bool present[256] = {};
    present[' '] = true;
    for (const QChar c : run)
        if (c.unicode() < 256)
            present[c.unicode()] = true;
    int total = 0;
    bool stop = false;
    for (int s = 0; s < pack.SmilieCount() && !stop; ++s) {
        const QString& code = pack.Smilies[size_t(s)].code;
        if (code.isEmpty())
            continue;
        if (code[0].unicode() < 256 && !present[code[0].unicode()])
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
    if (graphicsOf != Smilies || graphicsGeneration != Smilies->Generation
        || smilieGraphics.size() != Smilies->Smilies.size()) {
        smilieGraphics.assign(Smilies->Smilies.size(), nullptr);
        graphicsOf = Smilies;
        graphicsGeneration = Smilies->Generation;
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
    // The runs of one link share its tag (the target is one string for the whole link), so a
    // link cut into many runs by other tags or emoticons keeps one copy of its target.
    if (link && (target.constData() != linkTagOf.constData() || target.size() != linkTagOf.size())) {
        linkTagOf = target;
        linkTag = LinkTag(target);
    }
    const QString tag = link ? linkTag : QString();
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

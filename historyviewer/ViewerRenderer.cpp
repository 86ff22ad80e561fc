#include "historyviewer/ViewerRenderer.h"

#include "historyviewer/PictureEnlarging.h"
#include <cmath>

#include "historyviewer/ViewerStyles.h"
#include "client/chat/files/SmiliesPack.h"
#include "client/chat/files/VclTime.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/WideStrings.h"
#include "richview/RichView.h"
#include "richview/RVStyle.h"

#include <QLocale>
#include <algorithm>
#include <cstring>

using namespace ViewerStyles;

ViewerRenderer::ViewerRenderer(RichView& v) : view(v) {}

QString ViewerRenderer::Lang(const char* section, int n) const
{
    return LangText ? LangText(QString::fromLatin1(section), n) : QString();
}

static QByteArray DoubleBytes(double time)
{
    QByteArray b(8, '\0');
    std::memcpy(b.data(), &time, 8);
    return b;
}

QString ViewerRenderer::BodyStartTag(double time)
{
    return PackBytesInStringW(QByteArray(1, char(tagBodyStart)) + DoubleBytes(time));
}

QString ViewerRenderer::BodyEndTag()
{
    return PackBytesInStringW(QByteArray(1, char(tagBodyEnd)));
}

QString ViewerRenderer::HeaderTag(double time, const QString& objectName)
{
    return PackBytesInStringW(QByteArray(1, char(tagHeader)) + DoubleBytes(time) + PackStringW8(objectName));
}

QString ViewerRenderer::LinkTag(const QString& target)
{
    return PackBytesInStringW(QByteArray(1, char(tagLink)) + StringWToBin(target));
}

QString ViewerRenderer::LinkTarget(const QString& tag)
{
    const QByteArray b = UnpackBytesFromStringW(tag);
    if (b.isEmpty() || quint8(b[0]) != tagLink)
        return {};
    return BinToStringW(b.mid(1));
}

QString ViewerRenderer::FormatTime(double time)
{
    // Stored times are wall-clock days and fractions: the clock part is plain arithmetic, and
    // the date text is made once per day, since a view shows many records of each day.
    if (!std::isfinite(time) || time < -693593.0 || time > 2958466.0) {
        const QDateTime dt = VclToDateTime(time);
        return QLocale::system().toString(dt.date(), QLocale::ShortFormat) + QLatin1Char(' ')
               + dt.time().toString(QStringLiteral("HH:mm:ss"));
    }
    double whole = std::floor(time);
    qint64 ms = std::llround((time - whole) * 86400000.0);
    if (ms >= 86400000) {
        whole += 1;
        ms -= 86400000;
    }
    thread_local double cachedDay = -1e18;
    thread_local QString cachedDate;
    if (whole != cachedDay) {
        cachedDay = whole;
        cachedDate = QLocale::system().toString(QDate(1899, 12, 30).addDays(qint64(whole)), QLocale::ShortFormat)
                     + QLatin1Char(' ');
    }
    const int seconds = int(ms / 1000);
    const int h = seconds / 3600, m = seconds / 60 % 60, sec = seconds % 60;
    const char16_t clock[8] = {char16_t(u'0' + h / 10), char16_t(u'0' + h % 10), u':', char16_t(u'0' + m / 10),
                               char16_t(u'0' + m % 10), u':', char16_t(u'0' + sec / 10), char16_t(u'0' + sec % 10)};
    QString text;
    text.reserve(cachedDate.size() + 8);
    text += cachedDate;
    text += QStringView(clock, 8);
    return text;
}

int ViewerRenderer::HeaderStyle(const QString& name) const
{
    return name == Source ? stHeaderMy : stHeader;
}

QString ViewerRenderer::NamePart(const QString& name, const QString& ip) const
{
    return ShowIP ? name + QStringLiteral(" (") + ip + QStringLiteral("): ") : name + QStringLiteral(": ");
}

void ViewerRenderer::SpacerBreak()
{
    view.AddBreak(0, RVBreakStyle::Line, QColor(Qt::black));
}

void ViewerRenderer::ShowSessionBreak()
{
    if (ViewEmpty || Spacer)
        return;
    view.AddBreak(1, RVBreakStyle::ThreeD, QColor(Qt::black));
}

void ViewerRenderer::ShowNameHeader(const QString& name)
{
    const int bold = FindTextStyle(*view.Style(), Plain, true, false, false, false);
    view.AddText(QString(), bold, psCentered);
    view.AddText(name, bold, psCentered);
    view.AddText(QStringLiteral("* * *"), stPlain, psCentered);
    Spacer = true;
}

void ViewerRenderer::AddLines(const QString& text, int styleNo, int firstPara, int otherPara, const QString& tag)
{
    // Lines split at CR LF, LF or CR; the first continues or starts firstPara, the rest otherPara.
    int start = 0;
    int para = firstPara;
    const int n = int(text.size());
    for (int i = 0; i <= n; ++i) {
        if (i < n && text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n'))
            continue;
        view.AddText(text.mid(start, i - start), styleNo, para, tag);
        para = otherPara;
        if (i < n && text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
}

void ViewerRenderer::ShowMessageLine(const QString& name, const QString& ip, const QString& text, quint8 flags,
                                     double time)
{
    ViewEmpty = false;
    if (Spacer)
        SpacerBreak();
    Spacer = false;
    const int family = (flags & dfPlain) ? Plain : (flags & dfError) ? Error : System;
    const int header = HeaderStyle(name);
    if (flags & dfTimeName) {
        view.AddText(FormatTime(time) + QLatin1Char(' '), stSystem, psLeft);
        view.AddText(NamePart(name, ip), header, -1, HeaderTag(time, ObjectName));
    } else if (flags & dfTime) {
        view.AddText(FormatTime(time) + QLatin1Char(' '), stSystem, psLeft);
    } else {
        view.AddText(QString(), stSystem, psLeft);
    }
    if (flags & dfAction)
        view.AddText(name + QLatin1Char(' '), header, -1, HeaderTag(time, ObjectName));
    if (flags & dfEvent) {
        const QString display = ShowIP ? name + QStringLiteral(" (") + ip + QLatin1Char(')') : name;
        const int at = int(text.indexOf(QStringLiteral("%NAME%")));
        if (at < 0) {
            // An event text without the placeholder is shown as it stands.
            view.AddText(text, stSystem, -1);
            return;
        }
        view.AddText(text.left(at), stSystem, -1);
        view.AddText(display, header, -1);
        const QString after = text.mid(at + 6);
        if (!after.isEmpty()) {
            view.AddText(QString(), stSystem, -1, BodyStartTag(time));
            view.AddText(after, stSystem, -1);
            view.AddText(QString(), stSystem, -1, BodyEndTag());
        }
        return;
    }
    view.AddText(QString(), stSystem, -1, BodyStartTag(time));
    AddMarkupText(text, Group::Plain, family);
    view.AddText(QString(), stSystem, -1, BodyEndTag());
}

void ViewerRenderer::ShowPictureMissing(const QString& name, const QString& ip, double time)
{
    ShowMessageLine(name, ip, Lang("MainWindow", 19), dfTimeName, time);
}

void ViewerRenderer::ShowPictureMessage(const QString& name, const QString& ip, int kind, qint32 id, double time)
{
    ViewEmpty = false;
    if (Spacer)
        SpacerBreak();
    Spacer = false;
    quint8 type = 0;
    QByteArray bytes;
    if (!ShowImages || id == 0 || !ReadStoredPicture || !ReadStoredPicture(kind, id, time, type, bytes)) {
        ShowPictureMissing(name, ip, time);
        return;
    }
    view.AddText(FormatTime(time) + QLatin1Char(' '), stSystem, psLeft);
    view.AddText(NamePart(name, ip), HeaderStyle(name), -1, HeaderTag(time, ObjectName));
    if (type != 1) {
        ShowPictureMissing(name, ip, time);
        return;
    }
    view.AddText(QString(), stSystem, -1, BodyStartTag(time));
    view.AddText(QString(), stSystem, psLeft);
    AddPicture(bytes, type);
    view.AddText(QString(), stSystem, -1, BodyEndTag());
}

void ViewerRenderer::AddPicture(const QByteArray& bytes, quint8 type)
{
    if (type != 1)
        return;
    std::shared_ptr<RVGraphic> graphic = RVGraphic::FromBytes(bytes, "jpeg");
    if (DisplayScale >= 1.5 && !graphic->IsPlaceholder()) {
        // Enlarged as a JPEG again, so the picture still saves and copies as one.
        const QSize size = graphic->Size();
        QByteArray jpeg = bytes;
        if (ScaleJpegUp(jpeg, int(size.width() * DisplayScale + 0.5), int(size.height() * DisplayScale + 0.5), 2))
            graphic = RVGraphic::FromBytes(jpeg, "jpeg");
    }
    view.AddPicture(QString(), graphic, -1, RVVAlign::Baseline);
}

void ViewerRenderer::ShowPersonalMessage(const QString& name, const QString& ip, qint32 id, qint32 position,
                                         const QString& textIn, quint8 recordFlags, double time)
{
    SpacerBreak();
    ViewEmpty = false;
    Spacer = true;
    QString header = QLatin1Char('[') + FormatTime(time) + QStringLiteral("] ") + name;
    header += ShowIP ? QStringLiteral(" (") + ip + QStringLiteral("): ") : QStringLiteral(": ");
    view.AddText(header, HeaderStyle(name), psMessageLeft, HeaderTag(time, ObjectName));
    view.AddText(QString(), stSystem, psMessageLeft);
    QString text = textIn;
    if ((recordFlags & 0x01) && position >= 0 && position <= text.size()) {
        AddMarkupText(text.left(position), Group::Message, Plain);
        quint8 type = 0;
        QByteArray bytes;
        if (ShowImages && ReadStoredPicture && ReadStoredPicture(1, id, time, type, bytes) && type == 1)
            AddPicture(bytes, type);
        else
            view.AddText(Lang("MainWindow", 19), stPlain, -1);
        text = text.mid(position);
    }
    const int q = int(text.indexOf(QStringLiteral("\n\n> ")));
    if (q < 0) {
        AddMarkupText(text, Group::Message, Plain);
    } else {
        AddMarkupText(text.left(q + 1), Group::Message, Plain);
        AddMarkupText(text.mid(q + 1), Group::Message, System);
    }
}

void ViewerRenderer::ShowDeletedMessage(const QString& reason, double time)
{
    const QString start = BodyStartTag(time);
    const QString end = BodyEndTag();
    const int last = view.ItemCount() - 1;
    const int lowest = std::max(0, view.ItemCount() - 7000);
    for (int i = last; i >= lowest; --i) {
        if (i >= view.ItemCount() || view.GetItemTag(i) != start)
            continue;
        int j = i + 1;
        while (j < view.ItemCount() && view.GetItemTag(j) != end)
            ++j;
        if (j >= view.ItemCount())
            continue;
        if (j - i - 1 > 0)
            view.DeleteItems(i + 1, j - i - 1);
        const QString text = reason.isEmpty() ? Lang("MainWindow", 17)
                                               : ReplaceFirst(Lang("MainWindow", 18), QStringLiteral("%REASON%"), reason);
        view.SetItemText(i + 1, text);
        FullFormat = true;
    }
}

// ---- markup ----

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

void ViewerRenderer::AddMarkupText(const QString& input, Group group, int base)
{
    QString text = input;
    bool flags[4] = {false, false, false, false};   // bold, italic, underline, strike-out
    bool link = false, centre = false, right = false;
    QString target;
    int family = base;
    int pending = -1;
    const bool message = group == Group::Message;
    const RVStyle& style = *view.Style();
    while (!text.isEmpty()) {
        const int align = message ? (centre ? psMessageCentered : right ? psMessageRight : psMessageLeft)
                                  : (centre ? psCentered : right ? psRight : psLeft);
        int best = -1, bestPos = -1;
        for (int t = 0; t < 18; ++t) {
            const int p = int(text.indexOf(QLatin1String(kTags[t].text)));
            if (p < 0 || (bestPos >= 0 && p >= bestPos))
                continue;
            if (kTags[t].needs && !text.contains(QLatin1String(kTags[t].needs)))
                continue;
            best = t;
            bestPos = p;
        }
        const int styleNo = FindTextStyle(style, family, flags[0], flags[1], flags[2], flags[3]);
        if (best < 0) {
            AddTextWithSmilies(text, align, pending, link, target, styleNo);
            return;
        }
        const int e = (best == 11 || best == 13) ? 2 : 1;
        // bestPos is 0-based: the tag is preceded by bestPos characters; tags starting with a
        // line feed also leave out the character before it (the CR of a CR LF).
        const int drawn = bestPos - (e - 1);
        if (drawn >= 0)
            AddTextWithSmilies(text.left(drawn), align, pending, link, target, styleNo);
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
                family = Url;
            }
            break;
        }
        case 5: {
            const int m = int(text.indexOf(QStringLiteral("[/url]")));
            if (m >= 0) {
                target = text.left(m);
                link = true;
                family = Url;
            }
            break;
        }
        case 10: link = false; target.clear(); family = base; break;
        case 11: case 12: centre = true; pending = message ? psMessageCentered : psCentered; break;
        case 13: case 14: right = true; pending = message ? psMessageRight : psRight; break;
        case 15: centre = false; break;
        case 16: right = false; break;
        case 17: {
            const int m = int(text.indexOf(QStringLiteral("[/code]")));
            if (m < 0) {
                AddLines(text, stPlain, -1, psLeft, QString());
                return;
            }
            AddLines(text.left(m), stPlain, -1, psLeft, QString());
            text.remove(0, m + 7);
            break;
        }
        default: break;
        }
    }
}

std::vector<ViewerRenderer::sTaken> ViewerRenderer::FindSmilies(const QString& run, const hvSmilies& pack)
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
            for (int k = 0; k < code.size(); ++k)
                copy[at + k] = QLatin1Char(' ');
        }
    }
    std::sort(taken.begin(), taken.end(), [](const sTaken& a, const sTaken& b) { return a.position < b.position; });
    return taken;
}

std::shared_ptr<RVGraphic> ViewerRenderer::SmilieGraphic(int index)
{
    if (graphicsOf != Smilies) {
        smilieGraphics.clear();
        graphicsOf = Smilies;
    }
    if (smilieGraphics.size() < Smilies->Smilies.size())
        smilieGraphics.resize(Smilies->Smilies.size());
    std::shared_ptr<RVGraphic>& g = smilieGraphics[size_t(index)];
    if (!g) {
        const hvSmilies::sSmilie& s = Smilies->Smilies[size_t(index)];
        if (s.type > 1 || s.picture.isEmpty())
            return nullptr;
        g = RVGraphic::FromBytes(s.picture, s.type == 0 ? "gif" : "jpeg");
    }
    return g;
}

void ViewerRenderer::AddTextWithSmilies(const QString& run, int otherPara, int firstPara, bool link,
                                        const QString& target, int styleNo)
{
    std::vector<sTaken> taken;
    if (ShowSmilies && Smilies && !run.isEmpty())
        taken = FindSmilies(run, *Smilies);
    const QString tag = link ? LinkTag(target) : QString();
    auto drawText = [&](const QString& text) {
        if (link)
            view.AddText(text, styleNo, firstPara, tag);
        else
            AddLines(text, styleNo, firstPara, otherPara, QString());
        firstPara = -1;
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

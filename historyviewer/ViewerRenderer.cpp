/*
 * Draws one history record at a time as a run of rich view items, with ViewEmpty and Spacer
 * telling whether a dividing line is due before the next. Ordinary message bodies lie between two
 * empty items with mark tags, and a deletion finds them by those tags, so it must be drawn after
 * the records it takes away. RecordTextMatch rebuilds the drawn strings to search records without
 * drawing them, so a change of layout here has to be made there too.
 */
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
#include <QVarLengthArray>
#include <algorithm>
#include <cstring>

using namespace ViewerStyles;

ViewerRenderer::ViewerRenderer(RichView& v) : view(v) {}

QString ViewerRenderer::Lang(const char* section, int n) const
{
    return LangText ? LangText(QString::fromLatin1(section), n) : QString();
}

QString ViewerRenderer::BodyStartTag(double time)
{
    // Made once per record: packed straight from the bytes on the stack.
    char bytes[9];
    bytes[0] = char(tagBodyStart);
    // The time goes in bit for bit, because ShowDeletedMessage finds a body by comparing whole
    // tags: a time that differs in its last bit gives another tag.
    std::memcpy(bytes + 1, &time, 8);
    return PackBytesInStringW(QByteArray::fromRawData(bytes, 9));
}

QString ViewerRenderer::BodyEndTag()
{
    // Every record ends with the same tag: one shared string serves them all.
    static const QString tag = PackBytesInStringW(QByteArray(1, char(tagBodyEnd)));
    return tag;
}

QString ViewerRenderer::HeaderTag(double time, const QString& objectName)
{
    // The object name is the same for every record of a pass: its counted form is kept.
    thread_local QString cachedName;
    // Starts as the packed empty name to agree with the empty cachedName; otherwise a first call
    // with an empty name would pass the comparison below and leave out the name's counted form.
    thread_local QByteArray cachedBytes = PackStringW8(QString());
    if (objectName != cachedName) {
        cachedName = objectName;
        cachedBytes = PackStringW8(objectName);
    }
    QVarLengthArray<char, 256> bytes(9 + cachedBytes.size());
    bytes[0] = char(tagHeader);
    std::memcpy(bytes.data() + 1, &time, 8);
    std::memcpy(bytes.data() + 9, cachedBytes.constData(), size_t(cachedBytes.size()));
    return PackBytesInStringW(QByteArray::fromRawData(bytes.constData(), bytes.size()));
}

QString ViewerRenderer::LinkTag(const QString& target)
{
    return MarkupWriter::LinkTag(target);
}

QString ViewerRenderer::LinkTarget(const QString& tag)
{
    return MarkupWriter::LinkTarget(tag);
}

QString ViewerRenderer::FormatTime(double time)
{
    return FormatTimeText(time, false);
}

QString ViewerRenderer::FormatTimeText(double time, bool trailingSpace)
{
    // Stored times are wall-clock days and fractions: the clock part is plain arithmetic, and
    // the date text is made once per day, since a view shows many records of each day.
    if (!std::isfinite(time) || time < -693593.0 || time > 2958466.0) {
        // NaN, infinities and days outside the bounds come here, so the arithmetic below gets only
        // values that fit its integers and the day cache.
        const QDateTime dt = VclToDateTime(time);
        QString text = QLocale::system().toString(dt.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                       + dt.time().toString(QStringLiteral("HH:mm:ss"));
        if (trailingSpace)
            text += QLatin1Char(' ');
        return text;
    }
    double whole = std::floor(time);
    qint64 ms = std::llround((time - whole) * 86400000.0);
    // Rounding can reach a full day: 0.999999999 of a day is 86399999.9 ms, which rounds to
    // 86400000. Carried over, it reads 00:00:00 of the next day instead of 24:00:00.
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
    text.reserve(cachedDate.size() + 9);
    text += cachedDate;
    text += QStringView(clock, 8);
    if (trailingSpace)
        text += QLatin1Char(' ');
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
    // No line is drawn at the top of an empty view, or where Spacer already promises one before
    // the next message, so two dividers do not meet.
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
    MarkupWriter::AddLines(view, text, styleNo, firstPara, otherPara, tag);
}

void ViewerRenderer::ShowMessageLine(const QString& name, const QString& ip, const QString& text, quint8 flags,
                                     double time)
{
    ViewEmpty = false;
    if (Spacer)
        SpacerBreak();
    Spacer = false;
    // Plain wins when both dfPlain and dfError are set; in the same way dfTimeName wins over
    // dfTime below.
    const int family = (flags & dfPlain) ? Plain : (flags & dfError) ? Error : System;
    const int header = HeaderStyle(name);
    if (flags & dfTimeName) {
        view.AddText(FormatTimeText(time, true), stSystem, psLeft);
        view.AddText(NamePart(name, ip), header, -1, HeaderTag(time, ObjectName));
    } else if (flags & dfTime) {
        view.AddText(FormatTimeText(time, true), stSystem, psLeft);
    } else {
        // Each branch starts a paragraph, since the items that follow are added with -1 and join
        // the line already begun; without this empty item they would run on from the previous
        // record.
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
        // 6 is the length of "%NAME%": for "User %NAME% left", at is 5 and after is " left". Only
        // this tail gets body marks, so a deletion replaces it and leaves the name standing.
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
    // Cleared before the fallbacks, so that ShowMessageLine does not draw the dividing line a
    // second time.
    Spacer = false;
    quint8 type = 0;
    QByteArray bytes;
    // An empty ReadStoredPicture would throw if called, so it is tested before the call. An id of
    // 0 counts as no picture.
    if (!ShowImages || id == 0 || !ReadStoredPicture || !ReadStoredPicture(kind, id, time, type, bytes)) {
        ShowPictureMissing(name, ip, time);
        return;
    }
    view.AddText(FormatTimeText(time, true), stSystem, psLeft);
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
        // Adding 0.5 rounds to the nearest pixel: a width of 333 at 1.5 is 499.5 and becomes 500.
        // If scaling fails, the graphic made from the stored bytes is used.
        if (ScaleJpegUp(jpeg, int(size.width() * DisplayScale + 0.5), int(size.height() * DisplayScale + 0.5), 2))
            graphic = RVGraphic::FromBytes(jpeg, "jpeg");
    }
    view.AddPicture(QString(), graphic, -1, RVVAlign::Baseline);
}

void ViewerRenderer::ShowPersonalMessage(const QString& name, const QString& ip, qint32 id, qint32 position,
                                         const QString& textIn, quint8 recordFlags, double time)
{
    // Drawn without a look at Spacer, while setting Spacer below makes the next ordinary record
    // draw a line too: the message is set off on both sides, and two personal messages in a row
    // share a single line.
    SpacerBreak();
    ViewEmpty = false;
    Spacer = true;
    QString header = QLatin1Char('[') + FormatTime(time) + QStringLiteral("] ") + name;
    header += ShowIP ? QStringLiteral(" (") + ip + QStringLiteral("): ") : QStringLiteral(": ");
    view.AddText(header, HeaderStyle(name), psMessageLeft, HeaderTag(time, ObjectName));
    view.AddText(QString(), stSystem, psMessageLeft);
    QString text = textIn;
    // With "abcdef" and position 3, "abc" comes first, then the picture, then "def". A position
    // equal to the length puts the picture last; one out of range shows the text whole, without a
    // picture.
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
    // The first blank line followed by "> " splits the text, and all after it takes the System
    // family: "Hi\n\n> old" gives q = 2, so "Hi\n" and "\n> old".
    const int q = int(text.indexOf(QStringLiteral("\n\n> ")));
    if (q < 0) {
        AddMarkupText(text, Group::Message, Plain);
    } else {
        AddMarkupText(text.left(q + 1), Group::Message, Plain);
        AddMarkupText(text.mid(q + 1), Group::Message, System);
    }
}

// Replaces every closed body of this time within reach, not just the newest. Personal messages are
// drawn without body marks, so they stay.
void ViewerRenderer::ShowDeletedMessage(const QString& reason, double time, int reach)
{
    const QString start = BodyStartTag(time);
    const QString end = BodyEndTag();
    const int last = view.ItemCount() - 1;
    const int lowest = std::max(0, view.ItemCount() - reach);
    // Runs upwards because a deletion shifts only the items behind i, which have been visited
    // already.
    for (int i = last; i >= lowest; --i) {
        if (i >= view.ItemCount() || view.GetItemTag(i) != start)
            continue;
        int j = i + 1;
        // End tags carry no time, so the first one after the start closes the body. A start
        // without an end is passed over.
        while (j < view.ItemCount() && view.GetItemTag(j) != end)
            ++j;
        if (j >= view.ItemCount())
            continue;
        if (j - i - 1 > 0) {
            view.DeleteItems(i + 1, j - i - 1);
            if (ItemsDeleted)
                ItemsDeleted(i + 1, j - i - 1);
        }
        const QString text = reason.isEmpty() ? Lang("MainWindow", 17)
                                               : ReplaceFirst(Lang("MainWindow", 18), QStringLiteral("%REASON%"), reason);
        // With the body gone, i + 1 is the end mark itself, and the notice is written into it.
        // With the start at 10, the body at 11 to 13 and the end at 14, three items go, and the
        // end moves up to 11 and takes the text.
        view.SetItemText(i + 1, text);
        // The notice stands in a plain paragraph, whatever alignment the body had.
        view.SetItemParaStyle(i + 1, 0);
        FullFormat = true;
    }
}

// ---- markup ----

MarkupWriter& ViewerRenderer::Writer()
{
    // The viewer drops the character in front of a line feed tag (the CR of the CR LF its records
    // hold).
    writer.Smilies = Smilies;
    // Copied over on each call, since the settings are public and may change between records.
    writer.ShowSmilies = ShowSmilies;
    writer.DropAnyCharBeforeLineFeedTag = true;
    return writer;
}

void ViewerRenderer::AddMarkupText(const QString& text, Group group, int family)
{
    Writer().AddMarkupText(view, text, group == Group::Message, family);
}

// otherPara comes before firstPara here, the reverse of AddLines; both are int, so a swap compiles
// unnoticed.
void ViewerRenderer::AddTextWithSmilies(const QString& run, int otherPara, int firstPara, bool link,
                                        const QString& target, int styleNo)
{
    Writer().AddTextWithSmilies(view, run, otherPara, firstPara, link, target, styleNo);
}

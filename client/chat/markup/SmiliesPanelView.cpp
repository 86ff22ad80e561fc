// The view side shared by the main window's and the composer's emoticon panels.
#include "client/chat/markup/SmiliesPanelView.h"

#include <QScrollBar>

#include "client/chat/files/SmiliesPack.h"
#include "client/chat/markup/MarkupWriter.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/WideStrings.h"
#include "richview/RVGraphic.h"
#include "richview/RVStyle.h"
#include "richview/RichView.h"

namespace SmiliesPanelView {

namespace {

// The number depends on the order in which SetUpView added the styles, so it is looked up by name.
// Without a style sheet, or with a name it lacks, the result is 0 and the text still gets a style.
int panelStyleNumber(const RVStyle* style, const QString& name)
{
    if (!style)
        return 0;
    for (int i = 0; i < style->TextStyleCount(); ++i)
        if (style->TextStyle(i).StyleName == name)
            return i;
    return 0;
}

bool isPicture(const RichView* view, int item)
{
    // The item number is checked before its type is read, so callers may pass numbers that match
    // no item.
    if (!view || !view->ValidItem(item))
        return false;
    const RVItemType type = view->GetItemType(item);
    return type == RVItemType::Picture || type == RVItemType::HotPicture;
}

bool validEmoticon(const hvSmilies& pack, int emoticon)
{
    return emoticon >= 0 && emoticon < pack.SmilieCount();
}

}  // namespace

bool VisibleGroup(const hvSmilies& pack, int group)
{
    // The range test comes first because it guards the index into Groups.
    return group >= 0 && group < pack.GroupCount() &&
           pack.Groups[size_t(group)].name.toLower() != QLatin1String("hidden");
}

QList<int> VisibleGroups(const hvSmilies& pack)
{
    QList<int> out;
    for (int g = 0; g < pack.GroupCount(); ++g)
        if (VisibleGroup(pack, g))
            out << g;
    return out;
}

int SmilieByCode(const hvSmilies& pack, const QString& code)
{
    // There is no early exit, so for one code at indexes 2 and 5 the result is 5. A result of 0
    // can mean either the first emoticon or an unknown code.
    int found = 0;
    for (int i = 0; i < pack.SmilieCount(); ++i)
        if (pack.Smilies[size_t(i)].code == code)
            found = i;
    return found;
}

void SetUpView(RichView* view, QObject* owner)
{
    auto* style = new RVStyle(owner);
    // Style 0 gets its name before it is copied, so the link style inherits everything but the
    // properties set below. Fill finds both styles by these exact names.
    style->EditTextStyle(0).StyleName = QStringLiteral(":PLAIN:");
    RVTextStyle link = style->TextStyle(0);
    link.StyleName = QStringLiteral(":URL:");
    link.Color = QColor(0, 0, 255);
    link.Underline = true;
    link.Jump = true;
    style->AddTextStyle(link);
    view->SetStyle(style);
}

int ResolveGroup(hvSmilies& pack, int g)
{
    // Only a negative request starts a search; any other number passes through, even a hidden
    // group's. With groups "hidden", "A" and "B", a remembered "B" gives 2, while a remembered
    // name that is gone gives 1 and makes "A" the remembered one.
    if (g < 0) {
        g = -1;
        if (!pack.CurrentGroupName.isEmpty())
            for (int i = 0; i < pack.GroupCount() && g < 0; ++i)
                if (VisibleGroup(pack, i) && pack.Groups[size_t(i)].name == pack.CurrentGroupName)
                    g = i;
        if (g < 0)
            for (int i = 0; i < pack.GroupCount() && g < 0; ++i)
                if (VisibleGroup(pack, i))
                    g = i;
    }
    if (g >= 0 && g < pack.GroupCount())
        pack.CurrentGroupName = pack.Groups[size_t(g)].name;
    return g;
}

int Fill(RichView* view, const hvSmilies& pack, MarkupWriter& writer, int g, const sTexts& texts,
         const std::function<void(int)>& paintTabs)
{
    view->Clear();
    const RVStyle* style = view->Style();
    int shown = -1;
    switch (pack.State) {
    case 1: {
        // The division drops the fraction: 2000 bytes are offered as 1 kilobyte.
        const QString size = QString::number(pack.ExpectedSize / 1024) + texts.sizeUnit;
        // The packed byte 1 is the tag by which Clicked recognises the offer.
        view->AddText(ReplaceFirst(texts.offer, QStringLiteral("%SIZE%"), size),
                      panelStyleNumber(style, QStringLiteral(":URL:")), 0, PackBytesInStringW(QByteArray(1, '\x01')));
        break;
    }
    case 2: {
        const qint64 size = pack.ExpectedSize;
        // An unknown size of 0 reads as 0 percent instead of dividing by zero; 500 of 2000 bytes
        // give 25.
        const int p = size == 0 ? 0 : qRound(double(pack.PackData.size()) / double(size) * 100.0);
        view->AddText(QString::number(p) + QLatin1Char('%'), panelStyleNumber(style, QStringLiteral(":PLAIN:")), 0);
        break;
    }
    case 3: {
        if (g < 0 || g >= pack.GroupCount())
            break;
        if (paintTabs)
            paintTabs(g);
        shown = g;
        bool first = true;
        // SmilieGraphic takes only an index, so the writer must know the pack before the loop. It
        // keeps this pointer after Fill returns.
        writer.Smilies = &pack;
        for (int i = 0; i < pack.SmilieCount(); ++i) {
            const hvSmilies::sSmilie& s = pack.Smilies[size_t(i)];
            // One test covers both reasons, so a favourite that already belongs to group 0 is
            // added once.
            const bool inGroup = s.group == g || (g == 0 && pack.Favourites.contains(s.code));
            // The panels show GIF and JPEG pictures only; any other type is left out.
            if (!inGroup || s.picture.isEmpty() || s.type > 1)
                continue;
            auto graphic = writer.SmilieGraphic(i);
            if (!graphic || graphic->IsPlaceholder())
                continue;
            // The code becomes the item's text, from which Clicked, EmoticonAt and Hint identify
            // the emoticon. Only a picture really added clears the flag, so skipped ones cannot
            // use up the paragraph start.
            view->AddHotPicture(s.code, graphic, first ? 0 : -1, RVVAlign::AbsMiddle);
            first = false;
        }
        break;
    }
    case 4:
        view->AddText(texts.failed, panelStyleNumber(style, QStringLiteral(":PLAIN:")), 0);
        break;
    default:
        break;
    }
    // The view lays out its new items only when formatted, so this follows all the additions.
    view->Format();
    view->verticalScrollBar()->setValue(0);
    return shown;
}

QList<int> TabWidths(int width, int n)
{
    QList<int> out;
    if (n <= 0)
        return out;
    const int w = width / n;
    for (int t = 0; t < n; ++t)
        out << (t == n - 1 ? w + width % n : w);
    return out;
}

Click Clicked(const RichView* view, const hvSmilies& pack, int item, int* emoticon)
{
    if (!view || !view->ValidItem(item))
        return Click::Nothing;
    // The output index is written only for a picture and may be left null by callers that need
    // just the kind of click.
    if (isPicture(view, item)) {
        if (emoticon)
            *emoticon = SmilieByCode(pack, view->GetItemText(item));
        return Click::Emoticon;
    }
    const QByteArray tag = UnpackBytesFromStringW(view->GetItemTag(item));
    // The state is tested along with the tag, so the offer counts only while the pack is still in
    // the offer state.
    if (!tag.isEmpty() && tag.at(0) == '\x01' && pack.State == 1)
        return Click::DownloadOffer;
    return Click::Nothing;
}

int EmoticonAt(const RichView* view, const hvSmilies& pack, int item)
{
    return isPicture(view, item) ? SmilieByCode(pack, view->GetItemText(item)) : -1;
}

QString Hint(const RichView* view, int item)
{
    return isPicture(view, item) ? ReplaceBarsWithSlashes(view->GetItemText(item)) : QString();
}

bool AddFavourite(hvSmilies& pack, int emoticon)
{
    if (!validEmoticon(pack, emoticon) || IsFavourite(pack, emoticon))
        return false;
    // Favourites hold codes, not indexes, so emoticons sharing a code become favourites together
    // and are removed together.
    pack.Favourites.append(pack.Smilies[size_t(emoticon)].code);
    return true;
}

bool RemoveFavourite(hvSmilies& pack, int emoticon)
{
    if (!validEmoticon(pack, emoticon) || !IsFavourite(pack, emoticon))
        return false;
    pack.Favourites.removeAll(pack.Smilies[size_t(emoticon)].code);
    return true;
}

bool IsFavourite(const hvSmilies& pack, int emoticon)
{
    return validEmoticon(pack, emoticon) && pack.Favourites.contains(pack.Smilies[size_t(emoticon)].code);
}

}  // namespace SmiliesPanelView

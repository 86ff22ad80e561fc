// The composer's own emoticon panel: skinned group tabs over the pictures of one group, in a
// skinned frame at the bottom-left corner of the input area. A click puts the emoticon's code
// at the editor's caret; a right click adds it to or removes it from the favourites.
#include "client/messages/TfSendMessages.h"

#include "client/chat/ChatStores.h"
#include "client/chat/markup/MarkupWriter.h"
#include "client/foundation/dialogs/TImage.h"
#include "client/foundation/startup/TfChatClient.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/messages/ComposerText.h"
#include "client/shell/SkinImage.h"
#include "client/shell/hvBorders.h"
#include "client/shell/hvBtSmilies.h"
#include "platform/TickCount.h"
#include "richview/RVGraphic.h"
#include "richview/RVStyle.h"
#include "richview/RichViewEdit.h"

#include <QCursor>
#include <QFrame>
#include <QMenu>
#include <QScrollBar>

namespace {

// The composer keeps a set of tabs and a frame of its own beside the main window's.
hvBtSmilies ComposerSmiliesTabs;
hvBorders ComposerSmiliesBorders;
int ComposerSmilieMenuTag = -1;

bool composerVisibleGroup(int g)
{
    return g >= 0 && g < Smilies.GroupCount() && Smilies.Groups[size_t(g)].name.toLower() != QLatin1String("hidden");
}

QList<int> composerVisibleGroups()
{
    QList<int> out;
    for (int g = 0; g < Smilies.GroupCount(); ++g)
        if (composerVisibleGroup(g))
            out << g;
    return out;
}

// The emoticon of a picture item: the last one with its code, 0 when none.
int composerSmilieByCode(const QString& code)
{
    int found = 0;
    for (int i = 0; i < Smilies.SmilieCount(); ++i)
        if (Smilies.Smilies[size_t(i)].code == code)
            found = i;
    return found;
}

int composerStyleNumber(RVStyle* style, const QString& name)
{
    if (!style)
        return 0;
    for (int i = 0; i < style->TextStyleCount(); ++i)
        if (style->TextStyle(i).StyleName == name)
            return i;
    return 0;
}

}  // namespace

void TfSendMessages::connectSmilies()
{
    // The panel's two text styles: the download offer as a link, the progress as plain text.
    auto* style = new RVStyle(pSmilies);
    style->EditTextStyle(0).StyleName = QStringLiteral(":PLAIN:");
    RVTextStyle link = style->TextStyle(0);
    link.StyleName = QStringLiteral(":URL:");
    link.Color = QColor(0, 0, 255);
    link.Underline = true;
    link.Jump = true;
    style->AddTextStyle(link);
    rvSmilies->SetStyle(style);
    for (int i = 0; i < 8; ++i)
        ComposerSmiliesBorders.pieces[i].image = new TImage(pSmilies);

    connect(rvSmilies, &RichView::Jump, this, [this](int item) {
        if (!rvSmilies->ValidItem(item))
            return;
        const RVItemType type = rvSmilies->GetItemType(item);
        if (type == RVItemType::Picture || type == RVItemType::HotPicture) {
            InsertSmilie(composerSmilieByCode(rvSmilies->GetItemText(item)));
            HideSmiliesPanel();
            return;
        }
        const QByteArray tag = UnpackBytesFromStringW(rvSmilies->GetItemTag(item));
        if (!tag.isEmpty() && tag.at(0) == '\x01' && Smilies.State == 1 && fChatClient) {
            const QByteArray request = Smilies.StartDownload();
            BuildSmiliesPanel();
            fChatClient->SendPacket(216, request);
        }
    });
    connect(rvSmilies, &RichView::RVMouseDown, this, [this](Qt::MouseButton b, const QPoint&, int item, int) {
        if (b != Qt::RightButton || !rvSmilies->ValidItem(item))
            return;
        const RVItemType type = rvSmilies->GetItemType(item);
        if (type != RVItemType::Picture && type != RVItemType::HotPicture)
            return;
        const int index = composerSmilieByCode(rvSmilies->GetItemText(item));
        const bool favourite =
            index < Smilies.SmilieCount() && Smilies.Favourites.contains(Smilies.Smilies[size_t(index)].code);
        ComposerSmilieMenuTag = index;
        pmSmilie->actions()[1]->setEnabled(!favourite);
        pmSmilie->actions()[2]->setEnabled(favourite);
        pmSmilie->popup(QCursor::pos());
    });
    connect(rvSmilies, &RichView::RVMouseUp, this, [this](Qt::MouseButton, const QPoint&, int, int) {
        rvSmilies->Deselect();
    });
    connect(rvSmilies, &RichView::Exit, this, [this] {
        if (!pmSmilie->isVisible())
            HideSmiliesPanel();
    });
    rvSmilies->OnItemHint = [this](int item) {
        const RVItemType type = rvSmilies->GetItemType(item);
        if (type != RVItemType::Picture && type != RVItemType::HotPicture)
            return QString();
        return ReplaceBarsWithSlashes(rvSmilies->GetItemText(item));
    };
}

void TfSendMessages::releaseSmilies()
{
    // The tab and frame pictures are children of the panel and go with the window.
    for (auto& piece : ComposerSmiliesBorders.pieces)
        piece.image = nullptr;
    for (auto& tab : ComposerSmiliesTabs.tabs)
        tab = nullptr;
    SmiliesTabs.clear();
}

void TfSendMessages::pmSmilieItem(int which)
{
    const int index = ComposerSmilieMenuTag;
    if (index < 0 || index >= Smilies.SmilieCount())
        return;
    const QString code = Smilies.Smilies[size_t(index)].code;
    if (which == 0) {
        InsertSmilie(index);
        HideSmiliesPanel();
    } else if (which == 1) {
        if (Smilies.Favourites.contains(code))
            return;
        Smilies.Favourites.append(code);
        // The first favourite makes the favourites tab appear.
        if (Smilies.Favourites.size() == 1)
            BuildSmiliesPanel();
        Smilies.SaveFavourites();
    } else {
        if (!Smilies.Favourites.contains(code))
            return;
        Smilies.Favourites.removeAll(code);
        if (ShownSmiliesGroup == 0 || Smilies.Favourites.isEmpty())
            BuildSmiliesPanel();
        Smilies.SaveFavourites();
    }
}

void TfSendMessages::ShowSmiliesPanel(bool show)
{
    if (!show) {
        pSmilies->hide();
        rvSmilies->Clear();
        rvSmilies->Format();
        rvSmilies->hide();
        return;
    }
    if (fChatClient)
        fChatClient->RunDueSmiliesDownload();
    BuildSmiliesPanel();
    if (Smilies.State != 0) {
        rvSmilies->show();
        pSmilies->show();
        pSmilies->raise();
        rvSmilies->setFocus();
    }
}

void TfSendMessages::HideSmiliesPanel()
{
    if (pSmilies->isHidden())
        return;
    ShowSmiliesPanel(false);
    if (isVisible())
        rvSendMes->setFocus();
}

void TfSendMessages::BuildSmiliesPanel()
{
    if (Smilies.State == 0) {
        pSmilies->hide();
        rvSmilies->Clear();
        rvSmilies->Format();
        rvSmilies->hide();
        return;
    }
    Smilies.UpdateFavouritesGroup();
    const int viewWidth = composerScaled(Smilies.Width);
    const int viewHeight = composerScaled(Smilies.Height);
    for (QWidget* tab : SmiliesTabs)
        delete tab;
    SmiliesTabs.clear();
    for (auto& tab : ComposerSmiliesTabs.tabs)
        tab = nullptr;
    const int left = ComposerSmiliesBorders.leftWidth;
    int top = ComposerSmiliesBorders.topHeight;
    const QList<int> groups = composerVisibleGroups();
    if (groups.size() >= 2) {
        for (int t = 0; t < groups.size() && t < hvBtSmilies::MaxTabs; ++t) {
            auto* tab = new SkinImage(pSmilies);
            tab->Tag = groups[t];
            tab->setObjectName(QStringLiteral("ComposerSmiliesTab%1").arg(t));
            tab->OnMouseEnter = [t](SkinImage*) { ComposerSmiliesTabs.TabMouseEnter(t); };
            tab->OnMouseLeave = [t](SkinImage*) { ComposerSmiliesTabs.TabMouseLeave(t); };
            tab->OnMouseDown = [t](SkinImage*, Qt::MouseButton b, int, int) { ComposerSmiliesTabs.TabMouseDown(t, b); };
            tab->OnMouseUp = [t](SkinImage*, Qt::MouseButton b, int x, int y) {
                ComposerSmiliesTabs.TabMouseUp(t, b, x, y);
            };
            tab->OnClick = [this, t](SkinImage* self) {
                if (ComposerSmiliesTabs.tabStates[t] != 3)
                    ShowSmiliesGroup(self->Tag);
            };
            tab->show();
            ComposerSmiliesTabs.tabs[t] = tab;
            SmiliesTabs.push_back(tab);
        }
        top += ComposerSmiliesTabs.tabHeight;
    }
    rvSmilies->setGeometry(left, top, viewWidth, viewHeight);
    ComposerSmiliesBorders.PlaceAround(left, ComposerSmiliesBorders.topHeight, viewWidth,
                                       top + viewHeight - ComposerSmiliesBorders.topHeight);
    const int outerWidth = ComposerSmiliesBorders.loaded ? ComposerSmiliesBorders.outerWidth
                                                         : left + viewWidth + ComposerSmiliesBorders.rightWidth;
    const int outerHeight = ComposerSmiliesBorders.loaded ? ComposerSmiliesBorders.outerHeight
                                                          : top + viewHeight + ComposerSmiliesBorders.bottomHeight;
    pSmilies->resize(qMax(outerWidth, left + viewWidth), qMax(outerHeight, top + viewHeight));
    ShowSmiliesGroup(-1);
    const QPoint corner = pInput->mapTo(Panel1, QPoint(0, pInput->height()));
    pSmilies->move(corner.x(), corner.y() - pSmilies->height());
}

void TfSendMessages::ShowSmiliesGroup(int g)
{
    Smilies.UpdateFavouritesGroup();
    if (g < 0) {
        if (!Smilies.CurrentGroupName.isEmpty())
            for (int i = 0; i < Smilies.GroupCount() && g < 0; ++i)
                if (composerVisibleGroup(i) && Smilies.Groups[size_t(i)].name == Smilies.CurrentGroupName)
                    g = i;
        if (g < 0)
            for (int i = 0; i < Smilies.GroupCount() && g < 0; ++i)
                if (composerVisibleGroup(i))
                    g = i;
    }
    if (g >= 0 && g < Smilies.GroupCount())
        Smilies.CurrentGroupName = Smilies.Groups[size_t(g)].name;
    rvSmilies->Clear();
    RVStyle* style = rvSmilies->Style();
    switch (Smilies.State) {
    case 1: {
        const QString text = ReplaceFirst(composerLang("System", 27), QStringLiteral("%SIZE%"),
                                          QString::number(Smilies.ExpectedSize / 1024) + QStringLiteral(" Kb"));
        rvSmilies->AddText(text, composerStyleNumber(style, QStringLiteral(":URL:")), 0,
                           PackBytesInStringW(QByteArray(1, '\x01')));
        break;
    }
    case 2: {
        const qint64 size = Smilies.ExpectedSize;
        const int p = size == 0 ? 0 : qRound(double(Smilies.PackData.size()) / double(size) * 100.0);
        rvSmilies->AddText(QString::number(p) + QLatin1Char('%'), composerStyleNumber(style, QStringLiteral(":PLAIN:")), 0);
        break;
    }
    case 3: {
        if (g < 0)
            break;
        PaintSmiliesTabs(g);
        ShownSmiliesGroup = g;
        bool first = true;
        MarkupWriter& writer = ChatMarkupWriter();
        writer.Smilies = &Smilies;
        for (int i = 0; i < Smilies.SmilieCount(); ++i) {
            const hvSmilies::sSmilie& s = Smilies.Smilies[size_t(i)];
            const bool inGroup = s.group == g || (g == 0 && Smilies.Favourites.contains(s.code));
            if (!inGroup || s.picture.isEmpty() || s.type > 1)
                continue;
            auto graphic = writer.SmilieGraphic(i);
            if (!graphic || graphic->IsPlaceholder())
                continue;
            rvSmilies->AddHotPicture(s.code, graphic, first ? 0 : -1, RVVAlign::AbsMiddle);
            first = false;
        }
        break;
    }
    case 4:
        rvSmilies->AddText(composerLang("System", 28), composerStyleNumber(style, QStringLiteral(":PLAIN:")), 0);
        break;
    default:
        break;
    }
    rvSmilies->Format();
    rvSmilies->verticalScrollBar()->setValue(0);
}

void TfSendMessages::PaintSmiliesTabs(int active)
{
    const QList<int> groups = composerVisibleGroups();
    if (groups.size() < 2)
        return;
    const int w = rvSmilies->width();
    const int n = int(groups.size());
    int x = rvSmilies->x();
    for (int t = 0; t < n && t < hvBtSmilies::MaxTabs; ++t) {
        SkinImage* tab = ComposerSmiliesTabs.tabs[t];
        if (!tab)
            continue;
        const int width = t == n - 1 ? w / n + w % n : w / n;
        tab->setGeometry(x, ComposerSmiliesBorders.topHeight, width, qMax(1, ComposerSmiliesTabs.tabHeight));
        x += width;
        const bool on = groups[t] == active;
        ComposerSmiliesTabs.tabStates[t] = on ? 3 : 0;
        ComposerSmiliesTabs.captions[t] = Smilies.Groups[size_t(groups[t])].name;
        ComposerSmiliesTabs.PaintButton(t, on ? 3 : 0, ComposerSmiliesTabs.captions[t]);
    }
}

void TfSendMessages::InsertSmilie(int index)
{
    if (index < 0 || index >= Smilies.SmilieCount() || !rvSendMes->isEnabled())
        return;
    rvSendMes->InsertText(Smilies.Smilies[size_t(index)].code);
    rvSendMes->setFocus();
}

bool TfSendMessages::LoadSmiliesPanelSkin(const QString& path)
{
    if (fChatClient)
        ComposerSmiliesTabs.installedFonts = fChatClient->InstalledFonts;
    ComposerSmiliesTabs.SystemText = [](int n) { return composerLang("System", n); };
    if (!ComposerSmiliesTabs.LoadFromSkin(path + QStringLiteral("SmiliesPanel/Buttons/")))
        return false;
    QString trimmed = path;
    if (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    if (!ComposerSmiliesBorders.LoadFromSkin(GetLastPathPart(trimmed), QStringLiteral("SmiliesPanel"), false))
        return false;
    for (auto& piece : ComposerSmiliesBorders.pieces)
        if (!piece.image)
            piece.image = new TImage(pSmilies);
    return true;
}

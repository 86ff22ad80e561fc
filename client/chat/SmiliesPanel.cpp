// The main window's emoticon panel: tabs for the pack's groups over a view of the group's
// pictures; a click inserts the emoticon's code into the current input editor. While the pack is
// not there the view offers its download or shows its progress.
#include <QMenu>
#include <QScrollBar>
#include <QTimer>

#include "client/accounts/hvAccounts.h"
#include "client/chat/ChatPart.h"
#include "client/chat/ChatStores.h"
#include "client/chat/SmiliesPanel.h"
#include "client/chat/markup/MarkupWriter.h"
#include "client/foundation/dialogs/TImage.h"
#include "client/foundation/startup/TfChatClient.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/shell/SkinImage.h"
#include "client/shell/hvBorders.h"
#include "client/shell/hvBtSmilies.h"
#include "platform/TickCount.h"
#include "richview/RVGraphic.h"
#include "richview/RVStyle.h"
#include "richview/RichView.h"
#include "richview/RichViewEdit.h"

namespace {

bool visibleGroup(const hvSmilies& pack, int g)
{
    return g >= 0 && g < pack.GroupCount() && pack.Groups[size_t(g)].name.toLower() != QLatin1String("hidden");
}

QList<int> visibleGroups(const hvSmilies& pack)
{
    QList<int> out;
    for (int g = 0; g < pack.GroupCount(); ++g)
        if (visibleGroup(pack, g))
            out << g;
    return out;
}

// The emoticon a picture item stands for: the last one in pack order with that code, 0 when none.
int smilieByCode(const hvSmilies& pack, const QString& code)
{
    int found = 0;
    for (int i = 0; i < pack.SmilieCount(); ++i)
        if (pack.Smilies[size_t(i)].code == code)
            found = i;
    return found;
}

int styleNumber(RVStyle* style, const QString& name)
{
    if (!style)
        return 0;
    for (int i = 0; i < style->TextStyleCount(); ++i)
        if (style->TextStyle(i).StyleName == name)
            return i;
    return 0;
}

}  // namespace

hvSmiliesPanel SmiliesPanel;

// The main window's commands reach the panel through the chat part.
void ChatPart::ShowSmiliesPanel(bool show) { SmiliesPanel.Show(client(), show); }
bool ChatPart::SmiliesPanelShown() const { return SmiliesPanel.Shown(); }
void ChatPart::RunDueSmiliesDownload() { SmiliesPanel.RunDueDownload(client()); }

void hvSmiliesPanel::Show(TfChatClient& c, bool show)
{
    if (!show) {
        if (pSmilies)
            pSmilies->hide();
        if (rvSmilies) {
            rvSmilies->Clear();
            rvSmilies->Format();
            rvSmilies->hide();
        }
        return;
    }
    Build(c);
    pSmilies->raise();
    if (ChatArea) {
        if (Smilies.State != 0) {
            rvSmilies->show();
            pSmilies->show();
            rvSmilies->setFocus();
        }
    }
}

// Shown as far as the panel goes: the main window itself may be hidden (in the tray).
bool hvSmiliesPanel::Shown() const { return pSmilies && !pSmilies->isHidden(); }

void hvSmiliesPanel::Hide(TfChatClient& c)
{
    if (!Shown())
        return;
    Show(c, false);
    if (c.isVisible() && Input)
        Input->setFocus();
}

void hvSmiliesPanel::RunDueDownload(TfChatClient& c)
{
    if (tmSmiliesDownload && tmSmiliesDownload->isActive() && Smilies.State == 1) {
        Smilies.DueTick = GetTickCount();
        DownloadTimer(c);
    }
}

void hvSmiliesPanel::ArmDownload(TfChatClient& c)
{
    if (!tmSmiliesDownload) {
        tmSmiliesDownload = new QTimer(&c);
        tmSmiliesDownload->setObjectName(QStringLiteral("tmSmiliesDownload"));
        tmSmiliesDownload->setInterval(1000);
        QObject::connect(tmSmiliesDownload, &QTimer::timeout, &c, [this, &c] { DownloadTimer(c); });
    }
    tmSmiliesDownload->start();
}

void hvSmiliesPanel::Refresh(TfChatClient& c)
{
    if (Shown())
        Build(c);
}

void hvSmiliesPanel::Free()
{
    delete pSmilies.data();
    for (auto& piece : SmiliesPanelBorders.pieces)
        piece.image = nullptr;
    for (auto& tab : BtSmilies.tabs)
        tab = nullptr;
}

void hvSmiliesPanel::create(TfChatClient& c)
{
    // Tabs and frame pieces of an earlier main window went with it.
    for (auto& tab : BtSmilies.tabs)
        tab = nullptr;
    for (auto& piece : SmiliesPanelBorders.pieces)
        piece.image = nullptr;
    {
        pSmilies = new QWidget(&c);
        pSmilies->setObjectName(QStringLiteral("pSmilies"));
        pSmilies->hide();
        rvSmilies = new RichView(pSmilies);
        rvSmilies->setObjectName(QStringLiteral("rvSmilies"));
        rvSmilies->setFrameShape(QFrame::NoFrame);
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
        c.ApplySkinToSmiliesPanel();
        QObject::connect(rvSmilies, &RichView::Jump, &c, [this, &c](int item) { Jump(c, item); });
        QObject::connect(rvSmilies, &RichView::RVMouseDown, &c,
                         [this](Qt::MouseButton b, const QPoint& pos, int item, int) {
                             MouseDown(int(b), item, rvSmilies->viewport()->mapToGlobal(pos));
                         });
        QObject::connect(rvSmilies, &RichView::RVMouseUp, &c, [this](Qt::MouseButton, const QPoint&, int, int) {
            rvSmilies->Deselect();
        });
        QObject::connect(rvSmilies, &RichView::Exit, &c, [this, &c] { Hide(c); });
        rvSmilies->OnItemHint = [this](int item) {
            if (rvSmilies->GetItemType(item) != RVItemType::Picture && rvSmilies->GetItemType(item) != RVItemType::HotPicture)
                return QString();
            return ReplaceBarsWithSlashes(rvSmilies->GetItemText(item));
        };
        pmSmilie = new QMenu(&c);
        pmSmilie->setObjectName(QStringLiteral("pmSmilie"));
        QAction* insert = pmSmilie->addAction(QString(), &c, [this, &c] { InsertClick(c); });
        insert->setObjectName(QStringLiteral("miInsertSmilie"));
        pmSmilie->setDefaultAction(insert);
        pmSmilie->addSeparator();
        pmSmilie->addAction(QString(), &c, [this, &c] { AddToFavouritesClick(c); })
            ->setObjectName(QStringLiteral("miAddSmilieToFavorites"));
        pmSmilie->addAction(QString(), &c, [this, &c] { DeleteFromFavouritesClick(c); })
            ->setObjectName(QStringLiteral("miDeleteFromFavorites"));
        for (int i = 0; i < 8; ++i)
            if (!SmiliesPanelBorders.pieces[i].image)
                SmiliesPanelBorders.pieces[i].image = new TImage(pSmilies);
    }
}

void hvSmiliesPanel::Build(TfChatClient& c)
{
    if (!pSmilies)
        create(c);
    const QList<QAction*> items = pmSmilie->actions();
    items[0]->setText(c.GetLangString(QStringLiteral("Smilies"), 1));
    items[2]->setText(c.GetLangString(QStringLiteral("Smilies"), 2));
    items[3]->setText(c.GetLangString(QStringLiteral("Smilies"), 3));

    if (Smilies.State == 0) {
        pSmilies->hide();
        rvSmilies->hide();
        rvSmilies->Clear();
        return;
    }
    Smilies.UpdateFavouritesGroup();
    const double scale = c.ScreenScale;
    const int viewHeight = qRound(Smilies.Height * scale);
    const int viewWidth = qRound(Smilies.Width * scale);
    BtSmilies.DestroyButtons();
    const int left = SmiliesPanelBorders.leftWidth;
    int top = SmiliesPanelBorders.topHeight;
    const QList<int> groups = visibleGroups(Smilies);
    if (groups.size() >= 2) {
        for (int t = 0; t < groups.size() && t < hvBtSmilies::MaxTabs; ++t) {
            auto* tab = new SkinImage(pSmilies);
            tab->Tag = groups[t];
            tab->setObjectName(QStringLiteral("SmiliesTab%1").arg(t));
            tab->OnMouseEnter = [t](SkinImage*) { BtSmilies.TabMouseEnter(t); };
            tab->OnMouseLeave = [t](SkinImage*) { BtSmilies.TabMouseLeave(t); };
            tab->OnMouseDown = [t](SkinImage*, Qt::MouseButton b, int, int) { BtSmilies.TabMouseDown(t, b); };
            tab->OnMouseUp = [t](SkinImage*, Qt::MouseButton b, int x, int y) { BtSmilies.TabMouseUp(t, b, x, y); };
            tab->OnClick = [this, &c, t](SkinImage*) { TabClick(c, t); };
            tab->show();
            BtSmilies.tabs[t] = tab;
        }
        top += BtSmilies.tabHeight;
    }
    rvSmilies->setGeometry(left, top, viewWidth, viewHeight);
    SmiliesPanelBorders.PlaceAround(left, SmiliesPanelBorders.topHeight, viewWidth,
                                    top + viewHeight - SmiliesPanelBorders.topHeight);
    const int outerWidth = SmiliesPanelBorders.loaded ? SmiliesPanelBorders.outerWidth
                                                       : left + viewWidth + SmiliesPanelBorders.rightWidth;
    const int outerHeight = SmiliesPanelBorders.loaded ? SmiliesPanelBorders.outerHeight
                                                        : top + viewHeight + SmiliesPanelBorders.bottomHeight;
    pSmilies->resize(qMax(outerWidth, left + viewWidth), qMax(outerHeight, top + viewHeight));
    // Every rebuild (showing, favourites, download progress) keeps the panel on the chat area's
    // bottom-left corner, whatever size it has now.
    if (ChatArea) {
        const QPoint bottomLeft = ChatArea->mapTo(&c, QPoint(0, ChatArea->height()));
        pSmilies->move(bottomLeft.x(), bottomLeft.y() - pSmilies->height());
    }
    ShowGroup(c, -1);
}

void hvSmiliesPanel::ShowGroup(TfChatClient& c, int g)
{
    if (!rvSmilies)
        return;
    if (g == -1) {
        if (!Smilies.CurrentGroupName.isEmpty())
            for (int i = 0; i < Smilies.GroupCount() && g == -1; ++i)
                if (visibleGroup(Smilies, i) && Smilies.Groups[size_t(i)].name == Smilies.CurrentGroupName)
                    g = i;
        if (g == -1)
            for (int i = 0; i < Smilies.GroupCount() && g == -1; ++i)
                if (visibleGroup(Smilies, i))
                    g = i;
    }
    if (g >= 0 && g < Smilies.GroupCount())
        Smilies.CurrentGroupName = Smilies.Groups[size_t(g)].name;
    rvSmilies->Clear();
    RVStyle* style = rvSmilies->Style();
    switch (Smilies.State) {
    case 1: {
        const QString text = ReplaceFirst(c.GetLangString(QStringLiteral("System"), 27), QStringLiteral("%SIZE%"),
                                          QString::number(Smilies.ExpectedSize / 1024) + QStringLiteral(" KB"));
        rvSmilies->AddText(text, styleNumber(style, QStringLiteral(":URL:")), 0, PackBytesInStringW(QByteArray(1, '\x01')));
        break;
    }
    case 2: {
        const qint64 size = Smilies.ExpectedSize;
        const int p = size == 0 ? 0 : qRound(double(Smilies.PackData.size()) / double(size) * 100.0);
        rvSmilies->AddText(QString::number(p) + QLatin1Char('%'), styleNumber(style, QStringLiteral(":PLAIN:")), 0);
        break;
    }
    case 3: {
        if (g == -1)
            break;
        LayoutTabs(g);
        bool first = true;
        for (int i = 0; i < Smilies.SmilieCount(); ++i) {
            const hvSmilies::sSmilie& s = Smilies.Smilies[size_t(i)];
            const bool inGroup = s.group == g || (g == 0 && Smilies.Favourites.contains(s.code));
            // The panel shows GIF and JPEG pictures only; any other type is left out.
            if (!inGroup || s.picture.isEmpty() || s.type > 1)
                continue;
            MarkupWriter& writer = ChatMarkupWriter();
            writer.Smilies = &Smilies;
            auto graphic = writer.SmilieGraphic(i);
            if (!graphic || graphic->IsPlaceholder())
                continue;
            rvSmilies->AddHotPicture(s.code, graphic, first ? 0 : -1, RVVAlign::AbsMiddle);
            first = false;
        }
        break;
    }
    case 4:
        rvSmilies->AddText(c.GetLangString(QStringLiteral("System"), 28), styleNumber(style, QStringLiteral(":PLAIN:")), 0);
        break;
    default:
        break;
    }
    rvSmilies->Format();
    rvSmilies->verticalScrollBar()->setValue(0);
}

void hvSmiliesPanel::LayoutTabs(int selected)
{
    const QList<int> groups = visibleGroups(Smilies);
    if (groups.size() < 2 || !rvSmilies)
        return;
    const int W = rvSmilies->width();
    const int n = int(groups.size());
    const int w = W / n;
    int x = rvSmilies->x();
    for (int t = 0; t < n && t < hvBtSmilies::MaxTabs; ++t) {
        SkinImage* tab = BtSmilies.tabs[t];
        if (!tab)
            continue;
        const int width = t == n - 1 ? w + W % n : w;
        tab->setGeometry(x, SmiliesPanelBorders.topHeight, width, qMax(1, BtSmilies.tabHeight));
        x += width;
        const bool active = groups[t] == selected;
        BtSmilies.tabStates[t] = active ? 3 : 0;
        BtSmilies.captions[t] = Smilies.Groups[size_t(groups[t])].name;
        BtSmilies.PaintButton(t, active ? 3 : 0, BtSmilies.captions[t]);
    }
}

void hvSmiliesPanel::TabClick(TfChatClient& c, int tab)
{
    if (tab < 0 || tab >= hvBtSmilies::MaxTabs || !BtSmilies.tabs[tab] || BtSmilies.tabStates[tab] == 3)
        return;
    ShowGroup(c, BtSmilies.tabs[tab]->Tag);
}

void hvSmiliesPanel::InsertSmilieCode(TfChatClient& c, int index)
{
    if (index < 0 || index >= Smilies.SmilieCount())
        return;
    RichViewEdit* input = Input;
    if (!input || !input->isEnabled())
        return;
    input->InsertText(Smilies.Smilies[size_t(index)].code);
    if (c.isActiveWindow() && c.isVisible())
        input->setFocus();
}

void hvSmiliesPanel::Jump(TfChatClient& c, int item)
{
    if (!rvSmilies || !rvSmilies->ValidItem(item))
        return;
    const RVItemType type = rvSmilies->GetItemType(item);
    if (type == RVItemType::Picture || type == RVItemType::HotPicture) {
        InsertSmilieCode(c, smilieByCode(Smilies, rvSmilies->GetItemText(item)));
        Show(c, false);
        return;
    }
    const QByteArray tag = UnpackBytesFromStringW(rvSmilies->GetItemTag(item));
    if (!tag.isEmpty() && tag.at(0) == '\x01' && Smilies.State == 1) {
        const QByteArray request = Smilies.StartDownload();
        Build(c);
        c.SendPacket(216, request);
    }
}

void hvSmiliesPanel::MouseDown(int button, int item, const QPoint& globalPos)
{
    if (button != int(Qt::RightButton) || !rvSmilies || !rvSmilies->ValidItem(item))
        return;
    const RVItemType type = rvSmilies->GetItemType(item);
    if (type != RVItemType::Picture && type != RVItemType::HotPicture)
        return;
    const int index = smilieByCode(Smilies, rvSmilies->GetItemText(item));
    const bool favourite = index < Smilies.SmilieCount() && Smilies.Favourites.contains(Smilies.Smilies[size_t(index)].code);
    const QList<QAction*> items = pmSmilie->actions();
    items[2]->setEnabled(!favourite);
    items[3]->setEnabled(favourite);
    MenuTag = index;
    pmSmilie->popup(globalPos);
}

void hvSmiliesPanel::InsertClick(TfChatClient& c)
{
    if (MenuTag < 0 || MenuTag >= Smilies.SmilieCount())
        return;
    InsertSmilieCode(c, MenuTag);
    Show(c, false);
}

void hvSmiliesPanel::AddToFavouritesClick(TfChatClient& c)
{
    if (MenuTag < 0 || MenuTag >= Smilies.SmilieCount())
        return;
    const QString code = Smilies.Smilies[size_t(MenuTag)].code;
    if (Smilies.Favourites.contains(code))
        return;
    Smilies.Favourites.append(code);
    Build(c);
    Smilies.SaveFavourites();
}

void hvSmiliesPanel::DeleteFromFavouritesClick(TfChatClient& c)
{
    if (MenuTag < 0 || MenuTag >= Smilies.SmilieCount())
        return;
    const QString code = Smilies.Smilies[size_t(MenuTag)].code;
    if (!Smilies.Favourites.contains(code))
        return;
    Smilies.Favourites.removeAll(code);
    Build(c);
    Smilies.SaveFavourites();
}

void hvSmiliesPanel::DownloadTimer(TfChatClient& c)
{
    if (!tmSmiliesDownload)
        return;
    if (Smilies.State != 1 || Smilies.DueTick == 0 || Accounts.CurrentLogin.isEmpty() || !c.Connected) {
        tmSmiliesDownload->stop();
        return;
    }
    if (qint32(GetTickCount() - Smilies.DueTick) < 0)
        return;
    const QByteArray request = Smilies.StartDownload();
    if (Shown())
        Build(c);
    c.SendPacket(216, request);
    Smilies.DueTick = 0;
    tmSmiliesDownload->stop();
}

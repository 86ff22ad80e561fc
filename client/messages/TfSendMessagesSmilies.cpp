// The composer's own emoticon panel: skinned group tabs over the pictures of one group, in a
// skinned frame at the bottom-left corner of the input area. A click puts the emoticon's code
// at the editor's caret; a right click adds it to or removes it from the favourites.
#include "client/messages/TfSendMessages.h"

#include "client/chat/ChatStores.h"
#include "client/chat/markup/MarkupWriter.h"
#include "client/chat/markup/SmiliesPanelView.h"
#include "client/foundation/dialogs/TImage.h"
#include "client/parts/TestSeams.h"
#include "client/parts/ChatLines.h"
#include "client/parts/FormFacts.h"
#include "client/parts/ServerLink.h"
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
#include <stdexcept>
#include <QFrame>
#include <QMenu>
#include <QScrollBar>

namespace {

// The composer keeps a set of tabs and a frame of its own beside the main window's.
hvBtSmilies ComposerSmiliesTabs;
hvBorders ComposerSmiliesBorders;
// Keeps the emoticon the right-click menu was opened for, since the choice arrives in a later
// call. pmSmilieItem turns -1 away.
int ComposerSmilieMenuTag = -1;

}  // namespace

namespace PanelView = SmiliesPanelView;

void TfSendMessages::connectSmilies()
{
    PanelView::SetUpView(rvSmilies, pSmilies);
    for (int i = 0; i < 8; ++i)
        ComposerSmiliesBorders.pieces[i].image = new TImage(pSmilies);

    // Jump gives only an item number; Clicked works out what was hit and fills emoticon, which is
    // read only in the Emoticon case.
    connect(rvSmilies, &RichView::Jump, this, [this](int item) {
        int emoticon = 0;
        switch (PanelView::Clicked(rvSmilies, Smilies, item, &emoticon)) {
        case PanelView::Click::Emoticon:
            InsertSmilie(emoticon);
            HideSmiliesPanel();
            break;
        case PanelView::Click::DownloadOffer:
            if (links_) {
                // The panel is rebuilt between starting the download and sending its request, so
                // it shows the new state at once. Without links_ the download is not started at
                // all.
                const QByteArray request = Smilies.StartDownload();
                BuildSmiliesPanel();
                ServerLinkOf(*links_).SendPacket(216, request);
            }
            break;
        case PanelView::Click::Nothing:
            break;
        }
    });
    connect(rvSmilies, &RichView::RVMouseDown, this, [this](Qt::MouseButton b, const QPoint&, int item, int) {
        if (b != Qt::RightButton)
            return;
        const int index = PanelView::EmoticonAt(rvSmilies, Smilies, item);
        if (index < 0)
            return;
        const bool favourite = PanelView::IsFavourite(Smilies, index);
        ComposerSmilieMenuTag = index;
        // Only the entry that can have an effect is enabled: adding for an emoticon that is no
        // favourite yet, removing for one that is.
        pmSmilie->actions()[1]->setEnabled(!favourite);
        pmSmilie->actions()[2]->setEnabled(favourite);
        pmSmilie->popup(QCursor::pos());
    });
    connect(rvSmilies, &RichView::RVMouseUp, this, [this](Qt::MouseButton, const QPoint&, int, int) {
        rvSmilies->Deselect();
    });
    connect(rvSmilies, &RichView::Exit, this, [this] {
        // An Exit raised while the menu is up must not close the panel beneath it.
        if (!pmSmilie->isVisible())
            HideSmiliesPanel();
    });
    rvSmilies->OnItemHint = [this](int item) { return PanelView::Hint(rvSmilies, item); };
}

// The borders and tabs are file-level objects that outlive the window, so their pointers are
// cleared here. LoadSmiliesPanelSkin makes a new picture wherever it finds a null one.
void TfSendMessages::releaseSmilies()
{
    // The tab and frame pictures are children of the panel and go with the window.
    for (auto& piece : ComposerSmiliesBorders.pieces)
        piece.image = nullptr;
    for (auto& tab : ComposerSmiliesTabs.tabs)
        tab = nullptr;
}

void TfSendMessages::pmSmilieItem(int which)
{
    const int index = ComposerSmilieMenuTag;
    // The index was stored when the menu opened, so it is checked against the set as it is now.
    if (index < 0 || index >= Smilies.SmilieCount())
        return;
    if (which == 0) {
        InsertSmilie(index);
        HideSmiliesPanel();
    } else if (which == 1) {
        if (!PanelView::AddFavourite(Smilies, index))
            return;
        // The first favourite makes the favourites tab appear.
        if (Smilies.Favourites.size() == 1)
            BuildSmiliesPanel();
        Smilies.SaveFavourites();
    } else {
        if (!PanelView::RemoveFavourite(Smilies, index))
            return;
        // A rebuild is needed only when group 0 is on view or the last favourite has gone.
        // Removing one of three while group 2 is shown just saves the list.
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
    if (links_)
        ChatLinesOf(*links_).RunDueSmiliesDownload();
    BuildSmiliesPanel();
    // In state 0 BuildSmiliesPanel has already hidden and emptied the panel, so it must not be
    // shown again here.
    if (Smilies.State != 0) {
        rvSmilies->show();
        pSmilies->show();
        pSmilies->raise();
        rvSmilies->setFocus();
    }
}

void TfSendMessages::HideSmiliesPanel()
{
    // isHidden is true only for a panel hidden explicitly, so one left open in a hidden window is
    // still closed. The early return also keeps a repeated call from moving the focus to the
    // editor.
    if (pSmilies->isHidden())
        return;
    ShowSmiliesPanel(false);
    if (isVisible())
        rvSendMes->setFocus();
}

void TfSendMessages::BuildSmiliesPanel()
{
    // A standard exception from the build stops here and is reported when links_ is set, so a
    // failing panel does not take its caller down.
    try {
        testseams::EnterModuleStepSeam(ErrorModule::EmoticonPanel, 0);
        buildSmiliesPanel();
    } catch (const std::exception&) {
        if (links_)
            FormFactsOf(*links_).ReportModuleError(ErrorModule::EmoticonPanel, 0);
    }
}

void TfSendMessages::buildSmiliesPanel()
{
    if (Smilies.State == 0) {
        pSmilies->hide();
        rvSmilies->Clear();
        rvSmilies->Format();
        rvSmilies->hide();
        return;
    }
    // Must come before VisibleGroups, so that the tabs are made from the current favourites.
    Smilies.UpdateFavouritesGroup();
    const int viewWidth = composerScaled(Smilies.Width);
    const int viewHeight = composerScaled(Smilies.Height);
    const int left = ComposerSmiliesBorders.leftWidth;
    int top = ComposerSmiliesBorders.topHeight;
    const QList<int> groups = PanelView::VisibleGroups(Smilies);
    ComposerSmiliesTabs.DestroyButtons();
    if (groups.size() >= 2) {
        ComposerSmiliesTabs.CreateButtons(pSmilies, groups, QStringLiteral("ComposerSmiliesTab"), [this](int t) {
            // The tab's Tag holds the group number, which can differ from the tab's position t
            // when some groups are not visible. A click on a tab in state 3 is ignored.
            if (ComposerSmiliesTabs.tabs[t] && ComposerSmiliesTabs.tabStates[t] != 3)
                ShowSmiliesGroup(ComposerSmiliesTabs.tabs[t]->Tag);
        });
        top += ComposerSmiliesTabs.tabHeight;
    }
    // With a left border of 6, a top border of 8 and tabs 20 high, the view starts at (6, 28);
    // with fewer than two groups there are no tabs and it starts at (6, 8).
    rvSmilies->setGeometry(left, top, viewWidth, viewHeight);
    pSmilies->resize(ComposerSmiliesBorders.PanelAround(left, top, viewWidth, viewHeight));
    // -1 names no group and leaves the choice to ResolveGroup. The view needs its final size
    // first, because the tab widths and the scroll bar test are taken from it.
    ShowSmiliesGroup(-1);
    // The panel's bottom edge is put on the input area's bottom edge: with the corner at y 500 and
    // a panel 180 high, its top lies at 320.
    const QPoint corner = pInput->mapTo(Panel1, QPoint(0, pInput->height()));
    pSmilies->move(corner.x(), corner.y() - pSmilies->height());
}

void TfSendMessages::ShowSmiliesGroup(int g)
{
    Smilies.UpdateFavouritesGroup();
    g = PanelView::ResolveGroup(Smilies, g);
    const PanelView::sTexts texts{composerLang("System", 27), QStringLiteral(" Kb"), composerLang("System", 28)};
    // The pictures are laid out without the scroll bar; it comes back only when they do not
    // fit, so a group that fits keeps the whole width.
    const bool pictures = Smilies.State == 3 && g >= 0 && g < Smilies.GroupCount();
    if (pictures)
        rvSmilies->SetVScrollVisible(false);
    const int shown = PanelView::Fill(rvSmilies, Smilies, ChatMarkupWriter(), g, texts, [this](int active) {
        PaintSmiliesTabs(active);
    });
    // A negative result leaves the remembered group as it was.
    if (shown >= 0)
        ShownSmiliesGroup = shown;
    // The margin of 2 brings the bar in slightly early: in a view 200 high, a document of 198 gets
    // it and one of 197 does not. The bar takes width from the text, hence the second Format.
    if (pictures && rvSmilies->DocumentHeight() + 2 >= rvSmilies->height()) {
        rvSmilies->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        rvSmilies->Format();
    }
}

void TfSendMessages::PaintSmiliesTabs(int active)
{
    const QList<int> groups = PanelView::VisibleGroups(Smilies);
    if (groups.size() < 2)
        return;
    // Names are collected for all groups, not just the visible ones, so that a group number from
    // the list indexes its own name.
    QStringList names;
    for (const auto& group : Smilies.Groups)
        names << group.name;
    ComposerSmiliesTabs.LayoutButtons(rvSmilies->x(), ComposerSmiliesBorders.topHeight,
                                      PanelView::TabWidths(rvSmilies->width(), int(groups.size())), groups, names, active);
}

void TfSendMessages::InsertSmilie(int index)
{
    // Nothing is inserted into a disabled editor, whichever way the call came, by click or by
    // menu.
    if (index < 0 || index >= Smilies.SmilieCount() || !rvSendMes->isEnabled())
        return;
    rvSendMes->InsertText(Smilies.Smilies[size_t(index)].code);
    rvSendMes->setFocus();
}

bool TfSendMessages::LoadSmiliesPanelSkin(const QString& path)
{
    // The fonts and the text lookup are set before LoadFromSkin, so they are in place while the
    // tabs load.
    if (links_)
        ComposerSmiliesTabs.installedFonts = FormFactsOf(*links_).InstalledFonts;
    ComposerSmiliesTabs.SystemText = [](int n) { return composerLang("System", n); };
    if (!ComposerSmiliesTabs.LoadFromSkin(path + QStringLiteral("SmiliesPanel/Buttons/")))
        return false;
    // One trailing slash is dropped so that the path ends in the folder's name: Skins/Blue/
    // becomes Skins/Blue.
    QString trimmed = path;
    if (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    if (!ComposerSmiliesBorders.LoadFromSkin(GetLastPathPart(trimmed), QStringLiteral("SmiliesPanel"), false))
        return false;
    // Pictures that exist are kept; only empty places, such as those left by releaseSmilies, are
    // filled.
    for (auto& piece : ComposerSmiliesBorders.pieces)
        if (!piece.image)
            piece.image = new TImage(pSmilies);
    return true;
}

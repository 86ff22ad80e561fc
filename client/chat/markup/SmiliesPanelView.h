#pragma once
#include <QList>
#include <QString>

#include <functional>

class hvSmilies;
class MarkupWriter;
class QObject;
class RichView;

// What the two emoticon panels (the main window's and the composer's) do alike with their view
// over the one emoticon pack: which groups get a tab, which group a panel opens on, what the view
// shows in each state of the pack, and what a click or a right click in it stands for. Each panel
// keeps its own widgets, tabs and frame; this piece only knows the pack and the view.
namespace SmiliesPanelView {

// A group gets a tab unless it is named "hidden" (in any case).
bool VisibleGroup(const hvSmilies& pack, int group);
QList<int> VisibleGroups(const hvSmilies& pack);

// The emoticon a picture stands for: the last one in pack order with that code, 0 when none.
int SmilieByCode(const hvSmilies& pack, const QString& code);

// Gives the view its two text styles: ":PLAIN:" for progress and failure lines, ":URL:" (a blue
// underlined link) for the download offer. The style sheet belongs to owner.
void SetUpView(RichView* view, QObject* owner);

// The group to show for a request: g itself, or for -1 the visible group whose name is
// remembered, else the first visible group; -1 when there is none. A valid group becomes the
// remembered one, which both panels share.
int ResolveGroup(hvSmilies& pack, int g);

// Texts the view shows for a pack that is not ready: the download offer (its "%SIZE%" is
// replaced by the pack's size in kilobytes followed by sizeUnit) and the failure line.
struct sTexts {
    QString offer;
    QString sizeUnit;
    QString failed;
};

// Clears and fills the view by the pack's state and group g (already resolved): the offer, the
// progress in percent, the group's pictures (for group 0 also every favourite), or the failure
// line. For a ready pack and a valid group, paintTabs(g) runs before the pictures are added.
// Returns the group whose pictures are shown, -1 when none.
int Fill(RichView* view, const hvSmilies& pack, MarkupWriter& writer, int g, const sTexts& texts,
         const std::function<void(int)>& paintTabs);

// Widths of n tabs sharing width pixels: width div n each, the last one taking the remainder.
QList<int> TabWidths(int width, int n);

// What a click on a view item stands for.
enum class Click { Nothing, Emoticon, DownloadOffer };
Click Clicked(const RichView* view, const hvSmilies& pack, int item, int* emoticon);

// The emoticon index of a picture item (0 when its code is unknown); -1 when the item is no
// picture. A right click opens the emoticon menu only on a picture.
int EmoticonAt(const RichView* view, const hvSmilies& pack, int item);

// The hint of an item: an emoticon's code with "|" shown as "/"; empty for anything else.
QString Hint(const RichView* view, int item);

// Favourites: true when the list changed.
bool AddFavourite(hvSmilies& pack, int emoticon);
bool RemoveFavourite(hvSmilies& pack, int emoticon);
bool IsFavourite(const hvSmilies& pack, int emoticon);

}  // namespace SmiliesPanelView

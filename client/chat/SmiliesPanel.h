#pragma once
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "richview/RichViewEdit.h"
class hvLinks;

class QPoint;
class TfChatClient;

// The main window's emoticon panel: a row of skinned tabs, one per visible group of the
// emoticon pack, above a view of the selected group's pictures. A click inserts the emoticon's
// code into the current chat window's input editor. While the pack is not there the view offers
// its download or shows the download's progress. One global instance; its widgets are created
// on the main window the first time the panel is built.
class hvSmiliesPanel {
public:
    // The window side keeps these pointing at the current chat window's input editor and chat
    // view (the panel opens at the view's bottom-left corner).
    QPointer<RichViewEdit> Input;
    QPointer<QWidget> ChatArea;

    // The widgets belong to the main window and go with it.
    QPointer<QWidget> pSmilies;
    QPointer<RichView> rvSmilies;
    QPointer<QMenu> pmSmilie;
    int MenuTag = -1;
    QPointer<QTimer> tmSmiliesDownload;

    void Show(hvLinks& c, bool show);
    bool Shown() const;
    void Hide(hvLinks& c);
    void Build(hvLinks& c);
    void ShowGroup(hvLinks& c, int group);
    void LayoutTabs(int selected);
    void InsertSmilieCode(hvLinks& c, int index);
    void TabClick(hvLinks& c, int tab);
    void Jump(hvLinks& c, int item);
    void MouseDown(int button, int item, const QPoint& globalPos);
    void InsertClick(hvLinks& c);
    void AddToFavouritesClick(hvLinks& c);
    void DeleteFromFavouritesClick(hvLinks& c);
    // The pack download's timer: armed at login when a pack must be fetched.
    void ArmDownload(hvLinks& c);
    void DownloadTimer(hvLinks& c);
    // Opening the panel while the download waits for its tick starts it at once.
    void RunDueDownload(hvLinks& c);
    // The server's pack pieces move the progress shown.
    void Refresh(hvLinks& c);
    // Frees the widgets (before the main window goes).
    void Free();

private:
    void create(hvLinks& c);
};

extern hvSmiliesPanel SmiliesPanel;

#pragma once

// What the windows and features ask of the skinned main window: whether a skin is applied, the
// areas its layout places (where the chat views, the user list and the input go), laying it out
// again, the banner row and the image lists built from the graphic packs. The skin part implements
// it; a file that needs no more includes this header and not the part's. What only the main form
// does with the skin (choosing and applying one, the start-up steps, the placement, the panel's
// commands) is the skin part's own.

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class QLineEdit;
class QWidget;
struct BannerRow;

// One image list built from the packs' icons at start-up.
struct hvSkinImageList {
    int width = 0;
    int height = 0;
    bool masked = false;
    QList<QImage> images;
};

class hvSkin {
public:
    // Whether a skin is applied and its folder (ends with "/"), for windows built after it.
    virtual bool IsSkinApplied() const = 0;
    virtual QString AppliedSkinFolder() const = 0;

    // The areas of the main window: its layout surface (made on first use), the chat area, the
    // user-list and input areas and the user list's search box; each may be null before it exists.
    virtual QWidget* EnsureMainSurfaceArea() = 0;
    virtual QWidget* MainSurfaceArea() const = 0;
    virtual QWidget* ChatArea() const = 0;
    virtual QWidget* UserListArea() const = 0;
    virtual QWidget* InputArea() const = 0;
    virtual QLineEdit* UserListSearchBox() const = 0;
    virtual void SetUserListFastSearch(bool shown) = 0;
    virtual void RelayoutMainWindow(bool full) = 0;

    // The main-panel buttons beyond enabling them (client/parts/ShellSurface.h).
    virtual bool ArePanelButtonsCreated() const = 0;
    // Buttons 16 and 17 on the detached user-list window, made with that window.
    virtual void CreateDetachedListButtons() = 0;

    // The banner row at the top of the main window.
    virtual BannerRow& Banners() = 0;
    virtual void LayoutAdvObjects() = 0;

    // The image lists of the user-list menu, the conference panel and the state menu.
    virtual const hvSkinImageList& UserListMenuImages() const = 0;
    virtual const hvSkinImageList& ConferenceButtonImages() const = 0;
    virtual const hvSkinImageList& ConferenceMiniButtonImages() const = 0;
    virtual const hvSkinImageList& StateModeImages() const = 0;

protected:
    ~hvSkin() = default;
};

// What links.skin() answers, for a file that reaches it through this header and
// not through the accessors' one (client/parts/Links.h), which every accessor added changes.
class hvLinks;
hvSkin& SkinOf(const hvLinks& links);

#pragma once
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "client/shell/SkinFiles.h"

class QWidget;
class SkinImage;

// The tab buttons of an emoticon panel, one per emoticon group, drawn from skin pictures in four
// looks: normal, over, pressed and active. The owner decides which tab is active.
class hvBtSmilies {
public:
    struct sBtSmiliesState {
        QImage left, center, right;
        QString drawStyle;
        sSkinFont font;
    };
    static constexpr int MaxTabs = 11;

    hvBtSmilies() = default;
    ~hvBtSmilies();
    hvBtSmilies(const hvBtSmilies&) = delete;
    hvBtSmilies& operator=(const hvBtSmilies&) = delete;

    bool LoadFromSkin(const QString& folder);
    void PaintButton(int tab, int lookIndex, const QString& caption);
    void DestroyButtons();
    // Frees the old tabs and makes one inside parent per group of groups (Tag = the group, object
    // name prefix + position), with this set's mouse looks; a click calls onClick(position).
    void CreateButtons(QWidget* parent, const QList<int>& groups, const QString& namePrefix,
                       const std::function<void(int)>& onClick);
    // Places the tabs side by side over width pixels from (left, top), their widths from widths,
    // and paints each with its caption, the one of group active in the active look.
    void LayoutButtons(int left, int top, const QList<int>& widths, const QList<int>& groups,
                       const QStringList& groupNames, int active);

    void TabMouseEnter(int tab);
    void TabMouseLeave(int tab);
    void TabMouseDown(int tab, Qt::MouseButton button);
    void TabMouseUp(int tab, Qt::MouseButton button, int x, int y);

    int spaceLeft = 0, spaceTop = 0, spaceRight = 0, spaceBottom = 0;
    int tabHeight = 0;
    sBtSmiliesState looks[4];
    SkinImage* tabs[MaxTabs] = {};
    int tabStates[MaxTabs] = {};
    QString captions[MaxTabs];

    QStringList installedFonts;
    // Language text n of section "System" for "LNG" captions.
    std::function<QString(int)> SystemText;
};

// The main window's emoticon tabs.
extern hvBtSmilies BtSmilies;

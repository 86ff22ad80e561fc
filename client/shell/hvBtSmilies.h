#pragma once
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

class SkinImage;

// The tab buttons of an emoticon panel, one per emoticon group, drawn from skin pictures in four
// looks: normal, over, pressed and active. The owner decides which tab is active.
class hvBtSmilies {
public:
    struct sBtSmiliesState {
        QImage left, center, right;
        QString drawStyle;
        quint32 fontColor = 0;
        QString fontName;
        int fontSize = 8;
        bool bold = false;
        bool italic = false;
    };
    static constexpr int MaxTabs = 11;

    hvBtSmilies() = default;
    ~hvBtSmilies();
    hvBtSmilies(const hvBtSmilies&) = delete;
    hvBtSmilies& operator=(const hvBtSmilies&) = delete;

    bool LoadFromSkin(const QString& folder);
    void PaintButton(int tab, int lookIndex, const QString& caption);
    void DestroyButtons();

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

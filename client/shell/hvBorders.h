#pragma once
#include <QPointer>
#include <QImage>
#include <QSize>
#include <QString>

class TImage;

// The skinned frame of one area of a window: four sides and four corners just outside a
// rectangle of the host window, and an optional background picture inside it. The owner creates
// the image controls; the set places, sizes and paints them, and frees them in DestroyImages.
class hvBorders {
public:
    struct sBorderObject {
        TImage* image = nullptr;
        QImage focused;
        QImage unfocused;
        QString drawStyle;
    };
    enum Piece { Left = 0, Top, Right, Bottom, Corner1, Corner2, Corner3, Corner4 };

    hvBorders();
    ~hvBorders();
    hvBorders(const hvBorders&) = delete;
    hvBorders& operator=(const hvBorders&) = delete;

    bool LoadFromSkin(const QString& skin, const QString& area, bool withBackground);
    bool Assign(const hvBorders& other);
    void MeasureBorders();
    void PlaceAround(int left, int top, int width, int height);
    // An emoticon panel's frame: placed around its view (at viewLeft, viewTop, viewWidth x
    // viewHeight), from the frame's top piece down, so that a tab row above the view sits inside
    // it. Returns the panel's outer size, which covers the view even without a loaded frame.
    QSize PanelAround(int viewLeft, int viewTop, int viewWidth, int viewHeight);
    void SetFocused(int active);
    void Paint();
    void SetVisible(bool visible);
    void DestroyImages();

    bool loaded = false;
    int paintedLook = -1;
    int lastWidth = 0;
    int lastHeight = 0;
    int paintedWidths[8] = {};
    int paintedHeights[8] = {};
    int look = 0;
    sBorderObject pieces[8];
    TImage* background = nullptr;
    // What the background control last had painted into it: the control (null once it is gone),
    // the look and the size. Activating a window repaints nothing that would come out the same.
    QPointer<TImage> paintedBackground;
    int paintedBackgroundLook = -1;
    QSize paintedBackgroundSize;
    QImage focusedBackground;
    QImage unfocusedBackground;
    bool hasFocusedBackground = false;
    bool hasUnfocusedBackground = false;
    QString backgroundDrawStyle;
    int backgroundHeight = 0;
    int backgroundWidth = 0;
    int outerWidth = 0;
    int outerHeight = 0;
    int outerTop = 0;
    int outerLeft = 0;
    int leftWidth = 0;
    int rightWidth = 0;
    int topHeight = 0;
    int bottomHeight = 0;
    bool visible = true;

    static const char* const PieceFiles[8];

private:
    void Init();
};

// The frame of the main window's emoticon panel.
extern hvBorders SmiliesPanelBorders;

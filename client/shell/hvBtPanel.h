#pragma once
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

#include "client/shell/SkinFiles.h"

class SkinImage;

// A clickable text field of the main window drawn from skin pictures: a nine-piece frame at the
// panel's width for three states (normal, over, pressed) and two looks (active and inactive
// window), with the caption printed on top. The shown state is drawn whenever the field paints,
// from the skin's pieces: no state keeps a picture of the panel's width.
class hvBtPanel {
public:
    struct sPanelBorderObject {
        QImage sourceActive;
        QImage sourceInactive;
        QString drawStyle;
    };
    struct sBtPanelObject {
        sPanelBorderObject pieces[9];
        int height = 10;
        sSkinFont font;
    };

    hvBtPanel();
    hvBtPanel(const hvBtPanel&) = delete;
    hvBtPanel& operator=(const hvBtPanel&) = delete;

    bool LoadFromSkin(const QString& folder);
    void SetWidth(int width);
    void SetActive(int active);
    void SetCaption(const QString& text);
    void SetHint(const QString& text);
    void Paint(int state);
    // The state's frame at the panel's width and look, as the field draws it under the caption;
    // empty before a width is set.
    QImage Composed(int state) const;
    bool HitTest(int x, int y) const;
    void DestroyImage();
    void FreeBitmaps();

    void ImageMouseEnter();
    void ImageMouseLeave();
    void ImageMouseDown(Qt::MouseButton button, int x, int y);
    void ImageMouseUp(Qt::MouseButton button, int x, int y);
    void ImageMouseMove(int x, int y);

    // The caption that fits: the caption, or its start followed by "..".
    static QString FitCaption(const QString& caption, int available, const std::function<int(const QString&)>& textWidth);
    // The least width at which the whole caption shows in every state's font.
    int CaptionWidth() const;

    QString hint;
    int shownState = 0;
    QString caption;
    int spaceLeft = 0, spaceTop = 0, spaceRight = 0, spaceBottom = 0;
    int composedLook = 0;
    int width = 0;
    int look = 0;
    bool enabled = true;
    sBtPanelObject states[3];
    SkinImage* image = nullptr;
    int composedWidth = 0;
    int composedHeight = 0;
    // Whether a width has been set: before, no state has a picture.
    bool sized = false;

    // Installed font families; a state whose font is not among them gets "Tahoma" 8.
    QStringList installedFonts;
    // Where mouse events outside the clickable area go (the host window's own handlers), and
    // where a click is reported (tag of the image, button).
    std::function<void(Qt::MouseButton, int x, int y)> ParentMouseDown;
    std::function<void(int x, int y)> ParentMouseMove;
    std::function<void(int tag, Qt::MouseButton)> OnClick;
    // Told when a new caption no longer fits the panel's width, so the host can lay it out again.
    std::function<void()> OnCaptionTooWide;
};

#include "client/shell/hvBorders.h"
#include "client/foundation/dialogs/TImage.h"
#include "client/shell/SkinDraw.h"
#include "client/shell/SkinFiles.h"
#include "platform/IniFile.h"

#include <QPainter>

const char* const hvBorders::PieceFiles[8] = {"left.bmp",    "top.bmp",     "right.bmp",   "bottom.bmp",
                                              "corner1.bmp", "corner2.bmp", "corner3.bmp", "corner4.bmp"};

namespace {

const char* const BorderStyleKeys[4] = {"DrawStyleLeft", "DrawStyleTop", "DrawStyleRight", "DrawStyleBottom"};

void setBoundsIfDiffer(TImage* image, int l, int t, int w, int h)
{
    const QRect r(l, t, qMax(0, w), qMax(0, h));
    if (image->geometry() != r)
        image->setGeometry(r);
}

// A frame piece is white wherever its picture leaves it uncovered, as a fresh canvas is.
TImage::Drawing pieceDrawing(const QImage& picture, const QString& style)
{
    return [picture, style](QPainter& p, int width, int height) {
        p.fillRect(0, 0, width, height, Qt::white);
        DrawSkinPicture(p, picture, width, height, style);
    };
}

// A piece not painted yet shows white at its size. The pieces draw at paint time at whatever size
// they have (see TImage::AssignDrawing): none holds a picture of its size.
void sizePicture(TImage* image)
{
    if (image->HasDrawing())
        return;
    if (image->PictureWidth() == image->width() && image->PictureHeight() == image->height())
        return;
    image->AssignDrawing(pieceDrawing(QImage(), QString()));
}

void paintInto(TImage* image, const QImage& picture, const QString& style)
{
    image->AssignDrawing(pieceDrawing(picture, style));
}

}  // namespace

hvBorders::hvBorders() { Init(); }

hvBorders::~hvBorders() = default;

void hvBorders::Init()
{
    loaded = false;
    visible = true;
    look = 0;
    paintedLook = -1;
    paintedBackground = nullptr;
    lastWidth = lastHeight = 0;
    outerWidth = outerHeight = outerTop = outerLeft = 0;
}

bool hvBorders::LoadFromSkin(const QString& skin, const QString& area, bool withBackground)
{
    QString folder = SkinProgramFolder + QStringLiteral("Skins/") + skin + QLatin1Char('/') + area + QLatin1Char('/');
    if (!SkinFileExists(folder)) {
        if (area != QLatin1String("UserListSearch") && area != QLatin1String("UserList2Search"))
            return false;
        folder = SkinProgramFolder + QStringLiteral("Skins/") + skin + QStringLiteral("/UserList/");
        if (!SkinFileExists(folder))
            return false;
    }
    focusedBackground = QImage();
    unfocusedBackground = QImage();
    hasFocusedBackground = hasUnfocusedBackground = false;
    if (withBackground) {
        if (!LoadSkinPngAsBitmap(focusedBackground, folder + QStringLiteral("focused/background.png")))
            return false;
        hasFocusedBackground = true;
    }
    TMemIniFile ini;
    LoadSkinIni(ini, folder + QStringLiteral("properties.ini"));
    backgroundDrawStyle = ini.ReadString(QStringLiteral("Background"), QStringLiteral("DrawStyle"), QStringLiteral("tiled")).toLower();
    backgroundHeight = ini.ReadInteger(QStringLiteral("Background"), QStringLiteral("Height"), 20);
    backgroundWidth = ini.ReadInteger(QStringLiteral("Background"), QStringLiteral("Width"), 100);
    for (int i = 0; i < 4; ++i)
        pieces[i].drawStyle = ini.ReadString(QStringLiteral("Borders"), QLatin1String(BorderStyleKeys[i]), QStringLiteral("tiled")).toLower();
    for (sBorderObject& piece : pieces) {
        piece.focused = QImage();
        piece.unfocused = QImage();
    }
    for (int i = 0; i < 8; ++i) {
        const QString file = folder + QStringLiteral("focused/borders/") + QLatin1String(PieceFiles[i]);
        if (SkinFileExists(file) && !LoadSkinBitmap(pieces[i].focused, file))
            return false;
    }
    if (SkinFileExists(folder + QStringLiteral("unfocused/"))) {
        if (withBackground) {
            if (!LoadSkinPngAsBitmap(unfocusedBackground, folder + QStringLiteral("unfocused/background.png")))
                return false;
            hasUnfocusedBackground = true;
        }
        for (int i = 0; i < 8; ++i) {
            const QString file = folder + QStringLiteral("unfocused/borders/") + QLatin1String(PieceFiles[i]);
            if (SkinFileExists(file) && !LoadSkinBitmap(pieces[i].unfocused, file))
                return false;
        }
    } else {
        if (withBackground) {
            unfocusedBackground = focusedBackground;
            hasUnfocusedBackground = true;
        }
        for (sBorderObject& piece : pieces)
            piece.unfocused = piece.focused;
    }
    MeasureBorders();
    return true;
}

bool hvBorders::Assign(const hvBorders& other)
{
    backgroundDrawStyle = other.backgroundDrawStyle;
    backgroundHeight = other.backgroundHeight;
    backgroundWidth = other.backgroundWidth;
    for (int i = 0; i < 4; ++i)
        pieces[i].drawStyle = other.pieces[i].drawStyle;
    focusedBackground = other.focusedBackground;
    hasFocusedBackground = other.hasFocusedBackground;
    unfocusedBackground = other.unfocusedBackground;
    hasUnfocusedBackground = other.hasUnfocusedBackground;
    for (int i = 0; i < 8; ++i) {
        pieces[i].focused = other.pieces[i].focused;
        pieces[i].unfocused = other.pieces[i].unfocused;
    }
    MeasureBorders();
    return true;
}

void hvBorders::MeasureBorders()
{
    paintedLook = -1;
    paintedBackground = nullptr;
    lastWidth = lastHeight = 0;
    for (int i = 0; i < 8; ++i)
        paintedWidths[i] = paintedHeights[i] = -1;
    leftWidth = pieces[Left].focused.width();
    rightWidth = pieces[Right].focused.width();
    topHeight = pieces[Top].focused.height();
    bottomHeight = pieces[Bottom].focused.height();
    loaded = true;
}

QSize hvBorders::PanelAround(int viewLeft, int viewTop, int viewWidth, int viewHeight)
{
    PlaceAround(viewLeft, topHeight, viewWidth, viewTop + viewHeight - topHeight);
    const int w = loaded ? outerWidth : viewLeft + viewWidth + rightWidth;
    const int h = loaded ? outerHeight : viewTop + viewHeight + bottomHeight;
    return QSize(qMax(w, viewLeft + viewWidth), qMax(h, viewTop + viewHeight));
}

void hvBorders::PlaceAround(int left, int top, int width, int height)
{
    width = qMax(0, width);
    height = qMax(0, height);
    if (!loaded)
        return;
    for (const sBorderObject& piece : pieces)
        if (!piece.image)
            return;
    if (hasFocusedBackground && background)
        setBoundsIfDiffer(background, left, top, width, height);
    auto W = [this](int i) { return pieces[i].focused.width(); };
    auto H = [this](int i) { return pieces[i].focused.height(); };
    setBoundsIfDiffer(pieces[Left].image, left - W(Left), top, W(Left), height);
    setBoundsIfDiffer(pieces[Top].image, left, top - H(Top), width, H(Top));
    setBoundsIfDiffer(pieces[Right].image, left + width, top, W(Right), height);
    setBoundsIfDiffer(pieces[Bottom].image, left, top + height, width, H(Bottom));
    const QRect l = pieces[Left].image->geometry();
    const QRect t = pieces[Top].image->geometry();
    const QRect r = pieces[Right].image->geometry();
    const QRect b = pieces[Bottom].image->geometry();
    setBoundsIfDiffer(pieces[Corner1].image, l.x(), t.y(), W(Corner1), H(Corner1));
    setBoundsIfDiffer(pieces[Corner2].image, r.x() + W(Right) - W(Corner2), t.y(), W(Corner2), H(Corner2));
    setBoundsIfDiffer(pieces[Corner3].image, r.x() + W(Right) - W(Corner3), b.y() + H(Bottom) - H(Corner3), W(Corner3),
                      H(Corner3));
    setBoundsIfDiffer(pieces[Corner4].image, l.x(), b.y() + H(Bottom) - H(Corner4), W(Corner4), H(Corner4));
    for (const sBorderObject& piece : pieces)
        sizePicture(piece.image);
    if (background)
        sizePicture(background);
    outerLeft = left - W(Left);
    outerTop = top - H(Top);
    outerWidth = W(Left) + width + W(Right);
    outerHeight = H(Top) + height + H(Bottom);
    if (width == lastWidth && height == lastHeight)
        return;
    lastWidth = width;
    lastHeight = height;
    Paint();
}

void hvBorders::SetFocused(int active)
{
    look = active == 1 ? 0 : 1;
    Paint();
    paintedLook = look;
}

void hvBorders::Paint()
{
    if (!loaded)
        return;
    for (int i = 0; i < 8; ++i) {
        sBorderObject& piece = pieces[i];
        const QImage& bitmap = look == 0 ? piece.focused : piece.unfocused;
        if (bitmap.isNull() || !piece.image)
            continue;
        if (paintedLook == look && piece.image->width() == paintedWidths[i] && piece.image->height() == paintedHeights[i])
            continue;
        paintInto(piece.image, bitmap, i < 4 ? piece.drawStyle : QString());
        paintedWidths[i] = piece.image->width();
        paintedHeights[i] = piece.image->height();
    }
    const bool hasBackground = look == 0 ? hasFocusedBackground : hasUnfocusedBackground;
    if (hasBackground && background) {
        if (paintedBackground == background && paintedBackgroundLook == look && paintedBackgroundSize == background->size())
            return;
        paintInto(background, look == 0 ? focusedBackground : unfocusedBackground, backgroundDrawStyle);
        paintedBackground = background;
        paintedBackgroundLook = look;
        paintedBackgroundSize = background->size();
    }
}

void hvBorders::SetVisible(bool v)
{
    for (sBorderObject& piece : pieces)
        if (piece.image)
            piece.image->setVisible(v);
    if (background)
        background->setVisible(v);
    visible = v;
}

void hvBorders::DestroyImages()
{
    for (sBorderObject& piece : pieces) {
        delete piece.image;
        piece.image = nullptr;
    }
    delete background;
    background = nullptr;
}

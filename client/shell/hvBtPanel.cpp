/*
 * Draws a caption field from nine skin pieces and turns mouse events into looks and clicks.
 * LoadFromSkin fills the pictures, styles and fonts and forgets the width, so SetWidth has to
 * follow before a frame shows. SetWidth, SetCaption and the mouse handlers change what is shown
 * through Paint, which hands the image control a drawing routine with its own copies of what it
 * needs; later changes to the members therefore show after another Paint. The composed fields
 * record the last layout, and HitTest measures against them.
 */
#include "client/shell/hvBtPanel.h"
#include "client/foundation/text/TextFormat.h"
#include "client/shell/SkinDraw.h"
#include "client/shell/SkinFiles.h"
#include "client/shell/SkinImage.h"
#include "platform/IniFile.h"
#include "platform/PlainText.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

const char* const PieceFiles[8] = {"left.bmp",    "top.bmp",     "right.bmp",   "bottom.bmp",
                                   "corner1.bmp", "corner2.bmp", "corner3.bmp", "corner4.bmp"};
const char* const PanelStyleKeys[5] = {"LeftBorder", "TopBorder", "RightBorder", "BottomBorder", "Background"};
const char* const StateFolders[3] = {"normal/", "over/", "pressed/"};

// The low byte is red: 0x0000FF gives pure red and 0xFF0000 pure blue.
QColor colourOf(quint32 c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

bool loadLook(hvBtPanel::sBtPanelObject& state, const QString& folder, bool active)
{
    for (int i = 0; i < 9; ++i) {
        QImage& target = active ? state.pieces[i].sourceActive : state.pieces[i].sourceInactive;
        const bool ok = i < 8 ? LoadSkinBitmap(target, folder + QStringLiteral("borders/") + QLatin1String(PieceFiles[i]))
                              : LoadSkinPngAsBitmap(target, folder + QStringLiteral("background.png"));
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

hvBtPanel::hvBtPanel() = default;

void hvBtPanel::FreeBitmaps()
{
    for (sBtPanelObject& s : states) {
        for (sPanelBorderObject& p : s.pieces)
            p = sPanelBorderObject();
    }
}

// Loads the three states in the order of StateFolders. A false return leaves the panel partly
// filled and without a width; none of the former skin's pictures remains.
bool hvBtPanel::LoadFromSkin(const QString& folder)
{
    width = 0;
    sized = false;
    FreeBitmaps();
    for (int s = 0; s < 3; ++s) {
        sBtPanelObject& st = states[s];
        const QString sf = folder + QLatin1String(StateFolders[s]);
        TMemIniFile ini;
        LoadSkinIni(ini, sf + QStringLiteral("properties.ini"));
        for (int i = 0; i < 5; ++i) {
            // Keys 0 to 3 belong to the sides with the same index, while the fifth, Background,
            // belongs to piece 8; the corners between them take no style.
            const int piece = i < 4 ? i : 8;
            st.pieces[piece].drawStyle =
                ini.ReadString(QStringLiteral("DrawStyles"), QLatin1String(PanelStyleKeys[i]), QStringLiteral("tiled")).toLower();
        }
        st.height = ini.ReadInteger(QStringLiteral("Size"), QStringLiteral("Height"), 10);
        if (s == 0)
            ReadSkinSpaces(ini, QStringLiteral("Size"), spaceLeft, spaceTop, spaceRight, spaceBottom);
        st.font = ReadSkinFont(ini, installedFonts);
        if (!loadLook(st, sf + QStringLiteral("focused/"), true))
            return false;
        // The unfocused folder is optional: without it the inactive look shares the active
        // pictures, so frameOf finds a picture in either look.
        if (SkinFileExists(sf + QStringLiteral("unfocused/"))) {
            if (!loadLook(st, sf + QStringLiteral("unfocused/"), false))
                return false;
        } else {
            for (sPanelBorderObject& p : st.pieces)
                p.sourceInactive = p.sourceActive;
        }
    }
    return true;
}

// Does nothing when both width and look already match the last layout, or while there is no image.
// SetActive relies on the look half of that test: it passes the unchanged width and still gets a
// repaint when the look flips.
void hvBtPanel::SetWidth(int w)
{
    if ((w == width && look == composedLook) || !image)
        return;
    const QString shownHint = QString(hint).replace(QLatin1Char('|'), QLatin1Char('/'));
    if (image->toolTip() != shownHint)
        SetHint(hint);
    composedWidth = w;
    composedHeight = states[0].height;
    composedLook = look;
    sized = true;
    width = w;
    Paint(shownState);
}

namespace {

// One state's frame in one look, at a width: the nine pieces a paint draws. The pictures are the
// skin's own, shared rather than copied.
struct StateFrame {
    QImage pieces[9];
    QString styles[9];
    int width = 1;
    int height = 1;
};

StateFrame frameOf(const hvBtPanel::sBtPanelObject& st, bool active, int width)
{
    StateFrame f;
    for (int i = 0; i < 9; ++i) {
        f.pieces[i] = active ? st.pieces[i].sourceActive : st.pieces[i].sourceInactive;
        if (i < 4 || i == 8)
            f.styles[i] = st.pieces[i].drawStyle;
    }
    f.width = qMax(1, width);
    f.height = qMax(1, st.height);
    return f;
}

// The frame on a white ground: the sides and the middle stretched or tiled between the corners,
// each piece white where its picture leaves it uncovered. A piece that comes out empty (a missing
// corner, a side with no room) leaves the whole frame white.
void drawFrame(QPainter& p, const StateFrame& f, int w)
{
    p.fillRect(0, 0, f.width, f.height, Qt::white);
    const QImage* src = f.pieces;
    const int lw = src[0].width();
    const int rw = src[2].width();
    const int th = src[1].height();
    const int bh = src[3].height();
    // With 5-pixel sides, 3-pixel top and bottom and a 200 by 24 panel, the middle is 190 by 18
    // and starts at (5, 3). The floor of 1 keeps the size positive when the sides are wider than
    // the panel.
    const int iw = qMax(1, w - lw - rw);
    const int ih = qMax(1, f.height - th - bh);
    const int H = f.height;
    const QRect places[9] = {QRect(0, th, lw, ih),
                             QRect(lw, 0, iw, th),
                             QRect(lw + iw, th, rw, ih),
                             QRect(lw, th + ih, iw, bh),
                             QRect(QPoint(0, 0), src[4].size()),
                             QRect(QPoint(w - src[5].width(), 0), src[5].size()),
                             QRect(QPoint(w - src[6].width(), H - src[6].height()), src[6].size()),
                             QRect(QPoint(0, H - src[7].height()), src[7].size()),
                             QRect(lw, th, iw, ih)};
    for (const QRect& r : places)
        if (r.width() <= 0 || r.height() <= 0)
            return;
    // The middle goes first and the corners last, so a corner larger than the sides' thickness
    // covers their ends.
    for (int i : {8, 0, 1, 2, 3, 4, 5, 6, 7}) {
        const QRect& r = places[i];
        p.save();
        p.translate(r.topLeft());
        p.setClipRect(0, 0, r.width(), r.height(), Qt::IntersectClip);
        p.fillRect(0, 0, r.width(), r.height(), Qt::white);
        if (!src[i].isNull())
            DrawSkinPicture(p, src[i], r.width(), r.height(), f.styles[i]);
        p.restore();
    }
}

}  // namespace

QImage hvBtPanel::Composed(int s) const
{
    if (!sized || s < 0 || s > 2)
        return QImage();
    const StateFrame f = frameOf(states[s], composedLook == 0, composedWidth);
    QImage picture(f.width, f.height, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&picture);
    drawFrame(p, f, composedWidth);
    return picture;
}

void hvBtPanel::SetActive(int active)
{
    look = active == 1 ? 0 : 1;
    SetWidth(width);
}

void hvBtPanel::SetCaption(const QString& text)
{
    if (text == caption)
        return;
    caption = text;
    if (image)
        image->setAccessibleName(text);
    Paint(shownState);
    if (sized && OnCaptionTooWide && CaptionWidth() > width)
        OnCaptionTooWide();
}

// Takes the widest of the three fonts, so hovering or pressing does not shorten a caption that
// fitted. For a 50-pixel caption and margins of 4 and 4 the result is 65: FitCaption then gets 57,
// and 57 - 6 = 51 exceeds 50, while a width of 64 would fail.
int hvBtPanel::CaptionWidth() const
{
    int widest = 0;
    for (const sBtPanelObject& st : states)
        widest = qMax(widest, QFontMetrics(SkinFont(st.font.name, st.font.size, st.font.bold, st.font.italic)).horizontalAdvance(caption));
    // FitCaption keeps the whole caption only when it is narrower than the room less 6.
    return widest + spaceLeft + spaceRight + 7;
}

void hvBtPanel::SetHint(const QString& text)
{
    hint = text;
    if (!image)
        return;
    image->setToolTip(PlainHint(QString(text).replace(QLatin1Char('|'), QLatin1Char('/'))));
}

// Drops characters from the end until the text with its dots is narrower than the room less 6. One
// character stays even when it does not fit, and an empty caption in too little room comes back as
// the two dots.
QString hvBtPanel::FitCaption(const QString& caption, int available, const std::function<int(const QString&)>& textWidth)
{
    if (available - 6 > textWidth(caption))
        return caption;
    QString text = caption;
    while (text.size() >= 2 && textWidth(text + QStringLiteral("..")) >= available - 6)
        text.chop(1);
    return text + QStringLiteral("..");
}

// A disabled panel is drawn in the normal state whatever was asked. shownState changes only when a
// paint goes through, so the mouse handlers can compare against it.
void hvBtPanel::Paint(int s)
{
    if (!enabled)
        s = 0;
    if (!image || s < 0 || s > 2)
        return;
    const sBtPanelObject& st = states[s];
    // Before a width is set the state has no frame: a white dot with the caption's start.
    const StateFrame frame = sized ? frameOf(st, composedLook == 0, composedWidth) : StateFrame();
    const QSize size(frame.width, frame.height);
    const QFont font = SkinFont(st.font.name, st.font.size, st.font.bold, st.font.italic);
    const QFontMetrics fm(font);
    const int A = size.width() - spaceLeft - spaceRight;
    const QString text = FitCaption(caption, A, [&fm](const QString& t) { return fm.horizontalAdvance(t); });
    const int tw = fm.horizontalAdvance(text);
    const int x = A / 2 + spaceLeft - tw / 2;
    const int y = (size.height() - spaceTop - spaceBottom) / 2 + spaceTop - fm.height() / 2 + fm.ascent();
    const QColor colour = colourOf(st.font.color);
    if (image->size() != size)
        image->resize(size);
    // The frame and the caption are drawn whenever the control paints: the panel holds no picture
    // of its width, in any state.
    const bool framed = sized;
    const int w = composedWidth;
    // The captures are copies, with the pictures shared by QImage, so the routine reads no member
    // when it runs later.
    image->AssignDrawing([frame, framed, w, font, colour, x, y, text](QPainter& p, int, int) {
        if (framed)
            drawFrame(p, frame, w);
        else
            p.fillRect(0, 0, 1, 1, Qt::white);
        p.setFont(font);
        p.setPen(colour);
        p.drawText(x, y, text);
    });
    shownState = s;
}

bool hvBtPanel::HitTest(int x, int y) const
{
    return spaceLeft <= x && x <= composedWidth - spaceRight && spaceTop <= y && y <= composedHeight - spaceBottom;
}

void hvBtPanel::DestroyImage()
{
    delete image;
    image = nullptr;
}

// Entering the image changes nothing, because its margins are not clickable; ImageMouseMove picks
// the over look once HitTest agrees.
void hvBtPanel::ImageMouseEnter() {}

void hvBtPanel::ImageMouseLeave() { Paint(0); }

void hvBtPanel::ImageMouseDown(Qt::MouseButton button, int x, int y)
{
    if (!HitTest(x, y)) {
        if (ParentMouseDown)
            ParentMouseDown(button, x, y);
        return;
    }
    if (button == Qt::LeftButton || button == Qt::RightButton)
        Paint(2);
}

void hvBtPanel::ImageMouseUp(Qt::MouseButton button, int x, int y)
{
    // A click is reported on a release inside the area. The normal look returns afterwards, and
    // the next move inside brings back the over look.
    if (HitTest(x, y) && OnClick)
        OnClick(image ? image->Tag : 0, button);
    if (shownState != 0)
        Paint(0);
}

void hvBtPanel::ImageMouseMove(int x, int y)
{
    if (ParentMouseMove)
        ParentMouseMove(x, y);
    if (HitTest(x, y)) {
        // A duration of -1 lets Qt choose the display time from the text; 1 millisecond outside
        // the area makes the hint vanish almost at once.
        if (image && !hint.isEmpty())
            image->setToolTipDuration(-1);
        if (shownState == 0)
            Paint(1);
    } else {
        if (image && !hint.isEmpty())
            image->setToolTipDuration(1);
        // Only the over look is dropped here; a pressed look lasts until the button is released or
        // the pointer leaves the image.
        if (shownState == 1)
            Paint(0);
    }
}

// The default skin, drawn at one scale. Every measure below is a design pixel at 96 dpi and is
// multiplied by the scale, so the three variants share one drawing.
#include "ArtPainter.h"
#include "Generators.h"

#include <QPainterPath>
#include <cmath>

using namespace art;

namespace {

// Carries the target folder and the scale for one skin. The methods only read these two and write
// files, so they can be called in any order unless two of them write the same path. None of them
// reports a failed write.
struct SkinWriter {
    // Has to end in "/", because path() joins the strings without adding a separator.
    QString root;
    double s = 1.0;

    // Turns design pixels into whole device pixels, rounding halves up and cutting negative values
    // to 0. At scale 1.25 a measure of 5 gives 6 (from 6.25). A small scale can bring a thin line
    // to 0, which is why callers wrap lines that must stay visible in qMax(1, ...).
    int px(double v) const { return qMax(0, int(std::lround(v * s))); }
    QString path(const QString& rel) const { return root + rel; }

    // One border set: side thicknesses l, t, r, b; colours per look.
    struct Frame {
        // Already scaled pixels. A thickness of 0 means the area has no such side: writeFrame()
        // then writes neither that side's picture nor the two corners touching it.
        int l = 0, t = 0, r = 0, b = 0;
        QColor outer;      // the outermost line
        QColor fill;       // the body of thick sides
        QColor inner;      // the line next to the framed area
        // Used in place of the three colours above for the pictures under "unfocused/"; the
        // thicknesses and edge sides are the same for both looks.
        QColor outerU, fillU, innerU;  // unfocused look
        // The bits add up, so 15 is all four sides and 12 is right and bottom. A bit for a side of
        // thickness 0 has no effect.
        int edgeSides = 15;            // sides on the window's edge (1 left, 2 top, 4 right, 8 bottom)
    };

    // A side piece: on the window's edge it is the dark frame colour, elsewhere the fill colour;
    // either way with one line of the inner colour next to the framed area.
    static QImage side(int w, int h, bool vertical, bool innerLast, QColor body, QColor inner)
    {
        QImage img = canvas(w, h, body);
        QPainter p(&img);
        // The line is one device pixel at every scale. For a left side 4 wide it is column 3, for
        // a right side column 0. A side of thickness 1 consists of this line alone, and its body
        // colour does not show.
        const int n = vertical ? w : h;
        const int at = innerLast ? n - 1 : 0;
        if (vertical)
            p.fillRect(at, 0, 1, h, inner);
        else
            p.fillRect(0, at, w, 1, inner);
        return img;
    }

    // Writes up to four sides and four corners for one focus look of an area. It is called once
    // per look, and the colours picked at the top are the only difference between the two sets.
    void writeFrame(const QString& area, const Frame& f, bool unfocused)
    {
        const QString look = unfocused ? QStringLiteral("unfocused/borders/") : QStringLiteral("focused/borders/");
        const QColor o = unfocused ? f.outerU : f.outer;
        const QColor m = unfocused ? f.fillU : f.fill;
        const QColor i = unfocused ? f.innerU : f.inner;
        const QString base = path(area + QLatin1Char('/') + look);
        // Only a side on the window's edge carries the dark outer line; inner sides stay light.
        auto body = [&](int bit) { return (f.edgeSides & bit) ? o : m; };
        // Sides are drawn as samples 8 pixels long, enough because area() declares them stretched
        // along their length. Left and top have the framed area after them, so their inner line
        // comes last; for right and bottom it comes first.
        if (f.l)
            saveBmp(side(f.l, 8, true, true, body(1), i), base + QStringLiteral("left.bmp"));
        if (f.t)
            saveBmp(side(8, f.t, false, true, body(2), i), base + QStringLiteral("top.bmp"));
        if (f.r)
            saveBmp(side(f.r, 8, true, false, body(4), i), base + QStringLiteral("right.bmp"));
        if (f.b)
            saveBmp(side(8, f.b, false, false, body(8), i), base + QStringLiteral("bottom.bmp"));
        // A corner continues the dark outer line of each side beside it that lies on the window's
        // edge, so that the frame runs unbroken past the corner; the line next to the framed area
        // stays light.
        auto corner = [&](int w, int h, int vBit, bool vInnerLast, int hBit, bool hInnerLast, const QString& name) {
            // A corner exists only where both of its sides do. An area with no bottom side, such
            // as "Top", therefore gets corner1 and corner2 only.
            if (w <= 0 || h <= 0)
                return;
            // Starts in the fill colour, and the dark parts are laid over it. For a 4 by 4
            // top-left corner with both sides on the edge, the first fill takes columns 0 to 2 and
            // the second rows 0 to 2, leaving one light pixel at the inner point. With one edge
            // side a whole row or column stays light, and with none the corner is plain.
            QImage img = canvas(w, h, m);
            QPainter p(&img);
            if (f.edgeSides & vBit)
                p.fillRect(vInnerLast ? 0 : 1, 0, w - 1, h, o);
            if (f.edgeSides & hBit)
                p.fillRect(0, hInnerLast ? 0 : 1, w, h - 1, o);
            p.end();
            saveBmp(img, base + name);
        };
        // Numbered clockwise from the top left. The bits have to name the same sides as the
        // thicknesses passed before them, or the dark line would break off at the corner.
        corner(f.l, f.t, 1, true, 2, true, QStringLiteral("corner1.bmp"));
        corner(f.r, f.t, 4, false, 2, true, QStringLiteral("corner2.bmp"));
        corner(f.r, f.b, 4, false, 8, false, QStringLiteral("corner3.bmp"));
        corner(f.l, f.b, 1, true, 8, false, QStringLiteral("corner4.bmp"));
    }

    // Writes everything one area needs: borders for both looks, the backgrounds that are given,
    // and one properties file shared by both looks. A null background pointer leaves out that
    // picture. bgWidth and bgHeight go into the text as they are, so the caller scales them where
    // needed.
    void area(const QString& name, const Frame& f, const QImage* bgFocused, const QImage* bgUnfocused, int bgWidth, int bgHeight,
              const QString& bgStyle, const QString& extra = QString())
    {
        writeFrame(name, f, false);
        writeFrame(name, f, true);
        if (bgFocused)
            savePng(*bgFocused, path(name + QStringLiteral("/focused/background.png")));
        if (bgUnfocused)
            savePng(*bgUnfocused, path(name + QStringLiteral("/unfocused/background.png")));
        // The height fills %2 and the width %3, the reverse of the parameter order, so take care
        // when changing the arg() chain.
        writeText(path(name + QStringLiteral("/properties.ini")),
                  QStringLiteral("[Background]\r\nDrawStyle=%1\r\nHeight=%2\r\nWidth=%3\r\n\r\n[Borders]\r\n"
                                 "DrawStyleLeft=stretched\r\nDrawStyleTop=stretched\r\nDrawStyleRight=stretched\r\n"
                                 "DrawStyleBottom=stretched\r\n%4")
                      .arg(bgStyle)
                      .arg(bgHeight)
                      .arg(bgWidth)
                      .arg(extra));
    }

    // Writes the four state pictures of one button into a folder named after the graphic. size is
    // in device pixels already, while the shift of the pressed glyph uses the scale itself.
    void button(const QString& graphic, const QString& glyphName, int size, bool round, bool onPaper = false)
    {
        const Palette& pal = palette();
        // Buttons on the dark frame are light; the input's tools sit on white paper and are dark.
        const QColor light[4] = {pal.glyph, pal.glyphOver, pal.glyphPressed, pal.glyphDisabled};
        const QColor dark[4] = {QColor(0x6b, 0x77, 0x8c), pal.accent, pal.accent.darker(130), QColor(0xc8, 0xce, 0xd8)};
        // Both colour arrays and the file names below share one index: 0 normal, 1 over, 2
        // pressed, 3 disabled. A new state needs an entry in all three.
        const QColor* colours = onPaper ? dark : light;
        const char* files[4] = {"normal.png", "over.png", "pressed.png", "disabled.png"};
        for (int st = 0; st < 4; ++st) {
            QImage img = canvas(size, size);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            // Only the over and pressed states get a ground; normal and disabled stay clear around
            // the glyph. On paper the highlight is a faint accent tint, on the dark frame over
            // lightens and pressed darkens.
            if (st == 1 || st == 2) {
                QColor hl = onPaper ? (st == 1 ? QColor(0x3d, 0x8b, 0xfd, 28) : QColor(0x3d, 0x8b, 0xfd, 56))
                                    : (st == 1 ? QColor(255, 255, 255, 38) : QColor(0, 0, 0, 60));
                p.setPen(Qt::NoPen);
                p.setBrush(hl);
                // Buttons that stand apart get a rounded face. The window buttons are placed edge
                // to edge and fill their whole square, so the highlight leaves no gap between
                // neighbours.
                if (round)
                    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size * 0.22, size * 0.22);
                else
                    p.drawRect(QRectF(0, 0, size, size));
            }
            // A fifth of the size is left free on each side: a button of 36 has a margin of 7.2
            // and a glyph of 21.6. The pressed glyph sinks by one design pixel, 1.5 device pixels
            // at scale 1.5.
            const double pad = size * 0.2;
            const QRectF box(pad, pad + (st == 2 ? s : 0), size - 2 * pad, size - 2 * pad);
            // The opaque red covers the pale highlight painted just before, and it has to come
            // before the glyph or it would hide it. The test goes by glyph, so any other button
            // using "close" would turn red as well.
            if (glyphName == QLatin1String("close") && st == 1) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0xe8, 0x4a, 0x4a));
                p.drawRect(QRectF(0, 0, size, size));
            }
            glyph(p, glyphName, box, glyphName == QLatin1String("logo") ? QColor() : colours[st]);
            p.end();
            savePng(img, path(QStringLiteral("Buttons/") + graphic + QLatin1Char('/') + QLatin1String(files[st])));
        }
    }

    // A text panel: rounded field with a caption; rightEdge adds the window's right frame.
    void textPanel(const QString& name, bool rightEdge)
    {
        const Palette& pal = palette();
        const int H = px(28);
        const int side = px(8);
        const int tb = px(5);
        // The strip of window frame belongs to the right-hand pieces, so stretching the middle of
        // the panel does not widen it. Its px(4) has to match the edge thickness in
        // GenerateDefaultSkin, or the frame would jump sideways at this panel.
        const int rightW = side + (rightEdge ? px(4) : 0);
        struct State {
            const char* folder;
            QColor top, bottom, line, text;
        };
        const State states[3] = {{"normal/", pal.band, pal.band2, pal.line, pal.text},
                                 {"over/", QColor(0xf2, 0xf6, 0xfd), QColor(0xe3, 0xeb, 0xf8), pal.accent, pal.text},
                                 {"pressed/", QColor(0xd6, 0xe0, 0xf0), QColor(0xe3, 0xea, 0xf5), pal.accent, pal.text}};
        for (const State& st : states) {
            // Pass 0 writes the focused pictures, pass 1 the unfocused ones.
            for (int look = 0; look < 2; ++look) {
                const QString base = path(name + QLatin1Char('/') + QLatin1String(st.folder) +
                                          (look ? QStringLiteral("unfocused/") : QStringLiteral("focused/")));
                // In the unfocused look all three states get the same greys, so hovering or
                // pressing makes no visible difference there.
                QColor top = st.top, bottom = st.bottom, line = st.line;
                if (look) {
                    top = QColor(0xee, 0xef, 0xf2);
                    bottom = QColor(0xe4, 0xe6, 0xea);
                    line = QColor(0xcc, 0xcf, 0xd6);
                }
                // The whole panel drawn once at a sample width, then cut into nine pieces.
                const int W = side + rightW + px(40);
                // At scale 1 the sample is 28 high and 56 wide (8 + 8 + 40), or 60 with the
                // window's edge.
                QImage full = canvas(W, H);
                {
                    QPainter p(&full);
                    p.setRenderHint(QPainter::Antialiasing);
                    // Fills the ground first, because the area outside the rounded corners would
                    // otherwise be transparent and the border pieces are saved as BMP.
                    p.fillRect(full.rect(), pal.band2);
                    QLinearGradient g(0, 0, 0, H);
                    g.setColorAt(0, top);
                    g.setColorAt(1, bottom);
                    p.setPen(QPen(line, qMax(1.0, s)));
                    p.setBrush(g);
                    // At scale 1 without the right edge the field starts at 3.5 and 2.6 and
                    // measures 49 by 22.8. The half pixels keep the outline on whole pixels at the
                    // sides, and the smaller vertical inset leaves more height for the text.
                    const double inset = px(3);
                    const double rw = W - (rightEdge ? px(4) : 0);
                    p.drawRoundedRect(QRectF(inset + 0.5, inset * 0.7 + 0.5, rw - 2 * inset - 1, H - 1.4 * inset - 1), px(5), px(5));
                    // Painted after the field, so the window's frame runs over the full height in
                    // a flat colour, matching the focus look.
                    if (rightEdge)
                        p.fillRect(W - px(4), 0, px(4), H, look ? pal.frameInactive : pal.frameDark);
                }
                // Keeps each piece at least one pixel wide and high, even when a small scale
                // rounds a measure to 0.
                auto cut = [&](int x, int y, int w, int h) { return full.copy(x, y, qMax(1, w), qMax(1, h)); };
                // The middle is 40 by 18 at scale 1. The nine pieces take columns of 8, 40 and 8
                // and rows of 5, 18 and 5, so put together they give back the drawn panel without
                // gap or overlap. Changing side, tb or rightW moves all cuts together.
                const int iw = W - side - rightW;
                const int ih = H - 2 * tb;
                saveBmp(cut(0, tb, side, ih), base + QStringLiteral("borders/left.bmp"));
                saveBmp(cut(side, 0, iw, tb), base + QStringLiteral("borders/top.bmp"));
                saveBmp(cut(W - rightW, tb, rightW, ih), base + QStringLiteral("borders/right.bmp"));
                saveBmp(cut(side, H - tb, iw, tb), base + QStringLiteral("borders/bottom.bmp"));
                saveBmp(cut(0, 0, side, tb), base + QStringLiteral("borders/corner1.bmp"));
                saveBmp(cut(W - rightW, 0, rightW, tb), base + QStringLiteral("borders/corner2.bmp"));
                saveBmp(cut(W - rightW, H - tb, rightW, tb), base + QStringLiteral("borders/corner3.bmp"));
                saveBmp(cut(0, H - tb, side, tb), base + QStringLiteral("borders/corner4.bmp"));
                savePng(cut(side, tb, iw, ih), base + QStringLiteral("background.png"));
            }
            // One file per state, shared by the focused and unfocused pictures, so the text colour
            // does not follow the focus. %3 appears twice and sets the space above and below
            // alike. The right space grows by the frame strip to keep text off it. Only "Topic" is
            // bold, and the font size does not fall below 6.
            const QString props =
                QStringLiteral("[DrawStyles]\r\nLeftBorder=stretched\r\nTopBorder=stretched\r\nRightBorder=stretched\r\n"
                               "BottomBorder=stretched\r\nBackground=stretched\r\n\r\n[Size]\r\nHeight=%1\r\n"
                               "SpaceLeft=%2\r\nSpaceTop=%3\r\nSpaceRight=%4\r\nSpaceBottom=%3\r\n\r\n[Font]\r\n"
                               "Color=RGB(%5,%6,%7)\r\nName=DejaVu Sans\r\nSize=%8\r\nBold=%9\r\nItalic=0\r\n")
                    .arg(H)
                    .arg(px(10))
                    .arg(px(4))
                    .arg(px(10) + (rightEdge ? px(4) : 0))
                    .arg(st.text.red())
                    .arg(st.text.green())
                    .arg(st.text.blue())
                    .arg(qMax(6, int(std::lround(8 * s))))
                    .arg(name == QLatin1String("Topic") ? 1 : 0);
            writeText(path(name + QLatin1Char('/') + QLatin1String(st.folder) + QStringLiteral("properties.ini")), props);
        }
    }

    // Draws one presence icon. online chooses between the kind's colour and grey, and away adds
    // the dot independently, so an offline user who is away gets a grey figure with the dot.
    void userListIcon(const QString& file, int size, const QString& kind, bool online, bool away)
    {
        QImage img = canvas(size, size);
        QPainter p(&img);
        const QColor male(0x3d, 0x7e, 0xdb), female(0xd9, 0x4f, 0x8c), grey(0x9a, 0xa3, 0xb2);
        // A kind other than "woman" or "groups" is drawn as a man, so a misspelled kind in the
        // table gives a wrong picture rather than an error.
        QColor c = kind == QLatin1String("woman") ? female : kind == QLatin1String("groups") ? QColor(0xe0, 0xa1, 0x2e) : male;
        if (!online)
            c = grey;
        if (kind == QLatin1String("groups"))
            glyph(p, QStringLiteral("folderGroup"), QRectF(0, 0, size, size), online ? c.darker(120) : c);
        else
            glyph(p, kind == QLatin1String("woman") ? QStringLiteral("female") : QStringLiteral("person"), QRectF(0, 0, size, size), c);
        // Drawn over the figure, at the lower right. At 16 pixels the centre is 12.16 and the
        // radius 3.52, with a white ring that separates the dot from the figure.
        if (away) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Qt::white, qMax(1.0, size / 16.0)));
            p.setBrush(QColor(0xf2, 0xb1, 0x2b));
            p.drawEllipse(QPointF(size * 0.76, size * 0.76), size * 0.22, size * 0.22);
        }
        p.end();
        saveIco(img, path(QStringLiteral("UserListIcons/") + file));
    }
};

}  // namespace

// Writes a complete skin folder at the given scale. Measures computed early, such as edge, topH
// and panelW, are used again for the tab margins and button positions near the end, so a change to
// one of them moves pictures and positions together.
void GenerateDefaultSkin(const QString& root, double scale)
{
    SkinWriter w{root, scale};
    const Palette& pal = palette();
    // Shorthand for the writer's own rounding, so measures computed here agree with those inside
    // its methods.
    auto px = [&](double v) { return w.px(v); };

    // Window frame pieces: dark outer edges on every side of the window.
    const int edge = px(4);
    // There is no bottom side, because the band runs straight on into what lies below it. All
    // three colours are the same, so the inner line does not show.
    SkinWriter::Frame dark{edge, edge, edge, 0, pal.frameDark, pal.frameDark, pal.frameDark,
                           pal.frameInactive, pal.frameInactive, pal.frameInactive};
    const int topH = px(30);
    // A strip 8 pixels wide is enough, since the gradient only changes from top to bottom and the
    // area is stretched across.
    QImage topBg = vgrad(8, topH, pal.frameDark2, pal.frameDark);
    QImage topBgU = vgrad(8, topH, pal.frameInactive2, pal.frameInactive);
    w.area(QStringLiteral("Top"), dark, &topBg, &topBgU, 100, topH, QStringLiteral("stretched"));

    const int panelW = px(48);
    // No top side, so the column joins the band above it without a seam. The right side is a thin
    // dark line that sets the column off from the views.
    SkinWriter::Frame column{edge, 0, qMax(1, px(1)), edge, pal.frameDark, pal.frameDark, QColor(0x1a, 0x25, 0x3c),
                             pal.frameInactive, pal.frameInactive, QColor(0x50, 0x58, 0x68)};
    // The gradient runs sideways here, so the picture has the column's full width and only 8 rows,
    // stretched downwards.
    QImage colBg = hgrad(panelW, 8, pal.frameDark, pal.frameDark2);
    QImage colBgU = hgrad(panelW, 8, pal.frameInactive, pal.frameInactive2);
    w.area(QStringLiteral("MainPanel"), column, &colBg, &colBgU, panelW, 20, QStringLiteral("stretched"));

    // Only the right side lies on the window's edge (4) and gets the dark colour. The left side is
    // 0, and the line at the bottom stays light.
    SkinWriter::Frame banner{0, 0, edge, qMax(1, px(1)), pal.frameDark, pal.band2, pal.line,
                             pal.frameInactive, QColor(0xe4, 0xe6, 0xea), pal.line, 4};
    QImage adBg = canvas(8, 8, pal.paperTint);
    w.area(QStringLiteral("Advertising"), banner, &adBg, &adBg, 100, 20, QStringLiteral("stretched"));

    const int tabsH = px(30);
    SkinWriter::Frame tabs{0, 0, edge, qMax(1, px(1)), pal.frameDark, pal.band2, pal.line,
                           pal.frameInactive, QColor(0xe4, 0xe6, 0xea), pal.line, 4};
    // Drawn at the strip's real height, so the gradient is not resampled vertically.
    QImage tabsBg = vgrad(8, tabsH, pal.band, pal.band2);
    QImage tabsBgU = vgrad(8, tabsH, QColor(0xee, 0xef, 0xf2), QColor(0xe4, 0xe6, 0xea));
    w.area(QStringLiteral("ChannelsList"), tabs, &tabsBg, &tabsBgU, 100, tabsH, QStringLiteral("stretched"));

    // The framed views: a light frame, thicker where the grips are.
    const int grip = px(6);
    // With no side on the window's edge (0), the outer colours do not appear and the frame is
    // light all round. The null backgrounds leave out the pictures under focused/ and unfocused/;
    // the view's picture is written further down, directly in its folder.
    SkinWriter::Frame chat{px(6), qMax(1, px(1)), grip, grip, pal.band2, pal.band2, pal.line,
                           QColor(0xe4, 0xe6, 0xea), QColor(0xe4, 0xe6, 0xea), QColor(0xcc, 0xcf, 0xd6), 0};
    w.area(QStringLiteral("ChatWindow"), chat, nullptr, nullptr, 100, 20, QStringLiteral("tiled"));
    // Like the chat's frame, but its right side is the window's own edge and therefore dark.
    SkinWriter::Frame list{qMax(1, px(1)), qMax(1, px(1)), edge, grip, pal.frameDark, pal.band2, pal.line,
                           pal.frameInactive, QColor(0xe4, 0xe6, 0xea), QColor(0xcc, 0xcf, 0xd6), 4};
    w.area(QStringLiteral("UserList"), list, nullptr, nullptr, 100, 20, QStringLiteral("tiled"));
    // Sits in the window's lower right corner, so 12 (4 + 8) makes the right and bottom sides
    // dark. corner3 is then dark both ways, and the frame turns the corner unbroken.
    SkinWriter::Frame input{px(6), qMax(1, px(1)), edge, edge, pal.frameDark, pal.band2, pal.line,
                            pal.frameInactive, QColor(0xe4, 0xe6, 0xea), QColor(0xcc, 0xcf, 0xd6), 12};
    w.area(QStringLiteral("InputWindow"), input, nullptr, nullptr, 100, 20, QStringLiteral("tiled"));
    // The detached user list is a window of its own: the same dark band on top as the main
    // window (its two buttons sit there) and the dark edge on its other three sides.
    w.area(QStringLiteral("UserList2Top"), dark, &topBg, &topBgU, 100, topH, QStringLiteral("stretched"));
    // The top bit is left out because the band of UserList2Top lies above; the top side is only a
    // light line between the two.
    SkinWriter::Frame detached{edge, qMax(1, px(1)), edge, edge, pal.frameDark, pal.band2, pal.line,
                               pal.frameInactive, QColor(0xe4, 0xe6, 0xea), QColor(0xcc, 0xcf, 0xd6), 1 | 4 | 8};
    w.area(QStringLiteral("UserList2"), detached, nullptr, nullptr, 100, 20, QStringLiteral("tiled"));
    SkinWriter::Frame popup{qMax(1, px(2)), qMax(1, px(2)), qMax(1, px(2)), qMax(1, px(2)), pal.frameDark, pal.frameDark,
                            pal.frameDark2, pal.frameInactive, pal.frameInactive, pal.frameInactive};
    w.area(QStringLiteral("TrayPopupMessages"), popup, nullptr, nullptr, 100, 20, QStringLiteral("tiled"));
    // area() was given no background for the popup, so its focused picture is written here, in the
    // folder area() would have used.
    savePng(vgrad(8, px(80), pal.paper, pal.paperTint), root + QStringLiteral("TrayPopupMessages/focused/background.png"));
    // Every colour is the same in both looks, so the panel's outline does not react to the focus.
    SkinWriter::Frame smiles{qMax(1, px(1)), qMax(1, px(1)), qMax(1, px(1)), qMax(1, px(1)), pal.line, pal.line, pal.line,
                             pal.line, pal.line, pal.line};
    w.area(QStringLiteral("SmiliesPanel"), smiles, nullptr, nullptr, 100, 20, QStringLiteral("tiled"));

    // Backgrounds of the views.
    savePng(canvas(16, 16, pal.paper), root + QStringLiteral("ChatWindow/background.png"));
    // Lies directly in the area's folder and not under focused/ or unfocused/, so one picture
    // serves both looks. A small flat tile is enough because the view is tiled.
    savePng(canvas(16, 16, pal.paper), root + QStringLiteral("InputWindow/background.png"));
    savePng(canvas(16, 16, pal.paperTint), root + QStringLiteral("SmiliesPanel/background.png"));
    // area() has already written a file at this path, so the order of the two calls matters, here
    // and for the three files below. The colours are typed as numbers: RGB(36,51,82) equals
    // frameDark and RGB(31,42,61) equals text in the palette, and a change to the palette has to
    // be repeated here.
    writeText(root + QStringLiteral("ChatWindow/properties.ini"),
              QStringLiteral("[Background]\r\nDrawStyle=tiled\r\n\r\n[VideoConferenceWindow]\r\nBackgroundColor=RGB(36,51,82)\r\n\r\n"
                             "[FontColors]\r\nMain=RGB(31,42,61)\r\nSystem=RGB(120,128,142)\r\nMyMessages=RGB(30,64,140)\r\n"
                             "OtherMessages=RGB(20,110,170)\r\nErrors=RGB(200,40,40)\r\nMyNick=RGB(30,64,140)\r\n"
                             "HyperlinkNormal=RGB(36,110,230) // links\r\nHyperlinkOver=RGB(20,70,170)\r\n"));
    writeText(root + QStringLiteral("InputWindow/properties.ini"),
              QStringLiteral("[Background]\r\nDrawStyle=tiled\r\n\r\n[Font]\r\nColor=RGB(31,42,61)\r\n"));
    writeText(root + QStringLiteral("SmiliesPanel/properties.ini"), QStringLiteral("[Background]\r\nDrawStyle=tiled\r\n"));
    writeText(root + QStringLiteral("TrayPopupMessages/properties.ini"), QStringLiteral("[Background]\r\nDrawStyle=stretched\r\n"));

    // Text panels.
    w.textPanel(QStringLiteral("Topic"), false);
    w.textPanel(QStringLiteral("Name"), false);
    // The only one of the three panels that carries the window's right frame.
    w.textPanel(QStringLiteral("State"), true);

    // Channel tabs.
    {
        // A tab is 24 high and starts 6 below the strip's top, which adds up to the strip's height
        // of 30 at scale 1, so the tab's foot meets the view below it.
        const int th = px(24);
        const int cw = px(10);
        struct T {
            const char* folder;
            QColor top, bottom, line;
        };
        const T states[3] = {{"normal/", QColor(0xdf, 0xe6, 0xf1), QColor(0xd2, 0xdb, 0xe9), pal.line},
                             {"active/", pal.paper, pal.paper, pal.line},
                             {"new/", QColor(0xff, 0xf1, 0xd6), QColor(0xfb, 0xe3, 0xb5), QColor(0xe0, 0xa1, 0x2e)}};
        for (const T& t : states) {
            // Three equal columns, drawn as one tab and cut apart below. The corner radius of 6 is
            // less than the column width of 10, so the curves stay in the outer pieces and the
            // centre can be stretched without distortion.
            const int W = 3 * cw;
            QImage full = canvas(W, th);
            QPainter p(&full);
            p.setRenderHint(QPainter::Antialiasing);
            QLinearGradient g(0, 0, 0, th);
            g.setColorAt(0, t.top);
            g.setColorAt(1, t.bottom);
            p.setBrush(g);
            p.setPen(QPen(t.line, qMax(1.0, scale)));
            QPainterPath tab;
            const double r = px(6);
            // Runs up the left side, across the top and down the right, and is left open at the
            // foot. Filling closes the shape by itself, but the pen does not, so there is no line
            // between the tab and what lies below.
            tab.moveTo(0.5, th);
            tab.lineTo(0.5, r);
            tab.quadTo(0.5, 0.5, r, 0.5);
            tab.lineTo(W - r, 0.5);
            tab.quadTo(W - 0.5, 0.5, W - 0.5, r);
            tab.lineTo(W - 0.5, th);
            p.drawPath(tab);
            // Ends the drawing before the picture is cut into its three pieces.
            p.end();
            const QString base = root + QStringLiteral("ChannelsList/Buttons/") + QLatin1String(t.folder);
            savePng(full.copy(0, 0, cw, th), base + QStringLiteral("left.png"));
            savePng(full.copy(cw, 0, cw, th), base + QStringLiteral("center.png"));
            savePng(full.copy(2 * cw, 0, cw, th), base + QStringLiteral("right.png"));
        }
        // Gives 8 at scale 1, 10 at 1.25 and 12 at 1.5; very small scales stop at 6 so the text
        // stays readable.
        const int fs = qMax(6, int(std::lround(8 * scale)));
        // The tabs are placed in window coordinates, so the strip's margins hold the main panel
        // column on the left and the frame on the right.
        const int tabsLeft = edge + panelW + qMax(1, px(1)) + px(6);
        const int tabsRight = edge + px(6);
        // One file describes all three tab states, with a font section for each. %6 and %8 occur
        // several times, and a single arg() fills every occurrence, so both side spaces and all
        // three font sizes change together. At scale 1 the margins are 59 on the left (4 + 48 + 1
        // + 6) and 10 on the right.
        writeText(root + QStringLiteral("ChannelsList/Buttons/properties.ini"),
                  QStringLiteral("[Background]\r\nDrawStyle=stretched\r\n\r\n[Size]\r\nWidth=%1\r\n\r\n[Position]\r\nTop=%2\r\n"
                                 "SpaceLeft=%3\r\nSpaceRight=%4\r\nDistance=%5\r\n\r\n[Text]\r\nSpaceLeft=%6\r\nSpaceTop=%7\r\n"
                                 "SpaceRight=%6\r\nSpaceBottom=0\r\n\r\n"
                                 "[Normal_font]\r\nColor=RGB(60,72,92)\r\nName=DejaVu Sans\r\nSize=%8\r\n\r\n"
                                 "[Active_font]\r\nColor=RGB(31,42,61)\r\nName=DejaVu Sans\r\nSize=%8\r\nBold=1\r\n\r\n"
                                 "[New_font]\r\nColor=RGB(150,90,10)\r\nName=DejaVu Sans\r\nSize=%8\r\nBold=1\r\n")
                      .arg(px(120))
                      .arg(px(6))
                      .arg(tabsLeft)
                      .arg(tabsRight)
                      .arg(px(2))
                      .arg(px(10))
                      .arg(px(3))
                      .arg(fs));
    }

    // Emoticon panel tabs.
    {
        const int th = px(22);
        const int cw = px(6);
        struct T {
            const char* folder;
            QColor fill, line;
        };
        const T looks[4] = {{"normal/", pal.band, pal.line},
                            {"over/", QColor(0xf2, 0xf6, 0xfd), pal.accent},
                            {"pressed/", QColor(0xd6, 0xe0, 0xf0), pal.accent},
                            {"active/", pal.paper, pal.line}};
        for (const T& t : looks) {
            // These tabs are flat and rectangular, so the canvas is filled at once and only the
            // outline is drawn.
            QImage full = canvas(3 * cw, th, t.fill);
            QPainter p(&full);
            p.setPen(t.line);
            // The rectangle is a full th high, which puts its lower line at row th, just outside
            // the picture. The tab is therefore open at the foot, while the width less 1 keeps the
            // right line inside.
            p.drawRect(0, 0, 3 * cw - 1, th);
            p.end();
            const QString base = root + QStringLiteral("SmiliesPanel/Buttons/") + QLatin1String(t.folder);
            saveBmp(full.copy(0, 0, cw, th), base + QStringLiteral("left.bmp"));
            saveBmp(full.copy(cw, 0, cw, th), base + QStringLiteral("center.bmp"));
            saveBmp(full.copy(2 * cw, 0, cw, th), base + QStringLiteral("right.bmp"));
            // Unlike the channel tabs, each look has its own properties file next to its pictures.
            writeText(base + QStringLiteral("properties.ini"),
                      QStringLiteral("[Background]\r\nDrawStyle=stretched\r\n\r\n[Text]\r\nSpaceLeft=%1\r\nSpaceTop=0\r\n"
                                     "SpaceRight=%1\r\nSpaceBottom=0\r\n\r\n[Font]\r\nColor=RGB(31,42,61)\r\nName=DejaVu Sans\r\nSize=%2\r\n")
                          .arg(px(4))
                          .arg(qMax(6, int(std::lround(8 * scale)))));
        }
    }

    // User-list icons at three sizes.
    struct Icon {
        const char* file;
        const char* kind;
        bool online, away;
    };
    // In the names, 0 and 1 stand for offline and online and a trailing "a" for away.
    // "offline.ico" has the same settings as "man_0.ico" and so shows the same picture.
    const Icon icons[11] = {{"man_0.ico", "man", false, false},     {"man_1.ico", "man", true, false},
                            {"man_0a.ico", "man", false, true},     {"man_1a.ico", "man", true, true},
                            {"woman_0.ico", "woman", false, false}, {"woman_1.ico", "woman", true, false},
                            {"woman_0a.ico", "woman", false, true}, {"woman_1a.ico", "woman", true, true},
                            {"offline.ico", "man", false, false},   {"groups_0.ico", "groups", false, false},
                            {"groups_1.ico", "groups", true, false}};
    // The prefix gives the design size, not the real one: at scale 1.5 a "24_" file is 36 pixels.
    // The smallest size has no prefix.
    for (const Icon& i : icons) {
        w.userListIcon(QLatin1String(i.file), px(16), QLatin1String(i.kind), i.online, i.away);
        w.userListIcon(QStringLiteral("24_") + QLatin1String(i.file), px(24), QLatin1String(i.kind), i.online, i.away);
        w.userListIcon(QStringLiteral("32_") + QLatin1String(i.file), px(32), QLatin1String(i.kind), i.online, i.away);
    }

    // Main-panel buttons: the column, the window buttons on the top band and the input's tools.
    const int big = px(36);
    const int small = px(26);
    const int tool = px(24);
    struct B {
        const char* graphic;
        const char* glyphName;
        int size;
        bool round;
        // Defaults to false, so only the input's three tools have to give a fifth value.
        bool onPaper = false;
    };
    // The first name is the folder under "Buttons/" and also appears in the "[Button_...]"
    // sections of Main.ini, so a button added here needs a pos() call with the same name below.
    const B buttons[] = {{"MainPanel_0", "users", big, true},     {"MainPanel_1", "mail", big, true},
                         {"MainPanel_2", "channels", big, true},  {"MainPanel_3", "gear", big, true},
                         {"MainPanel_4", "power", big, true},     {"MainPanel_5", "board", big, true},
                         {"MainPanel_6", "boardNew", big, true},  {"MainPanel_7", "shield", big, true},
                         {"MainPanel_8", "menu", big, true},      {"Halvenor", "logo", small, true},
                         {"BIcon_0", "close", small, false},      {"BIcon_1", "maximize", small, false},
                         {"BIcon_2", "restore", small, false},    {"BIcon_3", "minimize", small, false},
                         {"Picture", "picture", tool, true, true}, {"Smilies_1", "smile", tool, true, true},
                         {"File", "clip", tool, true, true}};
    for (const B& b : buttons)
        w.button(QLatin1String(b.graphic), QLatin1String(b.glyphName), b.size, b.round, b.onPaper);

    // Positions: the column top-down, window buttons from the right edge, the input's tools at
    // its bottom right.
    const int colLeft = edge + (panelW - big) / 2;
    // At scale 1 the column starts at 42 (30 + 4 + 8) and each step is 44, so the buttons stand at
    // 42, 86, 130 and so on with gaps of 8.
    const int colTop = topH + edge + px(8);
    const int step = big + px(8);
    auto col = [&](int i) { return colTop + i * step; };
    // Centres the window buttons in the band: 4 + (30 - 26) / 2 = 6 at scale 1.
    const int winTop = edge + (topH - small) / 2;
    // At the minimum height of 420 the upper column ends at 298 and the lower pair starts at 328,
    // so they do not meet. Adding a button to the column means raising this minimum.
    QString mainIni = QStringLiteral("[Size]\r\nMainWindowMinWidth=%1\r\nMainWindowMinHeight=%2\r\nInputWindowMinHeight=%3\r\n"
                                     "MainWindowPosChangeRegionHeight=%4\r\nUserListWindowPosChangeRegionHeight=%5\r\n\r\n")
                          .arg(px(480))
                          .arg(px(420))
                          .arg(px(40))
                          .arg(topH + edge)
                          .arg(topH + edge);
    // Appends one section to the text, so every call has to come before Main.ini is written.
    // Negative values count from the right or bottom edge and place the button's left or top side,
    // so they include the button's own size.
    auto pos = [&](const char* g, int left, int top) {
        mainIni += QStringLiteral("[Button_%1]\r\nLeft=%2\r\nTop=%3\r\n\r\n").arg(QLatin1String(g)).arg(left).arg(top);
    };
    pos("MainPanel_0", colLeft, col(0));
    pos("MainPanel_1", colLeft, col(1));
    pos("MainPanel_2", colLeft, col(2));
    // This button and the next share one slot: they are two forms of the same board button.
    pos("MainPanel_5", colLeft, col(3));
    pos("MainPanel_6", colLeft, col(3));
    pos("MainPanel_7", colLeft, col(4));
    // Anchored to the bottom: at scale 1 this one starts at -92 and the next at -48, which leaves
    // a gap of 8 between the two 36-pixel buttons.
    pos("MainPanel_3", colLeft, -(edge + px(8) + 2 * big + px(8)));
    pos("MainPanel_4", colLeft, -(edge + px(8) + big));
    pos("MainPanel_8", colLeft, col(5));
    pos("Halvenor", edge + px(6), winTop);
    // The window buttons touch one another: -30, -56 and -82 at scale 1, each 26 wide. Maximize
    // and restore share the middle place.
    pos("BIcon_0", -(edge + small), winTop);
    pos("BIcon_1", -(edge + 2 * small), winTop);
    pos("BIcon_2", -(edge + 2 * small), winTop);
    pos("BIcon_3", -(edge + 3 * small), winTop);
    // The three tools stand side by side without gaps, at -82, -58 and -34 from the right at scale
    // 1, and all at -32 from the bottom.
    pos("Picture", -(edge + px(6) + 3 * tool), -(edge + px(4) + tool));
    pos("Smilies_1", -(edge + px(6) + 2 * tool), -(edge + px(4) + tool));
    pos("File", -(edge + px(6) + tool), -(edge + px(4) + tool));
    writeText(root + QStringLiteral("Main.ini"), mainIni);

    // Rounded window corners cut out of the region: two strips per corner that do not overlap.
    writeText(root + QStringLiteral("Transparent.ini"),
              QStringLiteral("[MainWindow]\r\nRectsCount=8\r\nRect1=1,1,3,1\r\nRect2=1,2,1,3\r\nRect3=-3,1,-1,1\r\n"
                             "Rect4=-1,2,-1,3\r\nRect5=1,-1,3,-1\r\nRect6=1,-3,1,-2\r\nRect7=-3,-1,-1,-1\r\nRect8=-1,-3,-1,-2\r\n\r\n"
                             "[UserList2]\r\nRectsCount=8\r\nRect1=1,1,3,1\r\nRect2=1,2,1,3\r\nRect3=-3,1,-1,1\r\n"
                             "Rect4=-1,2,-1,3\r\nRect5=1,-1,3,-1\r\nRect6=1,-3,1,-2\r\nRect7=-3,-1,-1,-1\r\nRect8=-1,-3,-1,-2\r\n"));
}

// A user list's look from its skin folder: fonts and colours, the nine header pieces fitted to
// each header cell, the background picture in its draw style, and the fast-search box.
#include <QFontDatabase>
#include "client/foundation/text/LatinText.h"
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

#include "client/parts/Links.h"
#include "client/contacts/hvUsersList.h"
#include "client/contacts/hvUsersTree.h"
#include "client/parts/FormFacts.h"
#include "client/parts/MainForm.h"
#include "client/foundation/text/TextFormat.h"
#include "client/shell/SkinFiles.h"
#include "platform/IniFile.h"

namespace {


QColor Colour(const TMemIniFile& ini, const char* section, const char* key, const QString& def)
{
    const quint32 v = ParseColour(ini.ReadString(S(section), S(key), def).toLatin1());
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

bool FontInstalled(const QString& name)
{
    const QStringList installed =
        MainFormWindow() && !hvLinks::OfMainForm()->formFacts().InstalledFonts.isEmpty() ? hvLinks::OfMainForm()->formFacts().InstalledFonts : QFontDatabase::families();
    return installed.contains(name, Qt::CaseInsensitive);
}

// The font of a skin's [Font] section: the style emptied first, a name that is not installed
// gives Tahoma at the fallback size without bold or italic.
QFont SkinFont(const TMemIniFile& ini, int size, int fallbackSize)
{
    QFont font;
    QString name = ini.ReadString(S("Font"), S("Name"), S("Tahoma"));
    bool bold = ini.ReadBool(S("Font"), S("Bold"), false);
    bool italic = ini.ReadBool(S("Font"), S("Italic"), false);
    if (!FontInstalled(name)) {
        name = S("Tahoma");
        size = fallbackSize;
        bold = italic = false;
    }
    font.setFamily(name);
    font.setPointSize(std::max(1, size));
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// Draws a source piece onto a prepared bitmap by its draw style. A piece with no pixels draws
// nothing, whatever its style (tiling it would never end).
void DrawPiece(QImage& target, const QImage& source, const QString& style)
{
    if (source.isNull() || source.width() <= 0 || source.height() <= 0 || target.isNull())
        return;
    QPainter p(&target);
    const int tw = target.width(), th = target.height(), sw = source.width(), sh = source.height();
    if (style == S("tiled")) {
        const int across = (tw + sw - 1) / sw, down = (th + sh - 1) / sh;
        for (int y = 0; y < down; ++y)
            for (int x = 0; x < across; ++x)
                p.drawImage(x * sw, y * sh, source);
    } else if (style == S("centered")) {
        p.drawImage(tw / 2 - sw / 2, th / 2 - sh / 2, source);
    } else if (style == S("topleft")) {
        p.drawImage(0, 0, source);
    } else if (style == S("topright")) {
        p.drawImage(tw - sw, 0, source);
    } else if (style == S("bottomleft")) {
        p.drawImage(0, th - sh, source);
    } else if (style == S("bottomright")) {
        p.drawImage(tw - sw, th - sh, source);
    } else if (style == S("none")) {
    } else {
        p.drawImage(QRect(0, 0, tw, th), source);
    }
}

const char* const kHeaderFiles[9] = {"Header/Borders/left.bmp",    "Header/Borders/top.bmp",     "Header/Borders/right.bmp",
                                     "Header/Borders/bottom.bmp",  "Header/Borders/corner1.bmp", "Header/Borders/corner2.bmp",
                                     "Header/Borders/corner3.bmp", "Header/Borders/corner4.bmp", "Header/background.bmp"};

}  // namespace

void hvUsersList::LoadSkin(const QString& folder)
{
    const double dpi = CurrentScreenScale();
    // 1. The list.
    {
        TMemIniFile ini;
        LoadSkinIni(ini, folder + S("properties.ini"));
        Options.RowHeight = ini.ReadInteger(S("Strings"), S("Height"), 18);
        BackgroundStyle = ini.ReadString(S("Background"), S("DrawStyle"), S("tiled")).toLower();
        Background = QImage();
        LoadSkinPngAsBitmap(Background, folder + S("Background.png"));
        ApplyBackground();
        GroupBlend = float(ini.ReadInteger(S("Groups"), S("BlendValue"), 128));
        GroupColor = Colour(ini, "Groups", "Color", S("RGB(200,200,200)"));
        SelectionBlend = ini.ReadInteger(S("Selection"), S("BlendValue"), 128);
        SelectionColor = Colour(ini, "Selection", "Color", S("RGB(0,0,255)"));
        GridLineColor = Colour(ini, "GridLines", "Color", S("RGB(200,200,200)"));
        FontColor = Colour(ini, "Font", "Color", S("RGB(0,0,0)"));
        HotColor = Colour(ini, "Font", "HotColor", S("RGB(0,0,0)"));
        const quint32 fontValue = quint32(FontColor.red()) | quint32(FontColor.green()) << 8 | quint32(FontColor.blue()) << 16;
        OfflineColor = Colour(ini, "Font", "OfflineColor", QString::number(fontValue));
        const QFont font = SkinFont(ini, ini.ReadInteger(S("Font"), S("Size"), 8), 8);
        Options.FontSize = font.pointSize();
        if (Tree) {
            QFont treeFont = font;
            treeFont.setPointSize(Tree->font().pointSize());
            Tree->setFont(treeFont);
            QPalette pal = Tree->palette();
            pal.setColor(QPalette::Text, FontColor);
            Tree->setPalette(pal);
        }
    }
    // 2. The header.
    {
        TMemIniFile ini;
        LoadSkinIni(ini, folder + S("Header/properties.ini"));
        HeaderFontColor = Colour(ini, "Font", "Color", S("RGB(0,0,0)"));
        HeaderStyles[8] = ini.ReadString(S("Background"), S("DrawStyle"), S("tiled")).toLower();
        const char* keys[4] = {"DrawStyleLeft", "DrawStyleTop", "DrawStyleRight", "DrawStyleBottom"};
        for (int k = 0; k < 4; ++k)
            HeaderStyles[k] = ini.ReadString(S("Borders"), S(keys[k]), S("tiled")).toLower();
        for (int k = 4; k < 8; ++k)
            HeaderStyles[k].clear();
        auto scaled = [dpi](int size) { return dpi >= 1.5 ? int(std::trunc(size / (dpi * 0.8) + 0.5)) : size; };
        const QFont font = SkinFont(ini, scaled(ini.ReadInteger(S("Font"), S("Size"), 8)), scaled(8));
        for (int k = 0; k < 9; ++k) {
            HeaderSource[k] = QImage();
            LoadSkinBitmap(HeaderSource[k], folder + S(kHeaderFiles[k]));
        }
        HeaderPreparedWidth = HeaderPreparedHeight = 0;
        const int height = ini.ReadInteger(S("Size"), S("Height"), 17);
        if (Tree) {
            auto* header = static_cast<hvUsersHeaderView*>(Tree->header());
            header->setFont(font);
            header->SkinHeight = height;
            header->setFixedHeight(height);
            header->viewport()->update();
        }
    }
    // 3. The fast-search box.
    {
        QString searchFolder = folder;
        searchFolder.chop(1);
        searchFolder += S("Search/");
        TMemIniFile ini;
        LoadSkinIni(ini, searchFolder + S("properties.ini"));
        SearchHeight = ini.ReadInteger(S("Size"), S("Height"), 16);
        if (SearchEdit) {
            QPalette pal = SearchEdit->palette();
            pal.setColor(QPalette::Base, Colour(ini, "Colors", "Background", S("RGB(255,255,255)")));
            pal.setColor(QPalette::Text, Colour(ini, "Font", "Color", S("RGB(0,0,0)")));
            SearchEdit->setPalette(pal);
            SearchEdit->setFont(SkinFont(ini, ini.ReadInteger(S("Font"), S("Size"), 8), 8));
        }
    }
}

void hvUsersList::ApplyBackground()
{
    const int cw = Tree ? Tree->viewport()->width() : 0;
    const int ch = Tree ? Tree->viewport()->height() : 0;
    const int pw = Background.width(), ph = Background.height();
    BackgroundPicture = Background;
    StaticBackground = true;
    const QString& s = BackgroundStyle;
    if (s == S("stretched")) {
        BackgroundPicture = (Background.isNull() || cw <= 0 || ch <= 0)
                                ? QImage()
                                : Background.scaled(cw, ch, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        BackgroundOffsetX = BackgroundOffsetY = 0;
    } else if (s == S("centered")) {
        BackgroundOffsetX = cw / 2 - pw / 2;
        BackgroundOffsetY = ch / 2 - ph / 2;
    } else if (s == S("topleft")) {
        BackgroundOffsetX = BackgroundOffsetY = 0;
    } else if (s == S("topright")) {
        BackgroundOffsetX = cw - pw;
        BackgroundOffsetY = 0;
    } else if (s == S("bottomleft")) {
        BackgroundOffsetX = 0;
        BackgroundOffsetY = ch - ph;
    } else if (s == S("bottomright")) {
        BackgroundOffsetX = cw - pw;
        BackgroundOffsetY = ch - ph;
    } else {
        StaticBackground = false;
        BackgroundOffsetX = Tree ? -Tree->horizontalScrollBar()->value() : 0;
        BackgroundOffsetY = Tree ? -Tree->verticalScrollBar()->value() : 0;
    }
    BackgroundReady = 1;
    if (Tree)
        Tree->viewport()->update();
}

void hvUsersList::TreeResize()
{
    if (BackgroundReady != 1)
        return;
    const QString& s = BackgroundStyle;
    if (s == S("stretched") || s == S("centered") || s == S("topleft") || s == S("topright") || s == S("bottomleft") ||
        s == S("bottomright"))
        ApplyBackground();
}

void hvUsersList::TreeScroll()
{
    if (BackgroundReady != 1 || !Tree || BackgroundStyle != S("tiled"))
        return;
    // Scrolled rows move by the bar's steps; the tiles move with them.
    BackgroundOffsetX = -Tree->horizontalScrollBar()->value();
    BackgroundOffsetY = -Tree->verticalScrollBar()->value();
}

void hvUsersList::PrepareHeaderImages(int w, int h)
{
    if (w == HeaderPreparedWidth && h == HeaderPreparedHeight)
        return;
    const int iw = w - HeaderSource[0].width() - HeaderSource[2].width();
    const int ih = h - HeaderSource[1].height() - HeaderSource[3].height();
    if (iw < 0 || ih < 0)
        return;
    const QSize sizes[9] = {{HeaderSource[0].width(), ih},
                            {iw, HeaderSource[1].height()},
                            {HeaderSource[2].width(), ih},
                            {iw, HeaderSource[3].height()},
                            HeaderSource[4].size(),
                            HeaderSource[5].size(),
                            HeaderSource[6].size(),
                            HeaderSource[7].size(),
                            {iw, ih}};
    for (int k = 0; k < 9; ++k) {
        const QSize size = sizes[k].isValid() ? sizes[k] : QSize(0, 0);
        if (size.width() <= 0 || size.height() <= 0) {
            HeaderPrepared[k] = QImage();
            continue;
        }
        HeaderPrepared[k] = QImage(size, QImage::Format_RGB32);
        HeaderPrepared[k].fill(Qt::white);
        DrawPiece(HeaderPrepared[k], HeaderSource[k], HeaderStyles[k]);
    }
    HeaderPreparedWidth = w;
    HeaderPreparedHeight = h;
}

void hvUsersList::PaintHeaderCell(QPainter& painter, const QRect& rect)
{
    const int L = rect.left(), T = rect.top(), R = rect.left() + rect.width(), B = rect.top() + rect.height();
    const int w = R - L, h = B - T;
    if (w < 0 || h < 0)
        return;
    PrepareHeaderImages(w, h);
    const int x0 = L + HeaderSource[0].width(), y0 = T + HeaderSource[1].height();
    const int iw = w - HeaderSource[0].width() - HeaderSource[2].width();
    const int ih = h - HeaderSource[1].height() - HeaderSource[3].height();
    auto draw = [&](int k, int x, int y) {
        if (!HeaderPrepared[k].isNull())
            painter.drawImage(x, y, HeaderPrepared[k]);
    };
    draw(8, x0, y0);
    draw(0, x0 - HeaderPrepared[0].width(), y0);
    draw(1, x0, y0 - HeaderPrepared[1].height());
    draw(2, x0 + std::max(iw, 1), y0);
    draw(3, x0, y0 + std::max(ih, 1));
    draw(4, L, T);
    draw(5, R - HeaderPrepared[5].width(), T);
    draw(6, R - HeaderPrepared[6].width(), B - HeaderPrepared[6].height());
    draw(7, L, B - HeaderPrepared[7].height());
}

#include "client/shell/hvBtPanel.h"
#include "client/foundation/text/TextFormat.h"
#include "client/shell/SkinDraw.h"
#include "client/shell/SkinFiles.h"
#include "client/shell/SkinImage.h"
#include "platform/IniFile.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

const char* const PieceFiles[8] = {"left.bmp",    "top.bmp",     "right.bmp",   "bottom.bmp",
                                   "corner1.bmp", "corner2.bmp", "corner3.bmp", "corner4.bmp"};
const char* const PanelStyleKeys[5] = {"LeftBorder", "TopBorder", "RightBorder", "BottomBorder", "Background"};
const char* const StateFolders[3] = {"normal/", "over/", "pressed/"};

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
        s.composed = QImage();
        s.madeWidth = s.madeLook = -1;
        for (sPanelBorderObject& p : s.pieces)
            p = sPanelBorderObject();
    }
}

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
            const int piece = i < 4 ? i : 8;
            st.pieces[piece].drawStyle =
                ini.ReadString(QStringLiteral("DrawStyles"), QLatin1String(PanelStyleKeys[i]), QStringLiteral("tiled")).toLower();
        }
        st.height = ini.ReadInteger(QStringLiteral("Size"), QStringLiteral("Height"), 10);
        if (s == 0) {
            spaceLeft = ini.ReadInteger(QStringLiteral("Size"), QStringLiteral("SpaceLeft"), 0);
            spaceTop = ini.ReadInteger(QStringLiteral("Size"), QStringLiteral("SpaceTop"), 0);
            spaceRight = ini.ReadInteger(QStringLiteral("Size"), QStringLiteral("SpaceRight"), 0);
            spaceBottom = ini.ReadInteger(QStringLiteral("Size"), QStringLiteral("SpaceBottom"), 0);
        }
        st.fontColor = ParseColour(ini.ReadString(QStringLiteral("Font"), QStringLiteral("Color"), QStringLiteral("RGB (0,0,0)")).toLatin1());
        st.fontName = ini.ReadString(QStringLiteral("Font"), QStringLiteral("Name"), QStringLiteral("Tahoma"));
        st.fontSize = ini.ReadInteger(QStringLiteral("Font"), QStringLiteral("Size"), 8);
        st.bold = ini.ReadBool(QStringLiteral("Font"), QStringLiteral("Bold"), false);
        st.italic = ini.ReadBool(QStringLiteral("Font"), QStringLiteral("Italic"), false);
        if (!installedFonts.contains(st.fontName)) {
            st.fontName = QStringLiteral("Tahoma");
            st.fontSize = 8;
            st.bold = st.italic = false;
        }
        if (!loadLook(st, sf + QStringLiteral("focused/"), true))
            return false;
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
    // Only the state shown is composed now; the pointer's states follow when the pointer comes.
    Paint(shownState);
}

const QImage& hvBtPanel::Composed(int s)
{
    sBtPanelObject& st = states[s];
    if (sized && (st.madeWidth != composedWidth || st.madeLook != composedLook))
        composeState(s);
    return st.composed;
}

void hvBtPanel::composeState(int s)
{
    sBtPanelObject& st = states[s];
    const int w = composedWidth;
    const bool active = composedLook == 0;
    // The pieces stretched or tiled to this width are needed only to compose the picture: made
    // afresh on a white ground here and let go once composed.
    QImage work[9];
    auto src = [&](int i) -> const QImage& { return active ? st.pieces[i].sourceActive : st.pieces[i].sourceInactive; };
    {
        const int lw = src(0).width();
        const int rw = src(2).width();
        const int th = src(1).height();
        const int bh = src(3).height();
        const int iw = qMax(1, w - lw - rw);
        const int ih = qMax(1, st.height - th - bh);
        const QSize sizes[9] = {{lw, ih}, {iw, th}, {rw, ih}, {iw, bh}, src(4).size(), src(5).size(), src(6).size(), src(7).size(), {iw, ih}};
        for (int i = 0; i < 9; ++i) {
            ResizeCanvas(work[i], sizes[i].width(), sizes[i].height());
            if (!src(i).isNull())
                DrawSkinPicture(work[i], src(i), i < 4 || i == 8 ? st.pieces[i].drawStyle : QString());
        }
    }
    st.composed = QImage(qMax(1, w), qMax(1, st.height), QImage::Format_ARGB32_Premultiplied);
    st.composed.fill(Qt::white);
    st.madeWidth = w;
    st.madeLook = composedLook;
    for (const QImage& piece : work)
        if (piece.isNull())
            return;
    const int lw = work[0].width();
    const int th = work[1].height();
    const int iw = work[8].width();
    const int ih = work[8].height();
    const int H = st.height;
    QPainter p(&st.composed);
    p.drawImage(lw, th, work[8]);
    p.drawImage(0, th, work[0]);
    p.drawImage(lw, 0, work[1]);
    p.drawImage(lw + iw, th, work[2]);
    p.drawImage(lw, th + ih, work[3]);
    p.drawImage(0, 0, work[4]);
    p.drawImage(w - work[5].width(), 0, work[5]);
    p.drawImage(w - work[6].width(), H - work[6].height(), work[6]);
    p.drawImage(0, H - work[7].height(), work[7]);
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
    Paint(shownState);
}

void hvBtPanel::SetHint(const QString& text)
{
    hint = text;
    if (!image)
        return;
    image->setToolTip(QString(text).replace(QLatin1Char('|'), QLatin1Char('/')));
}

QString hvBtPanel::FitCaption(const QString& caption, int available, const std::function<int(const QString&)>& textWidth)
{
    if (available - 6 > textWidth(caption))
        return caption;
    QString text = caption;
    while (text.size() >= 2 && textWidth(text + QStringLiteral("..")) >= available - 6)
        text.chop(1);
    return text + QStringLiteral("..");
}

void hvBtPanel::Paint(int s)
{
    if (!enabled)
        s = 0;
    if (!image || s < 0 || s > 2)
        return;
    const QImage& composed = Composed(s);
    const sBtPanelObject& st = states[s];
    const QSize size = composed.isNull() ? QSize(1, 1) : composed.size();
    // The caption is printed over the composed state whenever the control paints: the state's
    // picture is shared with the control rather than copied with the caption in it.
    QImage picture = composed;
    if (picture.isNull()) {
        picture = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
    }
    const QFont font = SkinFont(st.fontName, st.fontSize, st.bold, st.italic);
    const QFontMetrics fm(font);
    const int A = size.width() - spaceLeft - spaceRight;
    const QString text = FitCaption(caption, A, [&fm](const QString& t) { return fm.horizontalAdvance(t); });
    const int tw = fm.horizontalAdvance(text);
    const int x = A / 2 + spaceLeft - tw / 2;
    const int y = (size.height() - spaceTop - spaceBottom) / 2 + spaceTop - fm.height() / 2 + fm.ascent();
    const QColor colour = colourOf(st.fontColor);
    if (image->size() != size)
        image->resize(size);
    image->AssignDrawing([picture, font, colour, x, y, text](QPainter& p, int, int) {
        p.drawImage(0, 0, picture);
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
        if (image && !hint.isEmpty())
            image->setToolTipDuration(-1);
        if (shownState == 0)
            Paint(1);
    } else {
        if (image && !hint.isEmpty())
            image->setToolTipDuration(1);
        if (shownState == 1)
            Paint(0);
    }
}

/*
 * Draws the group tabs of an emoticon panel from three pictures per look and switches looks with
 * the mouse. LoadFromSkin must come first, since it sets the tab height; CreateButtons then makes
 * the controls, and LayoutButtons sizes them and paints them for the first time. The mouse
 * handlers repaint through PaintButton, using the state and caption it stored for the tab. A tab
 * in look 3, the active one, ignores them until LayoutButtons assigns the looks again.
 */
#include "client/shell/hvBtSmilies.h"
#include "client/foundation/text/TextFormat.h"
#include "client/shell/SkinDraw.h"
#include "client/shell/SkinFiles.h"
#include "client/shell/SkinImage.h"
#include "platform/AccessibleRoles.h"
#include "platform/IniFile.h"
#include "platform/PlainText.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
const char* const LookFolders[4] = {"normal/", "over/", "pressed/", "active/"};
}

hvBtSmilies::~hvBtSmilies() = default;

bool hvBtSmilies::LoadFromSkin(const QString& folder)
{
    for (int i = 0; i < 4; ++i) {
        sBtSmiliesState& l = looks[i];
        const QString f = folder + QLatin1String(LookFolders[i]);
        TMemIniFile ini;
        LoadSkinIni(ini, f + QStringLiteral("properties.ini"));
        l.drawStyle = ini.ReadString(QStringLiteral("Background"), QStringLiteral("DrawStyle"), QStringLiteral("tiled"));
        if (i == 0)
            ReadSkinSpaces(ini, QStringLiteral("Text"), spaceLeft, spaceTop, spaceRight, spaceBottom);
        l.font = ReadSkinFont(ini, installedFonts);
        if (!LoadSkinBitmap(l.left, f + QStringLiteral("left.bmp")) || !LoadSkinBitmap(l.center, f + QStringLiteral("center.bmp")) ||
            !LoadSkinBitmap(l.right, f + QStringLiteral("right.bmp")))
            return false;
    }
    // The normal look's centre picture sets the height LayoutButtons gives the tabs; PaintButton
    // then resizes a tab to the height of the look it draws.
    tabHeight = looks[0].center.height();
    return true;
}

void hvBtSmilies::PaintButton(int tab, int lookIndex, const QString& rawCaption)
{
    if (tab < 0 || tab >= MaxTabs || lookIndex < 0 || lookIndex > 3)
        return;
    QString caption = rawCaption;
    // LNG12 becomes the text SystemText returns for 12. The resolved text is what gets stored at
    // the end, so repaints from captions do not look it up again.
    if (caption.startsWith(QLatin1String("LNG"))) {
        caption.remove(0, 3);
        bool ok = false;
        const int n = caption.toInt(&ok);
        if (ok && n >= 0 && SystemText)
            caption = SystemText(n);
    }
    SkinImage* image = tabs[tab];
    if (!image)
        return;
    const sBtSmiliesState& l = looks[lookIndex];
    const int W = image->width();
    const int H = l.center.height();
    QImage canvas(qMax(1, W), qMax(1, H), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    {
        // The inner block ends the painter before the canvas is handed to the control.
        QPainter p(&canvas);
        if (l.drawStyle == QLatin1String("tiled")) {
            DrawSkinPicture(p, l.center, W, H, QStringLiteral("tiled"));
        } else if (!l.center.isNull()) {
            p.drawImage(QRect(l.left.width(), 0, W - l.right.width() - l.left.width(), H), l.center);
        }
        // The ends are drawn after the centre, since a tiled centre covers the full width.
        p.drawImage(0, 0, l.left);
        p.drawImage(W - l.right.width(), 0, l.right);
        const QFont font = SkinFont(l.font.name, l.font.size, l.font.bold, l.font.italic);
        p.setFont(font);
        p.setPen(QColor(int(l.font.color & 0xFF), int((l.font.color >> 8) & 0xFF), int((l.font.color >> 16) & 0xFF)));
        const QFontMetrics fm(font);
        const int A = W - spaceLeft - spaceRight;
        const int B = H - spaceTop - spaceBottom;
        QString text = caption;
        image->setToolTip(QString());
        // In a tab 80 wide with margins of 5 and 5, A is 70: a caption up to 68 pixels wide is
        // drawn whole, and one 40 wide starts at 5 + 35 - 20 + 1 = 21. A shortened caption gets
        // its full text as the hint, which is cleared first for the others.
        if (fm.horizontalAdvance(text) > A - 2) {
            while (text.size() >= 2 && fm.horizontalAdvance(text + QStringLiteral("..")) > A - 2)
                text.chop(1);
            text += QStringLiteral("..");
            image->setToolTip(PlainHint(caption));
        }
        const int x = spaceLeft + A / 2 - fm.horizontalAdvance(text) / 2 + 1;
        const int y = spaceTop + B / 2 - fm.height() / 2;
        p.drawText(x, y + fm.ascent(), text);
    }
    image->resize(W, H);
    image->AssignBitmap(canvas);
    tabStates[tab] = lookIndex;
    captions[tab] = caption;
    // A page tab to assistive technology, by its whole caption; the active look is the current one.
    image->setAccessibleName(caption);
    SetAccessibleSelected(image, lookIndex == 3);
}

// Nulling the slots makes later paint and layout calls pass over them.
void hvBtSmilies::DestroyButtons()
{
    for (SkinImage*& t : tabs) {
        delete t;
        t = nullptr;
    }
}

void hvBtSmilies::CreateButtons(QWidget* parent, const QList<int>& groups, const QString& namePrefix,
                                const std::function<void(int)>& onClick)
{
    DestroyButtons();
    for (int t = 0; t < groups.size() && t < MaxTabs; ++t) {
        auto* tab = new SkinImage(parent);
        SetAccessibleRole(tab, QAccessible::PageTab);
        tab->Tag = groups[t];
        tab->setObjectName(namePrefix + QString::number(t));
        // The handlers hold this set by pointer, so it has to outlive the tabs or destroy them
        // first.
        tab->OnMouseEnter = [this, t](SkinImage*) { TabMouseEnter(t); };
        tab->OnMouseLeave = [this, t](SkinImage*) { TabMouseLeave(t); };
        tab->OnMouseDown = [this, t](SkinImage*, Qt::MouseButton b, int, int) { TabMouseDown(t, b); };
        tab->OnMouseUp = [this, t](SkinImage*, Qt::MouseButton b, int x, int y) { TabMouseUp(t, b, x, y); };
        tab->OnClick = [onClick, t](SkinImage*) {
            if (onClick)
                onClick(t);
        };
        tab->show();
        tabs[t] = tab;
    }
}

void hvBtSmilies::LayoutButtons(int left, int top, const QList<int>& widths, const QList<int>& groups,
                                const QStringList& groupNames, int active)
{
    int x = left;
    for (int t = 0; t < groups.size() && t < widths.size() && t < MaxTabs; ++t) {
        SkinImage* tab = tabs[t];
        // From a left of 10, widths of 60 and 70 put the tabs at 10 and 70. A slot without a
        // control takes no room.
        if (!tab)
            continue;
        tab->setGeometry(x, top, widths[t], qMax(1, tabHeight));
        x += widths[t];
        const int look = groups[t] == active ? 3 : 0;
        tabStates[t] = look;
        // A group number outside groupNames gives an empty caption rather than a read past the
        // list.
        captions[t] = groups[t] >= 0 && groups[t] < groupNames.size() ? groupNames[groups[t]] : QString();
        PaintButton(t, look, captions[t]);
    }
}

void hvBtSmilies::TabMouseEnter(int tab)
{
    if (tab >= 0 && tab < MaxTabs && tabStates[tab] != 3)
        PaintButton(tab, 1, captions[tab]);
}

void hvBtSmilies::TabMouseLeave(int tab)
{
    if (tab >= 0 && tab < MaxTabs && tabStates[tab] != 3)
        PaintButton(tab, 0, captions[tab]);
}

void hvBtSmilies::TabMouseDown(int tab, Qt::MouseButton button)
{
    if (button == Qt::LeftButton && tab >= 0 && tab < MaxTabs && tabStates[tab] != 3)
        PaintButton(tab, 2, captions[tab]);
}

void hvBtSmilies::TabMouseUp(int tab, Qt::MouseButton button, int x, int y)
{
    if (button != Qt::LeftButton || tab < 0 || tab >= MaxTabs || tabStates[tab] == 3 || !tabs[tab])
        return;
    // After a release over the tab the pointer is still hovering, so the over look follows; a
    // release dragged outside returns the tab to normal.
    const bool inside = 0 <= x && x <= tabs[tab]->width() && 0 <= y && y <= tabs[tab]->height();
    PaintButton(tab, inside ? 1 : 0, captions[tab]);
}

#pragma once
// Whether every text of a window can be read in the font the desktop gives it: a label, box,
// button or drop-down narrower than its text cuts the text off, a control reaching past its
// parent is cut by the parent. Each finding is one line naming the control and its text.
#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace testfit {

inline QString describe(const QWidget* w)
{
    QString text;
    if (auto* l = qobject_cast<const QLabel*>(w))
        text = l->text();
    else if (auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text();
    else if (auto* c = qobject_cast<const QComboBox*>(w))
        text = c->currentText();
    else if (auto* g = qobject_cast<const QGroupBox*>(w))
        text = g->title();
    const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    return name + QStringLiteral(" \"") + text + QLatin1Char('"');
}

// The widest item of a drop-down as the closed box shows it: text, icon and the box's frame
// and arrow, which the box's own size hint adds around its contents.
inline int comboNeeds(const QComboBox* c)
{
    const QFontMetrics fm(c->font());
    int text = 0;
    for (int i = 0; i < c->count(); ++i)
        text = qMax(text, fm.horizontalAdvance(c->itemText(i)));
    // The frame and arrow: what the hint gives beyond a one-letter contents.
    QComboBox probe;
    probe.setFont(c->font());
    probe.setIconSize(c->iconSize());
    probe.addItem(QStringLiteral("x"));
    const int chrome = probe.sizeHint().width() - fm.horizontalAdvance(QStringLiteral("x"));
    return text + chrome;
}

// What a push button's text needs: the style gives every button a minimum width of its own,
// which says nothing about whether the text fits.
inline int buttonNeeds(const QAbstractButton* b)
{
    const QSize text = QFontMetrics(b->font()).size(Qt::TextShowMnemonic, b->text());
    int w = text.width();
    if (!b->icon().isNull())
        w += b->iconSize().width() + 4;
    const QStyle* style = b->style();
    return w + style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b)
           + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
}

// The findings under root; controls hidden from the user are not looked at.
inline QStringList cutTexts(const QWidget* root)
{
    QStringList found;
    auto visible = [root](const QWidget* w) { return w->isVisibleTo(root) || w == root; };
    auto inside = [&](const QWidget* w) {
        const QWidget* parent = w->parentWidget();
        if (parent && !QRect(QPoint(0, 0), parent->size()).contains(w->geometry()))
            found << describe(w) + QStringLiteral(" reaches past its parent");
    };
    for (const QLabel* l : root->findChildren<QLabel*>()) {
        if (!visible(l) || l->text().isEmpty() || !l->pixmap().isNull())
            continue;
        if (l->wordWrap()) {
            if (l->height() < l->heightForWidth(l->width()))
                found << describe(l) + QStringLiteral(" is too low for its wrapped text");
        } else if (l->width() < l->sizeHint().width()) {
            found << describe(l) + QStringLiteral(" is narrower than its text");
        }
        inside(l);
    }
    for (const QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        if (!visible(b) || b->text().isEmpty())
            continue;
        // A small tool button holds a symbol ("...", a play mark): its style margins say nothing
        // about whether the symbol fits.
        const int needs = qobject_cast<const QPushButton*>(b) ? buttonNeeds(b)
                          : qobject_cast<const QToolButton*>(b)
                              ? QFontMetrics(b->font()).horizontalAdvance(b->text()) + 4
                              : b->sizeHint().width();
        if (b->width() < needs)
            found << describe(b) + QStringLiteral(" is narrower than its text");
        inside(b);
    }
    for (const QComboBox* c : root->findChildren<QComboBox*>()) {
        if (!visible(c) || c->count() == 0)
            continue;
        if (c->width() < comboNeeds(c))
            found << describe(c) + QStringLiteral(" is narrower than its longest item");
        inside(c);
    }
    for (const QGroupBox* g : root->findChildren<QGroupBox*>()) {
        if (!visible(g))
            continue;
        if (!g->title().isEmpty() && g->width() < g->minimumSizeHint().width())
            found << describe(g) + QStringLiteral(" is narrower than its title");
        inside(g);
    }
    return found;
}

}  // namespace testfit

#pragma once
// Menus asked for from the keyboard, as a keyboard user asks for them: the pointer parked in the
// far corner of the screen (a keyboard user's pointer may be anywhere), the menu key or Shift+F10
// pressed on the focused view; and where such a menu must stand: just below the caret, as the
// view tells it to a screen reader (the right edge of the character before the caret).
#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QScreen>
#include <QWidget>
#include <QtTest/QTest>

namespace keyboardmenu {

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* name;
};
inline const Key kKeys[] = {{Qt::Key_Menu, Qt::NoModifier, "the menu key"},
                            {Qt::Key_F10, Qt::ShiftModifier, "Shift+F10"}};

// Parks the pointer two pixels inside the far corner of the widget's screen; returns that point.
inline QPoint ParkPointer(const QWidget* w)
{
    const QRect screen = w->screen()->geometry();
    const QPoint pointer(screen.right() - 2, screen.bottom() - 2);
    QCursor::setPos(pointer);
    return pointer;
}

// Presses the key on the view; the menu it opened, or null.
inline QMenu* Press(QWidget* view, const Key& k)
{
    QTest::keyClick(view, k.key, k.modifiers);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Just below the caret in screen coordinates, from the view's accessible text: the bottom right
// of the character before the caret. The caret must stand after a character on its line.
inline QPoint BelowCaret(QWidget* view)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view);
    QAccessibleTextInterface* text = iface ? iface->textInterface() : nullptr;
    if (!text || text->cursorPosition() <= 0)
        return QPoint(-1, -1);
    const QRect last = text->characterRect(text->cursorPosition() - 1);
    return last.isValid() ? QPoint(last.right() + 1, last.bottom() + 1) : QPoint(-1, -1);
}

// Escape in the open menu: whether it closed.
inline bool ClosedByEscape(QMenu* menu)
{
    QTest::keyClick(menu, Qt::Key_Escape);
    return !menu->isVisible() && QApplication::activePopupWidget() == nullptr;
}

// The first item of a view whose text holds the words, or -1.
template <class View>
int FirstItemHolding(const View& view, const QString& words)
{
    for (int i = 0; i < view.ItemCount(); ++i)
        if (view.GetItemText(i).contains(words))
            return i;
    return -1;
}

}  // namespace keyboardmenu

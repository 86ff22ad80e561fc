#include "platform/AccessibleRoles.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace {

constexpr const char* kRoleProperty = "hvAccessibleRole";
constexpr const char* kSelectedProperty = "hvAccessibleSelected";
constexpr const char* kKeyboardClicksProperty = "hvKeyboardClicks";

// The control a click from the keyboard or the press action is being given to, while it runs.
QPointer<QWidget> clickedByKeyboard;

// The same events a mouse click brings, at the control's middle, so it runs its own click path.
void ClickAsMouse(QWidget* w, Qt::MouseButton button = Qt::LeftButton)
{
    const QPointer<QWidget> was = clickedByKeyboard;
    clickedByKeyboard = w;
    const QPointer<QWidget> alive = w;
    const QPointF local(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    // The press may have closed the control's window and deleted the control.
    if (alive) {
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &release);
    }
    clickedByKeyboard = was;
}

// Space, Enter and Return click a keyboard button; its focus mark is drawn after its picture.
class KeyboardButtonFilter : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        QWidget* w = static_cast<QWidget*>(object);
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // The menu key: the control's right-click menu, below it.
            if (IsKeyboardMenuKey(key)) {
                if (!key->isAutoRepeat() && w->isEnabled())
                    ClickAsMouse(w, Qt::RightButton);
                return true;
            }
            if (!w->property(kKeyboardClicksProperty).toBool())
                return false;
            const bool clicks = key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
            if (!clicks || (key->key() != Qt::Key_Space && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter))
                return false;
            if (!key->isAutoRepeat() && w->isEnabled())
                ClickAsMouse(w);
            return true;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut: w->update(); return false;
        case QEvent::Paint: {
            static_cast<QObject*>(w)->event(event);
            if (w->hasFocus()) {
                QPainter p(w);
                QPen pen(w->palette().color(QPalette::Highlight), 2, Qt::DotLine);
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                p.drawRect(QRectF(w->rect()).adjusted(1, 1, -1, -1));
            }
            return true;
        }
        default: return false;
        }
    }
};

class HandDrawnAccessible : public QAccessibleWidget {
public:
    HandDrawnAccessible(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const QVariant selected = widget()->property(kSelectedProperty);
        if (selected.isValid()) {
            s.selectable = true;
            s.selected = selected.toBool();
            s.checkable = role() == QAccessible::PageTab;
            s.checked = s.checkable && s.selected;
        }
        return s;
    }

    // The name the user sees: the one given, else the hint the control shows (the language file's
    // text of a picture button), else the text drawn on it.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            QString name = widget()->accessibleName();
            if (name.isEmpty())
                name = widget()->toolTip().section(QLatin1Char('\n'), 0, 0);
            if (name.isEmpty())
                name = widget()->property("hvTabText").toString();
            return name;
        }
        if (t == QAccessible::Description) {
            const QString description = widget()->accessibleDescription();
            if (!description.isEmpty() || widget()->accessibleName().isEmpty())
                return description;
        }
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        if (!widget()->isEnabled())
            return {};
        switch (role()) {
        case QAccessible::Button:
        case QAccessible::PageTab:
        case QAccessible::ListItem: return {pressAction()};
        default: return {};
        }
    }

    void doAction(const QString& actionName) override
    {
        if (actionName != pressAction() || !widget()->isEnabled())
            return;
        ClickAsMouse(widget());
    }
};

QAccessibleInterface* HandDrawnFactory(const QString& className, QObject* object)
{
    (void)className;
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(kRoleProperty);
    if (!role.isValid())
        return nullptr;
    return new HandDrawnAccessible(static_cast<QWidget*>(object), QAccessible::Role(role.toInt()));
}

void InstallFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(&HandDrawnFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace

void SetAccessibleRole(QWidget* control, QAccessible::Role role, const QString& name)
{
    if (!control)
        return;
    InstallFactory();
    const bool changed = control->property(kRoleProperty).toInt() != int(role);
    control->setProperty(kRoleProperty, int(role));
    // The toolkit keeps the interface it made for the control; one made before the mark (a label's)
    // is dropped, so the next question gets the marked one.
    if (changed && QAccessible::isActive()) {
        QAccessibleInterface* made = QAccessible::queryAccessibleInterface(control);
        if (made && !dynamic_cast<HandDrawnAccessible*>(made))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
    if (!name.isNull())
        control->setAccessibleName(name);
}

void SetAccessibleSelected(QWidget* control, bool selected)
{
    if (!control)
        return;
    const QVariant was = control->property(kSelectedProperty);
    if (was.isValid() && was.toBool() == selected)
        return;
    control->setProperty(kSelectedProperty, selected);
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.selected = true;
        changed.checked = true;
        QAccessibleStateChangeEvent event(control, changed);
        QAccessible::updateAccessibility(&event);
    }
}

QPoint KeyboardMenuPoint(const QWidget* control)
{
    if (!control)
        return QPoint();
    const QRect inside = control->rect();
    const QRect focused = control->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    QPoint at = inside.topLeft();
    if (focused.isValid())
        at = QPoint(std::clamp(focused.left(), inside.left(), inside.right()),
                    std::clamp(focused.bottom() + 1, inside.top(), inside.bottom() + 1));
    return control->mapToGlobal(at);
}

bool IsKeyboardMenuKey(const QKeyEvent* event)
{
    if (!event)
        return false;
    return event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
}

void SetKeyboardButton(QWidget* control)
{
    if (!control)
        return;
    control->setProperty(kKeyboardClicksProperty, true);
    SetKeyboardMenuControl(control);
}

void SetKeyboardMenuControl(QWidget* control)
{
    if (!control)
        return;
    static KeyboardButtonFilter* filter = new KeyboardButtonFilter;
    // A Tab stop only: a click with the mouse leaves the focus where the user is typing.
    control->setFocusPolicy(Qt::TabFocus);
    control->removeEventFilter(filter);
    control->installEventFilter(filter);
}

QPoint ClickMenuPoint()
{
    if (const QWidget* control = clickedByKeyboard.data())
        return control->mapToGlobal(QPoint(0, control->height()));
    return QCursor::pos();
}

#include "platform/AccessibleRoles.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

namespace {

constexpr const char* kRoleProperty = "hvAccessibleRole";
constexpr const char* kSelectedProperty = "hvAccessibleSelected";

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
        // The same events a mouse click brings, so the control runs its own click path.
        QWidget* w = widget();
        const QPointF local(w->width() / 2.0, w->height() / 2.0);
        const QPointF global = w->mapToGlobal(local);
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &release);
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

/*
 * Connects rows of a binding table to live controls: a row names a form class, a control, the kind
 * of text and a string of the language file. Applying a form's rows finds the controls by object
 * name, prepares the string once for each row and writes it to every match. The reading functions
 * follow the same path backwards and return what a control shows now. SetBoundText and
 * BoundTextOfObject choose the property by the same cases, so a new kind of target has to be added
 * to both.
 */
#include "client/language/LanguageBindings.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "client/foundation/text/TextFormat.h"
#include "client/language/LangString.h"
#include "client/parts/FormFacts.h"

namespace {

// Counts nodes depth first over all levels, a parent before its children and collapsed nodes
// included. With A holding B and C, followed by a top-level D, index 2 is C and index 3 is D. An
// index past the end gives null.
QTreeWidgetItem* NodeAt(QTreeWidget* tree, int index)
{
    QTreeWidgetItemIterator it(tree);
    for (int i = 0; *it; ++it, ++i)
        if (i == index)
            return *it;
    return nullptr;
}

// Another window the form owns (a dialog made with the form as its parent) keeps its own controls;
// menus are windows too but belong to the form that built them.
bool IsOtherWindow(QObject* object)
{
    auto* w = qobject_cast<QWidget*>(object);
    return w && w->isWindow() && !qobject_cast<QMenu*>(w);
}

// Walks the children by hand because findChildren would also enter dialogs owned by the form,
// where an equal name may belong to another control. Layouts and other plain objects with the name
// are ignored, as they have no text to set.
void CollectNamed(QObject* parent, const QString& name, QList<QObject*>& found)
{
    for (QObject* child : parent->children()) {
        if (IsOtherWindow(child))
            continue;
        if (child->objectName() == name && (child->isWidgetType() || qobject_cast<QAction*>(child)))
            found.append(child);
        CollectNamed(child, name, found);
    }
}

void CollectLabelsOf(QObject* parent, const QString& editName, QList<QObject*>& found)
{
    for (QObject* child : parent->children()) {
        if (IsOtherWindow(child))
            continue;
        if (auto* label = qobject_cast<QLabel*>(child))
            if (label->buddy() && label->buddy()->objectName() == editName)
                found.append(label);
        CollectLabelsOf(child, editName, found);
    }
}

// A tree of our own item model shows its column titles through the model's header data.
bool SetColumnTitle(QWidget* w, int column, const QString& text)
{
    // Has to come first: a QTreeWidget is also a QAbstractItemView and would otherwise be handled
    // through its model.
    if (auto* t = qobject_cast<QTreeWidget*>(w)) {
        t->headerItem()->setText(column, text);
        return true;
    }
    if (auto* v = qobject_cast<QAbstractItemView*>(w))
        if (v->model() && column < v->model()->columnCount())
            return v->model()->setHeaderData(column, Qt::Horizontal, text);
    return false;
}

QString ColumnTitle(QWidget* w, int column)
{
    if (auto* t = qobject_cast<QTreeWidget*>(w))
        return column < t->columnCount() ? t->headerItem()->text(column) : QString();
    if (auto* v = qobject_cast<QAbstractItemView*>(w))
        if (v->model() && column < v->model()->columnCount())
            return v->model()->headerData(column, Qt::Horizontal).toString();
    return QString();
}

}  // namespace

// Fetches the row's string and fills in or strips the marks that its kind of target may carry.
QString LanguageBindingText(const sLanguageBinding& row)
{
    QString text = LangString(QString::fromLatin1(row.section), row.text);
    switch (row.target) {
    case LangTarget::ScaleItem: {
        const double current = CurrentScreenScale();
        // An unknown scale of zero or less counts as 1.0. The limits below are strict: 1.25 still
        // gives 100%, 1.5 gives 150%, 1.75 still gives 150%, and 2.0 gives 225%.
        const double scale = current > 0 ? current : 1.0;
        const QString automatic =
            scale > 1.75 ? QStringLiteral("225%") : scale > 1.25 ? QStringLiteral("150%") : QStringLiteral("100%");
        // The 7 below is the length of this mark and has to change with it. A translation without
        // the mark is shown as it stands.
        const int at = text.indexOf(QStringLiteral("%VALUE%"));
        if (at >= 0)
            text.replace(at, 7, automatic);
        break;
    }
    case LangTarget::Newlines:
        text = ExpandNewlineEscapes(text);
        break;
    case LangTarget::Unlock: {
        const int at = text.indexOf(QStringLiteral("[%SEC%]"));
        if (at >= 0)
            text.remove(at, 7);
        break;
    }
    default:
        break;
    }
    return text;
}

QList<QObject*> BoundTargetsOf(QWidget* form, const sLanguageBinding& row)
{
    QList<QObject*> found;
    if (!form)
        return found;
    // A row with no control name addresses the form itself. The pointer is read here, so it must
    // not be null.
    if (!*row.control) {
        found.append(form);
        return found;
    }
    const QString name = QString::fromLatin1(row.control);
    if (row.target == LangTarget::EditLabel) {
        // The label carries the edit's name with "_label", or names the edit as its buddy.
        CollectNamed(form, name + QStringLiteral("_label"), found);
        // Buddies are searched only when no label has the derived name, so a named label takes
        // precedence.
        if (found.isEmpty())
            CollectLabelsOf(form, name, found);
        return found;
    }
    CollectNamed(form, name, found);
    return found;
}

// Reads the property that SetBoundText writes for the same row. A target of the wrong type or an
// index past the end gives an empty string, which looks the same as a control whose text is empty.
QString BoundTextOfObject(QObject* target, const sLanguageBinding& row)
{
    if (auto* a = qobject_cast<QAction*>(target))
        return row.target == LangTarget::Hint ? a->toolTip() : a->text();
    auto* w = qobject_cast<QWidget*>(target);
    if (!w)
        return QString();
    switch (row.target) {
    case LangTarget::Window:
        return w->windowTitle();
    case LangTarget::Hint:
        return w->toolTip();
    case LangTarget::Description:
        return w->whatsThis();
    case LangTarget::TextHint:
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return e->placeholderText();
        return QString();
    case LangTarget::Item:
    case LangTarget::ScaleItem:
        if (auto* c = qobject_cast<QComboBox*>(w))
            return row.index < c->count() ? c->itemText(row.index) : QString();
        if (auto* l = qobject_cast<QListWidget*>(w))
            return row.index < l->count() ? l->item(row.index)->text() : QString();
        return QString();
    case LangTarget::Node:
        if (auto* t = qobject_cast<QTreeWidget*>(w))
            if (QTreeWidgetItem* node = NodeAt(t, row.index))
                return node->text(0);
        return QString();
    case LangTarget::Column:
        return ColumnTitle(w, row.index);
    // The remaining kinds mean the control's main text, and the property that holds it depends on
    // the widget's type.
    default:
        break;
    }
    if (auto* m = qobject_cast<QMenu*>(w))
        return m->title();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    // Pages and panels keep their caption as their window title.
    return w->windowTitle();
}

// The first match is enough to read back, since applying a row gives all its matches the same
// text.
QString BoundTextOf(QWidget* form, const sLanguageBinding& row)
{
    const QList<QObject*> targets = BoundTargetsOf(form, row);
    return targets.isEmpty() ? QString() : BoundTextOfObject(targets.first(), row);
}

namespace {

void SetBoundText(QObject* target, const sLanguageBinding& row, const QString& text)
{
    if (auto* a = qobject_cast<QAction*>(target)) {
        if (row.target == LangTarget::Hint)
            a->setToolTip(text);
        else
            a->setText(text);
        return;
    }
    auto* w = qobject_cast<QWidget*>(target);
    if (!w)
        return;
    switch (row.target) {
    case LangTarget::Window:
        w->setWindowTitle(text);
        return;
    case LangTarget::Hint:
        // With the hint "Send" followed by a second line, the button gets the accessible name
        // "Send". A button that has a text keeps its name unchanged.
        w->setToolTip(text);
        // A button that shows only a picture is named by its hint for assistive technology.
        if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->text().isEmpty())
            button->setAccessibleName(text.section(QLatin1Char('\n'), 0, 0));
        return;
    case LangTarget::Description:
        w->setWhatsThis(text);
        return;
    case LangTarget::TextHint:
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setPlaceholderText(text);
        return;
    case LangTarget::Item:
    case LangTarget::ScaleItem:
        // Replaced in place, so a combo box keeps its selection.
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            // A row for an entry the list does not have is dropped; nothing is added to make room
            // for it.
            if (row.index < c->count())
                c->setItemText(row.index, text);
        } else if (auto* l = qobject_cast<QListWidget*>(w)) {
            if (row.index < l->count())
                l->item(row.index)->setText(text);
        }
        return;
    case LangTarget::Node:
        if (auto* t = qobject_cast<QTreeWidget*>(w))
            if (QTreeWidgetItem* node = NodeAt(t, row.index))
                node->setText(0, text);
        return;
    case LangTarget::Column:
        SetColumnTitle(w, row.index, text);
        return;
    default:
        break;
    }
    if (auto* m = qobject_cast<QMenu*>(w))
        m->setTitle(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else
        w->setWindowTitle(text);
}

}  // namespace

// Applies the rows of one form class, in table order, so a later row wins over an earlier one for
// the same property. A non-null within limits the work to that object and what lies below it,
// which lets a part built later be labelled alone.
void ApplyLanguageBindings(QWidget* form, const char* formClass, const QObject* within)
{
    if (!form)
        return;
    // The walk starts at the target, so within itself counts as inside. For a null within this
    // would be false for every target, which is why the filter below is skipped then.
    auto inside = [within](const QObject* target) {
        for (const QObject* o = target; o; o = o->parent())
            if (o == within)
                return true;
        return false;
    };
    for (const sLanguageBinding& row : LanguageBindings()) {
        if (qstrcmp(row.form, formClass) != 0 || row.target == LangTarget::Own)
            continue;
        QList<QObject*> targets = BoundTargetsOf(form, row);
        if (within)
            targets.removeIf([&inside](const QObject* target) { return !inside(target); });
        if (targets.isEmpty())
            continue;
        const QString text = LanguageBindingText(row);
        for (QObject* target : targets)
            SetBoundText(target, row, text);
    }
}

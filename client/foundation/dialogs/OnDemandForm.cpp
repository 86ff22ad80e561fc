#include "client/foundation/dialogs/OnDemandForm.h"

#include <QByteArray>
#include <QWidget>

#include <cstring>

#include "client/parts/Links.h"

namespace {

struct Registry {
    QList<const FormHolderBase*> holders;
    // The globals whose windows were built since Begin, in building order.
    QList<const FormHolderBase*> made;
    bool available = false;
    void (*catchUp)(QWidget*, const char*) = nullptr;
};

// Globals register while static objects are built, in no fixed order: the registry is built on
// first use.
Registry& registry()
{
    static Registry r;
    return r;
}

}  // namespace

FormHolderBase::FormHolderBase(const char* className, Maker maker) : className(className), maker(maker)
{
    registry().holders.append(this);
}

FormHolderBase::~FormHolderBase()
{
    registry().holders.removeOne(this);
    registry().made.removeOne(this);
}

QWidget* FormHolderBase::Widget() const
{
    if (!widget)
        makeIfAvailable();
    return widget;
}

void FormHolderBase::makeIfAvailable() const
{
    Registry& r = registry();
    // A window's own constructor that reaches for its global finds it null, as it would before
    // the global is set; it must not build a second window.
    static QList<const FormHolderBase*> building;
    if (!r.available || building.contains(this))
        return;
    building.append(this);
    QWidget* form = maker();
    building.removeOne(this);
    widget = form;
    r.made.append(this);
    if (r.catchUp)
        r.catchUp(form, className);
}

void FormHolderBase::assign(QWidget* form) const
{
    widget = form;
    // A window a test put in place is the test's to destroy.
    registry().made.removeOne(this);
}

void FormsOnDemand::Begin(void (*catchUp)(QWidget*, const char*))
{
    Registry& r = registry();
    r.available = true;
    r.catchUp = catchUp;
}

bool FormsOnDemand::Available() { return registry().available; }

void FormsOnDemand::End()
{
    Registry& r = registry();
    r.available = false;
    r.catchUp = nullptr;
    while (!r.made.isEmpty()) {
        const FormHolderBase* holder = r.made.takeLast();
        QWidget* form = holder->widget;
        holder->widget = nullptr;
        delete form;
    }
}

QList<QWidget*> FormsOnDemand::Made()
{
    QList<QWidget*> out;
    for (const FormHolderBase* holder : registry().made)
        out.append(holder->widget);
    return out;
}

const QList<const FormHolderBase*>& FormsOnDemand::Holders() { return registry().holders; }

const FormHolderBase* FormsOnDemand::HolderOf(const char* className)
{
    for (const FormHolderBase* holder : registry().holders)
        if (std::strcmp(holder->className, className) == 0)
            return holder;
    return nullptr;
}

QWidget* MadeForMainForm(QWidget* (*make)(hvLinks* links)) { return make(hvLinks::OfMainForm()); }

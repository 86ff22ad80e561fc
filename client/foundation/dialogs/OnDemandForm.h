#pragma once
#include <QList>
#include <QWidget>

#include <cstddef>

// The global of one secondary window (fOptions, fAdminPanel, ...). The program declares every
// window at start-up but builds each only when something first uses it: most windows of a session
// are never opened, and building them all before the main window shows made the user wait for
// forms he does not look at. Once built, a window is kept until the program ends.
//
// What uses the window says so: `fOptions->...`, `*fOptions`, `fOptions.Get()` or handing the
// global on as a pointer build it first. What only asks whether it exists says that:
// `fOptions.Made()` (the window or null), `fOptions.IsVisible()`, `fOptions == widget`; asking
// never builds a window. The global is no truth value: `if (fOptions)` reads like a question but
// would build the window it asks about, so it does not compile, and each place says which it means.
//
// Until the program declares its windows (FormsOnDemand::Begin), the global is a plain pointer:
// null unless something assigned a window to it, as tests do with the windows they build.
class FormHolderBase {
public:
    FormHolderBase(const FormHolderBase&) = delete;
    FormHolderBase& operator=(const FormHolderBase&) = delete;

    // The class name of the window, as its meta-object gives it.
    const char* ClassName() const { return className; }
    // The window as a widget, built if the windows are available and it was not built yet.
    QWidget* Widget() const;
    // The window as a widget if it exists; never builds it.
    QWidget* MadeWidget() const { return widget; }
    // Whether the window is shown; a window never built is not, and asking does not build it.
    bool IsVisible() const { return widget && widget->isVisible(); }

protected:
    using Maker = QWidget* (*)();
    FormHolderBase(const char* className, Maker maker);
    ~FormHolderBase();
    // Builds the window when the program has declared its windows and it does not exist yet.
    void makeIfAvailable() const;
    void assign(QWidget* form) const;

    mutable QWidget* widget = nullptr;

private:
    friend class FormsOnDemand;
    const char* className;
    Maker maker;
};

template <class T>
class FormHolder : public FormHolderBase {
public:
    // Built where the window's class is complete (the window's own source), so users of the
    // global need only its header.
    FormHolder(const char* className) : FormHolderBase(className, &make) {}
    // A window that takes something at construction (its floor's links) is built by a maker of its
    // own, which says what it is given (FORM_GLOBAL_MADE).
    FormHolder(const char* className, Maker maker) : FormHolderBase(className, maker) {}

    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    // The window, built if the windows are available and it was not built yet; null otherwise.
    // Passing the global on where a pointer is expected does the same.
    T* Get() const { return get(); }
    operator T*() const { return get(); }
    // The window if it exists; never builds it.
    T* Made() const { return static_cast<T*>(widget); }
    // Whether the window exists is asked with Made(): a truth value of the global would read as
    // that question whatever it did.
    explicit operator bool() const = delete;

    // Tests put windows of their own in place, and take them away again.
    FormHolder& operator=(T* form)
    {
        assign(form);
        return *this;
    }

private:
    T* get() const
    {
        if (!widget)
            makeIfAvailable();
        return static_cast<T*>(widget);
    }
    static QWidget* make() { return new T(); }
};

// Comparing the global with a widget asks whether that widget is the window; a window never built
// is no widget, and asking does not build it. Each pointer kind has its own comparison (a pointer
// of the window's class too, as in `fOptions == this`): one that needed a conversion would tie
// with the comparison of plain pointers through the global's own conversion.
template <class T>
bool operator==(const FormHolder<T>& holder, const QWidget* widget)
{
    return holder.MadeWidget() == widget;
}
template <class T>
bool operator==(const FormHolder<T>& holder, QWidget* widget)
{
    return holder.MadeWidget() == widget;
}
template <class T>
bool operator==(const FormHolder<T>& holder, const T* form)
{
    return holder.Made() == form;
}
template <class T>
bool operator==(const FormHolder<T>& holder, T* form)
{
    return holder.Made() == form;
}
// And `fOptions == nullptr` asks whether the window was never built.
template <class T>
bool operator==(const FormHolder<T>& holder, std::nullptr_t)
{
    return holder.MadeWidget() == nullptr;
}

// Declares a window's global in its own source: FORM_GLOBAL(TfOptions, fOptions);
#define FORM_GLOBAL(cls, global) FormHolder<cls> global(#cls)
// The same for a window built with arguments: FORM_GLOBAL_MADE(TfVideo, fVideo, links) builds it
// as new TfVideo(links) when it is first used.
#define FORM_GLOBAL_MADE(cls, global, ...) \
    FormHolder<cls> global(#cls, []() -> QWidget* { return new cls(__VA_ARGS__); })
// A window of the program's main form: FORM_GLOBAL_OF_MAIN_FORM(TfVideo, fVideo) builds it as
// new TfVideo(links) with the main form's links (nullptr while there is none) when it is first
// used. The window is handed the links it works with; its source names neither the main form nor
// the accessors' header (client/parts/Links.h).
class hvLinks;
QWidget* MadeForMainForm(QWidget* (*make)(hvLinks* links));
#define FORM_GLOBAL_OF_MAIN_FORM(cls, global) \
    FormHolder<cls> global(#cls, []() -> QWidget* { \
        return MadeForMainForm([](hvLinks* links) -> QWidget* { return new cls(links); }); \
    })

// The program's windows as a whole: which exist, in the order they were built, and what happens
// to a window built after the others were set up.
class FormsOnDemand {
public:
    // From now on a use of a window's global builds it. `catchUp` runs on every window built
    // later, before the user of the global gets it: a window built late takes up what the start-up
    // steps gave the windows that existed then (texts of the language, skin, timers).
    static void Begin(void (*catchUp)(QWidget* form, const char* className));
    // Whether Begin has run and End has not.
    static bool Available();
    // Destroys the windows built since Begin, the last built first, and sets their globals to
    // null; a use of a global no longer builds anything.
    static void End();
    // The windows built since Begin, in the order they were built.
    static QList<QWidget*> Made();
    // Every window's global, whether its window exists or not, in no particular order.
    static const QList<const FormHolderBase*>& Holders();
    // The global of a window class, or null when no window of that name is declared.
    static const FormHolderBase* HolderOf(const char* className);
};

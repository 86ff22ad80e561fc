#include "platform/LazyLibrary.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>

namespace {

// Every symbol is bound now, so that a library that does not fit the others installed fails here,
// with the loader's words, and not in the middle of a call. Never unloaded.
void* openLibrary(const char* file) { return ::dlopen(file, RTLD_NOW | RTLD_LOCAL); }

}  // namespace

void* LazyLibrary::handle()
{
    std::call_once(once_, [this] { handle_.store(openLibrary(soname_)); });
    return handle_.load();
}

bool LazyLibrary::Available() { return handle() != nullptr; }

void* LazyLibrary::Function(const char* name)
{
    void* library = handle();
    void* function = library ? ::dlsym(library, name) : nullptr;
    if (!function) {
        const char* why = ::dlerror();
        std::fprintf(stderr, "Halvenor cannot go on: %s %s (%s)\n", soname_,
                     library ? "lacks a function it needs" : "could not be loaded", why ? why : name);
        std::abort();
    }
    return function;
}

void* OptionalLibrary::Exports::Symbol(const char* name) const { return ::dlsym(handle_, name); }

OptionalLibrary::OptionalLibrary(QString unavailable, Locate file, Bind bind)
    : unavailable_(std::move(unavailable)), file_(std::move(file)), bind_(std::move(bind))
{
}

bool OptionalLibrary::Load()
{
    std::lock_guard guard(lock_);
    if (tried_)
        return loaded_;
    tried_ = true;
    const QString file = testFile_ ? testFile_() : file_();
    QString why;
    if (void* handle = openLibrary(QFile::encodeName(file).constData())) {
        loaded_ = bind_(Exports(handle, file), why);
    } else {
        const char* said = ::dlerror();
        why = QString::fromLocal8Bit(said ? said : "cannot be loaded");
        // The loader names the file in nearly all it says; where it does not, the reader still
        // learns which file it was.
        if (!why.contains(file))
            why = file + QStringLiteral(": ") + why;
    }
    if (!loaded_) {
        error_ = unavailable_ + QStringLiteral(": ") + why;
        std::fprintf(stderr, "%s\n", error_.toLocal8Bit().constData());
    }
    return loaded_;
}

bool OptionalLibrary::Loaded()
{
    std::lock_guard guard(lock_);
    return loaded_;
}

QString OptionalLibrary::Error()
{
    std::lock_guard guard(lock_);
    return error_;
}

void OptionalLibrary::SetFileForTests(Locate file)
{
    std::lock_guard guard(lock_);
    testFile_ = std::move(file);
    tried_ = false;
    loaded_ = false;
    error_.clear();
}

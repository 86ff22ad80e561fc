#include "platform/LazyLibrary.h"

#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>

void* LazyLibrary::handle()
{
    std::call_once(once_, [this] { handle_.store(::dlopen(soname_, RTLD_NOW | RTLD_LOCAL)); });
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

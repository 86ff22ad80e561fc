#pragma once
#include <atomic>
#include <mutex>

// A system library that only some features use (the speech codec, the JPEG codec, the spelling
// checker, the X extensions of screen capture, remote control and idle time), loaded by its run-time name when one of its functions is first called rather than by
// the loader at every start: a start that uses none of them neither maps nor relocates it.
class LazyLibrary {
public:
    explicit constexpr LazyLibrary(const char* soname) : soname_(soname) {}
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // The library's function of that name. A library the system does not have, or a function it
    // lacks, ends the program with a message that names it (as the loader would have at the
    // start): the caller has no way on without it.
    void* Function(const char* name);
    // True when the library can be loaded (loading it if it was not).
    bool Available();
    const char* Soname() const { return soname_; }

private:
    void* handle();

    const char* soname_;
    std::once_flag once_;
    std::atomic<void*> handle_{nullptr};
};

// Calls through the named function of a LazyLibrary, looked up once per call site:
//   HV_LAZY(SpeexLibrary, speex_encoder_init)(mode)
// The function's own declaration (from the library's header) gives the type.
#define HV_LAZY(library, function)                                                                   \
    ([]() {                                                                                          \
        static const auto resolved = reinterpret_cast<decltype(&::function)>((library).Function(#function)); \
        return resolved;                                                                             \
    }())

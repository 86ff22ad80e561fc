#pragma once
#include <QString>

#include <atomic>
#include <functional>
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

// A library or module that some features can do without (the encryption library, the multimedia
// module), loaded the first time one of them asks, with what they need from it bound at once.
// Where LazyLibrary ends the program, this one fails softly: the features see no library, why is
// said once on the standard error and kept for the caller to show, and the library is not asked
// for again. Thread-safe. A library once loaded stays for the process (also one refused by the
// binding): what its code set up must not be pulled away under whoever still uses it.
class OptionalLibrary {
public:
    // The loaded library as the binding sees it.
    class Exports {
    public:
        // The export of that name; null when the library has none.
        void* Symbol(const char* name) const;
        // The file that was loaded, as it was asked for.
        const QString& File() const { return file_; }

    private:
        friend class OptionalLibrary;
        Exports(void* handle, QString file) : handle_(handle), file_(std::move(file)) {}
        void* handle_;
        QString file_;
    };
    // Takes what the features need from the library; false with why refuses the library whole.
    // Runs under the loader's lock, once for each load.
    using Bind = std::function<bool(const Exports& library, QString& why)>;
    // The file to load: a name for the system's loader to find, or a whole path.
    using Locate = std::function<QString()>;

    // unavailable says what the user misses without the library; it comes before why.
    OptionalLibrary(QString unavailable, Locate file, Bind bind);
    OptionalLibrary(const OptionalLibrary&) = delete;
    OptionalLibrary& operator=(const OptionalLibrary&) = delete;

    // Loads and binds the library on the first call; true when it is had.
    bool Load();
    // True when an earlier call loaded it; never loads.
    bool Loaded();
    // "<unavailable>: <why>" once loading failed; empty while loaded or never asked for.
    QString Error();
    // Tests: where the library is taken from instead (an empty function puts the program's own
    // place back). The next Load looks again; what was bound before stays valid.
    void SetFileForTests(Locate file);

private:
    const QString unavailable_;
    const Locate file_;
    const Bind bind_;
    std::mutex lock_;
    Locate testFile_;
    bool tried_ = false;
    bool loaded_ = false;
    QString error_;
};

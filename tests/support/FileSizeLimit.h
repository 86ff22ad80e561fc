#pragma once
// Makes files of this process larger than a given size fail to grow, as a full disk does, for
// the tests of writes that must fail cleanly.
#include <csignal>
#include <sys/resource.h>

// Until it goes out of scope, a write that would take a file past `bytes` fails (the signal such
// a write raises is ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old);
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit old {};
    void (*oldHandler)(int) = nullptr;
};

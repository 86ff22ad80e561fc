#pragma once
// Shared pieces of the two shim libraries.
#include <climits>
#include <cstdio>
#include <string>
#include <unistd.h>

#define SYSSHIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace sysshim {

// The target of /proc/<pid>/exe; empty when it cannot be read (no such process, no access).
inline std::string ExecutablePath(long long pid)
{
    if (pid <= 0)
        return std::string();
    char link[64];
    std::snprintf(link, sizeof(link), "/proc/%lld/exe", pid);
    char target[PATH_MAX];
    const ssize_t n = readlink(link, target, sizeof(target) - 1);
    if (n <= 0)
        return std::string();
    return std::string(target, size_t(n));
}

// UTF-8 to UTF-16 into the caller's buffer with a terminating zero. Returns the characters written
// without the zero, or -1 when they do not fit.
inline int CopyUtf16(const std::string& utf8, char16_t* buffer, int size)
{
    if (!buffer || size <= 0)
        return -1;
    int out = 0;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t cp;
        int len;
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c >> 5) == 0x6) { cp = c & 0x1F; len = 2; }
        else if ((c >> 4) == 0xE) { cp = c & 0x0F; len = 3; }
        else if ((c >> 3) == 0x1E) { cp = c & 0x07; len = 4; }
        else { cp = 0xFFFD; len = 1; }
        if (i + size_t(len) > utf8.size()) { cp = 0xFFFD; len = 1; }
        for (int k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(utf8[i + size_t(k)]);
            if ((cc >> 6) != 0x2) { cp = 0xFFFD; len = 1; break; }
            cp = (cp << 6) | (cc & 0x3F);
        }
        i += size_t(len);
        const int units = cp >= 0x10000 ? 2 : 1;
        if (out + units >= size)
            return -1;
        if (units == 2) {
            cp -= 0x10000;
            buffer[out++] = char16_t(0xD800 + (cp >> 10));
            buffer[out++] = char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            buffer[out++] = char16_t(cp);
        }
    }
    buffer[out] = 0;
    return out;
}

}  // namespace sysshim

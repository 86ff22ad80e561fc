// The shim for older desktops: a process's executable name without its folder.
#include "sysshim_common.h"

// Process id, UTF-16 buffer, its size in characters -> characters written (without the zero);
// 0 when the process cannot be read. A name longer than the buffer is cut to fit.
SYSSHIM_EXPORT int _GetMBN(long long pid, char16_t* buffer, int size)
{
    std::string path = sysshim::ExecutablePath(pid);
    if (path.empty() || !buffer || size <= 0)
        return 0;
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Cut to what the buffer holds, one whole character at a time from the end: its continuation
    // bytes, then its first byte, never a byte of the character before it.
    while (!name.empty() && sysshim::CopyUtf16(name, buffer, size) < 0) {
        while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80)
            name.pop_back();
        if (!name.empty())
            name.pop_back();
    }
    const int n = name.empty() ? 0 : sysshim::CopyUtf16(name, buffer, size);
    return n > 0 ? n : 0;
}

// No theme query on older desktops.
SYSSHIM_EXPORT int _GetThemed()
{
    return 0;
}

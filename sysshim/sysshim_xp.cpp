// The shim for current desktops: a process's full executable path.
#include "sysshim_common.h"

// Process id, UTF-16 buffer, its size in characters -> characters written (without the zero);
// 0 when the process cannot be read or the path does not fit.
SYSSHIM_EXPORT int _GetMBN(long long pid, char16_t* buffer, int size)
{
    const int n = sysshim::CopyUtf16(sysshim::ExecutablePath(pid), buffer, size);
    return n > 0 ? n : 0;
}

// Visual styles are always in effect on the desktops this runs on.
SYSSHIM_EXPORT int _GetThemmed()
{
    return 1;
}

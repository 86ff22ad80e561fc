#pragma once
#include <cstddef>

// Whether two secrets of n bytes each are equal, in a time that does not tell where they differ:
// every byte is read, and the bytes are read through volatile so that the compiler does not stop
// at the first difference.
inline bool SecretsEqual(const void* a, const void* b, std::size_t n)
{
    const auto* x = static_cast<const volatile unsigned char*>(a);
    const auto* y = static_cast<const volatile unsigned char*>(b);
    unsigned char difference = 0;
    for (std::size_t i = 0; i < n; ++i)
        difference |= static_cast<unsigned char>(x[i] ^ y[i]);
    return difference == 0;
}

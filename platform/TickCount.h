#pragma once
#include <cstdint>
#include <functional>

// The system tick counter: milliseconds from the monotonic clock as a 32-bit value that wraps
// after about 49.7 days. It starts well above zero, so that a stored tick of 0 can keep meaning
// "never". Code that compares ticks takes unsigned 32-bit differences.
uint32_t GetTickCount();

// Replaces the clock behind GetTickCount (tests drive time by hand); an empty function puts the
// monotonic clock back.
void SetTickCountSource(std::function<uint32_t()> source);

#pragma once
#include <functional>

// Work to do after the last benchmark and before the benchmark main's QApplication ends: a
// fixture holding widgets must go while the application still exists.
void RunBeforeApplicationEnds(std::function<void()> work);

// The sanitizer build only checks that the benchmarks still run: it gets a twentieth of the work.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kBenchScale = 20;
#else
inline constexpr int kBenchScale = 1;
#endif

// The repetitions a benchmark asks for to measure; the sanitizer build runs each once, briefly.
constexpr int MeasuringIterations(int iterations) { return kBenchScale > 1 ? 1 : iterations; }
constexpr double MeasuringMinTime(double seconds) { return kBenchScale > 1 ? 0.001 : seconds; }

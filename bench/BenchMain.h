#pragma once
#include <functional>

// Work to do after the last benchmark and before the benchmark main's QApplication ends: a
// fixture holding widgets must go while the application still exists.
void RunBeforeApplicationEnds(std::function<void()> work);

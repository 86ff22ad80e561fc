#pragma once
// Holds the tick count still for as long as it lives; the test moves it on by hand. The
// notification windows tell a click from the window system's echoes of it by the tick count, so
// a test that holds it still sees the same result however slowly a loaded machine delivers them.
#include <cstdint>

#include "platform/TickCount.h"

struct StillTicks {
    uint32_t now = 5000000;
    StillTicks() { SetTickCountSource([this] { return now; }); }
    ~StillTicks() { SetTickCountSource({}); }
    StillTicks(const StillTicks&) = delete;
    StillTicks& operator=(const StillTicks&) = delete;
};

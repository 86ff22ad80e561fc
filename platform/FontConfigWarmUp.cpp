#include "platform/FontConfigWarmUp.h"

#include "platform/ProcessorInfo.h"

#include <fontconfig/fontconfig.h>

#include <mutex>
#include <thread>

namespace {

std::mutex warmUpMutex;
// Joined by its destructor at the latest, should a start end before the font list joins it.
std::jthread warmUp;
bool started = false;

}  // namespace

void StartFontConfigWarmUp()
{
    const std::lock_guard lock(warmUpMutex);
    if (started)
        return;
    started = true;
    // On one processor the thread would only take turns with the start for the same processor
    // (and cost its own setting up): the toolkit then reads the configuration when it first needs it.
    if (ProcessorCount() < 2)
        return;
    warmUp = std::jthread([] { FcInit(); });
}

void FinishFontConfigWarmUp()
{
    const std::lock_guard lock(warmUpMutex);
    if (warmUp.joinable())
        warmUp.join();
}

bool FontConfigWarmUpPending()
{
    const std::lock_guard lock(warmUpMutex);
    return warmUp.joinable();
}

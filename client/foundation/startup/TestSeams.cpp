#include "client/foundation/startup/TestSeams.h"

#include <utility>

namespace testseams {

namespace {
StartupStageSeam& stageSeam()
{
    static StartupStageSeam seam;
    return seam;
}
}  // namespace

void SetStartupStageSeam(StartupStageSeam seam) { stageSeam() = std::move(seam); }

void EnterStartupStageSeam(int stage)
{
    if (stageSeam())
        stageSeam()(stage);
}

}  // namespace testseams

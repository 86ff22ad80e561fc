/*
 * Keeps three process-wide replaceable functions, each in a function-local static that its setter
 * overwrites and its reader tests before calling.
 */
#include "client/parts/TestSeams.h"

#include <QDate>

#include <utility>

namespace testseams {

namespace {
StartupStageSeam& stageSeam()
{
    // Built on first use, so a setter called while globals are still being constructed finds it
    // ready.
    static StartupStageSeam seam;
    return seam;
}
}  // namespace

void SetStartupStageSeam(StartupStageSeam seam) { stageSeam() = std::move(seam); }

void EnterStartupStageSeam(int stage)
{
    // Calling an empty std::function would throw std::bad_function_call; an exception from the
    // seam itself passes on to the caller.
    if (stageSeam())
        stageSeam()(stage);
}

namespace {
ModuleStepSeam& moduleSeam()
{
    static ModuleStepSeam seam;
    return seam;
}
}  // namespace

void SetModuleStepSeam(ModuleStepSeam seam) { moduleSeam() = std::move(seam); }

void EnterModuleStepSeam(ErrorModule module, int code)
{
    if (moduleSeam())
        moduleSeam()(module, code);
}

namespace {
DayNumberSource& daySource()
{
    static DayNumberSource source;
    return source;
}
}  // namespace

void SetDayNumberSource(DayNumberSource source) { daySource() = std::move(source); }

int CurrentDayNumber()
{
    if (daySource())
        return daySource()();
    // Counts from day 0 in local time: 1970-01-01 gives 25569.
    return int(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
}

}  // namespace testseams

#include "client/parts/MainForm.h"

namespace {
// Constant-initialised: the accessors may run before any dynamic initialiser of the program.
constinit hvMainFormSource mainFormSource;
}  // namespace

void SetMainFormSource(hvMainFormSource source) { mainFormSource = source; }

QMainWindow* MainFormWindow() { return mainFormSource.window ? mainFormSource.window() : nullptr; }
hvLinks* MainFormPartLinks() { return mainFormSource.links ? mainFormSource.links() : nullptr; }
hvLinks& MainFormLinks() { return *MainFormPartLinks(); }

#include "client/parts/MainForm.h"

#include "client/parts/PartLinks.h"

const hvPartSet* hvPartLinks::Making = nullptr;

namespace {
// Constant-initialised: the accessors may run before any dynamic initialiser of the program.
constinit hvMainFormSource mainFormSource;
}  // namespace

void SetMainFormSource(hvMainFormSource source) { mainFormSource = source; }

QMainWindow* MainFormWindow() { return mainFormSource.window ? mainFormSource.window() : nullptr; }
hvPartLinks* MainFormPartLinks() { return mainFormSource.links ? mainFormSource.links() : nullptr; }
hvPartLinks& MainFormLinks() { return *MainFormPartLinks(); }

#pragma once
// What every scripted client shares: its steps, its log-in through the start-up dialogs as a
// person would make it, and its end.
#include <QString>

#include <functional>

class QTimer;

namespace e2e {

// The server's address and the user this client logs in as, set by the program's main.
extern QString server;
extern QString me;
// The program's exit code: 0 until a step fails.
extern int exitCode;

// Waits until done() holds; a step not done in time fails the script, and after a failure no
// further step runs.
bool step(const char* name, const std::function<bool()>& done, int timeoutMs = 60000);
// Fails the script at a point that is not a wait (the first failure is the one reported).
void fail(const char* what);
// Ends the program as the user's exit command does, with the script's exit code.
void quitProgram();
// Called by a repeating timer: answers the first-start and log-in dialogs, and once the user is
// logged in and no modal window is open, stops the timer and runs the script.
void pilot(QTimer* timer, const std::function<void()>& script);
// Runs the client as the shipped program runs, with the given profile folder: message boxes are
// answered OK (Yes where asked) and written out, so a refusal is seen in the log; the script runs
// once the user is logged in; a script still running after guardMs is ended as failed (a script
// that hangs is ended from outside by the test; this is the last guard). Returns the exit code.
int runScripted(const QString& profile, qint64 startedAtMs, const std::function<void()>& script, int guardMs);

}  // namespace e2e

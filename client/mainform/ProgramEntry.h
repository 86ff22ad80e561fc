#pragma once
#include <QStringList>

// The program entry: creates the main form and runs its start-up, creates the other forms in
// their fixed order, runs the post-start steps unless start-up failed, runs the message loop and
// takes everything down again. Returns the process exit code.
//
// HALVENOR_QUIT_AFTER_START=1 (for tests and the start-up benchmark): once the first window has
// painted (at once when the program starts hidden or minimised), prints "startup-ms=<ms since main
// began> rss-kb=<resident size> window=shown|hidden" on standard output and quits the way the tray
// menu's exit item does (closing a start-up dialog or box that is open at that moment); at the very
// end it prints "ended failed=0|1" (start-up failed or not). HALVENOR_QUIT_AFTER_START=login waits
// further for the log-in and prints "login-ms=... rss-kb=... window=..." a second after the server
// accepted it, then quits the same way.
int RunClientProgram(const QStringList& processParameters, qint64 startedAtMs);

// The steps after all forms exist; public for tests.
void RunPostStartSteps();

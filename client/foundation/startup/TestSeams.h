#pragma once
#include <functional>

// The client's test seams, all of them. Tests observe the program through what it really does:
// packets at the test peer, files, widgets, the system line store (ChatPart::SystemLineStore),
// state members such as StartupStage or Application.Terminated(). Only these few points stand in
// for what a test cannot reach otherwise, and each is used the same way everywhere:
//
//  - Packets the client sends when no server runs: ConnectionPart::PacketCapture.
//  - Message boxes: SetMessageBoxHook (client/foundation/dialogs/MessageBox.h) answers them.
//  - The end of the program: every part asks through Application.Terminate(); tests read
//    Application.Terminated() and reset it with Application.ResetForTest().
//  - The clock: SetTickCountSource (platform/TickCount.h); the date: SetDayNumberSource below.
//  - Effects outside the process (opening a document, playing a sound): the hooks of
//    desktopopen and soundplayback (client/shell/) take the request instead.
//  - A fault inside a start-up stage: SetStartupStageSeam below.
//
// A new seam is added here, not as a hook member of a part.
namespace testseams {

// Runs on entering each numbered start-up stage, with the stage number; an exception it throws
// fails the start-up in that stage exactly as a fault of the stage itself would. Empty: nothing.
using StartupStageSeam = std::function<void(int stage)>;
void SetStartupStageSeam(StartupStageSeam seam);
void EnterStartupStageSeam(int stage);

// Today's day number (days since 1899-12-30) as the update checker's schedule reads it; a test
// sets its own source. Empty: the real date.
using DayNumberSource = std::function<int()>;
void SetDayNumberSource(DayNumberSource source);
int CurrentDayNumber();

}  // namespace testseams

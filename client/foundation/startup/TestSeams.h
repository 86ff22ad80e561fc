#pragma once
#include <functional>

// The client's test seams, all of them. Tests observe the program through what it really does:
// packets at the test peer, files, widgets, the system line store (ChatPart::SystemLineStore, which
// the program itself reads to fold repeated module errors), state members such as StartupStage or
// Application.Terminated(). Only the points below stand in for what a test cannot reach
// otherwise; each is empty (or unset) in the running program, which then does the real thing.
//
// What the program sends or ends:
//  - Packets the client sends when no server runs: ConnectionPart::PacketCapture.
//  - A command handler that fails: ReplaceServerCommandHandler (client/protocol/ServerCommandTable.h).
//  - The end of the program: every part asks through Application.Terminate(); tests read
//    Application.Terminated() and reset it with Application.ResetForTest().
//  - A fault inside a start-up stage: SetStartupStageSeam below.
//  - A fault inside a step of a form that reports its own faults by module number (the composer
//    starting a message, building its emoticon panel): SetModuleStepSeam below.
// The clocks:
//  - Tick counts: SetTickCountSource (platform/TickCount.h).
//  - The day of the update checks' schedule: SetDayNumberSource below.
//  - Date-times of the history and cache files: SetVclClock (client/chat/files/VclTime.h).
// Dialogs and effects outside the process (the seam answers instead of the dialog or the desktop):
//  - Message boxes: SetMessageBoxHook (client/foundation/dialogs/MessageBox.h).
//  - File, folder and font dialogs: TfOptions::ChooseFolder and ChooseFont, ChatPart::RtfFileChooser
//    and ChatFontChooser, ShellSkinPart::PictureFileChooser, the file argument of
//    TfUserInfo::nSavePictureAsClick; chooserfolder::Reset forgets the remembered folder.
//  - Opening a document, playing a sound: desktopopen::SetHook and soundplayback::SetHook
//    (client/shell/).
// Facts of the desktop a test cannot set:
//  - The machine's identifiers: a MachineFacts subclass (platform/MachineFacts.h).
//  - Free space of the history volume: hvClientLogs::FreeSpaceQuery.
//  - The cursor during a tab drag: ChatPart::DragCursorOverride; whether the main window is in the
//    foreground: ShellMenuPart::ForegroundOverride.
//  - Today, the random update-check day, the screen scale and the version the settings load
//    sees: MainSettingsEnvironment (client/shell/MainSettings.h).
//  - The program folder: HALVENOR_PROGRAM_FOLDER; quitting once the first window is up:
//    HALVENOR_QUIT_AFTER_START (client/foundation/startup/).
//
// A new seam is added to this list, in one of the forms above.
namespace testseams {

// Runs on entering each numbered start-up stage, with the stage number; an exception it throws
// fails the start-up in that stage exactly as a fault of the stage itself would. Empty: nothing.
using StartupStageSeam = std::function<void(int stage)>;
void SetStartupStageSeam(StartupStageSeam seam);
void EnterStartupStageSeam(int stage);

// Runs on entering a step that reports its faults as "Error in module" lines, with that module
// and code; an exception it throws is a fault of the step itself. Empty: nothing.
using ModuleStepSeam = std::function<void(int module, int code)>;
void SetModuleStepSeam(ModuleStepSeam seam);
void EnterModuleStepSeam(int module, int code);

// Today's day number (days since 1899-12-30) as the update checker's schedule reads it; a test
// sets its own source. Empty: the real date.
using DayNumberSource = std::function<int()>;
void SetDayNumberSource(DayNumberSource source);
int CurrentDayNumber();

}  // namespace testseams

#pragma once
#include "client/parts/ErrorModule.h"

#include <functional>

// The client's test seams, all of them. Tests observe the program through what it really does:
// packets at the test peer, files, widgets, the entries the conversations tell their listeners
// (the chat views' program lines among them), state members such as StartupStage or
// Application.Terminated(). Only the points below stand in for what a test cannot reach
// otherwise.
//
// Their one form: a Set... function taking a std::function, declared beside the code it stands in
// for (new ones in namespace testseams). It holds for the whole process; while it is empty, as it
// always is in the running program, the program does the real thing. A test that sets one clears
// it again in its tear-down.
//
// What the program sends or ends:
//  - A command handler that fails: ReplaceServerCommandHandler (client/mainform/ServerCommandTable.h).
//  - A fault inside a start-up stage: testseams::SetStartupStageSeam below.
//  - The end of the program: every part asks through Application.Terminate(); tests read
//    Application.Terminated() and reset it with Application.ResetForTest().
//  - A fault inside a step of a form that reports its own faults by module number (the composer
//    starting a message, building its emoticon panel; the session's start, the main window's
//    activation and a switch of chat windows giving the chat input the focus):
//    testseams::SetModuleStepSeam below.
// The clocks:
//  - Tick counts: SetTickCountSource (platform/TickCount.h).
//  - Date-times of the history and cache files: SetVclClock (client/chat/files/VclTime.h).
//  - The day of the update checks' schedule: testseams::SetDayNumberSource below.
// Dialogs and effects outside the process (the seam answers instead of the dialog or the desktop):
//  - Message boxes: SetMessageBoxHook (client/foundation/dialogs/MessageBox.h).
//  - File, folder and font choosers: testseams::SetFileChooserSeam and SetFontChooserSeam
//    (client/foundation/dialogs/Choosers.h); chooserfolder::Reset forgets the remembered folder.
//    A dialog that stays open on a refused file (ChooseFittingFileToOpen: the chat's file button,
//    the composer's and the board editor's attach buttons) asks the seam again after each
//    refusal; tests answer such a sequence with ChooserAnswers (tests/support/), which cancels
//    once its answers run out. Two dialogs are shown directly, because their tests drive the real
//    dialog to check its filter: the chat's picture save (client/chat/ChatViewCommands.cpp) and the
//    profile photo (client/accounts/TfSetupProfiles.cpp).
//  - Opening a document, playing a sound: desktopopen::SetHook and soundplayback::SetHook
//    (client/shell/).
// Facts of the desktop a test cannot set:
//  - The cursor during a tab drag: testseams::SetDragCursorSeam (client/chat/ChatPart.h); whether the
//    main window is in the foreground: testseams::SetForegroundSeam (client/mainform/ShellMenuPart.h).
//  - Free space of the history volume: testseams::SetFreeSpaceSeam (client/chat/files/hvClientLogs.h).
//  - The user id of a program-channel peer: SetPeerUidSourceForTest (platform/ProgramChannel.h).
//  - A window's taskbar button flashing for attention (a ringing call's peer window):
//    testseams::SetTaskbarFlashSeam (platform/TaskbarFlash.h).
//  - The desktop's notification service that a ringing call's notification goes to:
//    testseams::SetCallNotificationBusSeam (client/media/TfVideo.h) gives a bus of the test's own,
//    where FakeNotifications (tests/notify/) serves it.
//  - The desktop's screen-saver inhibit service: the main form's KeepAwake.SetBusAddress
//    (platform/ScreenSaverInhibit.h) points it at a bus of the test's own (FakeScreenSaver,
//    tests/support/), where the test serves the service itself. The desktop's file manager the
//    same way: showinfolder::SetBusAddress (platform/ShowInFolder.h), served by
//    FakeScreenSaver::ServeFileManager.
//  - A camera's own controls on its device node (the test cameras have none):
//    testseams::SetCameraControlsSeam (platform/CameraControls.h).
//  - Where the multimedia module is looked for: testseams::SetMultimediaModuleSeam
//    (platform/MultimediaModule.h), so that tests see it missing or broken; the file name of the
//    encryption library: testseams::SetLibCryptoSeam (platform/LibCrypto.h).
//  - Whether the kernel resolves names below a folder in one step (openat2), so that tests run the
//    walk older kernels get too: testseams::SetBeneathResolutionSeam (platform/ConfinedFolder.h).
//
// Five stand-ins take another form, because they are not one point but a whole set of facts, a
// whole connection or a device:
//  - Packets the client sends when no server runs: ConnectionPart::PacketCapture, a member, since
//    each main form has its own connection.
//  - The machine's identifiers: a MachineFacts subclass (platform/MachineFacts.h).
//  - Today, the random update-check day, the screen scale and the version the settings load sees:
//    the MainSettingsEnvironment it is given (client/shell/MainSettings.h).
//  - The user's idle time and the foreground window's process: a UserActivitySource put in place
//    with SetUserActivitySource (platform/UserActivity.h); nullptr puts the desktop's back.
//  - The sound devices of the one playback object a process has: its SetBackend
//    (platform/DirectSoundOut.h), which takes the test tone's backend (AudioBackend::Test or
//    TestNoDevice) in a process that began with the real devices; a test puts
//    DefaultAudioBackend() back.
// And five environment variables, for runs of the whole program:
//  - The program folder: HALVENOR_PROGRAM_FOLDER; quitting once the first window has painted, or
//    a second after the log-in: HALVENOR_QUIT_AFTER_START=1 or =login (client/mainform/).
//  - The generated test tone in place of the sound devices: HALVENOR_AUDIO=test, or no device at
//    all: HALVENOR_AUDIO=test-nodevice (platform/AudioDevices.cpp).
//  - Generated test cameras in place of the real ones: HALVENOR_CAMERA=test (one camera),
//    test-two (two) or test-nodevice (none) (platform/Camera.cpp).
//  - The system's 8-bit code page in place of the one the locale gives: HALVENOR_ANSI_CODEPAGE,
//    an iconv name such as windows-1251 (platform/AnsiCodePage.h).
// The image viewer, a program of its own, has one: SetViewerMessageHook (imageviewer/ViewerMessages.h).
//
// A new seam is added to this list, in the form above.
namespace testseams {

// Runs on entering each numbered start-up stage, with the stage number; an exception it throws
// fails the start-up in that stage exactly as a fault of the stage itself would. Empty: nothing.
using StartupStageSeam = std::function<void(int stage)>;
void SetStartupStageSeam(StartupStageSeam seam);
void EnterStartupStageSeam(int stage);

// Runs on entering a step that reports its faults as "Error in module" lines, with that module
// and code; an exception it throws is a fault of the step itself. Empty: nothing.
using ModuleStepSeam = std::function<void(ErrorModule module, int code)>;
void SetModuleStepSeam(ModuleStepSeam seam);
void EnterModuleStepSeam(ErrorModule module, int code);

// Today's day number (days since 1899-12-30) as the update checker's schedule reads it; a test
// sets its own source. Empty: the real date.
using DayNumberSource = std::function<int()>;
void SetDayNumberSource(DayNumberSource source);
int CurrentDayNumber();

}  // namespace testseams

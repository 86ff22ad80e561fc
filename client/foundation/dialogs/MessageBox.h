#pragma once
#include <QString>

#include <functional>

// Every simple message and question of the client goes through ShowMessageBox, with a small fixed
// set of icons and buttons; the caption is always the program's name.

// Icon codes.
constexpr int mbIconNone = 0;
constexpr int mbIconWarning = 1;
constexpr int mbIconError = 2;
constexpr int mbIconInformation = 3;
// Button sets.
constexpr int mbButtonsOK = 0;
constexpr int mbButtonsYesNo = 1;
constexpr int mbButtonsOKCancel = 2;
constexpr int mbButtonsYesNoCancel = 3;
// Results.
constexpr int mbResultOK = 1;
constexpr int mbResultCancel = 2;
constexpr int mbResultYes = 6;
constexpr int mbResultNo = 7;

// Shows the box modally and returns the result code of the button pressed.
int ShowMessageBox(const QString& text, int icon, int buttons);
// The same, with the button that Return presses given as its result code (mbResultNo for a
// question whose Yes must not be taken by a key pressed in passing); 0 leaves the box's own.
int ShowMessageBoxWithDefault(const QString& text, int icon, int buttons, int defaultResult);
// The program's name, the caption of every box.
QString GetProgramTitle();
// Whether the themed box (the main instruction style) is used; the desktop styles Qt draws are
// always themed.
bool IsThemedVista();
// The themed box: with no icon the text is the large main instruction, else it is the body.
int ShowTaskDialogBox(const QString& text, int icon, int buttons);
// The plain box: the text is the body, any other icon or button code falls back to none and OK.
int ShowClassicMessageBox(const QString& text, int icon, int buttons);

// Everything the last box showed, for tests.
struct sShownMessageBox {
    QString caption;
    QString text;
    int icon = 0;
    int buttons = 0;
    // The result of the button Return presses, or 0 for the box's own default.
    int defaultResult = 0;
};
// Tests answer boxes without showing them: while a hook is set, every box is handed to it (with
// its caption filled in) and its return value is the result.
using MessageBoxHookFn = std::function<int(const sShownMessageBox& box)>;
void SetMessageBoxHook(MessageBoxHookFn hook);

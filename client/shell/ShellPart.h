#pragma once
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/ShellWindowPart.h"

// The main form's members for the main window shell and the settings.
class ShellPart : public ShellWindowPart, public ShellSettingsPart {
protected:
    ShellPart() = default;
    ~ShellPart() = default;
};

#pragma once
#include "client/mainform/ShellMenuPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/ShellSkinPart.h"
#include "client/shell/ShellSoundPart.h"
#include "client/shell/ShellTrayPart.h"
#include "client/mainform/ShellWindowPart.h"

// The main form's members for the main window shell, the settings and the skins.
class ShellPart : public ShellWindowPart, public ShellSettingsPart, public ShellSkinPart, public ShellTrayPart, public ShellSoundPart, public ShellMenuPart {
public:
    ShellPart() = default;
    ~ShellPart() = default;
};

#pragma once

#include "client/protocol/ProtocolFloorLinks.h"

class ShellSettingsPart;
class ShellSkinPart;
class ShellTrayPart;
class ShellSoundPart;

// The links of a part on the shell floor: those of the floors below and shellSettingsPart(),
// shellSkinPart(), shellTrayPart(), shellSoundPart().
class hvShellFloorLinks : public hvLinksTier<hvShellFloorLinks, hvProtocolFloorLinks> {
public:
    ShellSettingsPart& shellSettingsPart() const { return *partSet().shellSettings; }
    ShellSkinPart& shellSkinPart() const { return *partSet().shellSkin; }
    ShellTrayPart& shellTrayPart() const { return *partSet().shellTray; }
    ShellSoundPart& shellSoundPart() const { return *partSet().shellSound; }

protected:
    using hvLinksTier::hvLinksTier;
};


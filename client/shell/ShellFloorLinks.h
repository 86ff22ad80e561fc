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

// This floor's parts of the program's main form (only while it exists), for code that nothing
// hands links to.
inline ShellSettingsPart& shellSettingsPart() { return hvShellFloorLinks::Of(MainFormLinks()).shellSettingsPart(); }
inline ShellSkinPart& shellSkinPart() { return hvShellFloorLinks::Of(MainFormLinks()).shellSkinPart(); }
inline ShellTrayPart& shellTrayPart() { return hvShellFloorLinks::Of(MainFormLinks()).shellTrayPart(); }
inline ShellSoundPart& shellSoundPart() { return hvShellFloorLinks::Of(MainFormLinks()).shellSoundPart(); }

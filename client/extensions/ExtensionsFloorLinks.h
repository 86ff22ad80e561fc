#pragma once

#include "client/chat/ChatFloorLinks.h"

class ExtensionsPart;

// The links of a part on the extensions floor: those of the floors below and extensionsPart().
class hvExtensionsFloorLinks : public hvLinksTier<hvExtensionsFloorLinks, hvChatFloorLinks> {
public:
    ExtensionsPart& extensionsPart() const { return *partSet().extensions; }

protected:
    using hvLinksTier::hvLinksTier;
};

// This floor's parts of the program's main form (only while it exists), for code that nothing
// hands links to.
inline ExtensionsPart& extensionsPart() { return hvExtensionsFloorLinks::Of(MainFormLinks()).extensionsPart(); }

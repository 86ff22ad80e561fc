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


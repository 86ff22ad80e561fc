#pragma once

#include "client/extensions/ExtensionsFloorLinks.h"

class MessagesPart;

// The links of a part on the messages floor: those of the floors below and messagesPart().
class hvMessagesFloorLinks : public hvLinksTier<hvMessagesFloorLinks, hvExtensionsFloorLinks> {
public:
    MessagesPart& messagesPart() const { return *partSet().messages; }

protected:
    using hvLinksTier::hvLinksTier;
};


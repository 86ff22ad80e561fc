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

// This floor's parts of the program's main form (only while it exists), for code that nothing
// hands links to.
inline MessagesPart& messagesPart() { return hvMessagesFloorLinks::Of(MainFormLinks()).messagesPart(); }

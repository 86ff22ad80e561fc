#pragma once

#include "client/language/LanguageFloorLinks.h"

class ConnectionPart;
class SessionPart;

// The links of a part on the protocol floor: those of the floors below and connectionPart(),
// sessionPart().
class hvProtocolFloorLinks : public hvLinksTier<hvProtocolFloorLinks, hvLanguageFloorLinks> {
public:
    ConnectionPart& connectionPart() const { return *partSet().connection; }
    SessionPart& sessionPart() const { return *partSet().session; }

protected:
    using hvLinksTier::hvLinksTier;
};


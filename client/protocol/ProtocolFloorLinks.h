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

// This floor's parts of the program's main form (only while it exists), for code that nothing
// hands links to.
inline ConnectionPart& connectionPart() { return hvProtocolFloorLinks::Of(MainFormLinks()).connectionPart(); }
inline SessionPart& sessionPart() { return hvProtocolFloorLinks::Of(MainFormLinks()).sessionPart(); }

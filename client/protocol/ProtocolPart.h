#pragma once
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/SessionPart.h"

// The main form's members for the server connection and protocol. The login is a part of its
// own (client/accounts/LoginPart.h): its handlers open the accounts' windows, which sit above
// this folder.
class ProtocolPart : public ConnectionPart, public SessionPart {
public:
    ProtocolPart() = default;
    ~ProtocolPart() = default;
};

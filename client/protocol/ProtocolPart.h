#pragma once
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/LoginPart.h"
#include "client/protocol/SessionPart.h"

// The main form's members for the server connection and protocol.
class ProtocolPart : public ConnectionPart, public SessionPart, public LoginPart {
public:
    ProtocolPart() = default;
    ~ProtocolPart() = default;
};

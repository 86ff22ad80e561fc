#pragma once

#include "client/messages/MessagesFloorLinks.h"

class MediaPart;

// The links of a part on the media floor: those of the floors below and mediaPart().
class hvMediaFloorLinks : public hvLinksTier<hvMediaFloorLinks, hvMessagesFloorLinks> {
public:
    MediaPart& mediaPart() const { return *partSet().media; }

protected:
    using hvLinksTier::hvLinksTier;
};


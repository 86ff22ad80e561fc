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

// This floor's parts of the program's main form (only while it exists), for code that nothing
// hands links to.
inline MediaPart& mediaPart() { return hvMediaFloorLinks::Of(MainFormLinks()).mediaPart(); }

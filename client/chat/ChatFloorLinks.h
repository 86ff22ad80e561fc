#pragma once

#include "client/contacts/ContactsFloorLinks.h"

class ChatPart;

// The links of a part on the chat floor: those of the floors below and chatPart().
class hvChatFloorLinks : public hvLinksTier<hvChatFloorLinks, hvContactsFloorLinks> {
public:
    ChatPart& chatPart() const { return *partSet().chat; }

protected:
    using hvLinksTier::hvLinksTier;
};


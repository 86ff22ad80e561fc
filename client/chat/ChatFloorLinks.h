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

// This floor's parts of the program's main form (only while it exists), for code that nothing
// hands links to.
inline ChatPart& chatPart() { return hvChatFloorLinks::Of(MainFormLinks()).chatPart(); }

#pragma once

#include "client/transfer/TransferFloorLinks.h"

class ContactsPart;

// The links of a part on the contacts floor: those of the floors below and contactsPart().
class hvContactsFloorLinks : public hvLinksTier<hvContactsFloorLinks, hvTransferFloorLinks> {
public:
    ContactsPart& contactsPart() const { return *partSet().contacts; }

protected:
    using hvLinksTier::hvLinksTier;
};


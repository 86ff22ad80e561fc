#pragma once

#include "client/accounts/AccountsFloorLinks.h"

class TransferPart;

// The links of a part on the transfer floor: those of the floors below and transferPart().
class hvTransferFloorLinks : public hvLinksTier<hvTransferFloorLinks, hvAccountsFloorLinks> {
public:
    TransferPart& transferPart() const { return *partSet().transfer; }

protected:
    using hvLinksTier::hvLinksTier;
};


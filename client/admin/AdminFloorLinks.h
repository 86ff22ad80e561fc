#pragma once

#include "client/media/MediaFloorLinks.h"

class AdminPart;

// The links of a part on the admin floor: those of the floors below and adminPart().
class hvAdminFloorLinks : public hvLinksTier<hvAdminFloorLinks, hvMediaFloorLinks> {
public:
    AdminPart& adminPart() const { return *partSet().admin; }

protected:
    using hvLinksTier::hvLinksTier;
};


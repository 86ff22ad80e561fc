#pragma once

#include "client/admin/AdminFloorLinks.h"

class FoundationPart;
class ShellWindowPart;
class ShellMenuPart;

// The links of a part on the roof, and of the main form itself (whose links object is of this
// tier, so that every tier below is a view of it): those of the floors below and foundationPart(),
// shellWindowPart(), shellMenuPart().
class hvRoofLinks : public hvLinksTier<hvRoofLinks, hvAdminFloorLinks> {
public:
    FoundationPart& foundationPart() const { return *partSet().foundation; }
    ShellWindowPart& shellWindowPart() const { return *partSet().shellWindow; }
    ShellMenuPart& shellMenuPart() const { return *partSet().shellMenu; }

protected:
    using hvLinksTier::hvLinksTier;
};


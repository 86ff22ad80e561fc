#pragma once

#include "client/shell/ShellFloorLinks.h"

class LoginPart;
class AccountsPart;

// The links of a part on the accounts floor: those of the floors below and loginPart(),
// accountsPart().
class hvAccountsFloorLinks : public hvLinksTier<hvAccountsFloorLinks, hvShellFloorLinks> {
public:
    LoginPart& loginPart() const { return *partSet().login; }
    AccountsPart& accountsPart() const { return *partSet().accounts; }

protected:
    using hvLinksTier::hvLinksTier;
};


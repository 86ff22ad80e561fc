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

// This floor's parts of the program's main form (only while it exists), for code that nothing
// hands links to.
inline LoginPart& loginPart() { return hvAccountsFloorLinks::Of(MainFormLinks()).loginPart(); }
inline AccountsPart& accountsPart() { return hvAccountsFloorLinks::Of(MainFormLinks()).accountsPart(); }

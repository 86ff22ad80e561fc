#pragma once

// What the connection, the session and the shell's sounds ask of the saved accounts and the
// login window. The accounts part implements it, so the protocol and the shell stay below the
// accounts.

#include <QString>

class hvOwnAccount {
public:
    // The login of the account in session (empty before a login).
    virtual QString OwnLogin() const = 0;
    // The own account's sounds switch.
    virtual bool AccountSoundsOn() const = 0;
    // A ban: closing the login window no longer ends the program, and a shown one closes.
    virtual void StopLoginWindowQuitting() = 0;
    // The login window is shown at the next start (the saved accounts are written when that changes).
    virtual void ShowLoginWindowAtStart() = 0;

protected:
    ~hvOwnAccount() = default;
};

// What links.ownAccount() answers, for a file that reaches it through this header and
// not through the accessors' one (client/parts/Links.h), which every accessor added changes.
class hvLinks;
hvOwnAccount& OwnAccountOf(const hvLinks& links);

#pragma once
#include "client/parts/OwnAccount.h"
#include "client/parts/Links.h"

class TfChatClient;

// The main form's members for saved accounts, login and own profile. The main form owns one; its methods
// reach the other parts through the part links (client/parts/PartLinks.h).
class AccountsPart : public hvLinks, public hvOwnAccount {
public:
    // The saved accounts and the login window as the connection, the session and the sounds ask
    // of them.
    QString OwnLogin() const override;
    bool AccountSoundsOn() const override;
    void StopLoginWindowQuitting() override;
    void ShowLoginWindowAtStart() override;

    // The own-profile editor: opened after a login the server asks a profile for, closed when
    // the account is deleted.
    void CloseOwnProfileEditor();
    // Loads the own profile into the own-profile editor; with the notice the editor shows its
    // registration notice when activated.
    void LoadOwnProfileIntoEditor(bool noticeOnActivate);

public:
    AccountsPart() = default;
    ~AccountsPart() = default;

};


#pragma once

class TfChatClient;

// The main form's members for saved accounts, login and own profile. TfChatClient derives from this class; its
// methods reach the rest of the main form through client().
class AccountsPart {
public:
    // The own-profile editor: opened after a login the server asks a profile for, closed when
    // the account is deleted.
    void OpenOwnProfileEditor();
    void CloseOwnProfileEditor();

protected:
    AccountsPart() = default;
    ~AccountsPart() = default;
    TfChatClient& client();
    const TfChatClient& client() const;
};

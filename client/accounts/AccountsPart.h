#pragma once

class TfChatClient;

// The main form's members for saved accounts, login and own profile. TfChatClient derives from this class; its
// methods reach the rest of the main form through client().
class AccountsPart {
public:
    // The own-profile editor: opened after a login the server asks a profile for, closed when
    // the account is deleted.
    void CloseOwnProfileEditor();
    // Loads the own profile into the own-profile editor; with the notice the editor shows its
    // registration notice when activated.
    void LoadOwnProfileIntoEditor(bool noticeOnActivate);

protected:
    AccountsPart() = default;
    ~AccountsPart() = default;
    TfChatClient& client();
    const TfChatClient& client() const;
};

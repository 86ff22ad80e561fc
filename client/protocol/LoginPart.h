#pragma once

class TfChatClient;

// The main form's members for logging in: login packets, the machine identifier, the greeting
// and the login replies. TfChatClient derives from this class; its methods reach the rest of the
// main form through client().
class LoginPart {
protected:
    LoginPart() = default;
    ~LoginPart() = default;
    TfChatClient& client();
    const TfChatClient& client() const;
};

#pragma once

class TfChatClient;
class hvDataGet;

// The main form's members for user lists, contact groups and ignore rules. TfChatClient derives from this class; its
// methods reach the rest of the main form through client().
class ContactsPart {
public:
    // Server code 85: another user asks which of the user's rules block him (answered with packet
    // 203), or the answer to the user's own question (shown by the ignore-information window).
    void HandleIgnoreInformation(hvDataGet& data);
    // Server code 96: contact groups imposed by the server, in one of four modes.
    void HandleServerGroups(hvDataGet& data);

protected:
    ContactsPart() = default;
    ~ContactsPart() = default;
    TfChatClient& client();
    const TfChatClient& client() const;
};

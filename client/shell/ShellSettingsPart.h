#pragma once

class TfChatClient;

// The main form's members for the settings files and the values read from them. TfChatClient derives from this class; its
// methods reach the rest of the main form through client().
class ShellSettingsPart {
protected:
    ShellSettingsPart() = default;
    ~ShellSettingsPart() = default;
    TfChatClient& client();
    const TfChatClient& client() const;
};

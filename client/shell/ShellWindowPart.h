#pragma once

class TfChatClient;

// The main form's members for the main window shell: message map, tray icon, taskbar and sounds. TfChatClient derives from this class; its
// methods reach the rest of the main form through client().
class ShellWindowPart {
protected:
    ShellWindowPart() = default;
    ~ShellWindowPart() = default;
    TfChatClient& client();
    const TfChatClient& client() const;
};

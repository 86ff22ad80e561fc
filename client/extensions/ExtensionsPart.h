#pragma once
class QScreen;
#include <QString>

class TfChatClient;

// The main form's members for plug-ins, updates and linked programs. TfChatClient derives from this class; its
// methods reach the rest of the main form through client().
class ExtensionsPart {
public:
    // Starts the history viewer for an account, optionally on a source, on that screen.
    void RunHistoryViewer(const QString& account, const QString& source, QScreen* screen);

protected:
    ExtensionsPart() = default;
    ~ExtensionsPart() = default;
    TfChatClient& client();
    const TfChatClient& client() const;
};

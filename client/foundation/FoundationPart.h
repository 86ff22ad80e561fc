#pragma once

class TfChatClient;

// The main form's members for start-up, data folders, diagnostics and support objects. TfChatClient derives from this class; its
// methods reach the rest of the main form through client().
class FoundationPart {
public:
    // Records the number of the main-form method being entered, for application-error lines.
    void TraceCheckpoint(int checkpoint);
    // Adds the "Error in module " (or "Module ... is activated") line to the system window.
    void ReportModuleError(int module, int code, bool isError = true);

protected:
    FoundationPart() = default;
    ~FoundationPart() = default;
    TfChatClient& client();
    const TfChatClient& client() const;
};

#pragma once

// What the main menu and the notifiers ask of the file transfer. The transfer part implements it;
// code that needs nothing more includes this header and not the part's.

class hvTransferWindow {
public:
    // True while a file transfer runs.
    virtual bool FileTransferRunning() const = 0;
    // The transfer notifier was clicked: the transfer window stops its notifier's flashing and
    // comes up.
    virtual void ShowTransferWindowFromNotifier() = 0;
    // The user dismissed the transfer notifier: the window goes when it is up, else the transfer
    // itself (an offer nobody looked at) is declined.
    virtual void TransferNotifierDismissed() = 0;

protected:
    ~hvTransferWindow() = default;
};

// The file transfer of the program's main form (only while it exists).
hvTransferWindow& transferWindow();

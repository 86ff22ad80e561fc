#pragma once
#include <QWidget>

// The file-transfer window. One instance, created at start-up in the fixed form order and kept until exit.
class TfFilesTransfer : public QWidget {
    Q_OBJECT
public:
    explicit TfFilesTransfer(QWidget* parent = nullptr);
    ~TfFilesTransfer() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();

    // Starts the transfer notification program (hidden when false).
    void StartNotifier(bool show);
    // Whether the transfer is over, and whether it has no connection to the peer.
    bool Finished = true;
    bool HasNoPeerConnection() const;
    // A sending transfer towards the user, and the file chooser for it.
    void PrepareSending(const QString& userName);
    void ShowChooseFiles();
};

extern TfFilesTransfer* fFilesTransfer;

#pragma once
#include <QDialog>
#include <QStringList>

// The files chosen for sending. One instance, created at start-up in the fixed form order and kept until exit.
class TfChoseFiles : public QDialog {
    Q_OBJECT
public:
    explicit TfChoseFiles(QWidget* parent = nullptr);
    ~TfChoseFiles() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
    // The files and folders (ending with "/") chosen for sending, in the order they came.
    void AddFile(const QString& path);
    void AddFolder(const QString& path);
    int ChosenCount() const { return int(Chosen.size()); }
    QStringList Chosen;
    // The Ready button: the chosen files go to the transfer.
    void btReadyClick();
};

extern TfChoseFiles* fChoseFiles;

#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QDialog>
#include <QStringList>

class QTreeWidget;
class QPushButton;
class QMenu;
class QAction;

// The files chosen for sending. One instance, built the first time it is used and kept until exit.
class TfChoseFiles : public QDialog {
    Q_OBJECT
public:
    explicit TfChoseFiles(QWidget* parent = nullptr);
    ~TfChoseFiles() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
    // A file, or a folder (ending with "/"), unless an item of exactly that path is listed; a
    // folder of the file system's root is refused.
    void AddFile(const QString& path);
    void AddFolder(const QString& path);
    int ChosenCount() const;
    // Paths dropped on a user or a message: each added as a file or a folder, then, when any is
    // listed, offered at once as Ready offers them.
    void OfferDroppedPaths(const QStringList& paths);
    // The paths of the items, in list order.
    QStringList Chosen() const;
    // While set, closing the chooser closes the transfer window too.
    bool ChooserClosesTransfer = false;

    QTreeWidget* lbObjects = nullptr;
    QPushButton* bAddFile = nullptr;
    QPushButton* bAddFolder = nullptr;
    QPushButton* btClear = nullptr;
    QPushButton* btReady = nullptr;
    QPushButton* btCancel = nullptr;
    QMenu* pmChoseFiles = nullptr;
    QAction* nDel = nullptr;

    // The Ready button: the chosen files go to the transfer.
    void btReadyClick();
    void bAddFileClick();
    void bAddFolderClick();
    void btClearClick();
    void nDelClick();
    // Paths dropped from the desktop: existing files as files, anything else as folders.
    void DropPaths(const QStringList& paths);
    // Esc, and everything else that rejects the dialog, closes it as its Cancel does.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void addItem(const QString& display, const QString& path);
    void updateButtons();
    void setLocked(bool locked);
    // What closing the chooser does, however it closes: its list goes, and while the chooser
    // stands for the transfer the transfer window closes with it (withdrawing the transfer).
    void closeCleanUp();
};

extern FormHolder<TfChoseFiles> fChoseFiles;

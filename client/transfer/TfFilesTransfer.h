#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QWidget>

#include "client/transfer/TransferEngine.h"

class hvLinks;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QGroupBox;
class QAction;
class QMessageBox;
class TfCustomDialog;

// The file-transfer window. One instance, built the first time it is used and kept until exit. It
// shows the one transfer that its engine runs and speaks for the main form to the engine.
class TfFilesTransfer : public QWidget, public TransferHost {
    Q_OBJECT
    // The main form's links, or nullptr when the window works for none.
    hvLinks* const links_;

public:
    // Links: those of the main form the window works for, or nullptr when there is none.
    explicit TfFilesTransfer(hvLinks* links, QWidget* parent = nullptr);
    ~TfFilesTransfer() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();

    // Starts the transfer notification program (hidden when false).
    void StartNotifier(bool flash);
    void StopNotifier();
    void StopNotifierFlashing();
    void SetNotifierTitle(const QString& text);
    // Whether the transfer is over, and whether it has no connection to the peer.
    bool Finished = true;
    bool HasNoPeerConnection() const;
    // A sending transfer towards the user, and the file chooser for it.
    void PrepareSending(const QString& userName);
    void ShowChooseFiles();
    // The chooser's Ready: 1 while the chooser stays locked, 0 when it must be unlocked.
    int BuildOffer(const QStringList& paths);
    void OnOfferingUserLeft();
    void OnServerConnectionLost();
    void CancelTransfer();

    TransferEngine Engine;

    // Controls.
    QLabel* Label1 = nullptr;
    QLabel* lbIP = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lbName = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lbSize = nullptr;
    QLabel* lbStatus = nullptr;
    QLabel* pFilePos = nullptr;
    QLabel* pSpeed = nullptr;
    QLabel* pTime = nullptr;
    QProgressBar* pbProcess = nullptr;
    QGroupBox* gbDir = nullptr;
    QLineEdit* eDir = nullptr;
    QPushButton* btChangeDir = nullptr;
    QPushButton* btAccept = nullptr;
    QPushButton* btCancel = nullptr;
    QPushButton* btAdditionalOptions = nullptr;
    QMenu* pmAdditionalOptionsReceiveFiles = nullptr;
    QAction* miReceiveFilesImmediately = nullptr;   // the submenu of the two below
    QAction* miReceiveFilesImmediatelyFromUser = nullptr;
    QAction* miReceiveFilesImmediatelyFromAll = nullptr;
    QAction* miAutoReplaceFiles = nullptr;

    // The window became active: the notifier has done its job.
    void FormActivate();
    void btAcceptClick();
    void btCancelClick();
    void btChangeDirClick();
    void pmAdditionalOptionsReceiveFilesPopup();
    // The server's locks on the options menu (command 92): a locked item is disabled and its
    // setting stays as the server left it.
    void ApplyServerLocks();

    // TransferHost.
    void SendSignal(const QByteArray& payload) override;
    bool TransfersAllowed() const override;
    bool PeerOnline(const QString& name) const override;
    int PeerVersion(const QString& name) const override;
    bool SameTransferLevel(const QString& name) const override;
    bool IgnoresOffersFrom(const QString& name) const override;
    bool AcceptsWithoutAsking(const QString& name) const override;
    QString ReceiveFolderFor(const QString& peer) const override;
    bool DividesFilesByPeer() const override;
    int RelayPolicy() const override;
    QByteArray OwnAddress() const override;
    quint16 ListenPort() const override;
    bool AutoReplaceFiles() const override;
    void AskReplace(const QString& path, qint64 oldSize, qint64 newSize) override;
    void WithdrawReplaceQuestion() override;
    // The question whether a received file replaces one that exists, while it is open (not
    // modal: the window and everything else go on; the transfer waits for the answer).
    TfCustomDialog* ReplaceQuestion() const { return replaceQuestion; }
    QByteArray PeerServerAddress(const QString& name) const override;
    void AskAboutConnection(const QString& address) override;
    void WithdrawConnectionQuestion() override;
    // The question about a connection from an unknown address, while it is open (not modal: the
    // transfer and everything else go on meanwhile).
    QMessageBox* ConnectionQuestion() const { return connectionQuestion; }
    void OfferArrived() override;
    void PeerBusy() override;
    void OfferSent() override;
    void OfferDescribed() override;
    void LinkStarted() override;
    void TransferStarted() override;
    void ProgressChanged(const TransferProgress& progress) override;
    void TransferEnded(TransferEndReason reason) override;
    void CloseCountdown(int secondsLeft) override;
    void TransferFinished() override;
    void OfferWithdrawn() override;

    // The status line's text for an end reason.
    QString ReasonText(TransferEndReason reason) const;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString text(int index) const;
    // A window coming up takes the middle of the main window (of the screen while the main
    // window is not shown), inside the screen's work area.
    void placeOnMainWindow();
    bool serverLocked(const QAction* item) const;
    void setStatus(const QString& text, bool error = false);
    void hideAcceptButton();
    void ShowIncomingOfferDisplay();
    bool closing = false;
    QMessageBox* connectionQuestion = nullptr;
    TfCustomDialog* replaceQuestion = nullptr;
    QMetaObject::Connection replaceAnswered;
};

extern FormHolder<TfFilesTransfer> fFilesTransfer;

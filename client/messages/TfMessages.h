#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

class hvLinks;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class RichView;
class RVGraphic;

// The received personal messages, shown one at a time. One instance, built the first time it is
// used and kept until exit. Hidden while no message is held.
class TfMessages : public QWidget {
    Q_OBJECT
public:
    // Links: those of the main form the window works for, or nullptr when there is none.
    explicit TfMessages(hvLinks* links, QWidget* parent = nullptr);
    ~TfMessages() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();

    // The received-message store's list changed: a message went in at `index` (-1: it waits on
    // disk behind the full list), or a store being loaded emptied the list.
    void MessageAdded(int index);
    void ListCleared();
    void ShowCurrent();
    void UpdateNavigation();
    void MarkCurrentRead();
    // Shows the message of that id (a click on its notification); nothing when there is none.
    void ShowMessageById(quint32 id);
    // A message that just arrived is the one shown: a screen reader hears its text politely while
    // this window is the active one (and nothing when it is not).
    void AnnounceShownMessage();
    void CloseCurrentMessage(bool afterReply);
    void DeleteMessage(qint32 id);
    // The sender of the message shown; empty when none is shown.
    QString GetSenderName() const;
    QString GetShownSenderName() const;
    QByteArray GetSenderAddress() const;

    // Attachments and the picture of the shown message.
    void BuildAttachmentRows();
    void FreeAttachmentRows();
    bool ConfirmUndownloadedFiles();
    void ReleaseAttachments(int index);
    void RenderBody(const QByteArray& body, const QByteArray& picture);
    void RenderPicture(const QByteArray& jpeg, const QByteArray& id);
    // The attachment menu's four commands on attachment `index` of the shown message.
    void miDownloadFileClick(int index);
    void miExecuteFileClick(int index);
    void miSaveFileAsClick(int index);
    void miShowFileInFolderClick(int index);

    // Buttons and menus.
    void btLastClick();
    void btNextClick();
    void btLastFastClick();
    void btNextFastClick();
    void btCloseMesClick();
    void btReplyClick();
    void miAdditionalOptionsPrivateClick();
    void miAdditionalOptionsCloseAllClick();

    // Set just before the program itself closes the window; cleared when it is shown.
    bool MessagesClosing = false;
    bool ActivateOnEmpty = true;

    RichView* rvMes = nullptr;
    QLabel* lbSenderName = nullptr;
    QLabel* lbDateTime = nullptr;
    QLabel* imSenderIcon = nullptr;
    QWidget* pOsn1 = nullptr;
    QWidget* pOsn2 = nullptr;
    QPushButton* btLastFast = nullptr;
    QPushButton* btLast = nullptr;
    QPushButton* btNext = nullptr;
    QPushButton* btNextFast = nullptr;
    QPushButton* btAdditionalOptions = nullptr;
    QPushButton* btReply = nullptr;
    QPushButton* btCloseMes = nullptr;
    QMenu* pmAdditionalOptions = nullptr;
    QAction* miAdditionalOptionsPrivate = nullptr;
    QAction* miAdditionalOptionsCloseAll = nullptr;
    QMenu* pmAttachedFile = nullptr;
    // The view's menus: on a link, on a selection, elsewhere, on a picture.
    QMenu* pmHyperlink = nullptr;
    QMenu* pmSelected = nullptr;
    QMenu* pmSelectAll = nullptr;
    QMenu* pmMesPicture = nullptr;
    QString LinkToCopy;
    QByteArray SelectedPictureId;
    // The view's right button (`rvMesRVMouseDown`) and its clicks on links and pictures. The menu
    // key (or Shift+F10) in the view opens the menu a right click at the caret opens, below the
    // caret (`popupViewMenu` at `at`, in screen coordinates).
    void rvMesRVMouseDown(Qt::MouseButton button, int item, int offset);
    void popupViewMenu(int item, int offset, const QPoint& at);
    void rvMesJump(int item);
    // Files dropped on the shown message go to its sender, peer to peer, when the server lets
    // clients transfer files.
    void rvMesDropFiles(const QStringList& paths);
    void OpenOriginalPicture();
    // The attachment rows of the shown message, the first attachment's row first.
    QList<QFrame*> AttachmentRows;
    int SelectedAttachment = -1;

    // The sender's hint on his icon and name: name, state, contact group, address.
    QString SenderHint() const;
    // The first placement: the saved size (at least 485 wide) or 630 x 400, times the scale,
    // centred in the work area and kept inside it.
    static QRect FirstPlacement(const QRect& workArea, const QRect* saved, double scale);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The main form's links, or nullptr when the window works for none.
    hvLinks* const links_;
    void placeOnFirstShow();
    void recordPlacement();
    void setSenderUnderlined(bool on);
    std::shared_ptr<RVGraphic> shownPicture;
    int pendingWheel = 0;
    void LayoutHeader();
    void closeEmpty(bool activateMain);
    QByteArray bodyWithPictureText() const;
    // Fetches attachment `index`; true with the delivered bytes and the name the download gave.
    bool fetchAttachment(int index, QByteArray& bytes, QString& name);
    void markDownloaded(int index);
};

extern FormHolder<TfMessages> fMessages;

#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QByteArray>
#include <QLabel>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

#include "client/model/hvMesVis.h"

class hvLinks;
class QFrame;
class QMenu;
class QPushButton;
class hvPopupMenuInputText;
class RichView;
class RichViewEdit;

// One of the composer's image buttons: three pictures (normal, hovered, pressed) on one label.
class hvImageButton : public QLabel {
    Q_OBJECT
public:
    explicit hvImageButton(QWidget* parent = nullptr);
    void SetImages(const QPixmap& normal, const QPixmap& over, const QPixmap& pressed);
    void ShowNormal();
    void ShowOver();
    // While latched (the importance button on), leaving keeps the shown picture.
    bool Latched = false;
    bool Hovered = false;

signals:
    void Clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showPicture(const QPixmap& p);
    QPixmap normal, over, pressed;
};

// The personal message composer. One instance, built the first time it is used and kept until exit.
// It pages through the drafts of DraftHistory; the current draft's text is in the editor, its
// attachments in ComposerFiles.
class TfSendMessages : public QWidget {
    Q_OBJECT
public:
    // Links: those of the main form the window works for, or nullptr when there is none.
    explicit TfSendMessages(hvLinks* links, QWidget* parent = nullptr);
    ~TfSendMessages() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();

    // ---- offered to the rest of the client ----
    // A new draft to the packed recipient list, with the text and the packed text being
    // answered; true once the composer holds it.
    bool StartMessage(const QByteArray& recipients, const QString& draftText, const QByteArray& answered);
    int GetRecipientCount() const;
    void GetRecipients(QStringList& names) const;
    QByteArray GetFirstRecipientAddress() const;
    // Names 0..k of the current draft joined by ", ", "..." when more follow.
    QString FormatRecipients(int k) const;
    void UpdateSendButton();
    void SetRecipients(const QStringList& names);
    void UpdateRecipients();
    // Server code 95 sub 1 while the composer uploads its attachments.
    void SendNextAttachmentPiece(qint32 offset);

    // ---- drafts ----
    void LoadDraft();
    void SaveDraft();
    void UpdateNavigation();
    QString GetSingleRecipient() const;
    void CloseIfNoRecipient();
    void LayoutControls();
    void ToggleImportance();
    void ResetImportance();
    void btNextClick();
    void btLastClick();
    void btCancelClick();

    // ---- sending and attachments ----
    void btSendClick();
    // The attach button: the checks, then an open dialog that stays open while the chosen file does
    // not fit, then the file attached.
    void imAttachFileNormalClick();
    // Files dropped on the editor.
    void DropFiles(const QStringList& paths);
    bool AddAttachment(const QString& path);
    void BuildAttachmentRows();
    void FreeAttachmentRows();
    void ClearAttachments();
    void DeleteAttachmentClick(int slot);
    // Whether the file dialog may close on this file (its size fits the total limit).
    bool CheckChosenFileSize(const QString& path);

    // ---- emoticon panel ----
    void ShowSmiliesPanel(bool show);
    void HideSmiliesPanel();
    void BuildSmiliesPanel();
    void ShowSmiliesGroup(int group);
    void PaintSmiliesTabs(int active);
    void InsertSmilie(int index);
    bool LoadSmiliesPanelSkin(const QString& path);

    // The attachment slots of the current draft. The composer keeps each file's path and
    // digest, not its content: the upload reads it from disk piece by piece.
    std::array<hvMesVis::sMessageFile, hvMesVis::MaxFiles> ComposerFiles;
    int ComposerFileCount = 0;
    std::vector<QWidget*> AttachmentRows;
    quint8 Importance = 0;
    bool Closing = false;
    QString LinkToCopy;
    int ShownSmiliesGroup = 0;

    QWidget* Panel1 = nullptr;
    QLabel* imReceiverIcon = nullptr;
    QLabel* lbReceiverName = nullptr;
    QWidget* pInput = nullptr;
    QWidget* pAttachments = nullptr;
    RichViewEdit* rvSendMes = nullptr;
    RichView* rvMesHistory = nullptr;
    QFrame* pSmilies = nullptr;
    RichView* rvSmilies = nullptr;
    QLabel* imAttachedFile = nullptr;
    QWidget* Panel3 = nullptr;
    QWidget* pSendMesBtns = nullptr;
    hvImageButton* imInsertSmileNormal = nullptr;
    hvImageButton* imAttachFileNormal = nullptr;
    hvImageButton* imImportanceNormal = nullptr;
    QPushButton* btLast = nullptr;
    QPushButton* btNext = nullptr;
    QWidget* Panel4 = nullptr;
    QPushButton* btSend = nullptr;
    QPushButton* btCancel = nullptr;
    QMenu* pmSmilie = nullptr;
    QMenu* pmHyperlink = nullptr;
    QMenu* pmSelectAll = nullptr;
    QMenu* pmSelected = nullptr;
    // The picture of the attachment rows' delete buttons: a small red cross.
    QPixmap ilDeleteFileIcon;
    // The shared context menu of text inputs, on the editor.
    std::unique_ptr<hvPopupMenuInputText> pmInputText;

    // Where the first show puts the window in a work area: the remembered size (or 630 x 400
    // times the scale when nothing is remembered), centred and kept inside the area.
    static QRect FirstPlacement(const QRect& workArea, const QRect* saved, double scale);
    // Whether exactly one modal window is open and it is not one this window opened itself (the
    // recipient chooser, the link dialog): the composer then stays minimised behind it.
    bool ForeignModalOpen() const;
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The main form's links, or nullptr when the window works for none.
    hvLinks* const links_;
    bool editorKey(QKeyEvent* key);
    void rvMesHistoryMouseDown(Qt::MouseButton button, int item);
    // The answered texts' menu at `at` (screen coordinates): the selection's when `onSelection`,
    // a link's on a link, the view's own elsewhere. The menu key (or Shift+F10) there opens it
    // below the caret, on the selection while there is one.
    void popupHistoryMenu(int item, bool onSelection, const QPoint& at);
    void pmSmilieItem(int which);
    void loadButtonImages();
    void buildSmiliesPanel();
    void drawDeleteFileIcon();
    hvMesVis::sMessageVisual* current();
    const hvMesVis::sMessageVisual* current() const;
    QStringList recipientNames() const;
    void recipientHint();
    void popupUserMenu();
    void connectSmilies();
    void releaseSmilies();
    void placeOnFirstShow();
    void recordPlacement();
    bool placed = false;
};

extern FormHolder<TfSendMessages> fSendMessages;

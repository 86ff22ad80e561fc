#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

#include "client/messages/BoardPostPacket.h"

class hvLinks;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class RichViewEdit;
class hvDataGet;

// The bulletin-board post and comment editor. One instance, built the first time it is used and
// kept until exit; the board window opens it for a new or an edited post or comment.
class hvPopupMenuInputText;

class TfAddBulletin : public QWidget {
    Q_OBJECT
public:
    // Links: those of the main form the window works for, or nullptr when there is none.
    explicit TfAddBulletin(hvLinks* links, QWidget* parent = nullptr);
    ~TfAddBulletin() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();

    // ---- what the board window uses ----
    void SetPostMode();
    void SetCommentMode();
    void ResetEditor();
    // Readers over the stored post answer (the layout of the board's post view).
    void LoadPostForEdit(hvDataGet& data);
    void LoadCommentForEdit(hvDataGet& data);
    // Server code 95 sub 1 while this editor uploads the post's files.
    void SendNextAttachmentPiece(qint32 offset);

    // ---- handlers ----
    void UpdateOKButton();
    void LayoutAnswerEdits();
    void ShowPictures();
    void ShowFiles();
    void btOKClick();
    void btCancelClick();
    void cbIncludeVotingClick();
    void eTitleChange();
    void rvTextChange();
    // A picture-open dialog, then the chosen picture added.
    void btAddPictureClick();
    // An open dialog that stays open while the chosen file does not fit, then the file added.
    void btAddFileClick();
    void PictureDeleteClick(int index);
    void FileDeleteClick(int index);
    // Whether the file dialog may close on this file (not empty, within the post's limit).
    bool CheckChosenFileSize(const QString& path);
    // Adds a picture file: decoded, shrunk and encoded as picture and thumbnail.
    bool AddPictureFile(const QString& path);
    bool AddFile(const QString& path);

    // Set by the board window before it opens the editor.
    qint32 SectionId = 0;
    qint32 PostId = 0;
    qint32 CommentId = 0;

    // ---- editor state ----
    int Mode = 1;              // 1 post, 2 comment
    bool Editing = false;
    bool PollLoaded = false;
    bool Filling = false;
    std::array<QLineEdit*, BoardPollSlots> AnswerBoxes{};
    // Picture part empty: the picture is already on the server.
    QList<sBoardNewPicture> Pictures;
    QList<sBoardAttachment> Files;
    // Parallel to Files: the path the file is read from at upload, empty for a file that is
    // already on the server. The content is read piece by piece, never held whole.
    QStringList FileData;
    // The modification time of each attached file when it was attached, by its path.
    QHash<QString, qint64> FileTimes;
    QList<QByteArray> RemovedPictures;

    // ---- controls ----
    QTabWidget* pcPost = nullptr;
    QWidget* tsText = nullptr;
    QWidget* tsPictures = nullptr;
    QWidget* tsFiles = nullptr;
    QWidget* tsVoting = nullptr;
    QGroupBox* gbTitle = nullptr;
    QLineEdit* eTitle = nullptr;
    QGroupBox* gbText = nullptr;
    RichViewEdit* rvText = nullptr;
    QWidget* pPostOptions = nullptr;
    QGroupBox* gbOptions = nullptr;
    QCheckBox* cbImportantPost = nullptr;
    QCheckBox* cbClosePost = nullptr;
    QGroupBox* gbExpiryDate = nullptr;
    QSpinBox* seDays = nullptr;
    QSpinBox* seHours = nullptr;
    QSpinBox* seMins = nullptr;
    QLabel* lbDays = nullptr;
    QLabel* lbHours = nullptr;
    QLabel* lbMins = nullptr;
    QPushButton* btAddPicture = nullptr;
    QScrollArea* sbPictures = nullptr;
    QPushButton* btAddFile = nullptr;
    QScrollArea* sbFiles = nullptr;
    QCheckBox* cbIncludeVoting = nullptr;
    QGroupBox* gbVotingQuestion = nullptr;
    QLineEdit* eVotingQuestion = nullptr;
    QGroupBox* gbVotingAnswers = nullptr;
    QScrollArea* sbVotingVariants = nullptr;
    QGroupBox* gbVotingOptions = nullptr;
    QCheckBox* cbVotingShowUsers = nullptr;
    QCheckBox* cbVotingForbidOneIP = nullptr;
    QCheckBox* cbVotingHideResults = nullptr;
    QSpinBox* seMaxVariants = nullptr;
    QLabel* lbMaxAnswers = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btCancel = nullptr;
    std::vector<QWidget*> PictureControls;
    std::vector<QWidget*> FileControls;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The main form's links, or nullptr when the window works for none.
    hvLinks* const links_;
    // The text gets the context menu of every text input (edit commands, markup, spelling).
    std::unique_ptr<hvPopupMenuInputText> pmInputText;
    void freeAnswerBoxes();
    // Drops the post's pictures and files (and the pictures the edit removed) and their lists.
    void dropAttachments();
    QLineEdit* makeAnswerBox(int index);
    void placeAnswerBoxes();
    void setPageVisible(QWidget* page, bool visible);
    void reloadBoardAfterSend(bool newItem);
    bool uploadNewFiles();
};

extern FormHolder<TfAddBulletin> fAddBulletin;

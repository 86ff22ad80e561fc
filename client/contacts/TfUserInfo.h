#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QByteArray>
#include <QDialog>
#include <QString>

class hvLinks;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QWidget;
class RichView;
class RVStyle;
class TImage;

// Another user's (or the own) profile: account name, address, program version, full name, birthday,
// contacts, work, notes and photo. The opener prepares the window for one name; the profile (server
// 76) and the photo (server 78, or the file cache) fill it. One instance, built the first time it
// is used and kept until exit.
class TfUserInfo : public QDialog {
    Q_OBJECT
public:
    // Links: those of the main form the window works for, or nullptr when there is none.
    explicit TfUserInfo(hvLinks* links, QWidget* parent = nullptr);
    ~TfUserInfo() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();

    void Prepare(const QString& name, const QString& address);
    void ShowProfile(const QString& version, const QByteArray& profile, const QString& name);
    // A kind byte and picture bytes; false when nothing could be shown.
    bool ShowPhoto(const QByteArray& photo, bool store);
    void ClearPhoto();
    void CreatePhotoImage();

    void btCloseClick();
    void nCopyPictureClick();
    // Writes the shown photo to a file chosen by the user (or given, for tests); returns the
    // path written or an empty text.
    QString nSavePictureAsClick();
    void miCopyClick();
    void miCopyLinkClick();
    void miSelectAllClick();

    // The three text views share one set of handlers: the link hint, the link jump, the right
    // click that picks a menu, and Ctrl+A.
    QString rvContactsItemHint(RichView* view, int item) const;
    void rvContactsJump(RichView* view, int item);
    // The menu a right click opened (tests read it instead of the popup).
    QMenu* rvContactsRVMouseDown(RichView* view, Qt::MouseButton button, int item, int offset,
                                 const QPoint& globalPos);
    void rvContactsKeyDown(RichView* view, QKeyEvent* event);

    // The account the window waits for; answers for other names are ignored.
    QString RequestedName;
    // The shown photo's picture bytes without the kind byte.
    QByteArray PhotoStream;
    TImage* PhotoImage = nullptr;
    // The text of the photo area when no picture is shown.
    QString PhotoAreaText() const;

    QWidget* pLeftBlock;
    QWidget* pClientBlock;
    QLineEdit* eLogin;
    QLineEdit* eIP;
    QLineEdit* eVersion;
    QWidget* pPhotoBlock;
    QLabel* pPhotoBorders;
    QLineEdit* eFullName;
    QLineEdit* eBirthday;
    QLabel* lbLogin;
    QLabel* lbIP;
    QLabel* lbVersion;
    QLabel* lbFullName;
    QLabel* lbBirthday;
    QLabel* lbContacts;
    QLabel* lbWork;
    QLabel* lbNotes;
    RichView* rvContacts;
    RichView* rvWork;
    RichView* rvNotes;
    QPushButton* btClose;
    QLabel* lbWait;
    QMenu* pmPhoto;
    QAction* nCopyPicture;
    QAction* nSavePictureAs;
    QMenu* pmSelected;
    QAction* miCopy;
    QMenu* pmHyperlink;
    QAction* miCopyLink;
    QMenu* pmSelectAll;
    QAction* miSelectAll;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    // The main form's links, or nullptr when the window works for none.
    hvLinks* const links_;
    void photoAreaText(const QString& text);
    void setViewText(RichView* view, const QString& text);
    // The view that UserInfoClickedTarget names ("C", "W", "N"), or none.
    RichView* clickedView() const;
    // Stands in while the main window has no user-information style sheet.
    RVStyle* style;
};

extern FormHolder<TfUserInfo> fUserInfo;
// After a right click in one of the three views: "C", "W" or "N" for the view, or the target of
// the link that was clicked.
extern QString UserInfoClickedTarget;

#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QByteArray>
#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TImage;
class hvLinks;
class hvPopupMenuInputText;

// The own profile editor: gender icon, photo, full name, birthday, contacts, work and notes of the
// account in use. OK stores the fields, sends the profile (213) and, when the gender changed, asks
// the server for it (222). One instance, built the first time it is used and kept until exit.
class TfSetupProfiles : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxPhotoBytes = 81920;

    // Links: those of the main form the window works for, or nullptr when there is none.
    explicit TfSetupProfiles(hvLinks* links, QWidget* parent = nullptr);
    ~TfSetupProfiles() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();

    void LoadProfile();
    // Picture bytes of a kind into the stored photo form (kind byte + JPEG or GIF of at most
    // 81920 bytes, JPEG at most 300 x 400); empty when refused. Quiet: no crop editor and no
    // message (a large picture is scaled down instead).
    static QByteArray PreparePhoto(const QByteArray& bytes, int kind, bool quiet, QWidget* owner = nullptr);
    // Loads a picture file as the photo being edited (the open-file dialog's result).
    void LoadPhotoFile(const QString& file);

    void btOKClick();
    void btCancelClick();
    void btLoadPhotoClick();
    void btClearPhotoClick();
    void im2Click();
    void if2Click();

    bool ShowNoticeOnActivate = false;
    // The photo being edited in its stored form; empty for none.
    QByteArray EditorPhoto;

    QRadioButton* rbMale1;
    QRadioButton* rbFemale1;
    // The gender pictures beside the two buttons; a click on one selects its button.
    QLabel* im2;
    QLabel* if2;
    // The text-input context menus of the three memos.
    std::unique_ptr<hvPopupMenuInputText> pmContacts;
    std::unique_ptr<hvPopupMenuInputText> pmWork;
    std::unique_ptr<hvPopupMenuInputText> pmNotes;
    QLabel* Panel4;
    TImage* imPhoto;
    QPushButton* btLoadPhoto;
    QPushButton* btClearPhoto;
    QLineEdit* eFullName;
    QLineEdit* eBirthday;
    QLabel* lbFullName;
    QLabel* lbBirthday;
    QLabel* lbContacts;
    QLabel* lbWork;
    QLabel* lbNotes;
    QPlainTextEdit* mContacts;
    QPlainTextEdit* mWork;
    QPlainTextEdit* mNotes;
    QPushButton* btOK;
    QPushButton* btCancel;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The main form's links, or nullptr when the window works for none.
    hvLinks* const links_;
    // The program's screen scale (1 without a main form).
    double screenScale() const;
    void loadGenderPictures();
    bool showPhoto(const QByteArray& photo);
    void photoCaption();
};

extern FormHolder<TfSetupProfiles> fSetupProfiles;

#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QByteArray>
#include <QDialog>

class hvLinks;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;
class QTextBrowser;
class RichView;
class QTimer;
class QWidget;
class hvClickLabel;

// The login and registration dialog: nine stacked panels, one per step of logging in or registering
// a name. The server connection chooses the panel; the buttons send the requests. One instance,
// built the first time it is used and kept until exit; always shown modeless.
class TfAuthorisation : public QDialog {
    Q_OBJECT
public:
    // Links: those of the main form the window works for, or nullptr when there is none.
    explicit TfAuthorisation(hvLinks* links, QWidget* parent = nullptr);
    ~TfAuthorisation() override;

    void ShowPanel(const QByteArray& name);
    void ShowStartPanel();
    void LoginWithAccount(int index, bool savedLogin);
    void btRegisterClick();
    void ReconnectNow();
    // Closes the dialog for the main window's menu items that put it away on the user's behalf
    // (to show it again, or to open the profile editor): before the first accepted login
    // closing quits, and these are no request to quit.
    void CloseWithoutQuitting();
    void SetRememberPasswordText(const QString& text);
    // Fills the activation message view with the server's text.
    void SetAuthorisationMessage(const QString& text);
    // Enables or disables the 16 account and account-menu buttons.
    void SetRunTimeButtonsEnabled(bool enabled);
    // Name of the visible panel, empty when none.
    QByteArray CurrentPanelName() const;
    // Sets the language texts of every control.
    void ApplyLanguage();
    void LayoutAccountButtons();

    // Panels.
    QWidget* pAuthorisation;
    QWidget* pFirstAuthorisation;
    QWidget* pUserRegistered;
    QWidget* pUserPassword;
    QWidget* pPasswordIsWrong;
    QWidget* pActivation;
    QWidget* pInformation;
    QWidget* pOtherUsingAccount;
    QWidget* pIPLimitIsOver;

    // pAuthorisation
    QFrame* Bevel7;
    QFrame* Bevel6;
    QCheckBox* cbShowAuthorisationWindow;
    QPushButton* AccountButtons[8];
    QPushButton* AccountMenuButtons[8];
    // pFirstAuthorisation
    QLabel* lbError1;
    QLabel* lbEnterName;
    QLineEdit* eFirstLogin;
    hvClickLabel* imGenderMale;
    hvClickLabel* imGenderFemale;
    QLabel* imGenderBorder;
    QLabel* imGenderBorderOver;
    QPushButton* btRegister;
    QPushButton* btFirstAuthorisationCancel;
    // pUserRegistered
    QLabel* lbAlreadyRegistered;
    QLabel* Label7;
    QPushButton* btUserRegisteredEnter;
    QLabel* Label8;
    QPushButton* btEnterNewName;
    // pUserPassword
    QLabel* Label2;
    QLineEdit* eUserPassword;
    QPushButton* btPassChangePassword;
    QTextBrowser* rvRememberPassword;
    QCheckBox* cbSavePasswordOnPC;
    QPushButton* btUserPasswordOK;
    // pPasswordIsWrong
    QLabel* lbPasswordIsWrong;
    QLabel* Label9;
    QLineEdit* ePasswordWrongPassword;
    QCheckBox* cbShowPasswordWrongPassword;
    QCheckBox* cbSavePasswordPasswordWrong;
    QPushButton* btWrongPasswordOK;
    QPushButton* btWrongPasswordCancel;
    // pActivation
    QLabel* Label4;
    QLineEdit* ePasswordActivation;
    QCheckBox* cbShowPasswordActivation;
    QCheckBox* cbSavePasswordActivation;
    // The server's text in the chat markup: its links show what they lead to, open on a click
    // (through the link rules, which ask before anything outside the chat opens) and offer
    // copying on a right click.
    RichView* rvAuthorisationMessage;
    QMenu* pmHyperlink;
    QAction* miCopyLink;
    QString ClickedLink;
    QPlainTextEdit* mMessageToModerator;
    QPushButton* btActivationOK;
    QPushButton* btActivationCancel;
    // pInformation
    QLabel* lInformation;
    QPushButton* btInformationOK;
    // pOtherUsingAccount
    QLabel* lbOtherUsingAccountInformation;
    QPushButton* btOtherUsingAccountReconnect;
    QPushButton* btOtherUsingAccountExit;
    // pIPLimitIsOver
    QLabel* lbIPLimitIsOver;
    QPlainTextEdit* mIPLimitIsOverText;
    QPushButton* btIPLimitIsOverSend;
    QPushButton* btIPLimitIsOverCancel;

    QTimer* tmRememberPassword;
    QMenu* pmAccount;
    QAction* miSavePassword;
    QAction* miChangePassword;
    QAction* miDeleteFromClient;
    QAction* miDeleteFromServer;

    bool CloseQuitsProgram = true;
    quint32 PasswordShownTick = 0;
    QString MenuLinkText;
    QString MenuAccountLogin;

    // Handlers.
    void AccountButtonClick(int tag);
    void AccountMenuButtonClick(int tag);
    void pmAccountPopup();
    void miSavePasswordClick();
    void miChangePasswordClick();
    void miDeleteFromClientClick();
    void miDeleteFromServerClick();
    void btUserRegisteredEnterClick();
    void btEnterNewNameClick();
    void btFirstAuthorisationCancelClick();
    QString rvAuthorisationMessageItemHint(int item) const;
    void rvAuthorisationMessageJump(int item);
    void rvAuthorisationMessageRVMouseDown(Qt::MouseButton button, int item, const QPoint& globalPos);
    void miCopyLinkClick();
    void btWrongPasswordOKClick();
    void btActivationOKClick();
    void btUserPasswordOKClick();
    void btPassChangePasswordClick();
    void btIPLimitIsOverSendClick();
    void tmRememberPasswordTimer();
    void eFirstLoginChange();
    void imGenderMaleClick();
    void imGenderFemaleClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    // The main form's links, or nullptr when the window works for none.
    hvLinks* const links_;
    QWidget* panelByName(const QByteArray& name) const;
    // The control a panel starts with, or none where the first in tab order is right.
    QWidget* panelStartControl(const QByteArray& name) const;
    void storeShowAtStartChoice();
    void centreOn(QWidget* frame, QWidget* picture);
    // The dialog as high as its shown panel needs: the first-login panel keeps the room of its
    // error text only while there is one, instead of an empty band above the name.
    void fitToPanel();
    bool connected() const;
    void showNotConnected();
    QString lang(const char* section, int index) const;
    int scaled(double v) const;
};

extern FormHolder<TfAuthorisation> fAuthorisation;

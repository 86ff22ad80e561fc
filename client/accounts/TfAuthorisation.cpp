#include "client/accounts/TfAuthorisation.h"
#include "client/parts/Links.h"
#include "client/parts/ServerLink.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextBrowser>
#include <QClipboard>

#include "client/chat/markup/MarkupWriter.h"
#include "client/parts/ChatLines.h"
#include "client/parts/ChatRendering.h"
#include "richview/RichView.h"
#include <QTimer>

#include "client/accounts/AccountPackets.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/accounts/hvAccounts.h"
#include "client/accounts/hvClickLabel.h"
#include "client/shell/hvGraphics.h"
#include "client/parts/AccountPanels.h"
#include "client/parts/FormFacts.h"
#include "client/protocol/Connection.h"
#include "client/accounts/LoginPart.h"
#include "client/protocol/Session.h"
#include "client/parts/MainMenus.h"
#include "platform/TickCount.h"
#include "client/foundation/text/NameRules.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/pictures/PictureKinds.h"
#include "client/foundation/text/FileHelpers.h"
#include "platform/IniFile.h"
#include "client/language/LangString.h"

// Built on first use while the main form stands, and gone before it: it works for that form.
FORM_GLOBAL_OF_MAIN_FORM(TfAuthorisation, fAuthorisation);

namespace {
const char* const PanelNames[] = {"pAuthorisation", "pFirstAuthorisation", "pUserRegistered",
                                  "pUserPassword",  "pPasswordIsWrong",    "pActivation",
                                  "pInformation",   "pOtherUsingAccount",  "pIPLimitIsOver"};

QLabel* makeLabel(QWidget* parent, QRect r, bool wrap = true, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* l = new QLabel(parent);
    // The server's refusal reason and the peer-chosen texts these show are data, never markup.
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(r);
    l->setWordWrap(wrap);
    l->setAlignment(align);
    return l;
}
QPushButton* makeButton(QWidget* parent, QRect r) {
    auto* b = new QPushButton(parent);
    b->setGeometry(r);
    b->setAutoDefault(false);
    return b;
}
QCheckBox* makeCheck(QWidget* parent, QRect r, bool checked = false) {
    auto* c = new QCheckBox(parent);
    c->setGeometry(r);
    c->setChecked(checked);
    return c;
}
QLineEdit* makeEdit(QWidget* parent, QRect r, bool masked = false) {
    auto* e = new QLineEdit(parent);
    e->setGeometry(r);
    if (masked) e->setEchoMode(QLineEdit::Password);
    return e;
}
QFrame* makeRule(QWidget* parent, QRect r) {
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    f->setGeometry(r);
    return f;
}
void setColour(QLabel* l, const char* colour) { l->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(colour))); }
}  // namespace

namespace {
double screenScaleOf(const hvLinks* c) {
    return c && c->formFacts().ScreenScale > 0 ? c->formFacts().ScreenScale : 1.0;
}
}  // namespace

int TfAuthorisation::scaled(double v) const { return static_cast<int>(v * screenScaleOf(links_)); }

QString TfAuthorisation::lang(const char* section, int index) const {
    return LangString(QString::fromLatin1(section), index);
}

bool TfAuthorisation::connected() const { return links_ && links_->serverLink().IsConnected(); }

void TfAuthorisation::showNotConnected() { ShowMessageBox(lang("System", 9), 3, 0); }

TfAuthorisation::TfAuthorisation(hvLinks* links, QWidget* parent) : QDialog(parent), links_(links) {
    setObjectName(QStringLiteral("fAuthorisation"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setFixedSize(296, 252);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);

    QWidget** panels[] = {&pAuthorisation, &pFirstAuthorisation, &pUserRegistered, &pUserPassword, &pPasswordIsWrong,
                          &pActivation,    &pInformation,        &pOtherUsingAccount, &pIPLimitIsOver};
    for (int i = 0; i < 9; ++i) {
        *panels[i] = new QWidget(this);
        (*panels[i])->setObjectName(QLatin1String(PanelNames[i]));
        (*panels[i])->setGeometry(0, 0, 296, 252);
        (*panels[i])->hide();
    }

    // pAuthorisation
    Bevel7 = makeRule(pAuthorisation, QRect(8, 40, 280, 2));
    Bevel6 = makeRule(pAuthorisation, QRect(8, 212, 280, 2));
    cbShowAuthorisationWindow = makeCheck(pAuthorisation, QRect(8, 224, 280, 17));
    for (int i = 0; i < 8; ++i) {
        AccountButtons[i] = makeButton(pAuthorisation, QRect(8, 8, 100, 25));
        AccountButtons[i]->setProperty("Tag", i);
        AccountButtons[i]->hide();
        connect(AccountButtons[i], &QPushButton::clicked, this, [this, i] { AccountButtonClick(i); });
        AccountMenuButtons[i] = makeButton(pAuthorisation, QRect(8, 8, 25, 25));
        AccountMenuButtons[i]->setProperty("Tag", i);
        AccountMenuButtons[i]->setText(QStringLiteral("\u25BE"));
        AccountMenuButtons[i]->hide();
        connect(AccountMenuButtons[i], &QPushButton::clicked, this, [this, i] { AccountMenuButtonClick(i); });
    }

    // pFirstAuthorisation
    lbError1 = makeLabel(pFirstAuthorisation, QRect(8, 8, 280, 64), true, Qt::AlignCenter);
    setColour(lbError1, "red");
    lbEnterName = makeLabel(pFirstAuthorisation, QRect(8, 80, 280, 17));
    eFirstLogin = makeEdit(pFirstAuthorisation, QRect(8, 100, 280, 21));
    eFirstLogin->setMaxLength(80);
    connect(eFirstLogin, &QLineEdit::textEdited, this, [this] { eFirstLoginChange(); });
    imGenderBorder = makeLabel(pFirstAuthorisation, QRect(0, 134, 28, 28), false, Qt::AlignCenter);
    imGenderBorder->setFrameShape(QFrame::Box);
    imGenderBorderOver = makeLabel(pFirstAuthorisation, QRect(0, 134, 28, 28), false, Qt::AlignCenter);
    imGenderBorderOver->setFrameShape(QFrame::Box);
    imGenderBorderOver->hide();
    imGenderMale = new hvClickLabel(pFirstAuthorisation);
    imGenderMale->setGeometry(0, 136, 24, 24);
    imGenderMale->setAlignment(Qt::AlignCenter);
    imGenderMale->setText(QStringLiteral("\u2642"));
    imGenderFemale = new hvClickLabel(pFirstAuthorisation);
    imGenderFemale->setGeometry(0, 136, 24, 24);
    imGenderFemale->setAlignment(Qt::AlignCenter);
    imGenderFemale->setText(QStringLiteral("\u2640"));
    connect(imGenderMale, &hvClickLabel::clicked, this, [this] { imGenderMaleClick(); });
    connect(imGenderFemale, &hvClickLabel::clicked, this, [this] { imGenderFemaleClick(); });
    for (hvClickLabel* pic : {imGenderMale, imGenderFemale}) {
        connect(pic, &hvClickLabel::entered, this, [this, pic] {
            centreOn(imGenderBorderOver, pic);
            imGenderBorderOver->show();
        });
        connect(pic, &hvClickLabel::left, this, [this] { imGenderBorderOver->hide(); });
    }
    btRegister = makeButton(pFirstAuthorisation, QRect(111, 216, 75, 25));
    btFirstAuthorisationCancel = makeButton(pFirstAuthorisation, QRect(152, 216, 75, 25));
    connect(btRegister, &QPushButton::clicked, this, [this] { btRegisterClick(); });
    connect(btFirstAuthorisationCancel, &QPushButton::clicked, this, [this] { btFirstAuthorisationCancelClick(); });

    // The first-login panel's controls below the error text keep their design places, from which
    // fitToPanel moves them up while the error text is empty.
    for (QWidget* w : pFirstAuthorisation->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != imGenderBorder && w != imGenderBorderOver) w->setProperty("DesignTop", w->y());
    pFirstAuthorisation->installEventFilter(this);

    // pUserRegistered
    lbAlreadyRegistered = makeLabel(pUserRegistered, QRect(8, 8, 280, 40), true, Qt::AlignCenter);
    setColour(lbAlreadyRegistered, "blue");
    makeRule(pUserRegistered, QRect(8, 56, 280, 2));
    Label7 = makeLabel(pUserRegistered, QRect(8, 64, 280, 40));
    btUserRegisteredEnter = makeButton(pUserRegistered, QRect(8, 108, 280, 25));
    makeRule(pUserRegistered, QRect(8, 142, 280, 2));
    Label8 = makeLabel(pUserRegistered, QRect(8, 150, 280, 40));
    btEnterNewName = makeButton(pUserRegistered, QRect(8, 194, 280, 25));
    connect(btUserRegisteredEnter, &QPushButton::clicked, this, [this] { btUserRegisteredEnterClick(); });
    connect(btEnterNewName, &QPushButton::clicked, this, [this] { btEnterNewNameClick(); });

    // pUserPassword
    Label2 = makeLabel(pUserPassword, QRect(8, 8, 280, 30));
    eUserPassword = makeEdit(pUserPassword, QRect(8, 42, 190, 21));
    eUserPassword->setReadOnly(true);
    btPassChangePassword = makeButton(pUserPassword, QRect(206, 40, 82, 25));
    rvRememberPassword = new QTextBrowser(pUserPassword);
    rvRememberPassword->setGeometry(8, 74, 280, 100);
    rvRememberPassword->setFrameShape(QFrame::NoFrame);
    rvRememberPassword->setStyleSheet(QStringLiteral("background: palette(button)"));
    cbSavePasswordOnPC = makeCheck(pUserPassword, QRect(8, 184, 280, 17), true);
    btUserPasswordOK = makeButton(pUserPassword, QRect(106, 216, 84, 25));
    connect(btUserPasswordOK, &QPushButton::clicked, this, [this] { btUserPasswordOKClick(); });
    connect(btPassChangePassword, &QPushButton::clicked, this, [this] { btPassChangePasswordClick(); });
    tmRememberPassword = new QTimer(this);
    tmRememberPassword->setInterval(200);
    connect(tmRememberPassword, &QTimer::timeout, this, [this] { tmRememberPasswordTimer(); });

    // pPasswordIsWrong
    lbPasswordIsWrong = makeLabel(pPasswordIsWrong, QRect(8, 8, 280, 40), true, Qt::AlignCenter);
    setColour(lbPasswordIsWrong, "red");
    Label9 = makeLabel(pPasswordIsWrong, QRect(8, 60, 280, 17));
    ePasswordWrongPassword = makeEdit(pPasswordIsWrong, QRect(8, 80, 280, 21), true);
    cbShowPasswordWrongPassword = makeCheck(pPasswordIsWrong, QRect(8, 110, 280, 17));
    cbSavePasswordPasswordWrong = makeCheck(pPasswordIsWrong, QRect(8, 132, 280, 17), true);
    btWrongPasswordOK = makeButton(pPasswordIsWrong, QRect(64, 216, 75, 25));
    btWrongPasswordCancel = makeButton(pPasswordIsWrong, QRect(152, 216, 75, 25));
    connect(cbShowPasswordWrongPassword, &QCheckBox::clicked, this, [this] {
        ePasswordWrongPassword->setEchoMode(cbShowPasswordWrongPassword->isChecked() ? QLineEdit::Normal
                                                                                      : QLineEdit::Password);
    });
    connect(btWrongPasswordOK, &QPushButton::clicked, this, [this] { btWrongPasswordOKClick(); });
    connect(btWrongPasswordCancel, &QPushButton::clicked, this, [this] { ShowStartPanel(); });

    // pActivation
    Label4 = makeLabel(pActivation, QRect(8, 4, 280, 17));
    ePasswordActivation = makeEdit(pActivation, QRect(8, 22, 280, 21), true);
    cbShowPasswordActivation = makeCheck(pActivation, QRect(8, 46, 136, 17));
    cbSavePasswordActivation = makeCheck(pActivation, QRect(150, 46, 138, 17), true);
    makeRule(pActivation, QRect(8, 66, 280, 2));
    rvAuthorisationMessage = new RichView(pActivation);
    rvAuthorisationMessage->setObjectName(QStringLiteral("rvAuthorisationMessage"));
    rvAuthorisationMessage->setGeometry(8, 72, 280, 80);
    rvAuthorisationMessage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rvAuthorisationMessage->OnItemHint = [this](int item) { return rvAuthorisationMessageItemHint(item); };
    connect(rvAuthorisationMessage, &RichView::Jump, this, [this](int item) { rvAuthorisationMessageJump(item); });
    connect(rvAuthorisationMessage, &RichView::RVMouseDown, this, [this](Qt::MouseButton b, const QPoint& pos, int item, int) {
        rvAuthorisationMessageRVMouseDown(b, item, rvAuthorisationMessage->viewport()->mapToGlobal(pos));
    });
    pmHyperlink = new QMenu(this);
    pmHyperlink->setObjectName(QStringLiteral("pmHyperlink"));
    miCopyLink = pmHyperlink->addAction(QString());
    miCopyLink->setObjectName(QStringLiteral("miCopyLink"));
    connect(miCopyLink, &QAction::triggered, this, [this] { miCopyLinkClick(); });
    makeRule(pActivation, QRect(8, 156, 280, 2));
    mMessageToModerator = new QPlainTextEdit(pActivation);
    mMessageToModerator->setGeometry(8, 162, 280, 46);
    connect(mMessageToModerator, &QPlainTextEdit::textChanged, this, [this] {
        // At most 255 characters and no line breaks: the login request carries it as one W8 text.
        QString t = mMessageToModerator->toPlainText();
        QString cleaned = t;
        cleaned.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
        cleaned = cleaned.left(255);
        if (cleaned != t) {
            const QSignalBlocker block(mMessageToModerator);
            mMessageToModerator->setPlainText(cleaned);
            mMessageToModerator->moveCursor(QTextCursor::End);
        }
    });
    btActivationOK = makeButton(pActivation, QRect(64, 216, 75, 25));
    btActivationCancel = makeButton(pActivation, QRect(152, 216, 75, 25));
    connect(cbShowPasswordActivation, &QCheckBox::clicked, this, [this] {
        ePasswordActivation->setEchoMode(cbShowPasswordActivation->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
    });
    connect(btActivationOK, &QPushButton::clicked, this, [this] { btActivationOKClick(); });
    connect(btActivationCancel, &QPushButton::clicked, this, [this] { ShowStartPanel(); });

    // pInformation
    lInformation = makeLabel(pInformation, QRect(8, 8, 280, 196), true, Qt::AlignCenter);
    btInformationOK = makeButton(pInformation, QRect(110, 216, 75, 25));
    connect(btInformationOK, &QPushButton::clicked, this, [this] { ShowStartPanel(); });

    // pOtherUsingAccount
    lbOtherUsingAccountInformation = makeLabel(pOtherUsingAccount, QRect(8, 8, 280, 196), true, Qt::AlignCenter);
    btOtherUsingAccountReconnect = makeButton(pOtherUsingAccount, QRect(16, 216, 128, 25));
    btOtherUsingAccountExit = makeButton(pOtherUsingAccount, QRect(152, 216, 128, 25));
    connect(btOtherUsingAccountReconnect, &QPushButton::clicked, this, [this] { ReconnectNow(); });
    connect(btOtherUsingAccountExit, &QPushButton::clicked, this, [this] {
        if (links_) links_->formFacts().Close1Click();
    });

    // pIPLimitIsOver
    lbIPLimitIsOver = makeLabel(pIPLimitIsOver, QRect(8, 8, 280, 80));
    mIPLimitIsOverText = new QPlainTextEdit(pIPLimitIsOver);
    mIPLimitIsOverText->setGeometry(8, 92, 280, 116);
    mIPLimitIsOverText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(mIPLimitIsOverText, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = mIPLimitIsOverText->toPlainText();
        if (t.size() > 1000) {
            const QSignalBlocker block(mIPLimitIsOverText);
            mIPLimitIsOverText->setPlainText(t.left(1000));
            mIPLimitIsOverText->moveCursor(QTextCursor::End);
        }
    });
    btIPLimitIsOverSend = makeButton(pIPLimitIsOver, QRect(64, 216, 75, 25));
    btIPLimitIsOverCancel = makeButton(pIPLimitIsOver, QRect(152, 216, 75, 25));
    connect(btIPLimitIsOverSend, &QPushButton::clicked, this, [this] { btIPLimitIsOverSendClick(); });
    connect(btIPLimitIsOverCancel, &QPushButton::clicked, this, [this] { ShowStartPanel(); });

    // The account menu.
    pmAccount = new QMenu(this);
    miSavePassword = pmAccount->addAction(QString());
    miSavePassword->setCheckable(true);
    pmAccount->addSeparator();
    miChangePassword = pmAccount->addAction(QString());
    pmAccount->addSeparator();
    miDeleteFromClient = pmAccount->addAction(QString());
    miDeleteFromServer = pmAccount->addAction(QString());
    connect(pmAccount, &QMenu::aboutToShow, this, [this] { pmAccountPopup(); });
    connect(miSavePassword, &QAction::triggered, this, [this] { miSavePasswordClick(); });
    connect(miChangePassword, &QAction::triggered, this, [this] { miChangePasswordClick(); });
    connect(miDeleteFromClient, &QAction::triggered, this, [this] { miDeleteFromClientClick(); });
    connect(miDeleteFromServer, &QAction::triggered, this, [this] { miDeleteFromServerClick(); });

    CloseQuitsProgram = true;
    miSavePassword->setObjectName(QStringLiteral("miSavePassword"));
    miChangePassword->setObjectName(QStringLiteral("miChangePassword"));
    miDeleteFromClient->setObjectName(QStringLiteral("miDeleteFromClient"));
    miDeleteFromServer->setObjectName(QStringLiteral("miDeleteFromServer"));
    btInformationOK->setObjectName(QStringLiteral("btInformationOK"));
    btActivationOK->setObjectName(QStringLiteral("btActivationOK"));
    btActivationCancel->setObjectName(QStringLiteral("btActivationCancel"));
    btRegister->setObjectName(QStringLiteral("btRegister"));
    btFirstAuthorisationCancel->setObjectName(QStringLiteral("btFirstAuthorisationCancel"));
    btWrongPasswordOK->setObjectName(QStringLiteral("btWrongPasswordOK"));
    btWrongPasswordCancel->setObjectName(QStringLiteral("btWrongPasswordCancel"));
    btUserPasswordOK->setObjectName(QStringLiteral("btUserPasswordOK"));
    btOtherUsingAccountReconnect->setObjectName(QStringLiteral("btOtherUsingAccountReconnect"));
    btOtherUsingAccountExit->setObjectName(QStringLiteral("btOtherUsingAccountExit"));
    btPassChangePassword->setObjectName(QStringLiteral("btPassChangePassword"));
    Label9->setObjectName(QStringLiteral("Label9"));
    cbShowPasswordActivation->setObjectName(QStringLiteral("cbShowPasswordActivation"));
    cbShowPasswordWrongPassword->setObjectName(QStringLiteral("cbShowPasswordWrongPassword"));
    cbSavePasswordActivation->setObjectName(QStringLiteral("cbSavePasswordActivation"));
    cbSavePasswordPasswordWrong->setObjectName(QStringLiteral("cbSavePasswordPasswordWrong"));
    Label4->setObjectName(QStringLiteral("Label4"));
    lbEnterName->setObjectName(QStringLiteral("lbEnterName"));
    lbAlreadyRegistered->setObjectName(QStringLiteral("lbAlreadyRegistered"));
    Label7->setObjectName(QStringLiteral("Label7"));
    btUserRegisteredEnter->setObjectName(QStringLiteral("btUserRegisteredEnter"));
    Label8->setObjectName(QStringLiteral("Label8"));
    btEnterNewName->setObjectName(QStringLiteral("btEnterNewName"));
    cbShowAuthorisationWindow->setObjectName(QStringLiteral("cbShowAuthorisationWindow"));
    Label2->setObjectName(QStringLiteral("Label2"));
    rvRememberPassword->setObjectName(QStringLiteral("rvRememberPassword"));
    cbSavePasswordOnPC->setObjectName(QStringLiteral("cbSavePasswordOnPC"));
    lbPasswordIsWrong->setObjectName(QStringLiteral("lbPasswordIsWrong"));
    lbIPLimitIsOver->setObjectName(QStringLiteral("lbIPLimitIsOver"));
    btIPLimitIsOverSend->setObjectName(QStringLiteral("btIPLimitIsOverSend"));
    btIPLimitIsOverCancel->setObjectName(QStringLiteral("btIPLimitIsOverCancel"));
    ApplyLanguage();
}

TfAuthorisation::~TfAuthorisation() {
    if (fAuthorisation == this) fAuthorisation = nullptr;
}

void TfAuthorisation::ApplyLanguage() {
    setWindowTitle(lang("Authorisation", 32));
    cbShowAuthorisationWindow->setText(lang("Authorisation", 21));
    Label4->setText(lang("Authorisation", 20));
    lbAlreadyRegistered->setText(lang("Authorisation", 22));
    Label7->setText(lang("Authorisation", 23));
    btUserRegisteredEnter->setText(lang("Authorisation", 24));
    Label8->setText(lang("Authorisation", 25));
    btEnterNewName->setText(lang("Authorisation", 26));
    lbEnterName->setText(lang("Authorisation", 27));
    Label2->setText(lang("Authorisation", 28));
    SetRememberPasswordText(lang("Authorisation", 29));
    cbSavePasswordOnPC->setText(lang("Authorisation", 30));
    lbPasswordIsWrong->setText(lang("Authorisation", 31));
    lbIPLimitIsOver->setText(lang("Authorisation", 34));
    miSavePassword->setText(lang("Authorisation", 36));
    miChangePassword->setText(lang("Authorisation", 37));
    miDeleteFromClient->setText(lang("Authorisation", 38));
    miDeleteFromServer->setText(lang("Authorisation", 39));
    miCopyLink->setText(lang("Buttons", 25));
    for (QPushButton* b : {btInformationOK, btActivationOK, btRegister, btWrongPasswordOK}) b->setText(lang("Buttons", 3));
    if (btUserPasswordOK->isEnabled()) btUserPasswordOK->setText(lang("Buttons", 3));
    for (QPushButton* b : {btActivationCancel, btFirstAuthorisationCancel, btWrongPasswordCancel, btIPLimitIsOverCancel})
        b->setText(lang("Buttons", 4));
    btIPLimitIsOverSend->setText(lang("Buttons", 7));
    btPassChangePassword->setText(lang("Buttons", 13));
    btOtherUsingAccountExit->setText(lang("Buttons", 45));
    btOtherUsingAccountReconnect->setText(lang("Buttons", 46));
    Label9->setText(lang("Password", 1));
    cbShowPasswordActivation->setText(lang("Password", 2));
    cbShowPasswordWrongPassword->setText(lang("Password", 2));
    cbSavePasswordActivation->setText(lang("Password", 3));
    cbSavePasswordPasswordWrong->setText(lang("Password", 3));
}

QWidget* TfAuthorisation::panelByName(const QByteArray& name) const {
    QWidget* const panels[] = {pAuthorisation, pFirstAuthorisation, pUserRegistered, pUserPassword, pPasswordIsWrong,
                               pActivation,    pInformation,        pOtherUsingAccount, pIPLimitIsOver};
    for (int i = 0; i < 9; ++i)
        if (name == PanelNames[i]) return panels[i];
    return nullptr;
}

QByteArray TfAuthorisation::CurrentPanelName() const {
    for (const char* n : PanelNames)
        if (panelByName(n)->isVisibleTo(const_cast<TfAuthorisation*>(this))) return QByteArray(n);
    return {};
}

void TfAuthorisation::centreOn(QWidget* frame, QWidget* picture) {
    frame->move(picture->x() + picture->width() / 2 - frame->width() / 2,
                picture->y() + picture->height() / 2 - frame->height() / 2);
}

void TfAuthorisation::ShowPanel(const QByteArray& name) {
    QWidget* target = panelByName(name);
    if (!target) {
        ShowMessageBox(QStringLiteral("Error in module 700"), 0, 0);
        return;
    }
    const bool visible = isVisible();
    auto focus = [visible](QWidget* w) {
        if (visible) w->setFocus();
    };
    if (name == "pAuthorisation") {
        LayoutAccountButtons();
        cbShowAuthorisationWindow->setChecked(Accounts.ShowLoginWindow);
    } else if (name == "pUserPassword") {
        cbSavePasswordOnPC->setChecked(true);
        btPassChangePassword->setEnabled(true);
        btUserPasswordOK->setEnabled(false);
        btUserPasswordOK->setText(lang("Buttons", 3) + QStringLiteral(" [10]"));
        PasswordShownTick = GetTickCount();
        tmRememberPassword->start();
    } else if (name == "pFirstAuthorisation") {
        lbError1->clear();
        const int s24 = scaled(24), s28 = scaled(28), gap = scaled(7);
        imGenderMale->resize(s24, s24);
        imGenderFemale->resize(s24, s24);
        imGenderBorder->resize(s28, s28);
        imGenderBorderOver->resize(s28, s28);
        // The pictures of the user icons pack, when the packs are loaded; the glyphs stand in
        // before that.
        const std::pair<QLabel*, const char*> pictures[] = {{imGenderMale, "Male"}, {imGenderFemale, "Female"},
                                                            {imGenderBorder, "GenderBorder_normal"},
                                                            {imGenderBorderOver, "GenderBorder_over"}};
        for (const auto& [label, pictureName] : pictures) {
            if (MainGraphics.ProgramFolder.isEmpty())
                break;
            const QImage png = MainGraphics.GetPng(QStringLiteral("UserIcons"), QLatin1String(pictureName));
            if (png.isNull())
                continue;
            label->setText(QString());
            label->setFrameShape(QFrame::NoFrame);
            label->setPixmap(QPixmap::fromImage(
                png.scaled(label->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        }
        const int w = pFirstAuthorisation->width();
        imGenderMale->move(w / 2 - (gap + imGenderMale->width() + imGenderFemale->width()) / 2, imGenderMale->y());
        imGenderFemale->move(imGenderMale->x() + imGenderMale->width() + gap, imGenderFemale->y());
        NewAccountFemale = false;
        centreOn(imGenderBorder, imGenderMale);
        if (Accounts.Count != 0) {
            btRegister->move(btIPLimitIsOverSend->x(), btRegister->y());
            btFirstAuthorisationCancel->move(btIPLimitIsOverCancel->x(), btFirstAuthorisationCancel->y());
            btFirstAuthorisationCancel->show();
        } else {
            btRegister->move(w / 2 - btRegister->width() / 2, btRegister->y());
            btFirstAuthorisationCancel->hide();
        }
        eFirstLogin->clear();
        btRegister->setEnabled(true);
        focus(eFirstLogin);
    } else if (name == "pPasswordIsWrong") {
        ePasswordWrongPassword->clear();
        ePasswordWrongPassword->setEchoMode(QLineEdit::Password);
        cbShowPasswordWrongPassword->setChecked(false);
        cbSavePasswordPasswordWrong->setChecked(Accounts.GetSavePassword(Accounts.PendingLogin));
        btWrongPasswordOK->setEnabled(true);
        btWrongPasswordCancel->setEnabled(true);
    } else if (name == "pActivation") {
        btActivationOK->setEnabled(true);
        mMessageToModerator->clear();
        ePasswordActivation->clear();
        ePasswordActivation->setEchoMode(QLineEdit::Password);
        cbShowPasswordActivation->setChecked(false);
        cbSavePasswordActivation->setChecked(true);
        focus(ePasswordActivation);
    } else if (name == "pInformation") {
        focus(btInformationOK);
    } else if (name == "pOtherUsingAccount") {
        CloseQuitsProgram = true;
        focus(btOtherUsingAccountExit);
    } else if (name == "pIPLimitIsOver") {
        mIPLimitIsOverText->clear();
        focus(mIPLimitIsOverText);
    }
    for (const char* n : PanelNames) panelByName(n)->setVisible(panelByName(n) == target);
    fitToPanel();
}

void TfAuthorisation::fitToPanel() {
    constexpr int DesignHeight = 252;
    constexpr int ErrorHeight = 64;
    const bool firstLogin = !pFirstAuthorisation->isHidden();
    const int errorTop = lbError1->property("DesignTop").toInt();
    // The empty error text keeps no room (and stays shown, so that a new text asks for it).
    const int band = firstLogin && lbError1->text().isEmpty() ? errorTop + ErrorHeight : 0;
    if (firstLogin) {
        lbError1->resize(lbError1->width(), band ? 0 : ErrorHeight);
        for (QWidget* w : pFirstAuthorisation->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QVariant top = w->property("DesignTop");
            if (w != lbError1 && top.isValid()) w->move(w->x(), top.toInt() - band);
        }
        // The frames go with the pictures they mark.
        centreOn(imGenderBorder, NewAccountFemale ? imGenderFemale : imGenderMale);
        imGenderBorderOver->move(imGenderBorderOver->x(), imGenderBorder->y());
    }
    if (height() != DesignHeight - band) setFixedSize(width(), DesignHeight - band);
}

bool TfAuthorisation::eventFilter(QObject* watched, QEvent* event) {
    // A new error text asks the panel to lay out again: its room opens or closes.
    if (watched == pFirstAuthorisation && event->type() == QEvent::LayoutRequest) fitToPanel();
    return QDialog::eventFilter(watched, event);
}

QWidget* TfAuthorisation::panelStartControl(const QByteArray& name) const {
    if (name == "pFirstAuthorisation") return eFirstLogin;
    if (name == "pActivation") return ePasswordActivation;
    if (name == "pInformation") return btInformationOK;
    if (name == "pOtherUsingAccount") return btOtherUsingAccountExit;
    if (name == "pIPLimitIsOver") return mIPLimitIsOverText;
    return nullptr;
}

void TfAuthorisation::showEvent(QShowEvent* event) {
    fitToPanel();
    QDialog::showEvent(event);
    // The dialog is what the user answers next: it comes to the front and takes the keyboard, on
    // the control its panel starts with. A tool window is not given the focus on its own.
    raise();
    activateWindow();
    if (QWidget* start = panelStartControl(CurrentPanelName())) start->setFocus(Qt::ActiveWindowFocusReason);
}

void TfAuthorisation::ShowStartPanel() { ShowPanel(Accounts.Count != 0 ? "pAuthorisation" : "pFirstAuthorisation"); }

void TfAuthorisation::SetRunTimeButtonsEnabled(bool enabled) {
    for (int i = 0; i < 8; ++i) {
        AccountButtons[i]->setEnabled(enabled);
        AccountMenuButtons[i]->setEnabled(enabled);
    }
}

void TfAuthorisation::LayoutAccountButtons() {
    const int h = btRegister->height();
    const int w = pAuthorisation->width();
    const int s2 = scaled(2), s3 = scaled(3), s8 = scaled(8);
    for (int i = 0; i < 8; ++i) {
        AccountButtons[i]->hide();
        AccountMenuButtons[i]->hide();
    }
    QPushButton* newName = AccountButtons[7];
    newName->setGeometry(s8, s8, w - s8 - s8, h);
    newName->setText(lang("Authorisation", 16));
    newName->setEnabled(true);
    newName->show();
    Bevel7->move(Bevel7->x(), newName->y() + newName->height() + s8 - Bevel7->height() + s3);
    const double c = Bevel7->y() + Bevel7->height() / 2;
    const double d = (Bevel6->y() + Bevel7->height() - Bevel7->y()) / 2;
    int y = static_cast<int>(c - s2 + d - ((h + s2) * Accounts.Count - s2) * 0.5);
    for (int i = 0; i < Accounts.Count && i < 7; ++i) {
        QPushButton* b = AccountButtons[i];
        b->setGeometry(s8, y, w - h - s8 - s8 - s8, h);
        b->setText(ReplaceFirst(lang("Authorisation", 17), QStringLiteral("%NAME%"),
                                         Accounts.SavedAccounts[i].Login));
        AccountMenuButtons[i]->setGeometry(b->x() + b->width() + s8, y, h, h);
        b->setEnabled(true);
        b->show();
        AccountMenuButtons[i]->setEnabled(true);
        AccountMenuButtons[i]->show();
        y = b->y() + b->height() + s2;
    }
    Bevel7->setVisible(Accounts.Count < 6);
    Bevel6->setVisible(Accounts.Count < 6);
}

void TfAuthorisation::storeShowAtStartChoice() {
    if (cbShowAuthorisationWindow->isChecked() != Accounts.ShowLoginWindow) {
        Accounts.ShowLoginWindow = cbShowAuthorisationWindow->isChecked();
        Accounts.SaveAccounts();
    }
}

void TfAuthorisation::AccountButtonClick(int tag) {
    if (!connected()) {
        showNotConnected();
        return;
    }
    if (tag == 7) {
        if (Accounts.Count >= hvAccounts::MaxAccounts) {
            ShowMessageBox(lang("Authorisation", 0), 3, 0);
            return;
        }
        storeShowAtStartChoice();
        ShowPanel("pFirstAuthorisation");
        return;
    }
    storeShowAtStartChoice();
    LoginWithAccount(tag, true);
}

void TfAuthorisation::LoginWithAccount(int index, bool savedLogin) {
    if (index < 0 || index >= Accounts.Count) return;
    const QString login = Accounts.SavedAccounts[index].Login;
    if (links_ && links_->session().FindOwnUser() >= 0 && Accounts.CurrentLogin == login) {
        close();
        return;
    }
    const QByteArray credential = Accounts.GetLoginCredential(index, this);
    if (credential.isEmpty() || credential[0] == '\0') {
        ShowStartPanel();
        show();
        return;
    }
    SetRunTimeButtonsEnabled(false);
    if (links_)
        links_->loginPart().SendAuthorisation(login, HexToBin16(credential.mid(1)), savedLogin,
                                       mMessageToModerator->toPlainText(), false);
}

void TfAuthorisation::eFirstLoginChange() {
    const int caret = eFirstLogin->cursorPosition();
    QString text = eFirstLogin->text();
    const int version = links_ ? links_->serverLink().ServerVersionNumber() : 100;
    if (version < 588 && text.size() > 40) text = text.left(40);
    text = NormaliseNick(text, false);
    if (text != eFirstLogin->text()) eFirstLogin->setText(text);
    eFirstLogin->setCursorPosition(qMin(caret, text.size()));
}

void TfAuthorisation::btRegisterClick() {
    const QString name = NormaliseNick(eFirstLogin->text(), true);
    eFirstLogin->setText(name);
    if (!IsValidNick(name)) return;
    if (!connected()) {
        showNotConnected();
        return;
    }
    if (links_ && links_->session().FindOwnUser() >= 0 && Accounts.CurrentLogin == name) {
        close();
        return;
    }
    const int i = Accounts.FindAccount(name);
    if (i < 0 && Accounts.Count >= hvAccounts::MaxAccounts) {
        ShowMessageBox(lang("Authorisation", 0), 3, 0);
        return;
    }
    btRegister->setEnabled(false);
    if (i >= 0)
        LoginWithAccount(i, true);
    else if (links_)
        links_->loginPart().SendAuthorisation(name, QByteArray(), false, QString(), true);
}

void TfAuthorisation::imGenderMaleClick() {
    NewAccountFemale = false;
    centreOn(imGenderBorder, imGenderMale);
}

void TfAuthorisation::imGenderFemaleClick() {
    NewAccountFemale = true;
    centreOn(imGenderBorder, imGenderFemale);
}

void TfAuthorisation::btUserRegisteredEnterClick() {
    lbPasswordIsWrong->hide();
    ShowPanel("pPasswordIsWrong");
}

void TfAuthorisation::btEnterNewNameClick() { ShowPanel("pFirstAuthorisation"); }

void TfAuthorisation::btFirstAuthorisationCancelClick() { ShowPanel("pAuthorisation"); }

void TfAuthorisation::btWrongPasswordOKClick() {
    if (!connected()) {
        showNotConnected();
        return;
    }
    btWrongPasswordOK->setEnabled(false);
    btWrongPasswordCancel->setEnabled(false);
    const QByteArray digest = MD5Hex(ePasswordWrongPassword->text());
    Accounts.SetPassword(Accounts.PendingLogin, digest, cbSavePasswordPasswordWrong->isChecked());
    links_->accountPanels().RebuildAccountsMenu();
    links_->loginPart().SendAuthorisation(Accounts.PendingLogin, HexToBin16(digest), false, QString(), false);
}

void TfAuthorisation::btActivationOKClick() {
    if (!connected()) {
        showNotConnected();
        return;
    }
    if (links_->session().FindOwnUser() >= 0 && Accounts.CurrentLogin == Accounts.PendingLogin) {
        close();
        return;
    }
    btActivationOK->setEnabled(false);
    const QByteArray digest = MD5Hex(ePasswordActivation->text());
    Accounts.SetPassword(Accounts.PendingLogin, digest, cbSavePasswordActivation->isChecked());
    links_->accountPanels().RebuildAccountsMenu();
    links_->loginPart().SendAuthorisation(Accounts.PendingLogin, HexToBin16(digest), false,
                                   mMessageToModerator->toPlainText(), false);
}

void TfAuthorisation::tmRememberPasswordTimer() {
    const quint32 elapsed = (GetTickCount() - PasswordShownTick) / 1000u;
    const qint64 n = 10 - static_cast<qint64>(elapsed);
    if (n >= 1 && n <= 10) {
        btUserPasswordOK->setText(lang("Buttons", 3) + QStringLiteral(" [%1]").arg(n));
    } else {
        btUserPasswordOK->setText(lang("Buttons", 3));
        btUserPasswordOK->setEnabled(true);
        tmRememberPassword->stop();
    }
}

void TfAuthorisation::btUserPasswordOKClick() {
    if (!cbSavePasswordOnPC->isChecked()) {
        Accounts.SetCurrentSavePassword(QByteArray(), false);
        if (links_) links_->accountPanels().RebuildAccountsMenu();
    }
    tmRememberPassword->stop();
    close();
    if (!Accounts.NoProfilePrompt && links_) links_->mainMenus().OpenOwnProfileEditor();
}

void TfAuthorisation::btIPLimitIsOverSendClick() {
    const QString text = TrimBlanksAndControls(mIPLimitIsOverText->toPlainText()).left(1000);
    if (text.isEmpty()) return;
    if (!links_) return;
    links_->serverLink().SendPacket(PacketModeratorRequest, BuildModeratorRequest(text, links_->loginPart().MachineIdentifier()));
    lInformation->setText(lang("Authorisation", 35));
    ShowPanel("pInformation");
}

void TfAuthorisation::SetRememberPasswordText(const QString& source) {
    QString text = source;
    QString html;
    auto add = [&html](const QString& part, bool bold) {
        const QString esc = part.toHtmlEscaped();
        html += bold ? QStringLiteral("<b><span style=\"color:red\">") + esc + QStringLiteral("</span></b>") : esc;
    };
    for (int at = text.indexOf(QLatin1String("[b]")); at >= 0; at = text.indexOf(QLatin1String("[b]"))) {
        add(text.left(at), false);
        text.remove(0, at + 3);
        const int end = text.indexOf(QLatin1String("[/b]"));
        if (end >= 0) {
            add(text.left(end), true);
            text.remove(0, end + 4);
        }
    }
    add(text, false);
    rvRememberPassword->setHtml(QStringLiteral("<p>") + html + QStringLiteral("</p>"));
}

void TfAuthorisation::SetAuthorisationMessage(const QString& text) {
    RVStyle* sheet = links_ ? links_->chatRendering().StyleSheet(ChatStyleSheet::UserInformation) : nullptr;
    if (sheet && rvAuthorisationMessage->Style() != sheet) rvAuthorisationMessage->SetStyle(sheet);
    rvAuthorisationMessage->Clear();
    if (links_)
        links_->chatRendering().AddMarkupText(text, *rvAuthorisationMessage, false, 0, QString(), QString());
    else
        rvAuthorisationMessage->AddText(text, 0, 0);
    rvAuthorisationMessage->Format();
}

QString TfAuthorisation::rvAuthorisationMessageItemHint(int item) const {
    if (!rvAuthorisationMessage->ValidItem(item) || !links_) return QString();
    const QString target = MarkupWriter::LinkTarget(rvAuthorisationMessage->GetItemTag(item));
    return target.isEmpty() ? QString() : links_->chatLines().DescribeInternalLink(target);
}

void TfAuthorisation::rvAuthorisationMessageJump(int item) {
    if (!rvAuthorisationMessage->ValidItem(item) || !links_) return;
    const QString target = MarkupWriter::LinkTarget(rvAuthorisationMessage->GetItemTag(item));
    // The server's text is from others: the link rules ask before opening anything outside.
    if (!target.isEmpty()) links_->chatLines().FollowInternalLink(target, 1);
}

void TfAuthorisation::rvAuthorisationMessageRVMouseDown(Qt::MouseButton button, int item, const QPoint& globalPos) {
    if (button != Qt::RightButton || !rvAuthorisationMessage->ValidItem(item)) return;
    ClickedLink = MarkupWriter::LinkTarget(rvAuthorisationMessage->GetItemTag(item));
    if (!ClickedLink.isEmpty()) pmHyperlink->popup(globalPos);
}

void TfAuthorisation::miCopyLinkClick() {
    if (!ClickedLink.isEmpty()) QApplication::clipboard()->setText(ClickedLink);
}

void TfAuthorisation::ReconnectNow() {
    CloseQuitsProgram = false;
    Accounts.StateText.clear();
    Accounts.CurrentIndex = -1;
    Accounts.Current = -1;
    WasLoggedIn = false;
    if (links_) {
        links_->connection().SetLoginAcceptedThisRun(false);
        links_->connection().SetReconnectEnabled(true);
        links_->connection().ScheduleReconnect(1, 1, true, false);
    }
    close();
}

void TfAuthorisation::closeEvent(QCloseEvent* event) {
    if (CloseQuitsProgram) {
        if (links_) links_->formFacts().Close1Click();
        event->accept();
        return;
    }
    if (links_ && links_->formWindow().isVisible() && isActiveWindow()) {
        links_->formWindow().raise();
        links_->formWindow().activateWindow();
    }
    storeShowAtStartChoice();
    tmRememberPassword->stop();
    event->accept();
}

void TfAuthorisation::CloseWithoutQuitting() {
    const bool quits = CloseQuitsProgram;
    CloseQuitsProgram = false;
    close();
    CloseQuitsProgram = quits;
}

void TfAuthorisation::reject() { close(); }

void TfAuthorisation::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool esc = event->key() == Qt::Key_Escape;
    if (!enter && !esc) {
        QDialog::keyPressEvent(event);
        return;
    }
    bool handled = false;
    const QByteArray panel = CurrentPanelName();
    if (panel == "pAuthorisation") {
        if (esc) {
            close();
            handled = true;
        }
    } else if (panel == "pUserRegistered") {
        if (esc) {
            btEnterNewNameClick();
            handled = true;
        }
    } else if (panel == "pUserPassword") {
        if (esc) {
            btUserPasswordOKClick();
            handled = true;
        }
    } else if (panel == "pFirstAuthorisation") {
        if (enter && !btRegister->hasFocus() && !btFirstAuthorisationCancel->hasFocus()) {
            btRegisterClick();
            handled = true;
        } else if (esc) {
            if (btFirstAuthorisationCancel->isVisibleTo(this))
                btFirstAuthorisationCancelClick();
            else
                close();
            handled = true;
        }
    } else if (panel == "pPasswordIsWrong") {
        if (enter && !btWrongPasswordOK->hasFocus() && !btWrongPasswordCancel->hasFocus()) {
            if (btWrongPasswordOK->isEnabled()) btWrongPasswordOKClick();
            handled = true;
        } else if (esc && btWrongPasswordCancel->isEnabled()) {
            ShowStartPanel();
            handled = true;
        }
    } else if (panel == "pActivation") {
        if (esc && btActivationCancel->isEnabled() && btActivationCancel->isVisibleTo(this)) {
            ShowStartPanel();
            handled = true;
        }
    }
    if (handled)
        event->accept();
    else if (!esc)
        QDialog::keyPressEvent(event);
}

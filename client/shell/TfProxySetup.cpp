#include "client/shell/TfProxySetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "client/foundation/dialogs/MessageBox.h"
#include "client/language/LangString.h"
#include "client/parts/FormWindows.h"

FORM_GLOBAL(TfProxySetup, fProxySetup);

TfProxySetup::TfProxySetup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fProxySetup"));
    auto* layout = new QVBoxLayout(this);
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    gbAddress = static_cast<QGroupBox*>(named(new QGroupBox(this), "gbAddress"));
    auto* addressLayout = new QVBoxLayout(gbAddress);
    eProxyAddress = static_cast<QLineEdit*>(named(new QLineEdit(gbAddress), "eProxyAddress"));
    addressLayout->addWidget(eProxyAddress);
    gbPort = static_cast<QGroupBox*>(named(new QGroupBox(this), "gbPort"));
    auto* portLayout = new QVBoxLayout(gbPort);
    seProxyPort = static_cast<QSpinBox*>(named(new QSpinBox(gbPort), "seProxyPort"));
    seProxyPort->setRange(1, 65535);
    seProxyPort->setValue(1080);
    portLayout->addWidget(seProxyPort);
    auto* top = new QHBoxLayout;
    top->addWidget(gbAddress, 3);
    top->addWidget(gbPort, 1);
    layout->addLayout(top);

    gbAuthentication = static_cast<QGroupBox*>(named(new QGroupBox(this), "gbAuthentication"));
    auto* auth = new QGridLayout(gbAuthentication);
    cbProxyAuthentication = static_cast<QCheckBox*>(named(new QCheckBox(gbAuthentication), "cbProxyAuthentication"));
    auth->addWidget(cbProxyAuthentication, 0, 0, 1, 2);
    eProxyLoginLabel = static_cast<QLabel*>(named(new QLabel(gbAuthentication), "eProxyLogin_label"));
    eProxyLoginLabel->setTextFormat(Qt::PlainText);
    eProxyLogin = static_cast<QLineEdit*>(named(new QLineEdit(gbAuthentication), "eProxyLogin"));
    eProxyPasswordLabel = static_cast<QLabel*>(named(new QLabel(gbAuthentication), "eProxyPassword_label"));
    eProxyPasswordLabel->setTextFormat(Qt::PlainText);
    eProxyPassword = static_cast<QLineEdit*>(named(new QLineEdit(gbAuthentication), "eProxyPassword"));
    cbShowPassword = static_cast<QCheckBox*>(named(new QCheckBox(gbAuthentication), "cbShowPassword"));
    eProxyLoginLabel->setBuddy(eProxyLogin);
    eProxyPasswordLabel->setBuddy(eProxyPassword);
    auth->addWidget(eProxyLoginLabel, 1, 0);
    auth->addWidget(eProxyLogin, 2, 0);
    auth->addWidget(eProxyPasswordLabel, 1, 1);
    auth->addWidget(eProxyPassword, 2, 1);
    auth->addWidget(cbShowPassword, 3, 1);
    layout->addWidget(gbAuthentication);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btOK = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("OK"), this), "btOK"));
    btCancel = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("Cancel"), this), "btCancel"));
    btOK->setAutoDefault(false);
    btCancel->setAutoDefault(false);
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);

    connect(btOK, &QPushButton::clicked, this, &TfProxySetup::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &TfProxySetup::btCancelClick);
    connect(cbProxyAuthentication, &QCheckBox::clicked, this, &TfProxySetup::UpdateProxyAuthFields);
    connect(cbShowPassword, &QCheckBox::clicked, this, &TfProxySetup::cbShowPasswordClick);
    connect(eProxyAddress, &QLineEdit::textChanged, this, &TfProxySetup::eProxyAddressChange);
    eProxyPassword->setEchoMode(QLineEdit::Password);
    UpdateProxyAuthFields();
}

TfProxySetup::~TfProxySetup()
{
    if (fProxySetup == this)
        fProxySetup = nullptr;
}

void TfProxySetup::ApplyLanguage()
{
    // The texts of the controls come from the language subsystem's binding table.
}

QString TfProxySetup::Address() const { return eProxyAddress->text().trimmed(); }

void TfProxySetup::FillFrom(const sProxySettings& proxy)
{
    eProxyAddress->setText(proxy.Address);
    seProxyPort->setValue(proxy.Port);
    cbProxyAuthentication->setChecked(proxy.Authentication);
    eProxyLogin->setText(proxy.Login);
    eProxyPassword->setText(proxy.Password);
    UpdateProxyAuthFields();
}

sProxySettings TfProxySetup::Values(bool enabled) const
{
    sProxySettings p;
    p.Enabled = enabled;
    p.Address = Address();
    p.Port = seProxyPort->value();
    p.Authentication = cbProxyAuthentication->isChecked();
    p.Login = eProxyLogin->text();
    p.Password = eProxyPassword->text();
    return p;
}

bool TfProxySetup::Execute()
{
    OkPressed = false;
    const QString address = eProxyAddress->text();
    const QString login = eProxyLogin->text();
    const QString password = eProxyPassword->text();
    const int port = seProxyPort->value();
    const bool authentication = cbProxyAuthentication->isChecked();
    btOK->setEnabled(!Address().isEmpty());
    exec();
    if (!OkPressed) {
        eProxyAddress->setText(address);
        eProxyLogin->setText(login);
        eProxyPassword->setText(password);
        seProxyPort->setValue(port);
        cbProxyAuthentication->setChecked(authentication);
        UpdateProxyAuthFields();
    }
    return OkPressed;
}

void TfProxySetup::showEvent(QShowEvent* event)
{
    eProxyAddress->setFocus();
    cbShowPassword->setChecked(false);
    eProxyPassword->setEchoMode(QLineEdit::Password);
    QDialog::showEvent(event);
}

void TfProxySetup::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        btCancel->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfProxySetup::btOKClick()
{
    const QString address = Address();
    // A proxy at the server's own address would only loop back to the server.
    hvSettingsWindow* options = SettingsWindow();
    if (options && !address.isEmpty()
        && address.toLower() == options->ServerAddressText().trimmed().toLower()) {
        ShowMessageBox(LangString(QStringLiteral("FirstStart"), 11), mbIconWarning, mbButtonsOK);
        return;
    }
    OkPressed = true;
    accept();
}

void TfProxySetup::btCancelClick() { reject(); }

void TfProxySetup::cbShowPasswordClick()
{
    eProxyPassword->setEchoMode(cbShowPassword->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}

void TfProxySetup::eProxyAddressChange() { btOK->setEnabled(!Address().isEmpty()); }

void TfProxySetup::UpdateProxyAuthFields()
{
    const bool on = cbProxyAuthentication->isChecked();
    for (QLineEdit* edit : {eProxyLogin, eProxyPassword}) {
        edit->setEnabled(on);
        edit->setReadOnly(!on);
    }
    cbShowPassword->setEnabled(on);
}

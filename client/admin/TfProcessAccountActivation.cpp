#include "client/admin/TfProcessAccountActivation.h"

#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "client/accounts/hvAccounts.h"
#include "client/admin/ActivationRequests.h"
#include "client/foundation/dialogs/DialogButtons.h"
#include "client/foundation/text/TextFormat.h"
#include "client/language/LangString.h"

FORM_GLOBAL(TfProcessAccountActivation, fProcessAccountActivation);

namespace {

QSpinBox* MakePeriodBox(QWidget* parent, const char* name, int x)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(0, 9999999);
    box->setGeometry(x, 40, 90, 22);
    return box;
}

QLabel* MakePeriodLabel(QWidget* parent, const char* name, int x)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(x, 20, 90, 18);
    return label;
}

}  // namespace

TfProcessAccountActivation::TfProcessAccountActivation(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fProcessAccountActivation"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(330, 200);
    gbReason = new QGroupBox(this);
    gbReason->setObjectName(QStringLiteral("gbReason"));
    gbReason->setGeometry(8, 6, 314, 58);
    cbeReason = new QComboBox(gbReason);
    cbeReason->setObjectName(QStringLiteral("cbeReason"));
    cbeReason->setEditable(true);
    cbeReason->setInsertPolicy(QComboBox::NoInsert);
    cbeReason->setMaxVisibleItems(16);
    cbeReason->lineEdit()->setMaxLength(255);
    if (cbeReason->completer())
        cbeReason->completer()->setCompletionMode(QCompleter::InlineCompletion);
    cbeReason->setGeometry(10, 22, 294, 24);
    gbExpiryDate = new QGroupBox(this);
    gbExpiryDate->setObjectName(QStringLiteral("gbExpiryDate"));
    gbExpiryDate->setGeometry(8, 70, 314, 76);
    lbDays = MakePeriodLabel(gbExpiryDate, "lbDays", 10);
    lbHours = MakePeriodLabel(gbExpiryDate, "lbHours", 112);
    lbMins = MakePeriodLabel(gbExpiryDate, "lbMins", 214);
    seDays = MakePeriodBox(gbExpiryDate, "seDays", 10);
    seHours = MakePeriodBox(gbExpiryDate, "seHours", 112);
    seMins = MakePeriodBox(gbExpiryDate, "seMins", 214);
    CreateConfirmCancel(this, btOK, btCancel, 166, 162);
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    ApplyLanguage();
}

TfProcessAccountActivation::~TfProcessAccountActivation()
{
    if (fProcessAccountActivation == this)
        fProcessAccountActivation = nullptr;
}

void TfProcessAccountActivation::ApplyLanguage()
{
    const QString admin = QStringLiteral("Administration");
    const QString general = QStringLiteral("General");
    setWindowTitle(LangString(admin, 3));
    gbReason->setTitle(LangString(general, 22));
    gbExpiryDate->setTitle(LangString(admin, 4));
    lbDays->setText(LangString(general, 16));
    lbHours->setText(LangString(general, 17));
    lbMins->setText(LangString(general, 18));
    btOK->setText(LangString(QStringLiteral("Buttons"), 3));
    btCancel->setText(LangString(QStringLiteral("Buttons"), 4));
}

bool TfProcessAccountActivation::Execute(QString& reason, double& period)
{
    m_result = false;
    SetSpinEditsFromDuration(seDays, seHours, seMins, 30);
    cbeReason->clear();
    if (Accounts.ActivationReasons)
        cbeReason->addItems(*Accounts.ActivationReasons);
    cbeReason->setEditText(QString());
    btOK->setEnabled(true);
    exec();
    reason = cbeReason->currentText();
    period = GetDurationFromSpinEdits(seDays, seHours, seMins);
    return m_result;
}

void TfProcessAccountActivation::btOKClick()
{
    m_result = true;
    if (!Accounts.ActivationReasons)
        Accounts.ActivationReasons = std::make_unique<QStringList>();
    if (RememberReason(*Accounts.ActivationReasons, cbeReason->currentText()))
        Accounts.SaveReasonLists();
    accept();
}

void TfProcessAccountActivation::keyPressEvent(QKeyEvent* event)
{
    if (!HandleCancelKey(event, btCancel))
        QDialog::keyPressEvent(event);
}

/*
 * Warns before the server address is unlocked and makes the user wait before agreeing. Each
 * showing starts the countdown again in showEvent, tmUnlockTimer counts it down and at zero
 * enables the unlock button, and both buttons leave through btCloseClick. Countdown, the timer and
 * the button's enabled state change together.
 */
#include "client/shell/TfChangeAddressWarningDialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "client/language/LangString.h"
#include "client/parts/FormWindows.h"

FORM_GLOBAL(TfChangeAddressWarningDialog, fChangeAddressWarningDialog);

TfChangeAddressWarningDialog::TfChangeAddressWarningDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fChangeAddressWarningDialog"));
    auto* layout = new QVBoxLayout(this);
    lbWarningText = new QLabel(this);
    lbWarningText->setTextFormat(Qt::PlainText);
    lbWarningText->setObjectName(QStringLiteral("lbWarningText"));
    lbWarningText->setWordWrap(true);
    layout->addWidget(lbWarningText);
    auto* buttons = new QHBoxLayout;
    btUnlock = new QPushButton(this);
    btUnlock->setObjectName(QStringLiteral("btUnlock"));
    btUnlock->setEnabled(false);
    btClose = new QPushButton(this);
    btClose->setObjectName(QStringLiteral("btClose"));
    // With autoDefault off on both buttons, Enter in the dialog presses neither by default.
    btUnlock->setAutoDefault(false);
    btClose->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(btUnlock);
    buttons->addWidget(btClose);
    layout->addLayout(buttons);
    tmUnlock = new QTimer(this);
    tmUnlock->setObjectName(QStringLiteral("tmUnlock"));
    tmUnlock->setInterval(1000);
    connect(tmUnlock, &QTimer::timeout, this, &TfChangeAddressWarningDialog::tmUnlockTimer);
    connect(btUnlock, &QPushButton::clicked, this, &TfChangeAddressWarningDialog::btUnlockClick);
    connect(btClose, &QPushButton::clicked, this, &TfChangeAddressWarningDialog::btCloseClick);
}

TfChangeAddressWarningDialog::~TfChangeAddressWarningDialog()
{
    // The global is cleared only if it still points at this instance, so destroying another one
    // leaves it alone.
    if (fChangeAddressWarningDialog == this)
        fChangeAddressWarningDialog = nullptr;
}

void TfChangeAddressWarningDialog::ApplyLanguage()
{
    // The caption, the warning and the close button come from the language subsystem's binding
    // table; the unlock button's caption carries the countdown.
    btUnlock->setText(UnlockCaption(tmUnlock->isActive()));
}

// Fills or removes the first placeholder. "Unlock [%SEC%]" gives "Unlock [30]" while counting at
// 30, and "Unlock " afterwards, since the brackets go with the number. A text without the
// placeholder is returned unchanged.
QString TfChangeAddressWarningDialog::UnlockCaption(bool counting) const
{
    QString text = LangString(QStringLiteral("Options"), 81);
    if (counting) {
        const int at = text.indexOf(QStringLiteral("%SEC%"));
        if (at >= 0)
            text.replace(at, 5, QString::number(Countdown));
    } else {
        const int at = text.indexOf(QStringLiteral("[%SEC%]"));
        if (at >= 0)
            text.remove(at, 7);
    }
    return text;
}

void TfChangeAddressWarningDialog::showEvent(QShowEvent* event)
{
    // A reused dialog may still have the button enabled from its last showing, so everything is
    // reset here.
    btUnlock->setEnabled(false);
    Countdown = CountdownSeconds;
    btUnlock->setText(UnlockCaption(true));
    tmUnlock->start();
    QDialog::showEvent(event);
}

void TfChangeAddressWarningDialog::tmUnlockTimer()
{
    // Starting from 30, the first tick shows 29 and the thirtieth reaches 0, which stops the timer
    // and enables the button.
    --Countdown;
    if (Countdown > 0) {
        btUnlock->setText(UnlockCaption(true));
        return;
    }
    tmUnlock->stop();
    btUnlock->setText(UnlockCaption(false));
    btUnlock->setEnabled(true);
}

void TfChangeAddressWarningDialog::btUnlockClick()
{
    // The button is usable only after the countdown.
    if (!btUnlock->isEnabled() || Countdown > 0)
        return;
    // Without a settings window nothing is unlocked, but the dialog still closes. It ends with
    // reject() either way, so its result does not tell whether the address was unlocked.
    if (hvSettingsWindow* options = SettingsWindow())
        options->UnlockServerAddress();
    btCloseClick();
}

void TfChangeAddressWarningDialog::btCloseClick()
{
    tmUnlock->stop();
    reject();
}

void TfChangeAddressWarningDialog::keyPressEvent(QKeyEvent* event)
{
    // Going through the close button stops the timer as well; QDialog's own Escape handling would
    // call reject() alone.
    if (event->key() == Qt::Key_Escape) {
        btClose->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

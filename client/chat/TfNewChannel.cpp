#include "client/chat/TfNewChannel.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "client/foundation/text/NameRules.h"
#include "client/language/LangString.h"

FORM_GLOBAL(TfNewChannel, fNewChannel);

namespace {
// Set when the dialog is left through OK; cleared each time it is shown.
bool NewChannelAccepted = false;
}  // namespace

TfNewChannel::TfNewChannel(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fNewChannel"));
    resize(313, 107);
    eChanName = new QLineEdit(this);
    eChanName->setObjectName(QStringLiteral("eChanName"));
    eChanName->setGeometry(8, 8, 297, 21);
    eChanName->setMaxLength(32);
    cbChannelVisible = new QCheckBox(this);
    cbChannelVisible->setObjectName(QStringLiteral("cbChannelVisible"));
    cbChannelVisible->setGeometry(8, 36, 297, 17);
    cbChannelVisible->setChecked(true);
    cbChannelInviteOnly = new QCheckBox(this);
    cbChannelInviteOnly->setObjectName(QStringLiteral("cbChannelInviteOnly"));
    cbChannelInviteOnly->setGeometry(8, 56, 297, 17);
    btOK = new QPushButton(this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setGeometry(149, 78, 75, 25);
    btOK->setEnabled(false);
    btOK->setAutoDefault(false);
    btCancel = new QPushButton(this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setGeometry(230, 78, 75, 25);
    btCancel->setAutoDefault(false);
    connect(eChanName, &QLineEdit::textChanged, this, [this] { eChanNameChange(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btCancel, &QPushButton::clicked, this, [this] { btCancelClick(); });
    ApplyLanguage();
}

TfNewChannel::~TfNewChannel()
{
    if (fNewChannel == this)
        fNewChannel = nullptr;
}

void TfNewChannel::ApplyLanguage()
{
    setWindowTitle(LangString(QStringLiteral("ChannelsList"), 5));
    cbChannelVisible->setText(LangString(QStringLiteral("ChannelsList"), 2));
    cbChannelInviteOnly->setText(LangString(QStringLiteral("ChannelsList"), 3));
    btOK->setText(LangString(QStringLiteral("Buttons"), 3));
    btCancel->setText(LangString(QStringLiteral("Buttons"), 4));
}

void TfNewChannel::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfNewChannel::FormShow()
{
    NewChannelAccepted = false;
    // A visible option the server does not allow stays unchecked.
    cbChannelVisible->setChecked(cbChannelVisible->isEnabled());
    cbChannelInviteOnly->setChecked(false);
    eChanName->clear();
    btOK->setEnabled(false);
    eChanName->setFocus();
}

void TfNewChannel::eChanNameChange()
{
    if (changing)
        return;
    changing = true;
    // Characters that cannot stand in a name vanish as they are typed; trailing blanks stay so
    // that a space or a full stop can be typed inside a name.
    for (;;) {
        const QString text = eChanName->text();
        const QString normal = NormaliseChannelName(text, false);
        if (normal == text)
            break;
        const int caret = eChanName->cursorPosition();
        eChanName->setText(normal);
        eChanName->setCursorPosition(qMin(caret, int(normal.size())));
    }
    changing = false;
    btOK->setEnabled(IsValidChannelName(eChanName->text()));
}

void TfNewChannel::btOKClick()
{
    NewChannelAccepted = true;
    btCancel->click();
}

void TfNewChannel::btCancelClick()
{
    close();
}

void TfNewChannel::done(int result)
{
    // Every way out (OK, Cancel, Esc, the close box) passes here: without OK the name is emptied,
    // which the caller takes as a cancel.
    if (!NewChannelAccepted)
        eChanName->clear();
    QDialog::done(result);
}

void TfNewChannel::closeEvent(QCloseEvent* event)
{
    if (!NewChannelAccepted)
        eChanName->clear();
    QDialog::closeEvent(event);
}

void TfNewChannel::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        QWidget* f = focusWidget();
        if ((f == eChanName || f == cbChannelInviteOnly || f == cbChannelVisible) && btOK->isEnabled()) {
            btOK->click();
            event->accept();
            return;
        }
        // Enter on a button presses that button; while OK is disabled Enter does nothing (a
        // dialog would otherwise take it as accept).
        if (auto* button = qobject_cast<QPushButton*>(f))
            button->click();
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape) {
        btCancel->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfNewChannel::PlaceButtonsAt(int top)
{
    btOK->move(btOK->x(), top);
    btCancel->move(btCancel->x(), top);
    resize(width(), btOK->y() + btOK->height() + eChanName->y());
}

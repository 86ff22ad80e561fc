#include "client/admin/TfRenameChannel.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/foundation/dialogs/MessageBox.h"
#include "client/parts/ServerLink.h"
#include "client/foundation/text/NameRules.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/language/LangString.h"
#include "platform/PlainText.h"

// Built on first use while the main form stands, and gone before it: it works for that form.
FORM_GLOBAL_OF_MAIN_FORM(TfRenameChannel, fRenameChannel);
QString RenameOldName;

TfRenameChannel::TfRenameChannel(hvLinks* links, QWidget* parent) : QDialog(parent), links_(links)
{
    setObjectName(QStringLiteral("fRenameChannel"));
    setFixedSize(399, 84);
    auto* layout = new QGridLayout(this);
    eChanName = new QLineEdit(this);
    eChanName->setObjectName(QStringLiteral("eChanName"));
    btOK = new QPushButton(this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setEnabled(false);
    btCancel = new QPushButton(this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    lbWait = new QLabel(this);
    lbWait->setTextFormat(Qt::PlainText);
    lbWait->setObjectName(QStringLiteral("lbWait"));
    lbWait->setAlignment(Qt::AlignCenter);
    lbWait->hide();
    auto* caption = new QLabel(this);
    caption->setTextFormat(Qt::PlainText);
    caption->setBuddy(eChanName);
    layout->addWidget(caption, 0, 0);
    layout->addWidget(eChanName, 0, 1, 1, 2);
    layout->addWidget(btOK, 1, 1);
    layout->addWidget(btCancel, 1, 2);
    layout->addWidget(lbWait, 0, 0, 2, 3);
    eChanName->setProperty("captionLabel", QVariant::fromValue<QObject*>(caption));
    connect(eChanName, &QLineEdit::textEdited, this, &TfRenameChannel::eChanNameChange);
    connect(btOK, &QPushButton::clicked, this, &TfRenameChannel::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfRenameChannel::~TfRenameChannel()
{
    if (fRenameChannel == this)
        fRenameChannel = nullptr;
}

void TfRenameChannel::ShowFor(const QString& oldName, QWidget* popupParent)
{
    Q_UNUSED(popupParent);
    RenameOldName = oldName;
    setWindowTitle(PlainTitle(ReplaceFirst(LangString(QStringLiteral("Administration"), 99), QStringLiteral("%CHAN%"), oldName)));
    eChanName->clear();
    btOK->setEnabled(false);
    lbWait->hide();
    if (auto* caption = qobject_cast<QWidget*>(eChanName->property("captionLabel").value<QObject*>()))
        caption->show();
    eChanName->show();
    btOK->show();
    btCancel->show();
    setModal(true);
    show();
    eChanName->setFocus();
}

void TfRenameChannel::Open(const QString& oldName, QWidget* popupParent)
{
    ShowFor(oldName, popupParent);
    exec();
}

void TfRenameChannel::eChanNameChange()
{
    const int caret = eChanName->cursorPosition();
    const QString normalised = NormaliseChannelName(eChanName->text(), false);
    if (normalised != eChanName->text()) {
        eChanName->setText(normalised);
        eChanName->setCursorPosition(qMin(caret, int(normalised.size())));
    }
    btOK->setEnabled(IsValidChannelName(eChanName->text()));
}

void TfRenameChannel::btOKClick()
{
    if (auto* caption = qobject_cast<QWidget*>(eChanName->property("captionLabel").value<QObject*>()))
        caption->hide();
    eChanName->hide();
    btOK->hide();
    btCancel->hide();
    lbWait->show();
    QString name = eChanName->text();
    int first = 0, last = int(name.size()) - 1;
    while (first <= last && name[first].unicode() <= 32)
        ++first;
    while (last >= first && name[last].unicode() <= 32)
        --last;
    name = name.mid(first, last - first + 1);
    QByteArray p = ByteToBin(3);
    p += PackStringW8(RenameOldName);
    p += PackStringW8(name);
    if (links_)
        ServerLinkOf(*links_).SendPacket(227, p);
}

void TfRenameChannel::HandleReply(hvDataGet& data)
{
    if (!isVisible() || !lbWait->isVisible())
        return;
    const int result = data.ReadByte();
    if (result == 0) {
        // The dialog's work is done: it goes before the message, not behind it.
        accept();
        ShowMessageBox(LangString(QStringLiteral("System"), 46), mbIconInformation, mbButtonsOK);
    } else if (result == 1 || result == 2) {
        ShowMessageBox(LangString(QStringLiteral("Administration"), 101), mbIconError, mbButtonsOK);
        lbWait->hide();
        if (auto* caption = qobject_cast<QWidget*>(eChanName->property("captionLabel").value<QObject*>()))
            caption->show();
        eChanName->show();
        btOK->show();
        btCancel->show();
    }
}

void TfRenameChannel::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (eChanName->hasFocus() && btOK->isEnabled() && btOK->isVisible()) {
            btOK->click();
            e->accept();
        } else {
            e->ignore();
        }
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        btCancel->click();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

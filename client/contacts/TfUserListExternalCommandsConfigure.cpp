/*
 * Lets the user edit the names and command lines of three external commands in a modal dialog.
 * Execute copies the current commands into the edits, runs the dialog and, if it was confirmed,
 * copies them back and saves them. The accepted flag, set by the OK handler, carries the outcome
 * from the buttons to Execute.
 */
#include "client/contacts/TfUserListExternalCommandsConfigure.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/foundation/dialogs/DialogButtons.h"
#include "client/shell/ExternalCommands.h"
#include "client/shell/MainSettingsAccess.h"
#include "client/language/LangString.h"
#include "client/parts/MainForm.h"

FORM_GLOBAL(TfUserListExternalCommandsConfigure, fUserListExternalCommandsConfigure);

TfUserListExternalCommandsConfigure::TfUserListExternalCommandsConfigure(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fUserListExternalCommandsConfigure"));
    setFixedSize(481, 218);
    gbInformation = new QGroupBox(this);
    gbInformation->setGeometry(8, 4, 465, 64);
    lbInformation = new QLabel(gbInformation);
    lbInformation->setTextFormat(Qt::PlainText);
    lbInformation->setGeometry(8, 18, 449, 40);
    lbInformation->setWordWrap(true);
    lbCaption = new QLabel(this);
    lbCaption->setTextFormat(Qt::PlainText);
    lbCaption->setGeometry(8, 74, 156, 16);
    lbCommand = new QLabel(this);
    lbCommand->setTextFormat(Qt::PlainText);
    lbCommand->setGeometry(169, 74, 304, 16);
    // Name and command of one entry share a row, and rows are 28 pixels apart: 92, 120 and 148.
    // The last ends at 169, above the buttons at 185.
    for (int i = 0; i < 3; ++i) {
        eocn[i] = new QLineEdit(this);
        eocn[i]->setObjectName(QStringLiteral("eocn%1").arg(i + 1));
        eocn[i]->setGeometry(8, 92 + i * 28, 156, 21);
        eoc[i] = new QLineEdit(this);
        eoc[i]->setObjectName(QStringLiteral("eoc%1").arg(i + 1));
        eoc[i]->setGeometry(169, 92 + i * 28, 304, 21);
    }
    CreateConfirmCancel(this, btOK, btCancel, 317, 185);
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btCancel, &QPushButton::clicked, this, [this] { btCancelClick(); });
    gbInformation->setObjectName(QStringLiteral("gbInformation"));
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    lbCaption->setObjectName(QStringLiteral("lbCaption"));
    lbCommand->setObjectName(QStringLiteral("lbCommand"));
    lbInformation->setObjectName(QStringLiteral("lbInformation"));
    ApplyLanguage();
}

TfUserListExternalCommandsConfigure::~TfUserListExternalCommandsConfigure()
{
    // Leaves the global alone if it refers to another instance.
    if (fUserListExternalCommandsConfigure == this)
        fUserListExternalCommandsConfigure = nullptr;
}

void TfUserListExternalCommandsConfigure::ApplyLanguage()
{
    setWindowTitle(LangString(QStringLiteral("Options"), 7));
    gbInformation->setTitle(LangString(QStringLiteral("System"), 1));
    lbInformation->setText(LangString(QStringLiteral("Options"), 144));
    lbCaption->setText(LangString(QStringLiteral("General"), 49));
    lbCommand->setText(LangString(QStringLiteral("Options"), 143));
    btOK->setText(LangString(QStringLiteral("Buttons"), 3));
    btCancel->setText(LangString(QStringLiteral("Buttons"), 4));
}

// Returns true only if the user confirmed and the commands were saved to the current set.
bool TfUserListExternalCommandsConfigure::Execute(QWidget* owner)
{
    AdoptCaller(this, owner);
    // Reset on each run, or a confirmation from an earlier run would count for this one.
    accepted = false;
    if (!MainFormWindow())
        return false;
    // Loaded afresh each time, so edits cancelled earlier do not reappear.
    for (int i = 0; i < 3; ++i) {
        eocn[i]->setText(CurrentExternalCommands()[i].Name);
        eoc[i]->setText(CurrentExternalCommands()[i].Command);
    }
    exec();
    if (accepted) {
        for (int i = 0; i < 3; ++i) {
            CurrentExternalCommands()[i].Name = eocn[i]->text();
            CurrentExternalCommands()[i].Command = eoc[i]->text();
        }
        // One save after all three entries are copied, so no half-updated set is written.
        SaveCurrentExternalCommands();
    }
    return accepted;
}

// close() ends the dialog as rejected, whichever button was pressed, so the result of exec()
// cannot tell OK from Cancel. The flag has to be set before closing for Execute to see it.
void TfUserListExternalCommandsConfigure::btOKClick()
{
    accepted = true;
    close();
}

void TfUserListExternalCommandsConfigure::btCancelClick() { close(); }

void TfUserListExternalCommandsConfigure::keyPressEvent(QKeyEvent* event)
{
    // Keys the helper does not handle go on to QDialog.
    if (!HandleCancelKeyKeepingEnter(event, btCancel))
        QDialog::keyPressEvent(event);
}

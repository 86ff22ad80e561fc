#include "client/foundation/dialogs/MessageBox.h"
#include "platform/PlainText.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFont>
#include <QMessageBox>
#include <QPushButton>

namespace {

MessageBoxHookFn& hook()
{
    static MessageBoxHookFn h;
    return h;
}

QMessageBox::Icon iconFor(int icon)
{
    switch (icon) {
    case mbIconWarning: return QMessageBox::Warning;
    case mbIconError: return QMessageBox::Critical;
    case mbIconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// The buttons of a set; an unknown set gives none for the themed box and OK for the plain one.
QMessageBox::StandardButtons buttonsFor(int buttons, bool fallBackToOK)
{
    switch (buttons) {
    case mbButtonsOK: return QMessageBox::Ok;
    case mbButtonsYesNo: return QMessageBox::Yes | QMessageBox::No;
    case mbButtonsOKCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case mbButtonsYesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    default: return fallBackToOK ? QMessageBox::Ok : QMessageBox::NoButton;
    }
}

int resultFor(int answer)
{
    switch (answer) {
    case QMessageBox::Yes: return mbResultYes;
    case QMessageBox::No: return mbResultNo;
    case QMessageBox::Cancel: return mbResultCancel;
    default: return mbResultOK;
    }
}

QMessageBox::StandardButton buttonOf(int result)
{
    switch (result) {
    case mbResultYes: return QMessageBox::Yes;
    case mbResultNo: return QMessageBox::No;
    case mbResultCancel: return QMessageBox::Cancel;
    case mbResultOK: return QMessageBox::Ok;
    default: return QMessageBox::NoButton;
    }
}

int runBox(const QString& text, int icon, int buttons, bool themed, int defaultResult = 0)
{
    sShownMessageBox shown{GetProgramTitle(), text, icon, buttons, defaultResult};
    if (hook())
        return hook()(shown);

    QMessageBox box;
    box.setWindowTitle(PlainTitle(shown.caption));
    box.setTextFormat(Qt::PlainText);
    box.setIcon(iconFor(icon));
    box.setStandardButtons(buttonsFor(buttons, !themed));
    box.setText(text);
    if (themed && icon == mbIconNone) {
        // Without an icon the text is the box's main instruction: larger and bold.
        QFont f = box.font();
        f.setPointSizeF(f.pointSizeF() * 1.25);
        f.setBold(true);
        box.setFont(f);
    }
    // Escape answers Cancel or No when the box has them, else closes with OK.
    if (buttons == mbButtonsYesNo)
        box.setEscapeButton(QMessageBox::No);
    if (QAbstractButton* preset = box.button(buttonOf(defaultResult)))
        box.setDefaultButton(qobject_cast<QPushButton*>(preset));
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    const int answer = clicked ? int(box.standardButton(clicked)) : int(QMessageBox::Ok);
    return resultFor(answer);
}

}  // namespace

void SetMessageBoxHook(MessageBoxHookFn h) { hook() = std::move(h); }

QString GetProgramTitle()
{
    // The box names the program the way its user knows it. The program file carries this
    // desktop's lower-case spelling ("halvenor"), which is no name to show.
    return QStringLiteral("Halvenor");
}

bool IsThemedVista() { return true; }

int ShowTaskDialogBox(const QString& text, int icon, int buttons)
{
    return runBox(text, icon, buttons, true);
}

int ShowClassicMessageBox(const QString& text, int icon, int buttons)
{
    return runBox(text, icon, buttons, false);
}

int ShowMessageBoxWithDefault(const QString& text, int icon, int buttons, int defaultResult)
{
    return runBox(text, icon, buttons, IsThemedVista(), defaultResult);
}

int ShowMessageBox(const QString& text, int icon, int buttons)
{
    return IsThemedVista() ? ShowTaskDialogBox(text, icon, buttons)
                           : ShowClassicMessageBox(text, icon, buttons);
}

/*
 * Tells from the active window and its text whether the user is in the middle of writing; both
 * checks look afresh on each call and remember nothing.
 */
#include "client/composer/InputIdle.h"

#include <QApplication>

#include "client/parts/Links.h"
#include "client/parts/ChatLines.h"
#include <QMainWindow>

#include "client/parts/MainForm.h"
#include "richview/RichView.h"
#include "client/parts/ChatInput.h"

bool IsMainInputIdle()
{
    if (!MainFormWindow() || hvLinks::OfMainForm()->chatLines().CurrentChatWindowName().isEmpty())
        return false;
    if (QApplication::activeWindow() != MainFormWindow())
        return true;
    return hvLinks::OfMainForm()->chatInput().IsCurrentChatInputEmpty();
}

bool IsMessageInputIdle()
{
    QWidget* front = QApplication::activeWindow();
    if (!front || front->objectName() != QLatin1String("fSendMessages"))
        return true;
    // A composer without this view counts as idle, and so does one holding nothing but spaces.
    const RichView* text = front->findChild<RichView*>(QStringLiteral("rvSendMes"));
    return !text || text->GetPlainText().trimmed().isEmpty();
}

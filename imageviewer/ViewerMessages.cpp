/*
 * Shows modal message boxes for errors and yes/no questions, or hands their text to an installed
 * hook that answers in their place.
 */
#include "imageviewer/ViewerMessages.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace {

ViewerMessageHook& hook()
{
    static ViewerMessageHook h;
    return h;
}

} // namespace

void SetViewerMessageHook(ViewerMessageHook h)
{
    hook() = std::move(h);
}

QString ViewerProgramTitle()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void ShowViewerError(const QString& text, QWidget* parent)
{
    if (hook()) {
        hook()(text, false);
        return;
    }
    QMessageBox box(QMessageBox::Critical, ViewerProgramTitle(), text, QMessageBox::Ok, parent);
    // Plain text keeps characters such as "<" in a file name from being read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool AskViewerQuestion(const QString& text, QWidget* parent)
{
    if (hook())
        return hook()(text, true);
    QMessageBox box(QMessageBox::Question, ViewerProgramTitle(), text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    // Enter lands on No, so only a deliberate Yes returns true.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

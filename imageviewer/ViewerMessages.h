#pragma once
#include <QString>

#include <functional>

class QWidget;

// The viewer's message boxes, captioned with the program's file name without its extension.
// Every message of the viewer is an error with an OK button; the one question (moving a file to
// the trash) has Yes and No.
void ShowViewerError(const QString& text, QWidget* parent = nullptr);
bool AskViewerQuestion(const QString& text, QWidget* parent = nullptr);
QString ViewerProgramTitle();

// Tests answer boxes without showing them: while a hook is set, every box is handed to it (true
// for a question, false for an error) and a question's answer is its result.
using ViewerMessageHook = std::function<bool(const QString& text, bool question)>;
void SetViewerMessageHook(ViewerMessageHook hook);

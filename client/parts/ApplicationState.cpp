/*
 * Keeps the request to end the program as a flag beside Qt's own loop, and passes minimising and
 * restoring to the main form's window, doing nothing while there is none.
 */
#include "client/parts/ApplicationState.h"

#include <QApplication>
#include <QMainWindow>
#include <QWidget>

#include "client/parts/MainForm.h"

hvApplicationState Application;

void hvApplicationState::Terminate()
{
    terminated = true;
    // Qt ignores exit() before the loop runs, so an early request lives only in the flag.
    if (loopRunning)
        QCoreApplication::exit(0);
}

bool hvApplicationState::ModalWindowOpen() const
{
    return QApplication::activeModalWidget() != nullptr;
}

void hvApplicationState::Minimize()
{
    // showMinimized() would also show a hidden window, so a hidden one is left alone.
    if (MainFormWindow() && MainFormWindow()->isVisible())
        MainFormWindow()->showMinimized();
}

void hvApplicationState::Restore()
{
    // Clears only the minimised bit: a window maximised before comes back maximised, which
    // showNormal() would undo.
    if (MainFormWindow() && MainFormWindow()->isMinimized())
        MainFormWindow()->setWindowState(MainFormWindow()->windowState() & ~Qt::WindowMinimized);
}

bool hvApplicationState::Minimized() const
{
    return MainFormWindow() && MainFormWindow()->isMinimized();
}

void hvApplicationState::ResetForTest()
{
    Title.clear();
    ShowMainForm = true;
    terminated = false;
    loopRunning = false;
}

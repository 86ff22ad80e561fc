#pragma once
#include <QObject>
#include <QTimer>

class ShellWindowPart;

// The timers of the main window shell: the update check, the history size totals and the tray
// popups' animation and click.
class ShellWindowTimers : public QObject {
public:
    explicit ShellWindowTimers(ShellWindowPart& shell);

    QTimer tmCheckForUpdates;
    QTimer tmClearing;
    QTimer tmTrayPopupMessagesTick;
    QTimer tmTrayPopupMessageClick;
};

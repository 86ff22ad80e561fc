#pragma once
#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

// Where a notification program's window is seen. A notifier stands for something the user has
// not seen yet, so it must be in sight whatever the desktop:
//  - a desktop with a task bar shows the minimised window as a button there (the window's own
//    watch turns a restore into the click);
//  - a desktop without one (a bare window manager, a desktop shell without a window list) but
//    with a notification service gets a desktop notification: its action is the click, the user
//    closing it is the dismissal, and the window stays hidden;
//  - with neither, or when the notification cannot be shown or goes away by itself, the window
//    stands open and a click on it is the click.
class NotifierPresence : public QObject {
    Q_OBJECT
public:
    enum Kind { TaskbarButton, DesktopNotification, OpenWindow };

    // The choice from what the desktop offers.
    static Kind Choose(bool taskbarShown, bool notificationService);
    // Whether minimised windows show as buttons in a task bar: on X11, whether a panel or dock
    // window is there (a bare window manager has none, nor has a desktop shell that draws its
    // panel itself). False when it cannot be known (no X11 display).
    static bool DesktopShowsTaskbar();
    // The same for the X11 display DISPLAY names, whatever this program's platform.
    static bool DisplayShowsTaskbar();
    // The most windows the probe looks at: the window manager's list first, then the top-level
    // windows from the top of the stack down.
    static constexpr size_t kWindowsLooked = 8192;
    // Whether the bus has a notification service, running or started on demand.
    static bool NotificationServiceOn(const QDBusConnection& bus);
    // Choose() for this program's desktop and session bus.
    static Kind ForThisDesktop();

    static constexpr const char* kService = "org.freedesktop.Notifications";
    static constexpr const char* kPath = "/org/freedesktop/Notifications";
    // The action the notification offers; the service's default action (a click on its body).
    static constexpr const char* kAction = "default";
    // Several caption changes within this time go out as one update of the notification.
    static constexpr int kUpdateMs = 1000;
    // How long the end waits for the service to take the notification away.
    static constexpr int kCloseWaitMs = 1000;

    // clicked: the notification's action; dismissed: the user closed the notification.
    NotifierPresence(QWidget& window, std::function<void()> clicked, std::function<void()> dismissed);
    ~NotifierPresence() override;

    // Shows the window minimised or open, or sends the notification (on `bus`, the session bus
    // when not connected) with the window's title as its text.
    void Start(Kind kind, const QDBusConnection& bus = QDBusConnection(QString()));
    Kind Current() const { return kind; }
    // The window's title changed: the notification follows.
    void TitleChanged();
    // The notification's text in place of the window's title (empty: the title); a change while
    // it is shown goes out as TitleChanged does.
    void SetText(const QString& text);
    // Whether a change event of the window is the user's click when the window is not a taskbar
    // button: standing open, a window the user minimised and brings back again was clicked (a
    // window list the probe did not see, say), and it stays open.
    bool RestoredOpen(const QEvent* event) const;
    // Takes the notification away, then calls `done` (at once when there is none).
    void End(std::function<void()> done);
    // The service's id of the notification, 0 while none is shown.
    quint32 NotificationId() const { return id; }

private slots:
    void actionInvoked(uint notification, const QString& action);
    void notificationClosed(uint notification, uint reason);

private:
    void send();
    void showOpen();
    void closeNotification(quint32 shown);
    void finishClose();

    QWidget& window;
    std::function<void()> clicked;
    std::function<void()> dismissed;
    QString text;
    Kind kind = TaskbarButton;
    QDBusConnection bus{QString()};
    quint32 id = 0;
    bool sending = false;    // a Notify is on its way
    bool resend = false;     // the title changed while it was
    bool closing = false;    // the end took it away
    std::function<void()> afterClose;
    QTimer updateTimer;
};

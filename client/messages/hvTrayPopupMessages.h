#pragma once
#include <QByteArray>
#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class TfChatInTip;
class RVGraphic;

// The stack of tray popups: small windows announcing chat messages, stacked up from the lower
// right corner of the screen's work area, sliding in, expiring after DisplayTime seconds and
// sliding out. A click brings the popup's chat window forward. The main window's 15 ms timer
// drives Animate while popups exist; times are date-times of the program's clock (VclNow), so
// tests move them by hand. User-interface thread only.
class hvTrayPopupMessagesClass {
public:
    static constexpr int MaxPopups = 15;
    // Beyond this many, the oldest expire on the next tick.
    static constexpr int KeptPopups = 10;

    struct sTrayPopupMessage {
        TfChatInTip* Window = nullptr;
        double ShownTime = 0;
        double X = 0;
        double Y = 0;
        int TargetX = 0;
        int TargetY = 0;
        int Width = 0;
        int Height = 0;
        bool Leaving = false;
        bool SlidingIn = false;
        bool Shown = false;
        QString ClickTarget;
    };

    hvTrayPopupMessagesClass() = default;
    ~hvTrayPopupMessagesClass();

    bool RemoveAll = false;
    std::array<sTrayPopupMessage, MaxPopups> Popups;
    int PopupCount = 0;
    QString LastKey;
    double LastTime = 0;
    double LastTick = 0;
    double SlideInSpeed = 300;
    double SlideOutSpeed = 800;
    bool Enabled = true;
    int DisplayTime = 10;
    bool Animation = false;
    QString ClickTarget;

    void AddTextPopup(const QString& title, const QString& text, const QByteArray& parts, int mode,
                      const QString& window, int textStyle, int titleStyle);
    void AddPicturePopup(const QString& title, int titleStyle, const QString& window,
                         std::shared_ptr<RVGraphic> picture, const QString& pictureName);
    void Animate();
    void RemovePopup(int index);
    void PlaceNewPopup(int index);
    // A mouse button released on a popup (its window, border or text) at that screen point.
    void PopupMouseUp(Qt::MouseButton button, const QPoint& globalPos);
    // Every popup goes at once (the program's end, tests).
    void Clear();

    // What the stack needs of the program around it; the main window sets these, tests too.
    struct sEnvironment {
        std::function<QRect()> WorkArea;          // the desktop's work area
        std::function<double()> ScreenScale;
        std::function<bool()> PopupsAllowed;      // presence state allows them, no replay runs
        std::function<bool()> StartTickTimer;     // true when it was off
        std::function<void()> StopTickTimer;
        std::function<void()> StartClickTimer;
    } Env;

private:
    bool add(TfChatInTip* window, const QString& target);
    QRect workArea() const;
    double scale() const;
};

extern hvTrayPopupMessagesClass TrayPopupMessages;

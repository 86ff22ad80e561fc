#pragma once
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class DesktopCastSession;
class PipeWireStream;

// The screen cast behind screen sharing in a Wayland session: one desktop-portal session and its
// PipeWire stream for all the viewers of a share. The first acceptance asks the desktop (its
// dialog chooses the screen, or the profile's remembered choice does); later ones join the
// running cast; the cast ends when the last viewer's stream ended. The screen grabbers of the
// sharing threads read the stream (ScreenGrabber::SetCastStream). A stream that stops delivering
// (ended, or paused longer than kPausedMs) is Lost: the sharing ends as the owner's stop ends it.
// User-interface thread only.
class ScreenCastShare : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Started, Refused, Failed };
    // A pause this long ends the cast: a size change pauses the stream for a moment only.
    static constexpr int kPausedMs = 3000;

    static ScreenCastShare& Instance();
    ~ScreenCastShare() override;

    // Whether frames can be read now.
    bool Running() const;
    // Calls done once, later: Started once the cast runs (at once, queued, when it runs
    // already), Refused when the user cancelled the desktop's dialog, Failed otherwise.
    // withControl asks the desktop for keyboard and pointer too, when the cast is made now.
    // stands tells whether the answer that asked still wants the cast: one no longer standing
    // is not called, and a cast nobody stands for any more is not made (Review) or, once made,
    // closed at once.
    void Acquire(bool withControl, std::function<bool()> stands, std::function<void(Outcome)> done);
    // An answer may have been withdrawn: the asks whose answer no longer stands are dropped, and
    // when none is left the desktop's session being set up is closed, its dialog with it.
    void Review();
    // Ends the running cast (no stream reads it any more), and what Review ends.
    void Release();
    // Whether the running cast carries the keyboard and pointer a controlling viewer's input
    // goes through: only a cast asked with control, where the desktop granted both.
    bool HasControl() const { return controlAttached; }
    // Whether the cast being made or running was asked with control (the desktop may still have
    // left the keyboard and pointer out).
    bool AskedControl() const { return askedControl; }

    // Tests: the bus of a stand-in portal.
    void SetBusAddress(const QString& address);
    // The restore tokens are kept in the profile's settings, one per kind (withControl: the
    // remote desktop session's); these read and write them (the main settings' [Desktop]
    // CastRestoreToken and ControlRestoreToken, saved at once, unless a test sets its own).
    std::function<QString(bool withControl)> ReadRestoreToken;
    std::function<void(bool withControl, const QString&)> WriteRestoreToken;

signals:
    // The running cast stopped delivering frames, or the desktop ended it.
    void Lost();

private:
    ScreenCastShare();
    void started();
    void finish(Outcome outcome);
    void lose();

    std::unique_ptr<DesktopCastSession> session;
    std::shared_ptr<PipeWireStream> stream;
    struct Ask {
        std::function<bool()> stands;
        std::function<void(Outcome)> done;
    };
    // Drops the asks no longer standing; true when none is left.
    bool dropWithdrawn();

    std::vector<Ask> waiting;
    QTimer paused;
    bool controlAttached = false;
    bool askedControl = false;
    bool losing = false;
    int generation = 0;
};

#pragma once
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class DesktopCastSession;
class PipeWireStream;

// The screen cast behind the desktop's picture in a Wayland session: one desktop-portal session and
// its PipeWire stream for all its users, the viewers of a share and the conference's desktop
// source. The first user asks the desktop (its dialog chooses the screen, or the profile's
// remembered choice does); later ones join the running cast; the cast ends when neither holds it
// any more (the sharing when the last viewer's stream ended, the conference when its desktop stops
// being the source). The screen grabbers of the sharing threads and of the conference's worker
// read the stream (ScreenGrabber::SetCastStream). A stream that stops delivering (ended, or paused
// longer than kPausedMs) is Lost: the sharing ends as the owner's stop ends it, and the conference
// stops sending the desktop. User-interface thread only.
class ScreenCastShare : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Started, Refused, Failed };
    // Who holds the cast: it runs while either does.
    enum class Holder { Sharing, Conference };
    // A pause this long ends the cast: a size change pauses the stream for a moment only.
    static constexpr int kPausedMs = 3000;

    static ScreenCastShare& Instance();
    ~ScreenCastShare() override;

    // Whether frames can be read now.
    bool Running() const;
    // Calls done once, later: Started once the cast runs (at once, queued, when it runs
    // already), Refused when the user cancelled the desktop's dialog, Failed otherwise.
    // withControl asks the desktop for keyboard and pointer too, when the cast is made now. The
    // holder holds the cast from here until it releases it. stands, when given, tells whether
    // the answer that asked still wants the cast: one no longer standing is not called, and a
    // cast that nobody holds or stands for any more is not made (the desktop's dialog goes) or,
    // once made, closed at once.
    void Acquire(bool withControl, std::function<void(Outcome)> done, Holder who = Holder::Sharing,
                 std::function<bool()> stands = {});
    // The holder lets go: the running cast ends when the other does not hold it (nor waits for
    // it); a cast still being asked for is given up, its dialog taken down. A holder's ask that
    // still stands (an answer given anew meanwhile) keeps it holding.
    void Release(Holder who = Holder::Sharing);
    bool Holds(Holder who) const { return held[int(who)]; }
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
    // Closes the cast whoever holds it.
    void end();

    std::unique_ptr<DesktopCastSession> session;
    std::shared_ptr<PipeWireStream> stream;
    struct Ask {
        Holder who = Holder::Sharing;
        std::function<bool()> stands;
        std::function<void(Outcome)> done;
    };
    // Drops the asks whose holder let go or whose answer no longer stands; true when none is
    // left.
    bool dropWithdrawn();
    bool standingAsk(Holder who) const;

    std::vector<Ask> waiting;
    QTimer paused;
    bool controlAttached = false;
    bool askedControl = false;
    bool losing = false;
    bool held[2] = {false, false};
    int generation = 0;
};

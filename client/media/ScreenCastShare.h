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
    // Who holds the cast: it runs while any of them does (a call's desktop video as well).
    enum class Holder { Sharing, Conference, Call };
    // A pause this long ends the cast: a size change pauses the stream for a moment only.
    static constexpr int kPausedMs = 3000;

    static ScreenCastShare& Instance();
    ~ScreenCastShare() override;

    // Whether frames can be read now.
    bool Running() const;
    // Calls done once, later: Started once the cast runs (at once, queued, when it runs
    // already), Refused when the user cancelled the desktop's dialog, Failed otherwise.
    // withControl asks the desktop for keyboard and pointer too, when the cast is made now. The
    // holder holds the cast from here until it releases it.
    void Acquire(bool withControl, std::function<void(Outcome)> done, Holder who = Holder::Sharing);
    // The holder lets go: the running cast ends when no other holds it (nor waits for it).
    void Release(Holder who = Holder::Sharing);
    bool Holds(Holder who) const { return held[int(who)]; }

    // Tests: the bus of a stand-in portal.
    void SetBusAddress(const QString& address);
    // The restore token is kept in the profile's settings; these read and write it (the main
    // settings' [Desktop] CastRestoreToken unless a test sets its own).
    std::function<QString()> ReadRestoreToken;
    std::function<void(const QString&)> WriteRestoreToken;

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
    std::vector<std::function<void(Outcome)>> waiting;
    QTimer paused;
    bool controlAttached = false;
    bool anyHeld() const { return held[0] || held[1] || held[2]; }
    bool held[3] = {false, false, false};
    int generation = 0;
};

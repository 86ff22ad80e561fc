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
    void Acquire(bool withControl, std::function<void(Outcome)> done);
    // Ends the running cast (nothing waits for it any more).
    void Release();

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

    std::unique_ptr<DesktopCastSession> session;
    std::shared_ptr<PipeWireStream> stream;
    std::vector<std::function<void(Outcome)>> waiting;
    QTimer paused;
    bool controlAttached = false;
    int generation = 0;
};

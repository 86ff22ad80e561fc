#include "client/media/ScreenCastShare.h"

#include "client/media/RemoteInput.h"
#include "client/parts/Links.h"
#include "client/parts/MainForm.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettings.h"
#include "client/shell/MainSettingsStore.h"
#include "platform/DesktopCastSession.h"
#include "platform/PipeWireStream.h"
#include "platform/ScreenCapture.h"

#include <QDebug>

#include <algorithm>

ScreenCastShare& ScreenCastShare::Instance()
{
    static ScreenCastShare share;
    return share;
}

ScreenCastShare::ScreenCastShare() : session(std::make_unique<DesktopCastSession>())
{
    ReadRestoreToken = [](bool withControl) {
        if (!MainFormWindow())
            return QString();
        const sMainSettingsRecord& values = hvLinks::OfMainForm()->mainSettings().Values();
        return withControl ? values.DesktopControlRestoreToken : values.DesktopCastRestoreToken;
    };
    WriteRestoreToken = [](bool withControl, const QString& token) {
        if (!MainFormWindow())
            return;
        hvLinks& c = *hvLinks::OfMainForm();
        c.mainSettings().Store().Set(withControl ? &sMainSettingsRecord::DesktopControlRestoreToken
                                                 : &sMainSettingsRecord::DesktopCastRestoreToken,
                                     token);
        // Kept at once: the desktop's token serves once, the one it gave before is spent now,
        // and a program killed later must not come back with the spent one.
        c.mainSettings().Save();
    };
    paused.setSingleShot(true);
    paused.setInterval(kPausedMs);
    connect(&paused, &QTimer::timeout, this, [this] { lose(); });
    connect(session.get(), &DesktopCastSession::Started, this, [this] { started(); });
    connect(session.get(), &DesktopCastSession::Refused, this, [this] { finish(Outcome::Refused); });
    connect(session.get(), &DesktopCastSession::Failed, this, [this](const QString& why) {
        qWarning().noquote() << "Screen cast:" << why;
        finish(Outcome::Failed);
    });
    connect(session.get(), &DesktopCastSession::Ended, this, [this] { lose(); });
}

ScreenCastShare::~ScreenCastShare()
{
    ScreenGrabber::SetCastStream(nullptr);
}

bool ScreenCastShare::Running() const { return stream != nullptr; }

void ScreenCastShare::SetBusAddress(const QString& address) { session->SetBusAddress(address); }

void ScreenCastShare::Acquire(bool withControl, std::function<void(Outcome)> done, Holder who, std::function<bool()> stands)
{
    held[int(who)] = true;
    if (Running()) {
        QMetaObject::invokeMethod(this, [done] { done(Outcome::Started); }, Qt::QueuedConnection);
        return;
    }
    const bool asking = !waiting.empty();
    waiting.push_back({who, std::move(stands), std::move(done)});
    if (asking)
        return;
    DesktopCastSession::Options options;
    options.withControl = withControl;
    askedControl = withControl;
    if (ReadRestoreToken) {
        options.restoreToken = ReadRestoreToken(false);
        options.controlRestoreToken = ReadRestoreToken(true);
    }
    session->Start(options);
}

bool ScreenCastShare::dropWithdrawn()
{
    std::erase_if(waiting, [this](const Ask& ask) { return !held[int(ask.who)] || (ask.stands && !ask.stands()); });
    return waiting.empty();
}

bool ScreenCastShare::standingAsk(Holder who) const
{
    return std::any_of(waiting.begin(), waiting.end(),
                       [who](const Ask& ask) { return ask.who == who && ask.stands && ask.stands(); });
}

void ScreenCastShare::started()
{
    const bool withControl = session->WithControl();
    const QString token = session->RestoreToken();
    if (!token.isEmpty() && WriteRestoreToken && (!ReadRestoreToken || ReadRestoreToken(withControl) != token))
        WriteRestoreToken(withControl, token);
    // Every answer that asked was withdrawn while the desktop asked its user: nobody is shown
    // anything, so the desktop does not go on casting (and showing that it does).
    if (dropWithdrawn()) {
        held[0] = held[1] = false;
        session->Close();
        return;
    }
    auto next = std::make_shared<PipeWireStream>();
    const int sent = ++generation;
    next->SetStateHandler([this, sent](PipeWireStream::State state) {
        // PipeWire's thread: handed to this one.
        QMetaObject::invokeMethod(this, [this, sent, state] {
            if (sent != generation || !stream)
                return;
            switch (state) {
            case PipeWireStream::State::Ended: lose(); break;
            case PipeWireStream::State::Paused: paused.start(); break;
            case PipeWireStream::State::Streaming: paused.stop(); break;
            case PipeWireStream::State::Connecting: break;
            }
        }, Qt::QueuedConnection);
    });
    QString why;
    if (!next->Open(session->TakePipeWireFd(), session->Node(), &why)) {
        qWarning().noquote() << "Screen cast:" << why;
        session->Close();
        finish(Outcome::Failed);
        return;
    }
    stream = next;
    ScreenGrabber::SetCastStream(stream);
    if (session->DevicesGranted()) {
        // The viewer's input goes to the stream shown, through the same portal session.
        AttachPortalControl(session->SessionHandle(), session->Node(), session->StreamSize());
        controlAttached = true;
    }
    finish(Outcome::Started);
    // Everybody who asked let go while the desktop asked its user.
    if (!held[0] && !held[1])
        end();
}

void ScreenCastShare::finish(Outcome outcome)
{
    // A cast that did not start is held by nobody.
    if (outcome != Outcome::Started)
        held[0] = held[1] = false;
    auto callbacks = std::move(waiting);
    waiting.clear();
    for (auto& ask : callbacks)
        ask.done(outcome);
}

void ScreenCastShare::Release(Holder who)
{
    // The holder's answer given anew waits for this very cast.
    if (!Running() && standingAsk(who))
        return;
    held[int(who)] = false;
    if (held[0] || held[1])
        return;
    end();
}

void ScreenCastShare::end()
{
    held[0] = held[1] = false;
    ++generation;
    paused.stop();
    if (controlAttached) {
        controlAttached = false;
        DetachPortalControl();
    }
    ScreenGrabber::SetCastStream(nullptr);
    if (stream) {
        // The grabbers hold their own reference; the stream stops here all the same.
        stream->Close();
        stream.reset();
    }
    // Nobody holds it: a cast still being asked for is given up, its dialog taken down.
    if (waiting.empty() || dropWithdrawn())
        session->Close();
}

void ScreenCastShare::lose()
{
    if (!Running() || losing)
        return;
    // Told first, while the viewer's input still reaches the desktop: the sharing's end lets go
    // of what each viewer holds in the order he pressed it. What is still held after that goes
    // with the cast.
    losing = true;
    emit Lost();
    losing = false;
    end();
}

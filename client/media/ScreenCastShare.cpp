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

ScreenCastShare& ScreenCastShare::Instance()
{
    static ScreenCastShare share;
    return share;
}

ScreenCastShare::ScreenCastShare() : session(std::make_unique<DesktopCastSession>())
{
    ReadRestoreToken = [] {
        return MainFormWindow() ? hvLinks::OfMainForm()->mainSettings().Values().DesktopCastRestoreToken : QString();
    };
    WriteRestoreToken = [](const QString& token) {
        if (MainFormWindow())
            hvLinks::OfMainForm()->mainSettings().Store().Set(&sMainSettingsRecord::DesktopCastRestoreToken, token);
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

void ScreenCastShare::Acquire(bool withControl, std::function<void(Outcome)> done, Holder who)
{
    held[int(who)] = true;
    if (Running()) {
        QMetaObject::invokeMethod(this, [done] { done(Outcome::Started); }, Qt::QueuedConnection);
        return;
    }
    const bool asking = !waiting.empty();
    waiting.push_back(std::move(done));
    if (asking)
        return;
    DesktopCastSession::Options options;
    options.withControl = withControl;
    options.restoreToken = ReadRestoreToken ? ReadRestoreToken() : QString();
    session->Start(options);
}

void ScreenCastShare::started()
{
    const QString token = session->RestoreToken();
    if (!token.isEmpty() && WriteRestoreToken && (!ReadRestoreToken || ReadRestoreToken() != token))
        WriteRestoreToken(token);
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
    if (!anyHeld())
        end();
}

void ScreenCastShare::finish(Outcome outcome)
{
    // A cast that did not start is held by nobody.
    if (outcome != Outcome::Started)
        held[0] = held[1] = held[2] = false;
    auto callbacks = std::move(waiting);
    waiting.clear();
    for (auto& done : callbacks)
        done(outcome);
}

void ScreenCastShare::Release(Holder who)
{
    held[int(who)] = false;
    if (anyHeld())
        return;
    end();
}

void ScreenCastShare::end()
{
    held[0] = held[1] = held[2] = false;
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
    if (waiting.empty())
        session->Close();
}

void ScreenCastShare::lose()
{
    if (!Running())
        return;
    end();
    emit Lost();
}

#include "client/media/hvScreenStreamSend.h"
#include "client/parts/Links.h"
#include "client/parts/ServerLink.h"

#include "client/chat/files/hvIgnoreList.h"
#include "client/contacts/ContactStores.h"
#include "client/contacts/UserMenu.h"
#include "client/launcher/hvExternalProcesses.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/pictures/PictureScaling.h"
#include "client/parts/ChatLines.h"
#include "client/parts/FormFacts.h"
#include "client/media/MediaPart.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettings.h"
#include "client/shell/MainSettingsStore.h"
#include "client/parts/MainWindowShell.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/media/RemoteInput.h"
#include "client/media/ScreenCastShare.h"
#include "client/media/ScreenSharingWire.h"
#include "client/shell/hvGraphics.h"
#include "platform/NotifierContract.h"
#include "platform/PortalInput.h"
#include "platform/ScreenCapture.h"
#include "platform/SecretCompare.h"
#include "platform/TickCount.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QToolButton>

#include <algorithm>

#include "platform/PlainText.h"
#include "client/language/LangString.h"

using namespace screenwire;

namespace {

QString screenText(int n)
{
    return LangString(QStringLiteral("ScreenStreaming"), n);
}

QString withName(QString text, const QString& name)
{
    return text.replace(QStringLiteral("%NAME%"), name);
}

int scaled(double s, int size)
{
    return int(size * s);
}

}  // namespace

// ---- the request window ----

TfScreenRequest::TfScreenRequest(QWidget* owner) : QWidget(owner, Qt::Dialog)
{
    setObjectName(QStringLiteral("TfScreenRequest"));
}

void TfScreenRequest::closeEvent(QCloseEvent* event)
{
    if (Closing || !ScreenStreamSend.RequestWindowClose(Tag)) {
        if (!Closing)
            event->ignore();
        return;
    }
    event->accept();
}

void TfScreenRequest::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        ScreenStreamSend.RequestWindowShortCut(27);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- the records ----

hvScreenStreamSend::hvScreenStreamSend()
{
    Init();
}

hvScreenStreamSend::~hvScreenStreamSend() = default;

void hvScreenStreamSend::Init()
{
    count = 0;
    SettingButtons = false;
    passwordTries = {};
    overallTries = sPasswordTries();
    remoteLeftButtonHolders.clear();
}

int hvScreenStreamSend::FindByName(const QString& name) const
{
    for (int i = 0; i < count; ++i)
        if (requests[size_t(i)].ViewerName == name)
            return i;
    return -1;
}

bool hvScreenStreamSend::IsStreaming(const QString& name) const
{
    const int i = FindByName(name);
    return i >= 0 && requests[size_t(i)].Streaming;
}

bool hvScreenStreamSend::IsControlAllowed(const QString& name) const
{
    const int i = FindByName(name);
    return i >= 0 && requests[size_t(i)].ControlOn;
}

hvScreenStreamSend::sScreenRequestObject* hvScreenStreamSend::At(int index)
{
    return index >= 0 && index < count ? &requests[size_t(index)] : nullptr;
}

int hvScreenStreamSend::StreamCount() const
{
    return int(std::count_if(requests.begin(), requests.begin() + count,
                             [](const sScreenRequestObject& r) { return r.Streaming; }));
}

void hvScreenStreamSend::sendState(const QString& name, int state)
{
    if (MainFormWindow())
        hvLinks::OfMainForm()->serverLink().SendPacket(197, Message(SubState, name, ByteToBin(state)));
}

void hvScreenStreamSend::systemLine(int text, const QString& name)
{
    if (MainFormWindow())
        hvLinks::OfMainForm()->chatLines().AddSystemLine(withName(LangString(QStringLiteral("MainWindow"), text), name), QStringLiteral(";sys"),
                                   true, true, QStringLiteral("normal"));
}

void hvScreenStreamSend::setStatus(sScreenRequestObject& r, const QString& text, const QColor& colour)
{
    if (!r.Window)
        return;
    r.Window->lbStatus->setText(text);
    QPalette p = r.Window->lbStatus->palette();
    p.setColor(QPalette::WindowText, colour);
    r.Window->lbStatus->setPalette(p);
}

void hvScreenStreamSend::raiseButtons(sScreenRequestObject& r)
{
    if (!r.Window)
        return;
    SettingButtons = true;
    r.Window->btView->setChecked(false);
    r.Window->btControl->setChecked(false);
    SettingButtons = false;
}

void hvScreenStreamSend::stopThread(sScreenRequestObject& r)
{
    // The thread may be the caller, deep inside its own send: it goes once that has returned.
    cScreenSendThread::Dispose(std::move(r.SendingThread));
    reviewCast();
}

void hvScreenStreamSend::reviewCast()
{
    if (ScreenGrabber::SessionWay() != ScreenGrabber::Way::Portal)
        return;
    // Checked once this answer is through: a new request stops the old stream and starts the
    // next at once, or asks for the cast anew.
    QMetaObject::invokeMethod(&ScreenCastShare::Instance(), [this] {
        // The sharing lets go of the cast with its last stream; an answer that still waits for
        // the desktop keeps holding it, one withdrawn takes the desktop's dialog down.
        if (StreamCount() == 0)
            ScreenCastShare::Instance().Release(ScreenCastShare::Holder::Sharing);
        // A cast that could not carry control is gone: control may be offered again.
        ApplyControlOffer();
    }, Qt::QueuedConnection);
}

bool hvScreenStreamSend::castPending()
{
    return ScreenGrabber::SessionWay() == ScreenGrabber::Way::Portal && !ScreenCastShare::Instance().Running();
}

bool hvScreenStreamSend::castWithoutControl()
{
    return ScreenGrabber::SessionWay() == ScreenGrabber::Way::Portal && ScreenCastShare::Instance().Running()
           && !ScreenCastShare::Instance().HasControl();
}

void hvScreenStreamSend::awaitCast(sScreenRequestObject& r)
{
    static const bool watched = [this] {
        // A cast that stops delivering ends every sharing, as the owner's stop does: his answer
        // raised, the viewer told.
        QObject::connect(&ScreenCastShare::Instance(), &ScreenCastShare::Lost, [this] {
            for (int i = count - 1; i >= 0; --i) {
                if (i >= count || !requests[size_t(i)].Streaming || !requests[size_t(i)].Window)
                    continue;
                raiseButtons(requests[size_t(i)]);
                AnswerRequest(i);
            }
        });
        return true;
    }();
    Q_UNUSED(watched);
    const QString name = r.ViewerName;
    TfScreenRequest* const window = r.Window;
    // Gone, asked anew, streaming already (a second answer while the desktop asked), or withdrawn
    // by the owner meanwhile (his answer went then): the answer no longer waits for the cast.
    const auto stands = [this, name, window] {
        const sScreenRequestObject* now = At(FindByName(name));
        return now && now->Window == window && !now->Streaming
               && (window->btView->isChecked() || window->btControl->isChecked());
    };
    ScreenCastShare::Instance().Acquire(window->btControl->isChecked(), [this, name, stands](ScreenCastShare::Outcome outcome) {
        if (!stands())
            return;
        const int index = FindByName(name);
        sScreenRequestObject* now = At(index);
        if (outcome == ScreenCastShare::Outcome::Started) {
            AnswerRequest(index);
            return;
        }
        // The desktop's dialog was cancelled: the owner's refusal, as if he had withdrawn his
        // answer; a desktop that cannot cast tells the viewer so. Nothing was granted yet.
        setStatus(*now, screenText(11), Qt::gray);
        raiseButtons(*now);
        if (outcome == ScreenCastShare::Outcome::Refused)
            sendState(name, StateEnded);
        else
            refuse(name, StateCaptureUnavailable);
    }, ScreenCastShare::Holder::Sharing, stands);
}

void hvScreenStreamSend::refuse(const QString& name, int reason)
{
    sendState(name, reason);
    sendState(name, StateEnded);
}

// ---- requests ----

void hvScreenStreamSend::HandleRequestMessage(const QString& name, const QString& address)
{
    if (IgnoreList.HasRule(name, address, IgnoreRule::ScreenRequests)) {
        sendState(name, StateEnded);
        return;
    }
    const int mode = MainFormWindow() ? hvLinks::OfMainForm()->mainSettings().Values().DesktopAccessMode : 1;
    if (mode == 1 || mode == 2)
        watchControlOffer();
    // Without a screen to copy (a Wayland session without XWayland) nobody could be shown
    // anything: the viewer learns why at once, rather than being let in to a picture that never
    // comes.
    if ((mode == 1 || mode == 2) && !ScreenGrabber::Available()) {
        refuse(name, StateCaptureUnavailable);
        return;
    }
    switch (mode) {
    case 0: sendState(name, StateEnded); break;
    case 1: HandleRequest(name, false); break;
    case 2: sendState(name, StatePasswordRequired); break;
    default: break;
    }
}

namespace {

// The wait after the n-th wrong try, once the free ones are used: a second, doubling with each
// further wrong try, up to a minute.
uint32_t waitAfter(int wrong, int freeTries)
{
    const int doublings = std::min(wrong - freeTries, 6);
    return std::min<uint32_t>(1000u << doublings, 60000u);
}

// The sharing's wrong tries are forgotten after this long without one.
constexpr uint32_t kOverallTriesForgotten = 10 * 60 * 1000;

}  // namespace

bool hvScreenStreamSend::passwordTryAllowed(const QString& name)
{
    const uint32_t now = GetTickCount();
    if (now - overallTries.lastTry >= kOverallTriesForgotten)
        overallTries = sPasswordTries();
    if (overallTries.wrong >= kFreePasswordTriesOverall && qint32(now - overallTries.blockedUntil) < 0)
        return false;
    for (const sPasswordTries& t : passwordTries)
        if (!t.name.isEmpty() && t.name == name && t.wrong >= kFreePasswordTries)
            return qint32(now - t.blockedUntil) >= 0;
    return true;
}

void hvScreenStreamSend::passwordTried(const QString& name, bool right)
{
    const uint32_t now = GetTickCount();
    sPasswordTries* entry = nullptr;
    for (sPasswordTries& t : passwordTries)
        if (!t.name.isEmpty() && t.name == name)
            entry = &t;
    if (right) {
        if (entry)
            *entry = sPasswordTries();
        overallTries = sPasswordTries();
        return;
    }
    overallTries.lastTry = now;
    ++overallTries.wrong;
    if (overallTries.wrong >= kFreePasswordTriesOverall)
        overallTries.blockedUntil = now + waitAfter(overallTries.wrong, kFreePasswordTriesOverall);
    if (!entry) {
        // A new name takes a free place, else the place tried longest ago.
        entry = &passwordTries[0];
        for (sPasswordTries& t : passwordTries) {
            if (t.name.isEmpty()) {
                entry = &t;
                break;
            }
            if (qint32(t.lastTry - entry->lastTry) < 0)
                entry = &t;
        }
        *entry = sPasswordTries();
        entry->name = name;
    }
    entry->lastTry = now;
    ++entry->wrong;
    if (entry->wrong >= kFreePasswordTries)
        entry->blockedUntil = now + waitAfter(entry->wrong, kFreePasswordTries);
}

void hvScreenStreamSend::HandlePassword(const QString& name, const QByteArray& digest)
{
    if (!passwordTryAllowed(name)) {
        // Inside the wait a try is not even looked at: guessing gains nothing by speed.
        sendState(name, StateWrongPassword);
        return;
    }
    const QByteArray stored = MainFormWindow() ? hvLinks::OfMainForm()->mainSettings().Values().DesktopPassword : QByteArray();
    // Without a stored password every password is wrong; an empty digest never matches.
    const bool right = stored.size() == 16 && digest.size() == 16
                       && SecretsEqual(stored.constData(), digest.constData(), 16);
    passwordTried(name, right);
    if (!right) {
        sendState(name, StateWrongPassword);
        return;
    }
    if (!ScreenGrabber::Available()) {
        refuse(name, StateCaptureUnavailable);
        return;
    }
    HandleRequest(name, true);
}

void hvScreenStreamSend::watchControlOffer()
{
    // Asked anew with each request: the answer is there long before anyone answers the request
    // (the owner opens its window, the viewer types the password). Until it is known, control is
    // not offered.
    static const bool watching = [] {
        QObject::connect(&RemotePortalInput(), &PortalInput::OfferChanged, &RemotePortalInput(),
                         [] { ScreenStreamSend.ApplyControlOffer(); });
        return true;
    }();
    Q_UNUSED(watching);
    CheckRemoteControlOffer();
}

void hvScreenStreamSend::ApplyControlOffer()
{
    std::for_each(requests.begin(), requests.begin() + count, [this](sScreenRequestObject& r) { applyControlOffer(r); });
}

void hvScreenStreamSend::applyControlOffer(sScreenRequestObject& r)
{
    if (!r.Window)
        return;
    const RemoteControlOffer offer = RemoteControlOffered();
    // The control answer says in its place why it cannot be given: nowhere on this desktop, or
    // not on the cast that runs now (until it ends).
    const bool never = offer == RemoteControlOffer::NotOffered || castWithoutControl();
    r.Window->btControl->setText(screenText(never ? 26 : 13));
    r.Window->btControl->setEnabled(offer == RemoteControlOffer::Offered && !never && r.Window->btView->isEnabled());
}

void hvScreenStreamSend::pressAnswer(sScreenRequestObject& r)
{
    const int passwordMode = MainFormWindow() ? hvLinks::OfMainForm()->mainSettings().Values().DesktopPasswordAccessMode : 0;
    SettingButtons = true;
    // On a desktop that cannot be controlled the answer turns into watching (AnswerRequest).
    if (passwordMode == 1) {
        r.Window->btView->setChecked(false);
        r.Window->btControl->setChecked(true);
    } else {
        r.Window->btControl->setChecked(false);
        r.Window->btView->setChecked(true);
    }
    SettingButtons = false;
}

void hvScreenStreamSend::HandleRequest(const QString& name, bool acceptAtOnce)
{
    if (!MainFormWindow())
        return;
    hvLinks& c = *hvLinks::OfMainForm();
    int index = FindByName(name);
    if (index >= 0) {
        sScreenRequestObject& r = requests[size_t(index)];
        setStatus(r, screenText(11), Qt::gray);
        // A new request starts over: what the viewer held is let go now, not left pressed, and
        // the stream of the old request ends.
        if (r.ControlOn)
            ReleaseHeldInput(index);
        stopThread(r);
        r.ControlOn = false;
        r.Streaming = false;
        r.HeldInput.clear();
        r.Window->btView->setEnabled(true);
        r.Window->btControl->setEnabled(true);
        applyControlOffer(r);
        raiseButtons(r);
        if (acceptAtOnce) {
            pressAnswer(r);
            AnswerRequest(index);
        }
        return;
    }
    if (count >= kMaxRequests)
        return;
    index = count;
    sScreenRequestObject& r = requests[size_t(index)];
    r = sScreenRequestObject();
    r.ViewerName = name;

    const double s = c.formFacts().ScreenScale;
    auto* w = new TfScreenRequest(&c.formWindow());
    r.Window = w;
    w->Tag = index;
    w->setWindowTitle(PlainTitle(name));
    w->setFixedSize(scaled(s, 550), scaled(s, 177));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        w->move(screen->geometry().center() - QPoint(w->width() / 2, w->height() / 2));
    const int cw = w->width(), ch = w->height();

    w->pTop = new QWidget(w);
    w->pTop->setAutoFillBackground(true);
    QPalette white = w->pTop->palette();
    white.setColor(QPalette::Window, Qt::white);
    w->pTop->setPalette(white);
    w->pTop->setGeometry(0, 0, cw, scaled(s, 35));

    w->lbName = new QLabel(w->pTop);
    QFont nameFont = w->lbName->font();
    nameFont.setPointSize(12);
    w->lbName->setFont(nameFont);
    w->lbName->setTextFormat(Qt::RichText);
    const QString escaped = name.toHtmlEscaped();
    w->lbName->setText(withName(screenText(10), QStringLiteral("<a href=\"") + escaped + QStringLiteral("\">")
                                                    + escaped + QStringLiteral("</a>")));
    QObject::connect(w->lbName, &QLabel::linkActivated, w, [w](const QString&) { ScreenStreamSend.NameLinkClick(w->Tag); });
    w->lbName->adjustSize();
    while (w->lbName->width() > cw && nameFont.pointSize() > 1) {
        nameFont.setPointSize(nameFont.pointSize() - 1);
        w->lbName->setFont(nameFont);
        w->lbName->adjustSize();
    }
    w->lbName->move(cw / 2 - w->lbName->width() / 2, scaled(s, 7));

    w->imIcon = new QLabel(w);
    w->imIcon->setTextFormat(Qt::PlainText);
    QImage icon;
    ResizePngKeepAlpha(MainGraphics.GetPng(QStringLiteral("RemoteControl"), QStringLiteral("RequestIcon")), icon,
                       scaled(s, 128), scaled(s, 128));
    w->imIcon->setPixmap(QPixmap::fromImage(icon));
    w->imIcon->setGeometry(scaled(s, 7), w->pTop->height() + scaled(s, 7), scaled(s, 128), scaled(s, 128));

    const auto answerButton = [&](int caption) {
        auto* b = new QToolButton(w);
        b->setCheckable(true);
        QFont f = b->font();
        f.setPointSize(10);
        b->setFont(f);
        b->setText(screenText(caption));
        return b;
    };
    const int left = w->imIcon->x() + w->imIcon->width() + scaled(s, 7);
    w->btControl = answerButton(13);
    w->btControl->setGeometry(left, ch - scaled(s, 30) - scaled(s, 7), cw - left - scaled(s, 7), scaled(s, 30));
    QObject::connect(w->btControl, &QToolButton::clicked, w, [w] { ScreenStreamSend.ControlButtonClick(w->Tag); });
    w->btView = answerButton(12);
    w->btView->setGeometry(left, w->btControl->y() - scaled(s, 30) - scaled(s, 7), cw - left - scaled(s, 7),
                           scaled(s, 30));
    QObject::connect(w->btView, &QToolButton::clicked, w, [w] { ScreenStreamSend.ViewButtonClick(w->Tag); });

    w->lbStatus = new QLabel(w);
    w->lbStatus->setTextFormat(Qt::PlainText);
    w->lbStatus->setWordWrap(true);
    w->lbStatus->setAlignment(Qt::AlignCenter);
    QFont statusFont = w->lbStatus->font();
    statusFont.setPointSize(10);
    w->lbStatus->setFont(statusFont);
    const int statusTop = w->pTop->height() + scaled(s, 7);
    w->lbStatus->setGeometry(left, statusTop, cw - left - scaled(s, 7), w->btView->y() - statusTop - scaled(s, 7));
    setStatus(r, screenText(11), Qt::gray);
    applyControlOffer(r);

    ++count;
    c.mediaPart().UpdateClipboardViewer();
    r.UserMenu = std::make_unique<hvUserPopupMenu>();
    r.UserMenu->Build(100, w);
    SyncNotifiers();
    if (acceptAtOnce) {
        pressAnswer(requests[size_t(index)]);
        AnswerRequest(index);
    }
}

hvScreenStreamSend::sScreenRequestObject*
hvScreenStreamSend::startStream(const QString& name, const std::function<sScreenRequestObject*()>& stillStands)
{
    // On Wayland the desktop first asks its user which screen to share (or the profile's
    // remembered answer does); the acceptance goes once the cast runs.
    if (ScreenGrabber::SessionWay() == ScreenGrabber::Way::Portal && !ScreenCastShare::Instance().Running()) {
        if (sScreenRequestObject* r = stillStands())
            awaitCast(*r);
        return nullptr;
    }
    sendState(name, StateAccepted);
    // The acceptance may have ended the session: then nothing streams.
    sScreenRequestObject* r = stillStands();
    if (!r)
        return nullptr;
    r->Streaming = true;
    r->SendingThread = std::make_unique<cScreenSendThread>(0, name);
    r->SendingThread->Start();
    return r;
}

void hvScreenStreamSend::AnswerRequest(int index)
{
    sScreenRequestObject* r = At(index);
    if (!r || !r->Window)
        return;
    const QString name = r->ViewerName;
    TfScreenRequest* const window = r->Window;
    // A desktop cast asked to watch only, that no stream shows any more (this viewer starting
    // over, or the owner who chose control while the desktop asked): a cast with keyboard and
    // pointer is asked for in its place. One asked with control that came without them (the
    // desktop's user left them out) is not asked again: the answer is to watch.
    if (window->btControl->isChecked() && RemoteControlOffered() == RemoteControlOffer::Offered && castWithoutControl()
        && !ScreenCastShare::Instance().AskedControl() && StreamCount() == 0)
        ScreenCastShare::Instance().Release();
    // Control that nothing could play is not granted: the answer is to watch. That includes a
    // running desktop cast without keyboard and pointer that others watch: the viewer is told,
    // as where the desktop offers no control at all.
    const bool castLacksControl = window->btControl->isChecked() && castWithoutControl();
    if (window->btControl->isChecked() && (RemoteControlOffered() != RemoteControlOffer::Offered || castLacksControl)) {
        SettingButtons = true;
        window->btControl->setChecked(false);
        window->btView->setChecked(true);
        SettingButtons = false;
    }
    QToolButton* const pressed = window->btView->isChecked()      ? window->btView
                                 : window->btControl->isChecked() ? window->btControl
                                                                  : nullptr;
    // A send may end the session on the spot (a send queue past its limit, a cipher error). The
    // end stops every sharing, raises the answers and may close this very request, moving the
    // records behind it. After each send the record is found again by its window, and the answer
    // goes no further once it no longer stands.
    const auto stillStands = [this, name, window, pressed]() -> sScreenRequestObject* {
        sScreenRequestObject* now = At(FindByName(name));
        return now && now->Window == window && pressed && pressed->isChecked() ? now : nullptr;
    };
    // On Wayland nothing is said or granted before the desktop's user has chosen what to share:
    // the answer waits for the cast, then comes again (awaitCast).
    if (pressed && !r->Streaming && castPending()) {
        awaitCast(*r);
        return;
    }
    if (pressed == window->btView) {
        setStatus(*r, withName(screenText(15), name), QColor(0, 0, 128));
        if (r->ControlOn) {
            r->ControlOn = false;
            // Let go before anything is sent: the send may end the session.
            ReleaseHeldInput(FindByName(name));
            sendState(name, StateControlWithdrawn);
            if (!(r = stillStands()))
                return;
            systemLine(140, name);
        }
        const bool started = !r->Streaming;
        if (started && !(r = startStream(name, stillStands)))
            return;
        systemLine(137, name);
        // Last: the viewer learns why he only watches.
        if ((started && RemoteControlOffered() == RemoteControlOffer::NotOffered) || castLacksControl)
            sendState(name, StateControlUnavailable);
        if (castLacksControl)
            ApplyControlOffer();
    } else if (pressed == window->btControl) {
        setStatus(*r, withName(screenText(16), name), QColor(0, 128, 0));
        if (!r->ControlOn) {
            r->ControlOn = true;
            sendState(name, StateControlGranted);
            if (!(r = stillStands()))
                return;
            if (r->Streaming)
                systemLine(138, name);
        }
        if (!r->Streaming && !(r = startStream(name, stillStands)))
            return;
        systemLine(139, name);
    } else {
        if (r->Streaming)
            systemLine(r->ControlOn ? 140 : 138, name);
        setStatus(*r, screenText(11), Qt::gray);
        if (r->ControlOn)
            ReleaseHeldInput(FindByName(name));
        r->ControlOn = false;
        r->Streaming = false;
        stopThread(*r);
        // Last: nothing of the record is touched after this send.
        sendState(name, StateEnded);
    }
}

void hvScreenStreamSend::StopSharing(const QString& name)
{
    const int index = FindByName(name);
    if (index < 0)
        return;
    sScreenRequestObject& r = requests[size_t(index)];
    if (r.Streaming) {
        setStatus(r, screenText(6), Qt::red);
        stopThread(r);
        systemLine(r.ControlOn ? 140 : 138, name);
    } else {
        setStatus(r, screenText(2), Qt::red);
        // An answer may have been waiting for the desktop's cast.
        reviewCast();
    }
    if (r.ControlOn)
        ReleaseHeldInput(index);
    r.ControlOn = false;
    r.Streaming = false;
    raiseButtons(r);
    r.Window->btView->setEnabled(false);
    r.Window->btControl->setEnabled(false);
    if (MainFormWindow() && hvLinks::OfMainForm()->mainSettings().Values().DesktopAccessMode == 2)
        r.Window->close();
}

void hvScreenStreamSend::ResumeSending(const QString& name)
{
    const int index = FindByName(name);
    if (index < 0)
        return;
    sScreenRequestObject& r = requests[size_t(index)];
    if (!r.Streaming || !r.SendingThread)
        return;
    if (r.SendingThread->Waiting())
        r.SendingThread->Wake();
    else
        r.SendingThread->AcknowledgedWhileBusy = true;
}

void hvScreenStreamSend::SetStreamMode(const QString& name, int mode)
{
    const int index = FindByName(name);
    if (index < 0 || !requests[size_t(index)].SendingThread)
        return;
    cScreenSendThread& t = *requests[size_t(index)].SendingThread;
    if (t.Waiting())
        t.Mode = mode;
    t.RequestedMode = mode;
}

void hvScreenStreamSend::ShowRequestWindow(const QString& name)
{
    const int index = FindByName(name);
    if (index < 0)
        return;
    TfScreenRequest* w = requests[size_t(index)].Window;
    w->show();
    w->raise();
    w->activateWindow();
}

void hvScreenStreamSend::ViewButtonClick(int tag)
{
    if (SettingButtons || !At(tag))
        return;
    // One of the two may be down, or none: pressing one raises the other.
    TfScreenRequest* w = requests[size_t(tag)].Window;
    if (w->btView->isChecked()) {
        SettingButtons = true;
        w->btControl->setChecked(false);
        SettingButtons = false;
    }
    AnswerRequest(tag);
}

void hvScreenStreamSend::ControlButtonClick(int tag)
{
    if (SettingButtons || !At(tag))
        return;
    TfScreenRequest* w = requests[size_t(tag)].Window;
    if (w->btControl->isChecked()) {
        SettingButtons = true;
        w->btView->setChecked(false);
        SettingButtons = false;
    }
    AnswerRequest(tag);
}

bool hvScreenStreamSend::RequestWindowClose(int tag)
{
    sScreenRequestObject* rp = At(tag);
    if (!rp)
        return true;
    // The question lets other messages be handled meanwhile: other records may go and this one
    // move. It is found again by the name and the window it had before asking.
    const QString name = rp->ViewerName;
    TfScreenRequest* const window = rp->Window;
    if (rp->Streaming) {
        if (ShowMessageBox(screenText(19), mbIconNone, mbButtonsYesNo) != mbResultYes)
            return false;
        tag = FindByName(name);
        if (tag < 0 || requests[size_t(tag)].Window != window)
            return true;
        sScreenRequestObject& again = requests[size_t(tag)];
        if (again.Streaming) {
            stopThread(again);
            systemLine(again.ControlOn ? 140 : 138, name);
        }
    }
    sScreenRequestObject& q = requests[size_t(tag)];
    if (q.ControlOn)
        ReleaseHeldInput(tag);
    q.ControlOn = false;
    q.Streaming = false;
    removeRecord(tag);
    // After the record is gone: the send may end the session, which looks at every record.
    sendState(name, StateEnded);
    return true;
}

void hvScreenStreamSend::removeRecord(int index)
{
    sScreenRequestObject& r = requests[size_t(index)];
    stopThread(r);
    if (r.UserMenu)
        r.UserMenu->Destroy();
    r.UserMenu.reset();
    if (r.Window) {
        r.Window->Closing = true;
        r.Window->hide();
        r.Window->deleteLater();
    }
    for (int i = index; i + 1 < count; ++i) {
        requests[size_t(i)] = std::move(requests[size_t(i + 1)]);
        if (requests[size_t(i)].Window)
            requests[size_t(i)].Window->Tag = i;
    }
    requests[size_t(count - 1)] = sScreenRequestObject();
    --count;
    SyncNotifiers();
    if (MainFormWindow())
        hvLinks::OfMainForm()->mediaPart().UpdateClipboardViewer();
}

void hvScreenStreamSend::RequestWindowShortCut(int key)
{
    if (key != 27)
        return;
    for (int i = 0; i < count; ++i) {
        TfScreenRequest* w = requests[size_t(i)].Window;
        if (w && w->isActiveWindow()) {
            w->close();
            return;
        }
    }
}

void hvScreenStreamSend::NameLinkClick(int tag)
{
    sScreenRequestObject* r = At(tag);
    if (!r || !r->UserMenu || !r->UserMenu->Popup)
        return;
    r->UserMenu->TargetName = r->ViewerName;
    r->UserMenu->Popup->popup(QCursor::pos());
}

void hvScreenStreamSend::SyncNotifiers()
{
    if (!MainFormWindow())
        return;
    hvLinks& c = *hvLinks::OfMainForm();
    hvExternalProcesses& launcher = ExternalProcesses;
    launcher.ProgramFolder = c.formFacts().CompanionsFolder();
    launcher.ChannelToken = c.mainWindowShell().ProgramChannelToken;
    std::array<bool, hvExternalProcesses::kSlots> wanted{};
    for (int i = 0; i < count; ++i) {
        const sScreenRequestObject& r = requests[size_t(i)];
        const QByteArray custom = notifier::ScreenRequestCustomData(r.ViewerName);
        int slot = launcher.FindNotifier(custom);
        // Without the main window's channel a notifier could report nothing back.
        if (slot < 0 && !c.mainWindowShell().ProgramChannelName.isEmpty())
            slot = launcher.RunNotifier(r.ViewerName, custom, r.Window ? r.Window->objectName() : QString(),
                                        c.mainWindowShell().ProgramChannelName, true);
        if (slot >= 0)
            wanted[size_t(slot)] = true;
    }
    launcher.EndNotifiersOfKind(notifier::KindScreenRequest, wanted);
}

void hvScreenStreamSend::StopAll()
{
    for (int i = count - 1; i >= 0; --i)
        if (i < count)
            StopSharing(requests[size_t(i)].ViewerName);
}

void hvScreenStreamSend::CloseAll()
{
    StopAll();
    while (count > 0) {
        const int last = count - 1;
        sScreenRequestObject& r = requests[size_t(last)];
        if (r.ControlOn)
            ReleaseHeldInput(last);
        r.ControlOn = false;
        r.Streaming = false;
        const QString name = r.ViewerName;
        removeRecord(last);
        sendState(name, StateEnded);
    }
    remoteLeftButtonHolders.clear();
}

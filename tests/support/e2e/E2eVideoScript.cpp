/*
 * Plays one side of a scripted video or desktop call by working the client's own buttons, menus
 * and windows. The roles come in pairs, video-call with video-answer and desktop-call with
 * desktop-answer, and each side moves on when it sees the effect of the other's last action in
 * CallPeers or in the received picture. RunVideoRole stores the context that the helpers read,
 * then runs one role to its end. Waits go through step(), which returns at once after a failure,
 * so a role can chain several waits but must look at exitCode before it uses what they were to
 * prove.
 */
#include "tests/support/e2e/E2eVideoScript.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <QtTest/QTest>

#include "client/model/hvChatUsers.h"
#include "client/mainform/TfChatClient.h"
#include "client/media/CallPeers.h"
#include "client/media/TfVideo.h"
#include "client/media/TfVideoCallsFullScreen.h"
#include "client/media/TfVideoFormat.h"
#include "client/media/VideoImage.h"
#include "client/media/hvWaveIn.h"
#include "platform/TestCameraPattern.h"
#include "platform/TickCount.h"
#include "tests/support/TestPeer.h"
#include "tests/support/e2e/E2eScript.h"
#include "client/parts/MediaLines.h"
#include "client/shell/ShellSettingsPart.h"
#include "tests/support/MainFormParts.h"

namespace e2e {

namespace {

// Borrowed from RunVideoRole's caller and read without a null check, so nothing here may run
// before RunVideoRole has set it.
const VideoRoleContext* ctx = nullptr;

// Looked up afresh at each use, because the call can end while a step pumps events. A negative
// result means there is no call with the partner and must not be used as an index: cast to size_t
// it would become a huge one.
int partnerSlot()
{
    return mediaLines().FindCallPeerByName(ctx->partner);
}

// True only when the accept button is there to be clicked, which is what answerCall does next.
bool ringing(int slot)
{
    if (slot < 0)
        return false;
    const sVoiceVideoRemoteUsers& peer = CallPeers[size_t(slot)];
    return peer.inUse && !peer.accepted && peer.window && peer.acceptButton && peer.acceptButton->isVisible();
}

// The test-camera counter a picture shows; -1 for none.
int64_t counterIn(const QImage& picture)
{
    uint32_t counter = 0;
    int camera = 0;
    // The wider signed type keeps the whole uint32_t range of counters apart from -1.
    return ReadTestCameraFrame(picture, counter, camera) ? int64_t(counter) : -1;
}

// Waits until `picture` has shown `n` different test-camera frames, each later than the last.
bool seesMovingFrames(const char* name, const std::function<QImage()>& picture, int n)
{
    QList<int64_t> seen;
    const bool ok = step(name, [&] {
        const int64_t c = counterIn(picture());
        // Pictures without a counter and repeats of the last frame are passed over. With counters
        // 7, 7, 9 the list becomes 7, 9; an 8 after that fails the script.
        if (c >= 0 && (seen.isEmpty() || c != seen.last())) {
            if (!seen.isEmpty() && c < seen.last()) {
                fail("the frames' counter goes up");
                // Returning true only ends the wait early. The failure is already in exitCode,
                // which is why the checks below look at that as well as at ok.
                return true;
            }
            seen << c;
        }
        return seen.size() >= n;
    });
    if (ok && exitCode == 0)
        ctx->say(QStringLiteral("counters %1 to %2").arg(seen.first()).arg(seen.last()));
    return ok && exitCode == 0;
}

// Gives an empty image while there is no call or the peer has no video image yet, so it can be
// polled from the first moment of a call.
QImage peerPicture()
{
    const int slot = partnerSlot();
    return slot >= 0 && CallPeers[size_t(slot)].videoImage ? CallPeers[size_t(slot)].videoImage->Picture() : QImage();
}

// With HALVENOR_E2E_SHOTS naming a folder, a picture of the widget is saved there under name.
void shot(QWidget* widget, const char* name)
{
    const QString shots = qEnvironmentVariable("HALVENOR_E2E_SHOTS");
    if (!shots.isEmpty() && widget)
        widget->grab().save(shots + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// The partner's video has stopped: his window shows the no-video picture.
bool partnersVideoStopped()
{
    const int slot = partnerSlot();
    return slot >= 0 && CallPeers[size_t(slot)].noSignalShown && GetTickCount() - CallPeers[size_t(slot)].lastFrameTick > 2500;
}

// The test microphone speaks in syllables, as a voice comes, through the voice preprocessing the
// settings start with (a steady tone is noise to its denoiser and goes): the peer windows' level
// bars move with it.
void speakInSyllables()
{
    CallWaveIn.TestToneSyllables = true;
}

// Returns true once the partner has answered; the sign of that is a peer key in his slot, since
// the slot alone exists as soon as the call is placed.
bool placeCall()
{
    step("the partner is online", [] { return ChatUsers.FindByName(ctx->partner) >= 0; });
    ctx->chooseFromUserMenu(4, "the menu offers calling the partner");
    step("the call is placed", [] { return partnerSlot() >= 0; });
    step("the call was answered", [] {
        const int slot = partnerSlot();
        return slot >= 0 && !CallPeers[size_t(slot)].peerKey.isEmpty();
    });
    return exitCode == 0;
}

bool answerCall()
{
    step("the call rings", [] { return ringing(partnerSlot()); });
    // Without this check a call that never rang would leave partnerSlot() negative and the click
    // would index outside CallPeers.
    if (exitCode != 0)
        return false;
    QTest::mouseClick(CallPeers[size_t(partnerSlot())].acceptButton, Qt::LeftButton);
    step("the call is answered", [] { return CallPeers[size_t(partnerSlot())].accepted; });
    return exitCode == 0;
}

// Whether the own call window (and with it the camera) is still open once the call is over.
void sayCallWindow()
{
    ctx->say(QStringLiteral("call window: %1").arg(fVideo.IsVisible() ? QStringLiteral("open") : QStringLiteral("closed")));
    // With no call left, nothing captures: the camera is stopped, and the microphone.
    const bool capturing = fVideo.Made() && (fVideo->GraphRunning() || CallWaveIn.IsOpen());
    ctx->say(QStringLiteral("capture after the call: %1").arg(capturing ? QStringLiteral("running") : QStringLiteral("stopped")));
}

void sayPath()
{
    const int slot = partnerSlot();
    if (slot >= 0)
        ctx->say(QStringLiteral("path: relay %1").arg(CallPeers[size_t(slot)].relay ? 1 : 0));
}

// Counterpart of videoAnswer. The wait for 160x120 holds this side until the partner has chosen
// that size in his format dialog, and only then does it pause. The partner answers the pause with
// one of his own, and closing his window here ends the call for both.
void videoCall()
{
    speakInSyllables();
    if (!placeCall())
        return;
    ctx->say(QStringLiteral("answered"));
    if (!seesMovingFrames("the partner's camera is seen", peerPicture, 5))
        return;
    ctx->say(QStringLiteral("saw the partner's camera"));
    step("the partner's frames come at 160x120", [] {
        const int slot = partnerSlot();
        return slot >= 0 && CallPeers[size_t(slot)].frameWidth == 160 && CallPeers[size_t(slot)].frameHeight == 120;
    });
    if (exitCode != 0)
        return;
    ctx->say(QStringLiteral("saw the partner's frames at 160x120"));
    sayPath();
    // Pausing tells the partner to go on: his picture of this side stops.
    fVideo->btVideoPause->click();
    ctx->say(QStringLiteral("paused"));
    step("the partner's video stopped", partnersVideoStopped);
    if (exitCode != 0)
        return;
    ctx->say(QStringLiteral("the partner's video stopped"));
    CallPeers[size_t(partnerSlot())].window->close();
    step("the call is over", [] { return partnerSlot() < 0; });
    if (exitCode == 0) {
        ctx->say(QStringLiteral("hung up"));
        sayCallWindow();
    }
}

// Counterpart of videoCall. Each call of seesMovingFrames starts an empty list, so counters are
// compared within one view and not between the window and the full-screen tile.
void videoAnswer()
{
    speakInSyllables();
    if (!answerCall())
        return;
    if (!seesMovingFrames("the caller's camera is seen", peerPicture, 5))
        return;
    ctx->say(QStringLiteral("saw the partner's camera"));
    if (!qEnvironmentVariableIsEmpty("HALVENOR_E2E_SHOTS")) {
        // The user shows the peer's statistics line and level bar, and a statistics period passes.
        if (!shellSettingsPart().MainSettings().RemoteUsersVolume)
            fVideo->miVideoRemoteUsersShowVolume->trigger();
        // Both items are triggered only while their setting is off, so a profile that already
        // shows them stays as it is.
        if (!shellSettingsPart().MainSettings().RemoteUsersStatistics)
            fVideo->miVideoRemoteUsersShowStatistics->trigger();
        testpeer::PumpFor(2200);
        if (partnerSlot() >= 0)
            shot(CallPeers[size_t(partnerSlot())].window, "video-peer-window");
        shot(fVideo, "video-call-window");
    }
    // Full screen: the caller's frames go to his tile, then back to his window.
    fVideo->btFullScreen->click();
    step("the full-screen view is shown", [] { return fVideoCallsFullScreen->isVisible(); });
    if (!seesMovingFrames("the caller's tile moves", [] {
            const int slot = partnerSlot();
            return slot >= 0 && fVideoCallsFullScreen->HasTile[size_t(slot)] ? fVideoCallsFullScreen->Tiles[size_t(slot)]
                                                                               : QImage();
        }, 3))
        return;
    shot(fVideoCallsFullScreen, "video-full-screen");
    QTest::keyClick(fVideoCallsFullScreen, Qt::Key_Escape);
    step("the full-screen view is closed", [] { return !fVideoCallsFullScreen->isVisible(); });
    if (!seesMovingFrames("the caller's window moves again", peerPicture, 3))
        return;
    ctx->say(QStringLiteral("full screen on and off"));
    // The format dialog: a smaller size reaches what is sent.
    fVideo->btConfigure->click();
    step("the format dialog is shown", [] { return fVideoFormat->isVisible(); });
    if (!qEnvironmentVariableIsEmpty("HALVENOR_E2E_SHOTS")) {
        fVideoFormat->pcFormat->setCurrentWidget(fVideoFormat->tsAudio);
        shot(fVideoFormat, "video-format-audio");
        fVideoFormat->pcFormat->setCurrentWidget(fVideoFormat->tsVideo);
        shot(fVideoFormat, "video-format-video");
    }
    const int entry = fVideoFormat->cbResolution->findText(QStringLiteral("160x120"));
    // findText gives -1 for a missing entry, and setting that index would merely clear the
    // selection, so the script fails here by name.
    if (entry < 0) {
        fail("the dialog offers 160x120");
        return;
    }
    fVideoFormat->cbResolution->setCurrentIndex(entry);
    fVideoFormat->close();
    ctx->say(QStringLiteral("chose 160x120"));
    // The caller pauses only after frames of the new size have reached him, so this wait also
    // confirms the choice. This side must not pause before it, or its frames could stop before he
    // has seen the small ones.
    step("the caller's video stopped", partnersVideoStopped, 90000);
    if (exitCode != 0)
        return;
    ctx->say(QStringLiteral("the partner's video stopped"));
    sayPath();
    fVideo->btVideoPause->click();
    step("the partner hung up", [] { return partnerSlot() < 0; }, 90000);
    if (exitCode == 0) {
        ctx->say(QStringLiteral("the partner hung up"));
        sayCallWindow();
    }
}

// A patch of one colour at the top left of the screen, kept above the other windows.
constexpr QRgb kPatchColour = 0xFF1EC85A;
// QRect's centre is rounded down, here to 119, 79; desktopAnswer samples the picture at that
// point.
const QRect kPatch(0, 0, 240, 160);

// Counterpart of desktopAnswer. The patch is put up before the call, so it is already on the
// screen when the desktop is sent.
void desktopCall()
{
    auto* patch = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    patch->setAutoFillBackground(true);
    QPalette p = patch->palette();
    p.setColor(QPalette::Window, QColor::fromRgb(kPatchColour));
    patch->setPalette(p);
    patch->setGeometry(kPatch);
    patch->show();
    // A child of the patch, so it cannot outlive it. Raising every 200 ms brings the patch back
    // over windows that open later.
    auto* keepOnTop = new QTimer(patch);
    QObject::connect(keepOnTop, &QTimer::timeout, patch, [patch] { patch->raise(); });
    keepOnTop->start(200);
    if (!placeCall())
        return;
    ctx->say(QStringLiteral("answered"));
    fVideo->btSendDesktop->click();
    ctx->say(QStringLiteral("sending the desktop"));
    step("the partner hung up", [] { return partnerSlot() < 0; }, 90000);
    if (exitCode == 0)
        ctx->say(QStringLiteral("the partner hung up"));
}

// Counterpart of desktopCall; this side does the checking and the hanging up.
void desktopAnswer()
{
    if (!answerCall())
        return;
    // The caller's screen: its size, and the patch's colour in the middle of the patch.
    QColor seen;
    step("the caller's desktop is seen", [&] {
        const int slot = partnerSlot();
        if (slot < 0)
            return false;
        const sVoiceVideoRemoteUsers& peer = CallPeers[size_t(slot)];
        const QImage picture = peerPicture();
        // Leaves out the no-video picture, and keeps a zero frame width out of the division below.
        if (peer.frameWidth <= 0 || picture.isNull() || peer.noSignalShown)
            return false;
        // The picture may be scaled against the frame, so the point is scaled too. For a 1280x720
        // frame shown at 640x360, 119, 79 becomes 59, 39.
        const QPoint centre(kPatch.center().x() * picture.width() / peer.frameWidth,
                            kPatch.center().y() * picture.height() / peer.frameHeight);
        seen = picture.pixelColor(centre);
        const QColor want = QColor::fromRgb(kPatchColour);
        // Leaves room for colours shifted on the way. The patch is 30, 200, 90, so red 7 to 53,
        // green 177 to 223 and blue 67 to 113 pass.
        return qAbs(seen.red() - want.red()) < 24 && qAbs(seen.green() - want.green()) < 24 &&
               qAbs(seen.blue() - want.blue()) < 24;
    });
    if (exitCode != 0) {
        // Tells a wrong colour from no picture at all: if nothing was sampled, the colour is still
        // unset and prints as #000000.
        ctx->say(QStringLiteral("last colour seen %1").arg(seen.name()));
        return;
    }
    const sVoiceVideoRemoteUsers& peer = CallPeers[size_t(partnerSlot())];
    ctx->say(QStringLiteral("saw the partner's desktop %1x%2").arg(peer.frameWidth).arg(peer.frameHeight));
    CallPeers[size_t(partnerSlot())].window->close();
    step("the call is over", [] { return partnerSlot() < 0; });
    if (exitCode == 0)
        ctx->say(QStringLiteral("hung up"));
}

}  // namespace

// Returns false only for an unknown role. A role that ran and failed still gives true, with the
// failure in exitCode. The context must stay alive until the role returns.
bool RunVideoRole(const QString& role, const VideoRoleContext& context)
{
    ctx = &context;
    if (role == QLatin1String("video-call"))
        videoCall();
    else if (role == QLatin1String("video-answer"))
        videoAnswer();
    else if (role == QLatin1String("desktop-call"))
        desktopCall();
    else if (role == QLatin1String("desktop-answer"))
        desktopAnswer();
    else
        return false;
    return true;
}

}  // namespace e2e

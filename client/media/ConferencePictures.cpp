// The conference's received pictures (and the own ones, shown the same way): decoded off the
// user-interface thread, at most one per user and kind in flight, participant pictures into the
// tiles, speaker pictures scaled by a worker to the size they are shown at and drawn with the
// speaker's name into the speaker panel or the full-screen view.
#include "client/media/MediaPart.h"
#include "client/parts/Checkpoints.h"
#include "client/parts/ServerLink.h"

#include "client/accounts/hvAccounts.h"
#include "client/model/hvChannels.h"
#include "client/foundation/pictures/PictureScaling.h"
#include "client/parts/ChatLines.h"
#include "client/parts/FormFacts.h"
#include "client/foundation/text/ConferenceSettings.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvStringList.h"
#include "client/media/ConferenceObjects.h"
#include "client/media/ConferencePackets.h"
#include "client/media/MediaPicture.h"
#include "client/media/TfVideoConferenceFullScreen.h"
#include "client/media/cRendererJpegToBmpThread.h"
#include "client/media/hvUserListVideo.h"
#include "client/shell/hvGraphics.h"
#include "platform/TickCount.h"
#include "platform/WorkerThread.h"

#include <QFontMetrics>
#include <QPainter>
#include <QToolButton>

namespace {

const QColor kNoCameraFill(0x2B, 0x2A, 0x29);

bool fullScreenShown() { return fVideoConferenceFullScreen.IsVisible(); }

// A joined channel that is the current chat window, by name.
const hvChannels::sChans* currentJoined(const hvLinks& c, const QString& channel)
{
    if (channel != c.chatLines().CurrentChatWindowName())
        return nullptr;
    const int i = Channels.FindByName(channel);
    return i >= 0 ? Channels.Items[size_t(i)].get() : nullptr;
}

// Speaker pictures of the own user count only while the client holds the tribune, and pictures
// of another user only while it does not.
bool speakerAllowed(const hvChannels::sChans& ch, const QString& user)
{
    return user == ConferenceOwnName() ? ch.ConferenceSpeaking : !ch.ConferenceSpeaking;
}

bool takeMarker(const QByteArray& marker)
{
    const int i = PendingConferenceFrames.IndexOf(marker);
    if (i < 0)
        return false;
    PendingConferenceFrames.Delete(i);
    return true;
}

// Whether a picture must be scaled for a target: larger in either dimension, or smaller in both.
bool needsScaling(const QSize& picture, const QSize& target)
{
    return picture.width() > target.width() || picture.height() > target.height() ||
           (picture.width() < target.width() && picture.height() < target.height());
}

// The scaler's one job: fit the picture into the target (desktop pictures always smoothly,
// camera pictures quickly when the sizes are large for the machine).
QImage scaledForTarget(const QImage& source, const QSize& target, quint8 byteValue, qint64 smoothLimit)
{
    if (!needsScaling(source.size(), target))
        return source;
    const bool desktop = byteValue & 1;
    const qint64 load = qint64(source.width()) + source.height() + target.width() + target.height();
    const int quality = desktop || load <= smoothLimit ? 1 : 0;
    QImage result;
    FitBitmapInto(source, result, 0, target.width(), target.height(), quality);
    return result;
}

}  // namespace

void MediaPart::StartConferenceDecode(const QByteArray& key, const QByteArray& jpeg, quint8 byteValue,
                                      const QByteArray& extra)
{
    // A picture from another computer is at most a large desktop; a header that names more is
    // refused before any pixel memory is taken. A picture the busy decoders cannot take leaves
    // flight at once, so the sender's next one is decoded.
    const auto shown = [key, byteValue, extra](const QImage& picture) {
        // The main window may be gone by the time a picture comes back (at exit).
        if (MainFormWindow())
            hvLinks::OfMainForm()->mediaPart().ShowDecodedConferenceFrame(picture, key, byteValue, extra);
    };
    if (!cRendererJpegToBmpThread::Start(cRendererJpegToBmpThread::Conference, jpeg, confwire::kMaxPictureSide,
                                         confwire::kMaxPictureSide, shown))
        takeMarker(key);
}
void MediaPart::QueueTileFrame(const QString& user, const QByteArray& jpeg)
{
    formFacts().TraceCheckpoint(checkpoint::QueueTileFrame);
    hvLinks& c = links();
    if (fullScreenShown())
        return;
    const hvChannels::sChans* ch = currentJoined(c, c.chatLines().CurrentChatWindowName());
    if (!ch || !ch->ConferenceJoined)
        return;
    const QByteArray marker = confwire::TileMarker(user);
    // One decode per user at a time: a picture that comes while the last one is decoded is dropped.
    if (PendingConferenceFrames.IndexOf(marker) >= 0)
        return;
    PendingConferenceFrames.Add(marker);
    StartConferenceDecode(marker, jpeg, 0, QByteArray());
}

void MediaPart::QueueSpeakerFrame(const QString& channel, const QString& user, quint8 desktop, const QByteArray& cursor,
                                  const QByteArray& jpeg)
{
    formFacts().TraceCheckpoint(checkpoint::QueueSpeakerFrame);
    const hvChannels::sChans* ch = currentJoined(links(), channel);
    if (!ch || !speakerAllowed(*ch, user))
        return;
    const QByteArray marker = confwire::SpeakerMarker(channel, user);
    if (PendingConferenceFrames.IndexOf(marker) >= 0) {
        // Decoded after the one in flight; a picture already waiting is skipped.
        WaitingSpeakerDecode = sWaitingDecode{marker, jpeg, desktop, cursor};
        return;
    }
    if (WaitingSpeakerDecode.marker == marker)
        WaitingSpeakerDecode = sWaitingDecode();
    PendingConferenceFrames.Add(marker);
    StartConferenceDecode(marker, jpeg, desktop, cursor);
}

void MediaPart::ShowDecodedConferenceFrame(const QImage& picture, const QByteArray& key, quint8 byteValue,
                                           const QByteArray& extra)
{
    formFacts().TraceCheckpoint(checkpoint::ShowDecodedConferenceFrame);
    hvLinks& c = links();
    if (!takeMarker(key))
        return;
    QByteArray rest = key.mid(1);
    switch (key.isEmpty() ? 0 : quint8(key[0])) {
    case confwire::kMarkerTile: {
        const QString user = CutStringW8(rest);
        const hvChannels::sChans* ch = currentJoined(c, c.chatLines().CurrentChatWindowName());
        if (!ch || !ch->ConferenceJoined)
            return;
        // Pictures are the server's tile size at most; a taller one is not drawn over the caption.
        if (picture.height() > sVideoConfSettings.tileHeight)
            return;
        if (picture.width() > 0 && picture.height() > 0)
            UserListVideo.DrawFrame(user, picture);
        else
            UserListVideo.DrawNoCamera(user);
        break;
    }
    case confwire::kMarkerSpeaker: {
        const QString channel = CutStringW8(rest);
        const QString user = CutStringW8(rest);
        if (WaitingSpeakerDecode.marker == key) {
            const sWaitingDecode next = WaitingSpeakerDecode;
            WaitingSpeakerDecode = sWaitingDecode();
            PendingConferenceFrames.Add(key);
            StartConferenceDecode(key, next.jpeg, next.desktop, next.cursor);
        }
        const hvChannels::sChans* ch = currentJoined(c, channel);
        if (!ch || (user == ConferenceOwnName() && !ch->ConferenceSpeaking))
            return;
        QImage shown = picture;
        double x = 0, y = 0;
        if (!shown.isNull() && shown.width() > 0 && confwire::ReadCursor(extra, x, y)) {
            const QImage& cursor = MainGraphics.GetPng(QStringLiteral("Other"), QStringLiteral("DesktopStreamCursor"));
            QPainter p(&shown);
            p.drawImage(int(x * shown.width() + 0.5), int(y * shown.height() + 0.5), cursor);
        }
        ScaleSpeakerFrame(channel, user, byteValue, shown);
        break;
    }
    default:
        break;
    }
}

void MediaPart::ScaleSpeakerFrame(const QString& channel, const QString& user, quint8 byteValue, QImage picture)
{
    formFacts().TraceCheckpoint(checkpoint::ScaleSpeakerFrame);
    const hvChannels::sChans* ch = currentJoined(links(), channel);
    if (!ch || !speakerAllowed(*ch, user))
        return;
    // A speaker's picture may come before this side showed any conference.
    CreateConferenceControls();
    const QByteArray marker = confwire::ScaleMarker(channel, user);
    PendingConferenceFrames.Add(marker);
    QSize target = fullScreenShown() ? fVideoConferenceFullScreen->size() : imSpeakerFrame->size();
    const bool empty = picture.width() <= 0 || picture.height() <= 0;
    if (empty) {
        // The speaker has no camera: the no-camera graphic on the dark ground, at the shown size.
        picture = QImage(std::max(1, target.width()), std::max(1, target.height()), QImage::Format_RGB32);
        picture.fill(kNoCameraFill);
        QImage mark = MainGraphics.GetBitmap(QStringLiteral("VideoConference"), QStringLiteral("NoCam"));
        if (mark.width() > picture.width() || mark.height() > picture.height()) {
            QImage fitted;
            FitBitmapInto(mark, fitted, 0, picture.width(), picture.height(), 1);
            mark = fitted;
        }
        QPainter p(&picture);
        p.drawImage((picture.width() - mark.width()) / 2, (picture.height() - mark.height()) / 2, mark);
    }
    if (empty || !needsScaling(picture.size(), target)) {
        WaitingSpeakerPicture = QImage();
        WaitingSpeakerMarker.clear();
        DrawSpeakerFrame(picture, marker);
        return;
    }
    if (!SpeakerScaler)
        SpeakerScaler = std::make_unique<WorkerThread>(WorkerThread::BusyPolicy::KeepNewest);
    if (SpeakerScaler->Busy()) {
        // The newest picture waits; an older waiting one is skipped.
        WaitingSpeakerPicture = picture;
        WaitingSpeakerTarget = target;
        WaitingSpeakerByte = byteValue;
        WaitingSpeakerMarker = marker;
        return;
    }
    // A picture still waiting is older than this one: it is skipped, never drawn over it later.
    WaitingSpeakerMarker.clear();
    WaitingSpeakerPicture = QImage();
    WorkerThread* scaler = SpeakerScaler.get();
    const qint64 limit = ConferenceScaleThreshold;
    scaler->Offer([this, scaler, picture, target, byteValue, marker, limit] {
        QImage result = scaledForTarget(picture, target, byteValue, limit);
        scaler->HandBack([this, result, marker] {
            DrawSpeakerFrame(result, marker);
            TakeWaitingSpeakerFrame();
        });
    });
}

bool MediaPart::TakeWaitingSpeakerFrame()
{
    formFacts().TraceCheckpoint(checkpoint::TakeWaitingSpeakerFrame);
    if (WaitingSpeakerMarker.isEmpty() || !SpeakerScaler)
        return false;
    WorkerThread* scaler = SpeakerScaler.get();
    const QImage picture = WaitingSpeakerPicture;
    const QSize target = WaitingSpeakerTarget;
    const quint8 byteValue = WaitingSpeakerByte;
    const QByteArray marker = WaitingSpeakerMarker;
    const qint64 limit = ConferenceScaleThreshold;
    WaitingSpeakerPicture = QImage();
    WaitingSpeakerMarker.clear();
    return scaler->Offer([this, scaler, picture, target, byteValue, marker, limit] {
        QImage result = scaledForTarget(picture, target, byteValue, limit);
        scaler->HandBack([this, result, marker] {
            DrawSpeakerFrame(result, marker);
            TakeWaitingSpeakerFrame();
        });
    });
}

void MediaPart::DrawSpeakerFrame(QImage picture, const QByteArray& marker)
{
    formFacts().TraceCheckpoint(checkpoint::DrawSpeakerFrame);
    hvLinks& c = links();
    if (!takeMarker(marker))
        return;
    QByteArray rest = marker.mid(1);
    const QString channel = CutStringW8(rest);
    const QString user = CutStringW8(rest);
    const hvChannels::sChans* ch = currentJoined(c, channel);
    if (!ch || !speakerAllowed(*ch, user) || picture.isNull())
        return;
    CreateConferenceControls();
    // 1. The speaker's name in lime in the lower right corner, its size and margin following the
    // picture's width (the overlay font's size at 560 pixels, half of it to 1.6 times). The size
    // is in points at the screen's resolution, as the window's own texts are, given as pixels so
    // that measuring and drawing agree whatever the picture's own resolution.
    {
        const double s = std::clamp(picture.width() / 560.0, 0.5, 1.6);
        const int margin = int(8 * s);
        const int points = std::max(1, int(c.formFacts().ConferenceOverlayFontSize * s));
        const double screen = std::clamp(c.formFacts().ScreenScale, 1.0, 4.0);
        QFont font(c.formFacts().ConferenceOverlayFontName);
        font.setPixelSize(std::max(1, int(points * 96 * screen / 72.0 + 0.5)));
        const QFontMetrics fm(font);
        QString name = user;
        if (fm.horizontalAdvance(name) > picture.width() / 2) {
            while (!name.isEmpty() && fm.horizontalAdvance(name + QStringLiteral("..")) > picture.width() / 2)
                name.chop(1);
            name += QStringLiteral("..");
        }
        QPainter p(&picture);
        p.setFont(font);
        p.setPen(QColor(0, 255, 0));
        p.drawText(picture.width() - fm.horizontalAdvance(name) - margin, picture.height() - fm.height() - margin + fm.ascent(), name);
    }
    if (!fullScreenShown()) {
        // 2. Into the panel, unless a height drag moved the panel in the last 10 ms.
        const bool fits = picture.width() <= imSpeakerFrame->width() && picture.height() <= imSpeakerFrame->height();
        if (fits && GetTickCount() - SpeakerDragStepTick > 10) {
            ResetSpeakerFrame(user, picture.width(), picture.height());
            QImage& canvas = imSpeakerFrame->Picture();
            QPainter p(&canvas);
            p.drawImage((canvas.width() - picture.width()) / 2, (canvas.height() - picture.height()) / 2, picture);
            imSpeakerFrame->update();
        }
        return;
    }
    // 3. Into the full-screen view, when it fits there and fills it one way.
    TfVideoConferenceFullScreen* view = fVideoConferenceFullScreen.Get();
    if (!view->Image())
        return;
    const QSize size = view->Image()->size();
    const bool fits = picture.width() <= size.width() && picture.height() <= size.height();
    const bool fills = picture.width() == size.width() || picture.height() == size.height();
    if (!fits || !fills)
        return;
    ResetSpeakerFrame(user, imSpeakerFrame->width(), imSpeakerFrame->height());
    view->DrawCentred(picture);
    view->CountFrame();
}

void MediaPart::DropPendingSpeakerFrames()
{
    formFacts().TraceCheckpoint(checkpoint::DropPendingSpeakerFrames);
    WaitingSpeakerDecode = sWaitingDecode();
    WaitingSpeakerMarker.clear();
    WaitingSpeakerPicture = QImage();
    for (int i = PendingConferenceFrames.count() - 1; i >= 0; --i) {
        const QByteArray& m = PendingConferenceFrames[i];
        const quint8 kind = m.isEmpty() ? 0 : quint8(m[0]);
        if (kind == confwire::kMarkerSpeaker || kind == confwire::kMarkerScale)
            PendingConferenceFrames.Delete(i);
    }
}

void MediaPart::ResetSpeakerFrame(const QString& user, int width, int height)
{
    formFacts().TraceCheckpoint(checkpoint::ResetSpeakerFrame);
    hvLinks& c = links();
    CreateConferenceControls();
    // 1. The same speaker at the same size keeps what is drawn.
    if (!user.isEmpty() && user == ShownSpeaker && width == ShownSpeakerWidth && height == ShownSpeakerHeight)
        return;
    ShownSpeaker = user;
    ShownSpeakerWidth = width;
    ShownSpeakerHeight = height;
    // 2. Servers before tribune management keep the speak button off while another speaks.
    if (c.serverLink().ServerVersionNumber() < 591 && btVideoConferenceStartRecord) {
        const bool notSpeakingLook = !btVideoConferenceStartRecord->property("speaking").toBool();
        if ((sVideoConfSettings.flags & 0x80) && notSpeakingLook)
            btVideoConferenceStartRecord->setEnabled(user.isEmpty());
        else
            btVideoConferenceStartRecord->setEnabled(true);
    }
    // 3.
    DropPendingSpeakerFrames();
    // 4. The cleared image, with the no-speaker picture when nobody speaks.
    const int w = imSpeakerFrame->width(), h = imSpeakerFrame->height();
    QImage canvas(std::max(0, w), std::max(0, h), QImage::Format_RGB32);
    if (!canvas.isNull()) {
        canvas.fill(kConferencePanelFill);
        QPainter p(&canvas);
        p.setPen(kConferenceSilver);
        p.drawRect(0, 0, w - 1, h - 1);
        if (user.isEmpty() && fVideoConferenceFullScreen.Get()) {
            QImage placeholder = fVideoConferenceFullScreen->GetPlaceholder(0);
            if (placeholder.width() > w - 2 || placeholder.height() > h - 2) {
                QImage fitted;
                FitBitmapInto(placeholder, fitted, 0, w - 2, h - 2, 1);
                placeholder = fitted;
            }
            p.drawImage((w - placeholder.width()) / 2, (h - placeholder.height()) / 2, placeholder);
        }
    }
    imSpeakerFrame->SetPicture(canvas);
    // 5.
    if (fullScreenShown())
        fVideoConferenceFullScreen->ResetView(user.isEmpty());
}

void MediaPart::FreeConferenceRenderer()
{
    formFacts().TraceCheckpoint(checkpoint::FreeConferenceRenderer);
    WaitingSpeakerMarker.clear();
    WaitingSpeakerPicture = QImage();
    if (SpeakerScaler) {
        SpeakerScaler->Stop();
        SpeakerScaler.reset();
    }
}

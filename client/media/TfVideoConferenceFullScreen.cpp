/*
 * Shows the speaker's picture through a MediaPicture child that exists only from FormShow until
 * FormClose. Showing and resizing fit its canvas to the window and then call ResetView, which
 * blackens it and, without a speaker, draws the placeholder. Frames then arrive through
 * DrawCentred, while CountFrame measures their rate. The methods that draw do nothing while there
 * is no child, so they may be called with the view closed.
 */
#include "client/media/TfVideoConferenceFullScreen.h"
#include "client/parts/Links.h"

#include "client/foundation/pictures/PictureScaling.h"
#include "client/media/MediaPart.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettings.h"
#include "client/shell/MainSettingsStore.h"
#include "client/media/MediaPicture.h"
#include "client/shell/ShellCommands.h"
#include "client/shell/hvGraphics.h"
#include "platform/TickCount.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

FORM_GLOBAL(TfVideoConferenceFullScreen, fVideoConferenceFullScreen);

namespace {

// The frame-rate panel: a button face with black text.
const QColor kFrameRatePanelFill(0xF0, 0xF0, 0xF0);
const QColor kFrameRateText(Qt::black);

}  // namespace

TfVideoConferenceFullScreen::TfVideoConferenceFullScreen(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("fVideoConferenceFullScreen"));
    // Set once here, so a plain show opens the form over the whole screen.
    setWindowState(Qt::WindowFullScreen);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    pFPS = new QLabel(this);
    pFPS->setTextFormat(Qt::PlainText);
    pFPS->setObjectName(QStringLiteral("pFPS"));
    pFPS->setGeometry(8, 8, 73, 26);
    pFPS->setFrameShape(QFrame::Panel);
    pFPS->setAlignment(Qt::AlignCenter);
    // A panel of its own colours: the view's black ground, taken over from the form, would leave
    // black text on black.
    QPalette panel = pFPS->palette();
    panel.setColor(QPalette::Window, kFrameRatePanelFill);
    panel.setColor(QPalette::WindowText, kFrameRateText);
    pFPS->setPalette(panel);
    pFPS->setAutoFillBackground(true);
    pFPS->hide();
}

TfVideoConferenceFullScreen::~TfVideoConferenceFullScreen()
{
    // Cleared only if the global still refers to this instance.
    if (fVideoConferenceFullScreen == this)
        fVideoConferenceFullScreen = nullptr;
}

void TfVideoConferenceFullScreen::ApplyLanguage()
{
    // The view has no texts of its own: the frame rate is a number.
}

void TfVideoConferenceFullScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    FormShow();
}

void TfVideoConferenceFullScreen::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The child has to take the new size first, because FormResize compares the canvas with the
    // child's size to see whether there is work. Before the first showing there is no child.
    if (image_)
        image_->resize(size());
    FormResize();
}

// Needs no cleanup of its own: closing a visible window also hides it, and hideEvent calls
// FormClose. A plain hide is covered in the same way.
void TfVideoConferenceFullScreen::closeEvent(QCloseEvent* e)
{
    QWidget::closeEvent(e);
}

void TfVideoConferenceFullScreen::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    FormClose();
}

void TfVideoConferenceFullScreen::keyPressEvent(QKeyEvent* e)
{
    if (FormShortCut(VirtualKeyOf(e->key())))
        return;
    QWidget::keyPressEvent(e);
}

void TfVideoConferenceFullScreen::mouseDoubleClickEvent(QMouseEvent*) { FormDblClick(); }

void TfVideoConferenceFullScreen::FormShow()
{
    // A new child has an empty canvas, so ResetView must draw even if the speaker state and size
    // match those of the last showing.
    resetDone_ = false;
    frameStartTick_ = 0;
    if (!image_) {
        image_ = new MediaPicture(this);
        // The child covers the whole form and receives the mouse, so its double clicks are passed
        // on.
        image_->OnDoubleClick = [this] { FormDblClick(); };
        image_->show();
        // A child created later is stacked above the earlier ones and would hide the frame rate.
        pFPS->raise();
    }
    image_->setGeometry(rect());
    if (image_->Picture().size() != image_->size())
        image_->SetPictureSize(image_->width(), image_->height());
    // Without a main form the view counts as having no speaker; this test comes first, so the
    // links are not used in that case.
    ResetView(!MainFormWindow() || hvLinks::OfMainForm()->mediaPart().ShownSpeaker.isEmpty());
}

void TfVideoConferenceFullScreen::FormResize()
{
    // A canvas that already fits is left alone, which keeps the speaker's picture on it.
    if (!image_ || image_->Picture().size() == image_->size())
        return;
    image_->SetPictureSize(image_->width(), image_->height());
    ResetView(!MainFormWindow() || hvLinks::OfMainForm()->mediaPart().ShownSpeaker.isEmpty());
}

void TfVideoConferenceFullScreen::FormClose()
{
    delete image_;
    // The form lives on after closing, and the other methods test this pointer before they draw.
    image_ = nullptr;
    pFPS->hide();
}

void TfVideoConferenceFullScreen::FormDblClick() { close(); }

bool TfVideoConferenceFullScreen::FormShortCut(int virtualKey)
{
    if (virtualKey == 0x1B) {
        close();
        return true;
    }
    hvLinks* c = hvLinks::OfMainForm();
    // Zero means that no hotkey is set. This test stands before the one for F: if F is the hotkey,
    // it works the speak button while that is ready and otherwise toggles the frame rate.
    if (c && c->mainSettings().Values().SpeakerHotkey != 0 && virtualKey == c->mainSettings().Values().SpeakerHotkey && c->mediaPart().SpeakButtonReady()) {
        c->mediaPart().btVideoConferenceStartRecordClick();
        return true;
    }
    if (virtualKey == 0x46) {
        pFPS->setVisible(pFPS->isHidden());
        if (!pFPS->isHidden())
            pFPS->raise();
        return true;
    }
    return false;
}

// Each picture is built on first use and kept. Kind 1 lies on black, any other value on light
// grey, which shows wherever the graphic is transparent.
QImage TfVideoConferenceFullScreen::GetPlaceholder(int kind)
{
    QImage& made = kind == 1 ? viewPlaceholder_ : panelPlaceholder_;
    if (made.isNull()) {
        const QImage& graphic = MainGraphics.GetPng(QStringLiteral("VideoConference"), QStringLiteral("SpeakerBackground"));
        // At least one pixel each way, so that an empty graphic still gives a non-null image and
        // is not looked up again on each call.
        made = QImage(std::max(1, graphic.width()), std::max(1, graphic.height()), QImage::Format_RGB32);
        made.fill(kind == 1 ? QColor(Qt::black) : QColor(0xE0, 0xE0, 0xE0));
        QPainter p(&made);
        p.drawImage(0, 0, graphic);
    }
    return made;
}

void TfVideoConferenceFullScreen::ResetView(bool noSpeaker)
{
    if (!image_)
        return;
    const QSize size = image_->Picture().size();
    // Repeated calls with the same state and size must not wipe the picture being shown or restart
    // the rate measurement.
    if (resetDone_ && noSpeaker == lastNoSpeaker_ && size.width() == lastWidth_ && size.height() == lastHeight_)
        return;
    resetDone_ = true;
    frameStartTick_ = 0;
    lastNoSpeaker_ = noSpeaker;
    lastWidth_ = size.width();
    lastHeight_ = size.height();
    QImage& canvas = image_->Picture();
    canvas.fill(Qt::black);
    if (noSpeaker) {
        QImage placeholder = GetPlaceholder(1);
        // Only a placeholder larger than the canvas is fitted; a smaller one keeps its size. On
        // 1920 by 1080 one of 640 by 480 is drawn at 640, 300.
        if (placeholder.width() > canvas.width() || placeholder.height() > canvas.height()) {
            QImage fitted;
            FitBitmapInto(placeholder, fitted, 0, canvas.width(), canvas.height(), 1);
            placeholder = fitted;
        }
        QPainter p(&canvas);
        p.drawImage((canvas.width() - placeholder.width()) / 2, (canvas.height() - placeholder.height()) / 2, placeholder);
    }
    image_->update();
}

void TfVideoConferenceFullScreen::DrawCentred(const QImage& picture)
{
    if (!image_)
        return;
    QImage& canvas = image_->Picture();
    QPainter p(&canvas);
    // The canvas is not cleared here; the black around a smaller picture comes from ResetView. A
    // larger one gets a negative offset and is cut evenly: 2000 pixels on 1920 start at -40.
    p.drawImage((canvas.width() - picture.width()) / 2, (canvas.height() - picture.height()) / 2, picture);
    image_->update();
}

QString ConferenceFrameRateText(double seconds)
{
    if (seconds <= 0)
        return QString();
    // Tenths of a frame per second, cut and not rounded: 2 seconds give 150 and "15.0 fps", 60
    // seconds give 5 and "0.5 fps".
    const int v = int(30 / seconds * 10);
    QString digits = QString::number(v);
    if (digits.size() == 1)
        digits = QStringLiteral("0.") + digits;
    else
        digits.insert(digits.size() - 1, QLatin1Char('.'));
    return digits + QStringLiteral(" fps");
}

void TfVideoConferenceFullScreen::CountFrame()
{
    const uint32_t now = GetTickCount();
    // Zero stands for a clock not yet started. The frame that starts it is not counted, so the
    // next 30 span 30 intervals.
    if (frameStartTick_ == 0) {
        frameStartTick_ = now;
        frameCount_ = 0;
        return;
    }
    if (++frameCount_ < 30)
        return;
    // Unsigned subtraction keeps the span right when the tick count wraps. If no time has passed,
    // the old text stays.
    const double seconds = (now - frameStartTick_) * 0.001;
    frameCount_ = 0;
    frameStartTick_ = now;
    if (seconds > 0)
        pFPS->setText(ConferenceFrameRateText(seconds));
    if (!pFPS->isHidden())
        pFPS->raise();
}

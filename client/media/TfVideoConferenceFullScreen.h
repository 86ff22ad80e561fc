#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QImage>
#include <QWidget>

#include <cstdint>

class QLabel;
class MediaPicture;

// The full-screen conference view: the speaker's picture over the whole screen, a no-speaker
// picture while nobody holds the tribune, and a frame-rate counter on request (key F). Escape, a
// double click or a switch to another chat window closes it. One instance, built the first time it
// is used and kept until exit.
class TfVideoConferenceFullScreen : public QWidget {
    Q_OBJECT
public:
    explicit TfVideoConferenceFullScreen(QWidget* parent = nullptr);
    ~TfVideoConferenceFullScreen() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();

    void FormShow();
    void FormResize();
    void FormClose();
    void FormDblClick();
    // Escape closes, F shows or hides the frame rate, the speaker hotkey works as in the main
    // window; true when the key was handled. The key is a virtual-key code.
    bool FormShortCut(int virtualKey);
    // The no-speaker picture: kind 1 for this view (on black), kind 0 for the speaker panel.
    QImage GetPlaceholder(int kind);
    void ResetView(bool noSpeaker);
    void CountFrame();

    // The image that fills the view while it is shown; none otherwise.
    MediaPicture* Image() const { return image_; }
    // Draws a speaker picture centred into the image.
    void DrawCentred(const QImage& picture);

    QLabel* pFPS = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    MediaPicture* image_ = nullptr;
    QImage panelPlaceholder_;
    QImage viewPlaceholder_;
    bool resetDone_ = false;
    bool lastNoSpeaker_ = false;
    int lastWidth_ = -1;
    int lastHeight_ = -1;
    int frameCount_ = 0;
    uint32_t frameStartTick_ = 0;
};

extern FormHolder<TfVideoConferenceFullScreen> fVideoConferenceFullScreen;

// The frame-rate caption for 30 frames in that many seconds: tenths with a point before the last
// digit ("0." before a single digit) and " fps"; empty when no time passed.
QString ConferenceFrameRateText(double seconds);

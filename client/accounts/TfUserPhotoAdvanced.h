#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QDialog>
#include <QImage>

// The photo geometry rounds halves up, like the numbers the crop editor stores.
inline int RoundHalfUp(double x) { return int(x + 0.5); }

class hvLinks;
class QLabel;
class QPushButton;
class QTimer;

// The photo crop editor: the user zooms and moves a large picture behind a portrait frame; on OK
// the picture becomes the part inside the frame, scaled so that the frame is 300 x 400 pixels. One
// instance, built the first time it is used and kept until exit.
class TfUserPhotoAdvanced : public QDialog {
    Q_OBJECT
public:
    // Links: those of the main form the window works for, or nullptr when there is none.
    explicit TfUserPhotoAdvanced(hvLinks* links, QWidget* parent = nullptr);
    ~TfUserPhotoAdvanced() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();

    // Modal; true with the cropped picture in `picture` when OK was pressed, else false and the
    // picture unchanged.
    bool Execute(QImage& picture, QWidget* owner);

    double FitScale() const;
    double FillScale() const;
    bool IsCentred() const;
    void FitPicture();
    // Draws the part of the scaled picture a w x h frame shows, pulling offsets past the edges
    // back and setting the arrow buttons.
    void RenderView(int w, int h);
    void ComposePreview();
    void RequestRender(bool now);

    void btScaleUpClick();
    void btScaleDownClick();
    void btLeftClick();
    void btRightClick();
    void btTopClick();
    void btBottomClick();
    void btCenterClick();
    void btIncludeClick();
    void btCutClick();
    void tmRenderTimer();
    // Mouse dragging on the frame, in frame coordinates.
    void FrameMouseDown(const QPoint& at);
    void FrameMouseMove(const QPoint& at);
    void FrameMouseUp(const QPoint& at);

    QImage SourcePicture;
    QImage ViewPicture;
    QImage PreviewBuffer;
    double ViewScale = 1.0;
    double ViewOffsetX = 0;
    double ViewOffsetY = 0;
    int FrameWidth = 300;
    int FrameHeight = 400;
    struct {
        int w = 0, h = 0;
        double scale = -1, x = 0, y = 0;
    } LastRender;
    bool Rendering = false;
    bool RenderAgain = false;
    bool Dragging = false;
    int DragX = 0;
    int DragY = 0;
    bool Accepted = false;

    QWidget* pPhoto;
    QLabel* imEditPhotoBorders;
    QPushButton* btScaleUp;
    QPushButton* btScaleDown;
    QPushButton* btLeft;
    QPushButton* btTop;
    QPushButton* btRight;
    QPushButton* btBottom;
    QPushButton* btCenter;
    QPushButton* btCut;
    QPushButton* btInclude;
    QPushButton* btOK;
    QPushButton* btCancel;
    QTimer* tmRender;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The main form's links, or nullptr when the window works for none.
    hvLinks* const links_;
    // The program's screen scale (1 without a main form).
    double screenScale() const;
};

extern FormHolder<TfUserPhotoAdvanced> fUserPhotoAdvanced;

#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include "platform/WindowMessages.h"

#include <QImage>
#include <QRect>
#include <QWidget>

#include <array>
#include <cstdint>

class QAction;
class QLabel;
class QMenu;

// The full-screen call view: every call peer side by side on black, the local picture as a small
// inset in the bottom-right corner, and on the key F the frame rate. One instance, built the first
// time it is used and kept until exit. Frames only mark their tile (or the inset) dirty and post
// one message; its handler paints whatever is marked, so a burst of frames costs one repaint.
class TfVideoCallsFullScreen : public QWidget, public hvMessageWindow {
    Q_OBJECT
public:
    explicit TfVideoCallsFullScreen(QWidget* parent = nullptr);
    ~TfVideoCallsFullScreen() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();

    // Shows the view over the whole screen the given window is on.
    void ShowOver(QWidget* window);
    // Lays the view out for the present size and calls: tiles, inset, the view's bitmap.
    void Arrange();
    // Marks the whole view, else the inset, else the slot's tile, and asks for a repaint.
    void MarkDirty(bool wholeView, bool inset, int slot);
    // The repaint message's handler: draws what is marked, the inset always on top.
    void Repaint();
    // Counts a peer frame drawn into a tile; every 30 frames the rate is shown.
    void CountFrame();
    void WndProc(TMessage& message) override;

    // The repaint message.
    static constexpr quint32 WM_REPAINT_VIEW = 0x8030;

    // Per call-peer slot: its tile's bitmap (the frame threads draw into it; only while the slot
    // is in use), where it stands, the aspect it was laid out with, whether it reaches under the
    // inset.
    std::array<QImage, 32> Tiles;
    std::array<bool, 32> HasTile{};
    std::array<QRect, 32> TileRect{};
    std::array<double, 32> TileAspect{};
    std::array<bool, 32> TileOverlapsInset{};
    std::array<bool, 32> TileDirty{};
    // The local picture's inset; none while the call window has no local picture.
    QImage LocalInset;
    bool HasInset = false;
    QRect InsetRect;
    bool FullRepaint = false;
    bool InsetDirty = false;
    QSize LastLayoutSize;
    // The view's own bitmap, the size of the window; null while the view is closed.
    QImage ViewImage;
    int FrameCounter = 0;
    uint32_t FrameCountStart = 0;
    bool FrameCountStarted = false;

    QLabel* pFPS = nullptr;
    QMenu* pmVideoCallsFullScreen = nullptr;
    QAction* miFullScreen = nullptr;

    // How many times the view was painted (a burst of frames paints once).
    int RepaintCount = 0;

    void FormShow();
    void FormClose();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

extern FormHolder<TfVideoCallsFullScreen> fVideoCallsFullScreen;

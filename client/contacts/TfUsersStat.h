#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QWidget>

#include "client/foundation/text/WindowPlacement.h"

class QLineEdit;
class QMenu;
class QTimer;
class SkinImage;
class hvBorders;
class hvUsersTree;

// The detached user-list window: a free-floating second list of the online users (UsersListStat,
// settings in Config/UsersList2.ini), placed once per run on its first showing and remembered
// across runs. One instance, built the first time it is used and kept until exit.
class TfUsersStat : public QWidget {
    Q_OBJECT
public:
    explicit TfUsersStat(QWidget* parent = nullptr);
    ~TfUsersStat() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
    // After a skin is loaded: the frame pieces around the list and the search box, and the
    // window's own frame when the skin draws it.
    void ApplySkin();
    // Places the search box and the list inside the skin's frames.
    void UpdateLayout();
    void SetBordersActive(bool active);
    // The skinned frame's mouse handlers: the left button moves or sizes the window, a move over
    // the frame or the bare window shows the sizing cursor of the zone. pos is relative to the
    // window.
    void FormMouseDown(Qt::MouseButton button);
    void FormMouseMove(QWidget* under, const QPoint& pos);
    // Main-panel button 16 sits on this window and drags it as its frame does.
    void BindFrameButton(SkinImage* image);

    // The rectangle of the first showing in a run: a saved one fitted into the work area of its
    // nearest monitor, else 520 x 330 (times the scale) centred and moved 150 (times the scale)
    // up and left, fitted into the primary work area.
    static TRect FirstPlacement(const TRect& primaryWorkArea, const TRect* saved, const TRect& savedMonitorWorkArea,
                                double scale);

    bool UsersStatPlaced = false;
    hvUsersTree* Tree = nullptr;
    QLineEdit* SearchEdit = nullptr;
    QTimer* SearchTimer = nullptr;
    QMenu* OptionsMenu = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Two lines a notch of the mouse wheel over the list. A notch is 120 eighths of a degree:
    // finer wheels and touchpads send parts of one, which add up until a notch is complete, and
    // an event of several notches scrolls for each.
    void scrollListByWheel(const QWheelEvent* e);
    int wheelPending = 0;
    void placeOnFirstShow();
    void recordPlacement();
    void createBorderImages(hvBorders& set);
    bool skinLoaded_ = false;
};

extern FormHolder<TfUsersStat> fUsersStat;

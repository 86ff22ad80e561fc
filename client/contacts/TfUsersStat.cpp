/*
 * Runs the window around the second user list: it creates the controls, lends them to the shared
 * UsersListStat and takes them back when it is destroyed. Showing the window first places it and
 * then makes the list active; hiding it makes the list inactive. A resize lays the contents out
 * again, and both moves and resizes are recorded for the next run. The skin's frame pieces are
 * child images held in MainGraphics.userListBorders; ApplySkin creates them and UpdateLayout has
 * to follow to position them. Presses and moves on the frame are passed to MainGraphics with the
 * index 1.
 */
#include "client/contacts/TfUsersStat.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <cmath>
#include <vector>

#include "client/contacts/UserMenu.h"
#include "client/contacts/hvUsersList.h"
#include "client/contacts/hvUsersTree.h"
#include "client/parts/FormFacts.h"
#include "client/shell/MainSettingsAccess.h"
#include "client/parts/Links.h"
#include "client/parts/MainForm.h"
#include "client/shell/SkinImage.h"
#include "client/shell/WindowPositions.h"
#include "client/shell/hvGraphics.h"

FORM_GLOBAL(TfUsersStat, fUsersStat);

TfUsersStat::TfUsersStat(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fUsersStat"));
    resize(289, 222);
    setMinimumSize(110, 110);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 220, 192));
    setPalette(pal);
    setAutoFillBackground(true);
    Tree = new hvUsersTree(UsersListStat, this);
    Tree->setObjectName(QStringLiteral("UsersStatTree"));
    // The window scrolls its list by the wheel before the list would scroll itself.
    Tree->viewport()->installEventFilter(this);
    // The skinned frame shows its sizing cursors where the window itself is bare too; entering the
    // list leaves the window's own cursor behind.
    setMouseTracking(true);
    Tree->installEventFilter(this);
    UsersListStat.OwnerKind = 1;
    OptionsMenu = new QMenu(this);
    const QString data = CurrentDataFolder();
    // Without a data folder the path stays empty; the bare relative path would otherwise be
    // resolved against the working directory.
    UsersListStat.Options.IniPath = data.isEmpty() ? QString() : data + QStringLiteral("Config/UsersList2.ini");
    SearchEdit = new QLineEdit(this);
    SearchEdit->setObjectName(QStringLiteral("eUsersStatSearch"));
    SearchTimer = new QTimer(this);
    // UsersListStat is shared with the rest of the program and only borrows these controls. They
    // are set before Setup and the calls after it, and Detach in the destructor ends the loan.
    UsersListStat.Tree = Tree;
    UsersListStat.SearchEdit = SearchEdit;
    UsersListStat.SearchTimer = SearchTimer;
    UsersListStat.OptionsMenu = OptionsMenu;
    UsersListStat.Setup(0, hvLinks::OfMainForm());
    UsersListStat.BuildStateImages();
    // The window is still hidden here; showEvent makes the list active.
    UsersListStat.SetActive(0);
    // skinLoaded_ is still false, so this first layout uses no frame margins.
    UpdateLayout();
}

TfUsersStat::~TfUsersStat()
{
    // The shared border sets point at images that are children of this window. They are cleared
    // here because QWidget deletes its children only after this body has run, and the sets would
    // then hold dangling pointers.
    for (hvBorders& set : MainGraphics.userListBorders)
        set.DestroyImages();
    // Buttons 16 and 17 go with this window; the skin store must not keep pointing at them.
    for (int n : {16, 17}) {
        // A button whose image sits on another window keeps it.
        if (MainGraphics.buttons[n].image && MainGraphics.buttons[n].image->parentWidget() == this)
            MainGraphics.buttons[n].image = nullptr;
    }
    UsersListStat.Detach();
    // The detached list's user menu went with this window.
    if (UserPopupMenus[1].Owner == this)
        UserPopupMenus[1].Destroy();
    // Only the holder's own instance clears the holder.
    if (fUsersStat == this)
        fUsersStat = nullptr;
}

void TfUsersStat::ApplyLanguage()
{
    if (MainFormWindow())
        setWindowTitle(MainFormWindow()->windowTitle());
    // The column captions are read from the language when the header paints.
    if (Tree)
        Tree->header()->viewport()->update();
}

// Truncates each scaled number by itself: at scale 1.25 the size is 650 x 412 (from 412.5) and the
// shift 187 (from 187.5). On a 1920 x 1040 work area at scale 1.0 the centred corner 700, 355
// becomes 550, 205.
TRect TfUsersStat::FirstPlacement(const TRect& primaryWorkArea, const TRect* saved, const TRect& savedMonitorWorkArea,
                                  double scale)
{
    TRect r;
    if (!saved) {
        TRect size;
        size.Right = int(std::trunc(520 * scale));
        size.Bottom = int(std::trunc(330 * scale));
        r = CentreRect(primaryWorkArea, size);
        const int shift = int(std::trunc(150 * scale));
        r.Left -= shift;
        r.Top -= shift;
        r.Right -= shift;
        r.Bottom -= shift;
        // Fitted after the shift, because on a small area the shift passes the edge: on 800 x 600
        // the centred corner 140, 135 would end at -10, -15.
        FitRectIntoArea(r, primaryWorkArea);
    } else {
        r = *saved;
        FitRectIntoArea(r, savedMonitorWorkArea);
    }
    return r;
}

void TfUsersStat::placeOnFirstShow()
{
    sWindowPlace& place = WindowPlaces[wpUsersStat];
    // As long as the saved positions are not loaded nothing is marked as placed, so a later
    // showing tries again.
    if (UsersStatPlaced || !place.Loaded)
        return;
    QScreen* primary = QGuiApplication::primaryScreen();
    // The fixed rectangle stands in when Qt reports no primary screen.
    const TRect primaryArea = RectFromQRect(primary ? primary->availableGeometry() : QRect(0, 0, 1024, 768));
    const double scale = CurrentScreenScale();
    TRect r;
    if (place.NoSavedPlace) {
        r = FirstPlacement(primaryArea, nullptr, primaryArea, scale);
    } else {
        const TRect saved{place.Left, place.Top, place.Right, place.Bottom};
        // The monitor the saved place belongs to, or the nearest one when it has been detached.
        const QList<QScreen*> screens = QGuiApplication::screens();
        // Whole monitor rectangles decide which monitor is nearest; the window is then fitted into
        // that monitor's work area, which leaves out task bars. The vector keeps the order of
        // screens, so the index found is valid for both.
        std::vector<TRect> monitors;
        for (QScreen* screen : screens)
            monitors.push_back(RectFromQRect(screen->geometry()));
        const int nearest = NearestMonitor(monitors.data(), int(monitors.size()), saved);
        const TRect area = nearest >= 0 ? RectFromQRect(screens[nearest]->availableGeometry()) : primaryArea;
        r = FirstPlacement(primaryArea, &saved, area, scale);
    }
    // The flag is set only after setGeometry, so a move or resize event delivered during that call
    // is not recorded as a change by the user.
    setGeometry(RectToQRect(r));
    UsersStatPlaced = true;
    place.Placed = true;
}

void TfUsersStat::recordPlacement()
{
    // Before the first placement the geometry is just the constructor's 289 x 222, which would
    // overwrite the saved place. A maximized or minimized geometry is not the one to come back to
    // either.
    if (!UsersStatPlaced || isMaximized() || isMinimized())
        return;
    sWindowPlace& place = WindowPlaces[wpUsersStat];
    const TRect r = RectFromQRect(geometry());
    // Move and resize events may both report the same rectangle; an unchanged one schedules no
    // save.
    if (place.Left == r.Left && place.Top == r.Top && place.Right == r.Right && place.Bottom == r.Bottom)
        return;
    place.Left = r.Left;
    place.Top = r.Top;
    place.Right = r.Right;
    place.Bottom = r.Bottom;
    // From here on the stored rectangle counts as a saved place, even if the run began without
    // one.
    place.NoSavedPlace = false;
    if (MainFormWindow())
        ScheduleWindowPositionsSave();
}

void TfUsersStat::showEvent(QShowEvent* e)
{
    placeOnFirstShow();
    if (MainFormWindow())
        setWindowTitle(MainFormWindow()->windowTitle());
    QWidget::showEvent(e);
    UsersListStat.SetActive(1);
}

void TfUsersStat::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    UsersListStat.SetActive(0);
}

void TfUsersStat::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        // Closing hides the window, and hideEvent then makes the list inactive.
        close();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Collects wheel movement in wheelPending and scrolls for whole notches, keeping the rest. Three
// events of 50 give 50, 100 and 150: the third scrolls two lines up and leaves 30. One event of
// -240 scrolls four lines down. Both callers pass a delta other than 0; a 0 would count as a
// downward turn and drop an upward remainder.
void TfUsersStat::scrollListByWheel(const QWheelEvent* e)
{
    const int delta = e->angleDelta().y();
    // A turn the other way starts afresh.
    if ((delta > 0) != (wheelPending > 0))
        wheelPending = 0;
    wheelPending += delta;
    int lines = 0;
    while (wheelPending >= 120 || wheelPending <= -120) {
        const bool up = wheelPending > 0;
        wheelPending += up ? -120 : 120;
        lines += up ? -2 : 2;
    }
    if (lines == 0)
        return;
    QScrollBar* bar = Tree->verticalScrollBar();
    // Turning the wheel up gives negative lines, since a scroll bar's value grows downwards.
    // setValue keeps the result within the bar's range.
    bar->setValue(bar->value() + lines * bar->singleStep());
    Tree->viewport()->update();
}

void TfUsersStat::wheelEvent(QWheelEvent* e)
{
    // Only over the list: two lines a notch.
    const QPoint at = e->position().toPoint();
    // The event position and the tree's geometry are both relative to this window, so they compare
    // directly.
    if (Tree && Tree->geometry().contains(at) && e->angleDelta().y() != 0) {
        scrollListByWheel(e);
        e->accept();
        return;
    }
    // A turn beside the list drops the collected part of a notch, so it cannot complete one later
    // over the list.
    wheelPending = 0;
    e->ignore();
}

bool TfUsersStat::eventFilter(QObject* watched, QEvent* e)
{
    // The Enter event is only observed; it still goes on to the tree.
    if (Tree && watched == Tree && e->type() == QEvent::Enter)
        unsetCursor();
    if (Tree && watched == Tree->viewport() && e->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(e);
        if (wheel->angleDelta().y() != 0) {
            scrollListByWheel(wheel);
            e->accept();
            // Returning true keeps the event from the list, which would otherwise scroll a second
            // time by its own rule.
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void TfUsersStat::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    UpdateLayout();
    recordPlacement();
}

void TfUsersStat::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    recordPlacement();
}

void TfUsersStat::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::ActivationChange)
        SetBordersActive(isActiveWindow());
    QWidget::changeEvent(e);
}

void TfUsersStat::mouseMoveEvent(QMouseEvent* e)
{
    FormMouseMove(this, e->position().toPoint());
    QWidget::mouseMoveEvent(e);
}

void TfUsersStat::mousePressEvent(QMouseEvent* e)
{
    // Reached by presses on the bare window; the frame pieces report theirs through their own
    // OnMouseDown. Those handlers need no skinLoaded_ test, because ApplySkin creates the pieces.
    if (e->button() == Qt::LeftButton && skinLoaded_ && !MainGraphics.UserListSystemFrame)
        MainGraphics.StartFrameDrag(this, 1);
    QWidget::mousePressEvent(e);
}

void TfUsersStat::createBorderImages(hvBorders& set)
{
    // A skin can be loaded repeatedly; the old pieces go first so that they do not pile up under
    // the new ones.
    set.DestroyImages();
    for (int piece = 0; piece < 8; ++piece) {
        auto* image = new SkinImage(this);
        image->Tag = piece;
        image->OnMouseDown = [this](SkinImage*, Qt::MouseButton b, int, int) {
            if (b == Qt::LeftButton && !MainGraphics.UserListSystemFrame)
                MainGraphics.StartFrameDrag(this, 1);
        };
        // The piece reports positions relative to itself, while FormMouseMove expects them
        // relative to the window.
        image->OnMouseMove = [this, image](SkinImage*, int x, int y) { FormMouseMove(image, image->mapTo(this, QPoint(x, y))); };
        set.pieces[piece].image = image;
        // Qt does not show a child by itself when it is added to a window already on screen.
        image->show();
    }
}

void TfUsersStat::ApplySkin()
{
    hvBorders* sets = MainGraphics.userListBorders;
    // Done whichever frame the skin uses, so changing to a skin with the system frame leaves no
    // drawn frame behind.
    sets[hvGraphics::bUL2Top].DestroyImages();
    if (!MainGraphics.UserListSystemFrame) {
        createBorderImages(sets[hvGraphics::bUL2Top]);
        // The header band's picture inside the frame pieces; it moves and sizes the window too.
        auto* header = new SkinImage(this);
        header->OnMouseDown = [this](SkinImage*, Qt::MouseButton b, int, int) { FormMouseDown(b); };
        header->OnMouseMove = [this, header](SkinImage*, int x, int y) { FormMouseMove(header, header->mapTo(this, QPoint(x, y))); };
        header->show();
        sets[hvGraphics::bUL2Top].background = header;
    }
    createBorderImages(sets[hvGraphics::bUL2]);
    createBorderImages(sets[hvGraphics::bUL2Search]);
    // createBorderImages has just shown the new pieces; this brings them back to the set's own
    // visible flag.
    sets[hvGraphics::bUL2Search].SetVisible(sets[hvGraphics::bUL2Search].visible);
    // Under a skin the window itself is black; the skin's pieces cover it.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    const bool frameless = !MainGraphics.UserListSystemFrame;
    // Qt hides a widget when its window flags change, so a shown window has to be shown again. The
    // flag is touched only when it differs, which spares the window that round trip.
    if (windowFlags().testFlag(Qt::FramelessWindowHint) != frameless) {
        const bool shown = isVisible();
        setWindowFlag(Qt::FramelessWindowHint, frameless);
        if (shown)
            show();
    }
    skinLoaded_ = true;
}

// Stacks the frame's top band, the search box and the list downwards, with y as the next free
// line. With H 400, a band of 30 and a search box of 20 between margins of 4, y reaches 58; list
// margins of 5 then put the tree at 63 with height 332.
void TfUsersStat::UpdateLayout()
{
    const int W = width(), H = height();
    int y = 0;
    hvBorders* sets = MainGraphics.userListBorders;
    hvBorders& top = sets[hvGraphics::bUL2Top];
    hvBorders& list = sets[hvGraphics::bUL2];
    hvBorders& search = sets[hvGraphics::bUL2Search];
    const bool skinned = skinLoaded_;
    if (skinned && !MainGraphics.UserListSystemFrame) {
        QRegion region(0, 0, W, H);
        for (int i = 0; i < MainGraphics.rectCounts[1]; ++i) {
            const hvGraphics::TRectSkin& r = MainGraphics.rects[1][i];
            // A negative edge counts back from the far side, with 1 added for right and bottom. At
            // W 300 a left of -10 is 290 and a right of -1 is 300, which together cover the last
            // ten columns.
            const int l = r.left < 0 ? W + r.left : r.left, t = r.top < 0 ? H + r.top : r.top;
            const int rr = r.right < 0 ? W + 1 + r.right : r.right, b = r.bottom < 0 ? H + 1 + r.bottom : r.bottom;
            // The region starts as the whole window, so each rectangle cuts a hole; where two
            // overlap, the second puts the overlap back.
            region = region.xored(QRegion(l, t, rr - l, b - t));
        }
        setMask(region);
        top.PlaceAround(top.leftWidth, top.topHeight, W - top.leftWidth - top.rightWidth, top.backgroundHeight);
        y = top.outerHeight;
    }
    // isHidden tells whether the box itself was hidden, so the layout also comes out right while
    // the window is not on screen.
    if (SearchEdit && !SearchEdit->isHidden()) {
        const int sl = skinned ? search.leftWidth : 0, sr = skinned ? search.rightWidth : 0;
        const int st = skinned ? search.topHeight : 0, sb = skinned ? search.bottomHeight : 0;
        SearchEdit->setGeometry(sl, y + st, W - sl - sr, UsersListStat.SearchHeight);
        if (skinned) {
            search.PlaceAround(SearchEdit->x(), SearchEdit->y(), SearchEdit->width(), SearchEdit->height());
            search.SetVisible(true);
        }
        y += st + UsersListStat.SearchHeight + sb;
    } else if (skinned) {
        search.SetVisible(false);
    }
    const int ll = skinned ? list.leftWidth : 0, lr = skinned ? list.rightWidth : 0;
    const int lt = skinned ? list.topHeight : 0, lb = skinned ? list.bottomHeight : 0;
    if (Tree) {
        // A window smaller than its margins gives the list size 0 instead of a negative one.
        Tree->setGeometry(ll, y + lt, std::max(0, W - ll - lr), std::max(0, H - y - lt - lb));
        if (skinned)
            list.PlaceAround(Tree->x(), Tree->y(), Tree->width(), Tree->height());
    }
    // Buttons 16 and 17 live on this window; the pieces just placed must not cover them.
    if (skinned) {
        MainGraphics.PlaceButtons();
        for (int n : {16, 17}) {
            if (SkinImage* b = MainGraphics.buttons[n].image; b && b->parentWidget() == this)
                b->raise();
        }
    }
}

void TfUsersStat::FormMouseDown(Qt::MouseButton button)
{
    if (button == Qt::LeftButton && skinLoaded_ && !MainGraphics.UserListSystemFrame)
        MainGraphics.StartFrameDrag(this, 1);
}

void TfUsersStat::FormMouseMove(QWidget* under, const QPoint& pos)
{
    if (!skinLoaded_ || MainGraphics.UserListSystemFrame || !under)
        return;
    // Over a frame piece the window's own sizing cursor must not show through.
    if (under != this)
        unsetCursor();
    const QRect frame = frameGeometry();
    const QPoint global = mapToGlobal(pos);
    // HitTestFrame takes the vertical position before the horizontal one, both measured from the
    // outer corner of the window.
    const int code = MainGraphics.HitTestFrame(frame.width(), frame.height(), 1, global.y() - frame.top(), global.x() - frame.left());
    hvGraphics::ShowFrameCursor(under, code);
}

void TfUsersStat::BindFrameButton(SkinImage* image)
{
    if (!image)
        return;
    image->OnMouseDown = [this](SkinImage*, Qt::MouseButton b, int, int) { FormMouseDown(b); };
    image->OnMouseMove = [this, image](SkinImage*, int x, int y) { FormMouseMove(image, image->mapTo(this, QPoint(x, y))); };
}

void TfUsersStat::SetBordersActive(bool active)
{
    if (!skinLoaded_)
        return;
    hvBorders* sets = MainGraphics.userListBorders;
    // The top set has pieces only when the skin draws the window frame.
    if (!MainGraphics.UserListSystemFrame)
        sets[hvGraphics::bUL2Top].SetFocused(active ? 1 : 0);
    sets[hvGraphics::bUL2].SetFocused(active ? 1 : 0);
    sets[hvGraphics::bUL2Search].SetFocused(active ? 1 : 0);
}

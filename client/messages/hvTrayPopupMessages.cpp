/*
 * Keeps a stack of small popup windows at the lower right of the work area and moves them by
 * elapsed time. AddTextPopup and AddPicturePopup build a window, pass it to add and call Animate
 * directly, so it is placed without waiting for a tick. Popups runs without gaps from the oldest
 * at index 0 to the newest at PopupCount - 1, and the placing and sliding code relies on that
 * order. A mouse release only records the target and sets RemoveAll; the next Animate destroys the
 * windows.
 */
#include "client/messages/hvTrayPopupMessages.h"

#include "client/chat/files/VclTime.h"
#include "client/messages/TfChatInTip.h"
#include "client/parts/Links.h"
#include "richview/RichView.h"

#include <QGuiApplication>
#include <QScreen>

hvTrayPopupMessagesClass TrayPopupMessages;

namespace {
// Clock values count days, so a second is 1/86400 of one.
constexpr double kSecond = 1.0 / 86400.0;
}

hvTrayPopupMessagesClass::~hvTrayPopupMessagesClass()
{
    // The windows belong to the application and go with it; a stack that ends earlier (tests)
    // takes them along.
    if (QCoreApplication::instance())
        Clear();
}

void hvTrayPopupMessagesClass::Clear()
{
    // Removing from the end spares RemovePopup from shifting the rest.
    while (PopupCount > 0)
        RemovePopup(PopupCount - 1);
    RemoveAll = false;
}

QRect hvTrayPopupMessagesClass::workArea() const
{
    if (Env.WorkArea)
        return Env.WorkArea();
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

double hvTrayPopupMessagesClass::scale() const { return Env.ScreenScale ? Env.ScreenScale() : 1.0; }

// The stack owns the window from here on, and RemovePopup deletes it. The window must have its
// final size already, because Width and Height are read once and all stacking uses them.
bool hvTrayPopupMessagesClass::add(TfChatInTip* window, const QString& target)
{
    // A full stack drops its oldest popup at once, without sliding it out.
    if (PopupCount == MaxPopups)
        RemovePopup(0);
    sTrayPopupMessage& p = Popups[size_t(PopupCount)];
    p = sTrayPopupMessage();
    p.ClickTarget = target;
    p.Window = window;
    p.Width = window->width();
    p.Height = window->height();
    ++PopupCount;
    window->OnMouseUp = [this](Qt::MouseButton button, const QPoint& at) { PopupMouseUp(button, at); };
    return true;
}

void hvTrayPopupMessagesClass::AddTextPopup(const QString& title, const QString& text, const QByteArray& parts,
                                            int mode, const QString& window, int textStyle, int titleStyle)
{
    // Until the main window has bound the stack (start-up), nothing pops up.
    if (!Env.PopupsAllowed || !Env.PopupsAllowed())
        return;
    const double now = VclNow();
    const QString key = title + text;
    // The same popup twice within a second is one popup.
    if (key == LastKey && now - LastTime < kSecond)
        return;
    auto* popup = new TfChatInTip(hvLinks::OfMainForm());
    popup->SetTextContent(title, text, parts, mode, textStyle, titleStyle);
    add(popup, window);
    // Key and time change only for a popup that is accepted. Of equal popups at 0, 0.6 and 1.2
    // seconds the second is dropped and the third appears, being 1.2 seconds after the first.
    LastKey = key;
    LastTime = now;
    // When the timer was off, LastTick restarts, so idle time does not count as elapsed. While it
    // runs, LastTick stays, and Animate covers the whole time since the last step.
    if (!Env.StartTickTimer || Env.StartTickTimer())
        LastTick = now;
    Animate();
}

void hvTrayPopupMessagesClass::AddPicturePopup(const QString& title, int titleStyle, const QString& window,
                                               std::shared_ptr<RVGraphic> picture, const QString& pictureName)
{
    if (!Env.PopupsAllowed || !Env.PopupsAllowed())
        return;
    const double now = VclNow();
    auto* popup = new TfChatInTip(hvLinks::OfMainForm());
    popup->SetTitle(title, titleStyle);
    if (picture)
        popup->rvTrayPopupMessage->AddPicture(pictureName, picture, 0);
    // Laid out before add, which reads the window's size.
    popup->LayoutPopup();
    add(popup, window);
    if (!Env.StartTickTimer || Env.StartTickTimer())
        LastTick = now;
    Animate();
}

void hvTrayPopupMessagesClass::RemovePopup(int index)
{
    if (index < 0 || index >= PopupCount)
        return;
    delete Popups[size_t(index)].Window;
    for (int i = index; i < PopupCount - 1; ++i)
        Popups[size_t(i)] = std::move(Popups[size_t(i + 1)]);
    // The vacated last slot is reset so that it keeps no pointer to a window.
    Popups[size_t(PopupCount - 1)] = sTrayPopupMessage();
    --PopupCount;
}

void hvTrayPopupMessagesClass::PlaceNewPopup(int index)
{
    const QRect area = workArea();
    sTrayPopupMessage& p = Popups[size_t(index)];
    // X is the popup's right edge, not its left; Animate subtracts the width when it moves the
    // window.
    p.X = area.x() + area.width();
    p.TargetX = area.x() + area.width();
    if (PopupCount == 1 || index == 0) {
        p.Y = area.y() + area.height();
        p.TargetY = area.y() + area.height() - p.Height;
    } else {
        // Example with the bottom at 1040: a popup 100 high rests at 940. One 80 high then starts
        // at 940 + 100 = 1040 with target 1040 - 80 = 960, and the older target becomes 860, so
        // its lower edge meets the new one. With animation the older Y is left to Animate.
        const sTrayPopupMessage& before = Popups[size_t(index - 1)];
        p.Y = before.Y + before.Height;
        p.TargetY = before.TargetY + before.Height - p.Height;
        for (int i = 0; i < index; ++i) {
            Popups[size_t(i)].TargetY -= p.Height;
            if (!Animation)
                Popups[size_t(i)].Y = Popups[size_t(i)].TargetY;
        }
    }
    if (!Animation) {
        p.X = p.TargetX;
        p.Y = p.TargetY;
    }
}

void hvTrayPopupMessagesClass::Animate()
{
    SlideInSpeed = 300 * scale();
    SlideOutSpeed = 800 * scale();
    if (PopupCount == 0) {
        if (Env.StopTickTimer)
            Env.StopTickTimer();
        return;
    }
    const double now = VclNow();
    const double elapsed = (now - LastTick) * 86400.0;
    LastTick = now;
    // Clicked popups go before any movement. The timer is stopped by the following call, which
    // finds the stack empty.
    if (RemoveAll) {
        Clear();
        return;
    }
    // Expiry.
    for (int i = 0; i < PopupCount; ++i) {
        sTrayPopupMessage& p = Popups[size_t(i)];
        // A popup already leaving is skipped, or its target would move further right on every
        // tick.
        if (!p.Shown || p.Leaving || (now - p.ShownTime) * 86400.0 <= DisplayTime)
            continue;
        if (Animation) {
            p.Leaving = true;
            p.TargetX += p.Window->width();
        } else {
            RemovePopup(i);
            // The next popup has moved into this slot, so the index steps back to visit it too.
            --i;
        }
    }
    if (PopupCount == 0)
        return;
    // Sliding in: the newest moves up, the others stay stacked on it.
    sTrayPopupMessage& newest = Popups[size_t(PopupCount - 1)];
    if (newest.SlidingIn) {
        newest.Y -= SlideInSpeed * elapsed;
        if (newest.Y <= newest.TargetY) {
            newest.Y = newest.TargetY;
            newest.SlidingIn = false;
        }
        // Works from the newest to the oldest, because each popup's position depends on the one
        // after it.
        for (int i = PopupCount - 2; i >= 0; --i)
            Popups[size_t(i)].Y = Popups[size_t(i + 1)].Y - Popups[size_t(i)].Height;
    }
    // Sliding out to the right.
    for (int i = 0; i < PopupCount; ++i) {
        sTrayPopupMessage& p = Popups[size_t(i)];
        if (!p.Leaving)
            continue;
        p.X += SlideOutSpeed * elapsed;
        if (p.X >= p.TargetX) {
            RemovePopup(i);
            --i;
        }
    }
    // New popups come in from below the work area.
    for (int i = 0; i < PopupCount; ++i) {
        sTrayPopupMessage& p = Popups[size_t(i)];
        if (p.Shown)
            continue;
        p.Shown = true;
        PlaceNewPopup(i);
        p.Window->move(int(p.X - p.Width + 0.5), int(p.Y + 0.5));
        p.Window->show();
        p.ShownTime = now;
        // Set after the sliding step above, so a new popup starts to move on the next tick.
        p.SlidingIn = Animation;
    }
    // Placement, cut at the bottom of the work area.
    const int bottom = workArea().y() + workArea().height();
    for (int i = PopupCount - 1; i >= 0; --i) {
        sTrayPopupMessage& p = Popups[size_t(i)];
        const int top = int(p.Y + 0.5);
        // With the bottom at 1040, a popup 100 high whose top is at 1000 is shown 40 high, and at
        // 1040 it has no height yet.
        const int height = qMax(0, qMin(p.Height, bottom - top));
        p.Window->setGeometry(int(p.X + 0.5) - p.Window->width(), top, p.Window->width(), height);
    }
    // More than ten: the oldest expire on the next tick.
    for (int i = 0; i < PopupCount - KeptPopups; ++i)
        Popups[size_t(i)].ShownTime = now - 1.0;
}

void hvTrayPopupMessagesClass::PopupMouseUp(Qt::MouseButton button, const QPoint& globalPos)
{
    if (PopupCount == 0)
        return;
    // The newest popup's target serves when the point lies in none of the windows.
    ClickTarget = Popups[size_t(PopupCount - 1)].ClickTarget;
    for (int i = 0; i < PopupCount; ++i) {
        const TfChatInTip* w = Popups[size_t(i)].Window;
        if (w && w->frameGeometry().adjusted(0, 0, 1, 1).contains(globalPos)) {
            ClickTarget = Popups[size_t(i)].ClickTarget;
            break;
        }
    }
    // The windows are not deleted here, because this runs inside the mouse callback of one of
    // them. Any button dismisses the stack, but only the left one starts the click timer.
    RemoveAll = true;
    if (button == Qt::LeftButton && Env.StartClickTimer)
        Env.StartClickTimer();
}

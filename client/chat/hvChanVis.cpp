/*
 * Manages the open chat windows and their tabs. Slots hold the name, state and widgets of each
 * window, while Order maps a tab position to its slot; Current is a position, not a slot.
 * OpenWindow fills a free slot and adds it as the last position, LayoutTabs gives the tabs their
 * widths, ShowWindow switches the visible window, and CloseWindow empties the slot and closes the
 * gap. State 0 is idle, 1 on show and 2 unread, and it selects the images and font in DrawTab. The
 * Env callbacks are optional and are tested before each call.
 */
#include "client/chat/hvChanVis.h"
#include "platform/AccessibleRoles.h"

#include "client/chat/SmiliesPanel.h"
#include "client/chat/files/ChatHistoryLog.h"
#include "client/chat/files/RecentPrivateFile.h"
#include "client/chat/files/hvClientLogs.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/text/NameRules.h"
#include "client/shell/SkinImage.h"
#include "client/shell/hvGraphics.h"
#include "richview/RichView.h"
#include "richview/RichViewEdit.h"
#include "platform/PlainText.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>

namespace {
// The lowest byte is red and the third is blue: 0x0000FF becomes pure red, 0xFF0000 pure blue.
QColor VclColour(quint32 c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// Frees a widget the slot owned; the pointer is empty when its parent freed it already.
template <class T>
void FreeWidget(QPointer<T>& widget)
{
    if (widget) {
        // deleteLater destroys the widget only when control returns to the event loop, so it is
        // hidden first to vanish at once.
        widget->hide();
        widget->deleteLater();
    }
    widget = nullptr;
}
}  // namespace

// Drops the slots' pointers without freeing the widgets behind them, which is why FreeAll resets
// the open slots before it calls this.
void hvChanVis::Init()
{
    Count = 0;
    Current = -1;
    CurrentUnread = false;
    DragAnchor = 0;
    SavingRtf = false;
    DragSource.clear();
    DragTarget.clear();
    for (int i = 0; i < kSlots; ++i) {
        Slots[i] = sChanVisBase();
        Order[i] = -1;
    }
}

void hvChanVis::resetSlot(sChanVisBase& slot)
{
    slot.State = 0;
    slot.TabWidth = 0;
    slot.Name.clear();
    slot.Caption.clear();
    slot.FileName.clear();
    slot.RecentPrivate.clear();
    // The contents are cleared here because the widgets themselves live on until their delayed
    // deletion.
    if (slot.View)
        slot.View->Clear();
    if (slot.Input)
        slot.Input->Clear();
    FreeWidget(slot.View);
    FreeWidget(slot.Input);
    FreeWidget(slot.TabLeft);
    FreeWidget(slot.TabCenter);
    FreeWidget(slot.TabRight);
}

void hvChanVis::FreeAll()
{
    for (int p = 0; p < Count; ++p) {
        const int s = Order[p];
        if (s >= 0 && s < kSlots)
            resetSlot(Slots[s]);
    }
    // The main window is going: nothing of this one may be found by the next.
    Init();
}

// Returns a tab position and looks at open windows only. The result is for SlotAt, not for
// indexing Slots.
int hvChanVis::FindWindow(const QString& name) const
{
    for (int p = 0; p < Count; ++p) {
        const int s = Order[p];
        if (s >= 0 && s < kSlots && Slots[s].Name == name)
            return p;
    }
    return -1;
}

// Returns a slot index and searches all slots, open or not. As a free slot has an empty name,
// searching for an empty name finds the first free one.
int hvChanVis::FindSlot(const QString& name) const
{
    for (int s = 0; s < kSlots; ++s)
        if (Slots[s].Name == name)
            return s;
    return -1;
}

// Out-of-range positions give null, so the -1 of FindWindow or of Current can be passed in
// directly.
hvChanVis::sChanVisBase* hvChanVis::SlotAt(int position)
{
    if (position < 0 || position >= Count)
        return nullptr;
    const int s = Order[position];
    return s >= 0 && s < kSlots ? &Slots[s] : nullptr;
}

const hvChanVis::sChanVisBase* hvChanVis::SlotAt(int position) const
{
    // The other overload only looks up and changes nothing, so the cast serves just to share its
    // checks.
    return const_cast<hvChanVis*>(this)->SlotAt(position);
}

hvChanVis::sChanVisBase* hvChanVis::Find(const QString& name) { return SlotAt(FindWindow(name)); }

RichView* hvChanVis::ViewOf(const QString& name)
{
    sChanVisBase* slot = Find(name);
    return slot ? slot->View.data() : nullptr;
}

RichView* hvChanVis::CurrentView()
{
    sChanVisBase* slot = SlotAt(Current);
    return slot ? slot->View.data() : nullptr;
}

RichViewEdit* hvChanVis::CurrentInput()
{
    sChanVisBase* slot = SlotAt(Current);
    return slot ? slot->Input.data() : nullptr;
}

QString hvChanVis::GetCurrentName() const
{
    const sChanVisBase* slot = SlotAt(Current);
    return slot ? slot->Name : QString();
}

int hvChanVis::CountPrivateWindows() const
{
    int n = 0;
    // Position 0 is left out, here and in the search for a window to close in OpenWindow, so that
    // window is never closed to make room.
    for (int p = 1; p < Count; ++p)
        if (IsPrivateName(SlotAt(p)->Name))
            ++n;
    return n;
}

// The slot must have an empty name, and any widgets it is to use must already be in it, since
// their tags are set here. The window is not made current; that takes ShowWindow.
void hvChanVis::OpenWindow(const QString& name, int slot)
{
    if (slot < 0 || slot >= kSlots || !Slots[slot].Name.isEmpty() || Count >= kSlots)
        return;
    // Too many private chats: the first idle one (or else the first one) that is not current goes.
    if (CountPrivateWindows() >= kMaxPrivateWindows) {
        // The first non-current private window is the fallback, and the first idle one ends the
        // search. With private windows at 1, 2 and 3 in states 2, 1 and 0 and Current at 2,
        // position 1 is remembered, 2 is skipped and 3 is closed.
        int candidate = -1;
        for (int p = 1; p < Count; ++p) {
            if (p == Current || !IsPrivateName(SlotAt(p)->Name))
                continue;
            if (SlotAt(p)->State == 0) {
                candidate = p;
                break;
            }
            if (candidate < 0)
                candidate = p;
        }
        if (candidate >= 0)
            CloseWindow(SlotAt(candidate)->Name);
    }
    sChanVisBase& s = Slots[slot];
    s.Name = name;
    s.State = 0;
    // The caption leaves out the first character of a private window's name, while Name keeps it
    // for lookups.
    if (IsPrivateName(name))
        s.Caption = name.mid(1);
    else if (IsEventsName(name))
        s.Caption = Env.EventsCaption ? Env.EventsCaption() : QString();
    else
        s.Caption = name;
    // The history writer names the log from the window's name the same way, open or not.
    s.FileName = HistoryLogNameOf(name);
    Order[Count] = slot;
    ++Count;
    for (SkinImage* image : {s.TabLeft.data(), s.TabCenter.data(), s.TabRight.data()}) {
        if (!image)
            continue;
        // The tag is built from the slot, not the position, so it stays right when closing another
        // window shifts the tabs.
        image->Tag = slot + 10;
        image->setToolTip(QString());
    }
    // A new window starts inactive; force the paint (SetIndication skips an unchanged state only for 2).
    SetIndication(name, 0);
}

void hvChanVis::CloseWindow(const QString& name)
{
    // The name may be a reference to the slot's own Name, as in the call from OpenWindow.
    // resetSlot empties that string, so the position is found first and the name is not used
    // afterwards.
    const int p = FindWindow(name);
    if (p < 0)
        return;
    resetSlot(*SlotAt(p));
    // Closing position 1 of the order 5, 2, 7, 0 leaves 5, 7, 0, -1. A Current of 3 then becomes 2
    // and still means the same window.
    for (int i = p; i < Count - 1; ++i)
        Order[i] = Order[i + 1];
    Order[Count - 1] = -1;
    if (p < Current)
        --Current;
    else if (p == Current)
        Current = -1;
    --Count;
    // Called last, when Order, Current and Count agree again, so the callback can use the window
    // list.
    if (Env.WindowClosed)
        Env.WindowClosed();
}

// Takes positions, not slots. The caller passes the position shown before, or a negative one if
// there is none to hide.
void hvChanVis::ShowWindow(int newPosition, int oldPosition)
{
    sChanVisBase* next = SlotAt(newPosition);
    if (!next)
        return;
    Current = newPosition;
    // The emoticon panel inserts into, and opens over, the window on show.
    SmiliesPanel.Input = next->Input;
    SmiliesPanel.ChatArea = next->View;
    if (next->View)
        next->View->show();
    if (next->Input)
        next->Input->show();
    // Being shown also ends the unread state. It is set directly, so Env.IndicationChanged is not
    // called from here.
    next->State = 1;
    DrawTab(next->Name);
    // With equal positions this branch would hide the window that was just shown.
    if (oldPosition >= 0 && oldPosition != newPosition) {
        if (sChanVisBase* old = SlotAt(oldPosition)) {
            if (old->View)
                old->View->hide();
            if (old->Input)
                old->Input->hide();
            old->State = 0;
            DrawTab(old->Name);
        }
    }
}

void hvChanVis::SetIndication(const QString& name, int state)
{
    const int p = FindWindow(name);
    if (p < 0)
        return;
    sChanVisBase* s = SlotAt(p);
    // The current window never gets the unread state, and a window already unread is not drawn or
    // reported again. States 0 and 1 are always applied.
    if (state == 2 && (p == Current || s->State == 2))
        return;
    s->State = state;
    DrawTab(name);
    if (Env.IndicationChanged)
        Env.IndicationChanged(name, IsPrivateName(name));
}

// Puts the two end images into their widgets as they are and paints the centre piece with the
// caption. It needs all three widgets and images, and a TabWidth from LayoutTabs; without any of
// the widgets or images nothing is drawn.
void hvChanVis::DrawTab(const QString& name)
{
    sChanVisBase* s = Find(name);
    if (!s || !s->TabLeft || !s->TabCenter || !s->TabRight)
        return;
    const int st = std::clamp(s->State, 0, 2);
    const QImage& left = MainGraphics.tabLeft[st];
    const QImage& center = MainGraphics.tabCenter[st];
    const QImage& right = MainGraphics.tabRight[st];
    if (left.isNull() || center.isNull() || right.isNull())
        return;
    s->TabLeft->AssignBitmap(left);
    s->TabLeft->resize(left.size());
    s->TabRight->AssignBitmap(right);
    s->TabRight->resize(right.size());
    // The centre fills what the ends leave: a tab of 120 with ends of 8 each gets 104. The minimum
    // of 1 keeps the image valid when the ends take up the whole tab.
    const int cw = std::max(1, s->TabWidth - left.width() - right.width());
    const int ch = center.height();
    QImage image(cw, ch, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (MainGraphics.tabDrawStyle.compare(QLatin1String("stretched"), Qt::CaseInsensitive) == 0) {
        painter.drawImage(QRect(0, 0, cw, ch), center);
    } else {
        for (int x = 0; x < cw; x += std::max(1, center.width()))
            painter.drawImage(x, 0, center);
    }
    // A count of -1 means no suffix, whereas 0 is shown as " [0]".
    const int n = Env.MemberCount ? Env.MemberCount(name) : -1;
    const QString suffix = n == -1 ? QString() : QStringLiteral(" [%1]").arg(n);
    QFont font(MainGraphics.tabFontNames[st]);
    // Sizes are points at 96 pixels per inch.
    font.setPixelSize(std::max(1, MainGraphics.tabFontSizes[st] * 96 / 72));
    font.setBold(MainGraphics.tabFontBold[st]);
    font.setItalic(MainGraphics.tabFontItalic[st]);
    painter.setFont(font);
    painter.setPen(VclColour(MainGraphics.tabFontColors[st]));
    const QFontMetrics fm(font);
    // The text area is measured over the whole tab, end pieces included, not over the centre image
    // alone.
    const int w = s->TabWidth - MainGraphics.tabTextSpaceLeft - MainGraphics.tabTextSpaceRight;
    const int h = ch - MainGraphics.tabTextSpaceTop - MainGraphics.tabTextSpaceBottom;
    QString caption = s->Caption;
    bool cut = false;
    // Only the local copy of the caption is shortened, one character at a time, and the member
    // count stays whole. The tooltip and the accessible name still use the full s->Caption.
    if (w - 2 < fm.horizontalAdvance(caption + suffix)) {
        cut = true;
        while (!caption.isEmpty() && w - 2 < fm.horizontalAdvance(caption + QStringLiteral("..") + suffix))
            caption.chop(1);
        caption += QStringLiteral("..");
    }
    const QString hint = cut ? s->Caption : QString();
    for (SkinImage* image : {s->TabLeft.data(), s->TabCenter.data(), s->TabRight.data()})
        image->setToolTip(PlainHint(hint));
    QString t = caption + suffix;
    // If even the shortened caption with its suffix is too wide, three dots replace both.
    if (w < fm.horizontalAdvance(t))
        t = QStringLiteral("...");
    // Centres the text in the tab, then subtracts the left piece because the painter works in the
    // centre image. With a left space of 10, w 100, a text width of 40 and a left piece of 8, x is
    // 10 + 50 - 20 + 1 - 8 = 33.
    const int x = MainGraphics.tabTextSpaceLeft + w / 2 - fm.horizontalAdvance(t) / 2 + 1 - left.width();
    const int y = MainGraphics.tabTextSpaceTop + h / 2 - (4 * fm.height() / 3) / 2 + 1;
    painter.drawText(QRect(x, y, fm.horizontalAdvance(t) + 2, fm.height() * 4 / 3), Qt::AlignLeft | Qt::AlignTop, t);
    // Painting must end before the image is handed to the widget.
    painter.end();
    s->TabCenter->AssignBitmap(image);
    s->TabCenter->resize(image.size());
    s->TabCenter->setProperty("hvTabText", t);
    // Assistive technology reads the tab as a page tab with its whole caption, current or not;
    // the side pieces are frame only.
    SetAccessibleRole(s->TabCenter, QAccessible::PageTab, s->Caption + suffix);
    SetAccessibleSelected(s->TabCenter, st == 1);
    // Only the tab on show can be reached with the Tab key.
    s->TabCenter->setFocusPolicy(st == 1 ? Qt::TabFocus : Qt::NoFocus);
}

void hvChanVis::RedrawTabs()
{
    for (int p = 0; p < Count; ++p)
        DrawTab(SlotAt(p)->Name);
}

// Tabs keep the skin's width while they fit and otherwise share the strip equally.
void hvChanVis::LayoutTabs(int width)
{
    const int n = Count;
    if (n <= 0)
        return;
    const int D = MainGraphics.tabWidth;
    const int G = MainGraphics.tabDistance;
    int b = D;
    if ((width - (n - 1) * G) / n < D)
        b = (width - (n - 1) * G) / n;
    // The division's remainder goes out one pixel per tab from the left. For a width of 500, three
    // tabs of 200 and gaps of 5, b is 490 / 3 = 163 and 1 is left over, so the tabs are 164, 163
    // and 163 wide.
    int leftover = b < D ? width - (n * b + (n - 1) * G) : 0;
    int x = MainGraphics.tabSpaceLeft;
    const int top = TabStripTop + MainGraphics.tabTop;
    for (int p = 0; p < n; ++p) {
        sChanVisBase* s = SlotAt(p);
        int tw = b;
        if (leftover > 0) {
            ++tw;
            --leftover;
        }
        // The width must be set before DrawTab, which sizes the three pieces from it; the moves
        // below then use those sizes.
        s->TabWidth = tw;
        if (s->TabLeft && s->TabCenter && s->TabRight) {
            DrawTab(s->Name);
            s->TabLeft->move(x, top);
            s->TabCenter->move(x + s->TabLeft->width(), top);
            s->TabRight->move(x + s->TabLeft->width() + s->TabCenter->width(), top);
            for (SkinImage* image : {s->TabLeft.data(), s->TabCenter.data(), s->TabRight.data()}) {
                image->raise();
                image->show();
            }
        }
        x += tw + G;
    }
}

void hvChanVis::ClearWindow(const QString& name) { ClearWindowAt(FindWindow(name)); }

void hvChanVis::ClearWindowAt(int position)
{
    sChanVisBase* s = SlotAt(position);
    if (!s || !s->View)
        return;
    s->View->Clear();
    // The view is laid out again so that the display follows the emptied document.
    s->View->Format();
}

void hvChanVis::FormatAll()
{
    for (int p = 0; p < Count; ++p)
        if (sChanVisBase* s = SlotAt(p); s->View)
            s->View->Format();
}

// Gives an empty path when the login, folder or file name is missing. The folder must end with a
// separator, as the login is joined straight onto it.
QString hvChanVis::RecentPrivatePath(const QString& fileName) const
{
    const QString login = Env.OwnLogin ? Env.OwnLogin() : QString();
    const QString folder = Env.HistoryFolder ? Env.HistoryFolder() : QString();
    if (login.isEmpty() || fileName.isEmpty() || folder.isEmpty())
        return {};
    return folder + MakeSafeFileName(login) + QStringLiteral("/System/prv_") + fileName + QStringLiteral(".hvph");
}

void hvChanVis::AddRecentPrivateMessage(const QByteArray& record, int position)
{
    sChanVisBase* s = SlotAt(position);
    // Messages shown while history is replayed are not recorded a second time.
    if (HistoryReplayRunning || record.isEmpty() || !s || s->FileName.isEmpty())
        return;
    // Without the callback private history counts as off, unlike the notification settings in
    // GetUnreadState, which default to on.
    if (!Env.PrivateHistoryOn || !Env.PrivateHistoryOn())
        return;
    const QString path = RecentPrivatePath(s->FileName);
    if (path.isEmpty())
        return;
    // The slot keeps the complete buffer, and the file is written from all of it, not just from
    // the new record.
    s->RecentPrivate = AppendRecentPrivateRecord(s->RecentPrivate, record);
    // A failed write is not reported: the file only helps a later reopening.
    QDir().mkpath(QFileInfo(path).absolutePath());
    WriteFileBytes(s->RecentPrivate, path);
}

// Returns 2 for an unread private window, 1 for other unread messages and 0 for none; the private
// result is tested first and wins.
int hvChanVis::GetUnreadState() const
{
    const bool privateOn = Env.PrivateNotification ? Env.PrivateNotification() : true;
    const bool publicOn = Env.PublicNotification ? Env.PublicNotification() : true;
    if (privateOn) {
        // SetIndication refuses state 2 for the current window, so its unread messages are known
        // only from CurrentUnread.
        if (CurrentUnread && IsPrivateName(GetCurrentName()))
            return 2;
        for (int p = 0; p < Count; ++p)
            if (IsPrivateName(SlotAt(p)->Name) && SlotAt(p)->State == 2)
                return 2;
    }
    if (!publicOn)
        return 0;
    for (int p = 0; p < Count; ++p)
        if (SlotAt(p)->State == 2)
            return 1;
    return CurrentUnread ? 1 : 0;
}

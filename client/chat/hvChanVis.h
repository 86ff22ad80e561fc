#pragma once
#include <QByteArray>
#include <QPointer>
#include <QString>

#include <functional>

#include "client/shell/SkinImage.h"
#include "richview/RichViewEdit.h"

// The chat windows of the main window: the events window ";sys", one window per joined channel
// and one per private chat ("&" followed by the partner's name). Each window lives in one of 51
// fixed slots and has a read-only chat view, an input editor and a tab made of three images. The
// tab order is kept apart from the slots: Order[p] is the slot shown at tab position p.
//
// The main window creates the widgets of a slot and hands them over with OpenWindow; everything
// else here only moves, shows, paints and frees them. The widgets are held by QPointer because
// their Qt parents (the main window's panels) may go first.
class hvChanVis {
public:
    static constexpr int kSlots = 51;
    static constexpr int kMaxPrivateWindows = 32;

    struct sChanVisBase {
        QPointer<RichView> View;
        QPointer<RichViewEdit> Input;
        QPointer<SkinImage> TabLeft;
        QPointer<SkinImage> TabCenter;
        QPointer<SkinImage> TabRight;
        // 0 inactive, 1 current, 2 inactive with new messages.
        int State = 0;
        int TabWidth = 0;
        QString Name;
        QString Caption;
        QString FileName;
        // The window's recent-messages file as last read or written (private windows).
        QByteArray RecentPrivate;
    };

    hvChanVis() { Init(); }
    ~hvChanVis() = default;

    bool CurrentUnread = false;
    int Current = -1;
    int Count = 0;
    QString DragSource;
    QString DragTarget;
    int DragAnchor = 0;
    QString ClickedUserName;
    QString ClickedUserAddress;
    int ClickedMessageNumber = 0;
    QString ClickedMessageExcerpt;
    bool SavingRtf = false;
    sChanVisBase Slots[kSlots];
    int Order[kSlots];

    // What the windows need of the program around them. The main window sets these before it
    // opens the first window; tests set their own.
    struct sEnvironment {
        // The events window's caption (System #35).
        std::function<QString()> EventsCaption;
        // The number a tab shows (-1: none).
        std::function<int(const QString& name)> MemberCount;
        // The private-history switch, the own login and the history folder (ends with "/").
        std::function<bool()> PrivateHistoryOn;
        std::function<QString()> OwnLogin;
        std::function<QString()> HistoryFolder;
        // The tray's notification switches for private and public chats.
        std::function<bool()> PrivateNotification;
        std::function<bool()> PublicNotification;
        // Called whenever the unread state of a window changed (notifiers, unread list).
        std::function<void(const QString& name, bool isPrivate)> IndicationChanged;
        std::function<void()> WindowClosed;
        // The main form whose members the functions above reach; it clears them when it goes.
        const void* Owner = nullptr;
    } Env;

    void Init();
    void Cleanup() {}
    void FreeAll();

    int FindWindow(const QString& name) const;
    int GetWindowPosition(const QString& name) const { return FindWindow(name); }
    int FindSlot(const QString& name) const;
    QString GetCurrentName() const;
    int CountPrivateWindows() const;
    // The slot at a tab position; nullptr when the position is not used.
    sChanVisBase* SlotAt(int position);
    const sChanVisBase* SlotAt(int position) const;
    // The open window of that name; nullptr when none.
    sChanVisBase* Find(const QString& name);
    // The chat view of the open window of that name; nullptr when none.
    RichView* ViewOf(const QString& name);
    RichView* CurrentView();
    RichViewEdit* CurrentInput();

    void OpenWindow(const QString& name, int slot);
    void CloseWindow(const QString& name);
    void ShowWindow(int newPosition, int oldPosition);
    void SetIndication(const QString& name, int state);
    void DrawTab(const QString& name);
    void RedrawTabs();
    // Lays the tabs out over `width` pixels; `stripTop` is the top of the tab strip.
    void LayoutTabs(int width);
    int TabStripTop = 0;
    void ClearWindow(const QString& name);
    void ClearWindowAt(int position);
    void FormatAll();
    QString GetClickedUserName() const { return ClickedUserName; }
    QString GetClickedUserAddress() const { return ClickedUserAddress; }
    void AddRecentPrivateMessage(const QByteArray& record, int position);
    // The path of a private window's recent-messages file; empty when it has none.
    QString RecentPrivatePath(const QString& fileName) const;
    int GetUnreadState() const;

    // Kind of a window name.
    static bool IsEventsName(const QString& name) { return name.startsWith(QLatin1Char(';')); }
    static bool IsPrivateName(const QString& name) { return name.startsWith(QLatin1Char('&')); }
    static bool IsChannelName(const QString& name) { return !IsEventsName(name) && !IsPrivateName(name); }

private:
    void resetSlot(sChanVisBase& slot);
};

extern hvChanVis ChanVis;

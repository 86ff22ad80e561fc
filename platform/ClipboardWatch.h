#pragma once
#include <QMetaObject>
#include <QString>

#include <functional>

// The system clipboard's text for remote control, in place of the clipboard-viewer chain: while
// joined, every change of the clipboard is reported, except the change made by putting a text
// another computer sent (SetTextFromPeer). That echo is recognised by its content, not only by a
// flag around the set call: on X11 the change of owner can be reported later than the call, and
// the text it offers is then still the one that was put there. A copy of that same text by the
// user adds nothing, since the other side has it already.
//
// How far a program may reach the clipboard depends on the desktop. X11 lets any program read and
// set it at any time. A Wayland desktop (without a data-control extension, which the toolkit does
// not use) hands the clipboard only to the program that has the keyboard focus: the toolkit learns
// of a copy made elsewhere when one of this program's windows gets the focus, and announces the
// selection again each time that happens; a program without the focus cannot set it. There:
//  - a change whose text is the one last exchanged (sent to peers or taken from them) is the same
//    selection announced again, not a copy of the user's;
//  - a peer's text that arrives while no window of this program has the focus waits, and goes into
//    the clipboard when one gets it (the latest text only).
//
// User-interface thread only.
class ClipboardWatch {
public:
    using Changed = std::function<void()>;
    enum class Access { Anytime, WhileFocused };
    // The access of a toolkit platform ("xcb", "wayland", "offscreen"...).
    static Access AccessOf(const QString& platformName);

    ClipboardWatch() = default;
    ~ClipboardWatch() { Leave(); }
    ClipboardWatch(const ClipboardWatch&) = delete;
    ClipboardWatch& operator=(const ClipboardWatch&) = delete;

    // Starts reporting changes to onChange (replacing any earlier receiver).
    void Join(Changed onChange);
    void Leave();
    bool Joined() const { return joined; }

    // The text of a change just reported, when it is the user's own: false when the clipboard
    // offers no text (a picture, files) or when the change is the echo of a peer's text.
    bool TakeUserText(QString& text);
    // Puts a peer's text into the clipboard when it differs from what the clipboard holds; the
    // change this causes is not the user's. A text that has to wait for the focus goes in only
    // while stillWanted (when given) holds then: the exchange with that peer may have ended.
    void SetTextFromPeer(const QString& text, std::function<bool()> stillWanted = {});
    // True while SetTextFromPeer writes (the change arrives inside the call on some systems).
    bool ApplyingPeerText() const { return applying; }
    // The access the watch acts by; by default that of the running toolkit platform.
    Access access() const { return way; }
    void SetAccess(Access access) { way = access; }
    // A peer's text waiting for the focus (WhileFocused only).
    bool PeerTextWaiting() const { return peerWaiting; }

    // The clipboard's text; false when it offers none.
    static bool ReadText(QString& text);

private:
    void changed();
    void focusChanged();
    void apply(const QString& text);
    Changed receiver;
    QMetaObject::Connection connection;
    QMetaObject::Connection focusConnection;
    Access way = AccessOf(QString());
    // The text last sent to peers or taken from them (WhileFocused only).
    bool exchanged = false;
    QString exchangedText;
    bool peerWaiting = false;
    QString peerText;
    std::function<bool()> peerWanted;
    bool joined = false;
    bool applying = false;
    // The last peer text put into the clipboard, until its change was seen.
    bool echoPending = false;
    QString echoText;
};

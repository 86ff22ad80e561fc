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
// User-interface thread only.
class ClipboardWatch {
public:
    using Changed = std::function<void()>;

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
    // change this causes is not the user's.
    void SetTextFromPeer(const QString& text);
    // True while SetTextFromPeer writes (the change arrives inside the call on some systems).
    bool ApplyingPeerText() const { return applying; }

    // The clipboard's text; false when it offers none.
    static bool ReadText(QString& text);

private:
    void changed();
    Changed receiver;
    QMetaObject::Connection connection;
    bool joined = false;
    bool applying = false;
    // The last peer text put into the clipboard, until its change was seen.
    bool echoPending = false;
    QString echoText;
};

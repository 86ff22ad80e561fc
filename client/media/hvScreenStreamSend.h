#pragma once
#include <QByteArray>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "client/media/cScreenSendThread.h"

class QLabel;
class QToolButton;
class hvUserPopupMenu;

// The request window of one viewer: his name as a link, the request picture, the state in
// words and the two answers (watch only, watch and control). Hidden until the user opens it from
// the request's notification program.
class TfScreenRequest : public QWidget {
public:
    explicit TfScreenRequest(QWidget* owner);
    int Tag = 0;
    QWidget* pTop = nullptr;
    QLabel* lbName = nullptr;
    QLabel* imIcon = nullptr;
    QLabel* lbStatus = nullptr;
    QToolButton* btView = nullptr;
    QToolButton* btControl = nullptr;
    // Set once the close was allowed: the window goes after its close handling.
    bool Closing = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The sharing side of desktop sharing: one request record per viewer who asked to see this
// user's screen, the access decision by the settings, the request windows with their answers,
// the notification programs that announce the requests, and one sending thread per accepted
// viewer. All on the user-interface thread. The settings it acts on (access mode, password digest,
// access with a password) are the main settings' [Desktop] keys, read where they are used.
class hvScreenStreamSend {
public:
    // Requests kept at once; any of them may stream. A viewer's stream costs his own copy of the
    // screen and the encoding of every change for him, all bounded per viewer and paced by his
    // acknowledgements, so the count of records is the only bound needed.
    static constexpr int kMaxRequests = 32;
    // Held keys and buttons kept per viewer (4 bytes each). A press beyond them is not played
    // unless that key is already held, so everything pressed can be released.
    static constexpr int kMaxHeldInputs = 256;
    // Wrong passwords a viewer may try at once; after them each further try waits, twice as long
    // each time (up to a minute), and tries inside the wait are answered as wrong unchecked.
    static constexpr int kFreePasswordTries = 3;
    // The same for the sharing as a whole, whoever tries: guessing under ever new names gains
    // no more tries than this before every try waits.
    static constexpr int kFreePasswordTriesOverall = 10;

    // One key or mouse button a viewer holds down. Keys and buttons are told apart by their kind,
    // never by their numbers: a key's virtual-key code (1, 2, 4) can equal a button's.
    struct sHeldInput {
        bool Button = false;
        int Code = 0;    // a button: 1 left, 4 middle, 2 right; a key: its virtual-key code
        int Extra = 0;   // a button: 1; a key: its scan code
        // A key: the key of this keyboard that went down (0 when it has none), let go as it is.
        unsigned int KeyCode = 0;
        bool SameAs(const sHeldInput& other) const
        {
            return Button == other.Button && Code == other.Code && Extra == other.Extra;
        }
    };

    struct sScreenRequestObject {
        TfScreenRequest* Window = nullptr;
        QString ViewerName;
        std::unique_ptr<cScreenSendThread> SendingThread;
        bool Streaming = false;
        bool ControlOn = false;
        std::unique_ptr<hvUserPopupMenu> UserMenu;
        // Held keys and buttons, in the order pressed.
        std::vector<sHeldInput> HeldInput;
    };

    hvScreenStreamSend();
    ~hvScreenStreamSend();
    void Init();
    void Cleanup() {}

    int FindByName(const QString& name) const;
    bool IsStreaming(const QString& name) const;
    bool IsControlAllowed(const QString& name) const;
    int Count() const { return count; }
    sScreenRequestObject* At(int index);
    // Records that stream now.
    int StreamCount() const;

    // Code 101 from an online viewer (the dispatcher's branches).
    void HandleRequestMessage(const QString& name, const QString& address);
    void HandlePassword(const QString& name, const QByteArray& digest);
    void HandleInput(const QString& name, const QByteArray& record);

    void HandleRequest(const QString& name, bool acceptAtOnce);
    void AnswerRequest(int index);
    void StopSharing(const QString& name);
    void ResumeSending(const QString& name);
    void SetStreamMode(const QString& name, int mode);
    void ShowRequestWindow(const QString& name);
    void ViewButtonClick(int tag);
    void ControlButtonClick(int tag);
    // The window's close: false keeps it (the user would not stop a running stream).
    bool RequestWindowClose(int tag);
    void RequestWindowShortCut(int key);
    void NameLinkClick(int tag);
    void SyncNotifiers();
    // Brings every request window's control answer in line with what this desktop offers: given,
    // or not (then it says so in its place).
    void ApplyControlOffer();

    // Remote control.
    // Notes a press or release of a viewer. A press: false when it must not be played (the list
    // is full and does not hold that key already). A release: false when nothing like it is held;
    // else the entry taken off the list goes to released.
    bool TrackHeldInput(const QString& name, const sHeldInput& input, bool pressed, sHeldInput* released = nullptr);
    void ReleaseHeldInput(int index);
    void SendClipboard(const QString& text);
    // The 50 ms after a remote left press: each viewer's notifier hears that it passed.
    void CheckForMouseUp();

    // At the end of the session (every record, last first) and of the program (then every window
    // closes too).
    void StopAll();
    void CloseAll();

    // True while the program itself puts the answer buttons up or down.
    bool SettingButtons = false;

private:
    void sendState(const QString& name, int state);
    void systemLine(int text, const QString& name);
    void stopThread(sScreenRequestObject& r);
    void setStatus(sScreenRequestObject& r, const QString& text, const QColor& colour);
    void raiseButtons(sScreenRequestObject& r);
    void pressAnswer(sScreenRequestObject& r);
    void applyControlOffer(sScreenRequestObject& r);
    void watchControlOffer();
    void removeRecord(int index);
    bool passwordTryAllowed(const QString& name);
    void passwordTried(const QString& name, bool right);
    // Refuses a viewer whom this sharing cannot serve, with the reason (a state his viewer shows)
    // and then the plain refusal every viewer knows.
    void refuse(const QString& name, int reason);
    // Starts the stream of the record whose answer still stands; the record again, or null when
    // the send of the acceptance ended the session and with it this answer.
    sScreenRequestObject* startStream(const QString& name, const std::function<sScreenRequestObject*()>& stillStands);
    // Wayland: asks for the desktop's screen cast, then answers the record's request again; the
    // desktop's dialog cancelled refuses it as the owner would.
    void awaitCast(sScreenRequestObject& r);
    // Wayland: whether an answer must first wait for the desktop's cast (none runs yet), and
    // whether the running one cannot carry control (made to watch only, or the desktop's user
    // left out the keyboard and pointer).
    static bool castPending();
    static bool castWithoutControl();
    // Once the answer now given is through: the cast ends with the last stream, and a desktop
    // dialog nobody waits for any more goes.
    void reviewCast();

    std::array<sScreenRequestObject, kMaxRequests> requests;
    int count = 0;
    // Viewers whose remote left presses wait for their notifier's second message (W8 names).
    QByteArray remoteLeftButtonHolders;
    // Password tries per viewer: the wrong ones in a row and when the next may be checked.
    struct sPasswordTries {
        QString name;
        int wrong = 0;
        uint32_t blockedUntil = 0;
        uint32_t lastTry = 0;
    };
    std::array<sPasswordTries, 16> passwordTries{};
    sPasswordTries overallTries;
};

extern hvScreenStreamSend ScreenStreamSend;

#pragma once
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class QObject;
class QProcess;
class QTimer;
class QWidget;

// The companion programs the client starts from its program folder: the history viewer, the
// image viewer and the notification programs. The client never waits for them; a program that
// cannot be started is simply not there. At most 100 run at once, as slots that free themselves
// when their program ends. Programs get an argument list (no shell), inherit no descriptors of
// the client beyond the standard three (which lead nowhere), and end with it.
//
// A notifier stands for one thing, named by its custom data (platform/NotifierContract.h). It
// ending on its own counts as the user's dismissal of that thing only when it reported that it
// runs and then ended normally with the dismissal code: a notifier that failed to start,
// crashed, was killed or was ended by the client never removes anything.
class hvExternalProcesses {
public:
    static constexpr int kSlots = 100;
    static constexpr const char* kHistoryViewer = "halvenor-history-viewer";
    static constexpr const char* kImageViewer = "halvenor-image-viewer";

    void Init();
    ~hvExternalProcesses() { Cleanup(); }
    // Source: a user name gives that user; else a window name beginning with ";" the events, one
    // beginning with "&" the private chat's file-safe name, any other the channel's; all empty none.
    bool RunHistoryViewer(const QString& windowName, const QString& fileName, QWidget* owner, const QString& userName);
    bool RunImageViewer(const QString& picturePath, QWidget* owner);
    // Ends every started program (at exit): each is asked to end and, still running after
    // kEndWaitMs, made to; their process objects go with them.
    void Cleanup();
    static constexpr int kEndWaitMs = 1000;
    // The process objects that exist: running programs' and ended ones' not yet gone.
    int ProcessObjects() const;
    int RunningCount() const;

    // The arguments after the program path. The first, "-halvenor", stands where the programs'
    // command line historically held the program path; they skip it.
    static QStringList HistoryViewerArguments(const QString& historyFolder, const QString& language,
                                              const QString& windowName, const QString& fileName,
                                              const QString& userName, int monitor);
    static QStringList ImageViewerArguments(const QString& picturePath, const QString& language, int monitor);

    // ---- notification programs ----
    static constexpr const char* kNotifier = "halvenor-notify";
    static constexpr const char* kTransferNotifier = "halvenor-transfer-notify";
    // The program of a custom data's kind; empty for a kind without one.
    static QString NotifierProgram(quint8 kind);
    // Whether the program of that kind is there to be started from the program folder.
    bool NotifierProgramPresent(quint8 kind) const;
    // Starts the notifier of the custom data's kind; its slot, or -1 when the kind has no
    // program, the custom data is empty or no slot is free. The data window is the channel name
    // of the window that gets its reports, the popup window the window it stands for.
    int RunNotifier(const QString& caption, const QByteArray& custom, const QString& popupWindow,
                    const QString& dataWindow, bool flash);
    // The slot of a started notifier whose custom data equals these bytes, or -1.
    int FindNotifier(const QByteArray& custom) const;
    bool IsNotifier(int slot) const;
    QByteArray NotifierCustomData(int slot) const;
    bool NotifierFlashing(int slot) const;
    // Whether the notifier reported that it runs.
    bool NotifierReported(int slot) const;
    qint64 NotifierPid(int slot) const;
    // Asks the notifier to flash or to stop; the flag is kept even before it reported.
    // A change the program does not confirm goes again on a timer until it does, the notifier
    // is gone or the retries run out (see SetNotifierCaption).
    void SetNotifierFlashing(int slot, bool flash);
    // Gives the notifier a new caption; one that changes before it reported reaches it then.
    void SetNotifierCaption(int slot, const QString& caption);
    // How often an unconfirmed change goes again, and how long apart: a program slow to answer
    // (a loaded machine) still ends up showing what the client means, one that hangs is not
    // asked for ever.
    static constexpr int kNotifierRetries = 12;
    static constexpr int kNotifierRetryMs = 400;
    QString NotifierCaption(int slot) const;
    // What the program itself took: the flashing and the caption it last confirmed.
    bool NotifierProgramFlashing(int slot) const;
    QString NotifierProgramCaption(int slot) const;
    // Tells the screen request notifier of that viewer, once it reported, the state byte of a
    // remote left-button press (0 pressed, 1 its moment passed); nothing when none runs.
    void SendScreenRequestState(const QString& viewerName, quint8 state);
    // Ends a notifier: its custom data is emptied first, so its end relays nothing; a notifier
    // that does not take the quit message is terminated.
    void EndNotifier(int slot);
    // Ends every notifier of a kind (its custom data's first byte) whose slot is not marked in
    // `kept`: what a part that keeps one notifier per thing of its kind does after marking the
    // slots of the things there still are.
    void EndNotifiersOfKind(quint8 kind, const std::array<bool, kSlots>& kept);
    // Its started report: accepted only from the process started with that custom data.
    void NotifierStarted(const QByteArray& custom, quint32 pid);
    // Its report that its end will not be the user's action.
    void NotifierClosed(const QByteArray& custom);
    // Whether an end counts as the user's dismissal.
    static bool EndIsDismissal(bool reported, QProcess::ExitStatus status, int exitCode);
    // What a notifier's dismissal does, by its custom data's kind (the main form's work).
    static void RelayResult(const QByteArray& custom);
    // How many notification programs RunNotifier has started in this run: what a burst of
    // arrivals costs in processes is read from it.
    int NotifierStarts = 0;
    // The program-channel token that notifiers get in their environment.
    QByteArray ChannelToken;

    // Where the programs are looked for, and the texts the command lines carry; set by the main form.
    QString ProgramFolder;
    QString HistoryFolder;
    QString LanguageName;

private:
    struct sSlot {
        QProcess* Process = nullptr;
        int Kind = 0;              // 0 history viewer, 1 image viewer, 2 notification program
        QByteArray CustomData;
        bool Flashing = false;
        bool ProgramFlashing = false;   // what the program was last told
        QString Caption;
        QString ProgramCaption;         // what the program was last told
        bool Reported = false;     // its started report came
        bool NoRelay = false;
        qint64 Pid = 0;
        // A message the program did not confirm may still have been taken late: until one is
        // confirmed, what the program shows is unknown and the client's wish goes again.
        bool FlashUnsure = false;
        bool CaptionUnsure = false;
        QTimer* Retry = nullptr;   // owned by the process: it goes with the notifier
        int RetriesLeft = 0;
    };
    int start(const QString& program, const QStringList& arguments, int kind, const QByteArray& token = QByteArray());
    void sendToNotifier(int slot, const QByteArray& message, bool* delivered = nullptr);
    // Sends the flashing and the caption the program has not confirmed; what stays unconfirmed
    // goes again after kNotifierRetryMs while retries are left.
    void sendUnconfirmed(int slot);
    void retryUnconfirmed(int slot, QProcess* process);
    void finished(int slot, QProcess* process, bool started, QProcess::ExitStatus status, int exitCode);
    std::array<sSlot, kSlots> slots_{};
    std::unique_ptr<QObject> processOwner;
};

extern hvExternalProcesses ExternalProcesses;

#pragma once
#include <vector>
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <memory>

#include "client/foundation/wire/hvMemString.h"
#include "client/transfer/TransferEndReason.h"
#include "platform/AsyncSocket.h"
#include "platform/ConfinedFolder.h"
#include "platform/WindowMessages.h"

class hvDataGet;

// Window messages of the peer sockets.
constexpr quint32 WM_TRANSFER_CONNECT_A = 1027;
constexpr quint32 WM_TRANSFER_LISTEN = 1028;
constexpr quint32 WM_TRANSFER_CONNECT_B = 1029;

// A file being sent, open for reading. Its one descriptor is shared by the engine while it reads
// the file and by every stretch of the file that a record carries, and closes when the last of
// them lets go: a record still on its way keeps the file readable after the engine has moved on
// to the next one. The file is only ever read at given offsets, so nobody depends on the
// descriptor's own position.
class TransferSpanSource {
public:
    explicit TransferSpanSource(int descriptor) : Descriptor(descriptor) {}
    ~TransferSpanSource();
    TransferSpanSource(const TransferSpanSource&) = delete;
    TransferSpanSource& operator=(const TransferSpanSource&) = delete;
    const int Descriptor;
};
// A stretch of a file that a data record carries, sent from the file itself on a direct link
// rather than copied into the record: the file, the offset and the length.
struct TransferFileSpan {
    std::shared_ptr<TransferSpanSource> Source;
    qint32 FileIndex = -1;
    qint64 Offset = 0;
    qint64 Length = 0;
};
// The file the sender reads next: the open file (none for an empty one, which is never read), its
// path and the offset of its next bytes.
struct TransferInputFile {
    std::shared_ptr<TransferSpanSource> Source;
    QString Path;
    qint64 Position = 0;
    bool IsOpen() const { return Source != nullptr; }
    // Lets go of the file; it closes once no stretch of it is left to send either.
    void Close()
    {
        Source.reset();
        Path.clear();
        Position = 0;
    }
};

// Answers to the question whether a received file may replace one that exists.
enum class ReplaceAnswer { Yes, No, YesToAll, NoToAll };

// What the progress display shows after a progress update.
struct TransferProgress {
    int Percent = 0;
    qint64 Done = 0;
    QString FilePosition;   // "3 / 12" while running, else empty
    bool ClearSpeed = false;   // no new bytes before the end: speed and time left are emptied
    bool HasSpeed = false;     // Speed and SecondsLeft are new
    qint64 Speed = 0;          // bytes per second
    bool HasTimeLeft = false;
    qint64 SecondsLeft = 0;
};

// Everything the engine needs of the rest of the client: the server connection, what the
// online-user list knows of a user, the settings, and the display. The transfer window speaks
// for the main form; the engine tests put a fake server pipe behind it.
class TransferHost {
public:
    virtual ~TransferHost() = default;
    // Packet 204 with this payload (sub byte first) to the server.
    virtual void SendSignal(const QByteArray& payload) = 0;
    // Whether the server lets clients transfer files (the server options' flag 0x02).
    virtual bool TransfersAllowed() const { return true; }
    virtual bool PeerOnline(const QString& name) const = 0;
    // The peer's client version (online-user record), 0 when offline.
    virtual int PeerVersion(const QString& name) const = 0;
    // The peer's address as the server reports it (online-user record, 4 bytes), empty when
    // unknown. A peer connection from it is the peer's.
    virtual QByteArray PeerServerAddress(const QString&) const { return QByteArray(); }
    // A connection for the transfer came from an address the peer is not known by (dotted text):
    // the user is asked whether it is the peer, without waiting for the answer, which comes back
    // through TransferEngine::AnswerConnectionQuestion. One question at a time.
    virtual void AskAboutConnection(const QString&) {}
    // The question is no longer needed: the peer connected from a known address, or the
    // connection asked about or the transfer ended.
    virtual void WithdrawConnectionQuestion() {}
    // Bits 6 and 7 of the peer's client flags equal the own (the same file-transfer level).
    virtual bool SameTransferLevel(const QString&) const { return true; }
    // Ignore rule 18: offers from this user are dropped.
    virtual bool IgnoresOffersFrom(const QString&) const { return false; }
    // ReceiveFilesImmediately, or rule 20 for this user.
    virtual bool AcceptsWithoutAsking(const QString&) const { return false; }
    // Where an offer from this user is received (ending with "/").
    virtual QString ReceiveFolderFor(const QString& peer) const = 0;
    // Whether the last level of that folder is the peer's own (files kept apart by peer).
    virtual bool DividesFilesByPeer() const { return false; }
    // The server's relay policy: 0 direct only, 1 relay after both directions failed, 2 always.
    virtual int RelayPolicy() const = 0;
    // The local address that reaches the server (4 bytes).
    virtual QByteArray OwnAddress() const = 0;
    // Client_TCP_port; 0 lets the system choose (tests).
    virtual quint16 ListenPort() const = 0;
    virtual bool AutoReplaceFiles() const = 0;
    // Whether a received file may replace the one at path: the user is asked without waiting for
    // the answer, which comes back through TransferEngine::AnswerReplaceQuestion. Meanwhile the
    // transfer waits: nothing more is written and no further block is asked for. One question at
    // a time; the next file's comes only after this one's answer.
    virtual void AskReplace(const QString& path, qint64 oldSize, qint64 newSize) = 0;
    // The replace question is no longer needed: the transfer ended or closed.
    virtual void WithdrawReplaceQuestion() {}

    // The display. An incoming offer has been set up (show it, notifier, sound, keep awake).
    virtual void OfferArrived() {}
    // The peer is busy: the status says so until the repeated offer goes out.
    virtual void PeerBusy() {}
    // The offer went out.
    virtual void OfferSent() {}
    // A connection stands or relay mode began: show the gauge.
    virtual void LinkStarted() {}
    // Records started moving (StartSending or Accept).
    virtual void TransferStarted() {}
    // The sender's offer is made up: its object text and total are known (the window shows
    // them, and so does the line of an end that comes before the offer goes out).
    virtual void OfferDescribed() {}
    virtual void ProgressChanged(const TransferProgress&) {}
    // The transfer ended with a reason (EndTransfer); the window counts down from 5.
    virtual void TransferEnded(TransferEndReason) {}
    // The countdown's value changed (n seconds left; 0: close the window now).
    virtual void CloseCountdown(int) {}
    // Both sides are done: the sender after the receiver's all-received record, the receiver
    // 500 ms after it sent it. The window closes (CancelTransfer).
    virtual void TransferFinished() {}
    // Code 4 came before acceptance: the Accept button goes.
    virtual void OfferWithdrawn() {}
};

// The one file transfer: its state, the signalling through the server, the peer streams, the
// peer sockets and the relay. It runs on the user-interface thread; its sockets report to it as
// window messages. The transfer window owns one and shows what it does.
class TransferEngine : public QObject, public hvMessageWindow {
public:
    explicit TransferEngine(TransferHost& host);
    ~TransferEngine() override;
    void WndProc(TMessage& message) override;
    bool event(QEvent* e) override;

    // ---- state of the transfer ----
    bool Idle = true;
    bool IsReceiver = false;
    bool Accepted = false;
    bool Running = false;
    bool Finished = false;
    bool NormalDirection = true;
    bool RelayMode = false;
    bool WaitingForServer = false;
    bool ListSent = false;
    bool FirstAckReceived = false;
    quint8 ListReceived = 0;
    bool PeerWaiting = false;
    bool SkipCurrentFile = false;
    bool ReplaceAll = false;
    bool SkipAll = false;
    QString PeerName;
    QStringList FileNames;     // relative names with "/"; a folder's ends with "/"
    // The entries of FileNames that are folders, in ascending order, for the file count shown.
    std::vector<qint32> FolderEntries;
    void NoteFolderEntries();
    QStringList BaseFolders;   // sender: folder of each object, ending with "/"
    QVector<qint64> FileSizes;
    qint32 FileCount = 0;
    qint64 TotalSize = 0;
    qint32 CurrentFile = 0;
    qint64 TotalSent = 0;
    qint64 TotalWritten = 0;
    qint64 WrittenOfFile = 0;
    QByteArray StoredOffer;
    quint32 CloseDeadline = 0;
    // The offer's object text and the receive folder (ending with "/").
    QString ObjectText;
    QString ReceiveFolder;
    // The folder the offer was given when its last level is the peer's own; while ReceiveFolder
    // is still that folder, the level is made here and one found there as a link is not used.
    QString PeerLevelFolder;
    // The reason of the last end.
    TransferEndReason EndReason = TransferEndReason::None;
    // The full path named by an UnreadableFile end.
    QString UnreadablePath;

    // ---- streams ----
    QByteArray OutRecord;
    QByteArray RecordBody;
    qint32 ExpectedBodyLength = 0;
    qint32 ReceivedBodyLength = 0;
    bool RecordIsList = false;
    QByteArray WriteBuffer;
    QByteArray HeaderRemainder;
    QByteArray ControlRemainder;
    qint32 BlockSize = 16000;
    quint32 LastAckTick = 0;
    qint32 AckSamples = 0;
    hvMemString ConnectQueue;
    hvMemString AcceptedQueue;
    // The data record on its way, sent from where it was prepared rather than copied into a
    // queue: its length header, the record, how much of both has left, and on which socket.
    // Its bytes go before anything queued for that socket.
    QByteArray InFlightHead;
    QByteArray InFlightRecord;
    qint64 InFlightSent = 0;
    bool InFlightOnAccepted = false;
    // On a direct link the file bytes of a data record are not read into OutRecord (which then
    // holds the record's type byte alone): the record goes on with the stretches of files that
    // follow it, sent from the files at the socket's pace.
    QVector<TransferFileSpan> OutSpans;
    QVector<TransferFileSpan> InFlightSpans;
    // Buffers of blocks that have left (sender) or been written (receiver), kept for the next
    // block: a block of megabytes in fresh memory costs a page fault every few kilobytes.
    QByteArray SpareRecord;
    QByteArray SpareBody;
    TransferInputFile InputFile;
    QFile OutputFile;
    // The receive folder held open while files are received into it: every received name is
    // opened below it by the kernel, so nothing a peer names lands outside it.
    ConfinedFolder ReceiveRoot;
    // A complete block waits in RecordBody while the one before is still being written.
    bool BlockWaiting = false;
    // The next-block request for the block being received went out as soon as its last bytes
    // left the socket, before they were written.
    bool NextBlockRequested = false;
    // A block is being written, or waits for the answer to the replace question.
    bool WritingBlock = false;
    // The replace question about FileNames[ReplaceQuestionFile] is open (-1: none), and the answer
    // given for that file, taken when its block is written on.
    qint32 ReplaceQuestionFile = -1;
    bool ReplaceQuestionOpen = false;
    bool ReplaceAnswered = false;
    ReplaceAnswer ReplaceAnswerGiven = ReplaceAnswer::No;
    // The block in WriteBuffer waits for that answer, written up to WritePosition.
    bool BlockAwaitingAnswer = false;
    qint64 WritePosition = 0;
    // The receiver has written everything and sent its all-received record.
    bool AllReceived = false;
    // Receiver: file-data bytes that arrived in blocks, the same bytes again after a resume
    // included, and the largest block.
    qint64 DataBytesReceived = 0;
    qint32 LargestBlockReceived = 0;
    // Sender: data records handed on and next-block requests that came back; each record but the
    // last is answered by one request.
    qint64 RecordsHandedOn = 0;
    qint64 NextBlockRequests = 0;

    // ---- links ----
    SOCKET ConnectingSocket = INVALID_SOCKET;
    SOCKET ListeningSocket = INVALID_SOCKET;
    SOCKET AcceptedSocket = INVALID_SOCKET;
    bool ConnectMessageToggle = false;
    // connecting: ever, current; accepted: ever, current
    bool LinkFlags[4] = {false, false, false, false};
    quint32 LastDataTick = 0;
    quint32 ConnectStartTick = 0;
    quint32 ReconnectWaitStart = 0;
    QByteArray PeerAddress;     // 6 bytes: ip4 and port
    QByteArray SecondAddress;   // 4 bytes or empty
    quint16 ListenedPort = 0;
    // Connections the listening socket took (one per listener: it closes with the first).
    int AcceptedConnections = 0;
    // Addresses (4 bytes each) a peer connection may come from besides the one the server
    // reports: both the peer announced, kept after they were tried, and one the user took.
    QList<QByteArray> KnownAddresses;
    // Addresses the user refused in this transfer: their connections close without a question.
    QList<QByteArray> RefusedAddresses;
    // A connection from an address the peer is not known by, held unread while the user is
    // asked about it; the listener goes on listening meanwhile.
    SOCKET QuestionedSocket = INVALID_SOCKET;
    quint32 QuestionedAddress = 0;
    // Connections from addresses the peer is not known by (held for the question or closed).
    int StrangerConnections = 0;

    // ---- progress samples ----
    qint64 LastProgressDone = 0;
    quint32 LastProgressTick = 0;
    qint32 SpeedSampleCount = 0;
    quint32 SpeedSampleTicks[50] = {};
    qint64 SpeedSampleBytes[50] = {};
    qint64 CountedBytes = 0;

    // ---- timers ----
    QTimer tmRepeatSendingRequest;
    QTimer tmReceivingFinished;
    QTimer tmConnectionControl;
    QTimer tmReconnect;
    QTimer tmStopReconnect;
    QTimer tmConnectionFastDisconnect;
    QTimer tmCloseWindowDelay;
    QTimer tmAutoReceive;

    // ---- control and signalling ----
    // Prepares to send to the user (the caller has set Idle = 0, IsReceiver = 0).
    void PrepareSending(const QString& peer);
    enum OfferResult { OfferRefused = 0, OfferHandled = 1 };
    // Builds and sends the offer for the chosen paths (a folder path ends with "/"). Refused
    // (more than 1,000,000 objects or 10^15 bytes): the lists are empty and the caller shows the
    // message; handled: sent, or the transfer ended (NothingToSend, PeerOffline).
    OfferResult BuildOffer(const QStringList& paths);
    void ScheduleRepeatRequest();
    void ShowIncomingOffer(const QString& peer, const QString& objectText, qint32 count, qint64 total,
                           const QString& receiveFolder);
    // Accepting: 0 started; 1 the folder cannot be created; 2 too little free space.
    int Accept(bool automatic);
    // The window closes: tells the peer, closes everything, returns to idle.
    void CancelTransfer();
    void EndTransfer(TransferEndReason reason);
    void FinishSending();
    void FinishReceiving();
    void OnOfferingUserLeft();
    void OnServerConnectionLost();
    bool HasPeerConnection() const;
    // Server code 83, the reader standing after the code byte.
    void HandleServerSignal(hvDataGet& data);
    void SendControlCode(int code);

    // ---- streams ----
    void StartSending();
    void SendNextDataRecord();
    void SendNextBlock();
    void AdaptBlockSize();
    void ParseControlStream(const QByteArray& bytes);
    void ParseDataStream(const QByteArray& bytes);
    void ParseDataStream(const char* bytes, qsizetype length);
    // n bytes of the current record's body were received straight into RecordBody.
    void BodyBytesArrived(int n);
    void WriteReceivedData();
    void ResetBuffers();
    void SendControl(int op, const QByteArray& payload = QByteArray());
    void SendResumePosition();
    void HandOnRecord();
    void UpdateProgress();

    // ---- links ----
    void ListenAndAnnounce(bool announce);
    void ConnectToPeer(const QByteArray& address);
    void SetAlternateAddress(const QByteArray& address);
    void SwitchToRelay();
    void AcceptRelayRequest();
    void WaitForServerReconnect();
    void ResumeAfterServerReconnect();
    void CloseConnectSocket();
    void CloseListenSockets();
    // The user's answer to AskAboutConnection: the connection held is taken as the peer's, or
    // closed (the listener keeps listening).
    void AnswerConnectionQuestion(bool take);
    // The user's answer to AskReplace: the waiting block is written on (into the file, or past it
    // when it is kept). An answer to a question no longer open is ignored.
    void AnswerReplaceQuestion(ReplaceAnswer answer);
    int GetLinkState() const;
    void OnConnectSocketEvent(int event, int error);
    void OnListenSocketEvent(SOCKET socket, int event, int error);
    void OnConnectError(int error);
    void OnListenError(int error);
    void Reconnect();
    void FlushConnectQueue();
    void FlushAcceptedQueue();
    void CloseCountdownStep();

    // Limits of the offer and the list.
    static constexpr qint64 kMaxFiles = 1000000;
    static constexpr qint64 kMaxTotal = 1000000000000000LL;
    static constexpr qint32 kRelayBlockMax = 700000;
    static constexpr qint32 kBlockMin = 16000;
    static constexpr qint32 kBlockMax = 8000000;

private:
    void resetForNewTransfer(const QString& peer);
    bool takeFileList(const QByteArray& body);
    void failWrite();
    // Writes bytes of the open output file at their place in it; false when the disk refuses.
    bool writeOutputAt(const char* data, qint64 length, qint64 offset);
    bool openListener();
    bool relayAlways() const;
    bool canRelay() const;
    void startRelayAsSender();
    void connectSocket(quint32 address, quint16 port);
    // A connection attempt failed (or its socket could not even be made): the next address,
    // the reversed direction, the relay or the end, by how far the transfer had come.
    void connectAttemptFailed();
    void closeFiles();
    // Opens FileNames[index] to be sent from offset: one open and one look at the open file's
    // size, which must be the offered one. False when the transfer ended: OfferMismatch for a
    // file whose size changed (or that is gone), UnreadableFile for one that cannot be read.
    bool openInput(int index, qint64 offset);
    // Up to length bytes of the input file from its position into data, the position moving past
    // them; the count read, short only when the file ends (or fails) first.
    qint64 readInput(char* data, qint64 length);
    void deletePartialFile();
    void sendToPeer(const QByteArray& record, bool controlStream);
    void flushQueue(SOCKET socket, hvMemString& queue, bool accepted);
    bool inFlightOn(bool accepted) const { return !InFlightRecord.isEmpty() && InFlightOnAccepted == accepted; }
    // Nothing is left to send on the connecting (false) or accepted (true) socket.
    bool sendingDone(bool accepted) const;
    void readSocket(SOCKET socket, bool accepted);
    void requestNextBlockEarly(SOCKET socket, bool accepted, int taken);
    // Whether a connection from this address is the peer's: the address the server reports for
    // it, one it announced, or one the user took.
    bool acceptablePeerAddress(quint32 address) const;
    // Takes an accepted connection as the peer's link; the listener closes.
    void takeAcceptedSocket(SOCKET socket);
    // Holds a connection from an unknown address for the user's answer, or closes it.
    void holdForQuestion(SOCKET socket, quint32 address);
    // Closes the connection held for the question, which is withdrawn.
    void dropQuestionedSocket();
    // The receive folder, opened on first use for the folder the transfer now receives into;
    // nullptr when it cannot be opened.
    const ConfinedFolder* receiveRoot();
    // Creates FileNames[index] below the receive folder as a new file (with the folders that
    // lead to it) and opens it for writing; -1 with errno (EEXIST: it exists).
    int createReceived(int index);
    // Opens FileNames[index] for writing, or to be read past when the user keeps the file that
    // is there. Ended: the transfer ended; Asked: the replace question is open and the block waits
    // for its answer.
    enum class OutputOpen { Opened, Asked, Ended };
    OutputOpen openOutputFor(int index);
    // Closes an open replace question and forgets its answer.
    void withdrawReplaceQuestion();
    // Takes the descriptor as the output file (written, or only read past when skipped).
    void attachOutput(int descriptor, bool skipped);
    // Removes a received file that was left cut off; never anything outside the receive folder.
    void removeReceived(int index);
    // A file that is there is replaced by a new file beside it, which takes the old one's name only
    // once it is whole: writing into the old file would also write through its other hard links
    // (to a file outside the receive folder) and would lose it if the transfer ends early.
    // Creates that new file for FileNames[index]; -1 with errno.
    int createReplacement(int index);
    // Closes the output file. A replacement received whole takes its file's name now; one that is
    // not whole goes, and the file it was to replace stays as it is. False when a whole
    // replacement could not be put in place.
    bool closeOutput();
    // The replacement being written: the index of its file and its own name; -1 while none is.
    int ReplacementFile = -1;
    QString ReplacementName;
    void tmRepeatSendingRequestTimer();
    void tmReceivingFinishedTimer();
    void tmConnectionControlTimer();
    void tmReconnectTimer();
    void tmStopReconnectTimer();
    void tmConnectionFastDisconnectTimer();

    // Reads the stretches of files that follow OutRecord into it, for a path that needs the
    // record's bytes in memory (the relay, a queue). False when a file no longer has them: the
    // transfer has ended.
    bool takeSpansIntoRecord();
    // The next bytes of the record on its way that lie in its file stretches.
    int sendInFlightSpans(SOCKET s, qint64 memoryBytes);
    // Returns false when the stream must not be read further (the transfer ended or waits).
    bool takeCompleteRecord();
    // The start of a block's body may go from the socket straight into the file it belongs to:
    // the file is open to be written and nothing of the block waits in memory before it.
    bool canReceiveIntoFile() const;
    // The file being received is complete in the middle of a block: the next one is opened when
    // that needs no question (a new plain file); false when the rest of the block is to wait in
    // memory, or the transfer ended.
    bool openNextForReceiving();
    // An empty buffer with room for n bytes: the spare one when it is large enough.
    static QByteArray takeSpare(QByteArray& spare, qsizetype n);
    static void keepSpare(QByteArray& spare, QByteArray& used);

    static constexpr int kReceiveChunkSize = 262144;
    static constexpr qint64 kReadPerEvent = 16 * 1024 * 1024;
    static constexpr int kReceiveIntoFileChunk = 1 << 20;
    QByteArray ReceiveBuffer;
    TransferHost& host;
    // Grows whenever the transfer ends, finishes or closes, so that a loop or a nested dialog can
    // tell that the transfer it was working on is gone.
    int generation = 0;
    quint32 repeatStartTick = 0;
    quint32 receivingFinishedTick = 0;
};

// A received relative name (wire form, "\" as separator) as a safe relative path with "/",
// or empty when it must be refused: absolute paths, drive letters, ".." parts and empty names.
// "." parts and empty parts are dropped; control characters and ":" become "_"; leading dots
// and blanks of a part go (nothing received is hidden). A folder's name keeps its final "/".
// Where it lands is still left to the kernel (ConfinedFolder): a link put in the receive folder
// is never followed.
QString SafeReceivedName(const QString& wireName);
// The safe name with ".txt" added when it is a desktop launcher that would land in a folder the
// desktop reads launchers from (the receive folder ends with "/").
QString LauncherSafeReceivedName(const QString& receiveFolder, const QString& safeName);
// The one folder level a peer's name makes under the receive folder: a plain name of its own,
// whatever the name holds. Separators and control characters become "_", leading and trailing
// dots and blanks go (nothing hidden, never "." or ".."), it is cut to what a folder name may
// hold, and a name with nothing left gives "_".
QString PeerFolderName(const QString& peer);
// The receive folder for a peer: the configured folder (its environment variables expanded, the
// peer's name never is) with the peer's folder level when divide is set; always ending in "/".
// Empty when the folder is empty or the peer's level would not lie inside it.
QString ReceiveFolderForPeer(const QString& configuredFolder, const QString& peer, bool divide);

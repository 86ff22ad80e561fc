#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// What the client and its notification programs agree on: the command line a notifier is started
// with, the messages both ways over the program channel, and the exit codes that tell the
// client how a notifier ended. Each notifier stands for one thing, named by its custom data (the
// first byte is its kind).
//
// Command line (each item an argument of its own; nothing goes through a shell):
//   -halvenor -customdata <hex> -caption <hex of the UTF-16LE caption> -data_window <channel name
//   of the client's window> -popup_window <name of the window the notifier stands for> -flash 1|0
// The program-channel token comes in the environment (HALVENOR_CHANNEL_TOKEN), never in the
// command line, which other users may read.
//
// Messages (payloads of program-channel messages; integers little-endian):
//   program -> client  u32 CD_NOTIFIER_STARTED, u24 L, L bytes custom data, u32 process id
//                      u32 CD_NOTIFIER_CLICKED, u24 L, L bytes custom data
//                      u32 CD_NOTIFIER_CLOSED,  u24 L, L bytes custom data
//   client -> program  u32 CD_NOTIFIER_CAPTION, u16 count, UTF-16LE caption
//                      u32 CD_SCREEN_REQUEST_STATE, byte state
//                      u32 WM_NOTIFIER_FLASH / WM_NOTIFIER_STOP_FLASH / NOTIFIER_QUIT
// A program listens for the client's messages on the channel named NotifierWindowName(its
// process id), with the same token; the id it reports in its started message names that channel,
// and the client accepts it only from the process it started with that custom data.
namespace notifier {

constexpr quint32 CD_NOTIFIER_STARTED = 7158984;
constexpr quint32 CD_NOTIFIER_CLICKED = 7158985;
constexpr quint32 CD_NOTIFIER_CLOSED = 7158986;
constexpr quint32 CD_NOTIFIER_CAPTION = 58969711;
constexpr quint32 CD_SCREEN_REQUEST_STATE = 374852;
constexpr quint32 WM_NOTIFIER_FLASH = 0x8032;
constexpr quint32 WM_NOTIFIER_STOP_FLASH = 0x8033;
constexpr quint32 NOTIFIER_QUIT = 0x0012;   // the number of WM_QUIT

// Custom data kinds.
constexpr quint8 KindMessage = 10;
constexpr quint8 KindChatWindow = 11;
constexpr quint8 KindScreenRequest = 12;
constexpr quint8 KindFileTransfer = 13;

// How a notification program ends. Only Dismissed is the user's own dismissal of what it stands
// for; every other end (a crash, a kill, a failed start) leaves that thing alone.
enum ExitCode {
    Dismissed = 0,       // the user closed the notifier
    CannotReachClient = 1,
    BadCommandLine = 2,
    QuitByClient = 3,
};

struct sCommandLine {
    QByteArray CustomData;
    QString Caption;
    QString DataWindow;
    QString PopupWindow;
    bool Flash = false;
};

// Upper-case hexadecimal, two digits a byte.
QByteArray BytesToHex(const QByteArray& bytes);
QStringList CommandLineArguments(const sCommandLine& line);
// Reads the arguments after the program path; false when one is missing, unknown or malformed.
bool ParseCommandLine(const QStringList& arguments, sCommandLine& line);

// The channel a notification program with that process id listens on.
QString NotifierWindowName(qint64 pid);

// Messages.
QByteArray StartedMessage(const QByteArray& custom, quint32 pid);
QByteArray ReportMessage(quint32 code, const QByteArray& custom);   // clicked, closed
QByteArray CaptionMessage(const QString& caption);
QByteArray CodeMessage(quint32 code);                               // flash, stop, quit
// The byte a screen request's notifier gets around each remote left-button press: 0 at the
// press, 1 once the press has had its moment.
QByteArray ScreenRequestStateMessage(quint8 state);

// Custom data of a stored personal message and of a chat window.
QByteArray MessageCustomData(qint32 id);
QByteArray ChatWindowCustomData(const QString& windowName);
// Custom data of a screen-sharing request: the kind and the viewer's name (W8).
QByteArray ScreenRequestCustomData(const QString& viewerName);

// The environment variable that carries the channel token.
constexpr const char* TokenVariable = "HALVENOR_CHANNEL_TOKEN";

}  // namespace notifier

#pragma once
#include <QString>

// What a click on a link does, decided from the link alone.
enum class LinkAction {
    Nothing,       // an empty link
    Internal,      // one of the program's own links, acted on inside the program
    OpenWeb,       // a web or FTP address, handed to the desktop's handler at once
    Confirm,       // anything else: the user confirms first, then the target is opened safely
};

struct sLinkDecision {
    LinkAction Action = LinkAction::Nothing;
    // What the desktop is asked to open: the web address, or for confirmed links the local path
    // (backslashes made slashes, "file:" addresses made paths) or the network path as an smb
    // address; other schemes stay as they are.
    QString Target;
};

// The program's own links start with one of these: a personal message to a user, a private chat,
// a channel, the board, a folder to show.
inline const QString kInternalLinkMessage = QStringLiteral("/message:");
inline const QString kInternalLinkPrivate = QStringLiteral("/private:");
inline const QString kInternalLinkChannel = QStringLiteral("/channel:");
inline const QString kInternalLinkBoard = QStringLiteral("/bboard:");
inline const QString kInternalLinkShowFile = QStringLiteral("/showfile:");

sLinkDecision DecideLinkFollowing(const QString& link);

// Whether the local file is a program, script or desktop launcher: those are never opened,
// only the folder holding them is shown.
bool IsProgramLikeFile(const QString& path);

// What opening a confirmed target hands to the desktop: a program-like local file gives its
// folder, everything else itself.
QString SafeDesktopTarget(const QString& target);

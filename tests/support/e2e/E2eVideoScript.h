#pragma once
// The video roles of the scripted media client (halvenor-e2e-media): a video call between two
// clients with the test cameras, and the desktop sent as video.
#include <QString>

#include <functional>

namespace e2e {

struct VideoRoleContext {
    QString partner;
    // Prints "<me>: <line>" for the test to read.
    std::function<void(const QString&)> say;
    // Opens the main user list's menu on the partner and chooses that item.
    std::function<void(int item, const char* what)> chooseFromUserMenu;
};

// Runs the role when it is one of the video roles; false for any other role.
//   video-call       calls the partner, checks his camera's frames arrive and move on, waits for
//                    them at 160 x 120, pauses its own video, waits until his stop, hangs up;
//   video-answer     answers, checks the caller's frames, goes full screen and back, chooses
//                    160 x 120 in the format dialog, waits until the caller's video stops,
//                    pauses its own and waits for the hang-up;
//   desktop-call     shows a coloured patch on its screen, calls and sends its desktop;
//   desktop-answer   answers, checks the caller's desktop (its size and the patch) and hangs up.
bool RunVideoRole(const QString& role, const VideoRoleContext& context);

}  // namespace e2e

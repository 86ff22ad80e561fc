#pragma once
// The desktop-sharing roles of the scripted media client (halvenor-e2e-media), each run on a
// virtual display of its own:
//
//   share <x> <y> <w> <h> <text> <shots>
//       shows a text box at that place of its screen, waits for the partner's request and its
//       notifier, opens the request window (as the notifier's click does) and lets the partner
//       watch with control; then waits until the partner clicked into the box and typed the text
//       ("clicked into the box", "typed into the box: <text>"), until the partner's clipboard text
//       arrived ("clipboard from the partner: <text>"), copies a text of its own, waits until the
//       partner holds Shift ("the partner holds Shift"), ends the sharing by raising the pressed
//       answer and checks that Shift is let go ("held keys released").
//   watch <sharer's display> <x> <y> <w> <h> <text> <shots>
//       asks to see the partner's screen from the user menu, accepts the information box about
//       remote control, turns the quality to its best and compares the picture with the sharer's
//       screen ("view differs by <mean> on average, <worst> in the worst block"), checks that the
//       toolbar stands in front of the picture and clicks its settings button with this display's
//       pointer ("the toolbar works under control"), clicks the middle of the box at x, y, w, h
//       of the sharer's screen and types the text, copies a text, waits for the partner's
//       ("clipboard from the partner: <text>"), holds Shift, waits for the end ("sharing
//       ended") and closes the viewer with the toolbar's close button ("closed with the
//       toolbar's close button").
//   share-password <password>
//       lets in whoever knows the password, to watch only; waits until the partner watches
//       ("the partner watches: control 0"), then until the partner's close removed the request
//       and its notifier ("the partner's close removed the request", "the request's notifier is
//       gone").
//   watch-password <wrong> <right> <shots>
//       asks to see the partner's screen, gives the wrong password ("wrong password refused"),
//       then the right one, waits for the first picture ("watching: control <0|1>") and closes
//       the viewer with its close button ("viewer closed").
//   share-cast
//       on a Wayland desktop: shows a full-screen pattern of four coloured quarters (a square in
//       the middle changes all the time), lets the partner watch once he asks ("the partner
//       watches through the desktop's screen cast", "restore token kept: <0|1>"), then waits
//       until the cast is taken away and the sharing ends ("sharing ended: <status>", "the cast
//       is closed").
//   watch-pattern
//       asks to see the partner's screen, waits until the four quarters' colours are in the
//       picture ("view <w>x<h> quarters <r,g,b> x4", "the pattern's colours arrived"), then for
//       the end ("sharing ended: <status>") and closes the viewer ("viewer closed").
// Screenshots go into the <shots> folder: the viewer window, the viewer's whole screen (with the
// settings open), the information box about control, the request window and the sharer's whole
// screen with the request's notifier.
#include <QString>
#include <QStringList>

#include <functional>

namespace e2escreen {

// Runs the role; false when the role is not one of these. say prints a line of the script;
// choose opens the user menu on the partner and chooses an item.
bool RunRole(const QString& role, const QStringList& extra, const QString& partner,
             const std::function<void(const QString&)>& say, const std::function<void(int, const char*)>& choose);

}  // namespace e2escreen

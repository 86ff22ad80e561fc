#pragma once

// Whether the user is typing: a window that would take the keyboard away (an invitation, the
// update offer) waits while he writes in the main window's chat input or in the personal-message
// composer.

// False while the main window is in front and its current chat input holds text (and without a
// chat window at all); true while another window is in front.
bool IsMainInputIdle();
// False while the personal-message composer is in front with text in it.
bool IsMessageInputIdle();

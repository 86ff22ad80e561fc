#pragma once

// Whether a chat window that OpenChatWindow opens anew greets the user with the window-opening
// sound (a window already open makes no sound either way).
enum class ChatWindowOpening { Silent, WithSound };

#pragma once

// The one address a user writes to for help: the box of a failed start names it, and so does the
// about box (as its link).
inline constexpr char kSupportMail[] = "support@halvenor.chat";

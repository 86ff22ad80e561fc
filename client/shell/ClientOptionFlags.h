#pragma once
#include <cstdint>
class hvLinks;

class TfChatClient;

// The client's option-flags word, sent at login and again (packet 241) whenever one of the two
// settings it carries changes. Both are carried inverted: a set bit means the feature is off.
constexpr int kClientOptionsPacket = 241;
constexpr uint16_t kOptionNoPicturesBit = 0x0200;
constexpr uint16_t kOptionNoStoredMessagesBit = 0x0800;

// The word with the setting of `bit` on (bit cleared) or off (bit set).
inline uint16_t WithOptionSetting(uint16_t flags, uint16_t bit, bool on)
{
    return on ? uint16_t(flags & ~bit) : uint16_t(flags | bit);
}
inline bool OptionSettingOn(uint16_t flags, uint16_t bit) { return (flags & bit) == 0; }

// Sends the word to the server.
void SendClientOptionFlags(hvLinks& c, uint16_t flags);

#pragma once

#include "plugin-sdk/halvenor_plugin.h"

#include <cstdint>

// The events the client queues for its plug-ins. Their numbers are the ones the plug-ins
// receive, so they are taken from the plug-in header that plug-in writers build against.
enum class PluginEvent : std::uint32_t {
    UserOnline = HV_EVENT_USER_ONLINE,          // a user came online, or took on a new identity
    UserOffline = HV_EVENT_USER_OFFLINE,        // a user went offline, or left an old identity
    ConnectionState = HV_EVENT_CONNECTION,      // 0 connection lost, 1 server hello, 2 user list
    ChannelMessage = HV_EVENT_CHANNEL_MESSAGE,
    TopicChanged = HV_EVENT_TOPIC,
    UserStateChanged = HV_EVENT_STATE,          // a user's presence state
    WindowSwitched = HV_EVENT_WINDOW,           // another chat window became current
    PrivateMessage = HV_EVENT_PRIVATE_MESSAGE,  // a private chat message or a personal message
    OwnChannelJoin = HV_EVENT_OWN_JOIN,
    ChannelWindowClosed = HV_EVENT_OWN_LEAVE,   // the own user left the channel
    UserJoinedChannel = HV_EVENT_JOIN,
    UserLeftChannel = HV_EVENT_LEAVE,
    PluginData = HV_EVENT_PLUGIN_DATA           // data another user's plug-in sent
};

/* The plug-in interface of the Halvenor chat client.
 *
 * A plug-in is a shared object named "<name>.hvplug" in the folder "Plugins/" beside the client
 * program. The client loads it by that exact file name (never from the data folder or the working
 * folder), looks up the functions below by name and calls them on its user-interface thread.
 * Every integer is little-endian and of the fixed width given here.
 *
 * Data blocks passed in either direction are byte buffers read front to back:
 *   W32 text  = uint32 count of UTF-16 code units, then the UTF-16LE text;
 *   A32 block = uint32 byte length, then the bytes;
 *   u32       = uint32; f64 = 8-byte IEEE double (a day count from 1899-12-30 for times).
 * A user record (HV_USER_RECORD) is W32 name, W32 address text, u32 sex (0 or 1; 2 and "N/A"
 * for a user who is not online).
 */
#ifndef HALVENOR_PLUGIN_H
#define HALVENOR_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The two callbacks the client hands a plug-in in PluginStart. The key is the one PluginStart
 * received; a call with any other key does nothing (a data request answers 0). */
typedef void (*hv_process_plugin_request_fn)(uint32_t key, uint32_t command, const uint8_t* data,
                                             uint32_t length);
/* Note the order: the output buffer comes before the input, the reverse of PluginGetData.
 * The result is the number of bytes copied, or the size the answer needs when output is null
 * or output_size is 0. */
typedef uint32_t (*hv_get_data_for_plugin_fn)(uint32_t key, uint32_t request, uint8_t* output,
                                              uint32_t output_size, const uint8_t* input,
                                              uint32_t input_length);

/* The exports, as function types. */
typedef int32_t (*hv_plugin_start_fn)(uint32_t key, hv_process_plugin_request_fn process_request,
                                      hv_get_data_for_plugin_fn get_data);
typedef void (*hv_plugin_stop_fn)(void);
typedef void (*hv_plugin_process_fn)(uint32_t event, const uint8_t* data, uint32_t length);
typedef uint32_t (*hv_plugin_get_data_fn)(uint32_t id, const uint8_t* input, uint32_t input_length,
                                          uint8_t* output, uint32_t output_size);
typedef int32_t (*hv_plugin_premoderation_fn)(uint32_t kind, uint16_t* buffer, uint32_t* length);
typedef void (*hv_plugin_show_fn)(void);

/* Exports a plug-in defines. PluginGetData is required; a missing one of the others is skipped.
 *   PluginStart         non-zero when the plug-in started.
 *   PluginStop          before the library is unloaded.
 *   PluginProcess       one queued client event (HV_EVENT_*).
 *   PluginGetData       HV_DATA_KIND (u32 kind, 0 or 2 are loaded) and HV_DATA_NAME (W32 name).
 *   PluginPremoderation rewrites an incoming text in place: buffer holds *length code units
 *                       (at most HV_PREMODERATION_UNITS); return 1 when it changed the text.
 *   PluginShowOptions, PluginShowAbout  the plug-in's own windows. */
int32_t PluginStart(uint32_t key, hv_process_plugin_request_fn process_request, hv_get_data_for_plugin_fn get_data);
void PluginStop(void);
void PluginProcess(uint32_t event, const uint8_t* data, uint32_t length);
uint32_t PluginGetData(uint32_t id, const uint8_t* input, uint32_t input_length, uint8_t* output, uint32_t output_size);
int32_t PluginPremoderation(uint32_t kind, uint16_t* buffer, uint32_t* length);
void PluginShowOptions(void);
void PluginShowAbout(void);

enum {
    HV_PREMODERATION_UNITS = 40000,
    HV_DATA_KIND = 2800,
    HV_DATA_NAME = 2810
};

/* Events (PluginProcess). */
enum {
    HV_EVENT_USER_ONLINE = 1,         /* user record */
    HV_EVENT_USER_OFFLINE = 2,        /* user record */
    HV_EVENT_CONNECTION = 3,          /* u32 0 lost, 1 server hello, 2 user list */
    HV_EVENT_CHANNEL_MESSAGE = 5,     /* user record, W32 channel, u32 kind, W32 text, A32 picture */
    HV_EVENT_TOPIC = 6,               /* user record, W32 channel, W32 topic */
    HV_EVENT_STATE = 8,               /* user record, W32 state text */
    HV_EVENT_WINDOW = 9,              /* W32 window name */
    HV_EVENT_PRIVATE_MESSAGE = 10,    /* user record, u32 kind, W32 text, A32 picture, i32 position */
    HV_EVENT_OWN_JOIN = 30,           /* W32 channel */
    HV_EVENT_OWN_LEAVE = 31,          /* W32 channel */
    HV_EVENT_JOIN = 32,               /* W32 channel, user record */
    HV_EVENT_LEAVE = 33,              /* W32 channel, user record */
    HV_EVENT_PLUGIN_DATA = 2021       /* user record of the sender, A32 data */
};

/* Premoderation kinds. */
enum {
    HV_PREMODERATE_CHANNEL_TEXT = 0,
    HV_PREMODERATE_CHANNEL_ACTION = 1,
    HV_PREMODERATE_TOPIC = 5,
    HV_PREMODERATE_PRIVATE_TEXT = 10,
    HV_PREMODERATE_PRIVATE_ACTION = 11,
    HV_PREMODERATE_PERSONAL_MESSAGE = 12,
    HV_PREMODERATE_BOARD = 20
};

/* Commands (hv_process_plugin_request_fn). */
enum {
    HV_COMMAND_CHANNEL_TEXT = 50,     /* W32 channel, u32 kind (0 text, 1 action), W32 text */
    HV_COMMAND_CHANNEL_PICTURE = 51,  /* W32 channel, u32 format (0 BMP, 1 JPEG, 2 PNG), A32 picture */
    HV_COMMAND_RESTRICTION = 52,      /* u32 object kind, W32 object, u32 type, W32 channel, f64 days, W32 reason, u32 anonymous */
    HV_COMMAND_STATE = 53,            /* W32 state, u32 no important, u32 no sounds, u32 no popups */
    HV_COMMAND_TOPIC = 61,            /* W32 channel, W32 topic */
    HV_COMMAND_GREETING = 62,         /* W32 channel, W32 greeting */
    HV_COMMAND_PRIVATE_TEXT = 63,     /* W32 user, u32 kind, W32 text */
    HV_COMMAND_PRIVATE_PICTURE = 64,  /* W32 user, u32 format, A32 picture */
    HV_COMMAND_CLOSE_PRIVATE = 65,    /* W32 user */
    HV_COMMAND_LEAVE_CHANNEL = 66,    /* W32 channel */
    HV_COMMAND_JOIN_CHANNEL = 67,     /* u32 flags, W32 channel */
    HV_COMMAND_PERSONAL_MESSAGE = 70, /* W32 user, u32 important, W32 text */
    HV_COMMAND_CLEAR_WINDOW = 80,     /* W32 window */
    HV_COMMAND_PROFILE = 81,          /* u32 female, W32 x5, u32 photo kind, A32 photo */
    HV_COMMAND_SYSTEM_LINE = 100,     /* u32 style, u32 no time, u32 no history, W32 text */
    HV_COMMAND_SEND_PLUGIN_DATA = 2020, /* W32 user, A32 data (at most 200000 bytes) */
    HV_COMMAND_STOP_ME = 2100         /* none */
};

/* Data requests (hv_get_data_for_plugin_fn): the input each takes and the answer it gives, in
 * field order. A request whose channel is not joined, or 17 without input, answers 0 bytes. */
enum {
    HV_REQUEST_SERVER_ADDRESS = 10,   /* answer: W32 the server address setting (host or IPv4, optionally ":" port) */
    HV_REQUEST_CONNECTION_STATE = 11, /* answer: u32 0 not connected, 1 connected but not logged in, 2 logged in */
    HV_REQUEST_OWN_USER = 12,         /* answer: user record of the own user (empty name, "N/A", 2 before the login) */
    HV_REQUEST_OWN_STATE = 13,        /* answer: W32 the own presence-state text */
    HV_REQUEST_CURRENT_WINDOW = 14,   /* answer: W32 the current chat window's name; empty for the system windows */
    HV_REQUEST_CHANNELS = 15,         /* answer: u32 n, then n times W32 channel name, W32 topic */
    HV_REQUEST_PRIVATE_CHATS = 16,    /* answer: u32 n, then n times W32 the other user's name, in tab order */
    HV_REQUEST_CHANNEL_MEMBERS = 17,  /* input W32 channel; answer: u32 n, then n user records in member order */
    HV_REQUEST_ONLINE_USERS = 18,     /* answer: u32 n, then n user records in list order */
    HV_REQUEST_RIGHT = 19,            /* input u32 query (HV_RIGHT_*), then W32 channel for HV_RIGHT_CHANNEL;
                                         answer: u32 1 when the own account has that right, else 0 */
    HV_REQUEST_USER_INFO = 20,        /* input W32 user; answer for an online user: W32 address text, u32 sex,
                                         W32 state text, u32 activity flags, u32 idle seconds, W32 activity text
                                         (u32 1, u32 0 and an empty text when the server reports no activity);
                                         no answer when the user is not online */
    HV_REQUEST_CHANNEL_INFO = 21,     /* input W32 channel; answer: W32 topic, W32 topic author, f64 topic time,
                                         W32 greeting, u32 picture level, u32 listed, u32 invitation only,
                                         u32 topic by moderators only */
    HV_REQUEST_OWN_PROFILE = 22,      /* answer: u32 female, W32 full name, W32 birthday, W32 contacts, W32 work,
                                         W32 notes, u32 photo type (0 no photo), A32 photo bytes */
    HV_REQUEST_INTERFACE = 2000,      /* answer: u32 1 */
    HV_REQUEST_VERSION = 2001,        /* answer: W32 the program's version text */
    HV_REQUEST_DATA_FOLDER = 2010     /* answer: W32 the plug-ins' data folder, ending with its separator */
};

/* Queries of HV_REQUEST_RIGHT: which right of the own account is asked about. */
enum {
    HV_RIGHT_MANAGE_RIGHTS = 0,
    HV_RIGHT_MANAGE_ACCOUNTS = 1,
    HV_RIGHT_MANAGE_ACTIVATION = 2,
    HV_RIGHT_MODERATE_BOARD = 3,
    HV_RIGHT_MODERATE_ALL_CHANNELS = 4,
    HV_RIGHT_CHANNEL = 5,             /* moderate the channel given after the query */
    HV_RIGHT_MANY_RECIPIENTS = 6,
    HV_RIGHT_HIDDEN_ADDRESS = 7,
    HV_RIGHT_NO_FLOOD_PROTECTION = 8,
    HV_RIGHT_SERVER_LOGS = 9,
    HV_RIGHT_FORCED_CHANNELS_AND_GROUPS = 10
};

#ifdef __cplusplus
}
#endif

#endif

/*
 * Builds the table that describes the client's settings: where a row's value is stored, how it is
 * reached, its default and correction, its control in the settings dialog and its lock number. The
 * table is made once, at the first call for it, and the lookups by name, lock and control return
 * pointers or references into it. ClientValue and SetClientValue reach a value through the row's
 * own functions, a user list option or the main settings record, tried in that order. The same
 * rows supply the captions of their controls to the language table, and the helpers at the end
 * take section, key and default from a row.
 */
#include "client/shell/SettingDescriptors.h"
#include "client/parts/Links.h"
#include "client/parts/UserListOptions.h"
#include "client/parts/MessageWindows.h"

#include <QAction>

#include "client/language/LanguageBindings.h"
#include "client/language/LanguagePart.h"
#include "client/protocol/Connection.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/ClientOptionFlags.h"
#include "client/foundation/wire/Md5Hex.h"
#include "platform/IniFile.h"
#include "client/parts/ChatSurface.h"

namespace {

using MainRecord = sMainSettingsRecord;
using K = OptionKind;

// The field accessors of a row: a switch is stored as 0 or 1, a number in the field's own type.
#define SETTING_SWITCH(field)                                   \
    .type = SettingType::Switch, .get = [](const MainRecord& s) { return int(s.field); }, \
    .set = [](MainRecord& s, int v) { s.field = v != 0; }
// The decltype lets one macro serve fields of different number types, while the table itself deals
// in int alone. The cast checks no range: a row that needs one brings a correct function, and a
// value that does not fit the field's type is not kept whole.
#define SETTING_NUMBER(field)                                   \
    .type = SettingType::Number, .get = [](const MainRecord& s) { return int(s.field); }, \
    .set = [](MainRecord& s, int v) { s.field = decltype(s.field)(v); }
// A text row points at the record's member and has no get or set. ClientValue and SetClientValue
// work in whole numbers, so they are not for rows of this kind.
#define SETTING_TEXT(field) .type = SettingType::Text, .text = &MainRecord::field

// The settings kept other than as one switch, number or text.
void ReadDesktopPassword(const TMemIniFile& ini, MainRecord& s)
{
    const QString digest = ini.ReadString(QStringLiteral("Desktop"), QStringLiteral("Password"), QString());
    // The file holds the digest as 32 hexadecimal digits and the record holds it as 16 bytes. A
    // text that fails the digit check, such as one cut short, gives an empty array and not half a
    // digest.
    s.DesktopPassword = IsHexDigits32(digest) ? HexToBin16(digest.toLatin1()) : QByteArray();
}

void WriteDesktopPassword(TMemIniFile& ini, const MainRecord& s)
{
    // Only a digest of exactly 16 bytes is written as digits. With any other length the key is
    // written with an empty text, so that a digest removed from the record does not live on in the
    // file and come back at the next load.
    ini.WriteString(QStringLiteral("Desktop"), QStringLiteral("Password"),
                    s.DesktopPassword.size() == 16 ? QString::fromLatin1(BinToHex16(s.DesktopPassword)) : QString());
}

void ReadColorRange(const TMemIniFile& ini, MainRecord& s)
{
    // The record keeps this value as bytes and the file as hexadecimal text. WriteColorRange is
    // the other direction, and the two have to agree on section and key, since neither takes them
    // from the row.
    s.ColorRange = HexTextToGuidBytes(ini.ReadString(QStringLiteral("VideoStream"), QStringLiteral("ColorRange"), QString()));
}

void WriteColorRange(TMemIniFile& ini, const MainRecord& s)
{
    ini.WriteString(QStringLiteral("VideoStream"), QStringLiteral("ColorRange"), GuidBytesToHexText(s.ColorRange));
}

void ReadAspectRatio(const TMemIniFile& ini, MainRecord& s)
{
    s.RemoteUsersAspectRatio = ini.ReadFloat(QStringLiteral("VideoCalls"), QStringLiteral("RemoteUsersAspectRatio"), 4.0 / 3.0);
    // The test asks whether the value is inside the range and negates the answer, so that a NaN is
    // caught too: each comparison with it is false. Written as "below 0.5 or above 3.0" it would
    // let a NaN through. The ends 0.5 and 3.0 are kept, while 3.5 becomes 4.0 / 3.0, about 1.33.
    if (!(s.RemoteUsersAspectRatio >= 0.5 && s.RemoteUsersAspectRatio <= 3.0))
        s.RemoteUsersAspectRatio = 4.0 / 3.0;
}

void WriteAspectRatio(TMemIniFile& ini, const MainRecord& s)
{
    ini.WriteFloat(QStringLiteral("VideoCalls"), QStringLiteral("RemoteUsersAspectRatio"), s.RemoteUsersAspectRatio);
}

// The apply-now steps of settings the server imposes.
void NowUpdateChannelNotifiers(hvLinks& c) { c.chatSurface().UpdateChannelNotifiers(); }
// These steps are handed the parts of the client and no value, so the new setting has to be stored
// before the step runs.
void NowUpdateTrayUnreadState(hvLinks& c) { c.chatSurface().UpdateTrayUnreadState(); }
void NowUpdateMessageNotifiers(hvLinks& c) { c.messageWindows().UpdateMessageNotifiers(); }
void NowReloadLanguage(hvLinks& c) { c.languagePart().LoadLanguage(); }

// The two boxes of the client's option-flags word read and write the word and the record both.
uint16_t Flags(const hvLinks& c) { return uint16_t(c.connection().OptionFlags()); }


// The rows use designated initializers. A member that a row does not name keeps the initial value
// its type gives it, and the named ones must stand in the order in which the type declares them,
// or the row does not compile. The order of the rows counts as well, because the lookups return
// the first row that matches.
QList<sSettingDescriptor> MakeSettingDescriptors()
{
    // A record as it is constructed. The sounds rows take their default values from it, so that
    // those ten values are not kept a second time in the table.
    const sMainSettingsRecord defaults;
    QList<sSettingDescriptor> r;
    // [Main]
    r << sSettingDescriptor{.section = "Main", .key = "FirstStart", .name = SettingName::FirstStart,
                            SETTING_SWITCH(FirstStart), .defaultValue = 1, .io = SettingIo::ReadOnly};
    r << sSettingDescriptor{.section = "Main", .key = "TipOfDay", SETTING_SWITCH(TipOfDay), .defaultValue = 1,
                            .io = SettingIo::ReadOnly};
    r << sSettingDescriptor{.section = "Main", .key = "Registry", SETTING_SWITCH(Registry), .defaultValue = 1,
                            .io = SettingIo::ReadOnly};
    // The lock covers more than the row's own control: alsoLocked names the other controls or menu
    // items that go with it, separated by spaces where there are several, as in the row of the
    // user list's item size.
    r << sSettingDescriptor{.section = "Main", .key = "AutoLoad", SETTING_SWITCH(AutoLoad), .defaultValue = 1,
                            .page = pgGeneral, .kind = K::Check, .control = "cbAutoLoad", .dialogDefault = false,
                            .caption = {"Options", 15}, .lockId = 10000, .alsoLocked = "miTrayAutoLoadWithWindows",
                            .lockedOutInPortableMode = true};
    // A missing key reads as the text ":null" and not as an empty text, so a key that is there but
    // empty can be told from one that is not there.
    r << sSettingDescriptor{.section = "Main", .key = "Language", SETTING_TEXT(Language), .textDefault = ":null"};
    // The dialog's box and the server's value mean all sounds off.
    r << sSettingDescriptor{.section = "Main", .key = "Sounds", SETTING_SWITCH(Sounds), .defaultValue = 1,
                            .inverted = true, .page = pgSounds, .kind = K::Check, .control = "cbSoundsD",
                            .ownStep = true, .lockId = 10250, .alsoLocked = "N14"};
    r << sSettingDescriptor{.section = "Main", .key = "Smilies", SETTING_SWITCH(Smilies), .defaultValue = 1,
                            .page = pgChannelsView, .kind = K::Check, .control = "cbShowSmiles",
                            .caption = {"Options", 16}, .lockId = 10050};
    // The value lives in two places, a bit of the connection's option word and a field of the
    // record. The read asks the word alone. The write sets the word first, so that whoever listens
    // to the store already finds it changed when Set tells of the new value. When the record holds
    // that value already, Set tells nobody, but the word is still written.
    r << sSettingDescriptor{.section = "Main", .key = "Pictures", SETTING_SWITCH(Pictures), .defaultValue = 1,
                            .clientGet = [](const hvLinks& c) {
                                return int(OptionSettingOn(Flags(c), kOptionNoPicturesBit));
                            },
                            .clientSet = [](hvLinks& c, int v) {
                                // The bit is named for the absence of pictures, yet the helper is
                                // given the setting's own sense, the same v != 0 that goes to the
                                // record in the next step. Turning it round here would make word
                                // and record disagree.
                                c.connection().SetOptionFlags(WithOptionSetting(Flags(c), kOptionNoPicturesBit, v != 0));
                                c.mainSettings().Store().Set(&sMainSettingsRecord::Pictures, v != 0);
                            },
                            .page = pgChannelsView, .kind = K::Check, .control = "cbShowPictures", .ownStep = true,
                            .lockId = 10060, .enforced = EnforcedRule::Pictures};
    // Kept in the option word and in the record like Pictures, with a bit of its own and the same
    // order of steps. The row gives no lock number, so SettingByLockId does not lead to it.
    r << sSettingDescriptor{.section = "Main", .key = "PublicChannelsStoredMessages",
                            SETTING_SWITCH(PublicChannelsStoredMessages), .defaultValue = 1,
                            .clientGet = [](const hvLinks& c) {
                                return int(OptionSettingOn(Flags(c), kOptionNoStoredMessagesBit));
                            },
                            .clientSet = [](hvLinks& c, int v) {
                                c.connection().SetOptionFlags(WithOptionSetting(Flags(c), kOptionNoStoredMessagesBit, v != 0));
                                c.mainSettings().Store().Set(&sMainSettingsRecord::PublicChannelsStoredMessages, v != 0);
                            },
                            .page = pgChannelsView, .kind = K::Check, .control = "cbPublicChannelsPreviousMessages",
                            .ownStep = true};
    // The folder is chosen by a button of its own; the lock disables the button.
    r << sSettingDescriptor{.section = "Main", .key = "ReceivedFilesDirectory", SETTING_TEXT(ReceivedFilesDirectory),
                            .lockId = 10260, .alsoLocked = "btChangeDir", .enforced = EnforcedRule::Folder};
    // The caption is a section and a number of the language's texts. The function
    // settingCaptionBindings pairs it with the control named in the same row, so a renamed control
    // has to be renamed here too, or its caption is bound to a name that no longer exists.
    r << sSettingDescriptor{.section = "Main", .key = "ReceiveFilesImmediately", SETTING_SWITCH(ReceiveFilesImmediately),
                            .page = pgFileTransfer, .kind = K::Check, .control = "cbReceiveFilesImmediately",
                            .caption = {"Options", 5}, .lockId = 10280, .alsoLocked = "miReceiveFilesImmediately"};
    r << sSettingDescriptor{.section = "Main", .key = "SendFilesLogging", SETTING_SWITCH(SendFilesLogging),
                            .page = pgFileTransfer, .kind = K::Check, .control = "cbSendFilesLogging",
                            .caption = {"Options", 65}, .lockId = 10281};
    r << sSettingDescriptor{.section = "Main", .key = "DivideFilesFromDifferentUsers",
                            SETTING_SWITCH(DivideFilesFromDifferentUsers), .defaultValue = 1, .page = pgFileTransfer,
                            .kind = K::Check, .control = "cbDivideFilesFromDifferentUsers", .caption = {"Options", 66},
                            .lockId = 10270};
    r << sSettingDescriptor{.section = "Main", .key = "AutoReplaceFiles", SETTING_SWITCH(AutoReplaceFiles),
                            .defaultValue = 1, .page = pgFileTransfer, .kind = K::Check, .control = "cbAutoReplaceFiles",
                            .caption = {"Options", 78}, .lockId = 10271, .alsoLocked = "miAutoReplaceFiles"};
    // The default skin is not known when the table is built, since the table is made once and
    // without an environment. The row therefore keeps a function, to be asked with the environment
    // that the load is given.
    r << sSettingDescriptor{.section = "Main", .key = "CurrentSkin", SETTING_TEXT(CurrentSkin),
                            .environmentTextDefault = [](const MainSettingsEnvironment& env) { return env.DefaultSkinName; }};
    // The scale combo box is filled and stored by steps of its own (it rebuilds the skin list).
    r << sSettingDescriptor{.section = "Main", .key = "SkinScale", SETTING_NUMBER(SkinScale),
                            .page = pgMainWindowView, .kind = K::Combo, .control = "cbSkinScale", .ownStep = true,
                            .defaultWhenDisabled = true};
    // The default depends on the scale: 2 above 1.5 and 1 otherwise, so exactly 1.5 still gives 1.
    // The correction keeps the low byte and then turns what is above 2 into 0: 257 becomes 1, 7
    // becomes 0, and -1 becomes 255 and then 0. What is left, 0 to 2, matches the three radios in
    // the order control, control2, control3.
    r << sSettingDescriptor{.section = "Main", .key = "UserListItemSize", SETTING_NUMBER(UserListItemSize),
                            .scaledDefault = [](double scale) { return scale > 1.5 ? 2 : 1; },
                            .correct = [](int v) { v &= 0xFF; return v > 2 ? 0 : v; },
                            .page = pgMainWindowView, .kind = K::Radio3, .control = "rbUserList16",
                            .control2 = "rbUserList24", .control3 = "rbUserList32", .ownStep = true, .lockId = 10046,
                            .alsoLocked = "miUserListItemSize24 miUserListItemSize32", .userListsFollow = true};
    r << sSettingDescriptor{.section = "Main", .key = "AllMessagesImportant", SETTING_SWITCH(AllMessagesImportant),
                            .page = pgMainWindowView, .kind = K::Check, .control = "cbAllMessagesImportant",
                            .caption = {"Options", 79}, .lockId = 10043};
    r << sSettingDescriptor{.section = "Main", .key = "DisableMessages", SETTING_SWITCH(DisableMessages),
                            .io = SettingIo::ReadOnly};
    // [TrayIcons]
    r << sSettingDescriptor{.section = "TrayIcons", .key = "1", SETTING_NUMBER(TrayIcon1), .page = pgTaskbar,
                            .kind = K::Track, .control = "tbTrayIcon1"};
    r << sSettingDescriptor{.section = "TrayIcons", .key = "2", SETTING_NUMBER(TrayIcon2), .page = pgTaskbar,
                            .kind = K::Track, .control = "tbTrayIcon2"};
    r << sSettingDescriptor{.section = "TrayIcons", .key = "3", SETTING_NUMBER(TrayIcon3), .page = pgTaskbar,
                            .kind = K::Track, .control = "tbTrayIcon3"};
    // The blink switch shares its section with the icon numbers, so its key carries the icon's
    // number in front, and it is a setting apart: changing the icon on the track bar leaves it as
    // it is.
    r << sSettingDescriptor{.section = "TrayIcons", .key = "3_blink", SETTING_SWITCH(TrayIcon3Blink), .page = pgTaskbar,
                            .kind = K::Toggle, .control = "sbTrayIcon3_blink"};
    r << sSettingDescriptor{.section = "TrayIcons", .key = "4", SETTING_NUMBER(TrayIcon4), .page = pgTaskbar,
                            .kind = K::Track, .control = "tbTrayIcon4"};
    r << sSettingDescriptor{.section = "TrayIcons", .key = "4_blink", SETTING_SWITCH(TrayIcon4Blink), .page = pgTaskbar,
                            .kind = K::Toggle, .control = "sbTrayIcon4_blink"};
    // [Taskbar], [Tray]
    r << sSettingDescriptor{.section = "Taskbar", .key = "MessageNotificationCount", SETTING_NUMBER(MessageNotificationCount),
                            .defaultValue = 5, .page = pgTaskbar, .kind = K::Spin,
                            .control = "seTaskbarMessageNotificationCount", .lockId = 10520,
                            .applyNow = NowUpdateMessageNotifiers};
    // Both rows of this section run the same apply-now step, which brings the notifiers up to date
    // as a whole; the two tray rows below share another one.
    r << sSettingDescriptor{.section = "Taskbar", .key = "PrivateChannelNotification",
                            SETTING_SWITCH(TaskbarPrivateChannelNotification), .defaultValue = 1, .page = pgTaskbar,
                            .kind = K::Check, .control = "cbTaskbarPrivateChannelNotification",
                            .caption = {"Options", 116}, .lockId = 10500, .applyNow = NowUpdateChannelNotifiers};
    r << sSettingDescriptor{.section = "Taskbar", .key = "PublicChannelNotification",
                            SETTING_SWITCH(TaskbarPublicChannelNotification), .page = pgTaskbar, .kind = K::Check,
                            .control = "cbTaskbarPublicChannelNotification", .caption = {"Options", 117},
                            .lockId = 10510, .applyNow = NowUpdateChannelNotifiers};
    // The [Tray] rows repeat the keys and the caption numbers of the [Taskbar] rows. Only the
    // section tells the settings apart, so a key by itself does not identify one; SettingPath
    // gives section and key together.
    r << sSettingDescriptor{.section = "Tray", .key = "PrivateChannelNotification",
                            SETTING_SWITCH(TrayPrivateChannelNotification), .defaultValue = 1, .page = pgTaskbar,
                            .kind = K::Check, .control = "cbTrayPrivateChannelNotification",
                            .caption = {"Options", 116}, .lockId = 10530, .applyNow = NowUpdateTrayUnreadState};
    r << sSettingDescriptor{.section = "Tray", .key = "PublicChannelNotification",
                            SETTING_SWITCH(TrayPublicChannelNotification), .defaultValue = 1, .page = pgTaskbar,
                            .kind = K::Check, .control = "cbTrayPublicChannelNotification",
                            .caption = {"Options", 117}, .lockId = 10540, .applyNow = NowUpdateTrayUnreadState};
    r << sSettingDescriptor{.section = "Tray", .key = "SwitchChannels", SETTING_SWITCH(SwitchChannels),
                            .defaultValue = 1, .page = pgTaskbar, .kind = K::Check, .control = "cbTraySwitchChannels",
                            .caption = {"Options", 120}, .lockId = 10550};
    // [TrayPopupMessages]
    r << sSettingDescriptor{.section = "TrayPopupMessages", .key = "Enabled", SETTING_SWITCH(TrayPopupMessagesEnabled),
                            .defaultValue = 1, .page = pgChannelsView, .kind = K::Check,
                            .control = "cbTrayPopupMessagesEnabled", .caption = {"Options", 2}, .lockId = 10110,
                            .alsoLocked = "N7"};
    r << sSettingDescriptor{.section = "TrayPopupMessages", .key = "Animation", SETTING_SWITCH(TrayPopupMessagesAnimation),
                            .defaultValue = 1, .page = pgChannelsView, .kind = K::Check,
                            .control = "cbTrayPopupMessagesAnimation", .caption = {"Options", 21}, .lockId = 10120};
    // Brought to the nearest end of the range, 1 to 999 with both ends allowed: 0 becomes 1 and
    // 5000 becomes 999. Other rows of the table go back to their default instead, so the two kinds
    // of correction should not be taken for each other.
    r << sSettingDescriptor{.section = "TrayPopupMessages", .key = "Time", SETTING_NUMBER(TrayPopupMessagesTime),
                            .defaultValue = 6, .correct = [](int v) { return qBound(1, v, 999); },
                            .page = pgChannelsView, .kind = K::Spin, .control = "seTrayPopupMessagesTTL",
                            .lockId = 10130};
    // [History]
    r << sSettingDescriptor{.section = "History", .key = "Users", SETTING_SWITCH(HistoryUsers), .defaultValue = 1,
                            .page = pgHistory, .kind = K::Check, .control = "cbUsersHistory",
                            .caption = {"Options", 36}, .lockId = 10140};
    r << sSettingDescriptor{.section = "History", .key = "Channels", SETTING_SWITCH(HistoryChannels), .defaultValue = 1,
                            .page = pgHistory, .kind = K::Check, .control = "cbChannelsHistory",
                            .caption = {"Options", 37}, .lockId = 10150};
    r << sSettingDescriptor{.section = "History", .key = "Events", SETTING_SWITCH(HistoryEvents), .defaultValue = 1,
                            .page = pgHistory, .kind = K::Check, .control = "cbEventsHistory",
                            .caption = {"Options", 38}, .lockId = 10160};
    r << sSettingDescriptor{.section = "History", .key = "Images", SETTING_SWITCH(HistoryImages), .defaultValue = 1,
                            .page = pgHistory, .kind = K::Check, .control = "cbImagesHistory",
                            .caption = {"Options", 54}, .lockId = 10170};
    r << sSettingDescriptor{.section = "History", .key = "MessagesForMultipleRecipients",
                            SETTING_SWITCH(HistoryMessagesForMultipleRecipients), .page = pgHistory, .kind = K::Check,
                            .control = "cbMessagesForMultipleRecipientsHistory", .caption = {"Options", 55},
                            .lockId = 10180};
    r << sSettingDescriptor{.section = "History", .key = "LimitUsersText", SETTING_NUMBER(LimitUsersText),
                            .defaultValue = 500, .page = pgHistory, .kind = K::Spin, .control = "seLimitUsersText",
                            .lockId = 10190};
    r << sSettingDescriptor{.section = "History", .key = "LimitUsersImages", SETTING_NUMBER(LimitUsersImages),
                            .defaultValue = 300, .page = pgHistory, .kind = K::Spin, .control = "seLimitUsersImages",
                            .lockId = 10200};
    r << sSettingDescriptor{.section = "History", .key = "LimitChannelsText", SETTING_NUMBER(LimitChannelsText),
                            .defaultValue = 500, .page = pgHistory, .kind = K::Spin, .control = "seLimitChannelsText",
                            .lockId = 10210};
    r << sSettingDescriptor{.section = "History", .key = "LimitChannelsImages", SETTING_NUMBER(LimitChannelsImages),
                            .defaultValue = 200, .page = pgHistory, .kind = K::Spin, .control = "seLimitChannelsImages",
                            .lockId = 10220};
    // [Spellcheck], [Hotkeys], [Controls]: the spell check and the hotkey are stored by Apply's
    // own steps (the language is reloaded, the send command's shortcut follows).
    r << sSettingDescriptor{.section = "Spellcheck", .key = "Enabled", SETTING_SWITCH(SpellcheckEnabled),
                            .defaultValue = 1, .page = pgMainWindowView, .kind = K::Check,
                            .control = "cbSpellcheckEnabled", .ownStep = true, .caption = {"Options", 82},
                            .lockId = 10044, .applyNow = NowReloadLanguage};
    // In a pair of radios, control is the one checked for 1 and control2 the one checked for 0.
    // Here a stored 1 checks rbCtrlEnter and a stored 0 checks rbEnter, so exchanging the two
    // names would reverse what the user chose.
    r << sSettingDescriptor{.section = "Hotkeys", .key = "Ctrl_Enter", SETTING_SWITCH(Ctrl_Enter), .page = pgControls,
                            .kind = K::Radio2, .control = "rbCtrlEnter", .control2 = "rbEnter", .ownStep = true,
                            .lockId = 10230};
    // Each radio of the pair has a caption of its own: caption goes with control, the private
    // radio for 1, and caption2 with control2, the message radio for 0. If the controls change
    // places, the captions have to move with them.
    r << sSettingDescriptor{.section = "Controls", .key = "DefaultPrivate", SETTING_SWITCH(DefaultPrivate),
                            .page = pgControls, .kind = K::Radio2, .control = "rbUserListDefaultPrivate",
                            .control2 = "rbUserListDefaultMessage", .caption = {"UserList", 5},
                            .caption2 = {"UserList", 3}, .lockId = 10240};
    // [Sounds]: the ten event switches in their fixed order, one row of the sounds list each.
#define SOUND_ROW(i)                                                                                          \
    sSettingDescriptor{.section = "Sounds", .key = kSoundEventKeys[i], SETTING_SWITCH(SoundEvents[i]),        \
                       .defaultValue = defaults.SoundEvents[i], .page = pgSounds, .kind = K::SoundRow,        \
                       .control = "cbSounds", .param = i, .defaultWhenDisabled = true}
    // The ten rows share the control cbSounds and differ in param, which is why SettingByControl
    // asks for both. The index must be a constant: it ends up inside lambdas that capture nothing,
    // so a loop over a variable would not compile. Key, field, default and param all come from the
    // one index, which keeps them in step.
    r << SOUND_ROW(0) << SOUND_ROW(1) << SOUND_ROW(2) << SOUND_ROW(3) << SOUND_ROW(4) << SOUND_ROW(5) << SOUND_ROW(6)
      << SOUND_ROW(7) << SOUND_ROW(8) << SOUND_ROW(9);
#undef SOUND_ROW
    // Lies in the same section but is not one of the ten events: it has a field of its own in the
    // record, and no row in the sounds list leads to it.
    r << sSettingDescriptor{.section = "Sounds", .key = "ActivationRequest", SETTING_SWITCH(SoundActivationRequest)};
    // [ChatWindow]
    r << sSettingDescriptor{.section = "ChatWindow", .key = "1", SETTING_SWITCH(ChatWindow1), .defaultValue = 1};
    r << sSettingDescriptor{.section = "ChatWindow", .key = "2", SETTING_SWITCH(ChatWindow2), .defaultValue = 1};
    r << sSettingDescriptor{.section = "ChatWindow", .key = "3", SETTING_SWITCH(ChatWindow3), .page = pgChannelsView,
                            .kind = K::Check, .control = "cbFormOt2", .caption = {"General", 3}, .lockId = 10100};
    r << sSettingDescriptor{.section = "ChatWindow", .key = "5", SETTING_SWITCH(ChatWindow5)};
    r << sSettingDescriptor{.section = "ChatWindow", .key = "6", SETTING_SWITCH(ChatWindow6)};
    // The SM keys count from 1 and their controls from 0, with the same gap in both: SM1 goes with
    // cbSystemMesVisible0, SM2 with 1 and SM4 with 3. No row has the key SM3.
    r << sSettingDescriptor{.section = "ChatWindow", .key = "SM1", SETTING_SWITCH(SM1), .defaultValue = 1,
                            .page = pgChannelsView, .kind = K::Check, .control = "cbSystemMesVisible0",
                            .caption = {"Options", 3}, .lockId = 10070};
    r << sSettingDescriptor{.section = "ChatWindow", .key = "SM2", SETTING_SWITCH(SM2), .defaultValue = 1,
                            .page = pgChannelsView, .kind = K::Check, .control = "cbSystemMesVisible1",
                            .caption = {"Options", 4}, .lockId = 10080};
    r << sSettingDescriptor{.section = "ChatWindow", .key = "SM4", SETTING_SWITCH(SM4), .defaultValue = 1,
                            .page = pgChannelsView, .kind = K::Check, .control = "cbSystemMesVisible3",
                            .caption = {"Options", 6}, .lockId = 10090};
    r << sSettingDescriptor{.section = "ChatWindow", .key = "ShowVideoClips", SETTING_SWITCH(ShowVideoClips),
                            .defaultValue = 1, .page = pgChannelsView, .kind = K::Check,
                            .control = "cbShowVideoInChannels", .caption = {"Options", 110}};
    // The default size grows with the scale, and int cuts off a fraction: a scale of 1.0 gives 640
    // and 1.25 gives 800. The height starts from 360 and gives 450 at 1.25, so the two defaults
    // keep the shape of 16 to 9. Only the defaults are tied like this; the two stored values are
    // independent of each other.
    r << sSettingDescriptor{.section = "ChatWindow", .key = "VideoClipsWidth", SETTING_NUMBER(VideoClipsWidth),
                            .scaledDefault = [](double scale) { return int(640 * scale); }, .page = pgChannelsView,
                            .kind = K::Spin, .control = "seVideoInChannelsWidth"};
    r << sSettingDescriptor{.section = "ChatWindow", .key = "VideoClipsHeight", SETTING_NUMBER(VideoClipsHeight),
                            .scaledDefault = [](double scale) { return int(360 * scale); }, .page = pgChannelsView,
                            .kind = K::Spin, .control = "seVideoInChannelsHeight"};
    // [SendMessage]
    r << sSettingDescriptor{.section = "SendMessage", .key = "ShowOfflineUsers", SETTING_SWITCH(ShowOfflineUsers),
                            .defaultValue = 1};
    r << sSettingDescriptor{.section = "SendMessage", .key = "SortByGroups", SETTING_SWITCH(SortByGroups)};
    // [Desktop]
    r << sSettingDescriptor{.section = "Desktop", .key = "AccessMode", SETTING_NUMBER(DesktopAccessMode),
                            .defaultValue = 1, .page = pgScreenStream, .kind = K::Combo,
                            .control = "cbDesktopAccessMode", .defaultWhenDisabled = true};
    // Stored as a number although a radio pair shows it. The radio named first is the one for 1,
    // hence the name ending in 1 before the one ending in 0, and caption 134 before 133.
    r << sSettingDescriptor{.section = "Desktop", .key = "PasswordAccessMode", SETTING_NUMBER(DesktopPasswordAccessMode),
                            .page = pgScreenStream, .kind = K::Radio2, .control = "rbDesktopPasswordAccessMode1",
                            .control2 = "rbDesktopPasswordAccessMode0", .defaultWhenDisabled = true,
                            .caption = {"Options", 134}, .caption2 = {"Options", 133}};
    // The record holds bytes and the file holds digits, which none of the three plain forms
    // covers, so the row brings its own pair of functions in place of get and set or a text
    // member.
    r << sSettingDescriptor{.section = "Desktop", .key = "Password", .type = SettingType::Own,
                            .readOwn = ReadDesktopPassword, .writeOwn = WriteDesktopPassword};
    r << sSettingDescriptor{.section = "Desktop", .key = "CastRestoreToken", SETTING_TEXT(DesktopCastRestoreToken)};
    r << sSettingDescriptor{.section = "Desktop", .key = "ControlRestoreToken", SETTING_TEXT(DesktopControlRestoreToken)};
    // [AudioStream]: the frequency and sample size are fixed; the file keeps them for older copies.
    r << sSettingDescriptor{.section = "AudioStream", .key = "DeviceIn", SETTING_NUMBER(DeviceIn)};
    // The output device is kept as text and the input device as a number. The two audio devices of
    // [VideoConference] are split in the same way, so a value cannot be carried over from input to
    // output.
    r << sSettingDescriptor{.section = "AudioStream", .key = "DeviceOut", SETTING_TEXT(DeviceOut)};
    r << sSettingDescriptor{.section = "AudioStream", .key = "Frequency", SETTING_NUMBER(Frequency),
                            .defaultValue = 32000, .io = SettingIo::WriteOnly};
    r << sSettingDescriptor{.section = "AudioStream", .key = "Bits", SETTING_NUMBER(Bits), .defaultValue = 16,
                            .io = SettingIo::WriteOnly};
    // The bounds 0 to 5 go with the rule for an imposed value and not with the stored number,
    // which is on another scale, as its default of 150 shows.
    r << sSettingDescriptor{.section = "AudioStream", .key = "Delay", SETTING_NUMBER(Delay), .defaultValue = 150,
                            .lockId = 10310, .alsoLocked = "tbDelay", .enforced = EnforcedRule::AudioDelay,
                            .enforcedMin = 0, .enforcedMax = 5};
    // A value outside 0 to 3 goes back to the default and not to the nearest end: -1 and 4 both
    // become 1. The bounds for an imposed value repeat the same range, so a new level has to be
    // added in both places.
    r << sSettingDescriptor{.section = "AudioStream", .key = "Compression", SETTING_NUMBER(Compression),
                            .defaultValue = 1, .correct = [](int v) { return v < 0 || v > 3 ? 1 : v; },
                            .lockId = 10300, .alsoLocked = "cbCompression", .enforced = EnforcedRule::InRange,
                            .enforcedMin = 0, .enforcedMax = 3};
    // [AudioPreprocess]
    r << sSettingDescriptor{.section = "AudioPreprocess", .key = "Enabled", SETTING_SWITCH(AudioPreprocessEnabled),
                            .defaultValue = 1, .lockId = 10301, .alsoLocked = "cbPreprocess"};
    r << sSettingDescriptor{.section = "AudioPreprocess", .key = "EchoCancellation", SETTING_SWITCH(EchoCancellation),
                            .defaultValue = 1};
    r << sSettingDescriptor{.section = "AudioPreprocess", .key = "Denoise", SETTING_SWITCH(Denoise), .defaultValue = 1};
    r << sSettingDescriptor{.section = "AudioPreprocess", .key = "AGC", SETTING_SWITCH(AGC), .defaultValue = 1};
    r << sSettingDescriptor{.section = "AudioPreprocess", .key = "VAD", SETTING_SWITCH(VAD), .defaultValue = 1};
    r << sSettingDescriptor{.section = "AudioPreprocess", .key = "Dereverb", SETTING_SWITCH(Dereverb), .defaultValue = 1};
    // [VideoStream]
    r << sSettingDescriptor{.section = "VideoStream", .key = "Enabled", SETTING_SWITCH(VideoStreamEnabled),
                            .defaultValue = 1};
    r << sSettingDescriptor{.section = "VideoStream", .key = "Device", SETTING_TEXT(VideoStreamDevice)};
    r << sSettingDescriptor{.section = "VideoStream", .key = "ColorRange", .type = SettingType::Own,
                            .readOwn = ReadColorRange, .writeOwn = WriteColorRange};
    // The server imposes the resolution as one text, width and height: its lock is the width's.
    r << sSettingDescriptor{.section = "VideoStream", .key = "Width", SETTING_NUMBER(VideoWidth), .defaultValue = 320,
                            .lockId = 10320, .alsoLocked = "cbResolution", .enforced = EnforcedRule::Resolution};
    r << sSettingDescriptor{.section = "VideoStream", .key = "Height", SETTING_NUMBER(VideoHeight), .defaultValue = 240};
    // The two ends are treated differently: a value below 10 is raised to 10, while one above 80
    // goes back to the default. So 5 gives 10, 80 stays 80 and 81 gives 40.
    r << sSettingDescriptor{.section = "VideoStream", .key = "Quality", SETTING_NUMBER(Quality), .defaultValue = 40,
                            .correct = [](int v) { return v < 10 ? 10 : (v > 80 ? 40 : v); }, .lockId = 10340,
                            .alsoLocked = "tbQuality seQuality", .enforced = EnforcedRule::Quality};
    r << sSettingDescriptor{.section = "VideoStream", .key = "FPSIndx", SETTING_NUMBER(FPSIndx), .lockId = 10330,
                            .alsoLocked = "cbFPS", .enforced = EnforcedRule::FrameRate};
    // [VideoCalls]
    r << sSettingDescriptor{.section = "VideoCalls", .key = "RemoteUsersStatistics", SETTING_SWITCH(RemoteUsersStatistics)};
    r << sSettingDescriptor{.section = "VideoCalls", .key = "RemoteUsersVolume", SETTING_SWITCH(RemoteUsersVolume)};
    r << sSettingDescriptor{.section = "VideoCalls", .key = "RequestOnTop", SETTING_SWITCH(RequestOnTop),
                            .page = pgVideoCallsMain, .kind = K::Check, .control = "cbVideoCallsRequestOnTop",
                            .caption = {"Options", 138}, .lockId = 10345};
    r << sSettingDescriptor{.section = "VideoCalls", .key = "DefaultAudioOnly", SETTING_SWITCH(DefaultAudioOnly),
                            .page = pgVideoCallsMain, .kind = K::Check, .control = "cbVideoCallsDefaultAudioOnly",
                            .caption = {"Options", 139}, .lockId = 10346};
    // The ratio has a fraction, which the int that get and set pass would lose: 1.33 would come
    // back as 1. It therefore goes through functions of its own, and the default and the range are
    // kept in ReadAspectRatio and not in this row.
    r << sSettingDescriptor{.section = "VideoCalls", .key = "RemoteUsersAspectRatio", .type = SettingType::Own,
                            .readOwn = ReadAspectRatio, .writeOwn = WriteAspectRatio};
    // [VideoConference]
    r << sSettingDescriptor{.section = "VideoConference", .key = "VideoDevice", SETTING_TEXT(ConferenceVideoDevice)};
    r << sSettingDescriptor{.section = "VideoConference", .key = "AudioCaptureDevice",
                            SETTING_NUMBER(ConferenceAudioCaptureDevice)};
    r << sSettingDescriptor{.section = "VideoConference", .key = "AudioOutDevice", SETTING_TEXT(ConferenceAudioOutDevice)};
    r << sSettingDescriptor{.section = "VideoConference", .key = "SpeakerHotkey", SETTING_NUMBER(SpeakerHotkey)};
    // [CheckForUpdates]: the day of the last check and the beta choice are corrected by the load.
    r << sSettingDescriptor{.section = "CheckForUpdates", .key = "Enabled", SETTING_SWITCH(CheckForUpdatesEnabled),
                            .defaultValue = 1, .page = pgGeneral, .kind = K::Check,
                            .control = "cbCheckForUpdatesEnabled", .dialogDefault = false, .caption = {"Options", 70},
                            .lockId = 10010};
    // The name lets code ask for this one row with SettingRow. A row without a name is reached by
    // its lock number, by its control or by going through the table.
    r << sSettingDescriptor{.section = "CheckForUpdates", .key = "Last", .name = SettingName::CheckForUpdatesLast,
                            SETTING_NUMBER(CheckForUpdatesLast)};
    r << sSettingDescriptor{.section = "CheckForUpdates", .key = "BetaVersions",
                            .name = SettingName::CheckForUpdatesBetaVersions, SETTING_SWITCH(BetaVersions),
                            .io = SettingIo::ReadOnly};
    // "host" or "host:port" of the update service; read at each check, so an edited file counts.
    r << sSettingDescriptor{.section = "CheckForUpdates", .key = "Host", .name = SettingName::CheckForUpdatesHost,
                            .type = SettingType::Text, .io = SettingIo::AtUse};
    // [Font], [Font2], [FontBB]: the chat, tray pop-up and board fonts, a section each.
    r << sSettingDescriptor{.section = "Font", .type = SettingType::Font, .font = &MainRecord::Font,
                            .fontName = "Segoe UI", .fontSize = 12};
    // A font row has no key, because the section as a whole belongs to the font. Its default is in
    // three members, which FontDefault puts together; the other two font rows leave fontBold
    // unnamed.
    r << sSettingDescriptor{.section = "Font2", .type = SettingType::Font, .font = &MainRecord::Font2,
                            .fontName = "Arial", .fontSize = 12, .fontBold = true};
    r << sSettingDescriptor{.section = "FontBB", .name = SettingName::BoardFont, .type = SettingType::Font, .font = &MainRecord::FontBB,
                            .fontName = "Tahoma", .fontSize = 8};

    // Config/Network.ini: the ports are stored by steps of their own (only while enabled).
    r << sSettingDescriptor{.section = "Main", .key = "Client_TCP_port", .file = SettingFile::Network,
                            .name = SettingName::ClientTcpPort,
                            .defaultValue = 30700,
                            .clientGet = [](const hvLinks& c) { return c.shellSettingsPart().sNetworkSettings.Client_TCP_port; },
                            .clientSet = [](hvLinks& c, int v) { c.shellSettingsPart().sNetworkSettings.Client_TCP_port = v; },
                            .page = pgNetwork, .kind = K::Spin, .control = "seTCPFileTransferPort", .ownStep = true,
                            .lockId = 10020, .enforced = EnforcedRule::Port};
    // The port is kept in the network settings and not in the main record, so both port rows reach
    // it through clientGet and clientSet and have no get or set. The default stands here and as
    // the initial value in sNetworkSettingsRecord; ReadNetworkSettings takes the one from here,
    // both for a missing key and for a port out of range, so the two numbers have to be changed
    // together.
    r << sSettingDescriptor{.section = "Main", .key = "Client_UDP_port", .file = SettingFile::Network,
                            .name = SettingName::ClientUdpPort,
                            .defaultValue = 31700,
                            .clientGet = [](const hvLinks& c) { return c.shellSettingsPart().sNetworkSettings.Client_UDP_port; },
                            .clientSet = [](hvLinks& c, int v) { c.shellSettingsPart().sNetworkSettings.Client_UDP_port = v; },
                            .page = pgNetwork, .kind = K::Spin, .control = "seUDPVoicePort", .ownStep = true,
                            .lockId = 10030, .enforced = EnforcedRule::Port};
    // Reads and sets the pending proxy, which is the copy that gets saved, and leaves the one in
    // effect alone. The proxy's other fields have no rows; ReadNetworkSettings and
    // WriteNetworkSettings name all six keys themselves, this one included.
    r << sSettingDescriptor{.section = "Proxy", .key = "Enabled", .file = SettingFile::Network,
                            .type = SettingType::Switch,
                            .clientGet = [](const hvLinks& c) { return int(c.shellSettingsPart().sNetworkSettings.PendingProxy.Enabled); },
                            .clientSet = [](hvLinks& c, int v) { c.shellSettingsPart().sNetworkSettings.PendingProxy.Enabled = v != 0; },
                            .page = pgNetwork, .kind = K::Check, .control = "cbProxyEnabled", .ownStep = true};

    // The user lists' own options, primary list (UsersList1) and secondary list (UsersList2),
    // as the users page edits them and the server locks them. Stored by a step of their own,
    // which hands each list its nine options at once. The section and key name the option in
    // the record of what the server imposed; the lists' files keep it under names of their own.
#define USER_LIST_ROW(list, option, def, controlName, lock, items)                                          \
    sSettingDescriptor{.section = list == 0 ? "UsersList1" : "UsersList2", .key = #option,                     \
                       .file = SettingFile::UserList, .type = SettingType::Switch, .defaultValue = def,          \
                       .userList = list, .userListOption = UserListOption::option, .page = pgUsersView,          \
                       .kind = K::Check, .control = controlName, .ownStep = true, .lockId = lock,                \
                       .alsoLocked = items, .enforced = EnforcedRule::UserListSwitch}
// The grouping is one switch shown by two radios, so this form takes a second control and fixes
// the option, where USER_LIST_ROW makes key and option from a single name. Mind the order of the
// arguments: here the lock number comes before the default, there the default comes first. Both
// are plain integers, so a mix-up compiles.
#define USER_LIST_RADIO(list, controlName, control2Name, lock, def, items)                                     \
    sSettingDescriptor{.section = list == 0 ? "UsersList1" : "UsersList2", .key = "GroupByGroups",              \
                       .file = SettingFile::UserList, .type = SettingType::Switch, .defaultValue = def,           \
                       .userList = list, .userListOption = UserListOption::GroupByGroups, .page = pgUsersView,    \
                       .kind = K::Radio2, .control = controlName, .control2 = control2Name, .ownStep = true,      \
                       .lockId = lock, .alsoLocked = items, .enforced = EnforcedRule::UserListSwitch}
    r << USER_LIST_RADIO(0, "rbPrimaryUserListGroupGroups", "rbPrimaryUserListGroupChannels", 10360, 0,
                         "miPrimaryUserListGroupGroups miPrimaryUserListGroupChannels");
    // The option's name is used twice, as the text of the key and as the value of UserListOption,
    // so renaming it in the enumeration also changes the key under which an imposed value is
    // recorded.
    r << USER_LIST_ROW(0, ColumnsIP, 0, "cbPrimaryUserListColumnsIP", 10370, "miPrimaryUserListColumnsIP");
    r << USER_LIST_ROW(0, ColumnsIT, 0, "cbPrimaryUserListColumnsIT", 10380, "miPrimaryUserListColumnsIT");
    r << USER_LIST_ROW(0, ColumnsAP, 0, "cbPrimaryUserListColumnsAP", 10390, "miPrimaryUserListColumnsAP");
    r << USER_LIST_ROW(0, FastSearch, 0, "cbPrimaryUserListViewFastSearch", 10350, "miPrimaryUserListViewFastSearch");
    r << USER_LIST_ROW(0, ShowOfflineUsersInGroups, 1, "cbPrimaryUserListShowOfflineUsersInGroups", 10362,
                       "miPrimaryUserListShowOfflineUsersInGroups");
    r << USER_LIST_ROW(0, ShowOther, 1, "cbPrimaryUserListShowOther", 10361, "miPrimaryUserListShowOther");
    r << USER_LIST_ROW(0, GridLinesHoriz, 0, "cbPrimaryUserListGridLinesHoriz", 10400, "miPrimaryUserListGridLinesHoriz");
    r << USER_LIST_ROW(0, GridLinesVert, 0, "cbPrimaryUserListGridLinesVert", 10410, "miPrimaryUserListGridLinesVert");
    // The secondary list starts out grouped by groups (1, the first radio) and the primary one by
    // channels (0, the second). Besides the grouping, four more defaults differ between the lists:
    // the IT and AP columns, the fast search and the horizontal grid lines are on here and off
    // there.
    r << USER_LIST_RADIO(1, "rbSecondaryUserListGroupGroups", "rbSecondaryUserListGroupChannels", 10430, 1,
                         "miSecondaryUserListGroupGroups miSecondaryUserListGroupChannels");
    r << USER_LIST_ROW(1, ColumnsIP, 0, "cbSecondaryUserListColumnsIP", 10440, "miSecondaryUserListColumnsIP");
    r << USER_LIST_ROW(1, ColumnsIT, 1, "cbSecondaryUserListColumnsIT", 10450, "miSecondaryUserListColumnsIT");
    r << USER_LIST_ROW(1, ColumnsAP, 1, "cbSecondaryUserListColumnsAP", 10460, "miSecondaryUserListColumnsAP");
    r << USER_LIST_ROW(1, FastSearch, 1, "cbSecondaryUserListViewFastSearch", 10420,
                       "miSecondaryUserListViewFastSearch");
    r << USER_LIST_ROW(1, ShowOfflineUsersInGroups, 1, "cbSecondaryUserListShowOfflineUsersInGroups", 10432,
                       "miSecondaryUserListShowOfflineUsersInGroups");
    r << USER_LIST_ROW(1, ShowOther, 1, "cbSecondaryUserListShowOther", 10431, "miSecondaryUserListShowOther");
    r << USER_LIST_ROW(1, GridLinesHoriz, 1, "cbSecondaryUserListGridLinesHoriz", 10470,
                       "miSecondaryUserListGridLinesHoriz");
    r << USER_LIST_ROW(1, GridLinesVert, 0, "cbSecondaryUserListGridLinesVert", 10480, "miSecondaryUserListGridLinesVert");
#undef USER_LIST_ROW
#undef USER_LIST_RADIO
    return r;
}


#undef SETTING_SWITCH
#undef SETTING_NUMBER
#undef SETTING_TEXT

}  // namespace

// The table is a static inside the function, so it is built at the first call, whoever makes it.
// Code that runs while the program's other statics are still being set up finds it complete, which
// a table at file scope could not promise. It is const and lives until the program ends, so
// pointers to its rows stay good.
const QList<sSettingDescriptor>& SettingDescriptors()
{
    static const QList<sSettingDescriptor> rows = MakeSettingDescriptors();
    return rows;
}

namespace {

// The captions of the settings dialog's controls of plain settings, as rows of the language
// table: they are kept here with the settings they caption.
QList<sLanguageBinding> settingCaptionBindings()
{
    QList<sLanguageBinding> r;
    for (const sSettingDescriptor& d : SettingDescriptors()) {
        // A row without a caption section adds nothing. The second caption is tested apart from
        // the first, as only some radio pairs have one: the DefaultPrivate row gives two bindings,
        // text 5 of UserList for its first radio and text 3 for its second, while a check box with
        // a caption gives one.
        if (d.caption.section)
            r.append({"TfOptions", d.control, LangTarget::Caption, 0, d.caption.section, d.caption.text});
        if (d.caption2.section)
            r.append({"TfOptions", d.control2, LangTarget::Caption, 0, d.caption2.section, d.caption2.text});
    }
    return r;
}

// The variable exists for the sake of its initializer, which runs when the program sets up its
// statics; nothing reads it, hence the maybe_unused. The call is given the function and not a
// finished list of rows.
[[maybe_unused]] const bool settingCaptionsAdded = AddLanguageBindingRows(&settingCaptionBindings);

}  // namespace

// Finds the setting that a lock number stands for, or null when no row has that number, so the
// result has to be checked. Each number given in the table stands in one row only, and a new row
// has to keep to that: with a duplicate, the later row would never be found. The row belongs to
// the table.
const sSettingDescriptor* SettingByLockId(int lockId)
{
    // Zero stands for no lock. Without this test it would match the first row that has no lock
    // number, and the caller would get a setting that has nothing to do with its question.
    if (lockId == 0)
        return nullptr;
    for (const sSettingDescriptor& d : SettingDescriptors())
        if (d.lockId == lockId)
            return &d;
    return nullptr;
}

// Finds the row behind a control of the dialog, or null when none fits. The name alone is not
// enough, since the sounds rows share theirs: cbSounds with param 3 gives the fourth event. Rows
// without a control are passed over. Only the first control counts, so the second radio of a pair
// is not found by its name.
const sSettingDescriptor* SettingByControl(const char* control, int param)
{
    for (const sSettingDescriptor& d : SettingDescriptors())
        if (d.control && qstrcmp(d.control, control) == 0 && d.param == param)
            return &d;
    return nullptr;
}

// Gives the value in the sense of the dialog and the server, which for an inverted row is the
// opposite of the stored one. The row's own functions come first, because the rows that have them
// either keep their value outside the main record or hold it in a second place too.
int sSettingDescriptor::ClientValue(const hvLinks& c) const
{
    if (clientGet)
        return clientGet(c);
    // Has to be asked before the record is tried: the user list rows have neither get nor client
    // functions, and are told by their file alone.
    if (file == SettingFile::UserList)
        return c.userLists().UserListOptionValue(userList, userListOption);
    // What is left is a switch or a number of the main record. Rows of text, fonts and the kind
    // with its own functions have no get, so this must not be called for them.
    const int v = get(c.mainSettings().Values());
    // For Sounds, a record that says 1 (sounds on) gives 0, so the box for all sounds off is
    // clear; a record that says 0 gives 1.
    return inverted ? int(v == 0) : v;
}

// The mirror of ClientValue, with the same cases in the same order, so that a value is read back
// from the place it was written to. Keep the two in step. The inversion is undone here: setting
// Sounds to 1, all sounds off, stores 0.
void sSettingDescriptor::SetClientValue(hvLinks& c, int value) const
{
    // In the last case the edit is a temporary that lives to the end of its statement, so it ends
    // after the field is set and the listeners hear of the new value then. When the field held
    // that value already, the store finds no difference and tells nobody. Inside a wider edit the
    // telling waits for that one to end.
    if (clientSet)
        clientSet(c, value);
    else if (file == SettingFile::UserList)
        c.userLists().SetUserListOption(userList, userListOption, value);
    else
        set(*c.mainSettings().Store().Change(), inverted ? int(value == 0) : value);
}

// Meant for the font rows, which name a font and a size. Members of sFontSettings other than name,
// size and bold keep the values they are constructed with.
sFontSettings sSettingDescriptor::FontDefault() const
{
    sFontSettings f;
    f.Name = QString::fromLatin1(fontName);
    f.Size = fontSize;
    f.Bold = fontBold;
    return f;
}

// Finds a row by its name for code that needs one particular setting, as the ports do in
// ReadNetworkSettings. It returns a reference and has no answer for a name that is not in the
// table, so ask only for names that a row carries.
const sSettingDescriptor& SettingRow(SettingName name)
{
    for (const sSettingDescriptor& d : SettingDescriptors())
        if (d.name == name)
            return d;
    // Tells the compiler that the loop finds a row every time. Getting here is undefined behaviour
    // and not a reported error, so a new SettingName needs its row in the table before anything
    // asks for it.
    Q_UNREACHABLE();
}

// Joins section and key, for example "Main/Client_TCP_port" or "UsersList1/ColumnsIP". The file is
// not part of the path, though both the main settings and the network settings have a section
// Main, so a key in it must not be used in both files.
QString SettingPath(const sSettingDescriptor& d)
{
    return QString::fromLatin1(d.section) + QLatin1Char('/') + QString::fromLatin1(d.key);
}

// Writes the switch in the sense it is given. The row's inverted mark is not looked at here; it
// belongs to ClientValue and SetClientValue, so pass the value as the record holds it and not as
// the dialog shows it.
void WriteSettingSwitch(TMemIniFile& ini, const sSettingDescriptor& d, bool on)
{
    ini.WriteBool(QString::fromLatin1(d.section), QString::fromLatin1(d.key), on);
}

// Takes section and key from the row but not the file: the caller has to pass the ini that the row
// belongs to. The number is written as it is, without the row's correction.
void WriteSettingNumber(TMemIniFile& ini, const sSettingDescriptor& d, int value)
{
    ini.WriteInteger(QString::fromLatin1(d.section), QString::fromLatin1(d.key), value);
}

// A missing key gives the row's fixed default. The correction and a default that depends on the
// scale are not applied here, so a caller that needs them takes care of it, as ReadNetworkSettings
// does with the range of a port.
int ReadSettingNumber(const TMemIniFile& ini, const sSettingDescriptor& d)
{
    return ini.ReadInteger(QString::fromLatin1(d.section), QString::fromLatin1(d.key), d.defaultValue);
}

// A missing key gives textDefault. A default that comes from the environment, as for CurrentSkin,
// is not asked for here, because this function has no environment to ask.
QString ReadSettingText(const TMemIniFile& ini, const sSettingDescriptor& d)
{
    return ini.ReadString(QString::fromLatin1(d.section), QString::fromLatin1(d.key), QString::fromLatin1(d.textDefault));
}

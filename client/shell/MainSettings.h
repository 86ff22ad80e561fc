#pragma once
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

class TMemIniFile;

// One of the three fonts kept in the settings file (chat, tray popup, bulletin board).
struct sFontSettings {
    QString Name;
    int Size = 0;
    bool Bold = false;
    bool Italic = false;
    bool UnderLine = false;
    bool StrikeOut = false;

    bool operator==(const sFontSettings&) const = default;
};

// The program settings: one value per key of Config/Main.ini, named after the key (with its
// section where several sections use that key name).
struct sMainSettingsRecord {
    // [Main]
    bool FirstStart = true;
    bool TipOfDay = true;
    bool Registry = true;
    bool AutoLoad = true;
    QString Language;
    bool Sounds = true;
    bool Smilies = true;
    bool Pictures = true;
    bool PublicChannelsStoredMessages = true;
    QString ReceivedFilesDirectory;
    bool ReceiveFilesImmediately = false;
    bool SendFilesLogging = false;
    bool DivideFilesFromDifferentUsers = true;
    bool AutoReplaceFiles = true;
    QString CurrentSkin;
    int SkinScale = 0;
    uint8_t UserListItemSize = 1;
    bool AllMessagesImportant = false;
    bool DisableMessages = false;
    // [TrayIcons]
    int TrayIcon1 = 0;
    int TrayIcon2 = 0;
    int TrayIcon3 = 0;
    bool TrayIcon3Blink = false;
    int TrayIcon4 = 0;
    bool TrayIcon4Blink = false;
    // [Taskbar]
    int MessageNotificationCount = 5;
    bool TaskbarPrivateChannelNotification = true;
    bool TaskbarPublicChannelNotification = false;
    // [Tray]
    bool TrayPrivateChannelNotification = true;
    bool TrayPublicChannelNotification = true;
    bool SwitchChannels = true;
    // [TrayPopupMessages]
    bool TrayPopupMessagesEnabled = true;
    bool TrayPopupMessagesAnimation = true;
    int TrayPopupMessagesTime = 6;
    // [History]
    bool HistoryUsers = true;
    bool HistoryChannels = true;
    bool HistoryEvents = true;
    bool HistoryImages = true;
    bool HistoryMessagesForMultipleRecipients = false;
    int LimitUsersText = 500;
    int LimitUsersImages = 300;
    int LimitChannelsText = 500;
    int LimitChannelsImages = 200;
    // [Spellcheck], [Hotkeys], [Controls]
    bool SpellcheckEnabled = true;
    bool Ctrl_Enter = false;
    bool DefaultPrivate = false;
    // [Sounds]: the ten event switches in their fixed order, then the activation request.
    static constexpr int SoundEventCount = 10;
    bool SoundEvents[SoundEventCount] = {true, true, true, true, false, false, true, true, true, true};
    bool SoundActivationRequest = false;
    // [ChatWindow]
    bool ChatWindow1 = true;
    bool ChatWindow2 = true;
    bool ChatWindow3 = false;   // show the user's address in headers and event lines
    bool ChatWindow5 = false;
    bool ChatWindow6 = false;
    bool SM1 = true;
    bool SM2 = true;
    bool SM4 = true;
    bool ShowVideoClips = true;
    int VideoClipsWidth = 640;
    int VideoClipsHeight = 360;
    // [SendMessage]
    bool ShowOfflineUsers = true;
    bool SortByGroups = false;
    // [Desktop]
    int DesktopAccessMode = 1;
    int DesktopPasswordAccessMode = 0;
    QByteArray DesktopPassword;   // 16 raw digest bytes, or empty when no password is set
    // On Wayland: the desktop's tokens for the screen chosen last time, so it does not ask again;
    // one for watching only (a screen cast), one for control (a remote desktop session), since
    // the desktop keeps the two kinds apart.
    QString DesktopCastRestoreToken;
    QString DesktopControlRestoreToken;
    // [AudioStream]
    int DeviceIn = 0;
    QString DeviceOut;
    int Frequency = 32000;
    int Bits = 16;
    int Delay = 150;
    int Compression = 1;
    // [AudioPreprocess]
    bool AudioPreprocessEnabled = true;
    bool EchoCancellation = true;
    bool Denoise = true;
    bool AGC = true;
    bool VAD = true;
    bool Dereverb = true;
    // [VideoStream]
    bool VideoStreamEnabled = true;
    QString VideoStreamDevice;
    QByteArray ColorRange = QByteArray(16, '\0');
    int VideoWidth = 320;
    int VideoHeight = 240;
    int Quality = 40;
    int FPSIndx = 0;
    // [VideoCalls]
    bool RemoteUsersStatistics = false;
    bool RemoteUsersVolume = false;
    bool RequestOnTop = false;
    bool DefaultAudioOnly = false;
    double RemoteUsersAspectRatio = 4.0 / 3.0;
    // [VideoConference]
    QString ConferenceVideoDevice;
    int ConferenceAudioCaptureDevice = 0;
    QString ConferenceAudioOutDevice;
    uint16_t SpeakerHotkey = 0;
    // [CheckForUpdates]
    bool CheckForUpdatesEnabled = true;
    int CheckForUpdatesLast = 0;
    bool BetaVersions = false;
    // [Font], [Font2], [FontBB]
    sFontSettings Font;
    sFontSettings Font2;
    sFontSettings FontBB;

    bool operator==(const sMainSettingsRecord&) const = default;
};

// What the load needs to know about the running program.
struct MainSettingsEnvironment {
    bool PortableMode = false;
    double ScreenScale = 1.0;
    QString VersionText;
    QString DefaultLanguage;
    QString DefaultSkinName = QStringLiteral("Modern");
    int Today = 0;                                // whole days since 1899-12-30, local time
    std::function<int()> RandomDaysBack;          // 0..3; empty: the system generator
};

// The sound key names of section [Sounds] in array order.
extern const char* const kSoundEventKeys[sMainSettingsRecord::SoundEventCount];

// Reads every key into the record with its default and correction (the keys, defaults and
// corrections are the rows of SettingDescriptors()). Returns true when the load
// itself changed a key of the file (FirstStart, BetaVersions, Last), so that the caller writes
// the file back.
bool ReadMainSettings(TMemIniFile& ini, sMainSettingsRecord& s, const MainSettingsEnvironment& env);
// Writes every saved key in its fixed order. A SkinScale outside 0..3 is written as it is and
// then reset to 0 in memory.
void WriteMainSettings(TMemIniFile& ini, sMainSettingsRecord& s);

// The default language from the low 8 bits of a system interface language identifier.
QString DefaultLanguageForLanguageId(int languageId);
// The same from a locale name ("de-AT", "ru_RU.UTF-8"): a Windows-style primary language
// identifier is derived from its language part.
QString DefaultLanguageForLocaleName(const QString& name);
// The same from the user's interface locale.
QString DefaultLanguageForSystem();
// The days since 1899-12-30 of today's local date.
int TodayDayNumber();
// "Modern" when a mouse or touchpad is attached (or nothing is known), "Touch" for a touch
// screen only.
QString DefaultSkinName();
// True for exactly 32 hexadecimal digits (either case).
bool IsHexDigits32(const QString& text);
// 32 hexadecimal digits to 16 bytes; anything else gives 16 zero bytes.
QByteArray HexTextToGuidBytes(const QString& text);
// 16 bytes as 32 upper-case hexadecimal digits.
QString GuidBytesToHexText(const QByteArray& bytes);

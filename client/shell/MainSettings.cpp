#include "client/shell/MainSettings.h"

#include <QDate>
#include <QInputDevice>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "client/foundation/wire/Md5Hex.h"
#include "platform/IniFile.h"

const char* const kSoundEventKeys[sMainSettingsRecord::SoundEventCount] = {
    "Messages", "CaretRet", "ChatRet", "ChatRetPriv", "UserIn",
    "UserOut",  "Changes",  "Join_chan", "Files",     "RingIn"};

namespace {

const QString kMain = QStringLiteral("Main");

sFontSettings DefaultFont(const char* section)
{
    // The chat font defaults are those of current desktop systems.
    sFontSettings f;
    const QByteArray name(section);
    if (name == "Font") {
        f.Name = QStringLiteral("Segoe UI");
        f.Size = 12;
    } else if (name == "Font2") {
        f.Name = QStringLiteral("Arial");
        f.Size = 12;
        f.Bold = true;
    } else {
        f.Name = QStringLiteral("Tahoma");
        f.Size = 8;
    }
    return f;
}

sFontSettings ReadFont(const TMemIniFile& ini, const char* sectionName)
{
    const QString section = QString::fromLatin1(sectionName);
    const sFontSettings d = DefaultFont(sectionName);
    sFontSettings f;
    f.Name = ini.ReadString(section, QStringLiteral("Name"), d.Name);
    f.Size = ini.ReadInteger(section, QStringLiteral("Size"), d.Size);
    f.Bold = ini.ReadBool(section, QStringLiteral("Bold"), d.Bold);
    f.Italic = ini.ReadBool(section, QStringLiteral("Italic"), d.Italic);
    f.UnderLine = ini.ReadBool(section, QStringLiteral("UnderLine"), d.UnderLine);
    f.StrikeOut = ini.ReadBool(section, QStringLiteral("StrikeOut"), d.StrikeOut);
    return f;
}

void WriteFont(TMemIniFile& ini, const char* sectionName, const sFontSettings& f)
{
    const QString section = QString::fromLatin1(sectionName);
    ini.WriteString(section, QStringLiteral("Name"), f.Name);
    ini.WriteInteger(section, QStringLiteral("Size"), f.Size);
    ini.WriteBool(section, QStringLiteral("Bold"), f.Bold);
    ini.WriteBool(section, QStringLiteral("Italic"), f.Italic);
    ini.WriteBool(section, QStringLiteral("UnderLine"), f.UnderLine);
    ini.WriteBool(section, QStringLiteral("StrikeOut"), f.StrikeOut);
}

bool IsHexDigit(QChar ch)
{
    return (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || (ch >= QLatin1Char('a') && ch <= QLatin1Char('f'))
           || (ch >= QLatin1Char('A') && ch <= QLatin1Char('F'));
}

}  // namespace

QByteArray HexTextToGuidBytes(const QString& text)
{
    if (text.size() != 32)
        return QByteArray(16, '\0');
    for (QChar ch : text) {
        if (!IsHexDigit(ch))
            return QByteArray(16, '\0');
    }
    return QByteArray::fromHex(text.toLatin1());
}

QString GuidBytesToHexText(const QByteArray& bytes)
{
    QByteArray guid = bytes.left(16);
    guid.append(QByteArray(16 - guid.size(), '\0'));
    return QString::fromLatin1(guid.toHex().toUpper());
}

QString DefaultLanguageForLanguageId(int languageId)
{
    switch (languageId & 0xFF) {
    case 0x19:
    case 0x23:
        return QStringLiteral("Russian");
    case 0x10:
        return QStringLiteral("Italian");
    case 0x07:
        return QStringLiteral("German");
    case 0x22:
        return QStringLiteral("Ukrainian");
    default:
        return QStringLiteral("English");
    }
}

QString DefaultLanguageForSystem()
{
    // The primary language identifiers of the languages that have a choice of their own.
    const QStringList ui = QLocale::system().uiLanguages();
    const QString first = ui.isEmpty() ? QLocale::system().name() : ui.first();
    const QString lang = first.left(first.indexOf(QRegularExpression(QStringLiteral("[-_.]")))).toLower();
    int id = 0x09;
    if (lang == QLatin1String("ru"))
        id = 0x19;
    else if (lang == QLatin1String("be"))
        id = 0x23;
    else if (lang == QLatin1String("it"))
        id = 0x10;
    else if (lang == QLatin1String("de"))
        id = 0x07;
    else if (lang == QLatin1String("uk"))
        id = 0x22;
    return DefaultLanguageForLanguageId(id);
}

int TodayDayNumber()
{
    return int(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
}

QString DefaultSkinName()
{
    bool touchScreen = false;
    bool pointer = false;
    for (const QInputDevice* device : QInputDevice::devices()) {
        switch (device->type()) {
        case QInputDevice::DeviceType::Mouse:
        case QInputDevice::DeviceType::TouchPad:
            pointer = true;
            break;
        case QInputDevice::DeviceType::TouchScreen:
            touchScreen = true;
            break;
        default:
            break;
        }
    }
    return touchScreen && !pointer ? QStringLiteral("Touch") : QStringLiteral("Modern");
}

bool ReadMainSettings(TMemIniFile& ini, sMainSettingsRecord& s, const MainSettingsEnvironment& env)
{
    bool changed = false;
    auto rb = [&](const char* section, const char* key, bool def) {
        return ini.ReadBool(QString::fromLatin1(section), QString::fromLatin1(key), def);
    };
    auto ri = [&](const char* section, const char* key, int def) {
        return ini.ReadInteger(QString::fromLatin1(section), QString::fromLatin1(key), def);
    };
    auto rs = [&](const char* section, const char* key, const QString& def) {
        return ini.ReadString(QString::fromLatin1(section), QString::fromLatin1(key), def);
    };

    // [Main]
    s.FirstStart = rb("Main", "FirstStart", true);
    if (s.FirstStart) {
        ini.WriteBool(kMain, QStringLiteral("FirstStart"), false);
        changed = true;
    }
    s.TipOfDay = rb("Main", "TipOfDay", true);
    s.Registry = rb("Main", "Registry", true);
    s.AutoLoad = rb("Main", "AutoLoad", true);
    if (env.PortableMode)
        s.AutoLoad = false;
    s.Language = rs("Main", "Language", QStringLiteral(":null"));
    if (s.Language == QLatin1String(":null"))
        s.Language = env.DefaultLanguage;
    s.Sounds = rb("Main", "Sounds", true);
    s.Smilies = rb("Main", "Smilies", true);
    s.Pictures = rb("Main", "Pictures", true);
    s.PublicChannelsStoredMessages = rb("Main", "PublicChannelsStoredMessages", true);
    s.ReceivedFilesDirectory = rs("Main", "ReceivedFilesDirectory", QString());
    s.ReceiveFilesImmediately = rb("Main", "ReceiveFilesImmediately", false);
    s.SendFilesLogging = rb("Main", "SendFilesLogging", false);
    s.DivideFilesFromDifferentUsers = rb("Main", "DivideFilesFromDifferentUsers", true);
    s.AutoReplaceFiles = rb("Main", "AutoReplaceFiles", true);
    s.CurrentSkin = rs("Main", "CurrentSkin", env.DefaultSkinName);
    s.SkinScale = ri("Main", "SkinScale", 0);
    s.UserListItemSize = uint8_t(ri("Main", "UserListItemSize", env.ScreenScale > 1.5 ? 2 : 1) & 0xFF);
    if (s.UserListItemSize > 2)
        s.UserListItemSize = 0;
    s.AllMessagesImportant = rb("Main", "AllMessagesImportant", false);

    // [TrayIcons]
    s.TrayIcon1 = ri("TrayIcons", "1", 0);
    s.TrayIcon2 = ri("TrayIcons", "2", 0);
    s.TrayIcon3 = ri("TrayIcons", "3", 0);
    s.TrayIcon3Blink = rb("TrayIcons", "3_blink", false);
    s.TrayIcon4 = ri("TrayIcons", "4", 0);
    s.TrayIcon4Blink = rb("TrayIcons", "4_blink", false);

    // [Taskbar], [Tray]
    s.MessageNotificationCount = ri("Taskbar", "MessageNotificationCount", 5);
    s.TaskbarPrivateChannelNotification = rb("Taskbar", "PrivateChannelNotification", true);
    s.TaskbarPublicChannelNotification = rb("Taskbar", "PublicChannelNotification", false);
    s.TrayPrivateChannelNotification = rb("Tray", "PrivateChannelNotification", true);
    s.TrayPublicChannelNotification = rb("Tray", "PublicChannelNotification", true);
    s.SwitchChannels = rb("Tray", "SwitchChannels", true);

    // [TrayPopupMessages]
    s.TrayPopupMessagesEnabled = rb("TrayPopupMessages", "Enabled", true);
    s.TrayPopupMessagesAnimation = rb("TrayPopupMessages", "Animation", true);
    s.TrayPopupMessagesTime = qBound(1, ri("TrayPopupMessages", "Time", 6), 999);

    // [History]
    s.HistoryUsers = rb("History", "Users", true);
    s.HistoryChannels = rb("History", "Channels", true);
    s.HistoryEvents = rb("History", "Events", true);
    s.HistoryImages = rb("History", "Images", true);
    s.HistoryMessagesForMultipleRecipients = rb("History", "MessagesForMultipleRecipients", false);
    s.LimitUsersText = ri("History", "LimitUsersText", 500);
    s.LimitUsersImages = ri("History", "LimitUsersImages", 300);
    s.LimitChannelsText = ri("History", "LimitChannelsText", 500);
    s.LimitChannelsImages = ri("History", "LimitChannelsImages", 200);

    s.SpellcheckEnabled = rb("Spellcheck", "Enabled", true);
    s.Ctrl_Enter = rb("Hotkeys", "Ctrl_Enter", false);
    s.DefaultPrivate = rb("Controls", "DefaultPrivate", false);

    // [Sounds]
    const sMainSettingsRecord defaults;
    for (int i = 0; i < sMainSettingsRecord::SoundEventCount; ++i)
        s.SoundEvents[i] = rb("Sounds", kSoundEventKeys[i], defaults.SoundEvents[i]);
    s.SoundActivationRequest = rb("Sounds", "ActivationRequest", false);

    // [ChatWindow]
    s.ChatWindow1 = rb("ChatWindow", "1", true);
    s.ChatWindow2 = rb("ChatWindow", "2", true);
    s.ChatWindow3 = rb("ChatWindow", "3", false);
    s.ChatWindow5 = rb("ChatWindow", "5", false);
    s.ChatWindow6 = rb("ChatWindow", "6", false);
    s.SM1 = rb("ChatWindow", "SM1", true);
    s.SM2 = rb("ChatWindow", "SM2", true);
    s.SM4 = rb("ChatWindow", "SM4", true);
    s.ShowVideoClips = rb("ChatWindow", "ShowVideoClips", true);
    s.VideoClipsWidth = ri("ChatWindow", "VideoClipsWidth", int(640 * env.ScreenScale));
    s.VideoClipsHeight = ri("ChatWindow", "VideoClipsHeight", int(360 * env.ScreenScale));

    // [SendMessage]
    s.ShowOfflineUsers = rb("SendMessage", "ShowOfflineUsers", true);
    s.SortByGroups = rb("SendMessage", "SortByGroups", false);

    // [Desktop]
    s.DesktopAccessMode = ri("Desktop", "AccessMode", 1);
    s.DesktopPasswordAccessMode = ri("Desktop", "PasswordAccessMode", 0);
    {
        const QString digest = rs("Desktop", "Password", QString());
        bool hex = digest.size() == 32;
        for (QChar ch : digest)
            hex = hex && IsHexDigit(ch);
        s.DesktopPassword = hex ? HexToBin16(digest.toLatin1()) : QByteArray();
    }

    // [AudioStream]
    s.DeviceIn = ri("AudioStream", "DeviceIn", 0);
    s.DeviceOut = rs("AudioStream", "DeviceOut", QString());
    s.Frequency = 32000;
    s.Bits = 16;
    s.Delay = ri("AudioStream", "Delay", 150);
    s.Compression = ri("AudioStream", "Compression", 1);
    if (s.Compression < 0 || s.Compression > 3)
        s.Compression = 1;
    if (s.Compression != 0)
        s.Bits = 16;

    // [AudioPreprocess]
    s.AudioPreprocessEnabled = rb("AudioPreprocess", "Enabled", true);
    s.EchoCancellation = rb("AudioPreprocess", "EchoCancellation", true);
    s.Denoise = rb("AudioPreprocess", "Denoise", true);
    s.AGC = rb("AudioPreprocess", "AGC", true);
    s.VAD = rb("AudioPreprocess", "VAD", true);
    s.Dereverb = rb("AudioPreprocess", "Dereverb", true);

    // [VideoStream]
    s.VideoStreamEnabled = rb("VideoStream", "Enabled", true);
    s.VideoStreamDevice = rs("VideoStream", "Device", QString());
    s.ColorRange = HexTextToGuidBytes(rs("VideoStream", "ColorRange", QString()));
    s.VideoWidth = ri("VideoStream", "Width", 320);
    s.VideoHeight = ri("VideoStream", "Height", 240);
    s.Quality = ri("VideoStream", "Quality", 40);
    if (s.Quality < 10)
        s.Quality = 10;
    else if (s.Quality > 80)
        s.Quality = 40;
    s.FPSIndx = ri("VideoStream", "FPSIndx", 0);

    // [VideoCalls]
    s.RemoteUsersStatistics = rb("VideoCalls", "RemoteUsersStatistics", false);
    s.RemoteUsersVolume = rb("VideoCalls", "RemoteUsersVolume", false);
    s.RequestOnTop = rb("VideoCalls", "RequestOnTop", false);
    s.DefaultAudioOnly = rb("VideoCalls", "DefaultAudioOnly", false);
    s.RemoteUsersAspectRatio = ini.ReadFloat(QStringLiteral("VideoCalls"), QStringLiteral("RemoteUsersAspectRatio"), 4.0 / 3.0);
    if (!(s.RemoteUsersAspectRatio >= 0.5 && s.RemoteUsersAspectRatio <= 3.0))
        s.RemoteUsersAspectRatio = 4.0 / 3.0;

    // [VideoConference]
    s.ConferenceVideoDevice = rs("VideoConference", "VideoDevice", QString());
    s.ConferenceAudioCaptureDevice = ri("VideoConference", "AudioCaptureDevice", 0);
    s.ConferenceAudioOutDevice = rs("VideoConference", "AudioOutDevice", QString());
    s.SpeakerHotkey = uint16_t(ri("VideoConference", "SpeakerHotkey", 0));

    // [CheckForUpdates]
    s.CheckForUpdatesEnabled = rb("CheckForUpdates", "Enabled", true);
    s.CheckForUpdatesLast = ri("CheckForUpdates", "Last", 0);
    s.BetaVersions = rb("CheckForUpdates", "BetaVersions", false);
    if (env.VersionText.toLower().contains(QLatin1String("beta")) && !s.BetaVersions) {
        s.BetaVersions = true;
        ini.WriteBool(QStringLiteral("CheckForUpdates"), QStringLiteral("BetaVersions"), true);
        changed = true;
    }
    if (s.CheckForUpdatesLast == 0 || env.Today < s.CheckForUpdatesLast) {
        const int back = env.RandomDaysBack ? env.RandomDaysBack() : int(QRandomGenerator::global()->bounded(4));
        s.CheckForUpdatesLast = env.Today - (back % 4 + 4) % 4;
        ini.WriteInteger(QStringLiteral("CheckForUpdates"), QStringLiteral("Last"), s.CheckForUpdatesLast);
        changed = true;
    }

    s.DisableMessages = rb("Main", "DisableMessages", false);

    s.Font = ReadFont(ini, "Font");
    s.Font2 = ReadFont(ini, "Font2");
    s.FontBB = ReadFont(ini, "FontBB");
    return changed;
}

void WriteMainSettings(TMemIniFile& ini, sMainSettingsRecord& s)
{
    auto wb = [&](const char* section, const char* key, bool v) {
        ini.WriteBool(QString::fromLatin1(section), QString::fromLatin1(key), v);
    };
    auto wi = [&](const char* section, const char* key, int v) {
        ini.WriteInteger(QString::fromLatin1(section), QString::fromLatin1(key), v);
    };
    auto ws = [&](const char* section, const char* key, const QString& v) {
        ini.WriteString(QString::fromLatin1(section), QString::fromLatin1(key), v);
    };

    wb("Main", "AutoLoad", s.AutoLoad);
    ws("Main", "Language", s.Language);
    wb("Main", "Sounds", s.Sounds);
    wb("Main", "Smilies", s.Smilies);
    wb("Main", "Pictures", s.Pictures);
    wb("Main", "PublicChannelsStoredMessages", s.PublicChannelsStoredMessages);
    ws("Main", "ReceivedFilesDirectory", s.ReceivedFilesDirectory);
    wb("Main", "ReceiveFilesImmediately", s.ReceiveFilesImmediately);
    wb("Main", "SendFilesLogging", s.SendFilesLogging);
    wb("Main", "DivideFilesFromDifferentUsers", s.DivideFilesFromDifferentUsers);
    wb("Main", "AutoReplaceFiles", s.AutoReplaceFiles);
    ws("Main", "CurrentSkin", s.CurrentSkin);
    wi("Main", "SkinScale", s.SkinScale);
    if (s.SkinScale < 0 || s.SkinScale > 3)
        s.SkinScale = 0;
    wi("Main", "UserListItemSize", s.UserListItemSize);
    wb("Main", "AllMessagesImportant", s.AllMessagesImportant);

    wi("TrayIcons", "1", s.TrayIcon1);
    wi("TrayIcons", "2", s.TrayIcon2);
    wi("TrayIcons", "3", s.TrayIcon3);
    wb("TrayIcons", "3_blink", s.TrayIcon3Blink);
    wi("TrayIcons", "4", s.TrayIcon4);
    wb("TrayIcons", "4_blink", s.TrayIcon4Blink);

    wi("Taskbar", "MessageNotificationCount", s.MessageNotificationCount);
    wb("Taskbar", "PrivateChannelNotification", s.TaskbarPrivateChannelNotification);
    wb("Taskbar", "PublicChannelNotification", s.TaskbarPublicChannelNotification);

    wb("Tray", "PrivateChannelNotification", s.TrayPrivateChannelNotification);
    wb("Tray", "PublicChannelNotification", s.TrayPublicChannelNotification);
    wb("Tray", "SwitchChannels", s.SwitchChannels);

    wb("TrayPopupMessages", "Enabled", s.TrayPopupMessagesEnabled);
    wb("TrayPopupMessages", "Animation", s.TrayPopupMessagesAnimation);
    wi("TrayPopupMessages", "Time", s.TrayPopupMessagesTime);

    wb("History", "Users", s.HistoryUsers);
    wb("History", "Channels", s.HistoryChannels);
    wb("History", "Events", s.HistoryEvents);
    wb("History", "Images", s.HistoryImages);
    wb("History", "MessagesForMultipleRecipients", s.HistoryMessagesForMultipleRecipients);
    wi("History", "LimitUsersText", s.LimitUsersText);
    wi("History", "LimitUsersImages", s.LimitUsersImages);
    wi("History", "LimitChannelsText", s.LimitChannelsText);
    wi("History", "LimitChannelsImages", s.LimitChannelsImages);

    wb("Spellcheck", "Enabled", s.SpellcheckEnabled);
    wb("Hotkeys", "Ctrl_Enter", s.Ctrl_Enter);
    wb("Controls", "DefaultPrivate", s.DefaultPrivate);

    for (int i = 0; i < sMainSettingsRecord::SoundEventCount; ++i)
        wb("Sounds", kSoundEventKeys[i], s.SoundEvents[i]);
    wb("Sounds", "ActivationRequest", s.SoundActivationRequest);

    wb("ChatWindow", "1", s.ChatWindow1);
    wb("ChatWindow", "2", s.ChatWindow2);
    wb("ChatWindow", "3", s.ChatWindow3);
    wb("ChatWindow", "5", s.ChatWindow5);
    wb("ChatWindow", "6", s.ChatWindow6);
    wb("ChatWindow", "SM1", s.SM1);
    wb("ChatWindow", "SM2", s.SM2);
    wb("ChatWindow", "SM4", s.SM4);
    wb("ChatWindow", "ShowVideoClips", s.ShowVideoClips);
    wi("ChatWindow", "VideoClipsWidth", s.VideoClipsWidth);
    wi("ChatWindow", "VideoClipsHeight", s.VideoClipsHeight);

    wb("SendMessage", "ShowOfflineUsers", s.ShowOfflineUsers);
    wb("SendMessage", "SortByGroups", s.SortByGroups);

    wi("Desktop", "AccessMode", s.DesktopAccessMode);
    wi("Desktop", "PasswordAccessMode", s.DesktopPasswordAccessMode);
    ws("Desktop", "Password",
       s.DesktopPassword.size() == 16 ? QString::fromLatin1(BinToHex16(s.DesktopPassword)) : QString());

    wi("AudioStream", "DeviceIn", s.DeviceIn);
    ws("AudioStream", "DeviceOut", s.DeviceOut);
    wi("AudioStream", "Frequency", s.Frequency);
    wi("AudioStream", "Bits", s.Bits);
    wi("AudioStream", "Delay", s.Delay);
    wi("AudioStream", "Compression", s.Compression);

    wb("AudioPreprocess", "Enabled", s.AudioPreprocessEnabled);
    wb("AudioPreprocess", "EchoCancellation", s.EchoCancellation);
    wb("AudioPreprocess", "Denoise", s.Denoise);
    wb("AudioPreprocess", "AGC", s.AGC);
    wb("AudioPreprocess", "VAD", s.VAD);
    wb("AudioPreprocess", "Dereverb", s.Dereverb);

    wb("VideoStream", "Enabled", s.VideoStreamEnabled);
    ws("VideoStream", "Device", s.VideoStreamDevice);
    ws("VideoStream", "ColorRange", GuidBytesToHexText(s.ColorRange));
    wi("VideoStream", "Width", s.VideoWidth);
    wi("VideoStream", "Height", s.VideoHeight);
    wi("VideoStream", "Quality", s.Quality);
    wi("VideoStream", "FPSIndx", s.FPSIndx);

    wb("VideoCalls", "RemoteUsersStatistics", s.RemoteUsersStatistics);
    wb("VideoCalls", "RemoteUsersVolume", s.RemoteUsersVolume);
    wb("VideoCalls", "RequestOnTop", s.RequestOnTop);
    wb("VideoCalls", "DefaultAudioOnly", s.DefaultAudioOnly);
    ini.WriteFloat(QStringLiteral("VideoCalls"), QStringLiteral("RemoteUsersAspectRatio"), s.RemoteUsersAspectRatio);

    ws("VideoConference", "VideoDevice", s.ConferenceVideoDevice);
    wi("VideoConference", "AudioCaptureDevice", s.ConferenceAudioCaptureDevice);
    ws("VideoConference", "AudioOutDevice", s.ConferenceAudioOutDevice);
    wi("VideoConference", "SpeakerHotkey", s.SpeakerHotkey);

    wb("CheckForUpdates", "Enabled", s.CheckForUpdatesEnabled);
    wi("CheckForUpdates", "Last", s.CheckForUpdatesLast);

    WriteFont(ini, "Font", s.Font);
    WriteFont(ini, "Font2", s.Font2);
    WriteFont(ini, "FontBB", s.FontBB);
}

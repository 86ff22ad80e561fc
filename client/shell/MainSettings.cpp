/*
 * Loads and saves the program's settings by walking one table of rows, each naming its section,
 * key, type and place in the record. ReadMainSettings fills the record from the table, then
 * applies corrections that depend on the running program, and reads the fonts last;
 * WriteMainSettings walks the same table and also leaves the fonts to the end. The other functions
 * convert identifiers to and from text and work out defaults such as language, skin and day
 * number. A load may also change keys in the ini object, which its return value reports.
 */
#include "client/shell/MainSettings.h"

#include <QDate>
#include <QInputDevice>
#include <QLocale>
#include <QRandomGenerator>

#include "client/shell/SettingDescriptors.h"
#include "platform/IniFile.h"

// The position ties a key to its sound: entry 7, "Join_chan", is the switch of
// EventSound::JoinChan. Reordering the list would give stored switches to other sounds. The
// activation request has no entry because its switch is a separate field.
const char* const kSoundEventKeys[sMainSettingsRecord::SoundEventCount] = {
    "Messages", "CaretRet", "ChatRet", "ChatRetPriv", "UserIn",
    "UserOut",  "Changes",  "Join_chan", "Files",     "RingIn"};

namespace {

// A font keeps a section of its own.
sFontSettings ReadFont(const TMemIniFile& ini, const sSettingDescriptor& row)
{
    const QString section = QString::fromLatin1(row.section);
    // The default applies key by key, so a section that holds only Size still gets the row's
    // default name and styles.
    const sFontSettings d = row.FontDefault();
    sFontSettings f;
    f.Name = ini.ReadString(section, QStringLiteral("Name"), d.Name);
    f.Size = ini.ReadInteger(section, QStringLiteral("Size"), d.Size);
    f.Bold = ini.ReadBool(section, QStringLiteral("Bold"), d.Bold);
    f.Italic = ini.ReadBool(section, QStringLiteral("Italic"), d.Italic);
    f.UnderLine = ini.ReadBool(section, QStringLiteral("UnderLine"), d.UnderLine);
    f.StrikeOut = ini.ReadBool(section, QStringLiteral("StrikeOut"), d.StrikeOut);
    return f;
}

void WriteFont(TMemIniFile& ini, const sSettingDescriptor& row, const sFontSettings& f)
{
    const QString section = QString::fromLatin1(row.section);
    ini.WriteString(section, QStringLiteral("Name"), f.Name);
    ini.WriteInteger(section, QStringLiteral("Size"), f.Size);
    ini.WriteBool(section, QStringLiteral("Bold"), f.Bold);
    ini.WriteBool(section, QStringLiteral("Italic"), f.Italic);
    ini.WriteBool(section, QStringLiteral("UnderLine"), f.UnderLine);
    ini.WriteBool(section, QStringLiteral("StrikeOut"), f.StrikeOut);
}

// The rows the load and save of Config/Main.ini take part in.
bool InMainFile(const sSettingDescriptor& d) { return d.file == SettingFile::Main && d.io != SettingIo::AtUse; }

// Compares plain ASCII ranges because QChar::isDigit also accepts digits of other scripts, which
// the conversion to bytes cannot use.
bool IsHexDigit(QChar ch)
{
    return (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || (ch >= QLatin1Char('a') && ch <= QLatin1Char('f'))
           || (ch >= QLatin1Char('A') && ch <= QLatin1Char('F'));
}

}  // namespace

bool IsHexDigits32(const QString& text)
{
    if (text.size() != 32)
        return false;
    for (QChar ch : text) {
        if (!IsHexDigit(ch))
            return false;
    }
    return true;
}

QByteArray HexTextToGuidBytes(const QString& text)
{
    // The text is checked first because QByteArray::fromHex skips invalid characters instead of
    // failing, which could give fewer than 16 bytes.
    return IsHexDigits32(text) ? QByteArray::fromHex(text.toLatin1()) : QByteArray(16, '\0');
}

QString GuidBytesToHexText(const QByteArray& bytes)
{
    // Longer input is cut and shorter input is filled with zero bytes, so the text has 32 digits
    // in every case: the single byte 0xAB becomes "AB" followed by 30 zeros. After the cut the
    // fill length cannot be negative.
    QByteArray guid = bytes.left(16);
    guid.append(QByteArray(16 - guid.size(), '\0'));
    return QString::fromLatin1(guid.toHex().toUpper());
}

QString DefaultLanguageForLanguageId(int languageId)
{
    // The mask drops the regional part of the identifier: 0x0407 and 0x0C07 both leave 0x07 and
    // give German.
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

QString DefaultLanguageForLocaleName(const QString& name)
{
    // The language is what comes before the first '-', '_' or '.' ("de-AT", "de_AT.UTF-8").
    qsizetype end = 0;
    while (end < name.size() && name[end] != QLatin1Char('-') && name[end] != QLatin1Char('_')
           && name[end] != QLatin1Char('.'))
        ++end;
    const QString lang = name.left(end).toLower();
    // The primary language identifiers of the languages that have a choice of their own.
    int id = 0x09;
    // A name that matches none of these, such as "C" or an empty one, keeps 0x09.
    // DefaultLanguageForLanguageId has no case for that value, so the result is English.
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

QString DefaultLanguageForSystem()
{
    const QStringList ui = QLocale::system().uiLanguages();
    // The first entry is the user's preferred interface language; the locale's own name serves
    // only when the list is empty.
    return DefaultLanguageForLocaleName(ui.isEmpty() ? QLocale::system().name() : ui.first());
}

int TodayDayNumber()
{
    // 1899-12-30 itself is day 0, so 1900-01-01 is day 2.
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
    // A machine with both a touch screen and a mouse or touchpad gets "Modern".
    return touchScreen && !pointer ? QStringLiteral("Touch") : QStringLiteral("Modern");
}

bool ReadMainSettings(TMemIniFile& ini, sMainSettingsRecord& s, const MainSettingsEnvironment& env)
{
    // The fonts are read after the corrections below, as they always were; nothing there
    // touches them.
    for (const sSettingDescriptor& d : SettingDescriptors()) {
        // A WriteOnly row is not read, so its field keeps what the record held before the call.
        if (!InMainFile(d) || d.io == SettingIo::WriteOnly || d.type == SettingType::Font)
            continue;
        const QString section = QString::fromLatin1(d.section);
        const QString key = QString::fromLatin1(d.key);
        switch (d.type) {
        case SettingType::Switch:
            d.set(s, ini.ReadBool(section, key, d.DefaultFor(env.ScreenScale) != 0));
            break;
        case SettingType::Number: {
            const int value = ini.ReadInteger(section, key, d.DefaultFor(env.ScreenScale));
            // The correction runs on the default as well as on a stored number, so a default must
            // be a value that it lets through.
            d.set(s, d.correct ? d.correct(value) : value);
            break;
        }
        case SettingType::Text:
            s.*(d.text) = ini.ReadString(section, key,
                                         d.environmentTextDefault ? d.environmentTextDefault(env)
                                                                  : QString::fromLatin1(d.textDefault));
            break;
        case SettingType::Own:
            d.readOwn(ini, s);
            break;
        case SettingType::Font:
            break;
        }
    }

    // What the load corrects by the running program, and the keys it writes itself.
    bool changed = false;
    if (s.FirstStart) {
        // Only the ini takes false; the record stays true, so the running program can still tell
        // that this is the first start.
        WriteSettingSwitch(ini, SettingRow(SettingName::FirstStart), false);
        changed = true;
    }
    if (env.PortableMode)
        s.AutoLoad = false;
    // The replacement stays in the record: it is neither written to the ini here nor counted as a
    // change.
    if (s.Language == QLatin1String(":null"))
        s.Language = env.DefaultLanguage;
    // These fixed values replace whatever the table pass has just read.
    s.Frequency = 32000;
    s.Bits = 16;
    if (s.Compression != 0)
        s.Bits = 16;
    // The version text is matched in any letter case. A beta version turns the switch on again at
    // each load, even if it was stored as off.
    if (env.VersionText.toLower().contains(QLatin1String("beta")) && !s.BetaVersions) {
        s.BetaVersions = true;
        WriteSettingSwitch(ini, SettingRow(SettingName::CheckForUpdatesBetaVersions), true);
        changed = true;
    }
    // Besides a missing date, this catches a stored day that lies in the future, for example after
    // the system clock was set back.
    if (s.CheckForUpdatesLast == 0 || env.Today < s.CheckForUpdatesLast) {
        const int back = env.RandomDaysBack ? env.RandomDaysBack() : int(QRandomGenerator::global()->bounded(4));
        // The remainder of a negative number is negative in C++, so 4 is added before the second
        // remainder: -1 gives -1, then 3. The stored day is thus 0 to 3 days before today,
        // whatever the callback returns.
        s.CheckForUpdatesLast = env.Today - (back % 4 + 4) % 4;
        WriteSettingNumber(ini, SettingRow(SettingName::CheckForUpdatesLast), s.CheckForUpdatesLast);
        changed = true;
    }

    for (const sSettingDescriptor& d : SettingDescriptors())
        if (InMainFile(d) && d.type == SettingType::Font)
            s.*(d.font) = ReadFont(ini, d);
    return changed;
}

void WriteMainSettings(TMemIniFile& ini, sMainSettingsRecord& s)
{
    // The fonts are written last, after the correction of the scale below.
    for (const sSettingDescriptor& d : SettingDescriptors()) {
        // ReadOnly rows are skipped, so a save leaves their keys in the ini as they are.
        if (!InMainFile(d) || d.io == SettingIo::ReadOnly || d.type == SettingType::Font)
            continue;
        const QString section = QString::fromLatin1(d.section);
        const QString key = QString::fromLatin1(d.key);
        switch (d.type) {
        case SettingType::Switch:
            ini.WriteBool(section, key, d.get(s) != 0);
            break;
        case SettingType::Number:
            ini.WriteInteger(section, key, d.get(s));
            break;
        case SettingType::Text:
            ini.WriteString(section, key, s.*(d.text));
            break;
        case SettingType::Own:
            // A row of type Own brings its own pair of functions; writeOwn must produce what
            // readOwn accepts, or the setting is lost at the next load.
            d.writeOwn(ini, s);
            break;
        case SettingType::Font:
            break;
        }
    }
    // A scale outside the choices is saved once as it was loaded and then used as automatic.
    if (s.SkinScale < 0 || s.SkinScale > 3)
        s.SkinScale = 0;

    // Each font row names both its section and its record field, so a further font needs a row in
    // the table and no change here.
    for (const sSettingDescriptor& d : SettingDescriptors())
        if (InMainFile(d) && d.type == SettingType::Font)
            WriteFont(ini, d, s.*(d.font));
}


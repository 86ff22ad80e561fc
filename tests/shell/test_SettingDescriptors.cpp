// The settings table: one row per key, control and lock identifier, and every row the dialog,
// the server's locks and the language file take from it is reached through it.
#include <gtest/gtest.h>

#include <QSet>

#include "client/language/LanguageBindings.h"
#include "client/shell/SettingDescriptors.h"
#include "client/mainform/TfOptions.h"

TEST(SettingDescriptors, KeysControlsAndLockIdsAreEachUsedOnce)
{
    QSet<QString> keys;
    QSet<QString> controls;
    QSet<int> locks;
    for (const sSettingDescriptor& d : SettingDescriptors()) {
        // Keys are found without regard to case: two rows differing only in case are one key.
        const QString key = QString::number(int(d.file)) + QLatin1Char(':') + SettingPath(d).toLower();
        EXPECT_FALSE(keys.contains(key)) << qPrintable(key);
        keys.insert(key);
        if (d.control) {
            const QString control = QStringLiteral("%1#%2").arg(QLatin1String(d.control)).arg(d.param);
            EXPECT_FALSE(controls.contains(control)) << qPrintable(control);
            controls.insert(control);
        }
        if (d.lockId != 0) {
            EXPECT_FALSE(locks.contains(d.lockId)) << d.lockId;
            locks.insert(d.lockId);
            EXPECT_EQ(SettingByLockId(d.lockId), &d);
        }
        EXPECT_EQ(d.type == SettingType::Font, d.font != nullptr) << qPrintable(key);
        // A row kept in another file, or read where it is used, has no field of the record: the
        // dialog and the server's locks reach it through the main form.
        if (d.file != SettingFile::Main || d.io == SettingIo::AtUse) {
            EXPECT_TRUE(!d.get && !d.set && !d.text && !d.readOwn) << qPrintable(key);
            // The user lists' options are reached through the lists by list and option.
            if (d.file != SettingFile::UserList) {
                EXPECT_EQ(d.OnPage() || d.lockId != 0, d.clientGet && d.clientSet) << qPrintable(key);
            }
            continue;
        }
        EXPECT_EQ(d.type == SettingType::Own, d.readOwn != nullptr && d.writeOwn != nullptr) << qPrintable(key);
        EXPECT_EQ(d.type == SettingType::Text, d.text != nullptr) << qPrintable(key);
        EXPECT_EQ(d.type == SettingType::Switch || d.type == SettingType::Number, d.get && d.set) << qPrintable(key);
    }
    EXPECT_EQ(SettingByLockId(0), nullptr);
    EXPECT_EQ(SettingByLockId(99999), nullptr);
}

TEST(SettingDescriptors, EveryNamedRowIsFoundByItsName)
{
    for (const auto& [name, path] : {std::pair{SettingName::FirstStart, "Main/FirstStart"},
                                     std::pair{SettingName::CheckForUpdatesHost, "CheckForUpdates/Host"},
                                     std::pair{SettingName::CheckForUpdatesLast, "CheckForUpdates/Last"},
                                     std::pair{SettingName::CheckForUpdatesBetaVersions, "CheckForUpdates/BetaVersions"},
                                     std::pair{SettingName::BoardFont, "FontBB/"},
                                     std::pair{SettingName::ClientTcpPort, "Main/Client_TCP_port"},
                                     std::pair{SettingName::ClientUdpPort, "Main/Client_UDP_port"}}) {
        const sSettingDescriptor& d = SettingRow(name);
        EXPECT_EQ(d.name, name);
        EXPECT_EQ(SettingPath(d), QLatin1String(path));
    }
}

// Every lock identifier this client takes is one row, and each row names what the lock disables
// and has what its rule takes the imposed value into.
TEST(SettingDescriptors, EveryLockableRowIsTakenByItsRule)
{
    const QSet<int> expected = {10000, 10010, 10020, 10030, 10043, 10044, 10046, 10050, 10060, 10070, 10080, 10090,
                                10100, 10110, 10120, 10130, 10140, 10150, 10160, 10170, 10180, 10190, 10200, 10210,
                                10220, 10230, 10240, 10250, 10260, 10270, 10271, 10280, 10281, 10300, 10301, 10310,
                                10320, 10330, 10340, 10345, 10346, 10350, 10360, 10361, 10362, 10370, 10380, 10390,
                                10400, 10410, 10420, 10430, 10431, 10432, 10440, 10450, 10460, 10470, 10480, 10500,
                                10510, 10520, 10530, 10540, 10550};
    QSet<int> locks;
    for (const sSettingDescriptor& d : SettingDescriptors()) {
        if (d.lockId == 0)
            continue;
        locks.insert(d.lockId);
        EXPECT_TRUE(d.control || d.alsoLocked) << d.lockId;
        switch (d.enforced) {
        case EnforcedRule::InRange:
        case EnforcedRule::AudioDelay:
            EXPECT_LT(d.enforcedMin, d.enforcedMax) << d.lockId;
            EXPECT_TRUE(d.get && d.set) << d.lockId;
            break;
        case EnforcedRule::Folder:
            EXPECT_NE(d.text, nullptr) << d.lockId;
            break;
        case EnforcedRule::Quality:
            EXPECT_NE(d.correct, nullptr) << d.lockId;
            EXPECT_TRUE(d.get && d.set) << d.lockId;
            break;
        case EnforcedRule::Port:
            EXPECT_EQ(d.file, SettingFile::Network) << d.lockId;
            EXPECT_TRUE(d.clientGet && d.clientSet) << d.lockId;
            break;
        case EnforcedRule::UserListSwitch:
            EXPECT_EQ(d.file, SettingFile::UserList) << d.lockId;
            EXPECT_EQ(QLatin1String(d.section), d.userList == 0 ? QLatin1String("UsersList1") : QLatin1String("UsersList2"))
                << d.lockId;
            break;
        default:
            EXPECT_TRUE(d.type == SettingType::Switch || d.type == SettingType::Number) << d.lockId;
            EXPECT_TRUE(d.get && d.set) << d.lockId;
        }
    }
    EXPECT_EQ(locks, expected);
}

// The settings table: one row per key, control and lock identifier, and every row the dialog,
// the server's locks and the language file take from it is reached through it.
#include <gtest/gtest.h>

#include <QSet>

#include "client/language/LanguageBindings.h"
#include "client/shell/SettingDescriptors.h"
#include "client/shell/TfOptions.h"

TEST(SettingDescriptors, KeysControlsAndLockIdsAreEachUsedOnce)
{
    QSet<QString> keys;
    QSet<QString> controls;
    QSet<int> locks;
    for (const sSettingDescriptor& d : SettingDescriptors()) {
        // Keys are found without regard to case: two rows differing only in case are one key.
        const QString key = SettingPath(d).toLower();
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
        EXPECT_EQ(d.type == SettingType::Own, d.readOwn != nullptr && d.writeOwn != nullptr) << qPrintable(key);
        EXPECT_EQ(d.type == SettingType::Text, d.text != nullptr) << qPrintable(key);
        EXPECT_EQ(d.type == SettingType::Switch || d.type == SettingType::Number, d.get && d.set) << qPrintable(key);
    }
    EXPECT_EQ(SettingByLockId(0), nullptr);
    EXPECT_EQ(SettingByLockId(99999), nullptr);
}

TEST(SettingDescriptors, EveryControlRowIsABindingAndEveryCaptionALanguageRow)
{
    for (const sSettingDescriptor& d : SettingDescriptors()) {
        if (!d.control)
            continue;
        int bindings = 0;
        for (const sOptionBinding& b : OptionBindings()) {
            if (qstrcmp(b.control, d.control) != 0 || b.param != d.param)
                continue;
            ++bindings;
            EXPECT_EQ(b.lockId, d.lockId) << d.control;
            EXPECT_EQ(b.page, d.page) << d.control;
            EXPECT_EQ(bool(b.defaultValue), d.dialogDefault) << d.control;
        }
        EXPECT_EQ(bindings, 1) << d.control;
        EXPECT_EQ(SettingByControl(d.control, d.param), &d);

        for (const auto& [control, caption] : {std::pair{d.control, d.caption}, std::pair{d.control2, d.caption2}}) {
            if (!caption.section)
                continue;
            int rows = 0;
            for (const sLanguageBinding& row : LanguageBindings())
                if (qstrcmp(row.form, "TfOptions") == 0 && qstrcmp(row.control, control) == 0) {
                    ++rows;
                    EXPECT_STREQ(row.section, caption.section) << control;
                    EXPECT_EQ(row.text, caption.text) << control;
                }
            EXPECT_EQ(rows, 1) << control;
        }
    }
}

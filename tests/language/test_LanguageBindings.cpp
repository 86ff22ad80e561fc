// Switching the language re-labels every control of the binding table, and the spell checker's
// dictionary list follows the language and the spell-check setting.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>

#include "client/chat/TfChannels.h"
#include "client/chat/TfInviteToChannel.h"
#include "client/chat/TfNewChannel.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/startup/TfChatClient.h"
#include "client/foundation/startup/hvApplication.h"
#include "client/language/LanguageBindings.h"
#include "client/language/LanguagePart.h"
#include "client/language/SpellcheckDictionaries.h"
#include "client/shell/TfChangeAddressWarningDialog.h"
#include "client/shell/TfOptions.h"
#include "client/shell/TfProxySetup.h"
#include "tests/support/TestEnvironment.h"

namespace {

class LanguageBindingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(programDir.isValid() && dataDir.isValid());
        QDir(programDir.path()).mkpath(QStringLiteral("Languages"));
        QDir(programDir.path()).mkpath(QStringLiteral("Spellcheck"));
        SetMessageBoxHook([](const sShownMessageBox&) { return mbResultOK; });
        Application.ResetForTest();
        form = std::make_unique<TfChatClient>();
        fChatClient = form.get();
        form->ProgramFolder = programDir.path() + QLatin1Char('/');
        form->DataFolder = dataDir.path() + QLatin1Char('/');
        fProxySetup = new TfProxySetup;
        fChangeAddressWarningDialog = new TfChangeAddressWarningDialog;
        fOptions = new TfOptions;
        fNewChannel = new TfNewChannel;
        fInviteToChannel = new TfInviteToChannel;
        fChannels = new TfChannels;
    }
    void TearDown() override
    {
        delete fChannels;
        delete fInviteToChannel;
        delete fNewChannel;
        delete fOptions;
        delete fChangeAddressWarningDialog;
        delete fProxySetup;
        fChatClient = nullptr;
        form.reset();
        SetMessageBoxHook(nullptr);
        Application.ResetForTest();
    }
    QWidget* FormOf(const char* formClass) const
    {
        const QByteArray name(formClass);
        if (name == "TfOptions")
            return fOptions;
        if (name == "TfProxySetup")
            return fProxySetup;
        if (name == "TfChangeAddressWarningDialog")
            return fChangeAddressWarningDialog;
        if (name == "TfNewChannel")
            return fNewChannel;
        if (name == "TfInviteToChannel")
            return fInviteToChannel;
        if (name == "TfChannels")
            return fChannels;
        return nullptr;
    }
    // A small language of the test's own: every line names its section and number.
    void WriteMarkedLanguage(const QString& name)
    {
        QMap<QString, int> lines;
        for (const sLanguageBinding& row : LanguageBindings())
            lines[QString::fromLatin1(row.section)] = qMax(lines.value(QString::fromLatin1(row.section)), row.text + 1);
        QString text;
        for (auto it = lines.begin(); it != lines.end(); ++it) {
            text += QString(30, QLatin1Char('=')) + it.key() + QStringLiteral("=====\r\n");
            for (int i = 0; i < it.value(); ++i) {
                // The texts with a placeholder keep it, as the real ones do.
                QString line = QStringLiteral("%1 %2 %3").arg(name, it.key()).arg(i);
                if (it.key() == QLatin1String("Options") && i == 102)
                    line += QStringLiteral(" (%VALUE%)");
                if (it.key() == QLatin1String("Options") && i == 81)
                    line += QStringLiteral(" [%SEC%]");
                text += line + QStringLiteral("\r\n");
            }
        }
        QFile file(programDir.path() + QStringLiteral("/Languages/") + name + QStringLiteral(".lng"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    }
    void SwitchTo(const QString& name)
    {
        form->sMainSettings.Language = name;
        ASSERT_TRUE(form->LoadLanguage());
    }

    QTemporaryDir programDir;
    QTemporaryDir dataDir;
    std::unique_ptr<TfChatClient> form;
};

}  // namespace

TEST_F(LanguageBindingsTest, SwitchingTheLanguageRelabelsEveryBoundControl)
{
    ASSERT_TRUE(QFile::copy(testenv::sourceDir() + QStringLiteral("data/Languages/English.lng"),
                            programDir.path() + QStringLiteral("/Languages/English.lng")));
    WriteMarkedLanguage(QStringLiteral("Zz"));
    form->ListLanguages();
    fOptions->FillControls();
    fOptions->ApplyServerFlags(0, 0x20);   // the third access mode exists, so its row is set
    fOptions->SelectPage(pgSounds);
    fOptions->cbDesktopAccessMode->setCurrentIndex(1);
    SwitchTo(QStringLiteral("English"));
    QMap<int, QString> before;
    for (int i = 0; i < LanguageBindings().size(); ++i)
        before[i] = BoundTextOf(FormOf(LanguageBindings()[i].form), LanguageBindings()[i]);

    SwitchTo(QStringLiteral("Zz"));
    QStringList absent;
    int relabelled = 0;
    for (int i = 0; i < LanguageBindings().size(); ++i) {
        const sLanguageBinding& row = LanguageBindings()[i];
        QWidget* window = FormOf(row.form);
        ASSERT_NE(window, nullptr) << row.form;
        const QString shown = BoundTextOf(window, row);
        const QString where = QStringLiteral("%1.%2 %3").arg(QLatin1String(row.form), QLatin1String(row.control)).arg(row.index);
        if (shown.isNull()) {
            absent << where;
            continue;
        }
        const QString expected = LanguageBindingText(row);
        EXPECT_TRUE(expected.startsWith(QStringLiteral("Zz %1 %2").arg(QLatin1String(row.section)).arg(row.text)))
            << qPrintable(where) << " " << qPrintable(expected);
        EXPECT_EQ(shown, expected) << qPrintable(where);
        EXPECT_NE(shown, before[i]) << qPrintable(where);
        ++relabelled;
    }
    // Only the plug-ins node is missing while no plug-in is known.
    EXPECT_EQ(absent, QStringList{QStringLiteral("TfOptions.tvOptions 14")});
    EXPECT_EQ(relabelled, LanguageBindings().size() - 1);
    // Combo boxes keep their selection; the automatic scale stands in item 0.
    EXPECT_EQ(fOptions->cbDesktopAccessMode->currentIndex(), 1);
    EXPECT_EQ(fOptions->cbSkinScale->itemText(0), QStringLiteral("Zz Options 102 (100%)"));
    EXPECT_EQ(fOptions->CurrentPage(), pgSounds);
}

TEST_F(LanguageBindingsTest, ScaleItemNamesTheAutomaticScale)
{
    WriteMarkedLanguage(QStringLiteral("Zz"));
    form->ListLanguages();
    const struct {
        double scale;
        const char* text;
    } cases[] = {{1.0, "100%"}, {1.25, "100%"}, {1.5, "150%"}, {1.75, "150%"}, {2.0, "225%"}};
    for (const auto& c : cases) {
        form->ScreenScale = c.scale;
        SwitchTo(QStringLiteral("Zz"));
        EXPECT_EQ(fOptions->cbSkinScale->itemText(0), QStringLiteral("Zz Options 102 (%1)").arg(QLatin1String(c.text)))
            << c.scale;
    }
}

TEST_F(LanguageBindingsTest, SpellcheckDictionariesFollowLanguageAndSetting)
{
    const QString folder = programDir.path() + QStringLiteral("/Spellcheck/");
    for (const char* file : {"de_DE.aff", "de_DE.dic", "fr_FR.aff", "fr_FR.dic", "en_US.aff", "en_US.dic", ".aff", "x.dic"})
        QFile(folder + QLatin1String(file)).open(QIODevice::WriteOnly);
    const QString program = programDir.path() + QLatin1Char('/');
    const struct {
        const char* language;
        bool enabled;
        QStringList expected;
    } cases[] = {
        {"GERMAN", true, {"en_US", "ru_RU", "de_DE", "fr_FR"}},
        {"English", true, {"en_US", "ru_RU", "fr_FR"}},
        {"Ukrainian", true, {"en_US", "ru_RU", "uk_UA", "fr_FR"}},
        {"italian", true, {"en_US", "ru_RU", "it_IT", "fr_FR"}},
        {"German", false, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpellcheckDictionaryNames(program, QString::fromLatin1(c.language), c.enabled), c.expected) << c.language;

    WriteMarkedLanguage(QStringLiteral("German"));
    form->ListLanguages();
    form->sMainSettings.SpellcheckEnabled = true;
    SwitchTo(QStringLiteral("German"));
    EXPECT_EQ(SpellcheckDictionaries.Names, (QStringList{"en_US", "ru_RU", "de_DE", "fr_FR"}));
    // ru_RU has no files: it stays in the list, unloaded.
    EXPECT_EQ(SpellcheckDictionaries.Loaded, (QList<bool>{true, false, true, true}));
    form->sMainSettings.SpellcheckEnabled = false;
    SwitchTo(QStringLiteral("German"));
    EXPECT_TRUE(SpellcheckDictionaries.Names.isEmpty());
}

// The main form's language handling: listing the language files, loading with its fallbacks,
// the reload from the language menu, and the channel event texts.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/mainform/TfChatClient.h"
#include "client/shell/TfFirstStart.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/mainform/hvApplication.h"
#include "client/foundation/wire/hvDataGet.h"
#include "platform/IniFile.h"
#include "client/mainform/FoundationPart.h"
#include "client/language/LanguagePart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/SessionPart.h"
#include "client/shell/ShellSettingsPart.h"

namespace {

// A language file opens each section with a line of thirty equals signs, the section name and five
// more, so this constant is the part before the name. The tests that write such a file build their
// header line from it.
const QString kSectionHeader = QString(30, QLatin1Char('='));

// Gives each test its own program and data folder and a fresh main form, with message boxes
// recorded instead of shown. Tests write language files first, then call ListLanguages, set the
// Language setting and call LoadLanguage.
class LanguagePartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(programDir.isValid() && dataDir.isValid());
        QDir(programDir.path()).mkpath(QStringLiteral("Languages"));
        QDir(dataDir.path()).mkpath(QStringLiteral("Config"));
        // The hook keeps only the box's text and answers OK at once, so a box raised by a failing
        // load can't halt the test waiting for a click. It captures the fixture, which is why
        // TearDown must take it out again.
        SetMessageBoxHook([this](const sShownMessageBox& box) {
            shownBoxes.append(box.text);
            return mbResultOK;
        });
        // The application state is global and one test here ends with Terminated set, so it is
        // reset before the new form is built.
        Application.ResetForTest();
        form = std::make_unique<TfChatClient>();
        // Both folders are set with a trailing slash, and before the test body runs, so that
        // listing, loading and saving work in the temporary folders.
        form->foundationPart().ProgramFolder = programDir.path() + QLatin1Char('/');
        form->foundationPart().DataFolder = dataDir.path() + QLatin1Char('/');
    }
    void TearDown() override
    {
        // The form goes first, while the hook is still in place, so a box raised during its
        // destruction would still be caught. After that the hook, which points at this fixture, is
        // removed.
        form.reset();
        SetMessageBoxHook(nullptr);
        Application.ResetForTest();
    }
    void writeLanguage(const QString& fileName, const QString& greeting)
    {
        QFile file(programDir.path() + QStringLiteral("/Languages/") + fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QString text = kSectionHeader + QStringLiteral("MainWindow=====\r\n") + greeting + QStringLiteral("\r\n")
                             + QStringLiteral("line 1\r\n").repeated(22) + QStringLiteral("%NAME% joined\r\n%NAME% joined (f)\r\n")
                             + QStringLiteral("%NAME% left\r\n%NAME% left (f)\r\n");
        // The text is UTF-8 behind a byte order mark. The file is closed when the function
        // returns, so a load right after the call sees all of it.
        file.write(QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    }
    // Finds an entry by its exact, case-sensitive text and gives null when there is none; empty
    // slots in the list are skipped.
    QAction* menuItem(const QString& name)
    {
        for (QAction* item : form->languagePart().LanguageMenuItems)
            if (item && item->text() == name)
                return item;
        return nullptr;
    }

    // The folders are declared before the form, so they are removed only after it even if TearDown
    // did not run.
    QTemporaryDir programDir;
    QTemporaryDir dataDir;
    QStringList shownBoxes;
    std::unique_ptr<TfChatClient> form;
};

}  // namespace

TEST_F(LanguagePartTest, ListsTheLanguageFilesAndLoadsTheChosenOne)
{
    writeLanguage(QStringLiteral("English.lng"), QStringLiteral("Hello"));
    // The upper-case extension must be recognised too, while the text file created below must not
    // be listed.
    writeLanguage(QStringLiteral("German.LNG"), QStringLiteral("Hallo"));
    QFile(programDir.path() + QStringLiteral("/Languages/readme.txt")).open(QIODevice::WriteOnly);
    form->languagePart().ListLanguages();
    QStringList names = form->languagePart().LanguageList;
    // Sorted because the order in which the files are found is not part of what is tested.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("English"), QStringLiteral("German")}));
    EXPECT_EQ(form->languageTexts().GetLangString(QStringLiteral("MainWindow"), 0), QString()) << "nothing before the first load";

    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Language, QStringLiteral("German"));
    ASSERT_TRUE(form->languagePart().LoadLanguage());
    // The section is written as MainWindow in the file and asked for in lower case here, so
    // section names are matched without regard to case.
    EXPECT_EQ(form->languageTexts().GetLangString(QStringLiteral("mainwindow"), 0), QStringLiteral("Hallo"));
    ASSERT_NE(menuItem(QStringLiteral("German")), nullptr);
    EXPECT_TRUE(menuItem(QStringLiteral("German"))->isChecked());
    EXPECT_FALSE(menuItem(QStringLiteral("English"))->isChecked());
}

// Covers both fallback steps. Each one must load a file, write the name it settled on back into
// the settings and show no message box.
TEST_F(LanguagePartTest, MissingLanguageFallsBackToEnglishThenToTheFirstListed)
{
    writeLanguage(QStringLiteral("English.lng"), QStringLiteral("Hello"));
    writeLanguage(QStringLiteral("German.lng"), QStringLiteral("Hallo"));
    form->languagePart().ListLanguages();
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Language, QStringLiteral("Klingon"));
    ASSERT_TRUE(form->languagePart().LoadLanguage());
    EXPECT_EQ(form->shellSettingsPart().MainSettings().Language, QStringLiteral("English"));
    EXPECT_EQ(form->languageTexts().GetLangString(QStringLiteral("MainWindow"), 0), QStringLiteral("Hello"));
    EXPECT_TRUE(menuItem(QStringLiteral("English"))->isChecked());

    // With English gone and the list read again, only German is left, so the second load has to
    // take the first listed language.
    QFile::remove(programDir.path() + QStringLiteral("/Languages/English.lng"));
    form->languagePart().ListLanguages();
    // The first fallback replaced the setting with English, so the unlisted name has to be set
    // again.
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Language, QStringLiteral("Klingon"));
    ASSERT_TRUE(form->languagePart().LoadLanguage());
    EXPECT_EQ(form->shellSettingsPart().MainSettings().Language, QStringLiteral("German"));
    EXPECT_EQ(form->languageTexts().GetLangString(QStringLiteral("MainWindow"), 0), QStringLiteral("Hallo"));
    EXPECT_TRUE(shownBoxes.isEmpty()) << "the fallback is silent";
}

// A failed load shows one box, marks the start-up as failed and terminates the application, but
// must leave the texts loaded earlier usable.
TEST_F(LanguagePartTest, NoLanguageFileEndsTheProgramWithCode400)
{
    writeLanguage(QStringLiteral("English.lng"), QStringLiteral("Hello"));
    form->languagePart().ListLanguages();
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Language, QStringLiteral("English"));
    ASSERT_TRUE(form->languagePart().LoadLanguage());
    // ListLanguages is not called again after this, and neither the German file chosen next nor
    // the English one to fall back on exists on the disk.
    QFile::remove(programDir.path() + QStringLiteral("/Languages/English.lng"));
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Language, QStringLiteral("German"));
    EXPECT_FALSE(form->languagePart().LoadLanguage());
    ASSERT_EQ(shownBoxes.size(), 1);
    EXPECT_EQ(shownBoxes.first(), QStringLiteral("Program's start-up folder is corrupted (400)"));
    EXPECT_TRUE(form->foundationPart().StartupFailed);
    EXPECT_TRUE(Application.Terminated());
    EXPECT_EQ(form->languageTexts().GetLangString(QStringLiteral("MainWindow"), 0), QStringLiteral("Hello")) << "texts stay";
}

// Loading tolerates a different case and keeps the setting as it was written, with no fallback.
// The check mark needs an exact match, so "english" leaves the "English" item unchecked.
TEST_F(LanguagePartTest, NameDifferingInCaseLoadsButChecksNoItem)
{
    writeLanguage(QStringLiteral("English.lng"), QStringLiteral("Hello"));
    form->languagePart().ListLanguages();
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Language, QStringLiteral("english"));
    ASSERT_TRUE(form->languagePart().LoadLanguage());
    EXPECT_EQ(form->shellSettingsPart().MainSettings().Language, QStringLiteral("english"));
    EXPECT_EQ(form->languageTexts().GetLangString(QStringLiteral("MainWindow"), 0), QStringLiteral("Hello"));
    EXPECT_FALSE(menuItem(QStringLiteral("English"))->isChecked());
}

TEST_F(LanguagePartTest, MenuClickReloadsTheTextsAndSavesTheSettings)
{
    writeLanguage(QStringLiteral("English.lng"), QStringLiteral("Hello"));
    writeLanguage(QStringLiteral("German.lng"), QStringLiteral("Hallo"));
    form->languagePart().ListLanguages();
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Language, QStringLiteral("English"));
    QStringList applied;
    // The applier reads the text itself, so the values it collects show that it runs once per load
    // and only after the new texts are in place.
    form->languagePart().AddLanguageApplier([&] { applied << form->languageTexts().GetLangString(QStringLiteral("MainWindow"), 0); });
    ASSERT_TRUE(form->languagePart().LoadLanguage());

    menuItem(QStringLiteral("German"))->trigger();
    EXPECT_EQ(applied, (QStringList{QStringLiteral("Hello"), QStringLiteral("Hallo")}));
    EXPECT_EQ(form->shellSettingsPart().MainSettings().Language, QStringLiteral("German"));
    EXPECT_TRUE(menuItem(QStringLiteral("German"))->isChecked());
    EXPECT_FALSE(menuItem(QStringLiteral("English"))->isChecked());
    // Read back from the disk, since the settings in memory would look right even if the click had
    // not saved them.
    const TMemIniFile saved(dataDir.path() + QStringLiteral("/Config/Main.ini"));
    EXPECT_EQ(saved.ReadString(QStringLiteral("Main"), QStringLiteral("Language"), QString()), QStringLiteral("German"));
}

TEST_F(LanguagePartTest, MenuClickWithTagOutOfRangeOnlySaves)
{
    writeLanguage(QStringLiteral("English.lng"), QStringLiteral("Hello"));
    form->languagePart().ListLanguages();
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Language, QStringLiteral("English"));
    ASSERT_TRUE(form->languagePart().LoadLanguage());
    QAction stray;
    // The item's data is its index in the language list; 7 lies outside a list of one language.
    stray.setData(7);
    // Changes an unrelated setting so that the save can be seen. The read at the end defaults to
    // true, so false can only come from the written file.
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Sounds, false);
    form->languagePart().LanguageItemClick(&stray);
    EXPECT_EQ(form->shellSettingsPart().MainSettings().Language, QStringLiteral("English"));
    const TMemIniFile saved(dataDir.path() + QStringLiteral("/Config/Main.ini"));
    EXPECT_FALSE(saved.ReadBool(QStringLiteral("Main"), QStringLiteral("Sounds"), true));
}

// Event kind 2 is a join and 3 a leave; the second argument picks the male (0) or female (1) text.
// Wordings from the server win over the language file when they match the current language and
// their list is not empty.
TEST_F(LanguagePartTest, ChannelEventTextsFromTheServerOrTheLanguageFile)
{
    writeLanguage(QStringLiteral("English.lng"), QStringLiteral("Hello"));
    form->languagePart().ListLanguages();
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Language, QStringLiteral("English"));
    ASSERT_TRUE(form->languagePart().LoadLanguage());
    EXPECT_EQ(form->languagePart().GetChannelEventText(2, 0), QStringLiteral("%NAME% joined"));
    EXPECT_EQ(form->languagePart().GetChannelEventText(2, 1), QStringLiteral("%NAME% joined (f)"));
    EXPECT_EQ(form->languagePart().GetChannelEventText(3, 0), QStringLiteral("%NAME% left"));
    EXPECT_EQ(form->languagePart().GetChannelEventText(3, 1), QStringLiteral("%NAME% left (f)"));
    EXPECT_EQ(form->languagePart().GetChannelEventText(10, 0), QString());

    // One language, then its name as a length byte and UTF-16 units, low byte first. The packet
    // code is absent because the body goes straight to the handler, not through the dispatcher.
    QByteArray body;
    body.append(char(1));
    body.append(char(7));
    for (QChar ch : QStringLiteral("English")) {
        body.append(char(ch.unicode()));
        body.append('\0');
    }
    // The join list comes before the leave list. The first join line has a male and a female part,
    // the second has one text for both.
    AppendStringA16(body, PackStringListW8({QStringLiteral("he;she"), QStringLiteral("someone")}));
    AppendStringA16(body, PackStringListW8({}));
    hvDataGet data;
    data.SetData(body);
    form->languagePart().HandleReplacementTexts(data);
    ASSERT_EQ(form->languagePart().ReplacementTextsCount, 1);
    // With two join lines, bytes 0 to 127 choose the first and 128 to 255 the second, so 0 gives
    // "he;she" and 200 gives "someone".
    form->languagePart().EventVariantByte = 0;
    EXPECT_EQ(form->languagePart().GetChannelEventText(2, 1), QStringLiteral("she"));
    form->languagePart().EventVariantByte = 200;
    EXPECT_EQ(form->languagePart().GetChannelEventText(2, 1), QStringLiteral("someone"));
    EXPECT_EQ(form->languagePart().GetChannelEventText(3, 0), QStringLiteral("%NAME% left")) << "empty leave list";
    // Server wordings are looked up by the exact language name, so the lower-case setting finds
    // none and the text of the loaded file comes back.
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Language, QStringLiteral("english"));
    EXPECT_EQ(form->languagePart().GetChannelEventText(2, 1), QStringLiteral("%NAME% joined (f)"));
    form->languagePart().ClearReplacementTexts();
    EXPECT_EQ(form->languagePart().ReplacementTextsCount, 0);
}

TEST_F(LanguagePartTest, LoadSetsTheTextsOfTheWindows)
{
    QFile file(programDir.path() + QStringLiteral("/Languages/English.lng"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write((kSectionHeader + QStringLiteral("Options=====\r\n") + QStringLiteral("x\r\n").repeated(14)
                + QStringLiteral("Address of the server:\r\n"))
                   .toUtf8());
    // Closed by hand because the object lives to the end of the test, and the bytes must be on the
    // disk before the load.
    file.close();
    form->languagePart().ListLanguages();
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Language, QStringLiteral("English"));
    TfChatClient* previousForm = fChatClient;
    // The global main form is switched to this test's form before the dialog is built on the main
    // form's links, and put back at the end.
    fChatClient = form.get();
    auto dialog = std::make_unique<TfFirstStart>(hvLinks::OfMainForm());
    fFirstStart = dialog.get();
    // Expected rather than asserted, so that a failed load still reaches the lines that destroy
    // the dialog and restore the global.
    EXPECT_TRUE(form->languagePart().LoadLanguage());
    EXPECT_EQ(dialog->lbAddress->text(), QStringLiteral("Address of the server:"));
    dialog.reset();
    fChatClient = previousForm;
}

// Sends whole packets through DispatchServerPacket, so here the first byte of each is its code.
// Code 93 fills the store, code 22 supplies the variant byte, and the texts then follow from both.
TEST_F(LanguagePartTest, ServerCode93AndTheEventByteReachTheStoreThroughTheDispatcher)
{
    writeLanguage(QStringLiteral("English.lng"), QStringLiteral("Hello"));
    form->languagePart().ListLanguages();
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Language, QStringLiteral("English"));
    ASSERT_TRUE(form->languagePart().LoadLanguage());
    form->connectionPart().Connected = true;

    QByteArray body;
    body.append(char(93));
    body.append(char(1));
    body.append(char(7));
    for (QChar ch : QStringLiteral("English")) {
        body.append(char(ch.unicode()));
        body.append('\0');
    }
    AppendStringA16(body, PackStringListW8({QStringLiteral("in-a"), QStringLiteral("in-b"), QStringLiteral("in-c")}));
    AppendStringA16(body, PackStringListW8({QStringLiteral("out")}));
    hvDataGet packet;
    packet.SetData(body);
    form->sessionPart().DispatchServerPacket(packet);
    ASSERT_EQ(form->languagePart().ReplacementTextsCount, 1);

    // Code 22 (user went offline) carries the variant byte after its name, even for an unknown user.
    QByteArray offline;
    offline.append(char(22));
    offline.append(char(1));
    offline.append('x');
    offline.append('\0');
    // 171 is the lowest byte that selects the third of three lines: 171 * 3 / 256 is 2 after
    // rounding down, while 170 would still give 1.
    offline.append(char(171));
    hvDataGet event;
    event.SetData(offline);
    form->sessionPart().DispatchServerPacket(event);
    EXPECT_EQ(form->languagePart().EventVariantByte, 171);
    EXPECT_EQ(form->languagePart().GetChannelEventText(2, 0), QStringLiteral("in-c"));
    // A list with one line yields that line for every variant byte, and with no separator in it
    // the female text is the same.
    EXPECT_EQ(form->languagePart().GetChannelEventText(3, 1), QStringLiteral("out"));

    QByteArray empty;
    // A packet that holds nothing but its code empties the store, and the texts fall back to the
    // language file.
    empty.append(char(93));
    hvDataGet clear;
    clear.SetData(empty);
    form->sessionPart().DispatchServerPacket(clear);
    EXPECT_EQ(form->languagePart().ReplacementTextsCount, 0);
    EXPECT_EQ(form->languagePart().GetChannelEventText(2, 0), QStringLiteral("%NAME% joined"));
    form->connectionPart().Connected = false;
}

// The rules information window fed by server code 85, and the external commands dialog.
#include "tests/contacts/ContactsFixture.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/IniFile.h"
#include "client/parts/LanguageTexts.h"
#include "client/shell/ShellSettingsPart.h"

namespace {

// Plays server answers into the rules information window and works the external commands dialog as
// a user would. In the first part command 17 asks about a user and Answer delivers the reply; the
// order counts, since the window takes only an answer about the user asked for last. In the second
// part the steps are handed to WhenModal before Execute, because Execute returns only once the
// dialog has closed.
class RulesInformationTest : public ContactsTest {
protected:
    // Builds the reply in its field order: a byte, the name, then the mask as a 16-bit word, which
    // leaves room for bits 0 to 15.
    void Answer(const QString& name, int mask) {
        Dispatch(85, ByteToBin(11) + PackStringW8(name) + WordToBin(mask));
    }
    QStringList Lines() const { return fIgnoreInformation->mIgnoreInformation->toPlainText().split(QLatin1Char('\n')); }
};

TEST_F(RulesInformationTest, AnswerListsTheIgnoredKindsInTheDialogsOrder) {
    Online(QStringLiteral("bob"));
    Run(17, {QStringLiteral("bob")});
    // The mask is 1 + 4096 + 1024 + 32 = 5153. The expected texts run 31, 41, 35, 36, so the order
    // is checked and not just the set.
    Answer(QStringLiteral("bob"), (1 << 0) | (1 << 12) | (1 << 10) | (1 << 5));
    EXPECT_TRUE(fIgnoreInformation->mIgnoreInformation->isVisible());
    const auto t = [this](int i) { return QStringLiteral("- ") + client->languageTexts().GetLangString(QStringLiteral("Ignore"), i); };
    EXPECT_EQ(Lines(), (QStringList{client->languageTexts().GetLangString(QStringLiteral("Ignore"), 2).replace(QStringLiteral("%NAME%"), QStringLiteral("bob")),
                                    QString(), t(31), t(41), t(35), t(36)}));
}

TEST_F(RulesInformationTest, MaskZeroGivesOneLineAndUnusedBitsNoItems) {
    Online(QStringLiteral("bob"));
    Run(17, {QStringLiteral("bob")});
    Answer(QStringLiteral("bob"), 0);
    // With nothing ignored a different sentence stands alone, with no blank line and no items.
    EXPECT_EQ(Lines(), QStringList{client->languageTexts().GetLangString(QStringLiteral("Ignore"), 1).replace(QStringLiteral("%NAME%"), QStringLiteral("bob"))});
    Answer(QStringLiteral("bob"), (1 << 4) | (1 << 13) | (1 << 15));
    // The mask is not zero, so the heading and the blank line appear, but none of these three bits
    // has a text to list.
    EXPECT_EQ(Lines().size(), 2);
    EXPECT_TRUE(Lines()[1].isEmpty());
}

TEST_F(RulesInformationTest, AnAnswerAboutAnEarlierQuestionIsDropped) {
    Online(QStringLiteral("bob"));
    Online(QStringLiteral("carol"));
    Run(17, {QStringLiteral("bob")});
    Answer(QStringLiteral("bob"), 1);
    Run(17, {QStringLiteral("carol")});
    // A new question hides the old text until its own answer comes.
    EXPECT_TRUE(fIgnoreInformation->mIgnoreInformation->isHidden());
    Answer(QStringLiteral("bob"), 0);
    // isHidden looks at the text field's own state, so the check also works below, when the window
    // is closed.
    EXPECT_TRUE(fIgnoreInformation->mIgnoreInformation->isHidden());
    fIgnoreInformation->close();
    Answer(QStringLiteral("dave"), 0);
    EXPECT_TRUE(fIgnoreInformation->mIgnoreInformation->isHidden());
    // Closing the window does not withdraw the question: carol's answer is still taken, while
    // dave's was dropped.
    Answer(QStringLiteral("carol"), 4);
    EXPECT_FALSE(fIgnoreInformation->mIgnoreInformation->isHidden());
}

class ExternalCommandsDialogTest : public ContactsTest {
protected:
    QString CommandsFile() const { return root + QStringLiteral("Config/Commands.ini"); }
};

TEST_F(ExternalCommandsDialogTest, OkStoresTheTextsAsTypedAndEscChangesNothing) {
    client->shellSettingsPart().ExternalCommands[0] = {QStringLiteral("Ping"), QStringLiteral("ping %IP%")};
    // Queued before Execute, which blocks; the Escape at the end is what lets it return false.
    WhenModal([] {
        EXPECT_EQ(fUserListExternalCommandsConfigure->eocn[0]->text(), QStringLiteral("Ping"));
        fUserListExternalCommandsConfigure->eocn[1]->setText(QStringLiteral(" Trace "));
        fUserListExternalCommandsConfigure->eoc[1]->setText(QStringLiteral("traceroute %IP%"));
        QTest::keyClick(fUserListExternalCommandsConfigure, Qt::Key_Escape);
    });
    EXPECT_FALSE(fUserListExternalCommandsConfigure->Execute());
    EXPECT_TRUE(client->shellSettingsPart().ExternalCommands[1].Name.isEmpty());
    // A cancelled dialog writes nothing, so the file does not even come into being.
    EXPECT_FALSE(QFile::exists(CommandsFile()));
    WhenModal([] {
        fUserListExternalCommandsConfigure->eocn[1]->setText(QStringLiteral(" Trace "));
        fUserListExternalCommandsConfigure->eoc[1]->setText(QStringLiteral("traceroute %IP%"));
        QTest::keyClick(fUserListExternalCommandsConfigure->eoc[1], Qt::Key_Return);   // Enter does nothing
        EXPECT_TRUE(fUserListExternalCommandsConfigure->isVisible());
        QTest::mouseClick(fUserListExternalCommandsConfigure->btOK, Qt::LeftButton);
    });
    EXPECT_TRUE(fUserListExternalCommandsConfigure->Execute());
    // The spaces around the name are kept, not trimmed.
    EXPECT_EQ(client->shellSettingsPart().ExternalCommands[1].Name, QStringLiteral(" Trace "));
    EXPECT_EQ(client->shellSettingsPart().ExternalCommands[1].Command, QStringLiteral("traceroute %IP%"));
    ASSERT_TRUE(QFile::exists(CommandsFile()));
    TMemIniFile ini(CommandsFile());
    // Keys in the file count from 1, so entry 1 is stored as Command2 and entry 0 as Name1.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("Command2"), QString()), QStringLiteral("traceroute %IP%"));
    // Ping was not edited here, yet it is written as well.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("Name1"), QString()), QStringLiteral("Ping"));
}

}  // namespace

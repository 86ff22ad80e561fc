// The [History] switches and limits read from the settings file at start-up reach the history
// writer at once: lines written before any log-in (the events window's) follow them too.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "tests/shell/HistoryWriterKeys.h"
#include "client/chat/ChatStores.h"
#include "client/chat/files/hvClientLogs.h"
#include "client/mainform/FoundationPart.h"
#include "client/mainform/TfChatClient.h"
#include "client/parts/ChatLines.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/parts/ChatSurface.h"

namespace {

const QList<qint64>& kBuiltIn = kHistoryWriterBuiltIn;

class HistorySettingsAtStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + QStringLiteral("/");
        QDir().mkpath(root + QStringLiteral("Config"));
        saved = KeptByHistoryWriter();
        KeepInHistoryWriter(kBuiltIn);   // as at process start
    }
    void TearDown() override
    {
        form.reset();
        fChatClient = nullptr;
        ClientLogs.HistoryFolder.clear();
        KeepInHistoryWriter(saved);
    }
    // The main form as start-up makes it, then the settings file read as start-up reads it.
    void StartWith(const QByteArray& mainIni)
    {
        QFile ini(root + QStringLiteral("Config/Main.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(mainIni);
        ini.close();
        form = std::make_unique<TfChatClient>();
        fChatClient = form.get();
        form->foundationPart().ScreenScale = 1.0;
        form->foundationPart().DataFolder = root;
        form->chatSurface().CreateTextStyles();
        ClientLogs.PrepareHistoryFolder(root + QStringLiteral("History/"));
        form->shellSettingsPart().LoadMainSettings(root + QStringLiteral("Config/Main.ini"));
    }
    QStringList EventsLogs() const
    {
        return QDir(root + QStringLiteral("History/Events")).entryList(QDir::Files);
    }

    QTemporaryDir dir;
    QString root;
    QList<qint64> saved;
    std::unique_ptr<TfChatClient> form;
};

TEST_F(HistorySettingsAtStart, TheHistoryWriterTakesEveryKeyOfTheFileAsItIsRead)
{
    StartWith("[History]\r\nUsers=0\r\nChannels=0\r\nEvents=0\r\nImages=0\r\nMessagesForMultipleRecipients=1\r\n"
              "LimitUsersText=123\r\nLimitUsersImages=124\r\nLimitChannelsText=125\r\nLimitChannelsImages=126\r\n");
    EXPECT_EQ(KeptByHistoryWriter(), (QList<qint64>{0, 0, 0, 0, 1, 123, 124, 125, 126}));
}

// The events window writes its lines from the start, before any log-in: whether they reach the
// history is the file's switch.
TEST_F(HistorySettingsAtStart, EventsWindowLinesBeforeAnyLogInFollowTheEventsSwitchOfTheFile)
{
    const struct {
        const char* file;
        bool written;
    } cases[] = {
        {"[History]\r\nEvents=0\r\n", false},
        {"[History]\r\nEvents=1\r\n", true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.file);
        KeepInHistoryWriter(kBuiltIn);
        QDir(root + QStringLiteral("History")).removeRecursively();
        StartWith(k.file);
        form->chatLines().AddSystemLine(QStringLiteral("connecting"), QStringLiteral(";sys"), true, true,
                                        QStringLiteral("normal"));
        EXPECT_EQ(!EventsLogs().isEmpty(), k.written) << EventsLogs().join(QLatin1Char(',')).toStdString();
        form.reset();
        fChatClient = nullptr;
    }
}

}  // namespace

// The update checker against a small local update service speaking the check protocol over
// loopback: the schedule (with the test's own date), the request's bytes, and what the user is
// told for "no update", "update available", the administrators' flag, refused and broken
// answers. The checker never downloads: its button opens the download page.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include "platform/TcpClient.h"
#include <QTemporaryDir>

#include "client/accounts/hvAccounts.h"
#include "client/extensions/TfCheckForUpdates.h"
#include "client/parts/TestSeams.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/mainform/LanguageApply.h"
#include "tests/support/TestEnvironment.h"
#include "client/shell/DesktopOpen.h"
#include "platform/IniFile.h"
#include "platform/TickCount.h"
#include "tests/support/TestPeer.h"
#include "tests/support/RefusingPort.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/mainform/TfAbout.h"

#include <random>

#include <sys/ioctl.h>
#include "client/parts/ChatLines.h"
#include "client/mainform/FoundationPart.h"
#include "client/language/LanguagePart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "tests/support/SystemLinesHeard.h"
#include "client/parts/ChatSurface.h"

namespace {

constexpr int kToday = 46000;

// The update service: answers every check request with the frames it is given (or closes).
class UpdateService : public QObject {
public:
    UpdateService()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* s = server.nextPendingConnection();
            ++connections;
            connect(s, &QTcpSocket::readyRead, this, [this, s] {
                buffer += s->readAll();
                if (buffer.size() < 4)
                    return;
                const int length = BinToU24(buffer.mid(1, 3));
                if (buffer.size() < 4 + length)
                    return;
                requests.append(buffer.left(4 + length));
                buffer.clear();
                if (holdReply) {
                    // The test writes the answer itself, piece by piece.
                    answering = s;
                    return;
                }
                s->write(reply);
                s->flush();
                if (closeAfterReply)
                    s->disconnectFromHost();
            });
        });
    }
    quint16 Port() const { return server.serverPort(); }
    // An answer frame (type 3).
    static QByteArray Answer(int number, const QString& text, int flags, const QString& info = QString(),
                             const QString& line = QString(), const QByteArray& trailer = QByteArray())
    {
        QByteArray body;
        AppendByte(body, 3);
        AppendWord(body, number);
        AppendStringW8(body, text);
        AppendByte(body, flags);
        AppendStringW16(body, info);
        AppendStringW16(body, line);
        body += trailer;
        QByteArray frame("u");
        AppendU24(frame, body.size());
        return frame + body;
    }
    QTcpServer server;
    QByteArray buffer;
    QByteArray reply;
    bool closeAfterReply = true;
    // Set: a request is only taken, and the socket to answer on kept in answering.
    bool holdReply = false;
    QPointer<QTcpSocket> answering;
    QList<QByteArray> requests;
    int connections = 0;
};

class UpdateChecker : public ::testing::Test {
protected:
    void SetUp() override
    {
        testseams::SetDayNumberSource([] { return kToday; });
        client = std::make_unique<TfChatClient>();
        fChatClient = client.get();
        client->foundationPart().DataFolder = data.path() + QLatin1Char('/');
        QDir().mkpath(client->foundationPart().DataFolder + QStringLiteral("Config"));
        QByteArray lng = QByteArray(30, '=') + "CheckForUpdates=====\r\n";
        for (int i = 0; i < 12; ++i)
            lng += "Update#" + QByteArray::number(i) + " %NUM%\r\n";
        client->languagePart().LanguageFile.LoadFromBytes(lng);
        client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Language, QStringLiteral("English"));
        client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::CheckForUpdatesEnabled, true);
        client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::BetaVersions, false);
        client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::CheckForUpdatesLast, kToday - 10);
        client->connectionPart().NoteServerVersion(592);
        client->connectionPart().PacketCapture = [this](int command, const QByteArray&) { sent.append(command); };
        SetHost(QStringLiteral("127.0.0.1:%1").arg(service.Port()));
        // The window shows only while the user is not typing: a chat window must be current.
        client->chatSurface().CreateTextStyles();
        client->chatLines().OpenChatWindow(QStringLiteral(";sys"), ChatWindowOpening::Silent);
        client->chatLines().SwitchChatWindow(QStringLiteral(";sys"), false);
        form = new TfCheckForUpdates(hvLinks::OfMainForm());
        fCheckForUpdates = form;
        desktopopen::SetHook([this](const QString& target) { opened.append(target); });
    }
    void TearDown() override
    {
        desktopopen::SetHook(nullptr);
        delete form;
        fChatClient = nullptr;
        client.reset();
        Accounts.Rights = 0;
        testseams::SetDayNumberSource(nullptr);
    }
    void SetHost(const QString& host)
    {
        TMemIniFile ini(client->foundationPart().DataFolder + QStringLiteral("Config/Main.ini"));
        ini.WriteString(QStringLiteral("CheckForUpdates"), QStringLiteral("Host"), host);
        ini.UpdateFile();
    }
    int SavedLast()
    {
        TMemIniFile ini(client->foundationPart().DataFolder + QStringLiteral("Config/Main.ini"));
        return ini.ReadInteger(QStringLiteral("CheckForUpdates"), QStringLiteral("Last"), 0);
    }
    // Runs a check to its end; false when it never ended.
    bool Check(bool manual = false, bool server = false)
    {
        form->StartCheck(manual, server);
        return testpeer::PumpUntil([this] { return !form->Connected(); });
    }
    QStringList Lines() const
    {
        QStringList out;
        for (const sSystemLine& l : testpeer::SystemLines().Lines(QStringLiteral(";sys")))
            out << l.text;
        return out;
    }

    QTemporaryDir data;
    std::unique_ptr<TfChatClient> client;
    TfCheckForUpdates* form = nullptr;
    UpdateService service;
    QList<int> sent;
    QStringList opened;
};

TEST_F(UpdateChecker, ScheduleWeeklyOrDailyForBetasAndAlwaysWhenAsked)
{
    service.reply = UpdateService::Answer(600, QStringLiteral("6.00"), 0x01);
    const struct {
        const char* what;
        bool beta;
        int daysAgo;
        bool manual, server;
        bool contacts;
    } cases[] = {
        {"six days ago", false, 6, false, false, false},
        {"seven days ago", false, 7, false, false, false},
        {"eight days ago", false, 8, false, false, true},
        {"beta, today", true, 0, false, false, false},
        {"beta, yesterday", true, 1, false, false, true},
        {"manual, today", false, 0, true, false, true},
        {"server, today", false, 0, false, true, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::BetaVersions, k.beta);
        client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::CheckForUpdatesLast, kToday - k.daysAgo);
        const int before = service.connections;
        ASSERT_TRUE(Check(k.manual, k.server));
        if (k.contacts)
            EXPECT_TRUE(testpeer::PumpUntil([&] { return service.connections > before; }));
        else
            testpeer::PumpFor(50);
        EXPECT_EQ(service.connections > before, k.contacts);
    }
}

TEST_F(UpdateChecker, RequestCarriesTheClientsFactsAndNoTraceOfTheChatServer)
{
    service.reply = UpdateService::Answer(600, QStringLiteral("6.00"), 0x01);
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::BetaVersions, true);
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::CheckForUpdatesLast, kToday - 300);
    ASSERT_TRUE(Check(true, false));
    ASSERT_EQ(service.requests.size(), 1);
    const QByteArray r = service.requests[0];
    ASSERT_EQ(r.size(), 4 + 1 + 2 + 2 + 2 + 4 + 16 + 1 + 1);
    EXPECT_EQ(r.left(4), QByteArray("u\x1D\x00\x00", 4));
    EXPECT_EQ(r.at(4), 1);
    EXPECT_EQ(BinToWord(r.mid(5, 2)), FoundationPart::ClientBuild);
    EXPECT_EQ(BinToWord(r.mid(7, 2)), 592);
    EXPECT_EQ(r.mid(9, 2), QByteArray("en"));
    EXPECT_EQ(r.mid(15, 16), QByteArray(16, '\0'));
    EXPECT_EQ(quint8(r.at(31)), 0x01 | 0x02 | 0x08);
    EXPECT_EQ(quint8(r.at(32)), 300 % 256);
}

TEST_F(UpdateChecker, ShortLanguageNamesAndFramesWithoutPayload)
{
    // A one-letter language name is sent as "xx"; a frame holding only its type is taken (and
    // ignored) before the answer behind it.
    QByteArray empty("u");
    AppendU24(empty, 1);
    AppendByte(empty, 7);
    service.reply = empty + UpdateService::Answer(600, QStringLiteral("6.00"), 0x01);
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Language, QStringLiteral("E"));
    ASSERT_TRUE(Check(true));
    ASSERT_EQ(service.requests.size(), 1);
    EXPECT_EQ(service.requests[0].mid(9, 2), QByteArray("xx"));
    EXPECT_EQ(Lines().last(), QStringLiteral("Update#3 %NUM%"));
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Language, QStringLiteral("Ru"));
    ASSERT_TRUE(Check(true));
    EXPECT_EQ(service.requests[1].mid(9, 2), QByteArray("ru"));
    // A port out of range, or a port without a host, is no service at all.
    for (const char* host : {"127.0.0.1:65536", ":1234", "127.0.0.1:0"}) {
        SCOPED_TRACE(host);
        SetHost(QString::fromLatin1(host));
        testpeer::SystemLines().Clear();
        form->StartCheck(false, true);
        EXPECT_FALSE(form->Connected());
        EXPECT_TRUE(Lines().isEmpty());
    }
    SetHost(QStringLiteral("127.0.0.1:%1").arg(service.Port()));
    ASSERT_TRUE(Check(false, true));
    EXPECT_EQ(service.requests.size(), 3);
}

TEST_F(UpdateChecker, NoUpdateIsSaidAndTheDayIsStamped)
{
    service.reply = UpdateService::Answer(600, QStringLiteral("6.00"), 0x01);
    ASSERT_TRUE(Check());
    EXPECT_EQ(Lines(), (QStringList{QStringLiteral("Update#0 %NUM%"), QStringLiteral("Update#3 %NUM%")}));
    EXPECT_EQ(client->shellSettingsPart().MainSettings().CheckForUpdatesLast, kToday);
    EXPECT_EQ(SavedLast(), kToday);
    EXPECT_FALSE(form->isVisible());
    // The service's own line wins over the language's.
    testpeer::SystemLines().Clear();
    service.reply = UpdateService::Answer(600, QStringLiteral("6.00"), 0x01, QString(), QStringLiteral("all fine"));
    ASSERT_TRUE(Check(true));
    EXPECT_EQ(Lines().last(), QStringLiteral("all fine"));
}

TEST_F(UpdateChecker, UpdateAvailableShowsTheWindowWithLinksAndTheButtonOpensThePage)
{
    service.reply = UpdateService::Answer(610, QStringLiteral("6.10"), 0x02 | 0x04, QString(), QString(),
                                          QByteArray("\xC8\x03xyz", 5));
    ASSERT_TRUE(Check());
    EXPECT_EQ(Lines().last(), QStringLiteral("Update#2 6.10"));
    ASSERT_TRUE(testpeer::PumpUntil([this] { return form->isVisible(); }));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Halvenor 6.10"));
    EXPECT_EQ(form->lInformation->text(), QStringLiteral("Update#5 6.10"));
    EXPECT_TRUE(form->lbDownloadLink->isVisible());
    EXPECT_TRUE(form->lbChangesLink->isVisible());
    EXPECT_TRUE(form->pAuto->isVisible());
    // The answer's trailer is never passed on to the chat server.
    EXPECT_TRUE(sent.isEmpty());
    form->btUpdateClick();
    EXPECT_EQ(opened, QStringList{TfCheckForUpdates::DownloadPage(QStringLiteral("English"))});
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(service.connections, 1) << "nothing is downloaded";

    // With the shipped English texts the window reads as a user sees it.
    ASSERT_TRUE(client->languagePart().LanguageFile.LoadFromFile(testenv::sourceDir() + QStringLiteral("data/Languages/English.lng")));
    ApplyLanguageToForms(QStringLiteral("English"));
    ASSERT_TRUE(Check(true));
    ASSERT_TRUE(testpeer::PumpUntil([this] { return form->isVisible(); }));
    EXPECT_EQ(form->lInformation->text(), QStringLiteral("Version 6.10 is available."));
    EXPECT_EQ(form->lbDownloadLink->text(), QStringLiteral("Download"));
    EXPECT_EQ(form->lbChangesLink->text(), QStringLiteral("What is new"));
    EXPECT_EQ(form->btUpdate->text(), QStringLiteral("Open the download page"));
    EXPECT_EQ(Lines().last(), QStringLiteral("A new version is available: 6.10"));
    // HALVENOR_SCREENSHOT_DIR keeps a picture of the window for people to look at.
    const QString shots = qEnvironmentVariable("HALVENOR_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        form->grab().save(shots + QStringLiteral("/update_checker.png"));
    form->close();

    // A beta hides both links, in any letter case.
    service.reply = UpdateService::Answer(611, QStringLiteral("6.11 BeTa"), 0x02);
    ASSERT_TRUE(Check(true));
    ASSERT_TRUE(testpeer::PumpUntil([this] { return form->isVisible(); }));
    EXPECT_FALSE(form->lbDownloadLink->isVisible());
    EXPECT_FALSE(form->lbChangesLink->isVisible());
    EXPECT_FALSE(form->pAuto->isVisible());
    form->close();
}

TEST_F(UpdateChecker, AdministratorsOnlyVersionNeedsTheRights)
{
    service.reply = UpdateService::Answer(610, QStringLiteral("6.10"), 0x08);
    ASSERT_TRUE(Check());
    EXPECT_EQ(Lines().last(), QStringLiteral("Update#3 %NUM%"));
    testpeer::PumpFor(100);
    EXPECT_FALSE(form->isVisible());
    for (int rights : {0x10, 0x01}) {
        Accounts.Rights = quint16(rights);
        ASSERT_TRUE(Check(true));
        ASSERT_TRUE(testpeer::PumpUntil([this] { return form->isVisible(); }));
        EXPECT_EQ(form->lInformation->text(), QStringLiteral("Update#6 6.10"));
        form->close();
    }
}

TEST_F(UpdateChecker, RefusedAndBrokenAnswersSayTheCheckFailedAndStampNothing)
{
    QByteArray tooLong("u");
    AppendU24(tooLong, 750001);
    QByteArray atLimit("u");
    AppendU24(atLimit, 750000);
    const struct {
        const char* what;
        QByteArray reply;
    } cases[] = {
        {"closed without an answer", QByteArray()},
        {"a body one above the limit", tooLong + QByteArray(64, '\0')},
        {"a wrong frame byte", QByteArray("v\x01\x00\x00\x03", 5)},
        {"an empty body", QByteArray("u\x00\x00\x00", 4)},
        {"version 0", UpdateService::Answer(0, QStringLiteral("6.00"), 0x01)},
        {"an empty version text", UpdateService::Answer(600, QString(), 0x01)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        testpeer::SystemLines().Clear();
        service.reply = k.reply;
        ASSERT_TRUE(Check());
        EXPECT_EQ(Lines().last(), QStringLiteral("Update#1 %NUM%"));
        EXPECT_EQ(client->shellSettingsPart().MainSettings().CheckForUpdatesLast, kToday - 10);
        EXPECT_EQ(SavedLast(), 0);
    }
    // A frame of exactly the limit is waited for, not refused.
    service.reply = atLimit + QByteArray(10, '\0');
    service.closeAfterReply = false;
    form->StartCheck(true, false);
    testpeer::PumpFor(200);
    EXPECT_TRUE(form->Connected());
    form->CloseConnection(false);

    // Nobody listening.
    testpeer::SystemLines().Clear();
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    SetHost(QStringLiteral("127.0.0.1:%1").arg(port));
    ASSERT_TRUE(Check(true));
    EXPECT_EQ(Lines().last(), QStringLiteral("Update#1 %NUM%"));
}

// The service's answer written in pieces, each read by the checker before the next one goes:
// split at every byte and in random pieces, the checker says nothing until the answer's last
// byte is there, and then says what the whole answer says.
TEST_F(UpdateChecker, AnAnswerInPiecesIsTakenOnlyWhenItsLastByteIsThere)
{
    QByteArray typeOnly("u");
    AppendU24(typeOnly, 1);
    AppendByte(typeOnly, 7);
    const struct {
        const char* what;
        QByteArray reply;
    } cases[] = {
        {"no update, the service's own line", UpdateService::Answer(600, QStringLiteral("6.00"), 0x01, QString(),
                                                                   QStringLiteral("all fine"))},
        {"an update, with a trailer", UpdateService::Answer(610, QStringLiteral("6.10"), 0x02 | 0x04, QStringLiteral("info"),
                                                            QString(), QByteArray("\xC8\x03xyz", 5))},
        {"a frame of its type alone first", typeOnly + UpdateService::Answer(600, QStringLiteral("6.00"), 0x01)},
    };
    struct Cut {
        const char* label;
        int seed;   // < 0 whole, 0 every byte
    };
    const Cut cuts[] = {{"whole", -1}, {"every byte", 0}, {"random, seed 1", 1}, {"random, seed 2", 2}, {"random, seed 3", 3}};
    service.holdReply = true;
    // The checker's socket has taken everything written to it (or is gone).
    const auto allRead = [this] {
        if (!form->Connected())
            return true;
        for (hvTcpClient* s : form->findChildren<hvTcpClient*>()) {
            if (!s->IsConnected())
                continue;
            int waiting = 0;
            ::ioctl(s->Descriptor(), FIONREAD, &waiting);
            if (waiting > 0)
                return false;
        }
        return true;
    };
    for (const auto& k : cases) {
        QStringList wholeLines;
        for (const Cut& cut : cuts) {
            const std::string where = std::string(k.what) + ", cut " + cut.label;
            testpeer::SystemLines().Clear();
            client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::CheckForUpdatesLast, kToday - 10);
            form->close();
            const int before = int(service.requests.size());
            form->StartCheck(true, false);
            ASSERT_TRUE(testpeer::PumpUntil([&] { return service.requests.size() > before && service.answering; }))
                << where << ": no request reached the service";
            const QStringList asking = Lines();
            std::mt19937 rng(quint32(qMax(cut.seed, 0)));
            for (qsizetype at = 0; at < k.reply.size();) {
                const qsizetype n = cut.seed < 0 ? k.reply.size() : cut.seed == 0 ? 1 : qsizetype(1 + rng() % 8);
                service.answering->write(k.reply.mid(at, n));
                service.answering->flush();
                at += n;
                ASSERT_TRUE(testpeer::PumpUntil(allRead)) << where << ": the checker left bytes unread";
                if (at < k.reply.size()) {
                    ASSERT_TRUE(form->Connected()) << where << ": the answer was taken with " << k.reply.size() - at
                                                   << " of its bytes still to come";
                    ASSERT_EQ(Lines(), asking) << where;
                }
            }
            ASSERT_TRUE(testpeer::PumpUntil([this] { return !form->Connected(); })) << where << ": the check never ended";
            if (cut.seed < 0) {
                wholeLines = Lines();
                EXPECT_EQ(wholeLines.size(), asking.size() + 1) << where << ": the answer said nothing";
                EXPECT_EQ(client->shellSettingsPart().MainSettings().CheckForUpdatesLast, kToday) << where;
            } else {
                EXPECT_EQ(Lines(), wholeLines) << where;
            }
        }
    }
}

// With no service set up, a check the user asks for cannot reach one: it says so in one line, as a
// failed check does, and over the about box, where the user is looking, in a box as well; a
// check the server asks for stays silent (checking is off).
TEST_F(UpdateChecker, ACheckAskedForWithoutAServiceSaysItFailed)
{
    SetHost(QString());
    QStringList boxes;
    SetMessageBoxHook([&boxes](const sShownMessageBox& box) {
        boxes << box.text;
        return mbResultOK;
    });
    TfAbout about(hvLinks::OfMainForm());
    fAbout = &about;
    about.show();
    form->StartCheck(true, false);
    EXPECT_EQ(Lines(), QStringList{QStringLiteral("Update#1 %NUM%")});
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Update#1 %NUM%")});
    about.hide();
    testpeer::SystemLines().Clear();
    boxes.clear();
    form->StartCheck(true, false);
    EXPECT_EQ(Lines(), QStringList{QStringLiteral("Update#1 %NUM%")});
    EXPECT_TRUE(boxes.isEmpty()) << "no box without the about box";
    testpeer::SystemLines().Clear();
    form->StartCheck(false, true);
    EXPECT_TRUE(Lines().isEmpty());
    EXPECT_EQ(service.connections, 0);
    fAbout = nullptr;
    SetMessageBoxHook(nullptr);
}

// A service that cannot be reached (nobody listens there) is said once in the system window, for
// an automatic check as much as for one the user asked for.
TEST_F(UpdateChecker, AServiceThatCannotBeReachedIsSaidOnce)
{
    RefusingPort refusing;
    SetHost(QStringLiteral("127.0.0.1:%1").arg(refusing.port));
    for (bool manual : {false, true}) {
        SCOPED_TRACE(manual ? "manual" : "automatic");
        testpeer::SystemLines().Clear();
        ASSERT_TRUE(Check(manual)) << "the check never ended";
        EXPECT_EQ(Lines(), (QStringList{QStringLiteral("Update#0 %NUM%"), QStringLiteral("Update#1 %NUM%")}));
        EXPECT_EQ(client->shellSettingsPart().MainSettings().CheckForUpdatesLast, kToday - 10) << "a failed check stamps no day";
    }
}

TEST_F(UpdateChecker, OffWhenNoHostIsSetAndSilentWhenDisabled)
{
    service.reply = UpdateService::Answer(600, QStringLiteral("6.00"), 0x01);
    SetHost(QString());
    form->StartCheck(false, false);
    testpeer::PumpFor(50);
    EXPECT_EQ(service.connections, 0);
    EXPECT_TRUE(Lines().isEmpty());
    form->StartCheck(true, false);
    EXPECT_EQ(Lines(), QStringList{QStringLiteral("Update#1 %NUM%")});

    // "Enabled" off: the automatic check asks the service but shows nothing.
    testpeer::SystemLines().Clear();
    SetHost(QStringLiteral("127.0.0.1:%1").arg(service.Port()));
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::CheckForUpdatesEnabled, false);
    ASSERT_TRUE(Check());
    EXPECT_EQ(service.connections, 1);
    EXPECT_TRUE(Lines().isEmpty());
    EXPECT_EQ(quint8(service.requests[0].at(31)), 0);
}

TEST_F(UpdateChecker, ASilentServiceIsGivenUpAtTheDeadlineAndTheNextCheckRuns)
{
    quint32 ticks = 5000000;
    SetTickCountSource([&ticks] { return ticks; });
    struct Restore {
        ~Restore() { SetTickCountSource(nullptr); }
    } restore;
    // The service takes the request and says nothing.
    service.reply = QByteArray();
    service.closeAfterReply = false;
    form->StartCheck(true, false);
    ASSERT_TRUE(testpeer::PumpUntil([this] { return service.requests.size() == 1; }));
    ticks += TfCheckForUpdates::CheckDeadlineMs - 1;
    testpeer::PumpFor(600);
    EXPECT_TRUE(form->Connected()) << "one tick before the deadline the check still waits";
    ticks += 1;
    ASSERT_TRUE(testpeer::PumpUntil([this] { return !form->Connected(); }, 3000)) << "the check was not given up";
    EXPECT_EQ(Lines().last(), QStringLiteral("Update#1 %NUM%"));
    // The next check runs and is answered.
    service.reply = UpdateService::Answer(600, QStringLiteral("6.00"), 0x01);
    service.closeAfterReply = true;
    ASSERT_TRUE(Check(true));
    EXPECT_EQ(service.connections, 2);
    EXPECT_EQ(Lines().last(), QStringLiteral("Update#3 %NUM%"));
}

TEST_F(UpdateChecker, AnAnswersTextsAreCutToWhatIsShown)
{
    const int line = TfCheckForUpdates::MaxLineText, info = TfCheckForUpdates::MaxInformationText;
    const struct {
        int lineLength, infoLength;
        int shownLine, shownInfo;
    } cases[] = {
        {line, info, line, info},
        {line + 1, info + 1, line, info},
        {65535, 65535, line, info},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.lineLength);
        service.reply = UpdateService::Answer(610, QStringLiteral("6.10"), 0x02, QString(k.infoLength, QLatin1Char('i')),
                                              QString(k.lineLength, QLatin1Char('l')));
        ASSERT_TRUE(Check(true));
        EXPECT_EQ(Lines().last(), QString(k.shownLine, QLatin1Char('l')));
        ASSERT_TRUE(testpeer::PumpUntil([this] { return form->isVisible(); }));
        EXPECT_EQ(form->lInformation->text(), QString(k.shownInfo, QLatin1Char('i')));
        form->close();
    }
}

}  // namespace

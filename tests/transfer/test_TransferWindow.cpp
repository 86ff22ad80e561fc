// The transfer window: its speed and time-left texts, the progress figures, and a whole incoming
// transfer driven through code 83 as the dispatcher hands it on, with the shipped English texts.
#include "tests/transfer/EnginePair.h"
#include "client/chat/markup/MarkupData.h"

#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QAbstractButton>
#include <QTcpSocket>
#include <QProgressBar>
#include <QPushButton>

#include "client/accounts/hvAccounts.h"
#include "client/shell/MainSettingsAccess.h"
#include "client/shell/EnforcedSettings.h"
#include "client/model/IgnoreRulesAndGroups.h"
#include "client/chat/files/hvIgnoreList.h"
#include "client/model/hvChatUsers.h"
#include "client/composer/hvComposer.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/language/LanguageBindings.h"
#include "client/transfer/TfChoseFiles.h"
#include <QHeaderView>
#include <QTreeWidget>
#include "client/transfer/TfFilesTransfer.h"
#include "client/transfer/TransferPart.h"
#include "client/transfer/TransferTexts.h"
#include "client/chat/ChatStyles.h"
#include "client/chat/markup/MarkupWriter.h"
#include "client/foundation/dialogs/TfCustomDialog.h"
#include "client/mainform/FormCreation.h"
#include "richview/RVStyle.h"
#include "richview/RichView.h"
#include "client/foundation/text/TextFormat.h"
#include "tests/support/ChooserAnswers.h"
#include "tests/support/FakeScreenSaver.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/SystemLinesHeard.h"
#include "client/mainform/FoundationPart.h"
#include "client/language/LanguagePart.h"
#include "client/parts/MediaLines.h"
#include "platform/ScreenSaverInhibit.h"
#include "client/protocol/ConnectionPart.h"
#include "client/shell/ShellSettingsPart.h"

using namespace transfertest;

TEST(TransferTexts, SpeedIsShownInTenthsOfKilobytesOrMegabytes)
{
    const struct {
        qint64 speed;
        const char* text;
    } cases[] = {
        {45678, "45.6 KB/s"}, {550, "0.5 KB/s"},     {99, "0.0 KB/s"},       {100, "0.1 KB/s"},
        {0, "0.0 KB/s"},      {999999, "999.9 KB/s"}, {1000000, "1.0 MB/s"}, {2500000, "2.5 MB/s"},
        {12345678, "12.3 MB/s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TransferSpeedText(c.speed), QString::fromLatin1(c.text)) << c.speed;
}

TEST(TransferTexts, TimeLeftPicksItsTextByTheSecondsLeft)
{
    const FileTransferText lookup = [](int i) {
        switch (i) {
        case 35: return QStringLiteral("#35 %SEC% s");
        case 18: return QStringLiteral("#18 %MIN% m %SEC% s %SEC%");
        case 5: return QStringLiteral("#5 %MIN% m");
        case 6: return QStringLiteral("#6 %HOURS% h %MIN% m");
        default: return QString();
        }
    };
    const struct {
        qint64 seconds;
        const char* text;
    } cases[] = {
        {0, "#35 0 s"},        {60, "#35 60 s"},      {61, "#18 1 m 1 s %SEC%"}, {180, "#18 3 m 0 s %SEC%"},
        {181, "#5 3 m"},       {3600, "#5 60 m"},     {3659, "#5 60 m"},         {3660, "#6 1 h 1 m"},
        {7322, "#6 2 h 2 m"},
    };
    for (const auto& c : cases) {
        // 1,000 bytes per second: the remaining bytes are the seconds times 1,000, plus a rest
        // that the integer division drops.
        EXPECT_EQ(TransferTimeLeftText(c.seconds * 1000 + 999, 1000, lookup), QString::fromLatin1(c.text)) << c.seconds;
    }
}

TEST(TransferProgressFigures, FirstSampleShowsNoSpeedAndTheEndShowsAFullGauge)
{
    TestClock clock(TestClock::Still);
    FakePipe pipe;
    FakeSide s(pipe, 0, QStringLiteral("ann"));
    FakeSide other(pipe, 1, QStringLiteral("bob"));
    TransferEngine& e = s.engine;
    e.Idle = false;
    e.IsReceiver = true;
    e.Running = true;
    e.TotalSize = 3000;
    e.FileCount = 2;
    s.progress.clear();
    e.TotalWritten = 1000;
    e.UpdateProgress();
    ASSERT_EQ(s.progress.size(), 1);
    EXPECT_FALSE(s.progress[0].HasSpeed);
    EXPECT_EQ(s.progress[0].Percent, 33);
    EXPECT_EQ(s.progress[0].FilePosition, QStringLiteral("1 / 2"));
    clock.Advance(1000);
    e.TotalWritten = 1999;
    e.UpdateProgress();
    EXPECT_TRUE(s.progress[1].HasSpeed);
    EXPECT_EQ(s.progress[1].Speed, 999);   // 999 bytes in 1 s between the oldest and newest sample
    EXPECT_TRUE(s.progress[1].HasTimeLeft);
    EXPECT_EQ(s.progress[1].SecondsLeft, 1);
    EXPECT_EQ(s.progress[1].Percent, 66);
    // No new bytes before the end: speed and time left are emptied.
    e.UpdateProgress();
    EXPECT_TRUE(s.progress[2].ClearSpeed);
    // 2,999 of 3,000 is 99 %; all of it shows the full gauge.
    clock.Advance(10);
    e.TotalWritten = 2999;
    e.UpdateProgress();
    EXPECT_EQ(s.progress[3].Percent, 99);
    clock.Advance(10);
    e.TotalWritten = 3000;
    e.UpdateProgress();
    EXPECT_EQ(s.progress[4].Percent, 100);
    EXPECT_FALSE(s.progress[4].ClearSpeed);
}

TEST(TransferProgressFigures, SpeedComesFromTheOldestOfAtMostFiftySamples)
{
    TestClock clock(TestClock::Still);
    FakePipe pipe;
    FakeSide s(pipe, 0, QStringLiteral("ann"));
    FakeSide other(pipe, 1, QStringLiteral("bob"));
    TransferEngine& e = s.engine;
    e.Idle = false;
    e.TotalSize = 1000000000;
    // 10 slow samples (1,000 bytes a second), then fast ones (10,000 bytes each 100 ms).
    for (int i = 0; i < 10; ++i) {
        clock.Advance(1000);
        e.TotalSent += 1000;
        e.UpdateProgress();
    }
    EXPECT_EQ(s.progress.last().Speed, 1000);
    for (int i = 0; i < 40; ++i) {
        clock.Advance(100);
        e.TotalSent += 10000;
        e.UpdateProgress();
    }
    // 50 samples: the oldest is the first slow one, 9 s + 4 s before the newest.
    EXPECT_EQ(e.SpeedSampleCount, 50);
    EXPECT_EQ(s.progress.last().Speed, qint64(double(410000 - 1000) / 13.0));
    clock.Advance(100);
    e.TotalSent += 10000;
    e.UpdateProgress();
    // The first slow sample has left: the oldest is now the second.
    EXPECT_EQ(e.SpeedSampleCount, 50);
    EXPECT_EQ(s.progress.last().Speed, qint64(double(420000 - 2000) / 12.1));
}

namespace {

class TransferWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(programDir.isValid() && dataDir.isValid());
        QDir(programDir.path()).mkpath(QStringLiteral("Languages"));
        ASSERT_TRUE(QFile::copy(testenv::sourceDir() + QStringLiteral("data/Languages/English.lng"),
                                programDir.path() + QStringLiteral("/Languages/English.lng")));
        SetMessageBoxHook([this](const sShownMessageBox& box) {
            boxes.append(box.text);
            return mbResultOK;
        });
        client = std::make_unique<TfChatClient>();
        fChatClient = client.get();
        client->foundationPart().DataFolder = dataDir.path() + QLatin1Char('/');
        client->foundationPart().ProgramFolder = programDir.path() + QLatin1Char('/');
        client->foundationPart().ReceivedFilesFolder = dataDir.path() + QStringLiteral("/Received/");
        client->connectionPart().Connected = true;
        // A port the system chooses: the configured one (the same in every copy of this program)
        // is taken by whichever test program listens on it first when they run side by side, and
        // the accepted transfer then announces that it cannot listen. The tests read the port
        // from the announcement.
        client->shellSettingsPart().sNetworkSettings.Client_TCP_port = 0;
        client->connectionPart().PacketCapture = [this](int command, const QByteArray& payload) {
            if (command == 204)
                sent.append(payload);
        };
        client->languagePart().ListLanguages();
        client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Language, QStringLiteral("English"));
        ASSERT_TRUE(client->languagePart().LoadLanguage());
        sServerOptions = ServerOptionsRecord();
        sServerOptions.Flags = 0x02;
        sServerOptions.FileRelayMode = 1;
        ChatUsers.Clear();
        ASSERT_TRUE(ChatUsers.AddUser());
        hvChatUsers::sUsers& eve = *ChatUsers.At(ChatUsers.Count - 1);
        eve.UserFlags = client->foundationPart().OwnUserFlags;
        eve.ClientVersion = 595;
        eve.Address = QStringLiteral("127.0.0.1");
        ChatUsers.SetName(ChatUsers.Count - 1, QStringLiteral("eve"));
        // The program's windows are declared as at start-up: the question box is one of them.
        CreateOtherForms();
        window = new TfFilesTransfer(hvLinks::OfMainForm());
        fFilesTransfer = window;
        ApplyLanguageBindings(window, "TfFilesTransfer");
        chooser = new TfChoseFiles;
        fChoseFiles = chooser;
    }
    void TearDown() override
    {
        DestroyOtherForms();
        delete chooser;
        delete window;
        fChoseFiles = nullptr;
        fFilesTransfer = nullptr;
        ChatUsers.Clear();
        sServerOptions = ServerOptionsRecord();
        fChatClient = nullptr;
        client.reset();
        SetMessageBoxHook(nullptr);
    }
    // Code 83 as the dispatcher hands it on.
    void Dispatch(const QByteArray& body)
    {
        hvDataGet d;
        d.SetData(body);
        client->transferPart().HandleFileTransferSignal(d);
    }
    void Offer(qint32 count, qint64 total, const QString& objectText = QStringLiteral("holiday photos"),
               const QString& peer = QStringLiteral("eve"))
    {
        QByteArray rest;
        AppendStringW8(rest, objectText);
        AppendInt(rest, count);
        AppendInt64(rest, total);
        Dispatch(code83(0, peer, rest));
    }
    // The online user who offers is called name from now on.
    void RenamePeer(const QString& name) { ChatUsers.SetName(ChatUsers.Count - 1, name); }
    void Grab(const QString& name)
    {
        window->show();
        QCoreApplication::processEvents();
        window->grab().save(QStringLiteral("/tmp/xfer36-") + name + QStringLiteral(".png"));
    }
    QString text(int i) const { return client->languageTexts().GetLangString(QStringLiteral("FileTransfer"), i); }

    QTemporaryDir programDir, dataDir;
    std::unique_ptr<TfChatClient> client;
    TfFilesTransfer* window = nullptr;
    TfChoseFiles* chooser = nullptr;
    QList<QByteArray> sent;
    QStringList boxes;
};

}  // namespace

TEST_F(TransferWindowTest, AnIncomingTransferIsShownAcceptedAndEndsWithTheReceivedLine)
{
    const QByteArray a(600000, 'a'), b(400000, 'b');
    Offer(3, a.size() + b.size());
    EXPECT_EQ(window->lbIP->text(), QStringLiteral("eve"));
    EXPECT_EQ(window->lbName->text(), QStringLiteral("holiday photos"));
    EXPECT_TRUE(window->btAccept->isVisibleTo(window));
    EXPECT_EQ(window->lbStatus->text(), text(24));
    EXPECT_EQ(window->eDir->text(), dataDir.path() + QStringLiteral("/Received/eve/"));
    EXPECT_TRUE(client->transferPart().FileTransferRunning());
    EXPECT_EQ(client->transferPart().TransferPeerName(), QStringLiteral("eve"));
    Grab(QStringLiteral("offer"));

    window->btAccept->click();
    ASSERT_FALSE(sent.isEmpty());
    hvDataGet d;
    d.SetData(sent.last());
    EXPECT_EQ(d.ReadByte(), 1);   // the listening announcement
    EXPECT_EQ(d.ReadStringW8(), QStringLiteral("eve"));
    EXPECT_FALSE(window->btAccept->isVisibleTo(window));
    EXPECT_EQ(window->lbStatus->text(), text(20)) << "the receiving side says it receives";

    // The sender cannot connect either way and relays.
    Dispatch(controlCode(20));
    Dispatch(relayed(1, listBody({{QStringLiteral("pics\\"), 0}, {QStringLiteral("pics\\a.jpg"), a.size()},
                                  {QStringLiteral("pics\\b.jpg"), b.size()}})));
    Dispatch(relayed(0, a.left(500000)));
    EXPECT_EQ(window->pbProcess->value(), 50);
    EXPECT_EQ(window->pFilePos->text(), QStringLiteral("1 / 2")) << "the first of two files; the folder is no file";
    EXPECT_EQ(window->windowTitle(), ReplaceFirst(text(2), QStringLiteral("%PER%"), QStringLiteral("50")));
    Grab(QStringLiteral("progress"));
    Dispatch(relayed(0, a.mid(500000) + b));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !client->transferPart().FileTransferRunning(); }, 5000));
    QFile fa(window->Engine.ReceiveFolder + QStringLiteral("pics/a.jpg"));
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly));
    EXPECT_EQ(fa.readAll(), a);
    const QList<sSystemLine> lines = testpeer::SystemLines().Lines(QStringLiteral(";sys"));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last().style, QStringLiteral("normal_flash"));
    EXPECT_TRUE(lines.last().text.contains(QStringLiteral("[url=\"/showfile:holiday photos|")));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(TransferWindowTest, AFailedTransferShowsItsReasonCountsDownAndLeavesNoReceivedLine)
{
    Offer(1, 10);
    window->btAccept->click();
    Dispatch(controlCode(20));
    Dispatch(relayed(1, listBody({{QStringLiteral("..\\evil.txt"), 10}})));
    EXPECT_EQ(window->lbStatus->text(), text(32));
    EXPECT_EQ(window->lbStatus->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(window->btCancel->text().startsWith(client->languageTexts().GetLangString(QStringLiteral("Buttons"), 5) + QStringLiteral(" [")));
    EXPECT_FALSE(window->btCancel->isEnabled());
    Grab(QStringLiteral("failed"));
    const QList<sSystemLine> lines = testpeer::SystemLines().Lines(QStringLiteral(";sys"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].style, QStringLiteral("error"));
    EXPECT_TRUE(lines[0].text.contains(QStringLiteral("eve")));
    // Code 8 went to the sender.
    hvDataGet d;
    d.SetData(sent.last());
    EXPECT_EQ(d.ReadByte(), 10);
    EXPECT_EQ(d.ReadStringW8(), QStringLiteral("eve"));
    EXPECT_EQ(d.ReadByte(), 8);
    // Further offers are answered busy while the window counts down; it closes by itself.
    Offer(1, 10);
    d.SetData(sent.last());
    d.ReadByte();
    d.ReadStringW8();
    EXPECT_EQ(d.ReadByte(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !client->transferPart().FileTransferRunning(); }, 8000));
}

TEST_F(TransferWindowTest, TheFolderButtonChangesTheReceiveFolderToTheChosenOne)
{
    Offer(1, 10);
    const QString before = window->eDir->text();
    ChooserAnswers answers({QString(), QStringLiteral("/tmp/elsewhere"), QStringLiteral("/tmp/other/")});
    window->btChangeDir->click();   // cancelled
    EXPECT_EQ(window->eDir->text(), before);
    window->btChangeDir->click();
    EXPECT_EQ(window->eDir->text(), QStringLiteral("/tmp/elsewhere/"));
    window->btChangeDir->click();
    EXPECT_EQ(window->eDir->text(), QStringLiteral("/tmp/other/"));
    EXPECT_EQ(answers.asked, QList<ChooserKind>(3, ChooserKind::Folder));
}

TEST_F(TransferWindowTest, SendingFromTheUserMenuOffersTheChosenFiles)
{
    QTemporaryDir files;
    WriteFile(files.path() + QStringLiteral("/one.txt"), 1000, 1);
    WriteFile(files.path() + QStringLiteral("/folder/two.txt"), 2000, 2);
    client->transferPart().StartFileTransferTo(QStringLiteral("eve"));
    EXPECT_TRUE(client->transferPart().FileTransferRunning());
    EXPECT_TRUE(chooser->isVisible());
    {
        // The same file twice and the root are not taken; a folder comes from its dialog without
        // the closing slash.
        ChooserAnswers answers({files.path() + QStringLiteral("/one.txt"), files.path() + QStringLiteral("/one.txt"),
                                files.path() + QStringLiteral("/folder"), QStringLiteral("/"), QString()});
        chooser->bAddFile->click();
        chooser->bAddFile->click();
        chooser->bAddFolder->click();
        chooser->bAddFolder->click();
        chooser->bAddFile->click();
        EXPECT_EQ(answers.asked, (QList<ChooserKind>{ChooserKind::OpenFile, ChooserKind::OpenFile, ChooserKind::Folder,
                                                     ChooserKind::Folder, ChooserKind::OpenFile}));
    }
    EXPECT_EQ(chooser->ChosenCount(), 2);
    chooser->btReady->click();
    ASSERT_FALSE(sent.isEmpty());
    hvDataGet d;
    d.SetData(sent.last());
    EXPECT_EQ(d.ReadByte(), 0);
    EXPECT_EQ(d.ReadStringW8(), QStringLiteral("eve"));
    EXPECT_EQ(d.ReadStringW8(), QStringLiteral("one.txt, folder"));
    EXPECT_EQ(d.ReadInt(), 3);
    EXPECT_EQ(d.ReadInt64(), 3000);
    EXPECT_EQ(window->lbStatus->text(), text(23));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chooser->isVisible(); }));
    EXPECT_TRUE(window->isVisible());
    // The receiver declines: reason 4.
    Dispatch(controlCode(2));
    EXPECT_EQ(window->Engine.EndReason, TransferEndReason::Declined);
    EXPECT_EQ(window->lbStatus->text(), text(29));
    window->close();
    EXPECT_FALSE(client->transferPart().FileTransferRunning());
}

// However the chooser closes (its Cancel, Esc, the window's close button), the transfer is
// withdrawn, the list emptied and the next transfer can start; shown again, the chooser starts
// empty, so nothing chosen for one recipient goes to the next.
TEST_F(TransferWindowTest, ClosingTheChooserWithdrawsTheTransfer)
{
    QTemporaryDir files;
    const QString file = files.path() + QStringLiteral("/one.txt");
    WriteFile(file, 10, 1);
    enum class Way { Cancel, Escape, CloseButton };
    for (const Way way : {Way::Cancel, Way::Escape, Way::CloseButton}) {
        SCOPED_TRACE(int(way));
        sent.clear();
        client->transferPart().StartFileTransferTo(QStringLiteral("eve"));
        ASSERT_TRUE(chooser->isVisible());
        chooser->DropPaths({file});
        ASSERT_EQ(chooser->ChosenCount(), 1);
        switch (way) {
        case Way::Cancel: chooser->btCancel->click(); break;
        case Way::Escape: QTest::keyClick(chooser, Qt::Key_Escape); break;
        case Way::CloseButton: chooser->close(); break;
        }
        EXPECT_FALSE(chooser->isVisible());
        EXPECT_FALSE(client->transferPart().FileTransferRunning());
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(chooser->ChosenCount(), 0);
        ASSERT_FALSE(sent.isEmpty());
        hvDataGet d;
        d.SetData(sent.last());
        EXPECT_EQ(d.ReadByte(), 10);
        d.ReadStringW8();
        EXPECT_EQ(d.ReadByte(), 4);
    }
    // Whatever was left in a hidden chooser is gone when it is shown for the next transfer.
    chooser->AddFile(file);
    client->transferPart().StartFileTransferTo(QStringLiteral("eve"));
    ASSERT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->ChosenCount(), 0);
    EXPECT_FALSE(chooser->btReady->isEnabled());
    chooser->btCancel->click();
    EXPECT_FALSE(client->transferPart().FileTransferRunning());
}

// Delete removes the selected rows whenever the list has the focus: the list's menu hides its
// delete item while nothing is selected, but that leaves the key working once rows are selected.
TEST_F(TransferWindowTest, DeleteInTheChoosersListWorksAfterItsMenuOpenedWithoutSelection)
{
    QTemporaryDir files;
    const QString one = files.path() + QStringLiteral("/one.txt"), two = files.path() + QStringLiteral("/two.txt");
    WriteFile(one, 10, 1);
    WriteFile(two, 10, 2);
    client->transferPart().StartFileTransferTo(QStringLiteral("eve"));
    ASSERT_TRUE(chooser->isVisible());
    chooser->AddFile(one);
    chooser->AddFile(two);
    QTreeWidget* list = chooser->lbObjects;
    chooser->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(chooser, 5000));
    list->setFocus();
    ASSERT_TRUE(list->hasFocus());
    // The menu asked for below the rows, with nothing selected, then dismissed.
    list->clearSelection();
    emit list->customContextMenuRequested(QPoint(5, list->viewport()->height() - 2));
    ASSERT_TRUE(chooser->pmChoseFiles->isVisible());
    EXPECT_FALSE(chooser->nDel->isVisible());
    chooser->pmChoseFiles->close();
    QTRY_VERIFY_WITH_TIMEOUT(!chooser->pmChoseFiles->isVisible(), 5000);

    list->topLevelItem(0)->setSelected(true);
    list->setCurrentItem(list->topLevelItem(0));
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(chooser->ChosenCount(), 1);
    EXPECT_EQ(chooser->Chosen(), QStringList{two});
    chooser->btCancel->click();
}

// The chooser's list draws grid lines: each row's bottom edge and the line between the name and
// the path, in the palette's light mid tone.
TEST_F(TransferWindowTest, TheChoosersListHasGridLines)
{
    QTemporaryDir files;
    const QString file = files.path() + QStringLiteral("/one.txt");
    WriteFile(file, 10, 1);
    client->transferPart().StartFileTransferTo(QStringLiteral("eve"));
    ASSERT_TRUE(chooser->isVisible());
    chooser->AddFile(file);
    QTreeWidget* list = chooser->lbObjects;
    ASSERT_EQ(list->topLevelItemCount(), 1);
    const QRect name = list->visualItemRect(list->topLevelItem(0));
    const QImage shot = list->viewport()->grab().toImage();
    const QColor line = list->palette().color(QPalette::Midlight);
    ASSERT_NE(line, list->palette().color(QPalette::Base));
    const QRect path = list->visualRect(list->model()->index(0, 1));
    // The grab rounds the colour to 8 bits a channel.
    auto isLine = [&](int x, int y) { return shot.pixelColor(x, y).rgb() == line.rgb(); };
    EXPECT_TRUE(isLine(name.left() + 5, name.bottom()));
    EXPECT_TRUE(isLine(path.left() + 5, path.bottom()));
    EXPECT_TRUE(isLine(list->header()->sectionSize(0) - 1, name.center().y()));
    EXPECT_FALSE(isLine(name.left() + 5, name.center().y()));
    chooser->btCancel->click();
}

// Several files dropped on a private chat whose partner's client cannot exchange files with this
// one (another file-transfer level): the user is told so, and no transfer starts.
TEST_F(TransferWindowTest, SeveralFilesDroppedForAPartnerOfAnotherTransferLevelAreRefusedWithAMessage)
{
    QTemporaryDir files;
    WriteFile(files.path() + QStringLiteral("/one.txt"), 10, 1);
    WriteFile(files.path() + QStringLiteral("/two.txt"), 20, 2);
    ChatUsers.At(ChatUsers.FindByName(QStringLiteral("eve")))->UserFlags = client->foundationPart().OwnUserFlags ^ 0x40;
    Accounts.CurrentLogin = QStringLiteral("me");
    boxes.clear();
    Composer.ChatWindowDropFiles(*client, QStringLiteral("&eve"),
                                 {files.path() + QStringLiteral("/one.txt"), files.path() + QStringLiteral("/two.txt")});
    Accounts.CurrentLogin.clear();
    const QString expected = ReplaceFirst(client->languageTexts().GetLangString(QStringLiteral("MainWindow"), 63),
                                          QStringLiteral("%NAME%"), QStringLiteral("eve"));
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(boxes, QStringList{expected});
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_FALSE(client->transferPart().FileTransferRunning());
    EXPECT_FALSE(chooser->isVisible());
}

TEST_F(TransferWindowTest, SeveralFilesDroppedOnAPrivateChatAreOfferedToThePartner)
{
    QTemporaryDir files;
    WriteFile(files.path() + QStringLiteral("/one.txt"), 10, 1);
    WriteFile(files.path() + QStringLiteral("/two.txt"), 20, 2);
    Accounts.CurrentLogin = QStringLiteral("me");
    Composer.ChatWindowDropFiles(*client, QStringLiteral("&eve"),
                                         {files.path() + QStringLiteral("/one.txt"), files.path() + QStringLiteral("/two.txt")});
    Accounts.CurrentLogin.clear();
    ASSERT_FALSE(sent.isEmpty());
    hvDataGet d;
    d.SetData(sent.last());
    EXPECT_EQ(d.ReadByte(), 0);
    EXPECT_EQ(d.ReadStringW8(), QStringLiteral("eve"));
    EXPECT_EQ(d.ReadStringW8(), QStringLiteral("one.txt, two.txt"));
    EXPECT_EQ(d.ReadInt(), 2);
    EXPECT_EQ(d.ReadInt64(), 30);
    window->close();
}

// Behind a router (or with a server that reports "N/A") the sender's connection may come from
// another address than the server's record of him: the window asks, without blocking anything,
// whether to take the connection from that address; taken, the files arrive. From the address of
// the record it is taken without a question.
TEST_F(TransferWindowTest, ASenderFromAnotherAddressThanTheServersRecordIsTakenWhenTheUserSaysSo)
{
    for (const char* recorded : {"10.9.8.7", "127.0.0.1"}) {
        SCOPED_TRACE(recorded);
        const bool asked = QLatin1String(recorded) != QLatin1String("127.0.0.1");
        ChatUsers.At(ChatUsers.FindByName(QStringLiteral("eve")))->Address = QString::fromLatin1(recorded);
        const QByteArray data("0123456789");
        Offer(1, data.size());
        window->btAccept->click();
        ASSERT_FALSE(sent.isEmpty());
        hvDataGet d;
        d.SetData(sent.last());
        ASSERT_EQ(d.ReadByte(), 1);
        d.ReadStringW8();
        const quint16 port = quint16(d.ReadWord());
        ASSERT_NE(port, 0);

        QTcpSocket eve;
        eve.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(eve.waitForConnected(5000));
        auto record = [](int type, const QByteArray& body) {
            QByteArray r = U24ToBin(body.size() + 1);
            AppendByte(r, type);
            return r + body;
        };
        eve.write(record(1, listBody({{QStringLiteral("f.txt"), data.size()}})));
        QByteArray answers;
        auto waitFor = [&](char op) {
            return QTest::qWaitFor([&] {
                eve.waitForReadyRead(5);
                answers += eve.readAll();
                return answers.contains(QByteArray("\x01", 1) + op);
            }, 5000);
        };
        if (asked) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return window->ConnectionQuestion() && window->ConnectionQuestion()->isVisible(); }, 5000));
            QMessageBox* box = window->ConnectionQuestion();
            EXPECT_FALSE(box->isModal());
            EXPECT_EQ(box->textFormat(), Qt::PlainText) << "the peer's name is no markup";
            EXPECT_TRUE(box->text().contains(QStringLiteral("127.0.0.1"))) << box->text().toStdString();
            EXPECT_TRUE(box->text().contains(QStringLiteral("eve")));
            // Nothing was read from the connection while the question is open.
            EXPECT_FALSE(waitFor(7));
            EXPECT_NE(window->Engine.ListeningSocket, INVALID_SOCKET) << "the listener waits on for the peer";
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
            EXPECT_EQ(window->ConnectionQuestion(), nullptr);
        }
        ASSERT_TRUE(waitFor(7)) << "the receiver never asked for the first block";
        EXPECT_EQ(window->ConnectionQuestion(), nullptr);
        EXPECT_EQ(window->Engine.ListeningSocket, INVALID_SOCKET) << "the listener stays open after the peer's connection";
        eve.write(record(0, data));
        ASSERT_TRUE(waitFor(5)) << "the receiver never reported everything received";
        QFile f(window->Engine.ReceiveFolder + QStringLiteral("f.txt"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), data);
        f.close();
        QFile::remove(f.fileName());
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->Engine.Idle; }, 10000));
    }
}

// The server's locks on the options menu (command 92) disable its items and keep the settings as
// the server left them; unlocked, the items change them.
TEST_F(TransferWindowTest, TheServersLocksKeepTheOptionsMenusSettings)
{
    Offer(1, 10);
    const sMainSettingsRecord& settings = client->shellSettingsPart().MainSettings();
    const auto acceptsFromEve = [] {
        return IgnoreList.HasRule(QStringLiteral("eve"), QStringLiteral("127.0.0.1"), IgnoreRule::AcceptFilesWithoutAsking);
    };
    const bool eveBefore = acceptsFromEve();
    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked" : "unlocked");
        CurrentEnforcedSettings().LockedControls.clear();
        if (locked)
            CurrentEnforcedSettings().LockedControls = {QStringLiteral("miReceiveFilesImmediately"), QStringLiteral("miAutoReplaceFiles")};
        client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::ReceiveFilesImmediately, false);
        client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AutoReplaceFiles, true);
        QTest::mouseClick(window->btAdditionalOptions, Qt::LeftButton);
        EXPECT_EQ(window->miReceiveFilesImmediately->isEnabled(), !locked);
        EXPECT_EQ(window->miAutoReplaceFiles->isEnabled(), !locked);
        window->pmAdditionalOptionsReceiveFiles->hide();
        // The items of the submenu are reached only through it; triggered all the same they
        // change nothing while it is locked, and the settings' listeners hear nothing.
        int changes = 0;
        const int listener = client->shellSettingsPart().MainSettingsStore().Listen([&changes](const sMainSettingsChange&) { ++changes; });
        window->miReceiveFilesImmediatelyFromAll->trigger();
        window->miReceiveFilesImmediatelyFromUser->trigger();
        window->miAutoReplaceFiles->trigger();
        client->shellSettingsPart().MainSettingsStore().Forget(listener);
        EXPECT_EQ(changes, locked ? 0 : 2);
        EXPECT_EQ(settings.ReceiveFilesImmediately, !locked);
        EXPECT_EQ(settings.AutoReplaceFiles, locked);
        EXPECT_EQ(acceptsFromEve(), locked ? eveBefore : !eveBefore);
    }
    if (acceptsFromEve() != eveBefore)
        IgnoreList.ToggleReceiveFilesWithoutRequest(QStringLiteral("eve"));
    CurrentEnforcedSettings().LockedControls.clear();
    window->close();
}

// An offer that ends before it goes out (nothing but empty files, or the receiver went offline)
// names what was chosen and its size in the chat line, as every other end does.
TEST_F(TransferWindowTest, AnOfferThatEndsBeforeItGoesOutNamesItsFilesAndSize)
{
    QTemporaryDir files;
    WriteFile(files.path() + QStringLiteral("/empty.txt"), 0, 1);
    WriteFile(files.path() + QStringLiteral("/notes.txt"), 2048, 2);
    struct Case {
        const char* name;
        QString file;
        bool peerOnline;
        TransferEndReason reason;
        qint64 size;
    };
    const Case cases[] = {
        {"nothing but empty files", QStringLiteral("empty.txt"), true, TransferEndReason::NothingToSend, 0},
        {"the receiver went offline", QStringLiteral("notes.txt"), false, TransferEndReason::PeerOffline, 2048},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        testpeer::SystemLines().Clear();
        if (!k.peerOnline)
            ChatUsers.SetName(ChatUsers.FindByName(QStringLiteral("eve")), QStringLiteral("eve-gone"));
        window->PrepareSending(QStringLiteral("eve"));
        window->BuildOffer({files.path() + QLatin1Char('/') + k.file});
        EXPECT_EQ(window->Engine.EndReason, k.reason);
        const QList<sSystemLine> lines = testpeer::SystemLines().Lines(QStringLiteral(";sys"));
        ASSERT_EQ(lines.size(), 1);
        QString expected = client->languageTexts().GetLangString(QStringLiteral("MainWindow"), 101);
        expected = ReplaceFirst(expected, QStringLiteral("%FILES%"), k.file);
        expected = ReplaceFirst(expected, QStringLiteral("%NAME%"), QStringLiteral("eve"));
        expected = ReplaceFirst(expected, QStringLiteral("%SIZE%"), FormatFileSize(k.size));
        expected = ReplaceFirst(expected, QStringLiteral("%REASON%"), window->ReasonText(k.reason));
        EXPECT_EQ(lines[0].text, expected);
        window->close();
        if (!k.peerOnline)
            ChatUsers.SetName(ChatUsers.FindByName(QStringLiteral("eve-gone")), QStringLiteral("eve"));
    }
}

// The display stays awake from an incoming offer until the transfer window closes, through the
// desktop's screen-saver inhibit service.
TEST_F(TransferWindowTest, TheDisplayStaysAwakeWhileATransferRuns)
{
    FakeScreenSaver desktop;
    if (!desktop.Start())
        GTEST_SKIP() << "no dbus-daemon";
    client->mediaLines().KeepAwakeInhibitor().SetBusAddress(desktop.Address());
    Offer(1, 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->mediaLines().KeepAwakeInhibitor().Held(); }, 5000)) << "the display may sleep";
    ASSERT_EQ(desktop.service.requests.size(), 1);
    window->close();
    EXPECT_FALSE(client->mediaLines().KeepAwakeInhibitor().Inhibited());
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.service.granted.isEmpty(); }, 5000)) << "still held";
    // An outgoing transfer from the user menu keeps it awake too, until its chooser is closed.
    client->transferPart().StartFileTransferTo(QStringLiteral("eve"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->mediaLines().KeepAwakeInhibitor().Held(); }, 5000));
    chooser->btCancel->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.service.granted.isEmpty(); }, 5000));
    client->mediaLines().KeepAwakeInhibitor().SetBusAddress(QString());
}
// The file position counts files only, on both sides: folders in the list are not files, and
// while a folder entry is current the position is that of the file after it.
TEST(TransferProgressFigures, TheFilePositionCountsFilesNotFolders)
{
    TestClock clock(TestClock::Still);
    FakePipe pipe;
    FakeSide s(pipe, 0, QStringLiteral("ann"));
    FakeSide other(pipe, 1, QStringLiteral("bob"));
    TransferEngine& e = s.engine;
    const struct {
        const char* what;
        QStringList names;
        qint32 current;
        const char* shown;
    } cases[] = {
        {"a folder of one file, on the folder", {"docs/", "docs/a.txt"}, 0, "1 / 1"},
        {"a folder of one file, on the file", {"docs/", "docs/a.txt"}, 1, "1 / 1"},
        {"two plain files", {"a.txt", "b.txt"}, 1, "2 / 2"},
        {"files between folders", {"x/", "x/a", "x/y/", "x/y/b", "x/c"}, 3, "2 / 3"},
        {"the last file before an empty folder", {"a", "b", "e/"}, 1, "2 / 2"},
        {"an empty folder at the end", {"a", "b", "e/"}, 2, "2 / 2"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        e.Idle = false;
        e.Running = true;
        e.FileNames = k.names;
        e.FileCount = qint32(k.names.size());
        e.NoteFolderEntries();
        e.CurrentFile = k.current;
        e.TotalSize = 100;
        s.progress.clear();
        e.UpdateProgress();
        ASSERT_FALSE(s.progress.isEmpty());
        EXPECT_EQ(s.progress.last().FilePosition, QString::fromLatin1(k.shown));
    }
}

namespace {

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
}

}  // namespace

// A received file that would replace one already there is asked about in a box beside the window:
// the packet's handler returns at once with the box open and the old file untouched; the box's
// answer (a button, or Esc, which keeps the file) then decides, and closing the transfer window
// takes the box away unanswered.
TEST_F(TransferWindowTest, TheReplaceQuestionStandsBesideTheWindowUntilItIsAnswered)
{
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AutoReplaceFiles, false);
    const QByteArray data(3000, 'n');
    const QByteArray old("the user's own");
    enum class Answer { Yes, No, YesToAll, NoToAll, Esc, WindowClosed };
    const struct {
        const char* name;
        Answer answer;
        bool replaced;
        bool finished;
    } cases[] = {{"yes", Answer::Yes, true, true},          {"no", Answer::No, false, true},
                 {"yes to all", Answer::YesToAll, true, true}, {"no to all", Answer::NoToAll, false, true},
                 {"esc", Answer::Esc, false, true},         {"window closed", Answer::WindowClosed, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dataDir.path() + QStringLiteral("/Received/eve/report.txt");
        QDir().mkpath(QFileInfo(path).absolutePath());
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(old);
        }
        Offer(1, data.size());
        window->btAccept->click();
        Dispatch(controlCode(20));
        Dispatch(relayed(1, listBody({{QStringLiteral("report.txt"), data.size()}})));
        Dispatch(relayed(0, data));
        // Back from the handler with the question open, and nothing written.
        QPointer<TfCustomDialog> box = window->ReplaceQuestion();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->windowModality(), Qt::NonModal);
        EXPECT_EQ(box->lbText->textFormat(), Qt::PlainText);
        const QString asked = box->lbText->text();
        EXPECT_TRUE(asked.contains(window->Engine.ReceiveFolder + QStringLiteral("report.txt"))) << asked.toStdString();
        EXPECT_TRUE(asked.contains(FormatFileSize(data.size()))) << asked.toStdString();
        EXPECT_EQ(FileBytes(path), old);
        EXPECT_TRUE(client->transferPart().FileTransferRunning());
        switch (c.answer) {
        case Answer::Yes: box->findChild<QAbstractButton*>(QStringLiteral("btYes"))->click(); break;
        case Answer::No: box->findChild<QAbstractButton*>(QStringLiteral("btNo"))->click(); break;
        case Answer::YesToAll: box->findChild<QAbstractButton*>(QStringLiteral("btYesToAll"))->click(); break;
        case Answer::NoToAll: box->findChild<QAbstractButton*>(QStringLiteral("btNoToAll"))->click(); break;
        case Answer::Esc: QTest::keyClick(box, Qt::Key_Escape); break;
        case Answer::WindowClosed: window->close(); break;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return box.isNull() || !box->isVisible(); }, 5000)) << "the box goes with its answer";
        EXPECT_EQ(window->ReplaceQuestion(), nullptr);
        if (c.finished)
            ASSERT_TRUE(QTest::qWaitFor([&] { return !client->transferPart().FileTransferRunning(); }, 5000));
        EXPECT_FALSE(client->transferPart().FileTransferRunning());
        EXPECT_EQ(FileBytes(path), c.replaced ? data : old);
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    }
}

// A peer's name is one plain folder level of the received folder, whatever it holds: the window
// offers that folder, and a file the peer sends lands in it, never in a hidden folder of the same
// name or anywhere a variable in the name would lead.
TEST_F(TransferWindowTest, APeersNameIsOnePlainFolderLevelOfTheReceivedFolder)
{
    const QString base = dataDir.path() + QStringLiteral("/Received/");
    qputenv("HV_TRANSFER_PEER_VAR", QFile::encodeName(dataDir.path() + QStringLiteral("/elsewhere")));
    const struct {
        QString peer;
        QString level;
    } cases[] = {
        {QStringLiteral(".ssh"), QStringLiteral("ssh")},
        {QStringLiteral(".config"), QStringLiteral("config")},
        {QStringLiteral(".."), QStringLiteral("_")},
        {QStringLiteral("..."), QStringLiteral("_")},
        {QStringLiteral("a/b"), QStringLiteral("a_b")},
        {QStringLiteral("..\\x"), QStringLiteral("_x")},
        {QStringLiteral("%HV_TRANSFER_PEER_VAR%"), QStringLiteral("%HV_TRANSFER_PEER_VAR%")},
        {QStringLiteral("$HOME"), QStringLiteral("$HOME")},
        {QStringLiteral("x\ny\x01z"), QStringLiteral("x_y_z")},
        // The longest name the offer can carry; in two-byte characters, more than a folder name holds.
        {QString(255, QLatin1Char('n')), QString(255, QLatin1Char('n'))},
        {QString(200, QChar(0xE9)), QString(127, QChar(0xE9))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.peer.left(40).toStdString());
        RenamePeer(c.peer);
        Offer(1, 10, QStringLiteral("x.txt"), c.peer);
        ASSERT_TRUE(client->transferPart().FileTransferRunning());
        EXPECT_EQ(window->eDir->text(), base + c.level + QLatin1Char('/'));
        EXPECT_EQ(window->Engine.ReceiveFolder, base + c.level + QLatin1Char('/'));
        window->CancelTransfer();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !client->transferPart().FileTransferRunning(); }, 5000));
    }
    qunsetenv("HV_TRANSFER_PEER_VAR");
}

// With the home folder as the received folder, a peer called ".ssh" that sends "authorized_keys"
// leaves the user's own ".ssh" alone.
TEST_F(TransferWindowTest, APeerCalledLikeAHiddenFolderWritesBesideIt)
{
    const QString home = dataDir.path() + QStringLiteral("/home");
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/.ssh")));
    {
        QFile keys(home + QStringLiteral("/.ssh/authorized_keys"));
        ASSERT_TRUE(keys.open(QIODevice::WriteOnly));
        keys.write("the user's own key\n");
    }
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::ReceivedFilesDirectory, home);
    const QString peer = QStringLiteral(".ssh");
    RenamePeer(peer);
    const QByteArray key("ssh-ed25519 AAAA the peer's key\n");
    Offer(1, key.size(), QStringLiteral("authorized_keys"), peer);
    window->btAccept->click();
    Dispatch(controlCode(20, peer));
    Dispatch(relayed(1, listBody({{QStringLiteral("authorized_keys"), key.size()}}), -1, peer));
    Dispatch(relayed(0, key, -1, peer));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !client->transferPart().FileTransferRunning(); }, 5000));
    EXPECT_EQ(FileBytes(home + QStringLiteral("/.ssh/authorized_keys")), QByteArray("the user's own key\n"));
    EXPECT_EQ(FileBytes(home + QStringLiteral("/ssh/authorized_keys")), key);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
}

// A link put where the peer's own folder would be (in a received folder others can write to) is
// not followed: the peer's files never land where it points, and the transfer ends as failed.
TEST_F(TransferWindowTest, ALinkWhereThePeersFolderWouldBeIsNotFollowed)
{
    const QString elsewhere = dataDir.path() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir().mkpath(dataDir.path() + QStringLiteral("/Received")));
    ASSERT_TRUE(QFile::link(elsewhere, dataDir.path() + QStringLiteral("/Received/eve")));
    const QByteArray key("ssh-ed25519 AAAA the peer's key\n");
    Offer(1, key.size(), QStringLiteral("authorized_keys"));
    EXPECT_EQ(window->eDir->text(), dataDir.path() + QStringLiteral("/Received/eve/"));
    window->btAccept->click();
    Dispatch(controlCode(20));
    Dispatch(relayed(1, listBody({{QStringLiteral("authorized_keys"), key.size()}})));
    Dispatch(relayed(0, key));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !client->transferPart().FileTransferRunning(); }, 8000));
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    const QList<sSystemLine> lines = testpeer::SystemLines().Lines(QStringLiteral(";sys"));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last().style, QStringLiteral("error"));
}

// The configured folder's variables are expanded; a peer's name that looks like one is not.
TEST_F(TransferWindowTest, TheConfiguredFolderIsExpandedAndThePeersNameIsNot)
{
    qputenv("HV_TRANSFER_BASE", QFile::encodeName(dataDir.path()));
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::ReceivedFilesDirectory,
                                                        QStringLiteral("%HV_TRANSFER_BASE%/in"));
    const QString peer = QStringLiteral("%HV_TRANSFER_BASE%");
    RenamePeer(peer);
    Offer(1, 10, QStringLiteral("x.txt"), peer);
    EXPECT_EQ(window->eDir->text(), dataDir.path() + QStringLiteral("/in/%HV_TRANSFER_BASE%/"));
    window->CancelTransfer();
    qunsetenv("HV_TRANSFER_BASE");
}

namespace {

// A chat line as the chat view draws it: its visible text (without the invisible joiners that
// keep a "[" from starting a tag) and the targets of the links in it.
struct DrawnLine {
    QString text;
    QStringList targets;
};

DrawnLine Draw(const QString& markup)
{
    RVStyle main, mes, forum, info;
    ChatStyles::CreateTextStyles(main, mes, forum, info);
    RichView view;
    view.SetStyle(&main);
    MarkupWriter writer;
    writer.AddMarkupText(view, markup, false, 0);
    DrawnLine out;
    for (int i = 0; i < view.ItemCount(); ++i) {
        out.text += view.GetItemText(i);
        const QString target = MarkupWriter::LinkTarget(view.GetItemTag(i));
        if (!target.isEmpty() && !out.targets.contains(target))
            out.targets.append(target);
    }
    out.text.remove(QChar(0x2060));
    return out;
}

}  // namespace

// Text from a peer in a chat line is data: drawn as it is, with no tag of its own live.
TEST(TransferTexts, APeersTextInAChatLineIsDrawnAsItIs)
{
    const QString cases[] = {
        QStringLiteral("plain"),
        QStringLiteral("[b]bold[/b] [i]x[/i]"),
        QStringLiteral("[url=http://evil.example/]click[/url]"),
        QStringLiteral("[url]http://evil.example/[/url]"),
        QStringLiteral("x\"][url=\"http://evil.example/\"]y"),
        QStringLiteral("[code]verbatim"),
        QStringLiteral("[center]middle[/center]"),
        QStringLiteral("[[[/url]]]"),
    };
    for (const QString& c : cases) {
        SCOPED_TRACE(c.toStdString());
        const DrawnLine drawn = Draw(QStringLiteral("Files ") + MarkupData(c) + QStringLiteral(" came."));
        EXPECT_EQ(drawn.text, QStringLiteral("Files ") + c + QStringLiteral(" came."));
        EXPECT_TRUE(drawn.targets.isEmpty()) << drawn.targets.join(QLatin1Char(' ')).toStdString();
    }
    // Line breaks and other control characters do not break the line.
    EXPECT_EQ(MarkupData(QStringLiteral("a\n[center]b\r\tc")), QStringLiteral("a [") + QChar(0x2060) + QStringLiteral("center]b  c"));
}

// The received-object link: the program's own link to the object (or to its folder), the object's
// text in it drawn as it is, and no link of the peer's.
TEST(TransferTexts, TheReceivedObjectLinkCarriesOnlyTheProgramsTarget)
{
    const QString folder = QStringLiteral("/home/u/Received/eve/");
    const QString folderOnly = folder;
    const struct {
        QString object;
        QString folder;
        QString target;   // empty: no link at all
    } cases[] = {
        {QStringLiteral("report.txt"), folder, QStringLiteral("/showfile:report.txt|") + folder},
        {QStringLiteral("a.txt, b.txt"), folder, folderOnly},
        {QStringLiteral("a.txt..."), folder, folderOnly},
        {QStringLiteral("[b]x[/b].txt"), folder, QStringLiteral("/showfile:[b]x[/b].txt|") + folder},
        {QStringLiteral("x\"][url=http://evil.example/]y"), folder, folderOnly},
        {QStringLiteral("[url=http://evil.example/]y[/url]"), folder, folderOnly},
        {QStringLiteral("a|/etc/passwd"), folder, folderOnly},
        {QStringLiteral("line\n[center]x"), folder, folderOnly},
        // An object that leads out of the folder names no object in it: the link is the folder's.
        {QStringLiteral(".."), folder, folderOnly},
        {QStringLiteral("."), folder, folderOnly},
        {QStringLiteral("../../.ssh"), folder, folderOnly},
        {QStringLiteral("..\\..\\.ssh"), folder, folderOnly},
        {QStringLiteral("a/.."), folder, folderOnly},
        {QStringLiteral("a/b"), folder, QStringLiteral("/showfile:a/b|") + folder},
        {QStringLiteral("..a"), folder, QStringLiteral("/showfile:..a|") + folder},
        {QStringLiteral(".."), QStringLiteral("/home/u/Received/x\"]y/"), QString()},
        {QStringLiteral(".hidden"), folder, QStringLiteral("/showfile:.hidden|") + folder},
        {QStringLiteral("$HOME"), folder, QStringLiteral("/showfile:$HOME|") + folder},
        {QStringLiteral("report.txt"), QStringLiteral("/home/u/Received/x\"]y/"), QString()},
        {QStringLiteral("report.txt"), QStringLiteral("/home/u/Received/x[/url]/"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object.toStdString() + " in " + c.folder.toStdString());
        const DrawnLine drawn = Draw(QStringLiteral("Received ") + ReceivedObjectLink(c.folder, c.object) + QStringLiteral(" from eve"));
        QString shown = c.object;
        for (QChar& ch : shown)
            if (ch.unicode() < 32)
                ch = QLatin1Char(' ');
        EXPECT_EQ(drawn.text, QStringLiteral("Received ") + shown + QStringLiteral(" from eve"));
        EXPECT_EQ(drawn.targets, c.target.isEmpty() ? QStringList() : QStringList{c.target});
    }
}

// The offer's text and the peer's name are shown as they are in the window, never as rich text,
// and the chat lines of the transfer draw them as text: the received line keeps only the
// program's own link, and a failed transfer's line has none.
TEST_F(TransferWindowTest, AnOfferTextIsShownAsItIsInTheWindowAndTheChatLines)
{
    const QString hostile = QStringLiteral("<b>big</b><a href=\"http://evil.example/\">x</a>\"][url=http://evil.example/]click[/url]");
    const QByteArray data(100, 'd');
    Offer(1, data.size(), hostile);
    EXPECT_EQ(window->lbName->textFormat(), Qt::PlainText);
    EXPECT_EQ(window->lbIP->textFormat(), Qt::PlainText);
    EXPECT_EQ(window->lbName->text(), hostile);
    window->btAccept->click();
    Dispatch(controlCode(20));
    Dispatch(relayed(1, listBody({{QStringLiteral("report.txt"), data.size()}})));
    Dispatch(relayed(0, data));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !client->transferPart().FileTransferRunning(); }, 5000));
    QList<sSystemLine> lines = testpeer::SystemLines().Lines(QStringLiteral(";sys"));
    ASSERT_FALSE(lines.isEmpty());
    DrawnLine drawn = Draw(lines.last().text);
    EXPECT_TRUE(drawn.text.contains(hostile)) << drawn.text.toStdString();
    EXPECT_EQ(drawn.targets, QStringList{window->Engine.ReceiveFolder}) << drawn.targets.join(QLatin1Char(' ')).toStdString();

    // A transfer that fails names the offer in a line with no link at all.
    Offer(1, 10, hostile);
    window->btAccept->click();
    Dispatch(controlCode(20));
    Dispatch(relayed(1, listBody({{QStringLiteral("..\\evil.txt"), 10}})));
    lines = testpeer::SystemLines().Lines(QStringLiteral(";sys"));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last().style, QStringLiteral("error"));
    drawn = Draw(lines.last().text);
    EXPECT_TRUE(drawn.text.contains(hostile)) << drawn.text.toStdString();
    EXPECT_TRUE(drawn.targets.isEmpty()) << drawn.targets.join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !client->transferPart().FileTransferRunning(); }, 8000));
}

// The replace question's buttons speak the language file, and Return keeps the file: only a
// button the user chose replaces anything.
TEST_F(TransferWindowTest, TheReplaceQuestionSpeaksTheLanguageFileAndReturnKeepsTheFile)
{
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AutoReplaceFiles, false);
    const QString path = dataDir.path() + QStringLiteral("/Received/eve/report.txt");
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's own");
    }
    const QByteArray data(500, 'n');
    Offer(1, data.size());
    window->btAccept->click();
    Dispatch(controlCode(20));
    Dispatch(relayed(1, listBody({{QStringLiteral("report.txt"), data.size()}})));
    Dispatch(relayed(0, data));
    QPointer<TfCustomDialog> box = window->ReplaceQuestion();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    const struct {
        const char* name;
        int text;
    } captions[] = {{"btYes", 48}, {"btNo", 49}, {"btYesToAll", 64}, {"btNoToAll", 65}};
    for (const auto& c : captions) {
        QAbstractButton* b = box->findChild<QAbstractButton*>(QString::fromLatin1(c.name));
        ASSERT_NE(b, nullptr) << c.name;
        EXPECT_FALSE(client->languageTexts().GetLangString(QStringLiteral("Buttons"), c.text).isEmpty());
        EXPECT_EQ(b->text(), client->languageTexts().GetLangString(QStringLiteral("Buttons"), c.text)) << c.name;
    }
    QWidget* focus = box->focusWidget();
    QTest::keyClick(focus ? focus : box.data(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.isNull() || !box->isVisible(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !client->transferPart().FileTransferRunning(); }, 5000));
    EXPECT_EQ(FileBytes(path), QByteArray("the user's own"));
}

// "No to all" answers the question for every further file that exists: one question for two
// existing files, both kept, and a new file among them still written.
TEST_F(TransferWindowTest, NoToAllKeepsEveryFurtherExistingFileWithOneQuestion)
{
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AutoReplaceFiles, false);
    const QString folder = dataDir.path() + QStringLiteral("/Received/eve/");
    QDir().mkpath(folder);
    for (const char* name : {"a.txt", "c.txt"}) {
        QFile f(folder + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("old ") + name);
    }
    const QByteArray a(300, 'a'), b(300, 'b'), c(300, 'c');
    Offer(3, a.size() + b.size() + c.size());
    window->btAccept->click();
    Dispatch(controlCode(20));
    Dispatch(relayed(1, listBody({{QStringLiteral("a.txt"), a.size()}, {QStringLiteral("b.txt"), b.size()},
                                  {QStringLiteral("c.txt"), c.size()}})));
    Dispatch(relayed(0, a + b + c));
    QPointer<TfCustomDialog> box = window->ReplaceQuestion();
    ASSERT_NE(box, nullptr);
    int questions = 0;
    QObject::connect(box, &TfCustomDialog::Answered, window, [&](int) { ++questions; });
    box->findChild<QAbstractButton*>(QStringLiteral("btNoToAll"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !client->transferPart().FileTransferRunning(); }, 5000))
        << "the transfer waits for another answer";
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(window->ReplaceQuestion(), nullptr);
    EXPECT_EQ(FileBytes(folder + QStringLiteral("a.txt")), QByteArray("old a.txt"));
    EXPECT_EQ(FileBytes(folder + QStringLiteral("b.txt")), b);
    EXPECT_EQ(FileBytes(folder + QStringLiteral("c.txt")), QByteArray("old c.txt"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
}

// The question about a connection from an address the server does not know for the peer comes
// from the language file, with its buttons, and No is what Return chooses.
TEST_F(TransferWindowTest, TheQuestionAboutAnUnknownAddressComesFromTheLanguageFile)
{
    Offer(1, 10);
    window->AskAboutConnection(QStringLiteral("10.1.2.3"));
    QPointer<QMessageBox> box = window->ConnectionQuestion();
    ASSERT_NE(box, nullptr);
    QString expected = text(58);
    ASSERT_TRUE(expected.contains(QStringLiteral("%ADDRESS%")));
    expected.replace(QStringLiteral("%NAME%"), QStringLiteral("eve"));
    expected.replace(QStringLiteral("%ADDRESS%"), QStringLiteral("10.1.2.3"));
    EXPECT_EQ(box->text(), expected);
    EXPECT_FALSE(box->text().contains(QLatin1Char('%'))) << box->text().toStdString();
    const QString buttons = QStringLiteral("Buttons");
    EXPECT_EQ(box->button(QMessageBox::Yes)->text(), client->languageTexts().GetLangString(buttons, 48));
    EXPECT_EQ(box->button(QMessageBox::No)->text(), client->languageTexts().GetLangString(buttons, 49));
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
    box->button(QMessageBox::No)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->ConnectionQuestion() == nullptr; }, 5000));
    window->CancelTransfer();
}

// A file of the user's own whose name holds the chat's markup codes: the line of a failed sending
// names it as typed, never as a verbatim block, in bold or as a link.
TEST_F(TransferWindowTest, AFailedSendingNamesTheUsersOwnFileAsTyped)
{
    QTemporaryDir files;
    // A file name holds no "/", so no closing tag: "[code]" needs none and would start a verbatim
    // block; the openings that wait for a closing one stay text either way.
    const QString names[] = {QStringLiteral("notes [code]v2.txt"), QStringLiteral("notes [b]v2.txt"),
                             QStringLiteral("[url=http:evil.example]a.txt")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        WriteFile(files.path() + QLatin1Char('/') + name, 2048, 2);
        testpeer::SystemLines().Clear();
        // The receiver goes offline before the offer goes out: the sending fails at once.
        ChatUsers.SetName(ChatUsers.FindByName(QStringLiteral("eve")), QStringLiteral("eve-gone"));
        window->PrepareSending(QStringLiteral("eve"));
        window->BuildOffer({files.path() + QLatin1Char('/') + name});
        ChatUsers.SetName(ChatUsers.FindByName(QStringLiteral("eve-gone")), QStringLiteral("eve"));
        EXPECT_EQ(window->Engine.EndReason, TransferEndReason::PeerOffline);
        const QList<sSystemLine> lines = testpeer::SystemLines().Lines(QStringLiteral(";sys"));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0].style, QStringLiteral("error"));
        QString expected = client->languageTexts().GetLangString(QStringLiteral("MainWindow"), 101);
        expected = ReplaceFirst(expected, QStringLiteral("%FILES%"), name);
        expected = ReplaceFirst(expected, QStringLiteral("%NAME%"), QStringLiteral("eve"));
        expected = ReplaceFirst(expected, QStringLiteral("%SIZE%"), FormatFileSize(2048));
        expected = ReplaceFirst(expected, QStringLiteral("%REASON%"), window->ReasonText(TransferEndReason::PeerOffline));
        const DrawnLine drawn = Draw(lines[0].text);
        EXPECT_EQ(drawn.text, expected);
        EXPECT_TRUE(drawn.targets.isEmpty()) << drawn.targets.join(QLatin1Char(' ')).toStdString();
        window->close();
        QFile::remove(files.path() + QLatin1Char('/') + name);
    }
}

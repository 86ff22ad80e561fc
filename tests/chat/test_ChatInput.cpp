// The chat input editor as the user drives it: keys, the checks before a text leaves, the
// history, pasted pictures and files dropped on the chat area.
#include <gtest/gtest.h>

#include "tests/chat/SentChatMessage.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QDialog>
#include <QFile>
#include <QTimer>
#include <QUrl>

#include "client/accounts/hvAccounts.h"
#include "client/composer/hvComposer.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "platform/TickCount.h"
#include "richview/RVStyle.h"
#include "richview/RichView.h"
#include "richview/RichViewEdit.h"
#include "client/language/LanguagePart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/SessionPart.h"
#include "client/parts/ChatInput.h"

namespace {

QByteArray InputLanguage()
{
    QByteArray lng;
    for (const char* section : {"MainWindow", "System", "Messages", "FileTransfer", "AddLink", "Buttons"}) {
        lng += QByteArray(30, '=') + section + "=====\r\n";
        for (int i = 0; i < 120; ++i)
            lng += QByteArray(section) + "#" + QByteArray::number(i) + "|%MAX%|%NUM%|%COUNT%\r\n";
    }
    return lng;
}

struct ChatInput : ::testing::Test {
    TfChatClient* c = nullptr;
    std::vector<std::pair<int, QByteArray>> sent;
    QStringList boxes;
    int answer = mbResultYes;
    quint32 now = 0x30000000;
    // A chat window as the composer sees it: its name, its input editor and its chat view.
    QString window = QStringLiteral("Lobby");
    RVStyle style;
    RichViewEdit* input = nullptr;
    RichView* view = nullptr;

    void SetUp() override {
        SetTickCountSource([this] { return now; });
        sServerOptions = ServerOptionsRecord();
        sServerOptions.ChannelPictureLevel = 3;
        sServerOptions.PrivatePictureLevel = 3;
        sServerOptions.Flags2 = 0xFF;
        sServerOptions.ChannelFileMaxKB = 5000;
        for (int i = 0; i < 6; ++i) {
            sServerOptions.FloodPeriod[i] = 1;
            sServerOptions.FloodCount[i] = 255;
        }
        ChatUsers.Clear();
        Composer = hvComposer();
        c = new TfChatClient();
        c->connectionPart().Connected = true;
        c->connectionPart().NoteServerVersion(600);
        c->languagePart().LanguageFile.LoadFromBytes(InputLanguage());
        c->connectionPart().PacketCapture = [this](int command, const QByteArray& payload) { sent.emplace_back(command, payload); };
        Accounts.CurrentLogin = QStringLiteral("me");
        SetMessageBoxHook([this](const sShownMessageBox& box) {
            boxes << box.text;
            return box.buttons == mbButtonsYesNo ? answer : mbResultOK;
        });
        Channels.AddChannel(QStringLiteral("Lobby"), 0, 0, QString(), QString(), 0, QString(), QByteArray(), 0);
        input = new RichViewEdit;
        input->SetStyle(&style);
        input->resize(300, 60);
        view = new RichView;
        view->SetStyle(&style);
        view->resize(300, 200);
        Composer.AttachChatInput(*c, input, [this] { return window; });
        Composer.AttachChatView(*c, view, [this] { return window; });
    }
    void TearDown() override {
        SetMessageBoxHook(nullptr);
        delete input;
        delete view;
        delete c;
        Channels.RemoveChannel(QStringLiteral("Lobby"));
        ChatUsers.Clear();
        Accounts.CurrentLogin.clear();
        sServerOptions = ServerOptionsRecord();
        SetTickCountSource(nullptr);
    }

    void Type(const QString& text) {
        QTest::keyClicks(input, text);
    }
    int Count(int command) const {
        int n = 0;
        for (const auto& p : sent) n += p.first == command;
        return n;
    }
    using Message = SentChatMessage;
    Message Last() const { return LastSentChatMessage(sent); }
};

TEST_F(ChatInput, EnterSendsTheTextAndEmptiesTheEditor) {
    Type(QStringLiteral("hello"));
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_EQ(Count(248), 1);
    EXPECT_EQ(Last().kind, 0);
    EXPECT_EQ(Last().target, QStringLiteral("Lobby"));
    EXPECT_EQ(Last().text, QStringLiteral("hello"));
    EXPECT_TRUE(input->GetPlainText().isEmpty());

    // F9 sends an action message.
    Type(QStringLiteral("waves"));
    QTest::keyClick(input, Qt::Key_F9);
    EXPECT_EQ(Last().kind, 1);
    EXPECT_EQ(Last().text, QStringLiteral("waves"));
}

TEST_F(ChatInput, TheSameTextWithinThreeSecondsIsDropped) {
    Type(QStringLiteral("again"));
    QTest::keyClick(input, Qt::Key_Return);
    now += 2999;
    Type(QStringLiteral("again"));
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(Count(248), 1);
    EXPECT_TRUE(input->GetPlainText().isEmpty());
    // 3000 ms after the send it goes again (the dropped one did not count as a send).
    now += 1;
    Type(QStringLiteral("again"));
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(Count(248), 2);
}

TEST_F(ChatInput, ATextOneCharacterTooLongAsksFirst) {
    sServerOptions.ChannelTextMax = 500;
    const QString text = QString(501, QLatin1Char('x'));
    input->SetPlainText(text);
    answer = mbResultNo;
    Composer.SendInputText(*c, input, window, false);
    EXPECT_EQ(Count(248), 0);
    EXPECT_EQ(input->GetPlainText(), text);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], QStringLiteral("Messages#10|500|501|%COUNT%"));
    answer = mbResultYes;
    Composer.SendInputText(*c, input, window, false);
    ASSERT_EQ(Count(248), 1);
    EXPECT_EQ(Last().text, text.left(500));
}

TEST_F(ChatInput, RepeatedCharactersAreRefusedAndTheTextStays) {
    sServerOptions.RepeatRunMax = 3;
    Type(QStringLiteral("nooooo"));
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(Count(248), 0);
    EXPECT_EQ(input->GetPlainText(), QStringLiteral("nooooo"));
    EXPECT_EQ(boxes, QStringList({QStringLiteral("System#30|%MAX%|%NUM%|3")}));
}

TEST_F(ChatInput, HistoryKeepsTheLast31Texts) {
    for (int i = 0; i < 40; ++i) {
        now += 5000;
        input->SetPlainText(QStringLiteral("line %1").arg(i));
        Composer.SendInputText(*c, input, window, false);
    }
    EXPECT_EQ(Composer.InputHistory.size(), 31);
    EXPECT_EQ(Composer.InputHistory.front(), QStringLiteral("line 9"));
    QTest::keyClick(input, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(input->GetPlainText(), QStringLiteral("line 39"));
    for (int i = 0; i < 35; ++i)
        QTest::keyClick(input, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(input->GetPlainText(), QStringLiteral("line 9"));
    for (int i = 0; i < 35; ++i)
        QTest::keyClick(input, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(input->GetPlainText(), QStringLiteral("line 39"));
}

TEST_F(ChatInput, AnOfflinePartnerIsAskedAboutBeforeEachText) {
    window = QStringLiteral("&bob");
    Type(QStringLiteral("are you there"));
    answer = mbResultNo;
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(Count(246), 0);
    EXPECT_EQ(input->GetPlainText(), QStringLiteral("are you there"));
    EXPECT_EQ(boxes, QStringList({QStringLiteral("Messages#11|%MAX%|%NUM%|%COUNT%")}));
    answer = mbResultYes;
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_EQ(Count(246), 1);
    EXPECT_EQ(Last().target, QStringLiteral("bob"));
}

TEST_F(ChatInput, APastedPictureIsSentAsAPictureMessage) {
    QImage picture(120, 90, QImage::Format_RGB32);
    picture.fill(qRgb(200, 40, 40));
    auto* mime = new QMimeData;
    mime->setImageData(picture);
    QApplication::clipboard()->setMimeData(mime);
    input->setFocus();
    QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(input->FirstPictureItem(), 0);
    ASSERT_TRUE(input->IsSingleLineStartingWithPicture());
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_EQ(Count(248), 1);
    hvDataGet d;
    d.SetData(sent.back().second);
    EXPECT_EQ(d.ReadByte(), 2);
    EXPECT_EQ(d.ReadStringW8(), QStringLiteral("Lobby"));
    const QByteArray bytes = d.ReadStringA24();
    ASSERT_GT(bytes.size(), 1);
    EXPECT_EQ(bytes.at(0), '\x01');
    QImage sentImage;
    ASSERT_TRUE(sentImage.loadFromData(bytes.mid(1), "JPEG"));
    EXPECT_EQ(sentImage.size(), QSize(120, 90));
    EXPECT_TRUE(d.ReadStringA8().isEmpty());
    EXPECT_LT(input->FirstPictureItem(), 0);

    // Until the server echoes it the next picture waits; the echo (kind 3, own name) frees it.
    QApplication::clipboard()->setMimeData(mime = new QMimeData);
    mime->setImageData(picture);
    QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(Count(248), 1);
    EXPECT_EQ(boxes, QStringList({QStringLiteral("MainWindow#58|%MAX%|%NUM%|%COUNT%")}));
    ASSERT_TRUE(ChatUsers.AddUser());
    ChatUsers.SetName(0, QStringLiteral("me"));
    QByteArray echo;
    AppendByte(echo, 13);
    AppendByte(echo, 3);
    AppendStringW8(echo, QStringLiteral("me"));
    AppendStringW8(echo, QStringLiteral("Lobby"));
    AppendWord(echo, 1);
    AppendStringA8(echo, QByteArray());
    hvDataGet packet;
    packet.SetData(echo);
    c->sessionPart().DispatchServerPacket(packet);
    EXPECT_TRUE(c->chatInput().SentPicture().isEmpty());
    input->Clear();
    input->Format();
    QApplication::clipboard()->setMimeData(mime = new QMimeData);
    mime->setImageData(picture);
    QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(Count(248), 2);
    EXPECT_EQ(Last().kind, 2);

    // F9 with only a picture sends its (empty) text: nothing at all.
    QApplication::clipboard()->setMimeData(mime = new QMimeData);
    mime->setImageData(picture);
    QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(input->FirstPictureItem(), 0);
    QTest::keyClick(input, Qt::Key_F9);
    EXPECT_EQ(Count(248), 2);
    QApplication::clipboard()->setMimeData(new QMimeData);
}

TEST_F(ChatInput, DroppedFilesGoOutAsPictureOrStoredFile) {
    QTemporaryDir dir;
    const QString png = dir.path() + QStringLiteral("/drop.png");
    QImage(80, 60, QImage::Format_RGB32).save(png, "PNG");
    const QString text = dir.path() + QStringLiteral("/notes.txt");
    {
        QFile f(text);
        f.open(QIODevice::WriteOnly);
        f.write("some notes");
    }
    // The view reports dropped files with FilesDropped (its own drop handling is the rich
    // view's); the composer acts on them for the window the view belongs to.
    auto drop = [&](const QString& path) { emit view->FilesDropped(QStringList{path}); };
    drop(png);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QStringLiteral("; ")).toStdString();
    ASSERT_EQ(Count(248), 1);
    EXPECT_EQ(Last().kind, 2);
    // Any other file goes to the server's store: the upload starts.
    QTimer::singleShot(0, [&] {
        if (Composer.ServerFileProgressForm) Composer.ServerFileProgressForm->reject();
    });
    drop(text);
    ASSERT_EQ(Count(201), 1);
    EXPECT_EQ(sent.back().second.at(0), '\0');
    // Not logged in: the drop is refused with a message.
    Accounts.CurrentLogin.clear();
    boxes.clear();
    drop(png);
    EXPECT_EQ(boxes, QStringList({QStringLiteral("System#9|%MAX%|%NUM%|%COUNT%")}));
}

}  // namespace

#pragma once
// A connected main form (packets recorded) with the English language file, a private history
// root, an account whose message store is loaded, the received-messages window and composer,
// and the message boxes answered by the test.
#include "tests/protocol/SessionFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>

#include "client/chat/ChatStores.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/wire/TZlib.h"
#include "client/model/MessageStoreFiles.h"
#include "client/messages/PersonalMessagePackets.h"
#include "client/messages/ReceivedMessageStore.h"
#include "client/messages/TfMessages.h"
#include "client/messages/TfSendMessages.h"
#include "client/model/hvMesVis.h"
#include "client/shell/hvGraphics.h"
#include "tests/support/SystemLinesHeard.h"
#include "client/language/LanguagePart.h"
#include "client/parts/ChatSurface.h"
#include "client/protocol/ConnectionPart.h"

namespace msgtest {

// The packed text of a message: a count and W16 items.
inline QByteArray Packed(std::initializer_list<QString> items) {
    QByteArray p;
    AppendWord(p, qint64(items.size()));
    for (const QString& item : items) AppendStringW16(p, item);
    return p;
}

// One attachment list entry set: count, entries, optional Downloaded bytes.
struct FileEntry {
    QByteArray id;
    QString name;
    qint32 size;
};
inline QByteArray Attachments(const std::vector<FileEntry>& files, const QByteArray& flags = QByteArray()) {
    QByteArray p;
    AppendByte(p, qint64(files.size()));
    for (const FileEntry& f : files) {
        AppendStringA8(p, f.id);
        AppendStringW8(p, f.name);
        AppendInt(p, f.size);
    }
    return p + flags;
}

inline QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace msgtest

class MessagesTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(history.isValid());
        fChatClient = client;
        ASSERT_TRUE(client->languagePart().LanguageFile.LoadFromFile(testenv::sourceDir() + "data/Languages/English.lng"));
        client->connectionPart().ConnSettings.Server_address = QStringLiteral("chat.example:9751");
        savedHistoryRoot = ClientLogs.HistoryFolder;
        ClientLogs.HistoryFolder = history.path() + QLatin1Char('/');
        Accounts.MessageStoreLogin = QStringLiteral("me");
        ReceivedMessageStore.Reset();
        PendingPersonalMessages.Clear();
        DraftHistory.Clear();
        DraftHistory.Current = -1;
        // The windows draw their icons from the program's own graphic packs, loaded at start-up
        // as the program loads them: a test never depends on one before it having loaded them.
        MainGraphics.LoadGraphicPacks(testenv::programFolder());
        // The main form's start makes the chat's style sheets before any window; the windows
        // take theirs when they are made.
        client->chatSurface().CreateTextStyles();
        fMessages = new TfMessages(hvLinks::OfMainForm());
        fSendMessages = new TfSendMessages(hvLinks::OfMainForm());
        SetMessageBoxHook([this](const sShownMessageBox& box) {
            boxes << box.text;
            return box.buttons == 1 ? boxAnswer : 1;
        });
    }
    void TearDown() override {
        SetMessageBoxHook(nullptr);
        delete fSendMessages;
        delete fMessages;
        DraftHistory.Clear();
        DraftHistory.Current = -1;
        ReceivedMessageStore.Reset();
        PendingPersonalMessages.Clear();
        Accounts.MessageStoreLogin.clear();
        ClientLogs.HistoryFolder = savedHistoryRoot;
        MainGraphics.Cleanup();
        MainGraphics.ProgramFolder.clear();
        fChatClient = nullptr;
        SessionTest::TearDown();
    }

    QString StorePath() const { return MessageStorePath(ClientLogs.HistoryFolder, "me", "chat.example:9751"); }
    QString UnreadPath() const { return UnreadMessagesPath(ClientLogs.HistoryFolder, "me", "chat.example:9751"); }
    static QByteArray FileBytes(const QString& path) { return msgtest::FileBytes(path); }
    static void PutFile(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A store of n records "m0".."m(n-1)" from "ann", ids 1..n.
    static QByteArray StoreOf(int n, int firstId = 1) {
        QByteArray bytes;
        for (int i = 0; i < n; ++i) {
            sStoredMessage m;
            m.Id = firstId + i;
            m.SenderName = QStringLiteral("ann");
            m.Time = 46000 + i;
            m.Body = msgtest::Packed({QStringLiteral("m%1").arg(i)});
            bytes += BuildStoreRecord(m);
        }
        return bytes;
    }
    QStringList SystemLines(const QString& style = QString()) const {
        QStringList out;
        for (const auto& line : testpeer::SystemLines().Lines(QStringLiteral(";sys")))
            if (style.isEmpty() || line.style == style) out << line.text;
        return out;
    }

    QTemporaryDir history;
    QString savedHistoryRoot;
    QStringList boxes;
    int boxAnswer = 6;
};

// One real client, started through the program's own entry with its own profile folder, run by
// a script for the end-to-end test of personal messages between two clients through the test
// server:
//
//     halvenor-e2e-messages <server address> <own name> <partner's name> <profile folder>/ <role>
//
// Roles:
//   send     sends the partner a message while he is offline, waits for him and for the server's
//            request to send it again (answered by the client itself from its pending list),
//            sends two more, and ends once the partner's thanks arrived as a personal message;
//   receive  waits for the three messages, reads the first, deletes the second, thanks the
//            partner with a personal message and ends;
//   reopen   logs in again with the same profile and prints what the store gave back;
//   compose  waits for the partner, writes him a message in the composer with a picture and two
//            attached files (made in the profile folder) and sends it with the Send button,
//            printing the MD5 of each file;
//   collect  waits for that message, saves both attachments from the messages window and
//            prints the MD5 of each saved file and whether the picture came;
//   send-links   sends the partner a message with links to received objects (one to a file
//            that exists, one to a web address, one to a program);
//   click-links  waits for it and clicks each link, answering No to every question, and prints
//            what was asked and what would have opened.
// Messages go out the way the composer sends them: packet 242 from the client's builder through
// the connection, kept in the pending list. Each line the test looks at is printed; a step that
// does not happen in time is printed ("step failed: ...") and the program ends with 1.
#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <cstdio>
#include <functional>

#include "client/accounts/TfAuthorisation.h"
#include "client/accounts/hvAccounts.h"
#include "client/model/hvChatUsers.h"
#include "client/shell/TfFirstStart.h"
#include "client/mainform/TfChatClient.h"
#include "client/mainform/hvApplication.h"
#include "client/foundation/text/PackedMessageText.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/messages/PersonalMessagePackets.h"
#include "client/messages/TfMessages.h"
#include "client/messages/TfSendMessages.h"
#include "client/foundation/text/TextFormat.h"
#include "richview/RVGraphic.h"
#include <QDir>
#include "richview/RichView.h"
#include "client/shell/DesktopOpen.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "richview/RichViewEdit.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QFile>
#include "client/model/hvMesVis.h"
#include "tests/support/ChooserAnswers.h"
#include "tests/support/TestPeer.h"
#include "tests/support/e2e/E2eScript.h"
#include "client/protocol/ConnectionPart.h"
#include "tests/support/MainFormParts.h"

namespace {

struct Options {
    QString server, me, partner, profile, role;
};
Options opt;
using namespace e2e;

void say(const QString& line)
{
    std::printf("%s: %s\n", qPrintable(opt.me), qPrintable(line));
    std::fflush(stdout);
}

// The composer's way of sending to one recipient: the packet, then the pending list.
void sendMessage(const QString& to, const QString& text)
{
    sPersonalMessageOut m;
    m.Recipient = to;
    AppendWord(m.PackedText, 1);
    AppendStringW16(m.PackedText, text);
    const QByteArray payload = BuildPersonalMessagePacket(m);
    connectionPart().SendPacket(242, payload);
    PendingPersonalMessages.Add(to, payload);
}

// The index of the received message from that sender whose text starts so; -1 when none.
int findMessage(const QString& sender, const QString& start)
{
    for (int i = 0; i < ReceivedMessages.Count; ++i) {
        const hvMesVis::sMessageVisual& r = ReceivedMessages.At(i);
        if (r.SenderName == sender && GetMainMessageText(r.Body).startsWith(start))
            return i;
    }
    return -1;
}

const QString kFirst = QStringLiteral("First: written while you were away");
const QString kSecond = QStringLiteral("Second: delete me");
const QString kThird = QStringLiteral("Third: keep me for later");

void sendScript()
{
    sendMessage(opt.partner, kFirst);
    say(QStringLiteral("sent the first"));
    step("the partner is online", [] { return ChatUsers.FindByName(opt.partner) >= 0; });
    // The server asks for the held-back message again; the client answers from its list.
    step("the first was sent again", [] { return PendingPersonalMessages.Count() == 0; });
    say(QStringLiteral("sent the first again"));
    sendMessage(opt.partner, kSecond);
    sendMessage(opt.partner, kThird);
    step("the partner's thanks arrived", [] { return findMessage(opt.partner, QStringLiteral("Thanks")) >= 0; });
    say(QStringLiteral("thanks arrived: ") + GetMainMessageText(ReceivedMessages.At(findMessage(opt.partner, "Thanks")).Body));
}

void receiveScript()
{
    step("three messages arrived", [] {
        return findMessage(opt.partner, kFirst) >= 0 && findMessage(opt.partner, kSecond) >= 0
            && findMessage(opt.partner, kThird) >= 0;
    });
    if (exitCode != 0)
        return;
    say(QStringLiteral("received %1").arg(ReceivedMessages.Count));
    // Reading: the window shows the first message and marks it read.
    fMessages->ShowMessageById(quint32(ReceivedMessages.At(findMessage(opt.partner, kFirst)).Id));
    fMessages->show();
    fMessages->MarkCurrentRead();
    step("the window shows the first", [] { return fMessages->GetSenderName() == opt.partner; });
    fMessages->hide();
    // Closing a message in the window deletes it.
    fMessages->ShowMessageById(quint32(ReceivedMessages.At(findMessage(opt.partner, kSecond)).Id));
    fMessages->btCloseMesClick();
    step("the second is gone", [] { return findMessage(opt.partner, kSecond) < 0; });
    say(QStringLiteral("read the first, deleted the second"));
    sendMessage(opt.partner, QStringLiteral("Thanks, %1").arg(opt.partner));
    // The thanks must reach the server before this client goes away.
    testpeer::PumpFor(500);
}

void reopenScript()
{
    step("the store was read", [] { return ReceivedMessages.Count > 0; });
    for (int i = 0; i < ReceivedMessages.Count; ++i) {
        const hvMesVis::sMessageVisual& r = ReceivedMessages.At(i);
        say(QStringLiteral("stored: %1 | %2 | %3").arg(r.SenderName, GetMainMessageText(r.Body),
                                                        r.Read ? QStringLiteral("read") : QStringLiteral("unread")));
    }
}

QString md5Of(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("unreadable");
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&f);
    return QString::fromLatin1(hash.result().toHex());
}

void composeScript()
{
    step("the partner is online", [] { return ChatUsers.FindByName(opt.partner) >= 0; });
    if (exitCode != 0)
        return;
    // Two attachments: one of three upload pieces and a small one.
    QByteArray big(300000, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char((i * 131) ^ (i >> 7));
    const QString bigPath = opt.profile + QStringLiteral("report.bin");
    const QString smallPath = opt.profile + QStringLiteral("notes.txt");
    for (const auto& [path, bytes] : {std::pair{bigPath, big}, std::pair{smallPath, QByteArray("notes for ben\n")}}) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            say(QStringLiteral("cannot write ") + path);
            exitCode = 1;
            return;
        }
    }
    QByteArray to;
    AppendU24(to, 1);
    AppendStringW8(to, opt.partner);
    fSendMessages->StartMessage(to, QStringLiteral("Here are the files"), QByteArray());
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    fSendMessages->rvSendMes->SetCaret(0, 4);
    fSendMessages->rvSendMes->InsertPicture(QString(), RVGraphic::FromImage(picture));
    fSendMessages->AddAttachment(bigPath);
    fSendMessages->AddAttachment(smallPath);
    say(QStringLiteral("attached %1").arg(fSendMessages->ComposerFileCount));
    fSendMessages->btSendClick();
    step("the message went", [] { return DraftHistory.Count == 0; });
    say(QStringLiteral("sent: %1 %2").arg(md5Of(bigPath), md5Of(smallPath)));
    testpeer::PumpFor(500);
}

void collectScript()
{
    step("the message arrived", [] { return findMessage(opt.partner, QStringLiteral("Here")) >= 0; });
    if (exitCode != 0)
        return;
    const hvMesVis::sMessageVisual& m = ReceivedMessages.At(findMessage(opt.partner, QStringLiteral("Here")));
    say(QStringLiteral("text: ") + GetMainMessageText(m.Body));
    say(QStringLiteral("picture: %1").arg(m.Picture.isEmpty() ? QStringLiteral("none") : QStringLiteral("yes")));
    fMessages->ShowMessageById(quint32(m.Id));
    QStringList digests;
    const int files = m.FileCount;
    for (int i = 0; i < files; ++i) {
        const QString path = opt.profile + QStringLiteral("saved%1.%2").arg(i).arg(QFileInfo(m.Files[size_t(i)].Name).suffix());
        ChooserAnswers chooser({path});
        fMessages->miSaveFileAsClick(i);
        digests << md5Of(path);
    }
    say(QStringLiteral("files %1: %2").arg(files).arg(digests.join(QLatin1Char(' '))));
}

const QString kNote = QStringLiteral("Kept across a kill");

// One message to the partner once he is online.
void noteScript()
{
    step("the partner is online", [] { return ChatUsers.FindByName(opt.partner) >= 0; });
    if (exitCode != 0)
        return;
    sendMessage(opt.partner, kNote);
    say(QStringLiteral("sent the note"));
    testpeer::PumpFor(500);
}

// Says when the account's store is open (the test may then stand in its way), then waits for the
// partner's note and says how it is held.
void awaitScript()
{
    step("the store is open", [] { return Accounts.MessageStoreLogin == opt.me; });
    say(QStringLiteral("store open"));
    step("the note arrived", [] { return findMessage(opt.partner, kNote) >= 0; }, 100000);
    if (exitCode != 0)
        return;
    const hvMesVis::sMessageVisual& r = ReceivedMessages.At(findMessage(opt.partner, kNote));
    say(QStringLiteral("received: %1 | %2 | %3 of %4")
            .arg(r.SenderName, GetMainMessageText(r.Body), r.Read ? QStringLiteral("read") : QStringLiteral("unread"))
            .arg(ReceivedMessages.Count));
}

// A message with links to received objects, as anyone can write them: one to a file that exists
// on this machine (the partner runs here too), one to another scheme, one to a folder that is a
// program.
void sendLinksScript()
{
    step("the partner is online", [] { return ChatUsers.FindByName(opt.partner) >= 0; });
    if (exitCode != 0)
        return;
    const QString folder = opt.profile + QStringLiteral("shown/");
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("notes.txt"));
    QFile script(folder + QStringLiteral("run.sh"));
    if (!file.open(QIODevice::WriteOnly) || !script.open(QIODevice::WriteOnly) || script.write("#!/bin/sh\n") != 10) {
        say(QStringLiteral("cannot write ") + folder);
        exitCode = 1;
        return;
    }
    sendMessage(opt.partner, QStringLiteral("Links: [url=\"/showfile:notes.txt|%1\"]notes[/url] "
                                            "[url=\"/showfile:x|https://example.invalid/p\"]web[/url] "
                                            "[url=\"/showfile:x|%1run.sh\"]program[/url]")
                                 .arg(folder));
    say(QStringLiteral("links sent from ") + folder);
    // The message must reach the server before this client goes away.
    testpeer::PumpFor(1500);
}

// Clicks each link of the partner's message in the messages window, answering No to whatever is
// asked, and says what was asked and what the desktop was told to open.
void clickLinksScript()
{
    step("the message arrived", [] { return findMessage(opt.partner, QStringLiteral("Links")) >= 0; });
    if (exitCode != 0)
        return;
    fMessages->ShowMessageById(quint32(ReceivedMessages.At(findMessage(opt.partner, QStringLiteral("Links"))).Id));
    fMessages->show();
    int asked = 0;
    QStringList opened;
    SetMessageBoxHook([&asked](const sShownMessageBox&) {
        ++asked;
        return int(mbResultNo);
    });
    desktopopen::SetHook([&opened](const QString& target) { opened << target; });
    int links = 0;
    for (int i = 0; i < fMessages->rvMes->ItemCount(); ++i) {
        const QByteArray tag = UnpackBytesFromStringW(fMessages->rvMes->GetItemTag(i));
        if (tag.isEmpty() || quint8(tag[0]) != 1)
            continue;
        asked = 0;
        opened.clear();
        fMessages->rvMesJump(i);
        say(QStringLiteral("link %1 (%2): asked %3, opened %4")
                .arg(links++)
                .arg(fMessages->rvMes->GetItemText(i))
                .arg(asked)
                .arg(opened.isEmpty() ? QStringLiteral("nothing") : opened.join(QLatin1Char(','))));
    }
    desktopopen::SetHook(nullptr);
    SetMessageBoxHook(nullptr);
}

void script()
{
    if (opt.role == QLatin1String("send"))
        sendScript();
    else if (opt.role == QLatin1String("receive"))
        receiveScript();
    else if (opt.role == QLatin1String("compose"))
        composeScript();
    else if (opt.role == QLatin1String("collect"))
        collectScript();
    else if (opt.role == QLatin1String("note"))
        noteScript();
    else if (opt.role == QLatin1String("await"))
        awaitScript();
    else if (opt.role == QLatin1String("send-links"))
        sendLinksScript();
    else if (opt.role == QLatin1String("click-links"))
        clickLinksScript();
    else
        reopenScript();
    if (exitCode == 0)
        say(QStringLiteral("all steps done"));
    quitProgram();
}

}  // namespace

int main(int argc, char** argv)
{
    const qint64 startedAtMs = QDateTime::currentMSecsSinceEpoch();
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    hvApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 6) {
        std::fprintf(stderr, "usage: halvenor-e2e-messages address name partner profile/ send|receive|reopen|compose|collect|note|await|send-links|click-links\n");
        return 2;
    }
    opt = {args[1], args[2], args[3], args[4], args[5]};
    e2e::server = opt.server;
    e2e::me = opt.me;
    return runScripted(opt.profile, startedAtMs, script, 150000);
}

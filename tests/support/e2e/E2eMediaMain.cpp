// One real client, started through the program's own entry with its own profile folder, run by
// a script for the end-to-end tests of file transfers and voice calls between two clients
// through the test server:
//
//     halvenor-e2e-media <server address> <own name> <partner's name> <profile folder>/ <role> [...]
//
// Roles:
//   send <folder>     waits for the partner, chooses "send files" in the user menu, drops the
//                     folder onto the file chooser, presses Ready and waits until the transfer
//                     finished ("sent: relay <0|1>");
//   receive           waits for the offer, clicks the notifier that announces it, presses Accept
//                     in the transfer window that comes up and waits until
//                     everything was written ("received into <folder>: relay <0|1>");
//                     both sides then say how long their part took and the memory it needed
//                     ("transfer: <ms> ms, idle <kB> kB, peak <kB> kB": from the press to the
//                     end, the resident size before the press and the highest one since);
//   receive-replacing <name> <answer> [<name> <answer> ...]
//                     as receive, but with the replacing of files switched off and each named file
//                     (relative to the receive folder) there already, holding "old": each
//                     replace question is answered with its answer (Yes or No) once it is seen
//                     open while the program goes on ("asked: <name>, old kept <0|1>, written
//                     <bytes>"), then "received into ..." as receive;
//   choose-and-escape <folder>
//                     chooses "send files", drops the folder on the chooser, leaves it with Esc
//                     ("after Esc: transfer running <0|1>, window <0|1>, listed <n>"), chooses
//                     "send files" again ("again: listed <n>") and leaves that one with Esc;
//   message-then-receive
//                     sends the partner a personal message, then takes his offer as receive does;
//   drop-on-message <file>
//                     waits for the partner's message, shows it in the received-messages window,
//                     drops the file on it and waits until the transfer finished ("sent: ...");
//                     each of these leaves pictures of the screen in $HALVENOR_E2E_SHOTS;
//   call <Hz> <level> [listen] [syllables]
//                     records that tone (the test sound devices), chooses "call" in the user menu
//                     (the partner's name may list several, "ben,cid": one call to them all) and
//                     waits until the partner answered ("answered") and hung up ("the partner
//                     hung up", then "call window: <open|closed>"), or, unanswered, until the
//                     call ended ("not answered"). With "listen" it waits for every partner's
//                     voice instead, prints each played stretch ("heard from <name>: <Hz>
//                     <rms>") and hangs up ("hung up"). The tone is steady and goes out as
//                     recorded (preprocessing off), or with "syllables" comes in syllables
//                     through the preprocessing the settings start with;
//   answer [<Hz> <level>]
//                     waits for the ringing call window ("ringing window: minimised <0|1>,
//                     active <0|1|->", whether it is the active window where it runs on an X
//                     display), presses its accept button, listens until enough voice was
//                     played and prints each played stretch's frequency and level ("heard: <Hz>
//                     <rms>" per stretch, then "heard <n>"), the highest the caller's level bar
//                     went meanwhile beside the loudest sample played ("level bar: highest <n>
//                     of 128, loudest played <n>"), how long after the answer the first
//                     sound was played ("first voice after <ms> ms") and the path the call took
//                     ("path: relay <0|1>"), then hangs up by closing the call window ("hung
//                     up"). Given a tone, it speaks with it and leaves the hanging up to the
//                     caller ("the partner hung up"). Either way it then says whether its own
//                     call window is still open ("call window: <open|closed>"). When the answer
//                     fails (the media port is taken) it says whether the call still rings
//                     ("the answer failed; ringing <0|1>") and refuses it ("refused");
//   refuse            waits for the ringing call window and closes it ("refused");
//   video-call, video-answer, desktop-call, desktop-answer: the video roles (E2eVideoScript.h).
//   share, watch      desktop sharing with remote control (E2eScreenRoles.h).
//   post-link         writes the link of the board's welcome post into "main" as chat markup
//                     ("link written") and waits until the partner wrote "done <partner>" there;
//   board             waits for the partner's post link in "main"; closes the main window as the
//                     user does ("main window: put away") and brings it back with a left click on
//                     the tray icon ("main window: back in front"); clicks the link and waits for
//                     the post in the board window ("post <id>: pictures <n>, poll answers <n>,
//                     files <n>, comments <shown> of <total>, file row icons <n>", and "pictures
//                     missing: <n>" of the system window), then writes "done <own name>" into
//                     "main".
// With HALVENOR_E2E_SHOTS naming a folder, the answering side saves pictures of the peer window
// and the call window there while the caller's voice plays; the board role saves the restored
// main window and the opened post. Each line the test looks at is printed; a step that does not happen in time is printed
// ("step failed: ...") and the program ends with 1. The sound devices are the test backend's,
// chosen by the environment (HALVENOR_AUDIO=test).
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QAbstractButton>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QUrl>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "client/accounts/TfAuthorisation.h"
#include "client/accounts/hvAccounts.h"
#include "client/chat/ChatViewItems.h"
#include "client/chat/hvChanVis.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/contacts/UserMenu.h"
#include "client/shell/TfFirstStart.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/dialogs/TfCustomDialog.h"
#include "client/mainform/hvApplication.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/media/CallPeers.h"
#include "client/media/TfVideo.h"
#include "client/media/hvWaveIn.h"
#include "client/messages/BoardPostPacket.h"
#include "client/messages/TfForum.h"
#include "client/messages/TfMessages.h"
#include "client/messages/PersonalMessagePackets.h"
#include "client/model/hvMesVis.h"
#include "client/protocol/ConnectionPart.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/transfer/TfChoseFiles.h"
#include "client/transfer/TfFilesTransfer.h"
#include "tests/support/SystemLinesHeard.h"
#include "platform/DirectSoundOut.h"
#include "richview/RVDocument.h"
#include "richview/RVGraphic.h"
#include "richview/RichView.h"
#include "tests/support/TestPeer.h"
#include "tests/support/e2e/E2eScreenRoles.h"
#include "tests/support/e2e/E2eScript.h"
#include "tests/support/e2e/E2eVideoScript.h"
#include "tests/support/ToneAnalysis.h"
#include "tests/support/SystemLinesHeard.h"
#include "client/parts/ChatLines.h"
#include "client/contacts/ContactsPart.h"
#include "client/mainform/FoundationPart.h"
#include "client/parts/MediaLines.h"
#include "client/shell/MainSettingsAccess.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/mainform/ShellWindowPart.h"
#include "tests/support/MainFormParts.h"

namespace {

struct Options {
    QString server, me, partner, profile, role;
    QStringList extra;
};
Options opt;
using namespace e2e;

void say(const QString& line)
{
    std::printf("%s: %s\n", qPrintable(opt.me), qPrintable(line));
    std::fflush(stdout);
}

// Opens the main user list's menu on the partner and chooses one of its items, as a click does.
void chooseFromUserMenu(int item, const char* what)
{
    sUserMenuTargets targets;
    targets.Names = opt.partner.split(QLatin1Char(','));
    targets.Address = QByteArray("\x7F\x00\x00\x01", 4);
    contactsPart().ShowUserMenu(0, targets, QPoint(10, 10));
    hvUserPopupMenu& menu = UserPopupMenus[0];
    QAction* action = menu.Items[item];
    if (!action || !action->isVisible() || !action->isEnabled()) {
        fail(what);
        return;
    }
    menu.Popup->hide();
    action->trigger();
}

// ---- file transfers ----

// What the transfer window and its engine show, for a step that failed.
void sayTransferState()
{
    const TransferEngine& e = fFilesTransfer->Engine;
    say(QStringLiteral("transfer: window %1, accept %2, idle %3, receiver %4, peer %5, running %6, end %7, status %8")
            .arg(fFilesTransfer->isVisible())
            .arg(fFilesTransfer->btAccept->isVisible())
            .arg(e.Idle)
            .arg(e.IsReceiver)
            .arg(e.PeerName)
            .arg(e.Running)
            .arg(static_cast<int>(e.EndReason))
            .arg(fFilesTransfer->lbStatus->text()));
}

qint64 statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The time and memory of one side's part of a transfer, from the press that starts it.
struct TransferCost {
    QElapsedTimer timer;
    qint64 idleKb = 0;
    void Start()
    {
        // The highest resident size is counted from here on.
        QFile refs(QStringLiteral("/proc/self/clear_refs"));
        if (refs.open(QIODevice::WriteOnly))
            refs.write("5");
        idleKb = statusKb("VmRSS:");
        timer.start();
    }
    void Say() const
    {
        say(QStringLiteral("transfer: %1 ms, idle %2 kB, peak %3 kB").arg(timer.elapsed()).arg(idleKb).arg(statusKb("VmHWM:")));
    }
};

// Waits for the running transfer's end; true when it succeeded, with whether the relay carried
// any of it.
// The event loop sleeps in the system until a socket or a timer wakes it, as the program's own
// loop does: a loop that polls and naps between turns would hold up every round trip of the
// transfer's blocks by its nap, which no user's client does.
bool transferEnded(const char* name, bool& relay)
{
    const auto ended = [&] {
        relay = relay || fFilesTransfer->Engine.RelayMode;
        return fFilesTransfer->Engine.Finished || fFilesTransfer->Engine.EndReason != TransferEndReason::None;
    };
    QElapsedTimer waited;
    waited.start();
    QTimer wake;
    wake.start(5);
    while (exitCode == 0 && !ended() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (exitCode == 0 && !ended())
        fail(name);
    if (exitCode != 0 || fFilesTransfer->Engine.EndReason != TransferEndReason::None) {
        sayTransferState();
        fail("the transfer succeeded");
        return false;
    }
    return true;
}

// Waits for the partner and chooses "send files" on him in the user menu; true once the file
// chooser is open.
bool openChooserForPartner()
{
    step("the partner is online", [] { return ChatUsers.FindByName(opt.partner) >= 0; });
    if (exitCode != 0)
        return false;
    chooseFromUserMenu(2, "the menu offers sending files to the partner");
    step("the file chooser is open", [] { return fChoseFiles.IsVisible(); });
    return exitCode == 0;
}

void sendScript()
{
    const QString folder = opt.extra.value(0);
    if (!openChooserForPartner())
        return;
    // What a drop of the folder from the desktop onto the chooser does.
    fChoseFiles->DropPaths({folder});
    step("the folder is chosen", [] { return fChoseFiles->ChosenCount() == 1 && fChoseFiles->btReady->isEnabled(); });
    if (exitCode != 0)
        return;
    TransferCost cost;
    cost.Start();
    QTest::mouseClick(fChoseFiles->btReady, Qt::LeftButton);
    bool relay = false;
    if (!transferEnded("the transfer finished", relay))
        return;
    cost.Say();
    say(QStringLiteral("sent: relay %1").arg(relay ? 1 : 0));
}

// Waits for the offer and brings the transfer window up; false when it did not come.
bool offerShown()
{
    step("the offer arrived", [] {
        return fFilesTransfer.Made() && !fFilesTransfer->Engine.Idle && fFilesTransfer->Engine.IsReceiver
               && fFilesTransfer->btAccept->isVisibleTo(fFilesTransfer) && fFilesTransfer->btAccept->isEnabled();
    });
    // The offer is announced by the notifier; its click brings the transfer window up.
    if (exitCode == 0)
        shellWindowPart().NotifierFilesClicked();
    step("the transfer window shows the offer", [] { return fFilesTransfer->isVisible() && fFilesTransfer->btAccept->isVisible(); });
    if (exitCode != 0) {
        if (fFilesTransfer.Made())
            sayTransferState();
        return false;
    }
    if (fFilesTransfer->Engine.PeerName != opt.partner) {
        fail("the offer comes from the partner");
        return false;
    }
    return true;
}

void receiveScript()
{
    if (!offerShown())
        return;
    TransferCost cost;
    cost.Start();
    QTest::mouseClick(fFilesTransfer->btAccept, Qt::LeftButton);
    bool relay = false;
    if (!transferEnded("everything was received", relay))
        return;
    cost.Say();
    say(QStringLiteral("received into %1: relay %2").arg(fFilesTransfer->Engine.ReceiveFolder).arg(relay ? 1 : 0));
    say(QStringLiteral("connections from elsewhere: %1").arg(fFilesTransfer->Engine.StrangerConnections));
}

// Where the roles below leave pictures of the whole screen (HALVENOR_E2E_SHOTS), when they run
// on a display.
void shootScreen(const QString& name, int settleMs = 400)
{
    const QString shots = qEnvironmentVariable("HALVENOR_E2E_SHOTS");
    if (shots.isEmpty() || !QGuiApplication::primaryScreen())
        return;
    testpeer::PumpFor(settleMs);
    QGuiApplication::primaryScreen()->grabWindow(0).save(shots + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The file chooser left with Esc: the transfer is withdrawn and a new one can start, whose
// chooser starts empty.
void chooseAndEscapeScript()
{
    const QString folder = opt.extra.value(0);
    if (!openChooserForPartner())
        return;
    fChoseFiles->DropPaths({folder});
    fChoseFiles->activateWindow();
    shootScreen(QStringLiteral("chooser-before-esc"));
    QTest::keyClick(fChoseFiles.Get(), Qt::Key_Escape);
    step("the chooser went", [] { return !fChoseFiles->isVisible(); });
    shootScreen(QStringLiteral("chooser-after-esc"));
    say(QStringLiteral("after Esc: transfer running %1, window %2, listed %3")
            .arg(!fFilesTransfer->Engine.Idle)
            .arg(fFilesTransfer->isVisible())
            .arg(fChoseFiles->ChosenCount()));
    chooseFromUserMenu(2, "the menu offers sending files again");
    step("the file chooser is open again", [] { return fChoseFiles.IsVisible(); });
    if (exitCode != 0)
        return;
    shootScreen(QStringLiteral("chooser-again"));
    say(QStringLiteral("again: listed %1").arg(fChoseFiles->ChosenCount()));
    QTest::keyClick(fChoseFiles.Get(), Qt::Key_Escape);
    step("the chooser went again", [] { return !fChoseFiles->isVisible() && fFilesTransfer->Engine.Idle; });
}

// A personal message to the partner, then the offer he makes by dropping files on it is taken.
void receiveReplacingScript()
{
    if (!offerShown())
        return;
    CurrentMainSettingsStore().Set(&sMainSettingsRecord::AutoReplaceFiles, false);
    const QString folder = fFilesTransfer->eDir->text();
    QMap<QString, QString> answers;
    for (int i = 0; i + 1 < opt.extra.size(); i += 2) {
        const QString path = folder + QLatin1Char('/') + opt.extra[i];
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile old(path);
        if (!old.open(QIODevice::WriteOnly) || old.write("old") != 3) {
            fail("the file to be replaced is written");
            return;
        }
        answers.insert(opt.extra[i], opt.extra[i + 1]);
    }
    QTest::mouseClick(fFilesTransfer->btAccept, Qt::LeftButton);
    const auto ended = [] {
        return fFilesTransfer->Engine.Finished || fFilesTransfer->Engine.EndReason != TransferEndReason::None;
    };
    for (int asked = 0; asked < answers.size(); ++asked) {
        // Seen from the program's own event loop: the question does not hold it.
        step("a replace question is open", [&] { return fFilesTransfer->ReplaceQuestion() || ended(); });
        TfCustomDialog* box = fFilesTransfer->ReplaceQuestion();
        if (exitCode != 0 || !box) {
            sayTransferState();
            fail("the transfer asks before it replaces");
            return;
        }
        QString name;
        for (auto it = answers.cbegin(); it != answers.cend(); ++it)
            if (box->lbText->text().contains(it.key()))
                name = it.key();
        QFile old(folder + QLatin1Char('/') + name);
        const bool kept = !name.isEmpty() && old.open(QIODevice::ReadOnly) && old.readAll() == "old";
        say(QStringLiteral("asked: %1, old kept %2, written %3").arg(name).arg(kept ? 1 : 0).arg(fFilesTransfer->Engine.TotalWritten));
        const QString button = answers.value(name) == QLatin1String("Yes") ? QStringLiteral("btYes") : QStringLiteral("btNo");
        auto* answer = box->findChild<QAbstractButton*>(button);
        if (!answer) {
            fail("the question has its answer buttons");
            return;
        }
        QTest::mouseClick(answer, Qt::LeftButton);
    }
    bool relay = false;
    if (!transferEnded("everything was received", relay))
        return;
    say(QStringLiteral("received into %1: relay %2").arg(fFilesTransfer->Engine.ReceiveFolder).arg(relay ? 1 : 0));
}

void messageThenReceiveScript()
{
    step("the partner is online", [] { return ChatUsers.FindByName(opt.partner) >= 0; });
    if (exitCode != 0)
        return;
    sPersonalMessageOut m;
    m.Recipient = opt.partner;
    AppendWord(m.PackedText, 1);
    AppendStringW16(m.PackedText, QStringLiteral("Send me the photos, please"));
    const QByteArray payload = BuildPersonalMessagePacket(m);
    connectionPart().SendPacket(242, payload);
    PendingPersonalMessages.Add(opt.partner, payload);
    receiveScript();
}

// Files dropped on the partner's message in the received-messages window go to him.
void dropOnMessageScript()
{
    const QString file = opt.extra.value(0);
    step("the partner's message arrived", [] {
        for (int i = 0; i < ReceivedMessages.Count; ++i)
            if (ReceivedMessages.At(i).SenderName == opt.partner)
                return true;
        return false;
    });
    if (exitCode != 0)
        return;
    for (int i = 0; i < ReceivedMessages.Count; ++i)
        if (ReceivedMessages.At(i).SenderName == opt.partner)
            fMessages->ShowMessageById(quint32(ReceivedMessages.At(i).Id));
    fMessages->show();
    fMessages->raise();
    shootScreen(QStringLiteral("message-before-drop"));
    // What the desktop's drag and drop hands the view.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file)});
    QWidget* viewport = fMessages->rvMes->viewport();
    const QPoint at = viewport->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &dropped);
    say(QStringLiteral("drop accepted: %1").arg(dropped.isAccepted()));
    step("the transfer started", [] { return fFilesTransfer.Made() && !fFilesTransfer->Engine.Idle; });
    if (exitCode != 0)
        return;
    // The transfer window comes up over the message (the transfer of a small file is over soon).
    shootScreen(QStringLiteral("message-after-drop"), 30);
    bool relay = false;
    if (!transferEnded("the transfer finished", relay))
        return;
    say(QStringLiteral("sent: relay %1").arg(relay ? 1 : 0));
}

// ---- calls ----

int partnerSlot() { return mediaLines().FindCallPeerByName(opt.partner.split(QLatin1Char(',')).first()); }

// The partner's voice played in his slot, as stretches of sound (silence left out).
QList<QByteArray> heardIn(int slot)
{
    const int half = CallSoundOut.SlotHalfBytes(slot);
    return half > 0 ? tone::SoundBlocks(CallSoundOut.TestPlayed(slot), half) : QList<QByteArray>();
}

// Waits until every partner's voice was played for a while, prints what each one sounded like
// ("heard from <name>: <Hz> <rms>", the first stretch left out: the decoder starts from silence)
// and hangs up on all of them.
void listenToEveryPartnerAndHangUp()
{
    const QStringList partners = opt.partner.split(QLatin1Char(','));
    step("every partner's voice is played", [&] {
        for (const QString& p : partners) {
            const int slot = mediaLines().FindCallPeerByName(p);
            if (slot < 0 || heardIn(slot).size() < 10)
                return false;
        }
        return true;
    });
    if (exitCode != 0)
        return;
    for (const QString& p : partners) {
        const int slot = mediaLines().FindCallPeerByName(p);
        const QList<QByteArray> heard = heardIn(slot);
        for (qsizetype i = 1; i < heard.size(); ++i)
            say(QStringLiteral("heard from %1: %2 %3")
                    .arg(p)
                    .arg(tone::Frequency(heard[i], CallSoundOut.SlotSampleRate(slot)), 0, 'f', 1)
                    .arg(tone::Rms(heard[i]), 0, 'f', 1));
    }
    // The partners go on talking a while before the call ends (they may be looking at it).
    testpeer::PumpFor(3000);
    for (const QString& p : partners) {
        const int slot = mediaLines().FindCallPeerByName(p);
        if (slot >= 0 && CallPeers[size_t(slot)].window)
            CallPeers[size_t(slot)].window->close();
    }
    step("the calls are over", [] { return !mediaLines().CallActive(); });
    if (exitCode == 0)
        say(QStringLiteral("hung up"));
}

// Whether the own call window is still open once the calls are over.
void sayCallWindow()
{
    say(QStringLiteral("call window: %1").arg(fVideo.IsVisible() ? QStringLiteral("open") : QStringLiteral("closed")));
}

void callScript()
{
    TfChatClient& c = *fChatClient;
    // A tone in syllables is spoken as a voice is, through the preprocessing the settings start
    // with. A steady one is not: the user turned voice preprocessing off in the settings, so the
    // tone reaches the partner as recorded, not levelled or taken for noise.
    const bool syllables = opt.extra.contains(QStringLiteral("syllables"));
    if (!syllables)
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AudioPreprocessEnabled, false);
    CallWaveIn.TestToneSyllables = syllables;
    CallWaveIn.TestToneFrequency = opt.extra.value(0).toDouble();
    CallWaveIn.TestToneAmplitude = opt.extra.value(1).toInt();
    // The program's lines are heard from the start on.
    testpeer::SystemLines();
    step("the partners are online", [] {
        for (const QString& p : opt.partner.split(QLatin1Char(',')))
            if (ChatUsers.FindByName(p) < 0)
                return false;
        return true;
    });
    if (exitCode != 0)
        return;
    chooseFromUserMenu(4, "the menu offers calling the partner");
    step("the call is placed", [] { return partnerSlot() >= 0; });
    if (exitCode != 0)
        return;
    const bool listen = opt.extra.contains(QStringLiteral("listen"));
    const QStringList partners = opt.partner.split(QLatin1Char(','));
    bool answered = false;
    step("the call was answered or ended", [&] {
        // The answer brings the key the partner's datagrams are to carry.
        bool all = true;
        for (const QString& p : partners) {
            const int slot = mediaLines().FindCallPeerByName(p);
            all = all && slot >= 0 && !CallPeers[size_t(slot)].peerKey.isEmpty();
        }
        answered = answered || all;
        return answered || partnerSlot() < 0;
    });
    if (exitCode != 0)
        return;
    if (!answered) {
        say(QStringLiteral("not answered"));
        // What the user was told of it, in the chat window in front of him.
        const QString current = chatLines().CurrentChatWindowName();
        for (const sSystemLine& line : testpeer::SystemLines().All())
            if (line.window == (current.isEmpty() ? QStringLiteral(";sys") : current) && line.text.contains(opt.partner))
                say(QStringLiteral("told: ") + line.text);
        return;
    }
    say(QStringLiteral("answered"));
    if (listen) {
        listenToEveryPartnerAndHangUp();
        return;
    }
    step("the partner hung up", [] { return partnerSlot() < 0 && !mediaLines().CallActive(); });
    if (exitCode == 0) {
        say(QStringLiteral("the partner hung up"));
        sayCallWindow();
    }
}

bool ringing(int slot)
{
    if (slot < 0)
        return false;
    const sVoiceVideoRemoteUsers& peer = CallPeers[size_t(slot)];
    return peer.inUse && !peer.accepted && peer.window && peer.acceptButton && peer.acceptButton->isVisible();
}

void answerScript()
{
    const bool talks = !opt.extra.isEmpty();
    if (talks) {
        shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AudioPreprocessEnabled, false);
        CallWaveIn.TestToneFrequency = opt.extra.value(0).toDouble();
        CallWaveIn.TestToneAmplitude = opt.extra.value(1).toInt();
    }
    step("the call rings", [] { return ringing(partnerSlot()); });
    if (exitCode != 0)
        return;
    const int slot = partnerSlot();
    {
        QWidget* w = CallPeers[size_t(slot)].window;
        // The window manager's part is played by nobody on the test's display: what the program
        // asked for is what the display shows.
        testpeer::PumpFor(200);
        const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
        // The offscreen display activates every window it shows: only an X display tells.
        say(QStringLiteral("ringing window: minimised %1, active %2")
                .arg(w->isMinimized() ? 1 : 0)
                .arg(onX ? QString::number(w->isActiveWindow() ? 1 : 0) : QStringLiteral("-")));
    }
    QElapsedTimer sinceAnswer;
    sinceAnswer.start();
    QTest::mouseClick(CallPeers[size_t(slot)].acceptButton, Qt::LeftButton);
    // The click answers at once, or fails at once with its message.
    if (partnerSlot() != slot) {
        say(QStringLiteral("step failed: the call ended before the answer"));
        exitCode = 1;
        return;
    }
    if (!CallPeers[size_t(slot)].accepted) {
        // The answer could not be made (the media port is taken): the call rings on, unanswered,
        // until the user refuses it.
        testpeer::PumpFor(500);
        say(QStringLiteral("the answer failed; ringing %1").arg(partnerSlot() == slot && ringing(slot) ? 1 : 0));
        CallPeers[size_t(slot)].window->close();
        step("the call is over", [] { return partnerSlot() < 0 && !mediaLines().CallActive(); });
        if (exitCode == 0)
            say(QStringLiteral("refused"));
        return;
    }
    // About a second and a half of voice; the first stretch is left out of the figures (the
    // decoder starts from silence).
    QList<QByteArray> heard;
    qint64 firstVoiceMs = -1;
    // The highest the caller's level bar went while his voice played, and the loudest sample
    // played meanwhile (its high byte is what the bar is to show).
    int barHighest = 0;
    step("the caller's voice is played", [&] {
        const int half = CallSoundOut.SlotHalfBytes(slot);
        heard = half > 0 ? tone::SoundBlocks(CallSoundOut.TestPlayed(slot), half) : QList<QByteArray>();
        if (firstVoiceMs < 0 && !heard.isEmpty())
            firstVoiceMs = sinceAnswer.elapsed();
        if (const QProgressBar* bar = CallPeers[size_t(slot)].levelGauge)
            barHighest = std::max(barHighest, bar->value());
        return heard.size() >= 10;
    });
    if (exitCode != 0)
        return;
    for (qsizetype i = 1; i < heard.size(); ++i)
        say(QStringLiteral("heard: %1 %2")
                .arg(tone::Frequency(heard[i], CallSoundOut.SlotSampleRate(slot)), 0, 'f', 1)
                .arg(tone::Rms(heard[i]), 0, 'f', 1));
    say(QStringLiteral("heard %1").arg(heard.size() - 1));
    int playedPeak = 0;
    for (const QByteArray& block : heard)
        for (const int16_t sample : tone::Samples(block))
            playedPeak = std::max(playedPeak, std::abs(int(sample)));
    say(QStringLiteral("level bar: highest %1 of 128, loudest played %2").arg(barHighest).arg(playedPeak));
    say(QStringLiteral("first voice after %1 ms").arg(firstVoiceMs));
    say(QStringLiteral("path: relay %1").arg(CallPeers[size_t(slot)].relay ? 1 : 0));
    const QString shots = qEnvironmentVariable("HALVENOR_E2E_SHOTS");
    if (!shots.isEmpty()) {
        // The user shows the peer's level bar and statistics line (the peer window's menu),
        // and a statistics period passes.
        if (!shellSettingsPart().MainSettings().RemoteUsersVolume)
            fVideo->miVideoRemoteUsersShowVolume->trigger();
        if (!shellSettingsPart().MainSettings().RemoteUsersStatistics)
            fVideo->miVideoRemoteUsersShowStatistics->trigger();
        testpeer::PumpFor(1200);
        // (The caller may have hung up meanwhile.)
        if (partnerSlot() == slot && CallPeers[size_t(slot)].window)
            CallPeers[size_t(slot)].window->grab().save(shots + QStringLiteral("/answering-peer-window.png"));
        fVideo->grab().save(shots + QStringLiteral("/answering-call-window.png"));
    }
    if (talks) {
        step("the partner hung up", [] { return partnerSlot() < 0 && !mediaLines().CallActive(); }, 30000);
        if (exitCode == 0) {
            say(QStringLiteral("the partner hung up"));
            sayCallWindow();
        }
        return;
    }
    CallPeers[size_t(slot)].window->close();
    step("the call is over", [] { return partnerSlot() < 0 && !mediaLines().CallActive(); });
    if (exitCode == 0) {
        say(QStringLiteral("hung up"));
        sayCallWindow();
    }
}

void refuseScript()
{
    step("the call rings", [] { return ringing(partnerSlot()); });
    if (exitCode != 0)
        return;
    CallPeers[size_t(partnerSlot())].window->close();
    step("the call is over", [] { return partnerSlot() < 0 && !mediaLines().CallActive(); });
    if (exitCode == 0)
        say(QStringLiteral("refused"));
}

// ---- the main window, its tray icon and the board ----

const QString kMainChannel = QStringLiteral("main");

// The item of the main channel's view whose text starts with `text` (a link only, when asked);
// -1 while there is none.
int itemInMain(const QString& text, bool link)
{
    RichView* view = ChanVis.ViewOf(kMainChannel);
    if (!view)
        return -1;
    for (int i = 0; i < view->ItemCount(); ++i)
        if (view->GetItemText(i).startsWith(text)
            && (!link || ChatViewItems::TagKind(view->GetItemTag(i)) == ChatViewItems::tagLink))
            return i;
    return -1;
}

bool bothInMain()
{
    const int i = Channels.FindByName(kMainChannel);
    const int partner = ChatUsers.FindByName(opt.partner);
    if (i < 0 || partner < 0 || !ChanVis.ViewOf(kMainChannel))
        return false;
    for (quint16 m : Channels.Items[size_t(i)]->Members)
        if (m == partner)
            return true;
    return false;
}

void postLinkScript()
{
    step("both are in main", bothInMain);
    if (exitCode != 0)
        return;
    chatLines().SendChatText(QStringLiteral("[url=/bboard: 01000000]the welcome post[/url]"), kMainChannel, false);
    step("the link came back as a link", [] { return itemInMain(QStringLiteral("the welcome post"), true) >= 0; });
    if (exitCode != 0)
        return;
    say(QStringLiteral("link written"));
    step("the partner is done", [] { return itemInMain(QStringLiteral("done ") + opt.partner, false) >= 0; }, 90000);
}

// The pictures of the post's file row: the items of the board view's tables named File...
int fileRowIcons(RichView& view)
{
    int n = 0;
    for (int i = 0; i < view.ItemCount(); ++i) {
        if (view.GetItemType(i) != RVItemType::Table)
            continue;
        const RVTable& t = *view.GetTable(i);
        for (int r = 0; r < t.RowCount(); ++r)
            for (int k = 0; k < t.ColCount(); ++k)
                for (const RVItem& item : t.Cell(r, k).doc.items)
                    if (item.type != RVItemType::Text && item.text.startsWith(QLatin1String("File")) && item.data
                        && item.data->graphic && !item.data->graphic->CurrentImage().isNull())
                        ++n;
    }
    return n;
}

void boardScript()
{
    TfChatClient& c = *fChatClient;
    const QString shots = qEnvironmentVariable("HALVENOR_E2E_SHOTS");
    step("the partner's post link arrived in main", [] { return itemInMain(QStringLiteral("the welcome post"), true) >= 0; });
    step("the main window is shown", [&c] { return c.isVisible() && !c.isMinimized(); });
    if (exitCode != 0)
        return;

    // The user closes the main window: it goes to the tray, the program runs on.
    c.close();
    step("the main window is put away", [&c] { return (c.isHidden() || c.isMinimized()) && !c.foundationPart().Quitting; });
    if (exitCode != 0)
        return;
    say(QStringLiteral("main window: put away"));
    // A left click on the tray icon, as the desktop's tray reports it.
    if (!c.shellWindowPart().MainTrayIcon) {
        fail("the program has a tray icon");
        return;
    }
    emit c.shellWindowPart().MainTrayIcon->activated(QSystemTrayIcon::Trigger);
    step("the main window is back in front", [&c] { return c.isVisible() && !c.isMinimized() && c.isActiveWindow(); });
    if (exitCode != 0)
        return;
    say(QStringLiteral("main window: back in front"));
    if (!shots.isEmpty()) {
        testpeer::PumpFor(300);
        c.grab().save(shots + QStringLiteral("/restored-main-window.png"));
    }

    // A click on the link in the chat opens the post in the board window.
    const int link = itemInMain(QStringLiteral("the welcome post"), true);
    emit ChanVis.ViewOf(kMainChannel)->Jump(link);
    auto postTables = [] {
        int n = 0;
        for (int i = 0; i < fForum->rvForumWindow->ItemCount(); ++i)
            n += fForum->rvForumWindow->GetItemType(i) == RVItemType::Table;
        return n;
    };
    step("the post opened in the board window", [&] {
        return fForum.IsVisible() && fForum->ViewKind == 2 && fForum->CurrentPostId == 1 && postTables() >= 2
               && fileRowIcons(*fForum->rvForumWindow) > 0;
    });
    if (exitCode != 0)
        return;
    hvDataGet d;
    d.SetData(fForum->StoredPostReply);
    const sBoardPost post = ReadBoardPost(d);
    say(QStringLiteral("post %1: pictures %2, poll answers %3, files %4, comments %5 of %6, file row icons %7")
            .arg(fForum->CurrentPostId)
            .arg(fForum->PostView.PostPictureList.size())
            .arg(fForum->findChildren<QRadioButton*>().size())
            .arg(post.Attachments.size())
            .arg(post.Comments.size())
            .arg(post.CommentTotal)
            .arg(fileRowIcons(*fForum->rvForumWindow)));
    int missing = 0;
    for (const QString& line : testpeer::SystemLines().Texts(QStringLiteral(";sys")))
        missing += line.startsWith(QStringLiteral("Graphics file not found"));
    say(QStringLiteral("pictures missing: %1").arg(missing));
    if (!shots.isEmpty()) {
        fForum->resize(760, 1000);
        testpeer::PumpFor(500);
        fForum->grab().save(shots + QStringLiteral("/board-post.png"));
    }
    c.chatLines().SendChatText(QStringLiteral("done ") + opt.me, kMainChannel, false);
    step("own done came back", [] { return itemInMain(QStringLiteral("done ") + opt.me, false) >= 0; });
}

void script()
{
    const QString& role = opt.role;
    if (role == QLatin1String("send"))
        sendScript();
    else if (role == QLatin1String("receive"))
        receiveScript();
    else if (role == QLatin1String("receive-replacing"))
        receiveReplacingScript();
    else if (role == QLatin1String("choose-and-escape"))
        chooseAndEscapeScript();
    else if (role == QLatin1String("message-then-receive"))
        messageThenReceiveScript();
    else if (role == QLatin1String("drop-on-message"))
        dropOnMessageScript();
    else if (role == QLatin1String("call"))
        callScript();
    else if (role == QLatin1String("answer"))
        answerScript();
    else if (role == QLatin1String("refuse"))
        refuseScript();
    else if (role == QLatin1String("post-link"))
        postLinkScript();
    else if (role == QLatin1String("board"))
        boardScript();
    else if (!RunVideoRole(role, {opt.partner, say, chooseFromUserMenu})
             && !e2escreen::RunRole(role, opt.extra, opt.partner, say, chooseFromUserMenu))
        fail("a known role");
    // The partner may still be waiting for what this client sent last.
    testpeer::PumpFor(300);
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
        std::fprintf(stderr, "usage: halvenor-e2e-media address name partner profile/ role [...]\n");
        return 2;
    }
    opt = {args[1], args[2], args[3], args[4], args[5], args.mid(6)};
    e2e::server = opt.server;
    e2e::me = opt.me;
    // The program lines are heard from the start: the board step counts the missing pictures.
    testpeer::SystemLines();
    return runScripted(opt.profile, startedAtMs, script, 100000);
}

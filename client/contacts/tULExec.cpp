// The user-list command runner: every action on user names (from the context menu, a click in a
// list or a chat view) waits in one slot and runs on the next tick of tULExec.
#include "client/contacts/tULExec.h"
#include "client/parts/Checkpoints.h"
#include "client/parts/Links.h"
#include "client/parts/ServerLink.h"

#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include "client/accounts/hvAccounts.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/contacts/ContactsPart.h"
#include "client/contacts/TfIgnore.h"
#include "client/contacts/TfIgnoreInformation.h"
#include "client/contacts/TfUserInfo.h"
#include "client/contacts/UserMenu.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/dialogs/TfInputBox.h"
#include "client/parts/AdminTabs.h"
#include "client/parts/ChatLines.h"
#include "client/parts/CompanionPrograms.h"
#include "client/parts/FormFacts.h"
#include "client/parts/MediaLines.h"
#include "client/parts/MessageWindows.h"
#include "client/protocol/Connection.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/transfer/TransferPart.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/shell/DesktopOpen.h"
#include "platform/Processes.h"
#include "client/language/LangString.h"

#include <stdexcept>

namespace {

int PendingCode = -1;
QByteArray PendingData;
// The work list of names of the command that runs.
QStringList UserListWork;
// The message right-clicked for a delete.
QString ClickedChannel;
int ClickedNumber = -1;
QString ClickedExcerpt;

QPointer<QTimer>& runnerTimer()
{
    static QPointer<QTimer> timer;
    return timer;
}

}  // namespace

QStringList BuildExternalCommand(const QString& commandLine, const QString& name, const QString& address)
{
    QStringList parts = QProcess::splitCommand(commandLine);
    if (parts.isEmpty() || parts.first().isEmpty())
        return {};
    const QString values[4][2] = {{QStringLiteral("%NICK%"), name},
                                  {QStringLiteral("%NAME%"), name},
                                  {QStringLiteral("%IP%"), address},
                                  {QStringLiteral("%LOGIN%"), name}};
    for (const auto& v : values) {
        for (QString& part : parts) {
            if (part.contains(v[0])) {
                part = ReplaceFirst(part, v[0], v[1]);
                break;
            }
        }
    }
    return parts;
}

void ContactsPart::CaptureClickedMessage(const QString& channel, int number, const QString& excerpt)
{
    ClickedChannel = channel;
    ClickedNumber = number;
    ClickedExcerpt = excerpt;
}

void ContactsPart::QueueUserListCommand(int code, const QByteArray& data)
{
    formFacts().TraceCheckpoint(checkpoint::QueueUserListCommand);
    PendingCode = code;
    PendingData = data;
    QPointer<QTimer>& timer = runnerTimer();
    if (!timer) {
        timer = new QTimer(&formWindow());
        timer->setObjectName(QStringLiteral("tULExec"));
        timer->setInterval(1);
        QObject::connect(timer, &QTimer::timeout, timer, [this] { tULExecTimer(); });
    }
    timer->start();
}

void ContactsPart::tULExecTimer()
{
    formFacts().TraceCheckpoint(checkpoint::tULExecTimer);
    hvLinks& c = links();
    if (runnerTimer())
        runnerTimer()->stop();
    if (PendingCode == -1)
        return;
    const int code = PendingCode;
    PendingCode = -1;
    QByteArray data = PendingData;
    PendingData.clear();
    const int count = CutU24(data);
    if (count <= 0)
        return;
    UserListWork.clear();
    QString firstName;
    QByteArray firstAddress;
    for (int i = 0; i < count && !data.isEmpty(); ++i) {
        const QString name = CutStringW8(data);
        const QByteArray address = CutStringA8(data);
        UserListWork << name;
        if (i == 0) {
            firstName = name;
            firstAddress = address;
        }
    }
    const QString group = CutStringW16(data);
    const int index = ChatUsers.FindByName(firstName);
    const hvChatUsers::sUsers* user = ChatUsers.At(index);
    auto addressText = [&] { return firstAddress.size() == 4 ? BinToIPv4(firstAddress) : QStringLiteral("N/A"); };
    auto tooOld = [](const char* version) {
        ShowMessageBox(ReplaceFirst(LangString(QStringLiteral("System"), 50), QStringLiteral("%VER%"),
                                    QString::fromLatin1(version)),
                       mbIconInformation, mbButtonsOK);
    };

    try {
        switch (code) {
        case 0: {
            if (user && (user->Restrictions & 0x0100))
                break;
            c.messageWindows().StartMessage(UserListWork, QString());
            break;
        }
        case 2: {
            if (!user)
                break;
            if ((c.formFacts().OwnUserFlags & 0xC0) != (user->UserFlags & 0xC0)) {
                ShowMessageBox(ReplaceFirst(LangString(QStringLiteral("MainWindow"), 63), QStringLiteral("%NAME%"), firstName),
                               mbIconInformation, mbButtonsOK);
                break;
            }
            if (!c.transferPart().FileTransferRunning())
                c.transferPart().StartFileTransferTo(firstName);
            break;
        }
        case 4: {
            QByteArray entries;
            int entryCount = 0;
            for (int i = 0; i < UserListWork.size() && i < 32; ++i) {
                const QString& name = UserListWork[i];
                const hvChatUsers::sUsers* u = ChatUsers.At(ChatUsers.FindByName(name));
                if (!u)
                    continue;
                if ((c.formFacts().OwnUserFlags & 0x30) != (u->UserFlags & 0x30)) {
                    ShowMessageBox(ReplaceFirst(LangString(QStringLiteral("MainWindow"), 63), QStringLiteral("%NAME%"), name),
                                   mbIconInformation, mbButtonsOK);
                    continue;
                }
                if (c.mediaLines().FindCallPeerByName(name) >= 0 || !c.connection().OpenUdpSocket())
                    continue;
                c.mediaLines().PrepareCallWindow();
                const QByteArray key = RandomBytes4();
                const bool own = name == Accounts.CurrentLogin;
                if (UserListWork.size() == 1) {
                    if (own || c.mediaLines().StartOutgoingCall(name, key))
                        c.serverLink().SendPacket(214, ByteToBin(0) + PackStringW8(name) + PackStringA8(key));
                } else if (own || c.mediaLines().StartOutgoingCall(name, key)) {
                    entries += PackStringW8(name) + PackStringA8(key);
                    ++entryCount;
                }
            }
            if (UserListWork.size() > 1)
                c.serverLink().SendPacket(214, ByteToBin(3) + ByteToBin(entryCount) + entries);
            break;
        }
        case 6: {
            if (user && (user->Restrictions & 0x0080))
                break;
            c.chatLines().OpenChatWindow(QStringLiteral("&") + firstName, ChatWindowOpening::Silent);
            c.chatLines().SwitchChatWindow(QStringLiteral("&") + firstName, true);
            if (c.formWindow().isVisible())
                c.chatLines().FocusChatInput();
            break;
        }
        case 10:
        case 11:
        case 12: {
            if (!user)
                break;
            const QStringList command = BuildExternalCommand(c.shellSettingsPart().ExternalCommands[code - 10].Command, firstName, user->Address);
            if (!command.isEmpty())
                StartProgram(command.first(), command.mid(1), QDir::currentPath());
            break;
        }
        case 14: c.adminTabs().OpenAdminTab(0, firstName, addressText()); break;
        case 15: {
            if (c.formWindow().isVisible())
                c.chatLines().FocusChatInput();
            if (!fUserInfo.Get())
                break;
            fUserInfo->Prepare(firstName, addressText());
            if (fUserInfo->RequestedName == Accounts.CurrentLogin && !Accounts.CurrentLogin.isEmpty())
                fUserInfo->ShowProfile(c.formFacts().ProgramVersionText, Accounts.ProfileBlob, Accounts.CurrentLogin);
            else
                c.serverLink().SendPacket(212, PackStringW8(firstName));
            fUserInfo->show();
            break;
        }
        case 16: {
            if (!fIgnore.Get())
                break;
            fIgnore->show();
            if (group.isEmpty())
                fIgnore->OpenItem(0, firstName);
            else
                fIgnore->OpenItem(3, group);
            break;
        }
        case 17: {
            if (!user || !fIgnoreInformation.Get())
                break;
            fIgnoreInformation->AskAbout(firstName);
            c.serverLink().SendPacket(203, ByteToBin(0) + PackStringW8(firstName));
            fIgnoreInformation->show();
            break;
        }
        case 19: {
            if (!fInputBox.Get() || ClickedChannel.isEmpty() || ClickedNumber < 0)
                break;
            // Captured at the right click: the channel and message stay those the user chose,
            // whatever window is current once the reason box closes.
            const QString channel = ClickedChannel;
            const int number = ClickedNumber;
            const QString excerpt = ClickedExcerpt.trimmed();
            QString reason;
            if (!fInputBox->Execute(LangString(QStringLiteral("MainWindow"), 61), reason, &c.formWindow(),
                                    c.formFacts().DataFolder + QStringLiteral("Config/DeleteMessageReasonList.txt"), false))
                break;
            c.serverLink().SendPacket(243, PackStringW8(channel) + WordToBin(number) + PackStringW8(reason) + PackStringW8(excerpt));
            if (!c.chatLines().CurrentChatWindowName().isEmpty())
                c.chatLines().FocusChatInput();
            break;
        }
        case 20: {
            QString folder = c.mainSettings().Values().ReceivedFilesDirectory.isEmpty() ? c.formFacts().ReceivedFilesFolder
                                                                                : c.mainSettings().Values().ReceivedFilesDirectory;
            folder = ExpandEnvironmentText(folder);
            if (c.mainSettings().Values().DivideFilesFromDifferentUsers)
                folder += firstName + QLatin1Char('/');
            desktopopen::Open(folder);
            break;
        }
        case 21: c.companionPrograms().RunHistoryViewer(QString(), QString(), firstName); break;
        case 23: c.adminTabs().OpenAdminTab(2, firstName, addressText()); break;
        case 26: {
            if (!user)
                break;
            if (c.mediaLines().ShowScreenViewer(firstName))
                break;
            if (c.serverLink().ServerVersionNumber() < 584) {
                ShowMessageBox(LangString(QStringLiteral("System"), 33), mbIconInformation, mbButtonsOK);
                break;
            }
            if (user->ClientVersion < 584) {
                tooOld("5.85");
                break;
            }
            c.serverLink().SendPacket(197, ByteToBin(0) + PackStringW8(firstName));
            c.mediaLines().OpenScreenViewer(firstName);
            break;
        }
        case 29:
            if (!c.chatLines().CurrentChatWindowName().isEmpty())
                c.chatLines().AddressUserInChatInput(firstName);
            break;
        case 30: {
            if (!user)
                break;
            if (user->ClientVersion < 594) {
                tooOld("5.92");
                break;
            }
            const QString channel = c.chatLines().CurrentChatWindowName();
            if (Channels.FindByName(channel) < 0)
                break;
            c.serverLink().SendPacket(198, ByteToBin(3) + PackStringW8(channel) + ByteToBin(UserMenuSpeakerFlag ? 0 : 1) +
                                  PackStringW8(firstName));
            break;
        }
        default: break;
        }
    } catch (const std::exception&) {
        c.formFacts().ReportModuleError(ErrorModule::UserListCommand, code);
    }
}

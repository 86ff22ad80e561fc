/*
 * Passes the server's administration replies to the admin panel and its dialogs, and the user's
 * own rights to the main menu. Handlers whose answer needs a window fetch it with Get, while
 * updates that matter only to an existing window use Made and skip one not built yet.
 * AdminTabsShown remembers that rights have arrived, so a panel built later can catch up. A server
 * log is collected piece by piece in the ServerLog globals and handed to the panel once complete.
 */
#include "client/admin/AdminPart.h"
#include "client/parts/ServerLink.h"
#include "client/parts/MainMenus.h"
#include "client/admin/AdminReplies.h"

#include "client/admin/TfAddRestriction.h"
#include "client/admin/TfAdminPanel.h"
#include "client/admin/TfRenameChannel.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "platform/TickCount.h"

#include <cstring>
#include "client/parts/MainMenus.h"


void AdminPart::OpenAdminTab(int tab, const QString& name, const QString& text)
{
    if (fAdminPanel.Get())
        fAdminPanel->OpenTab(name, text, tab);
}

void AdminPart::ShowAdminTabs(const sAdminRightsView& view)
{
    // Set before the panel is looked up, so that rights arriving without a panel are still
    // remembered for ApplyAdminStateToLateForm.
    AdminTabsShown = true;
    // A panel not built yet takes the tabs when it is built.
    if (TfAdminPanel* panel = fAdminPanel.Made())
        panel->ShowTabs(view);
}

void AdminPart::UpdateAdminWaitIndicator()
{
    if (TfAdminPanel* panel = fAdminPanel.Made())
        panel->UpdateWaitIndicator();
}

void AdminPart::ApplyAdminStateToLateForm(QWidget* form)
{
    if (!AdminTabsShown || form != fAdminPanel)
        return;
    // The rights are asked from the main menu again, so a late panel gets the current ones and no
    // copy has to be kept here.
    fAdminPanel->ShowTabs(mainMenus().ShownAdminRights());
    fAdminPanel->UpdateWaitIndicator();
}

// 39: own administrator rights and the channels the user moderates.
void AdminPart::HandleOwnAdminRights(hvDataGet& data)
{
    // An empty reply withdraws all rights and channels; AccountsListSize keeps its last value.
    if (data.Remaining() == 0) {
        mainMenus().ApplyAdminRights(0, QStringList());
        return;
    }
    const auto rights = static_cast<quint16>(data.ReadWord());
    const QByteArray channels = data.ReadStringA16();
    // The size is never taken below 1024: an announced 200 becomes 1024, while 70000 stays as it
    // is.
    AccountsListSize = qMax(1024, data.ReadU24());
    QStringList channelNames;
    UnpackStringListW8(channelNames, channels);
    mainMenus().ApplyAdminRights(rights, channelNames);
}

// 55: show (1) or hide (0) the button for pending account-activation requests.
void AdminPart::HandleActivationRequests(hvDataGet& data)
{
    const int value = data.ReadByte();
    // Any other value leaves both the flag and the button as they were.
    if (value != 0 && value != 1)
        return;
    ActivationRequestsShown = value == 1;
    mainMenus().ShowActivationRequestsButton(ActivationRequestsShown);
}

void AdminPart::LoadAdminAccountIcons()
{
    // A panel built later loads them as it is built.
    if (TfAdminPanel* panel = fAdminPanel.Made())
        panel->LoadAccountIcons();
}

// An empty ServerLogData means no bytes are awaited. ServerLogOffset counts the bytes stored so
// far and is also the only offset at which the next piece is accepted.
QByteArray ServerLogData;
qint64 ServerLogOffset = 0;
quint32 ServerLogProgressTick = 0;
bool ServerLogInterrupt = false;
bool ServerLogShowing = false;

void AdminPart::HandleAdminTabData(hvDataGet& data)
{
    if (fAdminPanel.Get())
        fAdminPanel->RouteTabData(data);
}

void AdminPart::HandleRestrictionVerdict(hvDataGet& data)
{
    if (fAddRestriction.Get())
        fAddRestriction->HandleReply(data);
}

void AdminPart::HandleChannelRenameResult(hvDataGet& data)
{
    if (fRenameChannel.Get())
        fRenameChannel->HandleReply(data);
}

void AdminChannelRenamed(const QString& oldName, const QString& newName)
{
    // Windows not built yet hold no channel names to rename.
    if (TfAdminPanel* panel = fAdminPanel.Made()) {
        // The chooser is updated only while the panel is visible; the rights list is updated in
        // any panel that has been built.
        if (panel->isVisible())
            panel->RenameChannelInChooser(oldName, newName);
        panel->RenameChannelInRights(oldName, newName);
    }
    if (TfAddRestriction* restriction = fAddRestriction.Made())
        restriction->RenameChannel(oldName, newName);
}

void AdminPart::RenameChannel(const QString& oldName, const QString& newName)
{
    AdminChannelRenamed(oldName, newName);
}

void AdminPart::ChannelClosed(const QString& name)
{
    if (fAdminPanel.IsVisible())
        fAdminPanel->RemoveChannelFromChooser(name);
}

void AdminPart::HandleServerLogPiece(hvDataGet& data)
{
    hvLinks& client = links();
    // A download lives only while the log page is in view. Leaving it drops the partial log at the
    // next piece, and later continuation pieces are then refused because the buffer is empty.
    if (!fAdminPanel.IsVisible() || fAdminPanel->ActivePage() != fAdminPanel->tsServerLogs) {
        ServerLogData.clear();
        ServerLogOffset = 0;
        return;
    }
    // Sub-code 0 starts a log with its total size and carries the first piece in the same packet,
    // so it runs on into the common code below.
    const int sub = data.ReadByte();
    if (sub == 0) {
        const qint64 total = data.ReadInt();
        ServerLogOffset = 0;
        // A negative total or one above the limit is refused: no buffer is allocated for it.
        if (total < 0 || total > kServerLogLimit) {
            ServerLogData.clear();
            return;
        }
        // Every byte is written by the pieces before the log is read.
        ServerLogData = QByteArray(total, Qt::Uninitialized);
    } else if (sub == 1) {
        if (ServerLogData.isEmpty())
            return;
    }
    const qint64 offset = data.ReadInt();
    const QByteArray piece = data.ReadStringA32();
    // Pieces must join without gap or overlap. With 600 of 1000 bytes stored, only a piece at
    // offset 600 with at most 400 bytes passes; this check is what keeps the memcpy inside the
    // buffer.
    if (offset != ServerLogOffset || offset + piece.size() > ServerLogData.size())
        return;
    if (sub != 0 && sub != 1 && ServerLogData.isEmpty())
        return;
    memcpy(ServerLogData.data() + offset, piece.constData(), size_t(piece.size()));
    ServerLogOffset += piece.size();
    if (ServerLogOffset < ServerLogData.size()) {
        // Sent after every stored piece except the last; a refused piece gets no answer.
        client.serverLink().SendPacket(202, ByteToBin(1));
        const quint32 now = GetTickCount();
        // Shows progress at most about once a second. When the 32-bit tick counter has wrapped,
        // now is below the stored tick and the line is shown at once.
        if (now < ServerLogProgressTick || now - ServerLogProgressTick > 1000) {
            ServerLogProgressTick = now;
            // Multiplied first, in 64 bits, so small shares don't round to 0: 600 of 1000 gives
            // 60. It stays below 100 here because the log is incomplete.
            const qint64 percent = ServerLogOffset * 100 / ServerLogData.size();
            fAdminPanel->ShowServerLogLine(QString::number(percent) + QLatin1Char('%'));
            ServerLogInterrupt = true;
        }
        return;
    }
    QByteArray complete;
    // The swap empties the shared buffer before the panel is called, so the globals are already
    // reset for another download while the log is shown.
    complete.swap(ServerLogData);
    ServerLogOffset = 0;
    fAdminPanel->ShowServerLog(complete);
}

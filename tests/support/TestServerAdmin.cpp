// The administration panel's requests at the test server, answered as a chat server answers them:
//
// - 229 asks for a page: sub-code 0 the restrictions, 1 the rights items, 5 the log files, each
//   answered with code 42 and the same sub-code;
// - 230 imposes (sub-codes 0 and 1) or removes (2) a restriction. With sub-code 0 a restriction of a
//   user by address that would also hit other online users at that address is answered with
//   code 81 result 2 and their names, and nothing is imposed; a restriction of a user the server
//   never saw is refused (result 1); otherwise it is imposed (result 0). Sub-code 1 imposes without
//   the check and without an answer, as does the removal;
// - 219 adds or replaces (0) and deletes (1) a rights item, without an answer;
// - 227 sub-code 3 renames a channel: code 82 result 0 to the sender and code 30 sub-code 3 to the
//   members, or result 1 when the new name is taken or the old one unknown;
// - 202 sub-code 0 starts sending a log file as code 90 pieces, 202 sub-code 1 asks for the next;
// - 229 sub-code 2 (activation: required or not as last set, the message and the exceptions, no
//   requests), 3 (the accounts: every registered
//   name), 4 (the board's sections, as the board serves them), 6 and 7 (forced channels and
//   groups) answer the panel's other pages; 209 sub-code 0 replaces the board's sections and 194
//   the forced channels (sub-code 0) or groups (sub-code 1), without an answer, as the panel
//   asks for the page again; 220 sub-code 10 sets the activation switch, its message and its
//   exceptions, without an answer.
#include "tests/support/TestServerAdmin.h"

#include "tests/support/TestServer.h"
#include "tests/support/TestServerBoard.h"

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"

#include <QDateTime>

#include <map>
#include <memory>

namespace {

// One state per server, dropped with the server.
std::map<const TestServer*, std::unique_ptr<AdminServerState>>& adminStates()
{
    static std::map<const TestServer*, std::unique_ptr<AdminServerState>> states;
    return states;
}

// Gives the named requests a new state; an accepted name is registered, 3 deletes the request.
void answerRequests(TestServer& server, int state, hvDataGet& d)
{
    AdminServerState& admin = AdminStateOf(server);
    const int count = d.ReadWord();
    for (int i = 0; i < count && d.Remaining() > 0; ++i) {
        const QString name = d.ReadStringW8();
        for (int k = int(admin.ActivationRequests.size()) - 1; k >= 0; --k) {
            if (admin.ActivationRequests[k].Name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            if (state == 3) {
                admin.ActivationRequests.removeAt(k);
                continue;
            }
            admin.ActivationRequests[k].State = quint8(state);
            if (state == 1)
                server.RegisterName(admin.ActivationRequests[k].Name);
        }
    }
}

QByteArray restrictionList(const AdminServerState& state)
{
    QByteArray p;
    AppendByte(p, 0);
    AppendWord(p, state.Restrictions.size());
    for (const AdminServerRestriction& r : state.Restrictions) {
        AppendInt(p, r.Id);
        AppendDouble(p, r.Date);
        AppendDouble(p, r.Duration);
        AppendByte(p, r.ObjectFlags);
        AppendStringW8(p, r.UserName);
        AppendStringA8(p, r.Address);
        AppendStringA8(p, r.Range);
        AppendStringA8(p, r.HardwareId);
        AppendByte(p, r.AreaCode);
        AppendStringW8(p, r.Channel);
        AppendStringW8(p, r.Moderator);
        AppendStringW8(p, r.Reason);
    }
    return p;
}

QByteArray rightsList(const AdminServerState& state)
{
    QByteArray p;
    AppendByte(p, 1);
    AppendWord(p, state.RightsItems.size());
    for (const AdminServerRightsItem& item : state.RightsItems) {
        AppendStringW8(p, item.Name);
        AppendWord(p, item.Rights);
        AppendStringA16(p, PackStringListW8(item.Channels));
    }
    return p;
}

QByteArray logList(const AdminServerState& state)
{
    QByteArray p;
    AppendByte(p, 5);
    AppendWord(p, state.LogFiles.size());
    for (auto it = state.LogFiles.begin(); it != state.LogFiles.end(); ++it) {
        AppendStringW8(p, it.key());
        AppendInt64(p, it.value().size());
    }
    return p;
}

void sendLogPiece(ServerSession& session, AdminServerState& state, bool first)
{
    auto it = state.Downloads.find(session.Login);
    if (it == state.Downloads.end())
        return;
    const QByteArray& content = it.value().first;
    const qint64 offset = it.value().second;
    const QByteArray piece = content.mid(offset, state.LogPieceSize);
    QByteArray p;
    AppendByte(p, first ? 0 : 1);
    if (first)
        AppendInt(p, qint32(content.size()));
    AppendInt(p, qint32(offset));
    AppendStringA32(p, piece);
    it.value().second = offset + piece.size();
    if (it.value().second >= content.size())
        state.Downloads.erase(it);
    session.Send(90, p);
}

void impose(TestServer& server, ServerSession& session, hvDataGet& data, bool precheck)
{
    AdminServerState& state = AdminStateOf(server);
    AdminServerRestriction r;
    r.AreaCode = data.ReadByte();
    r.Channel = data.ReadStringW8();
    r.Duration = data.ReadDouble();
    r.ObjectFlags = data.ReadByte();
    r.UserName = data.ReadStringW8();
    r.Address = data.ReadStringA8();
    r.Range = data.ReadStringA8();
    r.HardwareId = data.ReadStringA8();
    r.Reason = data.ReadStringW8();
    const bool anonymous = data.ReadByte() != 0;
    r.Moderator = anonymous ? QString() : session.Login;
    r.Date = TestServer::Now();
    if (precheck) {
        if (!r.UserName.isEmpty() && !server.RegisteredNames.contains(r.UserName) && server.FindUser(r.UserName) < 0) {
            session.Send(81, ByteToBin(1));
            return;
        }
        if (!r.UserName.isEmpty() && (r.ObjectFlags & 0x02)) {
            const ServerUser* target = server.User(r.UserName);
            QStringList others;
            if (target)
                for (const ServerUser& u : server.Users)
                    if (u.Name != r.UserName && u.Address == target->Address)
                        others << u.Name;
            if (!others.isEmpty()) {
                QByteArray p = ByteToBin(2);
                AppendU24(p, others.size());
                for (const QString& name : others)
                    AppendStringW8(p, name);
                session.Send(81, p);
                return;
            }
        }
    }
    r.Id = state.NextRestrictionId++;
    state.Restrictions.append(r);
    if (precheck)
        session.Send(81, ByteToBin(0));
}

}  // namespace

AdminServerState& AdminStateOf(TestServer& server)
{
    auto& states = adminStates();
    auto it = states.find(&server);
    if (it == states.end()) {
        it = states.emplace(&server, std::make_unique<AdminServerState>()).first;
        const TestServer* key = &server;
        QObject::connect(&server, &QObject::destroyed, [key] { adminStates().erase(key); });
    }
    return *it->second;
}

void RegisterAdminServerHandlers(TestServer& server)
{
    AdminStateOf(server);
    server.Register(229, 0, [](TestServer& s, ServerSession& session, hvDataGet&) {
        session.Send(42, restrictionList(AdminStateOf(s)));
    });
    server.Register(229, 1, [](TestServer& s, ServerSession& session, hvDataGet&) {
        session.Send(42, rightsList(AdminStateOf(s)));
    });
    server.Register(229, 5, [](TestServer& s, ServerSession& session, hvDataGet&) {
        session.Send(42, logList(AdminStateOf(s)));
    });
    server.Register(229, 2, [](TestServer& s, ServerSession& session, hvDataGet&) {
        const AdminServerState& state = AdminStateOf(s);
        QByteArray p = ByteToBin(2);
        AppendByte(p, state.ActivationRequired ? 1 : 0);
        AppendStringW8(p, state.ActivationMessage);
        AppendByte(p, state.ActivationExceptions.size());
        for (const QByteArray& range : state.ActivationExceptions)
            AppendStringA8(p, range);
        AppendWord(p, state.ActivationRequests.size());
        for (const AdminServerState::ActivationRequest& r : state.ActivationRequests) {
            AppendByte(p, r.State);
            AppendDouble(p, r.Time);
            AppendStringW8(p, r.Name);
            AppendStringA8(p, r.Address);
            AppendStringA8(p, r.MachineId);
            for (int i = 0; i < 6; ++i)
                AppendStringW8(p, r.Texts.value(i));
        }
        session.Send(42, p);
    });
    // The panel's answers to requests: 0 accept, 1 reject (reason, period), 2 a new state (with a
    // reason and period for 2; 3 deletes), each for a list of names.
    server.Register(220, 0, [](TestServer& s, ServerSession&, hvDataGet& d) { answerRequests(s, 1, d); });
    server.Register(220, 1, [](TestServer& s, ServerSession&, hvDataGet& d) {
        d.ReadStringW8();
        d.ReadDouble();
        answerRequests(s, 2, d);
    });
    server.Register(220, 2, [](TestServer& s, ServerSession&, hvDataGet& d) {
        const int state = d.ReadByte();
        if (state == 2) {
            d.ReadStringW8();
            d.ReadDouble();
        }
        answerRequests(s, state, d);
    });
    server.Register(220, 10, [](TestServer& s, ServerSession&, hvDataGet& d) {
        AdminServerState& state = AdminStateOf(s);
        state.ActivationRequired = d.ReadByte() != 0;
        state.ActivationMessage = d.ReadStringW8();
        state.ActivationExceptions.clear();
        const int count = d.Remaining() > 0 ? d.ReadByte() : 0;
        for (int i = 0; i < count && d.Remaining() > 0; ++i)
            state.ActivationExceptions.append(d.ReadStringA8());
    });
    server.Register(229, 3, [](TestServer& s, ServerSession& session, hvDataGet&) {
        QByteArray p = ByteToBin(3);
        AppendWord(p, s.RegisteredNames.size());
        for (const QString& name : s.RegisteredNames) {
            const ServerUser* u = s.User(name);
            AppendByte(p, u && u->Female ? 1 : 0);
            AppendStringW8(p, name);
            AppendInt(p, qint32(TestServer::Now()));
            AppendStringA8(p, u ? u->Address : QByteArray());
            AppendStringA8(p, QByteArray());
        }
        session.Send(42, p);
    });
    server.Register(229, 4, [](TestServer& s, ServerSession& session, hvDataGet&) {
        session.Send(42, ByteToBin(4) + BoardSectionsAdminBody(s));
    });
    server.Register(229, 6, [](TestServer& s, ServerSession& session, hvDataGet&) {
        session.Send(42, ByteToBin(6) + AdminStateOf(s).ForcedChannels);
    });
    server.Register(229, 7, [](TestServer& s, ServerSession& session, hvDataGet&) {
        session.Send(42, ByteToBin(7) + AdminStateOf(s).ForcedGroups);
    });
    server.Register(209, 0, [](TestServer& s, ServerSession&, hvDataGet& d) { ReplaceBoardSections(s, d); });
    server.Register(194, 0, [](TestServer& s, ServerSession&, hvDataGet& d) { AdminStateOf(s).ForcedChannels = d.GetRest(); });
    server.Register(194, 1, [](TestServer& s, ServerSession&, hvDataGet& d) { AdminStateOf(s).ForcedGroups = d.GetRest(); });
    server.Register(230, 0, [](TestServer& s, ServerSession& session, hvDataGet& d) { impose(s, session, d, true); });
    server.Register(230, 1, [](TestServer& s, ServerSession& session, hvDataGet& d) { impose(s, session, d, false); });
    server.Register(230, 2, [](TestServer& s, ServerSession&, hvDataGet& d) {
        const qint32 id = d.ReadInt();
        auto& list = AdminStateOf(s).Restrictions;
        for (int i = 0; i < list.size(); ++i)
            if (list[i].Id == id)
                list.removeAt(i--);
    });
    server.Register(219, 0, [](TestServer& s, ServerSession&, hvDataGet& d) {
        AdminServerRightsItem item;
        item.Name = d.ReadStringW8();
        item.Rights = quint16(d.ReadWord());
        UnpackStringListW8(item.Channels, d.ReadStringA16());
        auto& items = AdminStateOf(s).RightsItems;
        for (AdminServerRightsItem& existing : items) {
            if (existing.Name == item.Name) {
                existing = item;
                return;
            }
        }
        items.append(item);
    });
    server.Register(219, 1, [](TestServer& s, ServerSession&, hvDataGet& d) {
        const QString name = d.ReadStringW8();
        auto& items = AdminStateOf(s).RightsItems;
        for (int i = 0; i < items.size(); ++i)
            if (items[i].Name == name)
                items.removeAt(i--);
    });
    server.Register(227, 3, [](TestServer& s, ServerSession& session, hvDataGet& d) {
        const QString oldName = d.ReadStringW8();
        const QString newName = d.ReadStringW8();
        ServerChannel* channel = s.Channel(oldName);
        if (!channel || s.Channel(newName)) {
            session.Send(82, ByteToBin(1));
            return;
        }
        channel->Name = newName;
        session.Send(82, ByteToBin(0));
        QByteArray notice = ByteToBin(3);
        AppendStringW8(notice, session.Login);
        AppendStringW8(notice, oldName);
        AppendStringW8(notice, newName);
        s.SendToChannel(*channel, 30, notice);
    });
    server.Register(202, 0, [](TestServer& s, ServerSession& session, hvDataGet& d) {
        AdminServerState& state = AdminStateOf(s);
        const QString path = d.ReadStringW8();
        if (!state.LogFiles.contains(path))
            return;
        state.Downloads[session.Login] = qMakePair(state.LogFiles.value(path), qint64(0));
        sendLogPiece(session, state, true);
    });
    server.Register(202, 1, [](TestServer& s, ServerSession& session, hvDataGet&) {
        sendLogPiece(session, AdminStateOf(s), false);
    });
}

bool HoldForActivation(TestServer& server, const QString& name, bool request, const QString& message,
                       const QByteArray& machineId, QByteArray* refusal)
{
    AdminServerState& admin = AdminStateOf(server);
    if (!admin.ActivationRequired || server.AdminNames.contains(name, Qt::CaseInsensitive))
        return false;
    for (const QString& known : server.RegisteredNames)
        if (known.compare(name, Qt::CaseInsensitive) == 0)
            return false;
    if (!request) {
        // The activation message, and no server flags.
        *refusal = ByteToBin(201) + PackStringW8(admin.ActivationMessage) + ByteToBin(0);
        return true;
    }
    AdminServerState::ActivationRequest r;
    r.Time = QDateTime::currentDateTime().toMSecsSinceEpoch() / 86400000.0 + 25569.0;
    r.Name = name;
    r.Address = QByteArray("\x7F\x00\x00\x01", 4);   // every client is on this machine
    r.MachineId = machineId;
    r.Texts = QStringList{message, {}, {}, {}, {}, {}};
    for (int k = int(admin.ActivationRequests.size()) - 1; k >= 0; --k)
        if (admin.ActivationRequests[k].Name.compare(name, Qt::CaseInsensitive) == 0)
            admin.ActivationRequests.removeAt(k);
    admin.ActivationRequests.append(r);
    // The administrators online hear that a request waits.
    for (const ServerUser& u : server.Users)
        if (u.Session && (u.Rights & 0x0100))
            server.SendTo(u.Name, 55, ByteToBin(1));
    *refusal = ByteToBin(202);
    return true;
}

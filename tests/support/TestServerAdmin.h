#pragma once
// What the test server holds for the administration panel: restrictions, rights items and server
// log files, with the replies a chat server gives to the panel's requests (TestServerAdmin.cpp).
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class TestServer;

struct AdminServerRestriction {
    qint32 Id = 0;
    double Date = 0;
    double Duration = 0;  // days
    int ObjectFlags = 0;
    QString UserName;
    QByteArray Address;
    QByteArray Range;
    QByteArray HardwareId;
    int AreaCode = 0;
    QString Channel;
    QString Moderator;
    QString Reason;
};

struct AdminServerRightsItem {
    QString Name;
    quint16 Rights = 0;
    QStringList Channels;
};

struct AdminServerState {
    QList<AdminServerRestriction> Restrictions;
    qint32 NextRestrictionId = 1;
    QList<AdminServerRightsItem> RightsItems;
    QMap<QString, QByteArray> LogFiles;  // path ("2010\\01\\a.log") -> content
    int LogPieceSize = 4096;
    // The download each login runs: file content and the offset sent next.
    QMap<QString, QPair<QByteArray, qint64>> Downloads;
    // The forced channels and the forced groups as the panel last sent them (packet 194), each
    // its settings A8 and its list; a page answers with them as they are.
    QByteArray ForcedChannels = QByteArray("\x02\x00\x00\x00\x00", 5);
    QByteArray ForcedGroups = QByteArray("\x01\x00\x00\x00", 4);
    // Account activation as the panel last set it (packet 220 sub-code 10): off by default, as a
    // new server starts; the activation page is answered with it.
    bool ActivationRequired = false;
    QString ActivationMessage;
    QList<QByteArray> ActivationExceptions;
    // With activation on, a name the server never registered is not let in: its login is answered
    // with code 29 kind 201 (the activation message), and its activation request (a login with a
    // message to the moderators) is kept here, answered with code 29 kind 202 and announced to the
    // online administrators (code 55). The panel's answers (packet 220 sub-codes 0, 1 and 2)
    // accept (the name is registered and logs in from then on), reject, change or delete them.
    struct ActivationRequest {
        quint8 State = 0;           // 0 open, 1 accepted, 2 rejected
        double Time = 0;            // days since 1899-12-30
        QString Name;
        QByteArray Address;         // 4 bytes
        QByteArray MachineId;
        QStringList Texts;          // the six texts; the first the message to the moderators
    };
    QList<ActivationRequest> ActivationRequests;
};

// Whether a login of this name waits for activation (answered with 29/201 or 29/202), and, when
// it carries a request, keeps it. False: the login goes on.
bool HoldForActivation(TestServer& server, const QString& name, bool request, const QString& message,
                       const QByteArray& machineId, QByteArray* refusal);

// The server's administration state (made with the server's handlers).
AdminServerState& AdminStateOf(TestServer& server);

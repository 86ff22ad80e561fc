#pragma once
// Server codes handled here, and the method of this part that handles each:
//     9  greeting                          HandleGreeting
//   204  re-greeting after a reconnect     HandleReGreeting
//    10  connection refused                HandleConnectionRefused
//    26  login accepted                    HandleLoginAccepted
//    25  identity after an account switch  HandleAccountSwitched
//    29  login refused                     HandleLoginRefused
//    61  account operation result          HandleAccountOperationResult
//    75  profile wanted                    HandleProfileWanted

#include <QByteArray>
#include <QSet>
#include <QString>
#include <functional>
#include "client/parts/Links.h"

class hvDataGet;
class TfChatClient;

// The main form's members for logging in: login packets, the machine identifier, the greeting
// and the login replies. The main form owns one; its methods reach the other
// parts through the part links (client/parts/PartLinks.h). What the login learns or sends that
// the connection and the features read (the server's version, the version refusal, the option
// flags) is kept by the connection part.
class LoginPart : public hvLinks {
public:
    // Records the login in progress and sends 224 (or 223 while online) when connected.
    void SendAuthorisation(const QString& login, const QByteArray& digest, bool savedLogin,
                           const QString& moderatorMessage, bool newName);
    // The adapters' hardware addresses as the machine identifier uses them.
    QByteArray GetAdapterMacs();
    // The 16-byte machine identifier of this computer.
    QByteArray MachineIdentifier();

    void HandleGreeting(hvDataGet& data);                // 9
    void HandleReGreeting(hvDataGet& data);              // 204
    void HandleConnectionRefused(hvDataGet& data);       // 10
    void HandleLoginAccepted(hvDataGet& data);           // 26
    void HandleAccountSwitched(hvDataGet& data);         // 25
    void HandleLoginRefused(hvDataGet& data);            // 29
    void HandleAccountOperationResult(hvDataGet& data);  // 61
    void HandleProfileWanted(hvDataGet& data);           // 75
    // A request to delete the account on the server went out (packet 228 kind 2): the server's
    // confirmation question for it is the one this client asked for.
    void NoteDeletionRequested(const QString& login);

public:
    LoginPart() = default;
    ~LoginPart() = default;

private:
    void ReadTemplate(hvDataGet& data);
    void LoginWithTemplateName(const QString& name);
    void AcceptWithServerPassword(const QString& password, bool reloadStores);
    // The user's answer to the server's deletion question (61 kind 3).
    void AnswerDeletionQuestion(const QString& name, const QByteArray& confirmation, bool yes);
    // 61 kind 4 carried out: the saved account goes and the client logs in again without it.
    void DeleteAccountDeletedOnServer(const QString& name);
    // Accounts whose deletion this client asked for, and those whose deletion it confirmed (the
    // server's kind 4 for them is carried out at once).
    QSet<QString> DeletionsRequested;
    QSet<QString> DeletionsConfirmed;
};


#pragma once
#include <QByteArray>
#include <QString>
#include <QVector>
#include <cstdint>

// Facts about this computer that the login request and the login-name template are built
// from: the system volume's serial and name-length limit, its volume path, the network
// adapters' hardware addresses and the user's and computer's names. Tests replace the
// provider so that the identifiers they check do not depend on the machine they run on.
class MachineFacts {
public:
    struct Adapter {
        QByteArray hardwareAddress;  // as the system reports it (usually 6 bytes)
        int addressCount = 0;        // IPv4 addresses bound to the interface
    };

    virtual ~MachineFacts() = default;

    // Serial number and longest file-name component of the system volume; false on failure.
    virtual bool VolumeInformation(quint32& serial, quint32& maxComponentLength) const;
    // The volume's path text ("\\?\Volume{...}\"), without terminator; empty on failure.
    virtual QByteArray VolumePathName() const;
    // Network interfaces with a hardware address, in the order the system lists them.
    virtual QVector<Adapter> Adapters() const;
    // Login name of the user running the program.
    virtual QString UserName() const;
    // The computer's host name.
    virtual QString ComputerName() const;
    // The user's display name (the full-name field of the user database); empty when unknown.
    virtual QString UserDisplayName() const;
    // The user's directory name "domain/container/.../name"; empty when there is no directory.
    virtual QString UserCanonicalName() const;
};

// The provider in use; the real machine unless a test installed its own.
const MachineFacts& machineFacts();
// Installs a provider (not owned) or, with nullptr, the real machine again.
void setMachineFacts(const MachineFacts* facts);

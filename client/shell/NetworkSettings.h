#pragma once
#include <QString>

class TMemIniFile;

// The proxy settings, held once in effect and once pending.
struct sProxySettings {
    bool Enabled = false;
    QString Address;
    int Port = 1080;
    bool Authentication = false;
    QString Login;
    QString Password;
    bool operator==(const sProxySettings&) const = default;
};

// Server address, the two local ports and the proxy. The connection uses the copy in effect; the
// options dialog edits the pending copy, which is what gets saved, so a change of address or proxy
// takes effect at the next start.
struct sNetworkSettingsRecord {
    QString Server_address;          // in effect
    QString PendingServer_address;   // pending
    int Client_TCP_port = 30700;
    int Client_UDP_port = 31700;
    sProxySettings Proxy;            // in effect
    sProxySettings PendingProxy;     // pending
};

// Reads both copies; a port outside 0..65535 becomes its default.
void ReadNetworkSettings(const TMemIniFile& ini, sNetworkSettingsRecord& s, const QString& defaultServerAddress);
// Writes the pending copy and the two ports in their fixed order.
void WriteNetworkSettings(TMemIniFile& ini, const sNetworkSettingsRecord& s);

/*
 * Moves the network settings between an ini file and their record. The read fills the copies in
 * effect and then makes the pending ones equal to them; the write stores the pending address and
 * proxy, which the next read turns into the ones in effect. The two ports have a single copy, and
 * their section, key and default come from the setting table.
 */
#include "client/shell/NetworkSettings.h"

#include "client/shell/SettingDescriptors.h"
#include "platform/IniFile.h"

namespace {
const QString kMainSection = QStringLiteral("Main");
const QString kProxy = QStringLiteral("Proxy");

int PortOrDefault(int value, int fallback)
{
    // Both ends belong to the range: 0 and 65535 are kept, while -1 and 65536 give the fallback.
    return value < 0 || value > 65535 ? fallback : value;
}
}  // namespace

void ReadNetworkSettings(const TMemIniFile& ini, sNetworkSettingsRecord& s, const QString& defaultServerAddress)
{
    s.Server_address = ini.ReadString(kMainSection, QStringLiteral("Server_address"), defaultServerAddress);
    s.PendingServer_address = s.Server_address;
    const sSettingDescriptor& tcp = SettingRow(SettingName::ClientTcpPort);
    const sSettingDescriptor& udp = SettingRow(SettingName::ClientUdpPort);
    // A missing key already reads as the row's default; the check is for a number that is there
    // but out of range, so a TCP port of 70000 becomes 30700.
    s.Client_TCP_port = PortOrDefault(ReadSettingNumber(ini, tcp), tcp.defaultValue);
    s.Client_UDP_port = PortOrDefault(ReadSettingNumber(ini, udp), udp.defaultValue);
    s.Proxy.Enabled = ini.ReadBool(kProxy, QStringLiteral("Enabled"), false);
    s.Proxy.Address = ini.ReadString(kProxy, QStringLiteral("Address"), QString());
    s.Proxy.Port = ini.ReadInteger(kProxy, QStringLiteral("Port"), 1080);
    s.Proxy.Authentication = ini.ReadBool(kProxy, QStringLiteral("Authentication"), false);
    s.Proxy.Login = ini.ReadString(kProxy, QStringLiteral("Login"), QString());
    s.Proxy.Password = ini.ReadString(kProxy, QStringLiteral("Password"), QString());
    // Comes after the six proxy fields are filled: copied earlier, the pending proxy would miss
    // the later ones, and the next save would write that loss to the file.
    s.PendingProxy = s.Proxy;
}

void WriteNetworkSettings(TMemIniFile& ini, const sNetworkSettingsRecord& s)
{
    ini.WriteString(kMainSection, QStringLiteral("Server_address"), s.PendingServer_address);
    WriteSettingNumber(ini, SettingRow(SettingName::ClientTcpPort), s.Client_TCP_port);
    WriteSettingNumber(ini, SettingRow(SettingName::ClientUdpPort), s.Client_UDP_port);
    ini.WriteBool(kProxy, QStringLiteral("Enabled"), s.PendingProxy.Enabled);
    ini.WriteString(kProxy, QStringLiteral("Address"), s.PendingProxy.Address);
    ini.WriteInteger(kProxy, QStringLiteral("Port"), s.PendingProxy.Port);
    ini.WriteBool(kProxy, QStringLiteral("Authentication"), s.PendingProxy.Authentication);
    ini.WriteString(kProxy, QStringLiteral("Login"), s.PendingProxy.Login);
    ini.WriteString(kProxy, QStringLiteral("Password"), s.PendingProxy.Password);
}

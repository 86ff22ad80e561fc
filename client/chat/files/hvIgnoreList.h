#pragma once
#include "client/chat/files/IgnoreRule.h"

#include <QString>
#include <QStringList>
#include <vector>

class hvUserGroups;

// Per-user rules: for one login, IP address, address range or contact group, what is ignored,
// special colours, personal sounds, "always shown" and "accept files without asking". Kept in
// Config/IgnoreList4.ini (with the legacy "Login" form still read).
class hvIgnoreList {
public:
    static constexpr int kMaxItems = 1024;

    struct sIgnoreList {
        quint8 IdentifyType = 0;   // 0 login, 1 IP, 2 IP range, 3 contact group
        QString IdentifyValue;
        quint16 IgnoreValue = 0;
        bool Sound[6] = {};
        bool isSpecColor[3] = {};
        qint32 Color[3] = {};
        bool Offline = false;
        bool ReceiveFilesWithoutRequest = false;
        bool operator==(const sIgnoreList& o) const;
    };

    // The contact groups that group rules refer to, and the file every change is written to.
    const hvUserGroups* Groups = nullptr;
    QString FilePath;   // <data folder>/Config/IgnoreList4.ini

    QStringList AlwaysShown;

    int Count() const { return int(m_items.size()); }
    const sIgnoreList& Item(int i) const { return m_items[size_t(i)]; }

    bool HasRule(const QString& login, const QString& ip, IgnoreRule rule) const;
    qint32 FindChannelColor(const QString& login, const QString& ip) const { return findColor(login, ip, 0); }
    qint32 FindUserListFontColor(const QString& login, const QString& ip) const { return findColor(login, ip, 1); }
    qint32 FindUserListBackgroundColor(const QString& login, const QString& ip) const { return findColor(login, ip, 2); }
    QString FindUserSound(const QString& login, const QString& ip, int slot) const;
    int FindItem(int type, const QString& value) const;
    static QString SoundFileName(int type, const QString& value, int slot);
    // The 16-bit answer to the server's question about one user: the bit of every rule code
    // 10..19, 21 and 22 that holds.
    quint16 RuleMask(const QString& login, const QString& ip) const;

    void SetItem(const sIgnoreList& item);
    void DeleteItem(int index);
    void ToggleReceiveFilesWithoutRequest(const QString& login);
    bool RebuildOfflineList(bool detectChanges);
    void LoadFromFile(const QString& path);
    void SaveItemToFile(const QString& path, int index);
    void SaveToFile(const QString& path);
    void Clear() { m_items.clear(); }

private:
    bool matches(const sIgnoreList& item, const QString& login, const QString& ip, bool forRule) const;
    int decidingItem(const QString& login, const QString& ip, int which, int slot) const;
    qint32 findColor(const QString& login, const QString& ip, int which) const;
    std::vector<sIgnoreList> m_items;
};

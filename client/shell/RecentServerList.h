#pragma once
#include <QString>
#include <QStringList>

// The recently used server addresses, newest first, kept in Config/ServerList.txt (UTF-16 with a
// byte-order mark, one address a line).
struct RecentServerList {
    static constexpr int MaxEntries = 20;
    QStringList Addresses;

    // Loads the file unchanged (encoding by its byte-order mark); a missing file leaves the
    // list as it is.
    void LoadFromFile(const QString& path);
    bool SaveToFile(const QString& path) const;
    // Nothing for an empty or listed address; otherwise the address goes first, the list is cut
    // to 20 and the file is rewritten. True when the list changed.
    bool Add(const QString& address, const QString& path);
};

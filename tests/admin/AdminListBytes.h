#pragma once
// Builders of the server's administration payloads for the tests of the accounts, activation,
// board-section and forcing pages.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"

namespace adminbytes {

inline QByteArray Hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

struct Account {
    Account(const QString& name_, qint32 day_ = 45000, const QByteArray& address_ = QByteArray("\x0a\x00\x00\x01", 4),
            const QByteArray& hardwareId_ = QByteArray(16, '\x11'), bool female_ = false)
        : name(name_), day(day_), address(address_), hardwareId(hardwareId_), female(female_) {}
    QString name;
    qint32 day;
    QByteArray address;
    QByteArray hardwareId;
    bool female;
};

// The accounts-list payload: u16 count, then the records.
inline QByteArray AccountsPayload(const QList<Account>& accounts)
{
    // The count's low 16 bits, as the server writes the count of a longer list.
    QByteArray payload = WordToBin(accounts.size());
    for (const Account& a : accounts) {
        AppendByte(payload, a.female ? 1 : 0);
        AppendStringW8(payload, a.name);
        AppendInt(payload, a.day);
        AppendStringA8(payload, a.address);
        AppendStringA8(payload, a.hardwareId);
    }
    return payload;
}

struct Section {
    Section(qint32 id_, int position_, int flags_, const QString& name_, const QString& description_ = {},
            const QStringList& read_ = {}, const QStringList& post_ = {}, const QStringList& comment_ = {})
        : id(id_), position(position_), flags(flags_), name(name_), description(description_), read(read_),
          post(post_), comment(comment_) {}
    qint32 id = 0;
    int position = 0;
    int flags = 0;
    QString name;
    QString description;
    QStringList read, post, comment;
};

inline void AppendNames16(QByteArray& out, const QStringList& names)
{
    AppendWord(out, names.size());
    for (const QString& n : names)
        AppendStringW8(out, n);
}

// Reply 42 sub 4 after the sub-code.
inline QByteArray SectionsReply(const QList<Section>& sections)
{
    QByteArray out;
    AppendByte(out, sections.size());
    for (const Section& s : sections) {
        AppendInt(out, s.id);
        AppendByte(out, s.position);
        AppendByte(out, s.flags);
        AppendStringW8(out, s.name);
        AppendStringW16(out, s.description);
        AppendNames16(out, s.read);
        AppendNames16(out, s.post);
        AppendNames16(out, s.comment);
    }
    return out;
}

struct ForceEntry {
    int kind = 0;
    QString name;
    QStringList channels;
};

// Reply 42 sub 6 after the sub-code.
inline QByteArray ForcedChannelsReply(const QByteArray& settings, const QList<ForceEntry>& entries)
{
    QByteArray out;
    AppendStringA8(out, settings);
    AppendWord(out, entries.size());
    for (const ForceEntry& e : entries) {
        AppendByte(out, e.kind);
        AppendStringW8(out, e.name);
        AppendByte(out, e.channels.size());
        for (const QString& c : e.channels)
            AppendStringW8(out, c);
    }
    return out;
}

// Reply 42 sub 7 after the sub-code: groups as (name, members).
inline QByteArray ForcedGroupsReply(const QByteArray& settings, const QList<QPair<QString, QStringList>>& groups)
{
    QByteArray out;
    AppendStringA8(out, settings);
    AppendWord(out, groups.size());
    for (const auto& g : groups) {
        AppendStringW8(out, g.first);
        AppendNames16(out, g.second);
    }
    return out;
}

}  // namespace adminbytes

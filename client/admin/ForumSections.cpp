/*
 * Reads, edits and packs the administrator's table of forum sections. A section's place on screen
 * is its position field, not its index in the table, so moving a row changes positions and leaves
 * the table order alone. Functions that take a row find its section through FindForumSectionAt.
 * Adding, deleting and swapping keep positions running from 0 to count - 1 if they did so before,
 * and reading ends with a repair of positions outside that range.
 */
#include "client/admin/ForumSections.h"

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"

int ForumSectionLimit(int serverVersion)
{
    // Version 576 still gets 7 sections, 577 gets 12. The limit applies to adding; reading is
    // bounded by ForumSectionSlots instead.
    return serverVersion > 576 ? 12 : 7;
}

static void ReadNameList(hvDataGet& reader, QStringList& list)
{
    const int count = reader.ReadWord();
    list.clear();
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(reader.ReadStringW8());
}

void ReadForumSections(hvDataGet& reader, ForumSectionTable& table)
{
    table.clear();
    const int count = reader.ReadByte();
    for (int i = 0; i < count; ++i) {
        sForumSectionsAdmin section;
        section.id = reader.ReadInt();
        section.position = quint8(reader.ReadByte());
        section.accessFlags = quint8(reader.ReadByte());
        section.name = reader.ReadStringW8();
        section.description = reader.ReadStringW16();
        ReadNameList(reader, section.readList);
        ReadNameList(reader, section.postList);
        ReadNameList(reader, section.commentList);
        // A section beyond the slots is still read to its end before it is dropped, which keeps
        // the reader aligned for the next one.
        if (int(table.size()) < ForumSectionSlots)
            table.push_back(std::move(section));
    }
    // Must follow the loop: the valid range depends on the final count, and dropped sections can
    // leave positions above it.
    RepairForumPositions(table);
}

void RepairForumPositions(ForumSectionTable& table)
{
    const int count = int(table.size());
    for (const sForumSectionsAdmin& section : table) {
        // One position out of range renumbers the whole table in table order: 0, 5, 1 becomes 0,
        // 1, 2. The return ends the outer loop, which has nothing left to check.
        if (section.position >= count) {
            for (int i = 0; i < count; ++i)
                table[size_t(i)].position = quint8(i);
            return;
        }
    }
}

int FindForumSectionAt(const ForumSectionTable& table, int row)
{
    // Returns the index in the table, which can differ from the row; the first match wins.
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].position == row)
            return int(i);
    return -1;
}

bool ForumSectionsDiffer(const ForumSectionTable& a, const ForumSectionTable& b)
{
    if (a.size() != b.size())
        return true;
    // Name lists are compared as joined text, so the same names in another order count as a
    // difference. Sections are likewise compared index by index.
    const QString br = QStringLiteral("\r\n");
    for (size_t i = 0; i < a.size(); ++i) {
        const sForumSectionsAdmin& x = a[i];
        const sForumSectionsAdmin& y = b[i];
        if (x.id != y.id || x.position != y.position || x.accessFlags != y.accessFlags || x.name != y.name
            || x.description != y.description || x.readList.join(br) != y.readList.join(br)
            || x.postList.join(br) != y.postList.join(br) || x.commentList.join(br) != y.commentList.join(br))
            return true;
    }
    return false;
}

bool AddForumSection(ForumSectionTable& table, int serverVersion)
{
    if (int(table.size()) >= ForumSectionLimit(serverVersion))
        return false;
    sForumSectionsAdmin section;
    // The old count is the first free row: with three sections at 0 to 2, the new one gets 3.
    section.position = quint8(table.size());
    section.name = QStringLiteral("-");
    table.push_back(std::move(section));
    return true;
}

bool DeleteForumSectionAtRow(ForumSectionTable& table, int row)
{
    // The last remaining section can't be deleted, so a table never becomes empty this way.
    if (table.size() <= 1)
        return false;
    const int k = FindForumSectionAt(table, row);
    if (k < 0)
        return false;
    // Kept before the erase, which destroys the section. Rows below then move up to close the gap:
    // deleting row 1 of 0, 1, 2, 3 turns 2 and 3 into 1 and 2.
    const int removed = table[size_t(k)].position;
    table.erase(table.begin() + k);
    for (sForumSectionsAdmin& section : table)
        if (section.position > removed)
            --section.position;
    return true;
}

bool SwapForumRows(ForumSectionTable& table, int rowA, int rowB)
{
    const int a = FindForumSectionAt(table, rowA);
    const int b = FindForumSectionAt(table, rowB);
    // A missing row, or a row swapped with itself, returns false and leaves the table untouched.
    if (a < 0 || b < 0 || a == b)
        return false;
    std::swap(table[size_t(a)].position, table[size_t(b)].position);
    return true;
}

static void AppendNameList(QByteArray& packet, const QStringList& list)
{
    AppendWord(packet, list.size());
    for (const QString& name : list)
        AppendStringW8(packet, name);
}

// All ids come first, then the contents in the same table order, unlike the reply, where each id
// leads its own section. An overlong description is cut in the caller's table too, so the table
// matches what the packet holds.
QByteArray ForumSectionsPacket(ForumSectionTable& table)
{
    QByteArray packet = ByteToBin(0) + ByteToBin(qint64(table.size()));
    for (sForumSectionsAdmin& section : table) {
        if (section.description.size() > ForumDescriptionMax)
            section.description.truncate(ForumDescriptionMax);
        AppendInt(packet, section.id);
    }
    for (const sForumSectionsAdmin& section : table) {
        AppendByte(packet, section.position);
        AppendByte(packet, section.accessFlags);
        AppendStringW8(packet, section.name);
        AppendStringW16(packet, section.description);
        AppendNameList(packet, section.readList);
        AppendNameList(packet, section.postList);
        AppendNameList(packet, section.commentList);
    }
    return packet;
}

QStringList ForumSectionRows(const ForumSectionTable& table)
{
    // Filled with empty texts first, so names can be set by position in whatever order the table
    // holds them. A position without a section stays an empty row.
    QStringList rows;
    for (size_t i = 0; i < table.size(); ++i)
        rows.append(QString());
    for (const sForumSectionsAdmin& section : table)
        if (section.position < rows.size())
            rows[section.position] = section.name;
    return rows;
}

#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

class hvDataGet;

// The bulletin board's sections as the administration panel edits them: reply 42 sub 4 in,
// packet 209 sub 0 out.

struct sForumSectionsAdmin {
    qint32 id = 0;            // 0 for a section added in the panel
    quint8 position = 0;      // row in the section list
    quint8 accessFlags = 0;   // 0x01 reading, 0x02 posts, 0x04 comments limited to the lists
    QString name;
    QString description;
    QStringList readList;
    QStringList postList;
    QStringList commentList;
};

// The tables hold this many sections; a reply that lists more is read to its end and the
// surplus dropped.
constexpr int ForumSectionSlots = 20;
// Sections the panel lets the administrator create, by server version.
int ForumSectionLimit(int serverVersion);
constexpr int ForumAccessListMax = 1000;
constexpr int ForumDescriptionMax = 2000;

using ForumSectionTable = std::vector<sForumSectionsAdmin>;

// Reads reply 42 sub 4 (after the sub-code) into the table, at most ForumSectionSlots sections,
// and repairs the positions.
void ReadForumSections(hvDataGet& reader, ForumSectionTable& table);
// At the first position that is not below the section count, every section is renumbered to its
// table index; otherwise the positions stay.
void RepairForumPositions(ForumSectionTable& table);
// Index of the section shown at that row, -1 when none.
int FindForumSectionAt(const ForumSectionTable& table, int row);
bool ForumSectionsDiffer(const ForumSectionTable& a, const ForumSectionTable& b);

// Edits of the working table; each returns whether it changed anything.
bool AddForumSection(ForumSectionTable& table, int serverVersion);
bool DeleteForumSectionAtRow(ForumSectionTable& table, int row);
// Exchanges the positions of the sections at the two rows; nothing when either row has no section.
bool SwapForumRows(ForumSectionTable& table, int rowA, int rowB);

// Packet 209 sub 0 from the working table. Descriptions longer than 2000 code units are cut in
// the table itself first.
QByteArray ForumSectionsPacket(ForumSectionTable& table);
// The section names by row, as the section list shows them.
QStringList ForumSectionRows(const ForumSectionTable& table);

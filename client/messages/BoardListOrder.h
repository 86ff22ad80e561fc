#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <vector>

// One post of a section's post list as the reply carries it.
struct sPostForSortingSectionData {
    bool Placed = false;
    qint32 PostId = 0;
    quint8 Flags = 0;            // bit 0 important, bit 2 has a poll
    double PostTime = 0;
    QString Title;
    QString Author;
    QByteArray AuthorAddress;
    qint32 CommentCount = 0;
    double CommentTime = 0;
    QString Commenter;
    QByteArray CommenterAddress;
    // The two times as the list shows them, formatted once.
    QString PostTimeText;
    QString CommentTimeText;
};

// The order in which the post list shows its posts (indices into posts): important posts first,
// then the rest, each newest first; posts of equal time keep their order of arrival. Posts whose
// time is not above 0 have no place in that order and follow at the end in arrival order.
// Marks every post placed.
std::vector<int> BoardPostOrder(std::vector<sPostForSortingSectionData>& posts);

/*
 * Loads, extends and saves a list of server addresses. Add changes the list in memory and then
 * writes the whole file again; a load replaces the whole list, and leaves it alone when there is
 * neither a held replacement nor a file that opens.
 */
#include "client/shell/RecentServerList.h"
#include "platform/FileWrite.h"

#include <QFile>

#include "client/language/hvLanguageFile.h"
#include "platform/IniFile.h"

void RecentServerList::LoadFromFile(const QString& path)
{
    // A replacement still held in memory is the list.
    QByteArray held;
    if (hvHeldReplacement(path, &held)) {
        Addresses = hvLanguageFile::SplitLines(TMemIniFile::DecodeFileText(held.left(1024 * 1024)));
        return;
    }
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    // A list of twenty addresses is tiny; do not let a damaged file eat memory.
    Addresses = hvLanguageFile::SplitLines(TMemIniFile::DecodeFileText(file.read(1024 * 1024)));
}

bool RecentServerList::SaveToFile(const QString& path) const
{
    QString text;
    for (const QString& address : Addresses)
        text += address + QStringLiteral("\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    // Each UTF-16 unit goes out low byte first, as the mark FF FE announces: the letter A (0x0041)
    // becomes the bytes 41 00.
    for (QChar ch : text) {
        bytes.append(char(ch.unicode() & 0xFF));
        bytes.append(char(ch.unicode() >> 8));
    }
    return hvReplaceFile(path, bytes);
}

bool RecentServerList::Add(const QString& address, const QString& path)
{
    // An address that differs only in case counts as listed, and it keeps its place: it is not
    // moved to the front.
    if (address.isEmpty() || Addresses.contains(address, Qt::CaseInsensitive))
        return false;
    Addresses.prepend(address);
    while (Addresses.size() > MaxEntries)
        Addresses.removeLast();
    SaveToFile(path);
    return true;
}

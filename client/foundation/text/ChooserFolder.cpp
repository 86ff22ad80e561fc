#include "client/foundation/text/ChooserFolder.h"

#include <QDir>
#include <QFileInfo>

namespace chooserfolder {
namespace {

QString& remembered()
{
    static QString folder;
    return folder;
}

}  // namespace

QString StartFolder()
{
    const QString last = remembered();
    // A folder removed since it was chosen is no place to open in.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return QDir::homePath();
}

QString StartPath(const QString& suggestedName)
{
    const QString name = QFileInfo(QDir::fromNativeSeparators(suggestedName)).fileName();
    if (name.isEmpty() || name == QLatin1String("..") || name == QLatin1String("."))
        return StartFolder();
    return QDir(StartFolder()).filePath(name);
}

void RememberFile(const QString& chosenFile)
{
    if (!chosenFile.isEmpty())
        RememberFolder(QFileInfo(chosenFile).absolutePath());
}

void RememberFolder(const QString& chosenFolder)
{
    if (!chosenFolder.isEmpty())
        remembered() = QDir::cleanPath(QFileInfo(chosenFolder).absoluteFilePath());
}

void Reset() { remembered().clear(); }

}  // namespace chooserfolder

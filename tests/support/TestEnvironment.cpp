/*
 * Finds two folders from environment variables, with a fallback when one is unset or empty, and
 * ends each path with a slash.
 */
#include "tests/support/TestEnvironment.h"
#include <QCoreApplication>
#include <QDir>

namespace {
QString withSlash(QString s)
{
    // An empty path stays empty; a slash would make it the root folder.
    if (!s.isEmpty() && !s.endsWith('/'))
        s += '/';
    return s;
}
}

namespace testenv {
QString programFolder()
{
    QString p = qEnvironmentVariable("HALVENOR_PROGRAM_FOLDER");
    if (p.isEmpty())
        p = QDir(QCoreApplication::applicationDirPath() + "/../bin").absolutePath();
    return withSlash(p);
}

QString sourceDir()
{
    QString p = qEnvironmentVariable("HALVENOR_SOURCE_DIR");
    if (p.isEmpty())
        p = QStringLiteral(HALVENOR_SOURCE_DIR_DEFAULT);
    return withSlash(p);
}
}

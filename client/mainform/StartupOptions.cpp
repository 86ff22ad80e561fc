/*
 * Turns the texts of the command line and of an option file into one list, and that list into the
 * folder that holds the program's data. Text flows from ReadOptionFile through
 * CollectStartupOptions and RemoveDuplicateOptions to DataFolderFromOptions, where an empty result
 * means that no option chose a folder; PrepareDefaultProfile supplies the default one. The order
 * of the list matters, because the first duplicate is the one kept. Nothing is remembered between
 * calls, but choosing a profile creates and closes folders on disk.
 */
#include "client/mainform/StartupOptions.h"
#include "platform/AnsiCodePage.h"
#include "platform/PrivateFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

namespace {

// An empty folder stays empty; with a slash added it would turn into the file system's root.
QString withSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// The data root holds every profile: settings, message stores and the history, readable by
// nobody else. It is made closed to others, and one left open by an earlier start is closed.
void makePrivateDataRoot(const QString& root)
{
    if (!root.isEmpty())
        MakePrivateFolder(root);
}

QString decodeOptionText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // The mark picks the byte order and is cut off before decoding: FF FE 2D 00 becomes "-",
        // not a mark followed by "-".
        QStringDecoder d(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return d.decode(bytes.mid(2));
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    return AnsiToString(bytes);
}

}  // namespace

QStringList ReadOptionFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // An option file is a handful of lines; anything huge is not one.
    const QByteArray bytes = f.read(1 << 20);
    QString text = decodeOptionText(bytes);
    // The pairs go first. If single "\r" were replaced before them, each "\r\n" would become two
    // line ends and put an empty option between the lines.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line end leaves one empty piece: "a\nb\n" splits into "a", "b" and "". An empty file
    // gives just that piece and so ends with no lines. Empty lines further up stay in the list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList CollectStartupOptions(const QStringList& processParameters, const QStringList& commandLineFile)
{
    QStringList options = commandLineFile;
    // Prepending one by one reverses the parameters: A, B with the file line C gives B, A, C. Of
    // two duplicates the later parameter therefore comes first and survives
    // RemoveDuplicateOptions.
    for (const QString& p : processParameters)
        options.prepend(p);
    return options;
}

void RemoveDuplicateOptions(QStringList& options)
{
    bool haveCfg = false, haveTray = false, haveRepeat = false;
    for (int i = 0; i < options.size();) {
        const QString& o = options.at(i);
        bool* seen = nullptr;
        // Four characters are compared, so "-cfg", "-CFG" and "-cfg_Work" share one flag.
        // "-portable" and "-appdata_" options have no flag and stay, repeated or not.
        if (o.left(4).compare(QLatin1String("-cfg"), Qt::CaseInsensitive) == 0)
            seen = &haveCfg;
        else if (o.compare(QLatin1String("-tray"), Qt::CaseInsensitive) == 0)
            seen = &haveTray;
        else if (o.compare(QLatin1String("-repeat"), Qt::CaseInsensitive) == 0)
            seen = &haveRepeat;
        if (seen && *seen) {
            // The next option slides into position i, so i must not advance here. The reference o
            // is no longer valid after the removal.
            options.removeAt(i);
            continue;
        }
        if (seen)
            *seen = true;
        ++i;
    }
}

bool IsProfileName(const QString& name)
{
    // ".." is refused anywhere in the name, so "a..b" fails too. A null character is refused
    // because the system's file calls would end the path there.
    return !name.isEmpty() && name != QLatin1String(".") && !name.contains(QLatin1Char('/'))
           && !name.contains(QLatin1String("..")) && !name.contains(QChar(0));
}

// "-cfg" and "-portable" in exact spelling end the search at once; among the other forms the last
// valid one wins. portable is set to true or left alone, so the caller must give it a starting
// value.
QString DataFolderFromOptions(const QStringList& options, const QString& programFolder,
                              const QString& appDataRoot, bool& portable)
{
    QString dataFolder;
    for (const QString& o : options) {
        if (o == QLatin1String("-cfg") || o == QLatin1String("-portable")) {
            if (o == QLatin1String("-portable"))
                portable = true;
            return programFolder + QStringLiteral("AppData/");
        }
        // A name ending in "/" is a folder path taken as it stands, provided the folder exists;
        // otherwise the earlier choice remains. Any other name is a sibling of "AppData/": with
        // "/opt/h/" as program folder, "-cfg_Work" gives "/opt/h/AppData_Work/".
        if (o.startsWith(QLatin1String("-cfg_")) && o.size() > 5) {
            const QString name = o.mid(5);
            if (name.endsWith(QLatin1Char('/'))) {
                if (QFileInfo(name).isDir())
                    dataFolder = name;
            } else {
                dataFolder = programFolder + QStringLiteral("AppData_") + name + QLatin1Char('/');
            }
            continue;
        }
        if (o.left(9).compare(QLatin1String("-appdata_"), Qt::CaseInsensitive) == 0 && o.size() > 9) {
            QString name = o.mid(9);
            // A profile name is one folder under the data root. One that would climb out of it or
            // reach below it is refused like an empty one: the folder it names would be closed to
            // everyone else, whatever it is (-appdata_../../../ is the home folder).
            if (!IsProfileName(name))
                continue;
            // "Default/" belongs to PrepareDefaultProfile, so a profile asked for by that name, in
            // any letter case, gets a folder of its own.
            if (name.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0)
                name = QStringLiteral("Default2");
            dataFolder = appDataRoot + name + QLatin1Char('/');
            makePrivateDataRoot(appDataRoot);
            MakePrivateFolder(dataFolder);
        }
    }
    return dataFolder;
}

QString PrepareDefaultProfile(const QString& appDataRoot)
{
    const QString dataFolder = appDataRoot + QStringLiteral("Default/");
    makePrivateDataRoot(appDataRoot);
    // This must be asked before the next call creates the folder; afterwards the answer would be
    // yes each time and the old data would stay behind.
    const bool existed = QFileInfo::exists(dataFolder);
    MakePrivateFolder(dataFolder);
    if (existed)
        return dataFolder;
    // Data of the layout from before profiles existed moves into the default profile once.
    for (const char* sub : {"Cache", "Config", "History", "PluginsData"}) {
        const QString from = appDataRoot + QLatin1String(sub);
        if (QFileInfo::exists(from))
            QDir().rename(from, dataFolder + QLatin1String(sub));
    }
    const QString oldLock = appDataRoot + QStringLiteral("access.hvch");
    if (QFileInfo::exists(oldLock))
        QFile::remove(oldLock);
    return dataFolder;
}

ProgramLayout DetectProgramLayout()
{
    const QString forced = qEnvironmentVariable("HALVENOR_PROGRAM_FOLDER");
    if (!forced.isEmpty()) {
        // cleanPath drops a closing slash, so withSlash puts it back. A relative value counts from
        // the current folder: "build/../prog" in "/home/u" gives "/home/u/prog/".
        const QString folder = withSlash(QDir::cleanPath(QDir(forced).absolutePath()));
        return ProgramLayout{folder, folder};
    }
    return ProgramLayoutFor(QCoreApplication::applicationDirPath());
}

QString DetectAppDataRoot()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // The XDG base directory rules have a relative value ignored, so it is treated like an unset
    // one.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return withSlash(base) + QStringLiteral("Halvenor/");
}

QString DocumentsReceivedFilesFolder()
{
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        docs = QDir::homePath();
    return withSlash(docs) + QStringLiteral("ReceivedFiles/");
}

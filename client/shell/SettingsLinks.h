#pragma once
// Links from the settings and language code to state that the start-up code owns (program and
// data folders, portable mode, screen scale, start-up options). Each link binds to the main
// form's member as soon as it exists and otherwise gives a sensible stand-alone answer, so this
// code builds while the start-up code grows around it. An override set by the start-up or a
// test wins over both. Include only from .cpp files.

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QStringList>

namespace settingslinks {

// Overrides; an empty text or negative value means "not set".
struct Overrides {
    QString ProgramFolder;
    QString DataFolder;
    int PortableMode = -1;
    double ScreenScale = 0.0;
    bool HaveStartupOptions = false;
    QStringList StartupOptions;
    QString ProgramFile;
};
Overrides& overrides();

inline QString WithSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

template <class C>
QString ProgramFolder(const C& c)
{
    if (!overrides().ProgramFolder.isEmpty())
        return WithSlash(overrides().ProgramFolder);
    if constexpr (requires { QString(c.ProgramFolder); }) {
        if (!QString(c.ProgramFolder).isEmpty())
            return WithSlash(QString(c.ProgramFolder));
    }
    return WithSlash(QCoreApplication::applicationDirPath());
}

template <class C>
QString DataFolder(const C& c)
{
    if (!overrides().DataFolder.isEmpty())
        return WithSlash(overrides().DataFolder);
    if constexpr (requires { QString(c.DataFolder); }) {
        return WithSlash(QString(c.DataFolder));
    }
    return QString();
}

template <class C>
bool PortableMode(const C& c)
{
    if (overrides().PortableMode >= 0)
        return overrides().PortableMode != 0;
    if constexpr (requires { bool(c.PortableMode); })
        return bool(c.PortableMode);
    return false;
}

template <class C>
double ScreenScale(const C& c)
{
    if (overrides().ScreenScale > 0.0)
        return overrides().ScreenScale;
    if constexpr (requires { double(c.ScreenScale); }) {
        if (double(c.ScreenScale) > 0.0)
            return double(c.ScreenScale);
    }
    return 1.0;
}

template <class C>
QStringList StartupOptions(const C& c)
{
    if (overrides().HaveStartupOptions)
        return overrides().StartupOptions;
    if constexpr (requires { QStringList(c.StartupOptions); })
        return QStringList(c.StartupOptions);
    return QCoreApplication::arguments().mid(1);
}

template <class C>
QString ProgramFile(const C&)
{
    if (!overrides().ProgramFile.isEmpty())
        return overrides().ProgramFile;
    return QCoreApplication::applicationFilePath();
}

template <class C>
QString ProgramVersionText(const C& c)
{
    if constexpr (requires { QString(c.ProgramVersionText); })
        return QString(c.ProgramVersionText);
    return QCoreApplication::applicationVersion();
}

template <class C>
void SetStartupFailed(C& c)
{
    if constexpr (requires { c.StartupFailed = true; })
        c.StartupFailed = true;
}

// The history viewer keeps its own copy of the language name.
template <class C>
void SaveViewerLanguage(C& c, const QString& language)
{
    if constexpr (requires { c.ClientLogs.SaveViewerLanguage(language); })
        c.ClientLogs.SaveViewerLanguage(language);
    else if constexpr (requires { c.ClientLogs->SaveViewerLanguage(language); })
        c.ClientLogs->SaveViewerLanguage(language);
}

}  // namespace settingslinks

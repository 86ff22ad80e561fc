#pragma once
// A private program folder and user data folder for start-up tests: HALVENOR_PROGRAM_FOLDER and
// XDG_DATA_HOME point into a temporary folder for the fixture's lifetime, and the shim library is
// copied in unless a test wants it missing.
#include "client/foundation/dialogs/MessageBox.h"
#include "client/mainform/TfChatClient.h"
#include "client/mainform/hvApplication.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class StartupFolders {
public:
    explicit StartupFolders(bool withShim = true)
    {
        savedProgram = qgetenv("HALVENOR_PROGRAM_FOLDER");
        savedData = qgetenv("XDG_DATA_HOME");
        programFolder = dir.path() + QStringLiteral("/program/");
        dataHome = dir.path() + QStringLiteral("/userdata");
        QDir().mkpath(programFolder);
        QDir().mkpath(dataHome);
        if (withShim)
            QFile::copy(builtProgramFolder() + QStringLiteral("sysshim_xp.so"), programFolder + QStringLiteral("sysshim_xp.so"));
        // The shipped graphic packs: start-up builds its image lists from their icons.
        copyFolder(builtProgramFolder() + QStringLiteral("Graphics"), programFolder + QStringLiteral("Graphics"));
        qputenv("HALVENOR_PROGRAM_FOLDER", programFolder.toUtf8());
        qputenv("XDG_DATA_HOME", dataHome.toUtf8());
    }
    static void copyFolder(const QString& from, const QString& to)
    {
        QDir().mkpath(to);
        QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
            QDir().mkpath(QFileInfo(target).absolutePath());
            QFile::copy(path, target);
        }
    }
    ~StartupFolders()
    {
        qputenv("HALVENOR_PROGRAM_FOLDER", savedProgram);
        qputenv("XDG_DATA_HOME", savedData);
    }
    // build/bin/, where the real shim libraries and the program are.
    QString builtProgramFolder() const
    {
        // Not testenv::programFolder(): that follows HALVENOR_PROGRAM_FOLDER, which now names the
        // test's own folder.
        if (savedProgram.isEmpty())
            return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).absolutePath() + QLatin1Char('/');
        return QString::fromUtf8(savedProgram) + QLatin1Char('/');
    }
    QString appDataRoot() const { return dataHome + QStringLiteral("/Halvenor/"); }
    void writeFile(const QString& path, const QByteArray& bytes) const
    {
        QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
    QString programFolder;
    QString dataHome;

private:
    QByteArray savedProgram;
    QByteArray savedData;
};

// Records the message boxes shown while it lives and answers each with a fixed result.
class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(int answer = mbResultOK)
    {
        SetMessageBoxHook([this, answer](const sShownMessageBox& box) {
            boxes.append(box);
            return answer;
        });
    }
    ~MessageBoxRecorder() { SetMessageBoxHook(nullptr); }
    QList<sShownMessageBox> boxes;
};

// A main form for one test, the global pointing at it, and the application state reset.
class MainFormFixture {
public:
    MainFormFixture()
    {
        Application.ResetForTest();
        form = new TfChatClient();
        fChatClient = form;
    }
    ~MainFormFixture()
    {
        delete form;
        Application.ResetForTest();
    }
    TfChatClient* form = nullptr;
};

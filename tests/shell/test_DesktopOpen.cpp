// Opening with the desktop's handler: when nothing opens the target (no opener, no program for
// it, a local file that is not there) the user is told so instead of a click doing nothing; when
// the opener takes it, nothing is said. The opener here is a stand-in the tests name.
#include "client/foundation/dialogs/MessageBox.h"
#include "client/shell/DesktopOpen.h"
#include "platform/SessionBus.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class DesktopOpenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bin.isValid());
        savedPath = qgetenv("PATH");
        SetMessageBoxHook([this](const sShownMessageBox& box) {
            boxes << box.text;
            return mbResultOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        qputenv("PATH", savedPath);
    }
    // An opener that notes its argument and ends with that code; PATH holds only its folder.
    QString opener(int code)
    {
        QFile f(bin.filePath(QLatin1String(desktopopen::kOpener)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n")
                    .arg(bin.filePath(QStringLiteral("asked")))
                    .arg(code)
                    .toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        qputenv("PATH", QFile::encodeName(bin.path()));
        return f.fileName();
    }
    // Until the opener has ended and what its end brings has been handled.
    bool settle()
    {
        QElapsedTimer t;
        t.start();
        auto running = [] {
            for (QProcess* p : qApp->findChildren<QProcess*>())
                if (p->state() != QProcess::NotRunning)
                    return true;
            return false;
        };
        while ((running() || t.elapsed() < 200) && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
        return !running();
    }
    QTemporaryDir bin;
    QByteArray savedPath;
    QStringList boxes;
};

}  // namespace

TEST_F(DesktopOpenTest, TheOpenersAnswerDecidesWhetherTheUserIsTold)
{
    // 0: a program took it; 3 and 4: no program for it, or it failed.
    for (const int code : {0, 3, 4}) {
        SCOPED_TRACE(code);
        boxes.clear();
        const QString link = QStringLiteral("https://example.invalid/page");
        desktopopen::OpenWith(link, opener(code));
        ASSERT_TRUE(settle());
        QFile asked(bin.filePath(QStringLiteral("asked")));
        ASSERT_TRUE(asked.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(asked.readAll()), link);
        EXPECT_EQ(boxes, code == 0 ? QStringList() : QStringList{desktopopen::NothingOpenedText(link)});
    }
}

// Without an opener (or outside a desktop session, as here, where the opener in PATH is not
// used) the toolkit's own way is tried; on this platform nothing opens, and the user hears of it
// (the Help item of a desktop without an opener).
TEST_F(DesktopOpenTest, WithoutAnOpenerNothingOpenedIsSaid)
{
    opener(0);
    QFile help(bin.filePath(QStringLiteral("halvenor_client.html")));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    desktopopen::Open(help.fileName());
    settle();
    EXPECT_EQ(boxes, QStringList{desktopopen::NothingOpenedText(help.fileName())});
    EXPECT_FALSE(QFile::exists(bin.filePath(QStringLiteral("asked"))));
}

TEST_F(DesktopOpenTest, ALocalFileThatIsNotThereIsSaidSoAndNotHandedOn)
{
    const QString missing = bin.filePath(QStringLiteral("gone.html"));
    desktopopen::OpenWith(missing, opener(0));
    settle();
    EXPECT_EQ(boxes, QStringList{desktopopen::NotThereText(missing)});
    EXPECT_FALSE(QFile::exists(bin.filePath(QStringLiteral("asked"))));
}

// Where the session has no bus the client tells its own D-Bus library so, in its environment; the
// program that opens a link (a browser, through the opener or through the toolkit) is started with
// the environment the client was started with instead, and finds the user's session as it is.
TEST_F(DesktopOpenTest, TheOpenerGetsTheEnvironmentTheClientWasStartedWith)
{
    const bool hadAddress = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(bin.path()));   // no bus there
    KeepFromStartingSessionBus();
    ASSERT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), QByteArray("disabled:"));
    const QString seen = bin.filePath(QStringLiteral("seen"));
    const auto noting = [&](const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"${DBUS_SESSION_BUS_ADDRESS-unset}\" > '%1'\nexit 0\n").arg(seen).toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    };
    const auto seenText = [&] {
        QFile f(seen);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("not started");
    };
    const QString script = bin.filePath(QStringLiteral("noting-opener"));
    noting(script);
    desktopopen::OpenWith(QStringLiteral("https://example.invalid/page"), script);
    EXPECT_TRUE(settle());
    EXPECT_EQ(seenText(), QStringLiteral("unset"));
    // The client keeps its own word for the toolkit's later connections.
    EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), QByteArray("disabled:"));
    hadAddress ? qputenv("DBUS_SESSION_BUS_ADDRESS", address) : qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    hadRuntime ? qputenv("XDG_RUNTIME_DIR", runtime) : qunsetenv("XDG_RUNTIME_DIR");
}

// The main form's start-up stages run for real on a private program and data folder.
#include "client/parts/TestSeams.h"
#include "tests/mainform/StartupTestSupport.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <stdexcept>
#include "client/contacts/hvUsersList.h"
#include "client/mainform/FoundationPart.h"
#include "client/mainform/TfAbout.h"
#include "client/parts/Links.h"
#include "tests/mainform/UrlCatcher.h"
#include "client/protocol/ConnectionPart.h"
#include "platform/FontConfigWarmUp.h"

namespace {

// Sets the start-up stage seam for one test and clears it again.
struct StageSeam {
    // Installs the callback that the start-up code calls with each stage number. An exception
    // thrown by the callback leaves from inside FormCreate, which is how the failure tests below
    // make a chosen stage fail.
    explicit StageSeam(testseams::StartupStageSeam seam) { testseams::SetStartupStageSeam(std::move(seam)); }
    // The callbacks capture test locals by reference, so the seam must be declared after them: it
    // is then destroyed first, and no callback outlives the list it appends to.
    ~StageSeam() { testseams::SetStartupStageSeam({}); }
};

TEST(StartupStages, EmptyProfileStartsAndBindsTheShim)
{
    StartupFolders folders;
    MessageBoxRecorder boxes;
    MainFormFixture f;
    QList<int> stages;
    StageSeam seam([&](int s) { stages.append(s); });
    // The folders, the box recorder and the form must stand before this call, since FormCreate
    // runs the whole start-up synchronously and every check below reads its result.
    f.form->foundationPart().FormCreate();

    EXPECT_FALSE(f.form->foundationPart().StartupFailed);
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_FALSE(Application.Terminated());
    EXPECT_EQ(f.form->foundationPart().StartupStage, 120);
    // The numbers are labels, not a counter: 5, 9 and 90 each come twice and 800 sits between 80
    // and 81. The comparison is exact, so adding, dropping or moving a stage means changing this
    // list.
    const QList<int> expected = {0, 5, 9, 5, 7, 8, 9, 10, 12, 20, 22, 23, 24, 26, 28, 29, 30, 31, 32, 33,
                                 34, 35, 40, 50, 60, 80, 800, 81, 82, 86, 87, 88, 89, 90, 91, 92, 90, 95,
                                 110, 115, 120};
    EXPECT_EQ(stages, expected);

    const QString data = folders.appDataRoot() + "Default/";
    EXPECT_EQ(f.form->foundationPart().DataFolder, data);
    for (const char* sub : {"Config", "Config/Accounts", "Cache", "History"})
        EXPECT_TRUE(QFileInfo(data + sub).isDir()) << sub;

    // The bound process-name query answers for this very process.
    ASSERT_NE(f.form->foundationPart().ShimGetMBN, nullptr);
    // The size passed with the buffer counts UTF-16 units, not bytes. The returned length is used
    // to read the name back, so the check does not lean on a terminator.
    char16_t buffer[1024] = {};
    const int n = f.form->foundationPart().ShimGetMBN(QCoreApplication::applicationPid(), buffer, 1024);
    ASSERT_GT(n, 0);
    EXPECT_EQ(QString::fromUtf16(buffer, n), QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    EXPECT_TRUE(Application.ShowMainForm);
    // With the button size of 48 the line holds 48 / 2 + 1 = 25 bytes, each of value 48 / 2 = 24.
    EXPECT_EQ(f.form->foundationPart().SoundMeterLine, QByteArray(25, char(24)));
    // The conference's panel waits for a conference; its timers are there.
    EXPECT_EQ(f.form->findChild<QWidget*>(QStringLiteral("sbVideoConferenceSpeaker")), nullptr);
    EXPECT_NE(f.form->findChild<QTimer*>(QStringLiteral("tmVideoConferenceDeviceController")), nullptr);
    // The datagrams' receive buffer waits for the datagram socket.
    EXPECT_TRUE(f.form->connectionPart().UdpReceiveBuffer.isEmpty());
    EXPECT_EQ(f.form->connectionPart().UdpSocket, 0u);
}

TEST(StartupStages, TheMainUserListIsMadeUnderItsOwnSubStages)
{
    // A failure while the main user list is made names the step it happened in.
    StartupFolders folders;
    MessageBoxRecorder boxes;
    MainFormFixture f;
    QStringList seen;
    StageSeam seam([&](int s) {
        // Stage 90 is reported again after 92, so the limit of five keeps only the first pass
        // through 86 to 90. Without it a sixth entry would be added and the comparison would fail.
        if (s >= 86 && s <= 90 && seen.size() < 5)
            seen << QStringLiteral("%1:%2%3%4").arg(s).arg(UsersListMain.Tree ? 't' : '-').arg(UsersListMain.OptionsMenu ? 'm' : '-')
                        .arg(UsersListMain.SearchTimer ? 's' : '-');
    });
    f.form->foundationPart().FormCreate();
    // Each entry shows what existed when its stage was reported: the tree appears between 86 and
    // 87, the menu between 88 and 89, the timer between 89 and 90. The bare first entry also needs
    // the shared UsersListMain to carry nothing over from an earlier form.
    EXPECT_EQ(seen, (QStringList{"86:---", "87:t--", "88:t--", "89:tm-", "90:tms"}));
}

TEST(StartupStages, MissingShimLibraryFailsWithStage24)
{
    StartupFolders folders(false);
    MessageBoxRecorder boxes;
    MainFormFixture f;
    QList<int> stages;
    StageSeam seam([&](int s) { stages.append(s); });
    f.form->foundationPart().FormCreate();

    EXPECT_TRUE(f.form->foundationPart().StartupFailed);
    EXPECT_TRUE(Application.Terminated());
    // A fatal check, because the following lines index the first box and would read past an empty
    // list.
    ASSERT_EQ(boxes.boxes.size(), 1);
    // The box says 24 although the last number the seam saw is 22, so the two must be checked
    // separately.
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Program's start-up folder is corrupted (24)"));
    EXPECT_EQ(boxes.boxes[0].icon, mbIconError);
    EXPECT_EQ(boxes.boxes[0].buttons, mbButtonsOK);
    // Nothing after the shim stage ran.
    EXPECT_EQ(stages.last(), 22);
    EXPECT_EQ(f.form->foundationPart().ShimGetMBN, nullptr);
}

// An installed client keeps its shim library with the companion programs, apart from its data:
// the shim comes from there, and a shim among the data is not taken instead.
TEST(StartupStages, TheShimComesFromTheCompanionFolder)
{
    StartupFolders folders(false);
    MainFormFixture f;
    FoundationPart& foundation = f.form->foundationPart();
    ASSERT_TRUE(foundation.PrepareEnvironment());
    EXPECT_EQ(foundation.ProgramFolder, folders.programFolder);
    EXPECT_EQ(foundation.CompanionsFolder(), folders.programFolder) << "one folder named by the environment";
    EXPECT_FALSE(foundation.LoadSystemShim()) << "no shim among the data";

    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    // Points only the companion folder at the built shim; the program folder still has none, so a
    // successful load can only have come from here.
    foundation.CompanionFolder = folders.builtProgramFolder();
    EXPECT_TRUE(foundation.LoadSystemShim());
    EXPECT_NE(foundation.ShimGetMBN, nullptr);

    // QFile::copy refuses to overwrite, so this also proves that the program folder held no shim
    // until now.
    ASSERT_TRUE(QFile::copy(folders.builtProgramFolder() + QStringLiteral("sysshim_xp.so"), folders.programFolder + QStringLiteral("sysshim_xp.so")));
    foundation.CompanionFolder = empty.path() + QLatin1Char('/');
    EXPECT_FALSE(foundation.LoadSystemShim()) << "the data's shim is not the companions'";
    // The earlier load had set this pointer, so a failed load must also drop the old binding.
    EXPECT_EQ(foundation.ShimGetMBN, nullptr);
    foundation.UnloadSystemShim();
}

TEST(StartupStages, ShimWithoutTheExportFailsWithStage22)
{
    StartupFolders folders(false);
    // Any loadable library without _GetMBN stands in for a broken shim.
    QString libz;
    for (const char* candidate : {"/usr/lib/x86_64-linux-gnu/libz.so.1", "/lib/x86_64-linux-gnu/libz.so.1",
                                  "/usr/lib/aarch64-linux-gnu/libz.so.1"}) {
        if (QFileInfo::exists(QLatin1String(candidate))) {
            libz = QLatin1String(candidate);
            break;
        }
    }
    if (libz.isEmpty())
        GTEST_SKIP() << "no zlib shared object to stand in for a broken shim";
    // The copy takes the shim's file name, so it is found and loaded and only the export lookup
    // fails. That gives 22, where an absent file gives 24.
    ASSERT_TRUE(QFile::copy(libz, folders.programFolder + "sysshim_xp.so"));
    MessageBoxRecorder boxes;
    MainFormFixture f;
    f.form->foundationPart().FormCreate();
    EXPECT_TRUE(f.form->foundationPart().StartupFailed);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Program's start-up folder is corrupted (22)"));
}

TEST(StartupStages, ExceptionInAStageNamesThatStage)
{
    // 30 is an ordinary stage, 87 lies inside the making of the main user list, and 9 is reported
    // twice in a full start, so there the throw comes at its first report.
    for (int failing : {30, 87, 9}) {
        StartupFolders folders;
        MessageBoxRecorder boxes;
        MainFormFixture f;
        StageSeam seam([failing](int s) {
            if (s == failing)
                throw std::runtime_error("stage fault");
        });
        f.form->foundationPart().FormCreate();
        EXPECT_TRUE(f.form->foundationPart().StartupFailed) << failing;
        EXPECT_TRUE(Application.Terminated()) << failing;
        ASSERT_EQ(boxes.boxes.size(), 1) << failing;
        // An exception gets this wording with the stage number, unlike the shim failures, which
        // blame the start-up folder.
        EXPECT_EQ(boxes.boxes[0].text,
                  QStringLiteral("Error %1. Please contact support@halvenor.chat.").arg(failing));
    }
}

TEST(StartupStages, TheFailedStartsBoxAndTheAboutBoxNameOneSupportAddress)
{
    StartupFolders folders;
    MessageBoxRecorder boxes;
    MainFormFixture f;
    StageSeam seam([](int s) {
        if (s == 30)
            throw std::runtime_error("stage fault");
    });
    f.form->foundationPart().FormCreate();
    ASSERT_EQ(boxes.boxes.size(), 1);
    // The address is read out of the box instead of being spelled here. The escaped full stop
    // before the end anchor keeps the sentence's own stop out of the captured group.
    const QRegularExpressionMatch named =
        QRegularExpression(QStringLiteral("^Error 30\\. Please contact (\\S+@\\S+)\\.$")).match(boxes.boxes[0].text);
    ASSERT_TRUE(named.hasMatch()) << boxes.boxes[0].text.toStdString();
    const QString address = named.captured(1);
    TfAbout about(hvLinks::OfMainForm());
    EXPECT_EQ(about.lbSL2->text().toStdString(), address.toStdString());
    // Its link writes to that address.
    UrlCatcher mail;
    // Routes mailto links to the catcher's "open" slot, so the click starts no mail program.
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &mail, "open");
    about.show();
    QTest::mouseClick(about.lbSL2, Qt::LeftButton);
    // Must come before the fatal check below, which can leave the test early while the handler
    // still points at a local object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    ASSERT_EQ(mail.urls.size(), 1);
    EXPECT_EQ(mail.urls.first(), QUrl(QStringLiteral("mailto:") + address));
}

TEST(StartupStages, TrayOptionHidesOnlyInExactSpelling)
{
    struct Case {
        QStringList parameters;
        // One exact "-tray" anywhere in the list is enough to hide the form; "-Tray" beside it
        // changes nothing, and an empty list shows it.
        bool shown;
    } cases[] = {{{"-tray"}, false}, {{"-TRAY"}, true}, {{"-Tray", "-tray"}, false}, {{}, true}};
    for (const Case& c : cases) {
        StartupFolders folders;
        MessageBoxRecorder boxes;
        MainFormFixture f;
        // Must be set before FormCreate, which decides on ShowMainForm from these parameters.
        f.form->foundationPart().ProcessParameters = c.parameters;
        f.form->foundationPart().FormCreate();
        ASSERT_FALSE(f.form->foundationPart().StartupFailed);
        EXPECT_EQ(Application.ShowMainForm, c.shown) << c.parameters.join(' ').toStdString();
    }
}

TEST(StartupStages, ConferenceButtonsFollowTheScreenScale)
{
    struct Case {
        double scale;
        // The size is not simply 48 times the scale: 1.25 still gives 48, 2.0 gives 84 and not 96,
        // and 20.0 gives 512.
        int size;
    } cases[] = {{1.0, 48}, {1.25, 48}, {1.5, 60}, {2.0, 84}, {1.6, 64}, {20.0, 512}};
    for (const Case& c : cases) {
        MainFormFixture f;
        f.form->foundationPart().ScreenScale = c.scale;
        f.form->foundationPart().ScaleConferenceButtons();
        EXPECT_EQ(f.form->foundationPart().ConferenceButtonSize, c.size) << c.scale;
        EXPECT_EQ(f.form->foundationPart().SoundMeterLine.size(), c.size / 2 + 1);
        // Both sides are cut to one byte: for size 512 the half is 256, which wraps to 0, while
        // the line is 257 bytes long. For size 84 the byte is 42.
        EXPECT_EQ(quint8(f.form->foundationPart().SoundMeterLine.at(0)), quint8(c.size / 2));
    }
}

TEST(StartupStages, InstalledFontsLookupIsExact)
{
    MainFormFixture f;
    // A hand-made list lets the case-sensitive lookup be checked whatever fonts the machine has.
    f.form->foundationPart().InstalledFonts = {QStringLiteral("Segoe UI")};
    EXPECT_TRUE(f.form->foundationPart().IsFontInstalled(QStringLiteral("Segoe UI")));
    EXPECT_FALSE(f.form->foundationPart().IsFontInstalled(QStringLiteral("segoe ui")));
    f.form->foundationPart().LoadInstalledFonts();
    // removeDuplicates returns how many entries it took out, so 0 means the loaded list was
    // already unique and is left unchanged.
    EXPECT_EQ(f.form->foundationPart().InstalledFonts.removeDuplicates(), 0);
    // The fallback font can only be checked on a machine without Segoe UI; elsewhere this part is
    // passed over.
    if (!f.form->foundationPart().IsFontInstalled(QStringLiteral("Segoe UI"))) {
        EXPECT_EQ(f.form->foundationPart().ConferenceOverlayFontName, QStringLiteral("Tahoma"));
        EXPECT_EQ(f.form->foundationPart().ConferenceOverlayFontSize, 8);
    }
}

// The font configuration read on a thread since the program started is waited for before the font
// list is read: once the list is in, no reading is left running.
TEST(StartupStages, TheFontListWaitsForTheFontConfigurationRead)
{
    MainFormFixture f;
    StartFontConfigWarmUp();
    f.form->foundationPart().LoadInstalledFonts();
    EXPECT_FALSE(FontConfigWarmUpPending());
    EXPECT_FALSE(f.form->foundationPart().InstalledFonts.isEmpty());
    // Started once per program: a second start after the wait reads nothing again.
    StartFontConfigWarmUp();
    EXPECT_FALSE(FontConfigWarmUpPending());
}

}  // namespace

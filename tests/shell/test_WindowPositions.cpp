// Config/Windows.hvpos: the entry layout, damaged files, the deferred save, and the panel sizes
// of Config/Position.ini.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <limits>

#include "client/mainform/TfChatClient.h"
#include "client/shell/WindowPositions.h"
#include "platform/IniFile.h"
#include "platform/TickCount.h"
#include "client/mainform/FoundationPart.h"
#include "client/shell/ShellSettingsPart.h"

namespace {

QByteArray FullEntry(int left, int top, int right, int bottom, int maximized)
{
    QByteArray out;
    out.append(char(17));
    for (int v : {left, top, right, bottom})
        for (int i = 0; i < 4; ++i)
            out.append(char((uint32_t(v) >> (8 * i)) & 0xFF));
    out.append(char(maximized));
    return out;
}

}  // namespace

TEST(WindowPositions, EntriesAreParsedByTheirLengthBytes)
{
    sWindowPlace places[kWindowPlaceSlots + 1];
    QByteArray bytes = FullEntry(10, 20, 810, 620, 1);
    bytes.append(char(16)).append(QByteArray(16, 'x'));   // slot 2: too short, ignored
    bytes += FullEntry(-100, -5, 300, 400, 2);            // slot 3: any non-zero byte is maximized
    bytes.append(char(18)).append(QByteArray(18, 'y'));   // slot 4: too long, ignored
    bytes += FullEntry(1, 2, 3, 4, 0);                    // slot 5
    bytes.append('\0');                                   // slot 6: empty
    // Slots 7 and 8 run out of bytes.
    ParseWindowPositions(bytes, places);
    EXPECT_EQ(places[1].Left, 10);
    EXPECT_EQ(places[1].Bottom, 620);
    EXPECT_TRUE(places[1].Maximized);
    EXPECT_FALSE(places[1].NoSavedPlace);
    EXPECT_TRUE(places[2].NoSavedPlace);
    EXPECT_EQ(places[3].Left, -100);
    EXPECT_TRUE(places[3].Maximized);
    EXPECT_TRUE(places[4].NoSavedPlace);
    EXPECT_FALSE(places[4].Maximized);
    EXPECT_EQ(places[5].Right, 3);
    for (int slot : {6, 7, 8})
        EXPECT_TRUE(places[slot].NoSavedPlace) << slot;
    for (int slot = 1; slot <= 8; ++slot)
        EXPECT_TRUE(places[slot].Loaded) << slot;
}

TEST(WindowPositions, DetachedUserListNeverStartsMaximized)
{
    sWindowPlace places[kWindowPlaceSlots + 1];
    ParseWindowPositions(FullEntry(0, 0, 1, 1, 1) + FullEntry(5, 6, 7, 8, 1), places);
    EXPECT_TRUE(places[1].Maximized);
    EXPECT_FALSE(places[2].Maximized);
    EXPECT_FALSE(places[2].NoSavedPlace);
}

TEST(WindowPositions, AnnouncedLengthBeyondTheFileReadsWhatIsThere)
{
    sWindowPlace places[kWindowPlaceSlots + 1];
    QByteArray bytes = FullEntry(1, 2, 3, 4, 0);
    bytes.append(char(200)).append(QByteArray(10, 'z'));
    ParseWindowPositions(bytes, places);
    EXPECT_FALSE(places[1].NoSavedPlace);
    for (int slot = 2; slot <= 8; ++slot)
        EXPECT_TRUE(places[slot].NoSavedPlace);
}

TEST(WindowPositions, BuildWritesPlacedOrSavedSlotsAndEmptyBytesOtherwise)
{
    sWindowPlace places[kWindowPlaceSlots + 1];
    ParseWindowPositions(QByteArray(), places);
    places[1] = {100, 200, 900, 800, true, true, true, true};
    const QByteArray bytes = BuildWindowPositions(places);
    EXPECT_EQ(bytes.size(), 25);
    EXPECT_EQ(bytes, FullEntry(100, 200, 900, 800, 1) + QByteArray(7, '\0'));

    ParseWindowPositions(bytes + FullEntry(-1, -2, 3, 4, 0), places);   // extra bytes after slot 8 are ignored
    EXPECT_EQ(BuildWindowPositions(places), bytes);

    QByteArray eight;
    for (int i = 1; i <= 8; ++i)
        eight += FullEntry(i, i * 2, i * 3, i * 4, i == 1 ? 1 : 0);
    ParseWindowPositions(eight, places);
    EXPECT_EQ(eight.size(), 144);
    EXPECT_EQ(BuildWindowPositions(places), eight) << "a full file round-trips byte for byte";
}

namespace {

class WindowFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dataDir.isValid());
        QDir(dataDir.path()).mkpath(QStringLiteral("Config"));
        SetTickCountSource([this] { return now; });
        form = std::make_unique<TfChatClient>();
        form->foundationPart().DataFolder = dataDir.path() + QLatin1Char('/');
    }
    void TearDown() override
    {
        form.reset();
        SetTickCountSource(nullptr);
        ResetWindowPlaceFlags(WindowPlaces);
    }
    QString config(const char* name) const { return dataDir.path() + QStringLiteral("/Config/") + QLatin1String(name); }

    uint32_t now = 1000000;
    QTemporaryDir dataDir;
    std::unique_ptr<TfChatClient> form;
};

}  // namespace

TEST_F(WindowFilesTest, BurstOfMovesEndsInOneWriteAfterTheQuietPeriod)
{
    form->shellSettingsPart().LoadWindowPositions();
    for (int slot = 1; slot <= 8; ++slot)
        EXPECT_TRUE(WindowPlaces[slot].NoSavedPlace);
    WindowPlaces[1] = {10, 20, 30, 40, false, true, true, true};

    // Ten moves 100 ms apart: the timer runs, but nothing is written until 200 ms have passed.
    for (int i = 0; i < 10; ++i) {
        form->shellSettingsPart().ScheduleSaveWindowPositions();
        now += 100;
        form->shellSettingsPart().tmSaveWindowsTimer();
        EXPECT_FALSE(QFile::exists(config("Windows.hvpos"))) << i;
        EXPECT_TRUE(form->shellSettingsPart().tmSaveWindows()->isActive());
    }
    now += 100;   // exactly 200 ms since the last move: still quiet
    form->shellSettingsPart().tmSaveWindowsTimer();
    EXPECT_FALSE(QFile::exists(config("Windows.hvpos")));
    now += 50;
    form->shellSettingsPart().tmSaveWindowsTimer();
    ASSERT_TRUE(QFile::exists(config("Windows.hvpos")));
    EXPECT_FALSE(form->shellSettingsPart().tmSaveWindows()->isActive());
    QFile file(config("Windows.hvpos"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), FullEntry(10, 20, 30, 40, 0) + QByteArray(7, '\0'));
}

TEST_F(WindowFilesTest, TickWrapStillCountsAsElapsed)
{
    form->shellSettingsPart().LoadWindowPositions();
    now = 0xFFFFFFF0u;
    form->shellSettingsPart().ScheduleSaveWindowPositions();
    now = 300;   // wrapped: 316 ms later
    form->shellSettingsPart().tmSaveWindowsTimer();
    EXPECT_TRUE(QFile::exists(config("Windows.hvpos")));
}

TEST_F(WindowFilesTest, PanelSizesDefaultsAndCorrections)
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const struct {
        double scale;
        const char* size1;
        const char* size2;
        int expected1, expected2;
    } cases[] = {
        {1.0, nullptr, nullptr, 200, 21},
        {1.25, nullptr, nullptr, 250, 26},
        {1.0, "-5", "-1", 220, 21},
        {1.0, "300", "60", 300, 60},
        {1.25, "-5", "99999999", 275, 26},
    };
    for (const auto& c : cases) {
        form->foundationPart().ScreenScale = c.scale;
        QStringList lines{"[Main]"};
        if (c.size1)
            lines << QStringLiteral("Size1=%1").arg(QLatin1String(c.size1));
        if (c.size2)
            lines << QStringLiteral("Size2=%1").arg(QLatin1String(c.size2));
        QFile::remove(config("Position.ini"));
        TMemIniFile ini(config("Position.ini"));
        ini.SetStrings(lines);
        ASSERT_TRUE(ini.UpdateFile());
        form->shellSettingsPart().LoadPanelSizes();
        EXPECT_EQ(form->shellSettingsPart().PanelSizeUserList, c.expected1) << c.scale << " " << (c.size1 ? c.size1 : "-");
        EXPECT_EQ(form->shellSettingsPart().PanelSizeInput, c.expected2) << c.scale << " " << (c.size2 ? c.size2 : "-");
    }
    TMemIniFile edge(config("Position.ini"));
    edge.SetStrings({"[Main]", QStringLiteral("Size1=%1").arg(screen.width() + 1000),
                     QStringLiteral("Size2=%1").arg(screen.height() + 1001)});
    ASSERT_TRUE(edge.UpdateFile());
    form->foundationPart().ScreenScale = 1.0;
    form->shellSettingsPart().LoadPanelSizes();
    EXPECT_EQ(form->shellSettingsPart().PanelSizeUserList, screen.width() + 1000);
    EXPECT_EQ(form->shellSettingsPart().PanelSizeInput, 21);
}

TEST_F(WindowFilesTest, PanelSizesAreWrittenOnlyWhenTheyChange)
{
    form->foundationPart().ScreenScale = 1.0;
    form->shellSettingsPart().LoadPanelSizes();
    form->shellSettingsPart().SavePanelSizes(200, 21);
    EXPECT_FALSE(QFile::exists(config("Position.ini"))) << "unchanged sizes write nothing";
    form->shellSettingsPart().SavePanelSizes(260, 40);
    const TMemIniFile saved(config("Position.ini"));
    EXPECT_EQ(saved.ReadInteger(QStringLiteral("Main"), QStringLiteral("Size1"), 0), 260);
    EXPECT_EQ(saved.ReadInteger(QStringLiteral("Main"), QStringLiteral("Size2"), 0), 40);
    QFile::remove(config("Position.ini"));
    form->shellSettingsPart().SavePanelSizes(260, 40);
    EXPECT_FALSE(QFile::exists(config("Position.ini")));
    form->shellSettingsPart().LoadPanelSizes();
    EXPECT_EQ(form->shellSettingsPart().PanelSizeUserList, 200) << "the file is gone, so the defaults come back";
}

// Saved panel sizes are pixels of the scale they were saved at: loaded at another scale they are
// converted by the ratio, so a user list saved at 100 % is not too narrow at 150 % and one saved at
// 150 % is not too wide back at 100 %. A file without a recorded scale (older files) counts as
// 100 %; the corrections apply to the converted value.
TEST_F(WindowFilesTest, PanelSizesFollowTheScaleTheyWereSavedAt)
{
    const struct {
        const char* scaleLine;   // the recorded scale line, or none
        const char* size1;
        const char* size2;
        double scale;
        int expected1, expected2;
    } cases[] = {
        {nullptr, "200", "40", 1.5, 300, 60},
        {"Scale=150", "300", "60", 1.0, 200, 40},
        {"Scale=150", "300", "60", 1.5, 300, 60},
        {"Scale=125", "250", "26", 1.5, 300, 31},
        {"Scale=100", "200", "21", 1.0, 200, 21},
        {"Scale=0", "200", "21", 1.5, 300, 31},      // no scale that could have been written: 100 %
        {"Scale=abc", "200", "21", 2.0, 400, 42},
        // The recorded scales the program could have written run from 25 % to 1000 %.
        {"Scale=25", "60", "10", 1.0, 240, 40},
        {"Scale=24", "60", "10", 1.0, 60, 10},
        {"Scale=1000", "500", "100", 1.0, 50, 10},
        {"Scale=1001", "500", "100", 1.0, 500, 100},
        {"Scale=150", "-5", nullptr, 1.0, 220, 21},  // corrected after conversion; default unconverted
        {"Scale=100", nullptr, "-1", 1.5, 300, 31},
    };
    for (const auto& c : cases) {
        form->foundationPart().ScreenScale = c.scale;
        QStringList lines{"[Main]"};
        if (c.size1)
            lines << QStringLiteral("Size1=%1").arg(QLatin1String(c.size1));
        if (c.size2)
            lines << QStringLiteral("Size2=%1").arg(QLatin1String(c.size2));
        if (c.scaleLine)
            lines << QLatin1String(c.scaleLine);
        QFile::remove(config("Position.ini"));
        TMemIniFile ini(config("Position.ini"));
        ini.SetStrings(lines);
        ASSERT_TRUE(ini.UpdateFile());
        form->shellSettingsPart().LoadPanelSizes();
        const std::string trace = lines.join(QLatin1Char(' ')).toStdString() + " at " + std::to_string(c.scale);
        EXPECT_EQ(form->shellSettingsPart().PanelSizeUserList, c.expected1) << trace;
        EXPECT_EQ(form->shellSettingsPart().PanelSizeInput, c.expected2) << trace;
    }
}

// The user's round trip: sizes saved at 150 % come back at 100 % at their 100 % size, and the
// file keeps the plain integer keys older versions read.
TEST_F(WindowFilesTest, PanelSizesSavedAtOneScaleComeBackAtAnother)
{
    form->foundationPart().ScreenScale = 1.5;
    form->shellSettingsPart().LoadPanelSizes();
    ASSERT_EQ(form->shellSettingsPart().PanelSizeUserList, 300);
    form->shellSettingsPart().SavePanelSizes(330, 75);
    const TMemIniFile saved(config("Position.ini"));
    EXPECT_EQ(saved.ReadInteger(QStringLiteral("Main"), QStringLiteral("Size1"), 0), 330);
    EXPECT_EQ(saved.ReadInteger(QStringLiteral("Main"), QStringLiteral("Size2"), 0), 75);
    EXPECT_EQ(saved.ReadInteger(QStringLiteral("Main"), QStringLiteral("Scale"), 0), 150);

    form->foundationPart().ScreenScale = 1.0;
    form->shellSettingsPart().LoadPanelSizes();
    EXPECT_EQ(form->shellSettingsPart().PanelSizeUserList, 220);
    EXPECT_EQ(form->shellSettingsPart().PanelSizeInput, 50);
    // Nothing changed at 100 %: nothing is written, and the sizes still load the same.
    form->shellSettingsPart().SavePanelSizes(220, 50);
    form->shellSettingsPart().LoadPanelSizes();
    EXPECT_EQ(form->shellSettingsPart().PanelSizeUserList, 220);
    form->shellSettingsPart().SavePanelSizes(240, 50);
    const TMemIniFile again(config("Position.ini"));
    EXPECT_EQ(again.ReadInteger(QStringLiteral("Main"), QStringLiteral("Scale"), 0), 100);
    form->foundationPart().ScreenScale = 1.5;
    form->shellSettingsPart().LoadPanelSizes();
    EXPECT_EQ(form->shellSettingsPart().PanelSizeUserList, 360);
    EXPECT_EQ(form->shellSettingsPart().PanelSizeInput, 75);
}

// Window places saved at 150 % come back at 100 % with their sizes converted (the left and top
// edges stay), so the main window is not left taller. Config/Windows.hvpos keeps its layout; the
// scale is noted beside the panel sizes, and an old file without a note counts as 100 %.
TEST_F(WindowFilesTest, WindowPlacesFollowTheScaleTheyWereSavedAt)
{
    auto save = [this] {
        form->shellSettingsPart().ScheduleSaveWindowPositions();
        now += 250;
        form->shellSettingsPart().tmSaveWindowsTimer();
    };
    // At 100 % with no note nothing but the places file is written.
    form->foundationPart().ScreenScale = 1.0;
    form->shellSettingsPart().LoadWindowPositions();
    WindowPlaces[1] = {100, 50, 900, 650, false, true, true, true};
    save();
    ASSERT_TRUE(QFile::exists(config("Windows.hvpos")));
    EXPECT_FALSE(QFile::exists(config("Position.ini")));

    // That old-style file loaded at 150 %: the sizes grow by half.
    ResetWindowPlaceFlags(WindowPlaces);
    form->foundationPart().ScreenScale = 1.5;
    form->shellSettingsPart().LoadWindowPositions();
    EXPECT_EQ(WindowPlaces[1].Left, 100);
    EXPECT_EQ(WindowPlaces[1].Top, 50);
    EXPECT_EQ(WindowPlaces[1].Right, 100 + 1200);
    EXPECT_EQ(WindowPlaces[1].Bottom, 50 + 900);
    EXPECT_TRUE(WindowPlaces[2].NoSavedPlace);

    // Saved at 150 %: the file is the same 25-byte layout, and the scale is noted.
    WindowPlaces[1] = {100, 50, 100 + 1500, 50 + 1050, true, true, true, true};
    save();
    QFile file(config("Windows.hvpos"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), FullEntry(100, 50, 1600, 1100, 1) + QByteArray(7, '\0'));
    file.close();
    EXPECT_EQ(TMemIniFile(config("Position.ini")).ReadInteger(QStringLiteral("Main"), QStringLiteral("PlacesScale"), 0), 150);

    // Back at 100 %: 1000 x 700, still maximized as saved.
    ResetWindowPlaceFlags(WindowPlaces);
    form->foundationPart().ScreenScale = 1.0;
    form->shellSettingsPart().LoadWindowPositions();
    EXPECT_EQ(WindowPlaces[1].Left, 100);
    EXPECT_EQ(WindowPlaces[1].Top, 50);
    EXPECT_EQ(WindowPlaces[1].Right, 1100);
    EXPECT_EQ(WindowPlaces[1].Bottom, 750);
    EXPECT_TRUE(WindowPlaces[1].Maximized);
    // The next save notes 100 % again, so a later start at 100 % keeps the sizes as they are.
    WindowPlaces[1].Placed = true;
    save();
    EXPECT_EQ(TMemIniFile(config("Position.ini")).ReadInteger(QStringLiteral("Main"), QStringLiteral("PlacesScale"), 0), 100);
    ResetWindowPlaceFlags(WindowPlaces);
    form->shellSettingsPart().LoadWindowPositions();
    EXPECT_EQ(WindowPlaces[1].Right, 1100);
    EXPECT_EQ(WindowPlaces[1].Bottom, 750);
}

// A damaged Position.ini or Windows.hvpos may hold any 32-bit value: a size (or the difference of
// two edges) is taken within the bound before it is scaled, and the edge it gives stays an int. The
// program's build checks undefined behaviour as well; here the clamped results are what is seen.
TEST(SavedSizes, ConversionClampsBeforeScaling)
{
    constexpr int kMax = int(kMaxSavedPixels);
    const struct {
        qint64 pixels;
        int saved;
        double scale;
        int expected;
    } cases[] = {
        {std::numeric_limits<int>::max(), 100, 1.5, kMax + kMax / 2},
        {std::numeric_limits<int>::min(), 100, 1.5, -(kMax + kMax / 2)},
        {qint64(std::numeric_limits<int>::max()) - std::numeric_limits<int>::min(), 100, 1.5, kMax + kMax / 2},
        {qint64(std::numeric_limits<int>::max()) * 3, 25, 10.0, kMax * 40},
        // The bound itself and one step on either side of it.
        {kMax + 1, 100, 1.5, kMax + kMax / 2},
        {kMax, 100, 1.5, kMax + kMax / 2},
        {kMax - 1, 100, 1.5, kMax + kMax / 2 - 2},
        {-(kMax + 1), 200, 1.0, -kMax / 2},
        // At the scale it was saved at a size only meets the bound.
        {std::numeric_limits<int>::max(), 150, 1.5, kMax},
        {1234, 150, 1.5, 1234},
        {300, 150, 1.0, 200},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertSavedPixels(c.pixels, c.saved, c.scale), c.expected) << c.pixels << " " << c.saved << " " << c.scale;
}

TEST_F(WindowFilesTest, DamagedPlacesAndSizesAreClampedNotOverflowed)
{
    constexpr int kMin = std::numeric_limits<int>::min(), kTop = std::numeric_limits<int>::max();
    constexpr int kMax = int(kMaxSavedPixels);
    // The three kinds of input that overflowed: a width past the int range, an edge near the end
    // of the range whose scaled size passes it, and a size so large that scaling it leaves the int.
    QByteArray places = FullEntry(kMin, kMin, kTop, kTop, 0);
    places += FullEntry(kTop - 647, kTop, kTop, kMin, 0);
    places += FullEntry(kMin + 648, 10, kMin, 20, 0);
    QFile file(config("Windows.hvpos"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(places), places.size());
    file.close();
    TMemIniFile ini(config("Position.ini"));
    ini.SetStrings({"[Main]", "PlacesScale=100", "Scale=100", QStringLiteral("Size1=%1").arg(kTop),
                    QStringLiteral("Size2=%1").arg(kMin)});
    ASSERT_TRUE(ini.UpdateFile());
    form->foundationPart().ScreenScale = 1.5;
    form->shellSettingsPart().LoadWindowPositions();
    EXPECT_EQ(WindowPlaces[1].Left, kMin);
    EXPECT_EQ(WindowPlaces[1].Right, kMin + kMax + kMax / 2);
    EXPECT_EQ(WindowPlaces[1].Bottom, kMin + kMax + kMax / 2);
    // 647 wide at 150 % is 970 wide: the right edge ends at the end of the range.
    EXPECT_EQ(WindowPlaces[2].Right, kTop);
    // A bottom edge far above the top: the size is negative, clamped and scaled, and stays an int.
    EXPECT_EQ(WindowPlaces[2].Bottom, kTop - (kMax + kMax / 2));
    EXPECT_EQ(WindowPlaces[3].Right, kMin);
    EXPECT_EQ(WindowPlaces[3].Bottom, 10 + 15);
    // Panel sizes out of every range fall back to the defaults.
    form->shellSettingsPart().LoadPanelSizes();
    EXPECT_EQ(form->shellSettingsPart().PanelSizeUserList, 330);
    EXPECT_EQ(form->shellSettingsPart().PanelSizeInput, 31);
}

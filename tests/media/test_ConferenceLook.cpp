// The conference as a user sees it in the skinned main window with the English texts: the speaker
// panel above the chat with the speaker's picture and the row of buttons, the tiles over the user
// list, and the full-screen view. With HALVENOR_SCREENSHOT_DIR set, pictures of both are kept there
// for people to look at.
#include <gtest/gtest.h>
#include <map>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest/QTest>

#include "client/accounts/hvAccounts.h"
#include "client/chat/hvChanVis.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/mainform/TfChatClient.h"
#include "client/mainform/hvApplication.h"
#include "client/foundation/text/ConferenceSettings.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/foundation/wire/hvStringList.h"
#include "client/mainform/LanguageApply.h"
#include "client/media/ConferenceObjects.h"
#include "client/media/ConferencePackets.h"
#include "client/media/MediaPicture.h"
#include "client/media/TfVideoConferenceFullScreen.h"
#include "client/media/hvUserListVideo.h"
#include "client/media/hvVideoConfAudioOut.h"
#include "client/shell/SkinSurface.h"
#include "client/shell/WindowPositions.h"
#include "platform/DirectSoundOut.h"
#include "platform/TickCount.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServerConference.h"
#include "client/parts/ChatLines.h"
#include "client/mainform/FoundationPart.h"
#include "client/language/LanguagePart.h"
#include "client/media/MediaPart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/SessionPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/ShellSkinPart.h"

namespace {

// A camera-like picture: a coloured ground, a face and the name.
QImage portrait(int w, int h, int hue, const QString& name)
{
    QImage i(w, h, QImage::Format_RGB32);
    QPainter p(&i);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor::fromHsv(hue, 90, 230));
    g.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 160, 120));
    p.fillRect(i.rect(), g);
    p.setBrush(QColor(240, 210, 180));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(w / 2, h / 2 - h / 12), w / 7, h / 4);
    p.setBrush(QColor::fromHsv(hue, 200, 90));
    p.drawRoundedRect(w / 2 - w / 4, h * 3 / 4, w / 2, h / 2, 20, 20);
    p.setPen(Qt::white);
    p.drawText(8, 18, name);
    return i;
}

class ConferenceLook : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Application.ResetForTest();
        WindowPlaces[1] = sWindowPlace();
        ChatUsers.Clear();
        Channels.Init();
        sVideoConfSettings = TVideoConfSettings();
        PendingConferenceFrames.Clear();
        Accounts.CurrentLogin = QStringLiteral("ann");
        SetMessageBoxHook([](const sShownMessageBox&) { return mbResultOK; });
        ConferenceSoundOut.SetBackend(AudioBackend::Test);
        form = new TfChatClient();
        fChatClient = form;
        form->foundationPart().ProgramFolder = testenv::programFolder();
        form->foundationPart().DataFolder = dir.path() + QLatin1Char('/');
        form->foundationPart().HistoryFolder = dir.path() + QLatin1Char('/');
        QDir().mkpath(form->foundationPart().DataFolder + QStringLiteral("Config"));
        form->foundationPart().InstalledFonts = {QStringLiteral("DejaVu Sans")};
        form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::CurrentSkin, QStringLiteral("Modern"));
        form->connectionPart().PacketCapture = [](int, const QByteArray&) {};
        ASSERT_TRUE(form->languagePart().LanguageFile.LoadFromFile(testenv::sourceDir() + QStringLiteral("data/Languages/English.lng")));
        fullScreen = new TfVideoConferenceFullScreen();
        fVideoConferenceFullScreen = fullScreen;
        form->shellSkinPart().LoadGraphicPacks();
        form->shellSkinPart().CreateImageLists();
        form->shellSettingsPart().PanelSizeUserList = 330;
        form->shellSkinPart().CreatePanelButtons();
        form->shellSkinPart().ApplySkin(QStringLiteral(";std"));
        ASSERT_TRUE(form->shellSkinPart().SkinApplied);
        ApplyLanguageToForms(QStringLiteral("English"));
        form->sessionPart().OutOfSession = false;
        form->connectionPart().Connected = true;
        form->connectionPart().NoteServerVersion(592);
        form->mediaPart().ConferenceSessionBegan();
        form->resize(1180, 820);
        form->show();
        QCoreApplication::processEvents();
        form->chatLines().OpenChatWindow(QStringLiteral(";sys"), ChatWindowOpening::Silent);
        form->chatLines().SwitchChatWindow(QStringLiteral(";sys"), false);
        for (const QString& n : {QStringLiteral("ann"), QStringLiteral("ben"), QStringLiteral("cid"), QStringLiteral("dora"),
                                 QStringLiteral("emil"), QStringLiteral("frida")})
            online(n);
    }
    void TearDown() override
    {
        form->mediaPart().StopConferenceMedia();
        delete fullScreen;
        fVideoConferenceFullScreen = nullptr;
        delete form;
        fChatClient = nullptr;
        VideoConfAudioOut.CloseAll();
        ConferenceSoundOut.SetBackend(DefaultAudioBackend());
        sVideoConfSettings = TVideoConfSettings();
        PendingConferenceFrames.Clear();
        Channels.Init();
        ChatUsers.Clear();
        Accounts.CurrentLogin.clear();
        SetMessageBoxHook(nullptr);
        WindowPlaces[1] = sWindowPlace();
        Application.ResetForTest();
    }
    void dispatch(int code, const QByteArray& payload)
    {
        const QByteArray body = ByteToBin(code) + payload;
        hvDataGet d;
        d.SetData(body);
        form->sessionPart().DispatchServerPacket(d);
    }
    void online(const QString& name)
    {
        dispatch(20, WordToBin(0) + ByteToBin(0x11) + WordToBin(595) + PackStringW8(name) + PackStringA8(QByteArray("\x0A\x00\x00\x07", 4)) +
                         ByteToBin(0) + ByteToBin(1));
    }
    void join()
    {
        QByteArray members = WordToBin(ChatUsers.Count);
        for (int i = 0; i < ChatUsers.Count; ++i)
            members += WordToBin(i);
        dispatch(12, ByteToBin(0) + PackStringW8(QStringLiteral("main")) + ByteToBin(0) + ByteToBin(0) +
                         PackStringW8(QStringLiteral("Weekly meeting")) + PackStringW8(QStringLiteral("ben")) + DoubleToBin(45000.5) +
                         PackStringA16(QByteArray()) + PackStringA24(members));
        form->chatLines().SwitchChatWindow(QStringLiteral("main"), false);
        ConferenceRecordFields f;
        f.flags = 0x01 | 0x04 | 0x08 | 0x10 | 0x20;
        f.tileWidth = 128;
        f.tileHeight = 96;
        dispatch(99, ByteToBin(0) + ConferenceSettingsRecord(f));
        form->mediaPart().btVideoConferenceConnectClick();
        QCoreApplication::processEvents();
    }
    // A decoded picture handed to the display as the decoder hands it back.
    void show(const QByteArray& marker, const QImage& picture)
    {
        PendingConferenceFrames.Add(marker);
        form->mediaPart().ShowDecodedConferenceFrame(picture, marker, 0, QByteArray());
    }
    QTemporaryDir dir;
    TfChatClient* form = nullptr;
    TfVideoConferenceFullScreen* fullScreen = nullptr;
};

}  // namespace

TEST_F(ConferenceLook, PanelAndTilesInTheSkinnedWindow)
{
    join();
    dispatch(99, ByteToBin(3) + PackStringW8(QStringLiteral("main")) + PackStringW8(QStringLiteral("ben")) + ByteToBin(1));
    dispatch(99, ByteToBin(5) + PackStringW8(QStringLiteral("ben")) + PackStringA24(confwire::BuildPcmRecord(QByteArray(6400, '\x20'))));
    const QSize image = form->mediaPart().imSpeakerFrame->size();
    show(confwire::SpeakerMarker(QStringLiteral("main"), QStringLiteral("ben")), portrait(image.width(), image.height(), 200, QString()));
    int hue = 0;
    for (const auto& t : UserListVideo.Tiles) {
        if (t->name != QStringLiteral("dora"))
            show(confwire::TileMarker(t->name), portrait(128, 96, hue += 50, t->name));
    }
    show(confwire::TileMarker(QStringLiteral("dora")), QImage());
    form->mediaPart().DrawConferenceSoundLevel(90);
    form->shellSkinPart().RelayoutMainWindow(true);
    QCoreApplication::processEvents();
    const QImage shot = form->grab().toImage();
    const QString shots = qEnvironmentVariable("HALVENOR_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        shot.save(shots + QStringLiteral("/conference_panel.png"));

    // The panel stands at the top of the chat area and the chat view below it.
    const QRect panel(form->mediaPart().sbVideoConferenceSpeaker->mapTo(form, QPoint(0, 0)), form->mediaPart().sbVideoConferenceSpeaker->size());
    EXPECT_EQ(panel.top(), form->shellSkinPart().pChatWindow->mapTo(form, QPoint(0, 0)).y());
    EXPECT_EQ(panel.width(), form->shellSkinPart().pChatWindow->width());
    // The speaker's picture is on screen, with his name in the lower right corner.
    const QPoint speaker = form->mediaPart().imSpeakerFrame->mapTo(form, QPoint(image.width() / 2, image.height() / 2));
    EXPECT_EQ(shot.pixelColor(speaker), portrait(image.width(), image.height(), 200, QString()).pixelColor(image.width() / 2, image.height() / 2));
    // The tiles cover the user list's place, one per member, each showing its picture.
    EXPECT_EQ(form->mediaPart().sbVideoConferenceUL->geometry(), form->shellSkinPart().UserListView->geometry());
    EXPECT_EQ(UserListVideo.Count(), 6);
    for (const auto& t : UserListVideo.Tiles) {
        const QPoint inTile = t->picture->mapTo(form, QPoint(t->picture->width() / 2, 60));
        if (t->picture->visibleRegion().isEmpty())
            continue;  // scrolled out of view
        EXPECT_NE(shot.pixelColor(inTile), QColor(192, 192, 192)) << t->name.toStdString() << " shows a picture, not the user icon";
    }
    // The buttons carry the English texts.
    EXPECT_EQ(form->mediaPart().btVideoConferenceStartRecord->text(), form->languageTexts().GetLangString(QStringLiteral("MainWindow"), 111));
    EXPECT_FALSE(form->mediaPart().btVideoConferenceStartRecord->text().isEmpty());
    // The square buttons show their pictures, the leave button's picture 0 too.
    for (QToolButton* b : {form->mediaPart().btVideoConferenceDisconnect, form->mediaPart().btVideoConferenceConfigureDevices,
                           form->mediaPart().btVideoConferenceSendDesktop, form->mediaPart().btVideoConferenceFullScreen})
        EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
}

// Joining a conference lays the skinned window out at once: the speaker panel stands at the top
// of the chat area and the chat view fills the rest below it, and every piece of the window
// stands just where the next resize would put it; leaving lays it out again at once.
TEST_F(ConferenceLook, JoiningAndLeavingLayTheSkinnedWindowOutAtOnce)
{
    // Where each widget of the main window stands and whether it is shown.
    auto layout = [this] {
        std::map<const QWidget*, std::pair<QRect, bool>> placed;
        for (const QWidget* w : form->findChildren<QWidget*>())
            placed[w] = {QRect(w->mapTo(form, QPoint(0, 0)), w->size()), w->isVisibleTo(form)};
        return placed;
    };
    auto asAResizeLaysItOut = [&] {
        const auto now = layout();
        form->shellSkinPart().RelayoutMainWindow(true);
        QCoreApplication::processEvents();
        const auto resized = layout();
        QStringList moved;
        for (const auto& [w, place] : resized) {
            const auto before = now.find(w);
            if (before == now.end() || before->second != place)
                moved << QStringLiteral("%1 (%2)").arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()));
        }
        EXPECT_TRUE(moved.isEmpty()) << moved.join(QStringLiteral(", ")).toStdString();
    };

    join();
    ASSERT_EQ(form->chatLines().CurrentChatWindowName(), QStringLiteral("main"));
    const QWidget* panel = form->mediaPart().sbVideoConferenceSpeaker;
    const QWidget* area = form->shellSkinPart().pChatWindow;
    ASSERT_FALSE(panel->isHidden());
    ASSERT_GT(panel->height(), 0);
    ASSERT_NE(ChanVis.CurrentView(), nullptr);
    EXPECT_EQ(ChanVis.CurrentView()->geometry(), QRect(0, panel->height(), area->width(), area->height() - panel->height()));
    asAResizeLaysItOut();

    form->mediaPart().btVideoConferenceDisconnectClick();
    QCoreApplication::processEvents();
    const int R = panel->isHidden() ? 0 : panel->height();
    EXPECT_EQ(ChanVis.CurrentView()->geometry(), QRect(0, R, area->width(), area->height() - R));
    asAResizeLaysItOut();
}

TEST_F(ConferenceLook, FullScreenView)
{
    join();
    dispatch(99, ByteToBin(3) + PackStringW8(QStringLiteral("main")) + PackStringW8(QStringLiteral("ben")) + ByteToBin(1));
    fullScreen->showFullScreen();
    QCoreApplication::processEvents();
    ASSERT_NE(fullScreen->Image(), nullptr);
    const QSize size = fullScreen->Image()->size();
    // A 4:3 picture that fills the view one way, as the scaler makes it.
    QSize fitted(size.width(), size.width() * 3 / 4);
    if (fitted.height() > size.height())
        fitted = QSize(size.height() * 4 / 3, size.height());
    const QImage picture = portrait(fitted.width(), fitted.height(), 30, QString());
    // The view counts the pictures drawn into it on a clock of the test's.
    uint32_t now = 0;
    SetTickCountSource([&now] { return now; });
    show(confwire::SpeakerMarker(QStringLiteral("main"), QStringLiteral("ben")), picture);
    // F shows the rate: 31 pictures over 1.25 s make one measure of 30.
    QTest::keyClick(fullScreen, Qt::Key_F);
    for (int i = 0; i < 31; ++i) {
        now = 1000000 + uint32_t(i * 1250 / 30);
        fullScreen->CountFrame();
    }
    SetTickCountSource(nullptr);
    QCoreApplication::processEvents();
    const QImage shot = fullScreen->grab().toImage();
    const QString shots = qEnvironmentVariable("HALVENOR_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        shot.save(shots + QStringLiteral("/conference_fullscreen.png"));
    // The speaker's picture in the middle with black bars beside it.
    EXPECT_EQ(shot.pixelColor(size.width() / 2, 2), fitted.height() < size.height() ? QColor(Qt::black) : picture.pixelColor(picture.width() / 2, 2));
    EXPECT_EQ(shot.pixelColor(size.width() / 2, size.height() / 2), picture.pixelColor(picture.width() / 2, picture.height() / 2));
    EXPECT_FALSE(fullScreen->pFPS->isHidden());
    // The rate reads as dark text on a light panel over the picture.
    ASSERT_EQ(fullScreen->pFPS->text(), QStringLiteral("24.0 fps"));
    const QRect panel = fullScreen->pFPS->geometry();
    int light = 0, dark = 0;
    for (int y = panel.top() + 3; y < panel.bottom() - 2; ++y)
        for (int x = panel.left() + 3; x < panel.right() - 2; ++x) {
            const int v = qGray(shot.pixel(x, y));
            light += v > 200 ? 1 : 0;
            dark += v < 80 ? 1 : 0;
        }
    const int inside = (panel.width() - 5) * (panel.height() - 5);
    EXPECT_GT(light, inside / 2) << "the panel's ground";
    EXPECT_GT(dark, 20) << "the text";
}

// A skin switch repaints the tile area with the new skin's user-list background.
TEST_F(ConferenceLook, ASkinSwitchRepaintsTheTileAreaWithTheNewBackground)
{
    join();
    ASSERT_TRUE(form->mediaPart().ConferenceTileAreaShown());
    // A skin the user added: the shipped one with a green ground under the user list.
    QTemporaryDir programs;
    ASSERT_TRUE(programs.isValid());
    const QString from = testenv::programFolder() + QStringLiteral("Skins/Modern");
    const QString to = programs.path() + QStringLiteral("/Skins/Green");
    QDirIterator files(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString target = to + file.mid(from.size());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
        ASSERT_TRUE(QFile::copy(file, target)) << target.toStdString();
    }
    const QColor green(30, 140, 60);
    QImage ground(16, 16, QImage::Format_RGB32);
    ground.fill(green);
    ASSERT_TRUE(ground.save(to + QStringLiteral("/UserList/Background.png")));
    const QString shipped = form->foundationPart().ProgramFolder;
    form->foundationPart().ProgramFolder = programs.path() + QLatin1Char('/');
    form->shellSkinPart().ApplySkin(QStringLiteral("Green"));
    form->foundationPart().ProgramFolder = shipped;
    ASSERT_TRUE(form->shellSkinPart().AppliedSkinRoot.endsWith(QStringLiteral("/Skins/Green/")));
    QCoreApplication::processEvents();
    // The gap left of the first tile shows the area's ground.
    const QImage area = form->mediaPart().sbVideoConferenceUL->viewport()->grab().toImage();
    EXPECT_EQ(area.pixelColor(4, 4), green);
}

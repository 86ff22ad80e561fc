// What the features reach of the main form through client/parts, the only way they have: the form
// the program holds, its facts, its window shell and menus, and its dialogs.
#include "tests/mainform/StartupTestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QPixmap>

#include "client/admin/AdminPart.h"
#include "client/contacts/ContactsPart.h"
#include "client/extensions/ExtensionsPart.h"
#include "client/mainform/FoundationPart.h"
#include "client/mainform/ShellMenuPart.h"
#include "client/mainform/ShellWindowPart.h"
#include "client/mainform/TfAbout.h"
#include "client/messages/hvTrayPopupMessages.h"
#include "client/contacts/TfAddUserObject.h"
#include "client/shell/hvGraphics.h"
#include "tests/support/TestEnvironment.h"
#include "client/mainform/TfOptions.h"
#include "client/parts/FormFacts.h"
#include "client/parts/FormWindows.h"
#include "client/parts/MainForm.h"
#include "client/parts/MainMenus.h"
#include "client/parts/MainWindowShell.h"
#include "client/parts/MediaLines.h"
#include "client/parts/AccountPanels.h"
#include "client/parts/AdminTabs.h"
#include "client/parts/CompanionPrograms.h"
#include "client/parts/ServerLink.h"
#include "client/parts/UserListOptions.h"
#include "client/media/MediaPart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/shell/MainSettingsAccess.h"
#include "client/shell/EventSoundPlaying.h"
#include "client/shell/NetworkSettings.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/ShellSkinPart.h"
#include "client/shell/ShellSoundPart.h"
#include "client/shell/SoundPlayback.h"
#include "tests/support/MainFormParts.h"

namespace {

// Puts back the form the program held before the test.
struct HeldForm {
    TfChatClient* before = fChatClient;
    ~HeldForm() { fChatClient = before; }
};

TEST(FormParts, WithoutAMainFormTheFactsAreTheDefaults)
{
    const HeldForm held;
    fChatClient = nullptr;
    EXPECT_EQ(MainFormWindow(), nullptr);
    EXPECT_EQ(hvLinks::OfMainForm(), nullptr);
    EXPECT_EQ(CurrentDataFolder(), QString());
    EXPECT_EQ(CurrentScreenScale(), 1.0);
    EXPECT_EQ(ScaledPixels(17), 17);
}

TEST(FormParts, AccessorsFollowTheFormTheProgramHolds)
{
    const HeldForm held;
    MainFormFixture first;
    MainFormFixture second;
    for (TfChatClient* form : {first.form, second.form}) {
        fChatClient = form;
        EXPECT_EQ(MainFormWindow(), form);
        EXPECT_EQ(hvLinks::OfMainForm(), static_cast<hvLinks*>(form));
        // Each interface is the very part of that form, not of another one.
        EXPECT_EQ(&formFacts(), static_cast<hvFormFacts*>(&form->foundationPart()));
        EXPECT_EQ(&form->formFacts(), &formFacts());
        EXPECT_EQ(&mainWindowShell(), static_cast<hvMainWindowShell*>(&form->shellWindowPart()));
        EXPECT_EQ(&form->mainWindowShell(), &mainWindowShell());
        EXPECT_EQ(&mainMenus(), static_cast<hvMainMenus*>(&form->shellMenuPart()));
        EXPECT_EQ(&form->mainMenus(), &mainMenus());
    }
    EXPECT_NE(&first.form->formFacts(), &second.form->formFacts());
}

TEST(FormParts, FactsAreTheFoundationsOwn)
{
    const HeldForm held;
    MainFormFixture f;
    struct Case {
        QString folder;
        double scale;
        QString shownFolder;
        int scaled17;
    };
    // An empty folder stays empty; a slash is added once; a scale truncates toward zero.
    const Case cases[] = {
        {QString(), 1.0, QString(), 17},
        {QStringLiteral("/data/Halvenor"), 1.5, QStringLiteral("/data/Halvenor/"), 25},
        {QStringLiteral("/data/Halvenor/"), 1.25, QStringLiteral("/data/Halvenor/"), 21},
        {QStringLiteral("/d"), 2.0, QStringLiteral("/d/"), 34},
    };
    for (const Case& c : cases) {
        f.form->foundationPart().DataFolder = c.folder;
        f.form->foundationPart().ScreenScale = c.scale;
        EXPECT_EQ(CurrentDataFolder(), c.shownFolder) << c.folder.toStdString();
        EXPECT_EQ(CurrentScreenScale(), c.scale);
        EXPECT_EQ(ScaledPixels(17), c.scaled17) << c.scale;
        EXPECT_EQ(formFacts().DataFolder, c.folder);
    }
    // What a feature writes through the facts is what the main form reads.
    formFacts().OwnUserFlags = 0x21;
    EXPECT_EQ(f.form->foundationPart().OwnUserFlags, 0x21);
    mainWindowShell().ProgramChannelName = QStringLiteral("channel-1");
    EXPECT_EQ(f.form->shellWindowPart().ProgramChannelName, QStringLiteral("channel-1"));
}

TEST(FormParts, DialogsAreAskedForWithoutBeingBuilt)
{
    const HeldForm held;
    MainFormFixture f;
    EXPECT_EQ(MadeSettingsWindow(), nullptr);
    EXPECT_EQ(MadeAboutWindow(), nullptr);
    EXPECT_FALSE(AboutWindowShown());

    TfAbout about(hvLinks::OfMainForm());
    fAbout = &about;
    EXPECT_EQ(MadeAboutWindow(), &about);
    EXPECT_FALSE(AboutWindowShown()) << "built but hidden";
    about.show();
    EXPECT_TRUE(AboutWindowShown());
    about.hide();
    fAbout = nullptr;
    EXPECT_EQ(MadeAboutWindow(), nullptr);
}

TEST(FormParts, SettingsDialogIsTheProgramsOwn)
{
    const HeldForm held;
    MainFormFixture f;
    TfOptions options;
    fOptions = &options;
    EXPECT_EQ(MadeSettingsWindow(), static_cast<hvSettingsWindow*>(&options));
    EXPECT_EQ(SettingsWindow(), static_cast<hvSettingsWindow*>(&options));
    options.cbeServerNewAddressPort->setEditText(QStringLiteral("chat.example.org:7000"));
    EXPECT_EQ(MadeSettingsWindow()->ServerAddressText(), QStringLiteral("chat.example.org:7000"));
    fOptions = nullptr;
    EXPECT_EQ(MadeSettingsWindow(), nullptr);
}

}  // namespace

// The narrow accessors that windows use instead of the parts' headers reach the parts of the
// form the program holds: a slot of the form's links left unfilled, or filled with another form's
// part, shows here rather than as a crash in some window.
TEST(FormParts, NarrowAccessorsAreTheHeldFormsParts)
{
    const HeldForm held;
    MainFormFixture first;
    MainFormFixture second;
    for (TfChatClient* form : {first.form, second.form}) {
        fChatClient = form;
        struct Case {
            const char* name;
            const void* narrow;
            const void* part;
        };
        const Case cases[] = {
            {"serverLink", &serverLink(), static_cast<hvServerLink*>(&form->connectionPart())},
            {"userLists", &userLists(), static_cast<hvUserLists*>(&form->contactsPart())},
            {"accountPanels", &accountPanels(), static_cast<hvAccountPanels*>(&form->contactsPart())},
            {"adminTabs", &adminTabs(), static_cast<hvAdminTabs*>(&form->adminPart())},
            {"mediaLines", &mediaLines(), static_cast<hvMediaLines*>(&form->mediaPart())},
            {"companionPrograms", &companionPrograms(), static_cast<hvCompanionPrograms*>(&form->extensionsPart())},
            {"serverLink (member)", &form->serverLink(), static_cast<hvServerLink*>(&form->connectionPart())},
            {"main settings", &CurrentMainSettings(), &form->shellSettingsPart().MainSettings()},
            {"enforced settings", &CurrentEnforcedSettings(), &form->shellSettingsPart().Enforced()},
            {"external commands", CurrentExternalCommands(), &form->shellSettingsPart().ExternalCommands[0]},
            {"network settings", &CurrentNetworkSettings(), &form->shellSettingsPart().sNetworkSettings},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.narrow, c.part) << c.name;
    }
}

TEST(FormParts, ServerLinkAnswersWithTheConnectionsState)
{
    const HeldForm held;
    MainFormFixture f;
    ConnectionPart& connection = f.form->connectionPart();
    QList<int> sent;
    connection.PacketCapture = [&](int command, const QByteArray&) { sent.append(command); };
    struct Case {
        bool connected;
        QString address;
    };
    const Case cases[] = {
        {false, QString()},
        {true, QStringLiteral("chat.example.org")},
        {false, QStringLiteral("10.0.0.1")},
    };
    for (const Case& c : cases) {
        connection.Connected = c.connected;
        connection.ConnSettings.Server_address = c.address;
        connection.LocalTcpAddress = c.address.toLatin1();
        EXPECT_EQ(serverLink().IsConnected(), c.connected);
        EXPECT_EQ(serverLink().ServerAddressText(), c.address);
        EXPECT_EQ(serverLink().LocalTcpAddressBytes(), c.address.toLatin1());
    }
    connection.Connected = false;
    serverLink().SendPacket(17, QByteArray("x"));
    EXPECT_EQ(sent, QList<int>{17});
    connection.PacketCapture = nullptr;
}

TEST(FormParts, FastSearchBoxReachesTheSkinsLayout)
{
    const HeldForm held;
    MainFormFixture f;
    ShellSkinPart& skin = f.form->shellSkinPart();
    skin.SkinApplied = false;  // no layout to redo: only the flag changes
    for (bool shown : {true, false, true}) {
        mainWindowShell().UserListFastSearchShown(shown);
        EXPECT_EQ(skin.UserListFastSearch, shown);
    }
}

TEST(FormParts, WindowsSoundsGoThroughTheSoundPart)
{
    const HeldForm held;
    MainFormFixture f;
    QList<QPair<soundplayback::Request, QString>> requests;
    soundplayback::SetHook([&](soundplayback::Request request, const QString& path) { requests.append({request, path}); });
    struct Step {
        QString path;
        int requestsAfter;
        bool mp3PlayingAfter;
    };
    // In order: a WAV leaves the MP3 state alone, an MP3 sets it, an empty path stops and clears
    // it, a file of another kind is not played.
    const Step steps[] = {
        {QStringLiteral("/s/a.wav"), 1, false},
        {QStringLiteral("/s/b.MP3"), 2, true},
        {QString(), 3, false},
        {QStringLiteral("/s/c.txt"), 3, false},
    };
    for (const Step& s : steps) {
        PlayClientSoundFile(s.path);
        EXPECT_EQ(requests.size(), s.requestsAfter) << s.path.toStdString();
        EXPECT_EQ(ClientMp3Playing(), s.mp3PlayingAfter) << s.path.toStdString();
        EXPECT_EQ(f.form->shellSoundPart().Mp3Playing, s.mp3PlayingAfter);
    }
    soundplayback::SetHook(nullptr);
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].first, soundplayback::Request::Wav);
    EXPECT_EQ(requests[1].first, soundplayback::Request::Mp3);
    EXPECT_EQ(requests[1].second, QStringLiteral("/s/b.MP3"));
    EXPECT_EQ(requests[2].first, soundplayback::Request::Stop);
}

// The About box shows the program's logo picture from the packs, scaled to the box with its
// alpha channel; the user picker shows the user icons pack's picture of the user it finds.
TEST(FormParts, TheAboutLogoAndThePickersUserIconAreThePacksPictures)
{
    const HeldForm held;
    MainFormFixture f;
    f.form->foundationPart().ScreenScale = 1.0;
    MainGraphics.objectCount = 0;
    MainGraphics.LoadGraphicPacks(testenv::programFolder());
    {
        TfAbout about(hvLinks::OfMainForm());
        about.show();
        const QImage logo = MainGraphics.GetPng(QStringLiteral("Other"), QStringLiteral("Logo"));
        ASSERT_FALSE(logo.isNull());
        EXPECT_EQ(logo.size(), QSize(1280, 311));
        ASSERT_FALSE(about.imLogo->pixmap().isNull());
        EXPECT_EQ(about.imLogo->pixmap().size(), QSize(300, 72));
        EXPECT_TRUE(about.imLogo->pixmap().hasAlphaChannel());
        EXPECT_TRUE(about.imLogo->text().isEmpty());
    }
    for (double scale : {1.0, 1.5}) {
        f.form->foundationPart().ScreenScale = scale;
        TfAddUserObject picker(hvLinks::OfMainForm());
        picker.UpdateUserIcon();
        const int side = int(16 * scale);
        EXPECT_EQ(picker.UserIconName, QStringLiteral("User"));
        ASSERT_FALSE(picker.imUserIcon->pixmap().isNull()) << scale;
        EXPECT_EQ(picker.imUserIcon->pixmap().size(), QSize(side, side));
        EXPECT_TRUE(picker.imUserIcon->pixmap().toImage()
                    == QPixmap::fromImage(MainGraphics.GetPng(QStringLiteral("UserIcons"), QStringLiteral("User"))
                                              .scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
                           .toImage());
    }
}

// The About box's logo follows the held form's screen scale; a scale that is not above zero (not
// yet measured) counts as 1.
TEST(FormParts, AboutLogoFollowsTheFormsScreenScale)
{
    const HeldForm held;
    MainFormFixture f;
    struct Case {
        double scale;
        int logoWidth;
    };
    const Case cases[] = {{-1.0, 300}, {0.0, 300}, {0.5, 308}, {1.0, 300}, {2.0, 284}};
    for (const Case& c : cases) {
        f.form->foundationPart().ScreenScale = c.scale;
        TfAbout about(hvLinks::OfMainForm());
        about.show();
        EXPECT_EQ(about.imLogo->width(), c.logoWidth) << c.scale;
        about.hide();
    }
}

// The tray pop-ups are the program's, the form that binds them is not: a form that is gone leaves
// them unbound, so events of the next form cannot reach its freed parts before it binds them.
TEST(FormParts, AFormThatIsGoneLeavesTheTrayPopUpsUnbound)
{
    const HeldForm held;
    {
        MainFormFixture gone;
        gone.form->shellWindowPart().StartMainFormTimers();
        ASSERT_TRUE(TrayPopupMessages.Env.PopupsAllowed);
        ASSERT_TRUE(TrayPopupMessages.Env.StartTickTimer);
    }
    EXPECT_FALSE(TrayPopupMessages.Env.PopupsAllowed);
    EXPECT_FALSE(TrayPopupMessages.Env.StartTickTimer);
    EXPECT_FALSE(TrayPopupMessages.Env.ScreenScale);
    // A form that did not bind them leaves another form's binding alone.
    MainFormFixture bound;
    bound.form->shellWindowPart().StartMainFormTimers();
    { MainFormFixture other; }
    EXPECT_TRUE(TrayPopupMessages.Env.PopupsAllowed);
}

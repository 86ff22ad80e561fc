// The main window's commands: the administrator rights word and what it shows, the board and
// activation-request buttons, the main menu with the skins submenu, the received-files folder,
// the help file, the panel-button clicks, and the keyboard shortcuts with what they consume.
#include "client/accounts/hvAccounts.h"
#include "client/chat/files/VclTime.h"
#include "client/chat/TfChannels.h"
#include "client/contacts/TfIgnore.h"
#include "client/contacts/TfUserGroupsConfigure.h"
#include "client/contacts/TfUsersStat.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/mainform/TfChatClient.h"
#include "client/mainform/hvApplication.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/shell/DesktopOpen.h"
#include "client/shell/ShellCommands.h"
#include "client/shell/SkinImage.h"
#include "client/shell/SkinSurface.h"
#include "client/shell/SoundPlayback.h"
#include "client/mainform/TfOptions.h"
#include "client/shell/hvGraphics.h"
#include "platform/TickCount.h"
#include "tests/support/TestEnvironment.h"

#include <QSystemTrayIcon>
#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>
#include "client/chat/ChatPart.h"
#include "client/mainform/FoundationPart.h"
#include "client/language/LanguagePart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/SessionPart.h"
#include "client/mainform/ShellMenuPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/ShellSkinPart.h"
#include "client/shell/ShellTrayPart.h"
#include "client/mainform/ShellWindowPart.h"

namespace {

// ---- Tables without a window ----

struct RightsCase {
    // The rights word as a bit set. The rows of the table try it one bit at a time, then with a
    // mask of leftover bits.
    quint16 rights;
    // Takes part in the decision for bit 0x0200, which has one row on either side of the version
    // that brings the server logs.
    int serverVersion;
    sAdminRightsView expected;
};

// Builds an expected view from pointers to its bool members, so a table row names just the flags
// it wants on. An empty list gives the default-constructed view, which the rows for unused bits
// take to mean that nothing is shown.
sAdminRightsView view(std::initializer_list<bool sAdminRightsView::*> on)
{
    sAdminRightsView v;
    for (auto m : on)
        v.*m = true;
    return v;
}

TEST(AdminRights, RightsWordToShownCommands)
{
    using V = sAdminRightsView;
    // Each row that opens anything also has adminPanel on, since the commands live under that
    // item. Bit 0x0200 opens the panel at version 503 too, but the logs need 504. The bits with a
    // command add up to 0x073B; the last row, 0xF8C4, is exactly the other bits of the 16, so
    // together the rows touch the whole word.
    const RightsCase cases[] = {
        {0x0000, 600, view({})},
        {0x0001, 600, view({&V::adminPanel, &V::accounts})},
        {0x0002, 600, view({&V::adminPanel, &V::adminsList})},
        {0x0008, 600, view({&V::adminPanel, &V::restrictions, &V::forum})},
        {0x0010, 600, view({&V::adminPanel, &V::restrictions, &V::renameChannel, &V::channelOptions})},
        {0x0020, 600, view({&V::adminPanel, &V::restrictions, &V::channelOptions})},
        {0x0100, 600, view({&V::adminPanel, &V::activation})},
        {0x0200, 503, view({&V::adminPanel})},
        {0x0200, 504, view({&V::adminPanel, &V::serverLogs})},
        {0x0400, 600, view({&V::adminPanel, &V::force})},
        // Bits no entry point uses open nothing.
        {0x0004, 600, view({})},
        {0x0040, 600, view({})},
        {0x0080, 600, view({})},
        {0x0800, 600, view({})},
        {0xF8C4, 600, view({})},
    };
    // The rights are printed in hex to match the table. std::hex stays in force on a stream, so
    // std::dec has to come before the version or 503 would print as 1f7.
    for (const RightsCase& c : cases)
        EXPECT_EQ(AdminRightsView(c.rights, c.serverVersion), c.expected) << std::hex << c.rights << " v" << std::dec << c.serverVersion;
}

struct KeyCase {
    // Printed with a failure, since the key and modifier numbers alone would not tell which row
    // broke.
    const char* name;
    int key;
    Qt::KeyboardModifiers mods;
    sShortCutContext context;
    // The expected return value of ResolveMainShortCut. It is separate from the actions: a key can
    // be consumed and still do nothing, as Ctrl+5 does with four tabs, and then the focused
    // control must not see it either.
    bool consumed;
    // Compared as a whole list, so the order of the actions counts as well as their number.
    QList<sShortCutAction> actions;
};

// A context with the given tabs and all other fields at their defaults: no button enabled, the
// main window not in front, no speak key. A current of -1 means that no window is selected, and
// the window name then stays empty.
sShortCutContext tabs(int count, int current, const char* window = "#chat")
{
    sShortCutContext c;
    c.tabCount = count;
    c.currentTab = current;
    // The name matters to Ctrl+W: the default "#chat" can be closed, while a row that passes
    // ";sys" expects the key to be consumed without closing anything.
    c.currentWindow = current >= 0 ? QString::fromLatin1(window) : QString();
    return c;
}

// Takes the context by value, so the flag is set on a copy and the call can sit inside a table
// row.
sShortCutContext with(sShortCutContext c, bool sShortCutContext::*flag)
{
    c.*flag = true;
    return c;
}

TEST(MainShortCuts, KeyTable)
{
    using A = sShortCutAction;
    const auto ctrl = Qt::ControlModifier;
    const auto shift = Qt::ShiftModifier;
    const auto alt = Qt::AltModifier;
    const auto none = Qt::NoModifier;
    sShortCutContext speak = tabs(2, 0);
    // 0x20 is the virtual-key code of the space bar, the key the speak rows press.
    speak.speakKey = 0x20;
    speak.speakReady = true;
    // A copy that differs in readiness alone, so the row that expects the key to pass through can
    // be explained by nothing else.
    sShortCutContext speakNotReady = speak;
    speakNotReady.speakReady = false;
    // Tab 1 of 3 with the ordinary name "#chat": when Ctrl+W refuses to close it, the reason is
    // the forced flag and not the name.
    sShortCutContext forced = tabs(3, 1);
    forced.currentForced = true;
    // Tabs count from 0 and the digits from 1, with 0 as the tenth: Ctrl+4 selects tab 3, Ctrl+0
    // selects tab 9. Moving on from tab 2 of 3 wraps to 0, and moving back from 0 wraps to 2. Qt
    // reports Shift+Tab as Key_Backtab, hence that key in the backward rows. Ctrl+Alt+2 runs
    // through both the Ctrl and the Alt rules and yields two actions, the tab first and the state
    // second.
    const KeyCase cases[] = {
        {"Ctrl+Tab moves on", Qt::Key_Tab, ctrl, tabs(3, 0), true, {A{A::SwitchTab, 1}}},
        {"Ctrl+Tab wraps to the first", Qt::Key_Tab, ctrl, tabs(3, 2), true, {A{A::SwitchTab, 0}}},
        {"Ctrl+Tab with one tab keeps it", Qt::Key_Tab, ctrl, tabs(1, 0), true, {A{A::SwitchTab, 0}}},
        {"Ctrl+Tab without tabs is consumed", Qt::Key_Tab, ctrl, tabs(0, -1), true, {}},
        {"Ctrl+Shift+Tab moves back", Qt::Key_Backtab, ctrl | shift, tabs(3, 2), true, {A{A::SwitchTab, 1}}},
        {"Ctrl+Shift+Tab wraps to the last", Qt::Key_Backtab, ctrl | shift, tabs(3, 0), true, {A{A::SwitchTab, 2}}},
        {"Ctrl+Shift+Tab without a current window", Qt::Key_Backtab, ctrl | shift, tabs(4, -1), true, {A{A::SwitchTab, 3}}},
        {"Ctrl+W closes the current window", Qt::Key_W, ctrl, tabs(2, 1), true, {A{A::CloseChatWindow}}},
        {"Ctrl+W on the system window", Qt::Key_W, ctrl, tabs(2, 0, ";sys"), true, {}},
        {"Ctrl+W on a forced channel", Qt::Key_W, ctrl, forced, true, {}},
        {"Ctrl+1 first tab", Qt::Key_1, ctrl, tabs(4, 2), true, {A{A::SwitchTab, 0}}},
        {"Ctrl+4 with four tabs", Qt::Key_4, ctrl, tabs(4, 0), true, {A{A::SwitchTab, 3}}},
        {"Ctrl+5 with four tabs is consumed", Qt::Key_5, ctrl, tabs(4, 0), true, {}},
        {"Ctrl+0 with ten tabs", Qt::Key_0, ctrl, tabs(10, 0), true, {A{A::SwitchTab, 9}}},
        {"Ctrl+0 with nine tabs", Qt::Key_0, ctrl, tabs(9, 0), true, {}},
        {"Ctrl+L with button 0 enabled", Qt::Key_L, ctrl, with(tabs(1, 0), &sShortCutContext::button0Enabled), true, {A{A::PanelButton, 0}}},
        {"Ctrl+L with button 0 disabled", Qt::Key_L, ctrl, tabs(1, 0), true, {}},
        {"Ctrl+M with button 1 enabled", Qt::Key_M, ctrl, with(tabs(1, 0), &sShortCutContext::button1Enabled), true, {A{A::PanelButton, 1}}},
        {"Ctrl+P with button 5 enabled", Qt::Key_P, ctrl, with(tabs(1, 0), &sShortCutContext::button5Enabled), true, {A{A::PanelButton, 5}}},
        {"Ctrl+P with button 5 disabled", Qt::Key_P, ctrl, tabs(1, 0), true, {}},
        {"Ctrl+F in front", Qt::Key_F, ctrl, with(tabs(1, 0), &sShortCutContext::mainForeground), true, {A{A::Find}}},
        {"Ctrl+F behind another window is not consumed", Qt::Key_F, ctrl, tabs(1, 0), false, {}},
        {"Ctrl+Q is not a shortcut", Qt::Key_Q, ctrl, tabs(1, 0), false, {}},
        {"Alt+1 first state", Qt::Key_1, alt, tabs(0, -1), true, {A{A::SelectState, 0}}},
        {"Alt+9 ninth state", Qt::Key_9, alt, tabs(0, -1), true, {A{A::SelectState, 8}}},
        {"Alt+0 tenth state", Qt::Key_0, alt, tabs(0, -1), true, {A{A::SelectState, 9}}},
        {"Ctrl+Alt+2 matches both blocks", Qt::Key_2, ctrl | alt, tabs(3, 0), true, {A{A::SwitchTab, 1}, A{A::SelectState, 1}}},
        {"Shift+Esc clears", Qt::Key_Escape, shift, tabs(1, 0), true, {A{A::ClearChatWindow}}},
        {"Shift+Esc behind another window clears too", Qt::Key_Escape, shift | ctrl, tabs(1, 0), true, {A{A::ClearChatWindow}}},
        {"Esc in front closes the window", Qt::Key_Escape, none, with(tabs(1, 0), &sShortCutContext::mainForeground), true, {A{A::CloseMainWindow}}},
        {"Ctrl+Esc in front closes the window", Qt::Key_Escape, ctrl, with(tabs(1, 0), &sShortCutContext::mainForeground), true, {A{A::CloseMainWindow}}},
        {"Esc behind another window", Qt::Key_Escape, none, tabs(1, 0), false, {}},
        {"plain letter", Qt::Key_A, none, with(tabs(1, 0), &sShortCutContext::mainForeground), false, {}},
        {"speak key presses the button", Qt::Key_Space, none, speak, true, {A{A::Speak}}},
        {"speak key while the button is not ready", Qt::Key_Space, none, speakNotReady, false, {}},
        {"speak key goes on to Ctrl", Qt::Key_Space, ctrl, speak, true, {A{A::Speak}}},
    };
    // The checks inside do not stop the loop, so one run reports all the rows that fail.
    for (const KeyCase& c : cases) {
        // A new list for every row: the function fills it through a reference, and actions left
        // from an earlier row would spoil the comparison.
        QList<sShortCutAction> actions;
        EXPECT_EQ(ResolveMainShortCut(c.key, c.mods, c.context, actions), c.consumed) << c.name;
        EXPECT_EQ(actions, c.actions) << c.name;
    }
}

TEST(MainShortCuts, SpeakKeyOfZeroIsNoKey)
{
    sShortCutContext c = tabs(1, 0);
    // The button is ready, so the missing key is the one thing left that can refuse the press.
    c.speakReady = true;
    c.speakKey = 0;
    QList<sShortCutAction> actions;
    // A key without a virtual-key code must not match the empty setting.
    EXPECT_FALSE(ResolveMainShortCut(Qt::Key_Menu, Qt::NoModifier, c, actions));
    // A refused key must leave the list untouched as well as return false.
    EXPECT_TRUE(actions.isEmpty());
    // The codes are the Windows virtual keys: F1 is 0x70, and letters and digits equal their ASCII
    // codes, so A is 0x41 and 7 is 0x37. A key without a code gives 0, the same number as an unset
    // speak key, which is why the resolver cannot simply compare the two.
    EXPECT_EQ(VirtualKeyOf(Qt::Key_F1), 0x70);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_A), 0x41);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_7), 0x37);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Menu), 0);
}

TEST(MainCommandFiles, HelpFileFollowsTheLanguage)
{
    // The language name is compared without regard to case. English and an empty name both get the
    // file without a language suffix.
    EXPECT_EQ(HelpFileName(QStringLiteral("Russian")), QStringLiteral("halvenor_client_ru.html"));
    EXPECT_EQ(HelpFileName(QStringLiteral("RUSSIAN")), QStringLiteral("halvenor_client_ru.html"));
    EXPECT_EQ(HelpFileName(QStringLiteral("English")), QStringLiteral("halvenor_client.html"));
    EXPECT_EQ(HelpFileName(QString()), QStringLiteral("halvenor_client.html"));
}

TEST(MainCommandFiles, PictureExtensions)
{
    // The check looks at the last extension, ignoring case: "a.JPEG" passes, "a.jpg.exe" does not,
    // and neither does a name with no extension at all.
    const struct {
        const char* file;
        bool sent;
    } cases[] = {{"a.jpg", true}, {"a.JPEG", true}, {"a.bmp", true}, {"a.Png", true}, {"a.gif", false}, {"a", false}, {"a.jpg.exe", false}};
    for (const auto& c : cases)
        EXPECT_EQ(ShellSkinPart::IsSendablePictureName(QString::fromLatin1(c.file)), c.sent) << c.file;
}

// ---- The main form ----

class MainCommands : public ::testing::Test {
protected:
    // Builds a main form that runs without sound, browser or dialogs. The hooks go in before the
    // form is made, so whatever its construction calls is caught too, and the panel buttons are
    // created last, when settings and language are in place.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Application.ResetForTest();
        // Starts well above 0, so that a time of 0 kept somewhere as "not yet" lies far in the
        // past.
        now = 100000;
        // The lambda reads the member on each call, so a test moves time on by adding to now. It
        // holds this, and so do the hooks below; TearDown has to take them all out before the
        // fixture goes.
        SetTickCountSource([this] { return now; });
        soundplayback::SetHook([this](soundplayback::Request, const QString& path) { played.append(path); });
        desktopopen::SetHook([this](const QString& target) { opened.append(target); });
        // Records the text and answers OK at once. A real message box would wait for a click and
        // hang the run.
        SetMessageBoxHook([this](const sShownMessageBox& box) {
            messages.append(box.text);
            return mbResultOK;
        });
        // The rights live in globals that outlast a form, so they are set here as well as cleared
        // in TearDown.
        Accounts.Rights = 0;
        Accounts.ChannelRights.reset();
        Accounts.StateSounds = true;
        // The server's limits as a session has them once the options arrived: every action
        // allowed at its default pace.
        sServerOptions = ServerOptionsRecord();
        // Works on the freshly reset record; a limit left over from another test could otherwise
        // decide whether a click is allowed.
        ValidateServerOptions(sServerOptions);
        form = new TfChatClient();
        // The global pointer through which other code reaches the main form; it has to follow the
        // form made here.
        fChatClient = form;
        form->foundationPart().ProgramFolder = testenv::programFolder();
        // Ends in a slash because file and folder names are appended to it directly, as with
        // "Config" on the next line.
        form->foundationPart().DataFolder = dir.path() + QLatin1Char('/');
        QDir().mkpath(form->foundationPart().DataFolder + QStringLiteral("Config"));
        form->foundationPart().InstalledFonts = {QStringLiteral("DejaVu Sans")};
        // The skins submenu test expects a check mark on this name.
        form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::CurrentSkin, QStringLiteral("Modern"));
        // Resolved in a fixed order, with the activation request sound last. Keep the order when
        // adding a sound, since the list holds bare paths without names.
        for (const char* s : {"message.wav", "chatret.wav", "chat.wav", "chat_priv.wav", "userjoin.wav", "userleav.wav",
                              "change.wav", "chanjoin.wav", "files.wav", "ringin.wav", "act_request.wav"})
            form->foundationPart().EventSoundPaths.append(form->foundationPart().ResolveSoundPath(QLatin1String(s)));
        // Set before the language is loaded, because LoadLanguage takes no argument and has to
        // find its choice in the settings.
        form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Language, QStringLiteral("English"));
        form->languagePart().ListLanguages();
        ASSERT_TRUE(form->languagePart().LoadLanguage());
        form->shellSkinPart().CreatePanelButtons();
    }
    // Undoes SetUp in an order that matters: first the hooks that point into this fixture, then
    // the form, then the globals the next test would inherit. Globals that a single test changes,
    // such as the board cache or the account index, are put back by that test.
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        desktopopen::SetHook(nullptr);
        soundplayback::SetHook(nullptr);
        SetTickCountSource(nullptr);
        // Cleared for every test although just the shortcut test sets it, so a failed assertion
        // there cannot leave its answer behind.
        testseams::SetForegroundSeam(nullptr);
        delete form;
        fChatClient = nullptr;
        Accounts.Rights = 0;
        Accounts.ChannelRights.reset();
        sServerOptions = ServerOptionsRecord();
        Application.ResetForTest();
    }
    // The picture of panel button n, read from the global graphics table. It is null for number
    // 10, so code that walks the numbers must check it.
    SkinImage* button(int n) { return MainGraphics.buttons[n].image; }
    // The object names in menu order. Hidden items are listed too, so a name in the result does
    // not mean that the user sees the item.
    QStringList itemNames(QMenu* menu)
    {
        QStringList names;
        for (QAction* a : menu->actions())
            names.append(a->objectName());
        return names;
    }
    QTemporaryDir dir;
    // The tick count handed to the program, in milliseconds. Nothing moves it but the tests
    // themselves.
    uint32_t now = 0;
    TfChatClient* form = nullptr;
    // The full paths of the sounds asked for, in order; tests compare the end of a path, since the
    // folder depends on where it was resolved.
    QStringList played;
    QStringList opened;
    QStringList messages;
};

TEST_F(MainCommands, RightsWordShowsTheAdministrationItems)
{
    // The pointers are used right below, so a missing item has to end the test here and not crash
    // it.
    ASSERT_NE(form->shellMenuPart().nAdminPanel, nullptr);
    ASSERT_NE(form->shellMenuPart().N32_2, nullptr);
    // The channel administration item is the chat view menu's own.
    EXPECT_EQ(form->shellMenuPart().N32_2, form->chatPart().ChatMenuItem(ChatPart::ChatMenu::View, QStringLiteral("N32_2")));
    // Hidden until the rights arrive.
    EXPECT_FALSE(form->shellMenuPart().nAdminPanel->isVisible());
    EXPECT_FALSE(form->shellMenuPart().N32_2->isVisible());

    // The version has to be known before the rights are applied, because the view is worked out
    // from both.
    form->connectionPart().NoteServerVersion(600);
    // 0x0020 stands for restrictions and channelOptions in the table above. The second is what
    // separates it from 0x0010, which would also allow renaming.
    form->shellMenuPart().ApplyAdminRights(0x0020, {QStringLiteral("#one"), QStringLiteral("#two")});
    EXPECT_TRUE(form->shellMenuPart().nAdminPanel->isVisible());
    EXPECT_TRUE(form->shellMenuPart().N32_2->isVisible());
    EXPECT_TRUE(form->shellMenuPart().AdminRightsShown.restrictions);
    EXPECT_TRUE(form->shellMenuPart().AdminRightsShown.channelOptions);
    EXPECT_FALSE(form->shellMenuPart().AdminRightsShown.renameChannel);
    EXPECT_EQ(Accounts.Rights, 0x0020);
    // ChannelRights is an optional list, so it must hold a value before it can be read.
    ASSERT_TRUE(Accounts.ChannelRights);
    EXPECT_EQ(*Accounts.ChannelRights, (QStringList{QStringLiteral("#one"), QStringLiteral("#two")}));

    // One below the version that offers the logs: the panel opens for 0x0200, yet serverLogs stays
    // off.
    form->connectionPart().NoteServerVersion(503);
    form->shellMenuPart().ApplyAdminRights(0x0200, {});
    EXPECT_TRUE(form->shellMenuPart().nAdminPanel->isVisible());
    // The channel administration item shown by the first call must go away again; applying rights
    // replaces the earlier view and does not add to it.
    EXPECT_FALSE(form->shellMenuPart().N32_2->isVisible());
    EXPECT_FALSE(form->shellMenuPart().AdminRightsShown.serverLogs);
    // An empty channel list is still a list: the optional keeps a value, which tells "rights
    // arrived, no channels" from the reset state in SetUp.
    ASSERT_TRUE(Accounts.ChannelRights);
    EXPECT_TRUE(Accounts.ChannelRights->isEmpty());

    // The rights of a new login start empty again.
    form->shellMenuPart().ApplyAdminRights(0, {});
    EXPECT_FALSE(form->shellMenuPart().nAdminPanel->isVisible());
    EXPECT_EQ(Accounts.Rights, 0);
}

TEST_F(MainCommands, RightsHideTheActivationRequestsButton)
{
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::SoundActivationRequest, true);
    form->shellMenuPart().ShowActivationRequestsButton(1);
    ASSERT_FALSE(button(18)->isHidden());
    // 0x0100 is the very right that opens the activation command, and the button is hidden all the
    // same. New rights clear the old notice, and the button waits for the next one.
    form->shellMenuPart().ApplyAdminRights(0x0100, {});
    EXPECT_TRUE(button(18)->isHidden());
}

TEST_F(MainCommands, ActivationRequestsShowTheButtonAndSoundOnce)
{
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::SoundActivationRequest, true);
    ASSERT_TRUE(button(18)->isHidden());
    form->shellMenuPart().ShowActivationRequestsButton(1);
    EXPECT_FALSE(button(18)->isHidden());
    // The size is asserted before the first element is read.
    ASSERT_EQ(played.size(), 1);
    EXPECT_TRUE(played[0].endsWith(QStringLiteral("act_request.wav")));
    // Long after, so no sound throttle can be what keeps the second notice quiet.
    now += 60000;
    form->shellMenuPart().ShowActivationRequestsButton(1);
    EXPECT_FALSE(button(18)->isHidden());
    EXPECT_EQ(played.size(), 1);
    // A count of 0 takes the button away.
    form->shellMenuPart().ShowActivationRequestsButton(0);
    EXPECT_TRUE(button(18)->isHidden());
    // With the setting off the button shows without a sound.
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::SoundActivationRequest, false);
    now += 60000;
    // The 0 above hid the button, so this is a new appearance and not a repeat. That leaves the
    // setting as the one reason for silence.
    form->shellMenuPart().ShowActivationRequestsButton(1);
    EXPECT_FALSE(button(18)->isHidden());
    EXPECT_EQ(played.size(), 1);
}

TEST_F(MainCommands, BulletinBoardButtonFollowsNewPosts)
{
    ASSERT_FALSE(button(8)->isHidden());
    ASSERT_TRUE(button(9)->isHidden());
    // Any time above the last-seen time of 0 counts as a new post, and the two buttons change
    // places.
    form->shellMenuPart().UpdateBulletinBoardButton(1700000000);
    EXPECT_TRUE(form->shellMenuPart().BoardNewPosts);
    EXPECT_TRUE(button(8)->isHidden());
    EXPECT_FALSE(button(9)->isHidden());
    // The same answer again changes nothing, even if someone hid the button meanwhile.
    button(9)->hide();
    // The time is newer, but the state was "new posts" already. The method acts when the answer
    // changes and leaves the buttons alone otherwise, so the hidden button stays hidden.
    form->shellMenuPart().UpdateBulletinBoardButton(1700000001);
    EXPECT_TRUE(button(9)->isHidden());
    // Put back by hand, because the update just proved that it will not do so.
    button(9)->show();
    // A newest post no later than the last visit shows button 8 (last seen is 0 here).
    form->shellMenuPart().UpdateBulletinBoardButton(0);
    EXPECT_FALSE(form->shellMenuPart().BoardNewPosts);
    EXPECT_FALSE(button(8)->isHidden());
    EXPECT_TRUE(button(9)->isHidden());
}

// The last-seen time is the board-wide post time of the visit record, a date-time whose
// fraction (the time of day) counts; the board-wide comment time has no say.
TEST_F(MainCommands, BulletinBoardButtonComparesWithTheVisitRecord)
{
    // The post time is a little-endian double at offset 0 and the comment time another at offset
    // 8; the last four bytes stay zero.
    QByteArray record(20, '\0');
    // A quarter of a day, so 06:00 on day 45000; the comment time below is noon of the same day.
    qToLittleEndian<double>(45000.25, record.data());
    qToLittleEndian<double>(45000.5, record.data() + 8);
    Accounts.BoardCache = record;
    // The calls in this test give new, old, new, old, new in turn. As an unchanged answer does
    // nothing, each call has to flip the state and none can pass on a leftover from the one
    // before.
    form->shellMenuPart().UpdateBulletinBoardButton(45000.75);
    EXPECT_TRUE(form->shellMenuPart().BoardNewPosts);
    EXPECT_FALSE(button(9)->isHidden());
    form->shellMenuPart().UpdateBulletinBoardButton(45000.25);  // equal: nothing new
    EXPECT_FALSE(form->shellMenuPart().BoardNewPosts);
    EXPECT_FALSE(button(8)->isHidden());
    form->shellMenuPart().UpdateBulletinBoardButton(45000.4);  // later than the post time, not than the comment time
    EXPECT_TRUE(form->shellMenuPart().BoardNewPosts);
    form->shellMenuPart().UpdateBulletinBoardButton(45000.2);
    EXPECT_FALSE(form->shellMenuPart().BoardNewPosts);
    Accounts.BoardCache = record.left(7);  // too short for the post time: it reads as 0
    // With the last-seen time read as 0, even 0.1 is later.
    form->shellMenuPart().UpdateBulletinBoardButton(0.1);
    EXPECT_TRUE(form->shellMenuPart().BoardNewPosts);
    // The cache is a global that TearDown does not touch.
    Accounts.BoardCache.clear();
}

// Offline the Topic and State panels do nothing (a state chosen then would reach no server), the
// Name panel works while a saved account is current (its menu logs in); the session's start
// turns all three on. The detached list's window takes the main window's caption each time.
TEST_F(MainCommands, TheSessionTurnsTheTopicNameAndStatePanelsOnAndOff)
{
    fUsersStat = new TfUsersStat();
    // -1 means no current saved account, 0 is the first one. The name panel is the one whose
    // offline state differs between the two.
    for (int current : {-1, 0}) {
        SCOPED_TRACE(current);
        Accounts.CurrentIndex = current;
        // Ending the session first brings the offline state about in both passes; in the second
        // the session of the first pass is still on.
        form->sessionPart().EndSession();
        EXPECT_FALSE(MainGraphics.topicPanel.enabled);
        EXPECT_FALSE(MainGraphics.statePanel.enabled);
        EXPECT_EQ(MainGraphics.namePanel.enabled, current >= 0);
        EXPECT_EQ(fUsersStat->windowTitle(), form->windowTitle());
        form->sessionPart().BeginSession();
        EXPECT_TRUE(MainGraphics.topicPanel.enabled);
        EXPECT_TRUE(MainGraphics.statePanel.enabled);
        EXPECT_TRUE(MainGraphics.namePanel.enabled);
        EXPECT_EQ(fUsersStat->windowTitle(), form->windowTitle());
        // Both windows could agree on an empty caption, so the caption is also checked for its
        // separator.
        EXPECT_TRUE(form->windowTitle().contains(QStringLiteral(" - "))) << form->windowTitle().toStdString();
    }
    // Back to no current account, since this global outlives the form.
    Accounts.CurrentIndex = -1;
    delete fUsersStat.Made();
}

// Who enables the panel buttons: the session's start and end, the server's board flag and its
// restriction of channel invitations.
TEST_F(MainCommands, SessionAndServerFlagsEnableTheButtons)
{
    // Asks through the lookup function, while the loop below reads the enabled field of the table
    // directly; this way both are covered.
    auto enabled = [](int n) { return MainGraphics.IsButtonEnabled(n); };
    form->sessionPart().EndSession();
    for (int n : {0, 1, 2, 5, 6, 8, 9, 19})  // 10 has no picture to disable
        EXPECT_FALSE(MainGraphics.buttons[n].enabled) << n;
    EXPECT_FALSE(enabled(0));
    EXPECT_TRUE(enabled(3));  // the settings stay at hand offline
    // Set before the session starts, because BeginSession decides on button 2 by this flag.
    form->sessionPart().ChannelsRestricted = true;
    form->sessionPart().BeginSession();
    EXPECT_TRUE(enabled(0));
    // The envelope starts a personal message.
    EXPECT_TRUE(enabled(1));
    EXPECT_FALSE(enabled(2));
    // Code 94 lifts the restriction and button 2 follows.
    QByteArray forced;
    // A packet of four bytes: the code 94 followed by three zeros.
    forced.append(char(94)).append(char(0)).append(char(0)).append(char(0));
    hvDataGet data;
    data.SetData(forced);
    // The packet is dispatched as on a live connection, and the flag is cleared right after, so
    // the rest of the test and the form's end do not see a connection that is not there.
    form->connectionPart().Connected = true;
    form->sessionPart().DispatchServerPacket(data);
    form->connectionPart().Connected = false;
    EXPECT_FALSE(form->sessionPart().ChannelsRestricted);
    EXPECT_TRUE(enabled(2));
    // The options block's first byte holds the flags; 0x04 offers the bulletin board.
    QByteArray options(64, char(0));
    // Bit 0x04 alone, with the rest of the block zero, so the board buttons can owe their state to
    // nothing else. Clearing it below must disable them again.
    options[0] = char(0x04);
    form->sessionPart().ApplyServerFlags(options);
    EXPECT_TRUE(enabled(8));
    EXPECT_TRUE(enabled(9));
    options[0] = char(0);
    form->sessionPart().ApplyServerFlags(options);
    EXPECT_FALSE(enabled(8));
    EXPECT_FALSE(enabled(9));
}

// While the server forbids leaving the client, the exit button and the tray's exit item are
// hidden, also after a skin switch.
TEST_F(MainCommands, ExitItemsFollowTheServerAndSurviveASkinSwitch)
{
    // The tray's exit item does not exist before the tray icons are created.
    form->foundationPart().CreateTrayIcons();
    ASSERT_NE(form->shellTrayPart().Close1, nullptr);
    // The flag is what outlasts a skin switch; the call below applies the state to the items that
    // exist now. Setting one without the other would show up after the switch.
    form->shellSettingsPart().ExitHidden = true;
    form->shellWindowPart().SetExitItemsVisible(false);
    EXPECT_TRUE(button(4)->isHidden());
    EXPECT_FALSE(form->shellTrayPart().Close1->isVisible());
    form->shellSkinPart().ApplySkin(QStringLiteral(";std"));
    // Without this check a skin that failed to load would leave the button hidden and the test
    // would pass for the wrong reason.
    ASSERT_TRUE(form->shellSkinPart().SkinApplied);
    EXPECT_TRUE(button(4)->isHidden());
    form->shellSettingsPart().ExitHidden = false;
    form->shellWindowPart().SetExitItemsVisible(true);
    EXPECT_FALSE(button(4)->isHidden());
    EXPECT_TRUE(form->shellTrayPart().Close1->isVisible());
}

TEST_F(MainCommands, MainMenuItemsInOrder)
{
    QMenu* menu = form->shellMenuPart().BuildMainMenu();
    // The names include separators and submenus. The order is part of the check, so a new item has
    // to be entered here at its place.
    EXPECT_EQ(itemNames(menu), (QStringList{"miIgnore", "miChannelSettings", "N2", "miMainMenuUserGroups", "N50", "nAdminPanel", "N9",
                                            "miMainMenuFilesFolder", "miMainMenuHistory", "N49", "nLang", "nColor", "N11", "N1"}));
    EXPECT_EQ(itemNames(form->shellMenuPart().N1), (QStringList{"N39", "N23", "Web1", "N8", "N3"}));
    // The language submenu is in the list above and yet hidden, as itemNames does not look at
    // visibility.
    EXPECT_FALSE(form->languagePart().nLang->menuAction()->isVisible());
    // Captions from the language file.
    EXPECT_EQ(form->shellMenuPart().miMainMenuFilesFolder->text(), form->languageTexts().GetLangString(QStringLiteral("MainWindow"), 132));
    // A failed lookup could give an empty text on both sides of the comparison above, so the
    // caption must also have content.
    EXPECT_FALSE(form->shellMenuPart().miMainMenuFilesFolder->text().isEmpty());
}

TEST_F(MainCommands, SkinsSubmenuIsRebuiltWhenTheMenuOpens)
{
    form->shellMenuPart().BuildMainMenu();
    // The skins are listed when the menu opens, not when it is built, so the submenu is filled by
    // this call.
    form->shellMenuPart().pMainPopup();
    const int first = form->shellMenuPart().SkinMenuItems.size();
    ASSERT_GE(first, 3);  // at least the default skin, the separator and the web item
    QStringList names;
    for (QAction* a : form->shellMenuPart().SkinMenuItems)
        names.append(a->text());
    // Needed beside the loop below, which checks the mark on "Modern" but would pass silently if
    // no item had that name.
    EXPECT_TRUE(names.contains(QStringLiteral("Modern")));
    for (QAction* a : form->shellMenuPart().SkinMenuItems)
        if (a->text() == QLatin1String("Modern")) {
            EXPECT_TRUE(a->isChecked());
        }
    // The tail of the list is fixed: with three items, index 0 is a skin, 1 the separator and 2
    // the web item.
    EXPECT_TRUE(form->shellMenuPart().SkinMenuItems[first - 2]->isSeparator());
    EXPECT_EQ(form->shellMenuPart().SkinMenuItems.last()->text(), form->languageTexts().GetLangString(QStringLiteral("MainWindow"), 83));
    // The literal text guards against a lookup that fails in the same way on both sides of the
    // line above.
    EXPECT_EQ(form->shellMenuPart().SkinMenuItems.last()->text(), QStringLiteral("More skins on the web site"));
    // Opening again replaces the items instead of adding to them.
    form->shellMenuPart().pMainPopup();
    EXPECT_EQ(form->shellMenuPart().SkinMenuItems.size(), first);
    // The submenu itself is counted as well as the list; old actions left in the menu would not
    // show in SkinMenuItems.
    EXPECT_EQ(form->shellMenuPart().nColor->actions().size(), first);

    // The menu is not reopened between the changes, so the address must be made from the language
    // at the moment of the click. German has its own pages, French falls back to the English ones.
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Language, QStringLiteral("German"));
    form->shellMenuPart().SkinMenuItems.last()->trigger();
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Language, QStringLiteral("French"));
    form->shellMenuPart().SkinMenuItems.last()->trigger();
    EXPECT_EQ(opened, (QStringList{form->shellMenuPart().HomePageAddress + QStringLiteral("de/skins.shtml"), form->shellMenuPart().HomePageAddress + QStringLiteral("en/skins.shtml")}));
}

TEST_F(MainCommands, RightClickAndMenuButtonsPopTheMainMenuUp)
{
    form->shellSkinPart().ApplySkin(QStringLiteral(";std"));
    form->resize(770, 470);
    form->show();
    QCoreApplication::processEvents();
    form->shellSkinPart().FormMouseDown(Qt::RightButton, 100, 100);
    ASSERT_NE(form->shellMenuPart().pMain, nullptr);
    EXPECT_TRUE(form->shellMenuPart().pMain->isVisible());
    // Leaves a picture of the menu in the temporary folder for a look by eye; no check depends on
    // it.
    form->shellMenuPart().pMain->grab().save(QDir::tempPath() + QStringLiteral("/halvenor_main_menu.png"));
    form->shellMenuPart().pMain->hide();
    for (int n : {7, 11}) {
        form->shellSkinPart().MainPanelButtonClick(n);
        EXPECT_TRUE(form->shellMenuPart().pMain->isVisible()) << n;
        // Hidden after each number, or the second button could pass on the menu the first one
        // opened.
        form->shellMenuPart().pMain->hide();
    }
}

// A keyboard user reaches the panel buttons by Tab and clicks them with Space, Enter or Return; a
// menu button's menu then stands just below the button, wherever the pointer is; Escape closes it.
TEST_F(MainCommands, PanelButtonsAreTabStopsClickedFromTheKeyboard)
{
    form->shellSkinPart().ApplySkin(QStringLiteral(";std"));
    form->move(0, 0);
    form->resize(770, 470);
    form->show();
    QApplication::setActiveWindow(form);
    // Keyboard focus works in an active window, so without this wait the focus checks below would
    // depend on the window system's timing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // Buttons that are hidden, disabled or without a picture are no Tab stops and are left out.
    // The null check comes first because number 10 has no image.
    QList<SkinImage*> shown;
    for (int n = 0; n < hvGraphics::ButtonCount; ++n)
        if (button(n) && button(n)->isVisible() && button(n)->isEnabled() && n != 16)
            shown.append(button(n));
    ASSERT_GE(shown.size(), 5);
    // Tab from the first goes round every shown button.
    shown.first()->setFocus(Qt::TabFocusReason);
    QSet<QWidget*> reached;
    // Tab goes round in a ring without an end, so the count of 200 is what stops the loop; it
    // leaves room for other controls between the buttons.
    for (int i = 0; i < 200 && QApplication::focusWidget(); ++i) {
        reached.insert(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (SkinImage* b : shown)
        EXPECT_TRUE(reached.contains(b)) << b->Tag;

    // The focus mark: the focused button looks different from the same button without the focus.
    SkinImage* menuButton = button(7)->isVisible() ? button(7) : button(11);
    ASSERT_TRUE(menuButton->isVisible());
    // Moves the focus off the button before the first picture, or both pictures could show the
    // mark.
    form->setFocus();
    const QImage plain = menuButton->grab().toImage();
    menuButton->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(menuButton->hasFocus());
    EXPECT_NE(menuButton->grab().toImage(), plain);
    // A mouse click leaves the focus where it was.
    EXPECT_EQ(menuButton->focusPolicy(), Qt::TabFocus);

    // The keypad's Enter comes with the keypad's modifier.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* name;
    } clicks[] = {{Qt::Key_Space, Qt::NoModifier, "Space"},
                  {Qt::Key_Return, Qt::NoModifier, "Return"},
                  {Qt::Key_Enter, Qt::NoModifier, "Enter"},
                  {Qt::Key_Enter, Qt::KeypadModifier, "keypad Enter"}};
    for (const auto& [key, modifiers, name] : clicks) {
        SCOPED_TRACE(name);
        // The pointer is put in the far corner, so a menu that opened at the pointer would miss
        // the place checked below.
        QCursor::setPos(form->screen()->geometry().bottomRight() - QPoint(2, 2));
        menuButton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(menuButton, key, modifiers);
        QMenu* menu = form->shellMenuPart().pMain;
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->isVisible());
        // The menu's top left corner is the button's bottom left one: for a button 20 pixels high,
        // the point (0, 20) in its own coordinates.
        EXPECT_EQ(menu->geometry().topLeft(), menuButton->mapToGlobal(QPoint(0, menuButton->height())));
        // Sent to the menu, which holds the keyboard while open. It also leaves a closed menu for
        // the next key.
        QTest::keyClick(menu, Qt::Key_Escape);
        EXPECT_FALSE(menu->isVisible());
    }
    // A key with a modifier is not a click.
    menuButton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(menuButton, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_FALSE(form->shellMenuPart().pMain->isVisible());
    // Return on the minimize button runs it as a click does.
    ASSERT_TRUE(button(15)->isVisible());
    button(15)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button(15), Qt::Key_Return);
    EXPECT_TRUE(form->isMinimized());
    form->showNormal();
}

TEST_F(MainCommands, ReceivedFilesFolderIsCreatedLevelByLevel)
{
    const QString home = dir.path() + QStringLiteral("/home");
    QDir().mkpath(home);
    qputenv("HALVENOR_TEST_HOME", home.toUtf8());
    // A variable between percent signs is expanded when the folder is used. Neither Downloads nor
    // Chat exists yet, so two levels have to be created.
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::ReceivedFilesDirectory, QStringLiteral("%HALVENOR_TEST_HOME%/Downloads/Chat/"));
    form->shellMenuPart().miMainMenuFilesFolderClick();
    EXPECT_TRUE(QDir(home + QStringLiteral("/Downloads/Chat")).exists());
    ASSERT_EQ(opened.size(), 1);
    // The path is opened expanded and with its closing slash, as the setting had it.
    EXPECT_EQ(opened[0], home + QStringLiteral("/Downloads/Chat/"));
    // Without the setting the default folder; the tray item uses the same handler.
    form->shellSettingsPart().MainSettingsStore().Change()->ReceivedFilesDirectory.clear();
    // Inside the temporary folder and not yet created; the click must create the default folder
    // just as it does a chosen one.
    form->foundationPart().ReceivedFilesFolder = dir.path() + QStringLiteral("/ReceivedFiles/");
    form->shellTrayPart().BuildTrayMenu()->findChild<QAction*>(QStringLiteral("miTrayFilesFolder"));
    form->shellTrayPart().miTrayFilesFolder->trigger();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1], form->foundationPart().ReceivedFilesFolder);
    EXPECT_TRUE(QDir(form->foundationPart().ReceivedFilesFolder).exists());
    // An environment variable belongs to the whole process and would reach the later tests.
    qunsetenv("HALVENOR_TEST_HOME");
}

TEST_F(MainCommands, F1OpensTheHelpFromAnyWindow)
{
    // A plain window with no tie to the main form: the key has to be caught for the application,
    // not in the form.
    QWidget other;
    other.show();
    QTest::keyClick(&other, Qt::Key_F1);
    QTest::keyClick(&other, Qt::Key_F1, Qt::ShiftModifier);
    // In lower case on purpose, and set after the two key presses, so the third address shows that
    // the language is read at each call.
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Language, QStringLiteral("russian"));
    form->shellMenuPart().N39->trigger();
    EXPECT_EQ(opened, (QStringList{form->foundationPart().ProgramFolder + QStringLiteral("halvenor_client.html"),
                                   form->foundationPart().ProgramFolder + QStringLiteral("halvenor_client.html"),
                                   form->foundationPart().ProgramFolder + QStringLiteral("halvenor_client_ru.html")}));
    // The hook just records the path, so a help file missing from the program folder would go
    // unnoticed without this.
    EXPECT_TRUE(QFileInfo::exists(form->foundationPart().ProgramFolder + QStringLiteral("halvenor_client.html")));
}

// Counts the keys that reach it.
class CountingEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // The keys that arrived, in order. A shortcut that was consumed leaves no entry.
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // QTest sends the modifier keys as presses of their own; they are left out so that Ctrl+Q
        // counts as one key.
        if (e->key() != Qt::Key_Control && e->key() != Qt::Key_Shift && e->key() != Qt::Key_Alt)
            keys.append(e->key());
        // The edit still handles the key, so it behaves like any focused control.
        QLineEdit::keyPressEvent(e);
    }
};

// A closed main window lives in the tray; with no tray to come back from it stays shown,
// minimised.
void ExpectClosedWhereItCanComeBack(const QWidget* form)
{
    // The outcome depends on the desktop the test runs on, so both are accepted, each where it
    // belongs.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        EXPECT_TRUE(form->isHidden());
    } else {
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(form->isMinimized());
    }
}

TEST_F(MainCommands, ShortcutsComeBeforeTheFocusedControl)
{
    // A child of the form, which deletes it; a key sent to it goes by the main window's shortcuts
    // first.
    auto* edit = new CountingEdit(form);
    form->show();
    QCoreApplication::processEvents();
    // Ctrl+5 with no tabs does nothing and is still consumed; Ctrl+Q is not a shortcut.
    QTest::keyClick(edit, Qt::Key_5, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(edit->keys, (QList<int>{Qt::Key_Q}));
    // Esc with another window in front leaves the main window alone.
    testseams::SetForegroundSeam([] { return false; });
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    // Ctrl+P with button 5 disabled sends nothing and asks nothing.
    MainGraphics.SetButtonEnabled(5, 0);
    QTest::keyClick(edit, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(messages.isEmpty());
    // Enabled, the picture button asks the channel's limits: none here, so the message.
    MainGraphics.SetButtonEnabled(5, 1);
    QTest::keyClick(edit, Qt::Key_P, Qt::ControlModifier);
    // One message in all: the press with the button disabled must have added none.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], form->languageTexts().GetLangString(QStringLiteral("MainWindow"), 59));
    // Esc in front closes the main window: into the tray, or without a tray minimised, so the
    // taskbar still brings it back.
    testseams::SetForegroundSeam([] { return true; });
    QTest::keyClick(edit, Qt::Key_Escape);
    ExpectClosedWhereItCanComeBack(form);
}

TEST_F(MainCommands, PanelButtons)
{
    // 10 has no picture and no action.
    EXPECT_EQ(button(10), nullptr);
    // The click must come back without doing anything or touching the missing picture.
    form->shellSkinPart().MainPanelButtonClick(10);
    // 0 shows the detached user list and restores it unless maximized.
    fUsersStat = new TfUsersStat();
    form->shellSkinPart().MainPanelButtonClick(0);
    EXPECT_TRUE(fUsersStat->isVisible());
    EXPECT_TRUE(form->shellMenuPart().UsersStatOpenedByUser);
    // A maximized list must stay so on the next click; restoring it would undo the user's choice
    // of size.
    fUsersStat->showMaximized();
    form->shellSkinPart().MainPanelButtonClick(0);
    EXPECT_TRUE(fUsersStat->isMaximized());
    // 17 closes it.
    form->shellSkinPart().MainPanelButtonClick(17);
    EXPECT_FALSE(fUsersStat->isVisible());
    delete fUsersStat;
    fUsersStat = nullptr;
    // 12 closes the main window, 15 minimizes the application with every window it shows.
    form->show();
    // A second window that is not the form's child, to show that button 15 minimizes the
    // application and not just the main window.
    QWidget other;
    other.show();
    form->shellSkinPart().MainPanelButtonClick(15);
    EXPECT_TRUE(form->isMinimized());
    EXPECT_TRUE(other.isMinimized());
    // Restored first, because a minimized window is one of the outcomes the check after the close
    // accepts.
    form->showNormal();
    form->shellSkinPart().MainPanelButtonClick(12);
    ExpectClosedWhereItCanComeBack(form);
    EXPECT_TRUE(messages.isEmpty());
}

}  // namespace

namespace {

TEST_F(MainCommands, ImageListsFromThePacks)
{
    // The packs hold the pictures the lists are cut from, so they are loaded before any list is
    // made.
    form->shellSkinPart().LoadGraphicPacks();
    const struct {
        double scale;
        int stateSize;
    } scales[] = {{1.0, 16}, {1.5, 24}, {1.75, 32}, {2.0, 32}};
    // The icon size follows the screen scale in steps: 1.75 times 16 would be 28, and the icons of
    // 32 are used instead.
    for (const auto& s : scales) {
        // Read by CreateImageLists, so it is set before each call. The lists are built anew each
        // time; the count of 7 below would grow if they were added to.
        form->foundationPart().ScreenScale = s.scale;
        form->shellSkinPart().CreateImageLists();
        EXPECT_EQ(form->shellSkinPart().ilStateModeIcons.width, s.stateSize) << s.scale;
        EXPECT_EQ(form->shellSkinPart().ilStateModeIcons.height, s.stateSize) << s.scale;
        ASSERT_EQ(form->shellSkinPart().ilStateModeIcons.images.size(), 7);
        for (const QImage& i : form->shellSkinPart().ilStateModeIcons.images)
            EXPECT_EQ(i.size(), QSize(s.stateSize, s.stateSize));
    }
    EXPECT_EQ(form->shellSkinPart().imPopUserList.images.size(), 4);
    EXPECT_EQ(form->shellSkinPart().ilVideoConferenceButtons.images.size(), 5);
    ASSERT_EQ(form->shellSkinPart().ilVideoConferenceButtonsMini.images.size(), 2);
    EXPECT_EQ(form->shellSkinPart().ilVideoConferenceButtonsMini.images[0].size(), QSize(48, 20));
    // Every icon was found: no missing-picture message.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    // The icons are drawn, not blank.
    const QImage& send = form->shellSkinPart().imPopUserList.images[0];
    // One pixel that is not fully transparent is enough, and both loops stop there.
    bool drawn = false;
    for (int y = 0; y < send.height() && !drawn; ++y)
        for (int x = 0; x < send.width() && !drawn; ++x)
            drawn = qAlpha(send.pixel(x, y)) > 0;
    EXPECT_TRUE(drawn);
}

TEST_F(MainCommands, TrayIconPreviewBlinkRunsFromStartUp)
{
    fOptions = new TfOptions();
    EXPECT_FALSE(fOptions->tmOptionsTrayIconsBlink->isActive());
    // The timer rests after the options window is made, and this start-up step sets it going.
    form->foundationPart().StartTrayIconBlink();
    EXPECT_TRUE(fOptions->tmOptionsTrayIconsBlink->isActive());
    EXPECT_EQ(fOptions->tmOptionsTrayIconsBlink->interval(), 500);
    const bool phase = fOptions->TrayIconsBlinkPhase;
    // Called directly, so the change of phase is checked without waiting half a second.
    fOptions->tmOptionsTrayIconsBlinkTimer();
    EXPECT_NE(fOptions->TrayIconsBlinkPhase, phase);
    delete fOptions;
    fOptions = nullptr;
}

}  // namespace

namespace {

TEST_F(MainCommands, UserWindowsStayAboveTheMainWindow)
{
    fIgnore = new TfIgnore(hvLinks::OfMainForm());
    fUserGroupsConfigure = new TfUserGroupsConfigure(hvLinks::OfMainForm());
    // Creates the two menu items triggered below; the windows themselves exist already, still
    // hidden.
    form->shellMenuPart().BuildMainMenu();
    form->shellMenuPart().miIgnore->trigger();
    form->shellMenuPart().miMainMenuUserGroups->trigger();
    ASSERT_NE(fIgnore, nullptr);
    // Qt keeps a window above the parent it was given. The parent has to be paired with isWindow
    // below, as a child without that would be drawn inside the form.
    EXPECT_EQ(fIgnore->parentWidget(), form);
    EXPECT_TRUE(fIgnore->isWindow());
    EXPECT_TRUE(fIgnore->isVisible());
    // The user must still be able to work in the main window while this one is open.
    EXPECT_FALSE(fIgnore->isModal());
    ASSERT_NE(fUserGroupsConfigure, nullptr);
    EXPECT_EQ(fUserGroupsConfigure->parentWidget(), form);
    EXPECT_TRUE(fUserGroupsConfigure->isVisible());
    delete fIgnore;
    delete fUserGroupsConfigure;
    // The pointers read null after the delete with no assignment here, so code that tests them
    // later finds no window.
    EXPECT_EQ(fIgnore, nullptr);
    EXPECT_EQ(fUserGroupsConfigure, nullptr);
}

}  // namespace

namespace {

TEST_F(MainCommands, ChannelListButtonAsksTheServerOnlyWhenTheListWasHidden)
{
    fChannels = new TfChannels(hvLinks::OfMainForm());
    // A request shows as growth of the send buffer, so sizes are compared and the packet's content
    // is left open.
    const qsizetype before = form->connectionPart().SendBuffer.size();
    form->shellSkinPart().MainPanelButtonClick(2);
    EXPECT_TRUE(fChannels->isVisible());
    const qsizetype afterFirst = form->connectionPart().SendBuffer.size();
    EXPECT_GT(afterFirst, before);
    // Already shown: no second request.
    form->shellSkinPart().MainPanelButtonClick(2);
    EXPECT_EQ(form->connectionPart().SendBuffer.size(), afterFirst);
    // Hiding makes the list stale, and the next click has to show it again and ask anew.
    fChannels->hide();
    form->shellSkinPart().MainPanelButtonClick(2);
    EXPECT_GT(form->connectionPart().SendBuffer.size(), afterFirst);
    delete fChannels;
    fChannels = nullptr;
}

}  // namespace

namespace {

TEST_F(MainCommands, ARestrictionOfKindOneClosesTheBoardButtonsUntilItEnds)
{
    double day = 46000.0;
    // The clock reads the local day by reference, so it must be taken out before the test ends.
    SetVclClock([&] { return day; });
    const QString closed = form->languageTexts().GetLangString(QStringLiteral("System"), 17);
    ASSERT_FALSE(closed.isEmpty());
    form->connectionPart().PostingRestricted = form->connectionPart().BoardRestricted = true;
    // Half a day ahead, at 46000.5.
    form->connectionPart().RestrictionEnds = day + 0.5;
    for (int number : {8, 9}) {
        messages.clear();
        // Time moves on before each click, so a limit on how quickly actions may follow one
        // another cannot be what decides the result.
        now += 100000;
        form->shellSkinPart().MainPanelButtonClick(number);
        EXPECT_EQ(messages, QStringList{closed}) << number;
    }
    // Both flags are needed, and an ended restriction closes nothing.
    form->connectionPart().BoardRestricted = false;
    messages.clear();
    now += 100000;
    form->shellSkinPart().MainPanelButtonClick(9);
    EXPECT_TRUE(messages.isEmpty());
    form->connectionPart().BoardRestricted = true;
    // To 46000.500001, less than a tenth of a second past the end, with both flags still set: the
    // time alone lifts the restriction, without a word from the server.
    day += 0.5 + 1e-6;
    now += 100000;
    form->shellSkinPart().MainPanelButtonClick(9);
    EXPECT_TRUE(messages.isEmpty());
    SetVclClock(nullptr);
}

}  // namespace

// The chat view commands (clear, save as RTF, line limits, menus), the chat fonts, and the input
// menu's formatting and spelling suggestions with a real Debian dictionary and with none.
#include "tests/support/KeyboardMenus.h"
#include "tests/support/FullDiskSave.h"
#include "tests/chat/windows/ChatWindowFixture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/FileSizeLimit.h"

#include "client/inputtext/TfAddLink.h"
#include "client/chat/files/FileCache.h"
#include "client/composer/hvComposer.h"
#include "client/inputtext/hvPopupMenuInputText.h"
#include "client/accounts/hvAccounts.h"
#include "client/contacts/UserMenu.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/ServerOptions.h"
#include "tests/support/TestPictures.h"
#include "client/inputtext/hvSpellCheck.h"
#include "client/shell/MainSettings.h"
#include "richview/RVStyle.h"
#include "richview/RichViewEdit.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMenu>
#include <QComboBox>
#include <QListWidget>
#include <QTemporaryDir>
#include "client/chat/ChatPart.h"
#include "client/chat/TfChannelSettings.h"
#include "client/mainform/ShellWindowPart.h"
#include "client/parts/ChatLines.h"
#include "client/contacts/ContactsPart.h"
#include "client/mainform/FoundationPart.h"
#include "client/language/LanguagePart.h"
#include "client/protocol/SessionPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/parts/ChatInput.h"
#include "client/parts/ChatSurface.h"

namespace {

// The tab menu acts on the window it was opened on, which need not be the one showing. #b is
// joined last and so is current, while the clear is aimed at #a. Both of #b's counts are taken
// before the command and compared after it, so a clear that went to the current window would show
// up in either of them.
TEST_F(ChatWindowTest, ClearingANonCurrentChannelPutsCheckpointAndGreetingLineThereOnly)
{
    AddOnline(QStringLiteral("me"));
    Join(QStringLiteral("#a"), 0, {0});
    Join(QStringLiteral("#b"), 0, {0});
    RichView* a = client->chatPart().FindChatView("#a");
    RichView* b = client->chatPart().FindChatView("#b");
    a->AddText(QStringLiteral("old"), 0, 0);
    b->AddText(QStringLiteral("current"), 0, 0);
    const int bItems = b->ItemCount();
    const int bCheckpoints = b->CheckpointCount();
    // Triggering the item from code opens no menu, so the target that a popup works on has to be
    // named here first.
    client->chatPart().PopupTargetName = QStringLiteral("#a");
    client->chatPart().ChatMenuItem(ChatPart::ChatMenu::Tab, QStringLiteral("miButtonClearChannel"))->trigger();
    // Only the no-greeting line follows the checkpoint.
    ASSERT_EQ(a->ItemCount(), 1);
    EXPECT_EQ(a->GetItemText(0), client->languageTexts().GetLangString(QStringLiteral("MainWindow"), 36));
    EXPECT_EQ(a->CheckpointCount(), 1);
    EXPECT_EQ(b->ItemCount(), bItems);
    EXPECT_EQ(b->CheckpointCount(), bCheckpoints);
    EXPECT_EQ(Current(), "#b");
    // A private chat or the events window is cleared without a checkpoint.
    client->chatLines().OpenChatWindow(QStringLiteral("&bob"), ChatWindowOpening::Silent);
    // The line gives the clear something to remove; on an empty window an item count of 0
    // afterwards would prove nothing.
    client->chatPart().FindChatView("&bob")->AddText(QStringLiteral("x"), 0, 0);
    // ClearChatWindow takes a window's slot, not its name, so the name goes through FindWindow
    // first. Unlike #a above, which keeps the greeting line, the private chat ends with 0 items
    // and 0 checkpoints.
    client->chatPart().ClearChatWindow(ChanVis.FindWindow(QStringLiteral("&bob")));
    EXPECT_EQ(client->chatPart().FindChatView("&bob")->ItemCount(), 0);
    EXPECT_EQ(client->chatPart().FindChatView("&bob")->CheckpointCount(), 0);
}

// A plug-in clears a window by its name: the first window too, and nothing for a name no
// window has.
TEST_F(ChatWindowTest, ClearingAWindowByNameReachesTheFirstWindowAndNoOtherForAnUnknownName)
{
    AddOnline(QStringLiteral("me"));
    Join(QStringLiteral("#a"), 0, {0});
    // The first window's name is read from slot 0, and the next check makes sure it is not the
    // channel just joined. Otherwise both views would be the same one and the test could not tell
    // a right clear from a wrong one.
    const QString first = ChanVis.SlotAt(0)->Name;
    ASSERT_NE(first, QStringLiteral("#a"));
    RichView* firstView = client->chatPart().FindChatView(first);
    RichView* a = client->chatPart().FindChatView("#a");
    ASSERT_TRUE(firstView && a);
    firstView->AddText(QStringLiteral("x"), 0, 0);
    a->AddText(QStringLiteral("y"), 0, 0);
    const int aItems = a->ItemCount();
    // The unknown name comes first, while both windows still hold text. A failed lookup that fell
    // back to slot 0 would then empty the first window and be caught; after the real clear it
    // would go unseen.
    client->chatLines().ClearNamedChatWindow(QStringLiteral("#nowhere"));
    EXPECT_GT(firstView->ItemCount(), 0);
    EXPECT_EQ(a->ItemCount(), aItems);
    client->chatLines().ClearNamedChatWindow(first);
    EXPECT_EQ(firstView->ItemCount(), 0);
    EXPECT_EQ(a->ItemCount(), aItems);
}

// The cases stand on both sides of each step: 4 joined channels still give 5000 lines and 5 give
// 3000, 9 still give 3000 and 10 give 2000.
TEST_F(ChatWindowTest, TheLineLimitFollowsTheNumberOfJoinedChannels)
{
    AddOnline(QStringLiteral("me"));
    const struct {
        int channels, limit;
    } cases[] = {{0, 5000}, {4, 5000}, {5, 3000}, {9, 3000}, {10, 2000}, {16, 2000}};
    int joined = 0;
    for (const auto& k : cases) {
        // Channels are only added, so the cases must be listed in rising order. Going from 4 to 5
        // joins just #c4, because joined carries over from the case before.
        while (joined < k.channels)
            Join(QStringLiteral("#c%1").arg(joined++), 2, {0});
        EXPECT_EQ(client->chatPart().GetViewLineLimit(), k.limit) << k.channels;
    }
}

TEST_F(ChatWindowTest, SavingAsRtfAddsTheExtensionUnlessItIsThereInAnyCase)
{
    client->chatPart().FindChatView(";sys")->AddText(QStringLiteral("saved line"), 0, 0);
    // The added line has to be laid out before the view is used further, so Format follows
    // AddText.
    client->chatPart().FindChatView(";sys")->Format();
    const QString base = dataFolder.path() + QStringLiteral("/out");
    // A foreign extension is kept and .rtf put after it, .RTF counts as already there, and a bare
    // name gets .rtf. The three written names differ, so a file left by an earlier case cannot
    // pass for the next one.
    const struct {
        QString chosen, written;
    } cases[] = {{base + ".txt", base + ".txt.rtf"}, {base + "2.RTF", base + "2.RTF"}, {base + "3", base + "3.rtf"}};
    for (const auto& k : cases) {
        // The seam answers in place of the file dialog and also checks that a save dialog was
        // asked for. It holds k by reference, which works because trigger runs the command before
        // it returns, within the same round of the loop.
        testseams::SetFileChooserSeam([&k](ChooserKind kind) {
            EXPECT_EQ(kind, ChooserKind::SaveFile);
            return k.chosen;
        });
        client->chatPart().ChatMenuItem(ChatPart::ChatMenu::View, QStringLiteral("N31"))->trigger();
        ASSERT_TRUE(QFileInfo::exists(k.written)) << k.written.toStdString();
        QFile f(k.written);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray rtf = f.readAll();
        EXPECT_TRUE(rtf.startsWith("{\\rtf"));
        EXPECT_TRUE(rtf.contains("saved line"));
    }
    // The flag may be up while a file is being written, but it must not outlast the save. It is
    // checked here after three saves that succeeded, and in the next test after one that failed.
    EXPECT_FALSE(ChanVis.SavingRtf);
    // A cancelled dialog writes nothing.
    testseams::SetFileChooserSeam([](ChooserKind) { return QString(); });
    // The files are counted rather than looked up by name, since a cancelled save has no name to
    // look for. The count takes in the files directly in the data folder, which already holds the
    // three written above.
    const int before = int(QDir(dataFolder.path()).entryList(QDir::Files).size());
    client->chatPart().ChatMenuItem(ChatPart::ChatMenu::View, QStringLiteral("N31"))->trigger();
    EXPECT_EQ(int(QDir(dataFolder.path()).entryList(QDir::Files).size()), before);
}

// A disk that does not take the whole file leaves the file that was there as it was, and the
// user is told: the save was his to ask for.
TEST_F(ChatWindowTest, SavingAsRtfOntoAFullDiskSaysSoAndLeavesTheOldFileWhole)
{
    // This text alone is 33 characters, well over the limit of 16 set below, so the save must fail
    // however short the RTF around it is.
    client->chatPart().FindChatView(";sys")->AddText(QStringLiteral("a line longer than the disk takes"), 0, 0);
    client->chatPart().FindChatView(";sys")->Format();
    const QString path = dataFolder.path() + QStringLiteral("/kept.rtf");
    {
        // The block closes the file and so flushes the old contents before the save starts. They
        // are 12 bytes, which fits under the limit, so the old file by itself is not what breaks
        // it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    }
    testseams::SetFileChooserSeam([&path](ChooserKind) { return path; });
    {
        // The limit lives in this block for the save alone and is gone before the file is read
        // back and the folder is listed.
        const FileSizeLimit full(16);
        client->chatPart().ChatMenuItem(ChatPart::ChatMenu::View, QStringLiteral("N31"))->trigger();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old contents");
    ASSERT_EQ(MessageBoxes.size(), 1);
    // No language file is loaded in this test, so a text arrives as its section and number
    // followed by its placeholders. The check therefore names the exact message without depending
    // on its wording.
    EXPECT_TRUE(MessageBoxes[0].startsWith(QStringLiteral("System#66|"))) << MessageBoxes[0].toStdString();
    EXPECT_FALSE(ChanVis.SavingRtf);
    // Nothing half written is left beside it.
    EXPECT_EQ(QDir(dataFolder.path()).entryList({QStringLiteral("kept.rtf*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("kept.rtf")});
}

TEST_F(ChatWindowTest, TheViewMenuEnablesChannelItemsOnlyForChannelsAndLeaveOnlyWhenNotForced)
{
    AddOnline(QStringLiteral("me"));
    Join(QStringLiteral("#a"), 0, {0});
    // The forced list is filled before the menu is prepared, because ChatMenuPopup is what brings
    // the items' states up to date. For the same reason it is called again after the switch to
    // ;sys, before the states are read a second time.
    client->sessionPart().ForcedChannels = QStringList{"#a"};
    client->chatPart().ChatMenuPopup(ChatPart::ChatMenu::View);
    EXPECT_TRUE(client->chatPart().ChatMenuItem(ChatPart::ChatMenu::View, "miConfigureChannel")->isEnabled());
    EXPECT_FALSE(client->chatPart().ChatMenuItem(ChatPart::ChatMenu::View, "N4")->isEnabled());
    client->chatLines().SwitchChatWindow(QStringLiteral(";sys"), false);
    client->chatPart().ChatMenuPopup(ChatPart::ChatMenu::View);
    EXPECT_FALSE(client->chatPart().ChatMenuItem(ChatPart::ChatMenu::View, "miConfigureChannel")->isEnabled());
    // N4 is the leave item: off for the forced channel #a, on for the system window, which is not
    // in the forced list.
    EXPECT_TRUE(client->chatPart().ChatMenuItem(ChatPart::ChatMenu::View, "N4")->isEnabled());
}

// Configure channel from the view menu or a tab opens the dialog on that window's channel; an
// item made only for the showing is gone again when nothing in it changed.
TEST_F(ChatWindowTest, ConfigureChannelFromAWindowOpensTheDialogOnItsChannel)
{
    QTemporaryDir settings;
    ASSERT_TRUE(settings.isValid());
    // Channels is shared by the whole program, so its settings go to a file in a temporary folder
    // and its list starts empty. Both are cleared again at the end; otherwise later tests would
    // find this test's entry for #a and a path to a deleted folder.
    Channels.SettingsFile = settings.filePath(QStringLiteral("ChannelSettings.ini"));
    Channels.IndividualSettings.clear();
    fChannelSettings = new TfChannelSettings();
    AddOnline(QStringLiteral("me"));
    Join(QStringLiteral("#a"), 0, {0});
    Join(QStringLiteral("#b"), 0, {0});
    ASSERT_EQ(Current(), "#b");
    struct Case {
        ChatPart::ChatMenu menu;
        const char* item;
        QString target;
    };
    // The view menu has no target name and must fall back to the current window, #b. The tab menu
    // names #a while #b stays current, so a dialog that went by the current window would fail the
    // second case.
    for (const Case& c : {Case{ChatPart::ChatMenu::View, "miConfigureChannel", QString()},
                          Case{ChatPart::ChatMenu::Tab, "miButtonConfigureChannel", QStringLiteral("#a")}}) {
        SCOPED_TRACE(c.item);
        client->chatPart().PopupTargetName = c.target;
        client->chatPart().ChatMenuItem(c.menu, c.item)->trigger();
        const QString expected = c.target.isEmpty() ? QStringLiteral("#b") : c.target;
        ASSERT_NE(fChannelSettings.Made(), nullptr);
        EXPECT_TRUE(fChannelSettings->isVisible());
        EXPECT_EQ(fChannelSettings->ShownChannel(), expected);
        const auto selected = fChannelSettings->lbChannelSettingsList->selectedItems();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected.first()->text(), expected);
        fChannelSettings->close();
        // Opening the dialog makes an entry for a channel that has none, so that it can be shown
        // and selected. Closing it unchanged has to take the entry out again, and -1 says that no
        // entry is found.
        EXPECT_EQ(Channels.FindIndividualSettings(expected), -1);
    }
    // A mode changed in the item made for the showing keeps it.
    client->chatPart().PopupTargetName = QStringLiteral("#a");
    client->chatPart().ChatMenuItem(ChatPart::ChatMenu::Tab, "miButtonConfigureChannel")->trigger();
    fChannelSettings->cbSoundsMode->setCurrentIndex(2);
    fChannelSettings->close();
    // The index is checked before it is used: -1, the answer for no entry, would become a huge
    // number in the size_t conversion below.
    const int kept = Channels.FindIndividualSettings(QStringLiteral("#a"));
    ASSERT_GE(kept, 0);
    // The two 2s mean different things. The argument picks which mode is read, the sounds mode;
    // the compared value is the index chosen in the box.
    EXPECT_EQ(Channels.IndividualSettings[size_t(kept)].Mode(2), 2);
    // The form was made with new in this test, so it is deleted here; Made gives the plain pointer
    // behind fChannelSettings.
    delete fChannelSettings.Made();
    Channels.IndividualSettings.clear();
    Channels.SettingsFile.clear();
}

// A click on a tray popup opens its window; the window left behind keeps the unread mark of a
// message that came while the user was away, and only then.
TEST_F(ChatWindowTest, ATrayPopupClickLeavesTheUnreadMarkOnTheWindowLeft)
{
    AddOnline(QStringLiteral("me"));
    // Each round joins both channels and closes them at its end, so the second round starts from
    // fresh windows and not from the marks the first one left.
    for (bool unread : {true, false}) {
        SCOPED_TRACE(unread);
        Join(QStringLiteral("#a"), 0, {0});
        Join(QStringLiteral("#b"), 0, {0});
        client->chatLines().SwitchChatWindow(QStringLiteral("#a"), false);
        // The slot's state is set to 0 first, so a mark found after the click can have come only
        // from the click.
        ChanVis.SlotAt(ChanVis.FindWindow(QStringLiteral("#a")))->State = 0;
        ChanVis.CurrentUnread = unread;
        client->shellWindowPart().TrayPopupTargetWindow = QStringLiteral("#b");
        // The timer's handler is called directly, so the switch has happened when the call returns
        // and the test need not wait for the timer.
        client->shellWindowPart().tmTrayPopupMessageClickTimer();
        EXPECT_EQ(Current(), "#b");
        // While a window is current its unread mark is kept in CurrentUnread, and leaving it moves
        // the mark into the window's own slot as state 2. With CurrentUnread true #a ends at 2,
        // with false it stays at 0, and the shared flag is down afterwards for #b either way.
        EXPECT_EQ(ChanVis.SlotAt(ChanVis.FindWindow(QStringLiteral("#a")))->State, unread ? 2 : 0);
        EXPECT_FALSE(ChanVis.CurrentUnread);
        client->chatPart().CloseChatWindow(QStringLiteral("#a"), false);
        client->chatPart().CloseChatWindow(QStringLiteral("#b"), false);
    }
}

TEST_F(ChatWindowTest, TheTopicMenuFollowsTheCurrentChannelAndItsTopic)
{
    AddOnline(QStringLiteral("me"));
    Join(QStringLiteral("#a"), 0, {0});
    // This flag follows the window switch itself: it is read here before any menu is prepared, and
    // again right after the switch to ;sys. The items' own states, by contrast, are read after a
    // ChatMenuPopup call.
    EXPECT_TRUE(client->chatPart().TopicActionsEnabled);
    client->chatPart().ChatMenuPopup(ChatPart::ChatMenu::Topic);
    EXPECT_TRUE(client->chatPart().ChatMenuItem(ChatPart::ChatMenu::Topic, "miTopicClear")->isEnabled());
    // Just one channel is joined, so entry 0 is #a. With its topic gone there is nothing to clear,
    // yet the topic can still be changed, so the two items have to differ.
    Channels.Items[0]->Topic.clear();
    client->chatPart().ChatMenuPopup(ChatPart::ChatMenu::Topic);
    EXPECT_FALSE(client->chatPart().ChatMenuItem(ChatPart::ChatMenu::Topic, "miTopicClear")->isEnabled());
    EXPECT_TRUE(client->chatPart().ChatMenuItem(ChatPart::ChatMenu::Topic, "miTopicChange")->isEnabled());
    client->chatLines().SwitchChatWindow(QStringLiteral(";sys"), false);
    EXPECT_FALSE(client->chatPart().TopicActionsEnabled);
    client->chatPart().ChatMenuPopup(ChatPart::ChatMenu::Topic);
    EXPECT_FALSE(client->chatPart().ChatMenuItem(ChatPart::ChatMenu::Topic, "miTopicChange")->isVisible());
}

TEST_F(ChatWindowTest, CopyingAViewSelectionWithAnEmoticonGivesItsText)
{
    RichView* view = client->chatPart().FindChatView(";sys");
    view->AddText(QStringLiteral("smile "), 0, 0);
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::yellow);
    // The emoticon's code is given as the picture's text, and this is what stands in for the
    // picture when the view is turned into text: "smile " and ":)" give "smile :)".
    view->AddPicture(QStringLiteral(":)"), RVGraphic::FromImage(picture), -1);
    view->Format();
    // The result is trimmed before it is compared, so a line break at the end of the text does not
    // matter.
    view->SelectAll();
    EXPECT_EQ(view->SaveTextToString().trimmed(), "smile :)");
}

TEST_F(ChatWindowTest, TheChatFontHonoursStyleMarkersAndUnderlinesLinks)
{
    // The styles have to exist before styleMain can be filled and, further down, styleIn read.
    client->chatPart().EnsureChatStyles();
    std::vector<RVTextStyle> styles(4);
    // The markers between colons in a style's name decide its look on top of the chat font: :B:
    // adds bold, :I: italic and :S: strikeout. :URL: brings an underline without a marker for it,
    // and :PLAIN: adds nothing.
    styles[0].StyleName = QStringLiteral(":PLAIN:");
    styles[1].StyleName = QStringLiteral(":PLAIN: :B:");
    styles[2].StyleName = QStringLiteral(":URL:");
    styles[3].StyleName = QStringLiteral(":SYSTEM: :I: :S:");
    client->chatPart().styleMain->SetTextStyles(styles);
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Font, sFontSettings{QStringLiteral("Tahoma"), 8, false, false, false, false});
    client->chatSurface().ApplyChatFont();
    // This is a reference, not a copy, so the checks after the second ApplyChatFont see the new
    // values through it.
    const RVStyle& s = *client->chatPart().styleMain;
    EXPECT_EQ(s.TextStyle(0).FontName, "Tahoma");
    EXPECT_EQ(s.TextStyle(0).Size, 8);
    EXPECT_FALSE(s.TextStyle(0).Bold);
    EXPECT_TRUE(s.TextStyle(1).Bold);
    EXPECT_TRUE(s.TextStyle(2).Underline);
    EXPECT_FALSE(s.TextStyle(2).Bold);
    EXPECT_TRUE(s.TextStyle(3).Italic && s.TextStyle(3).StrikeOut);
    // A bold chat font makes every style bold; the input's styles take the font as it is.
    client->shellSettingsPart().MainSettingsStore().Change()->Font.Bold = true;
    // Change hands out the stored record itself for writing. Nothing reaches the styles until
    // ApplyChatFont runs again, so both flags are set first and applied together.
    client->shellSettingsPart().MainSettingsStore().Change()->Font.UnderLine = true;
    client->chatSurface().ApplyChatFont();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(s.TextStyle(i).Bold) << i;
    EXPECT_TRUE(client->chatPart().styleIn->TextStyle(0).Underline);
    EXPECT_TRUE(client->chatPart().styleIn->TextStyle(0).Bold);
}

TEST_F(ChatWindowTest, TheFontDialogAppliesOnlyAChangedFontAndLeavesTheFileAlone)
{
    client->chatPart().EnsureChatStyles();
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Font, sFontSettings{QStringLiteral("Tahoma"), 8, false, false, false, false});
    client->chatSurface().ApplyChatFont();
    int formats = 0;
    // Each Changed signal of the style stands for a renewed layout of the views. The counter is
    // connected after the first ApplyChatFont, so that the setup is not counted.
    QObject::connect(client->chatPart().styleMain, &RVStyle::Changed, client.get(), [&] { ++formats; });
    // The seam stands in for the font dialog: it may alter the font it is given, and its result
    // says whether the user accepted. Here the user accepts the font as it was, which must not
    // cause a change.
    testseams::SetFontChooserSeam([](QFont&) { return true; });
    client->chatPart().miFontClick();
    EXPECT_EQ(formats, 0);
    testseams::SetFontChooserSeam([](QFont& f) {
        f.setFamily(QStringLiteral("DejaVu Sans"));
        f.setPointSize(12);
        return true;
    });
    client->chatPart().ChatMenuItem(ChatPart::ChatMenu::View, QStringLiteral("miFont"))->trigger();
    // Family and size both changed, but they must reach the style as one change; applying them one
    // after the other would count 2.
    EXPECT_EQ(formats, 1);
    EXPECT_EQ(client->shellSettingsPart().MainSettings().Font.Name, "DejaVu Sans");
    EXPECT_EQ(client->chatPart().styleMain->TextStyle(0).Size, 12);
    EXPECT_FALSE(QFileInfo::exists(client->foundationPart().DataFolder + QStringLiteral("Config/Main.ini")));
    // Cancel changes nothing.
    testseams::SetFontChooserSeam([](QFont& f) {
        // The font is altered and the dialog still reports a cancel, so the caller has to go by
        // the result and not by the font it gets back. The size therefore stays 12.
        f.setPointSize(20);
        return false;
    });
    client->chatPart().miFontClick();
    EXPECT_EQ(client->shellSettingsPart().MainSettings().Font.Size, 12);
}

// The program's Spellcheck folder with the Debian dictionaries linked in, as the build makes it.
QString DebianDictionaries()
{
    // Finding en_US.aff is taken to mean that the dictionaries are installed. Otherwise the result
    // is an empty string, and callers must check for it before they use the folder.
    return QFileInfo::exists(QStringLiteral("/usr/share/hunspell/en_US.aff")) ? QStringLiteral("/usr/share/hunspell/")
                                                                                  : QString();
}

TEST_F(ChatWindowTest, DictionaryNamesFollowTheLanguageAndTheFolder)
{
    QDir dir(dataFolder.path());
    ASSERT_TRUE(dir.mkpath("Spellcheck"));
    // The names come from the .aff files alone, and being empty does not matter, as nothing is
    // read from them here. The file called just .aff has no name before its extension and must add
    // no entry to the list.
    for (const char* name : {"de_DE.aff", "fr_FR.aff", ".aff", "en_US.aff"}) {
        QFile f(dir.filePath(QStringLiteral("Spellcheck/") + QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString folder = dir.filePath("Spellcheck");
    // en_US and ru_RU lead the list whether or not their files exist, then comes the dictionary of
    // the language, then others from the folder, each name once. GERMAN matches in any case and
    // gives de_DE. With English or Ukrainian de_DE is left out although its file is there, while
    // fr_FR is listed every time.
    EXPECT_EQ(SpellDictionaryNames(folder, QStringLiteral("GERMAN"), true), (QStringList{"en_US", "ru_RU", "de_DE", "fr_FR"}));
    EXPECT_EQ(SpellDictionaryNames(folder, QStringLiteral("English"), true), (QStringList{"en_US", "ru_RU", "fr_FR"}));
    EXPECT_EQ(SpellDictionaryNames(folder, QStringLiteral("Ukrainian"), true), (QStringList{"en_US", "ru_RU", "uk_UA", "fr_FR"}));
    // The last argument says whether spelling is on; off gives an empty list whatever the folder
    // holds.
    EXPECT_TRUE(SpellDictionaryNames(folder, QStringLiteral("German"), false).isEmpty());
}

TEST_F(ChatWindowTest, MisspeltWordAtTheCaretGetsSuggestionsThatReplaceIt)
{
    const QString folder = DebianDictionaries();
    if (folder.isEmpty())
        GTEST_SKIP() << "hunspell-en-us is not installed (scripts/setup.sh installs it)";
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::SpellcheckEnabled, true);
    // The checker is shared by the whole program, so it is emptied before and after; a dictionary
    // left in it would change what other tests see.
    SpellChecker.Clear();
    ASSERT_TRUE(SpellChecker.AddDictionary(folder, QStringLiteral("en_US")));
    EXPECT_TRUE(SpellChecker.Check(QStringLiteral("house")));
    EXPECT_FALSE(SpellChecker.Check(QStringLiteral("hous")));
    client->chatLines().OpenChatWindow(QStringLiteral("#a"), ChatWindowOpening::Silent);
    client->chatLines().SwitchChatWindow(QStringLiteral("#a"), false);
    RichViewEdit* input = client->chatPart().FindChatInput("#a");
    input->SetPlainText(QStringLiteral("my hous"));
    // In "my hous" the word runs from offset 3 to 7, so a caret at 5 stands inside it. Nothing is
    // selected: the menu has to find the word from the caret.
    input->SetCaret(0, 5);
    ASSERT_NE(InputTextMenu.MenuPopup, nullptr);
    // The suggestions are made when the menu opens, for the word at the caret at that moment. The
    // handler is called directly, so no menu has to be shown.
    InputTextMenu.OnMenuPopup();
    QList<QAction*> suggestions;
    // Suggestions are told from the menu's fixed items by the tag in their data, as their texts
    // can be any word. Separators are passed over here because they may carry the same tag.
    for (QAction* a : InputTextMenu.MenuPopup->actions())
        if (a->data().toInt() == hvPopupMenuInputText::kSuggestionTag && !a->isSeparator())
            suggestions << a;
    ASSERT_FALSE(suggestions.isEmpty());
    EXPECT_EQ(InputTextMenu.MenuPopup->actions().first(), suggestions.first());
    QAction* house = nullptr;
    for (QAction* a : suggestions)
        if (a->text() == "house")
            house = a;
    ASSERT_NE(house, nullptr);
    house->trigger();
    EXPECT_EQ(input->GetPlainText().trimmed(), "my house");
    // The next opening finds nothing to suggest and removes the old items.
    input->SetCaret(0, 3);
    // The caret now stands at the start of "house", which is spelt correctly. The loop below looks
    // at every remaining item and passes over no separator, so a separator left behind with the
    // suggestion tag would fail it too.
    InputTextMenu.OnMenuPopup();
    for (QAction* a : InputTextMenu.MenuPopup->actions())
        EXPECT_NE(a->data().toInt(), hvPopupMenuInputText::kSuggestionTag);
    SpellChecker.Clear();
}

TEST_F(ChatWindowTest, WithoutADictionaryOrWithSpellingOffNothingIsMarkedOrSuggested)
{
    SpellChecker.Clear();
    // The program folder points at the empty data folder, where no Spellcheck folder exists. The
    // loader still lists en_US and ru_RU, but nothing can be loaded for them, so names and loaded
    // count differ.
    client->foundationPart().ProgramFolder = dataFolder.path() + QLatin1Char('/');
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::SpellcheckEnabled, true);
    client->chatPart().LoadSpellDictionaries(QStringLiteral("English"));
    EXPECT_EQ(SpellChecker.Names(), (QStringList{"en_US", "ru_RU"}));
    EXPECT_EQ(SpellChecker.LoadedCount(), 0);
    // With no dictionary loaded every word passes as correct. The other answer would mark each
    // word the user types.
    EXPECT_TRUE(SpellChecker.Check(QStringLiteral("hous")));
    EXPECT_TRUE(SpellChecker.Suggest(QStringLiteral("hous")).isEmpty());
    client->chatLines().OpenChatWindow(QStringLiteral("#a"), ChatWindowOpening::Silent);
    client->chatLines().SwitchChatWindow(QStringLiteral("#a"), false);
    RichViewEdit* input = client->chatPart().FindChatInput("#a");
    input->SetPlainText(QStringLiteral("my hous"));
    EXPECT_TRUE(input->Misspellings().empty());
    const QString folder = DebianDictionaries();
    // The rest runs only where the dictionary is installed. It is a condition and not a skip, so
    // that the checks above count on any machine.
    if (!folder.isEmpty()) {
        ASSERT_TRUE(SpellChecker.AddDictionary(folder, QStringLiteral("en_US")));
        // The input's text has not changed since it was set, so its marks have to be asked for
        // again. "my" passes and "hous" gives the one mark.
        input->RecheckSpelling();
        EXPECT_EQ(input->Misspellings().size(), 1u);
        // The dictionary stays loaded while the setting goes off, which shows that the setting
        // alone is enough to take the marks away.
        client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::SpellcheckEnabled, false);
        input->RecheckSpelling();
        EXPECT_TRUE(input->Misspellings().empty());
    }
    SpellChecker.Clear();
}

TEST_F(ChatWindowTest, DictionariesAreReadWhenACheckFirstNeedsThem)
{
    const QString folder = DebianDictionaries();
    if (folder.isEmpty())
        GTEST_SKIP() << "hunspell-en-us is not installed (scripts/setup.sh installs it)";
    const QString spell = dataFolder.path() + QStringLiteral("/Spellcheck/");
    ASSERT_TRUE(QDir().mkpath(spell));
    // Hunspell needs both files: the .aff holds the affix rules and the .dic the words. They are
    // copied to the Spellcheck folder below the program folder, where LoadSpellDictionaries finds
    // them.
    for (const char* ext : {".aff", ".dic"})
        ASSERT_TRUE(QFile::copy(QDir(folder).filePath(QStringLiteral("en_US") + QLatin1String(ext)),
                                spell + QStringLiteral("en_US") + QLatin1String(ext)));
    client->foundationPart().ProgramFolder = dataFolder.path() + QLatin1Char('/');
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::SpellcheckEnabled, true);
    SpellChecker.Clear();
    client->chatPart().LoadSpellDictionaries(QStringLiteral("English"));
    // Listed at once, read only when needed: an idle client never reads them.
    EXPECT_EQ(SpellChecker.Names(), (QStringList{"en_US", "ru_RU"}));
    EXPECT_TRUE(SpellChecker.HasPending());
    // qWait keeps the event loop running, so a read started from a timer or from idle time within
    // these 400 ms would end the pending state and be caught.
    QTest::qWait(400);
    EXPECT_TRUE(SpellChecker.HasPending());
    // The first check reads them on the spot.
    EXPECT_FALSE(SpellChecker.Check(QStringLiteral("hous")));
    EXPECT_FALSE(SpellChecker.HasPending());
    // Two names are listed but only en_US has files here, so one dictionary is loaded.
    EXPECT_EQ(SpellChecker.LoadedCount(), 1);
    // So does the first suggestion, and the first count.
    SpellChecker.Clear();
    // The list is loaded afresh after each Clear, because reading uses up the pending state. Every
    // way in, a check, a suggestion or a count, has to start from unread dictionaries to show that
    // it reads them itself.
    client->chatPart().LoadSpellDictionaries(QStringLiteral("English"));
    ASSERT_TRUE(SpellChecker.HasPending());
    EXPECT_FALSE(SpellChecker.Suggest(QStringLiteral("hous")).isEmpty());
    EXPECT_FALSE(SpellChecker.HasPending());
    SpellChecker.Clear();
    client->chatPart().LoadSpellDictionaries(QStringLiteral("English"));
    ASSERT_TRUE(SpellChecker.HasPending());
    // Asking for the count reads what is pending, so HasPending has to be asked before it; in the
    // other order it would be false in any case.
    EXPECT_EQ(SpellChecker.LoadedCount(), 1);
    EXPECT_FALSE(SpellChecker.HasPending());
    EXPECT_FALSE(SpellChecker.Check(QStringLiteral("hous")));
    EXPECT_TRUE(SpellChecker.Check(QStringLiteral("house")));
    EXPECT_FALSE(SpellChecker.HasPending());
    EXPECT_FALSE(SpellChecker.Suggest(QStringLiteral("hous")).isEmpty());
    SpellChecker.Clear();
    // Spelling off lists nothing and leaves nothing to read.
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::SpellcheckEnabled, false);
    client->chatPart().LoadSpellDictionaries(QStringLiteral("English"));
    EXPECT_FALSE(SpellChecker.HasPending());
    EXPECT_EQ(SpellChecker.LoadedCount(), 0);
}

TEST_F(ChatWindowTest, FormatItemsWrapTheSelectionOfAPlainEditOrInsertBothTags)
{
    hvPopupMenuInputText menu;
    auto* edit = new QLineEdit(client.get());
    menu.Attach(client.get(), nullptr, edit);
    edit->setText(QStringLiteral("say word now"));
    edit->setSelection(4, 4);
    // The arguments are a start and a length: from 4, four characters, which is "word".
    menu.FormatItemClick(2);
    EXPECT_EQ(edit->text(), "say [b]word[/b] now");
    edit->setText(QStringLiteral("ab"));
    // With nothing selected the pair goes in at the caret, here between a and b. The entry with
    // index 7 gives the center tags; index 2 above gave bold.
    edit->setCursorPosition(1);
    menu.FormatItemClick(7);
    EXPECT_EQ(edit->text(), "a[center][/center]b");
    // Separators do nothing.
    menu.FormatItemClick(1);
    EXPECT_EQ(edit->text(), "a[center][/center]b");
    // The edit belongs to the client window and outlives this local menu, so the two are parted
    // before the menu goes.
    menu.Detach();
}

// A press with nothing selected puts a pair in at the caret, also right before the closing tag of
// a pair: the caret waits between the new tags, and a second press nests another pair there.
TEST_F(ChatWindowTest, AFormatPressBeforeAClosingTagAddsAnotherPair)
{
    hvPopupMenuInputText menu;
    auto* line = new QLineEdit(client.get());
    menu.Attach(client.get(), nullptr, line);
    menu.FormatItemClick(2);
    // Real key presses show where the caret was left: the letters land between the tags, not after
    // them.
    QTest::keyClicks(line, QStringLiteral("bold"));
    EXPECT_EQ(line->text(), "[b]bold[/b]");
    // The caret is now right before the closing tag, as in [b]bold|[/b]. The press makes
    // [b]bold[b]|[/b][/b], and the x typed next falls inside the inner pair.
    menu.FormatItemClick(2);
    QTest::keyClicks(line, QStringLiteral("x"));
    EXPECT_EQ(line->text(), "[b]bold[b]x[/b][/b]");
    menu.FormatItemClick(3);
    EXPECT_EQ(line->text(), "[b]bold[b]x[i][/i][/b][/b]") << "another tag's pair is added the same way";
    menu.Detach();

    auto* memo = new QPlainTextEdit(client.get());
    // The same menu object is attached to another kind of edit after the Detach, so the plain
    // multi-line edit is shown to follow the same rule.
    menu.Attach(client.get(), nullptr, memo);
    menu.FormatItemClick(2);
    QTest::keyClicks(memo, QStringLiteral("bold"));
    menu.FormatItemClick(2);
    QTest::keyClicks(memo, QStringLiteral("!"));
    EXPECT_EQ(memo->toPlainText(), "[b]bold[b]![/b][/b]");
    menu.Detach();

    // The rich edit has the client as parent but lives on the stack. It is destroyed when the test
    // returns, before the client, and leaves its parent's list of children by itself.
    RichViewEdit rich(client.get());
    rich.SetPlainText(QString());
    rich.InsertAroundSelection(QStringLiteral("[b]"), QStringLiteral("[/b]"));
    rich.InsertText(QStringLiteral("bold"));
    rich.InsertAroundSelection(QStringLiteral("[b]"), QStringLiteral("[/b]"));
    rich.InsertText(QStringLiteral("!"));
    EXPECT_EQ(rich.GetPlainText(), QStringLiteral("[b]bold[b]![/b][/b]"));
}

TEST_F(ChatWindowTest, TheChatInputMenuDisablesSendingForAnEmptyInput)
{
    client->chatLines().OpenChatWindow(QStringLiteral("#a"), ChatWindowOpening::Silent);
    client->chatLines().SwitchChatWindow(QStringLiteral("#a"), false);
    ASSERT_EQ(InputTextMenu.MenuMode, 1);
    ASSERT_NE(InputTextMenu.InputItems[5], nullptr);
    // Whether an item is enabled is worked out when the menu opens, so the handler has to run
    // after each change of the text and before the checks.
    InputTextMenu.OnMenuPopup();
    EXPECT_FALSE(InputTextMenu.InputItems[5]->isEnabled());
    EXPECT_FALSE(InputTextMenu.InputItems[4]->isEnabled());
    client->chatPart().FindChatInput("#a")->SetPlainText(QStringLiteral("hello"));
    InputTextMenu.OnMenuPopup();
    EXPECT_TRUE(InputTextMenu.InputItems[5]->isEnabled());
    EXPECT_TRUE(InputTextMenu.InputItems[4]->isEnabled());
    // Blanks are text: the send item is enabled for them as for any other text, F9 for one line.
    const struct {
        // The case " \n " tells the two items apart: it can be sent, but it is two lines, so the
        // F9 item stays off. The empty text turns both off.
        const char* text;
        bool send, action;
    } cases[] = {{" ", true, true}, {"  \t ", true, true}, {" \n ", true, false}, {"", false, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        client->chatPart().FindChatInput("#a")->SetPlainText(QString::fromLatin1(k.text));
        InputTextMenu.OnMenuPopup();
        EXPECT_EQ(InputTextMenu.InputItems[5]->isEnabled(), k.send);
        EXPECT_EQ(InputTextMenu.InputItems[4]->isEnabled(), k.action);
    }
}

TEST_F(ChatWindowTest, TheTopicFieldTakesItsTextsFromTheTopicSection)
{
    // The checks compare real wording, so the English texts are loaded first; without them a text
    // would show as its section and number.
    ASSERT_TRUE(client->languagePart().LanguageFile.LoadFromFile(testenv::sourceDir() + "data/Languages/English.lng"));
    hvBtPanel& panel = MainGraphics.topicPanel;
    std::unique_ptr<SkinImage> made;
    if (!panel.image) {
        // The topic field is filled only when its panel has an image, so the test lends it one if
        // there is none. The panel keeps a plain pointer while made owns the object.
        made = std::make_unique<SkinImage>(client.get());
        panel.image = made.get();
    }
    Join(QStringLiteral("#open"));
    client->chatLines().SwitchChatWindow(QStringLiteral("#open"), false);
    EXPECT_EQ(panel.caption, QStringLiteral("topic of #open"));
    // The hint: the topic, then who set it and when (Topic #1).
    const QString setBy = client->languageTexts().GetLangString(QStringLiteral("Topic"), 1);
    // The template is checked first, so a changed language file fails here and not in the hint
    // below. There %USER% has become "author", and just the beginning is compared because the date
    // after it varies.
    ASSERT_TRUE(setBy.startsWith(QStringLiteral("Set by %USER%")));
    EXPECT_TRUE(panel.hint.startsWith(QStringLiteral("topic of #open\nSet by author on ")))
        << panel.hint.toStdString();
    // Without a topic both show Topic #2.
    Channels.Items[size_t(Channels.FindByName(QStringLiteral("#open")))]->Topic.clear();
    // Emptying the stored topic changes nothing on the panel by itself; ShowCurrentTopic has to
    // carry it over.
    client->chatSurface().ShowCurrentTopic();
    EXPECT_EQ(panel.caption, QStringLiteral("(no topic)"));
    EXPECT_EQ(panel.hint, QStringLiteral("(no topic)"));
    // The pointer is taken back before made deletes the image, and only if the test lent it, so a
    // panel that had its own image keeps it.
    if (made)
        panel.image = nullptr;
}

TEST_F(ChatWindowTest, TheFindDialogAndItsMenuItemShowTheirOwnTexts)
{
    ASSERT_TRUE(client->languagePart().LanguageFile.LoadFromFile(testenv::sourceDir() + "data/Languages/English.lng"));
    client->chatLines().OpenChatWindow(QStringLiteral("#a"), ChatWindowOpening::Silent);
    client->chatLines().SwitchChatWindow(QStringLiteral("#a"), false);
    QAction* item = client->chatPart().ChatMenuItem(ChatPart::ChatMenu::View, QStringLiteral("miChannelFind"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Find..."));
    item->trigger();
    // The dialog is found by its object name among the client's children. It is still open after
    // trigger has returned, so it does not hold the caller in a loop of its own, and the test can
    // read its texts directly.
    auto* dialog = client->findChild<QDialog*>(QStringLiteral("findMain"));
    ASSERT_NE(dialog, nullptr);
    QDialog& find = *dialog;
    EXPECT_TRUE(find.isVisible());
    EXPECT_EQ(find.windowTitle(), QStringLiteral("Find"));
    EXPECT_EQ(find.findChild<QPushButton*>(QStringLiteral("btFindNext"))->text(), QStringLiteral("Find next"));
    EXPECT_EQ(find.findChild<QCheckBox*>(QStringLiteral("cbMatchCase"))->text(), QStringLiteral("Match case"));
    EXPECT_EQ(find.findChild<QRadioButton*>(QStringLiteral("rbUp"))->text(), QStringLiteral("Up"));
    EXPECT_EQ(find.findChild<QRadioButton*>(QStringLiteral("rbDown"))->text(), QStringLiteral("Down"));
    find.close();
}

TEST_F(ChatWindowTest, FormatBoldInTheChatInputWrapsTheSelectionOrPutsThePairAtTheCaret)
{
    client->chatLines().OpenChatWindow(QStringLiteral("#a"), ChatWindowOpening::Silent);
    client->chatLines().SwitchChatWindow(QStringLiteral("#a"), false);
    RichViewEdit* input = client->chatPart().FindChatInput("#a");
    ASSERT_NE(input, nullptr);
    ASSERT_NE(InputTextMenu.FormatItems[2], nullptr);
    struct Case {
        const char* what;
        int from, to;  // the selection, as offsets in "say word now"
        const char* shown;
        const char* afterTyping;  // "x" typed right after the command
    };
    const Case cases[] = {
        {"a word selected", 4, 8, "say [b]word[/b] now", "say [b]x[/b] now"},
        {"nothing selected, caret inside", 4, 4, "say [b][/b]word now", "say [b]x[/b]word now"},
        {"nothing selected, caret at the start", 0, 0, "[b][/b]say word now", "[b]x[/b]say word now"},
        {"nothing selected, caret at the end", 12, 12, "say word now[b][/b]", "say word now[b]x[/b]"},
    };
    // The text is set anew for each case, so no case starts from tags that an earlier one put in.
    for (const Case& k : cases) {
        input->SetPlainText(QStringLiteral("say word now"));
        // Each end is given as an item and an offset in it. Equal offsets select nothing and just
        // place the caret.
        input->SetSelectionBounds(0, k.from, 0, k.to);
        InputTextMenu.FormatItems[2]->trigger();
        EXPECT_EQ(input->GetPlainText(), QString::fromLatin1(k.shown)) << k.what;
        // After a wrap the word itself is still selected, so the x replaces it: [b]word[/b]
        // becomes [b]x[/b]. With nothing selected the x goes in between the new tags and the rest
        // of the text stays.
        input->InsertText(QStringLiteral("x"));
        EXPECT_EQ(input->GetPlainText(), QString::fromLatin1(k.afterTyping)) << k.what;
    }
}

}  // namespace

namespace {

// The items of one chat view, by kind of tag.
int FindTaggedItem(RichView& view, quint8 kind, bool picture)
{
    // The search goes from the top and returns the first match, so where several messages are in
    // the view it finds the oldest. -1 means that no item fits.
    for (int i = 0; i < view.ItemCount(); ++i) {
        // A tag is text that carries packed bytes, and its first byte gives the kind of item.
        // Items without a tag unpack to nothing and must be ruled out before the first byte is
        // read, as the condition below does.
        const QByteArray tag = UnpackBytesFromStringW(view.GetItemTag(i));
        const RVItemType type = view.GetItemType(i);
        const bool isPicture = type == RVItemType::Picture || type == RVItemType::HotPicture;
        if (!tag.isEmpty() && quint8(tag.at(0)) == kind && isPicture == picture)
            return i;
    }
    return -1;
}

// Ends the next modal window (a file dialog, the progress window) from inside its loop.
void WhenModal(const std::function<void(QWidget*)>& act)
{
    // A modal window holds its caller in its own loop, so this has to be called before the step
    // that opens it. The callback is copied into the timer because it runs after WhenModal has
    // returned; what it refers to must live until the window has closed.
    QTimer::singleShot(100, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        // If no modal window is up by then, the callback does not run at all. Tests that depend on
        // it therefore set a flag in the callback and check it afterwards.
        if (!modal)
            return;
        act(modal);
        // Whatever the checks find, the window ends. The deadline counts from when the window was
        // there: a file dialog can take seconds to build on a loaded machine, and a deadline set
        // before it would close it under the answer the checks just queued.
        QTimer::singleShot(10000, [window = QPointer<QWidget>(modal)] {
            // The pointer turns null by itself when the window is deleted, and a window already
            // hidden is left alone, so a late deadline touches nothing that has ended in time.
            if (window && window->isVisible())
                window->close();
        });
    });
}

// Puts me and ann into #a, makes it the current window, and offers helpers that show a message
// from ann and then report a mouse press on one of its items. The tests use the menus and their
// items by object name, the way the client built them.
struct ChatViewMenus : ChatWindowTest {
    void SetUp() override
    {
        ChatWindowTest::SetUp();
        sServerOptions.ChannelPictureLevel = 5;
        for (int i = 0; i < 6; ++i) {
            // The flood limits are opened wide, so that messages sent right after one another in a
            // test are not held back.
            sServerOptions.FloodPeriod[i] = 1;
            sServerOptions.FloodCount[i] = 255;
        }
        // The composer is shared and keeps the history of sent texts. A new one drops what earlier
        // tests sent, which the history test needs, as it expects no older entry at the start.
        Composer = hvComposer();
        AddOnline(QStringLiteral("me"));
        AddOnline(QStringLiteral("ann"));
        Join(QStringLiteral("#a"), 0, {0, 1});
        client->chatLines().SwitchChatWindow(QStringLiteral("#a"), false);
    }
    void TearDown() override
    {
        // The options are shared too, so they go back to their defaults before the base fixture
        // takes the client down.
        sServerOptions = ServerOptionsRecord();
        ChatWindowTest::TearDown();
    }
    RichView& View() { return *client->chatPart().FindChatView(QStringLiteral("#a")); }
    // The view's signal is sent directly with the item's index, so no screen position has to be
    // worked out. -1 stands for a press on no item.
    void RightClick(int item) { emit View().RVMouseDown(Qt::RightButton, QPoint(), item, 0); }
    // A picture message from ann in #a: the picture's JPEG, its original's id and the message number.
    void ShowAnnsPicture(const QByteArray& jpeg, const QByteArray& id, int number)
    {
        // In the message a byte 1 stands before the JPEG. The save test compares the written file
        // with the JPEG alone, so this byte must not end up on disk.
        client->chatPart().ShowPictureMessage(QByteArray(1, '\x01') + jpeg, id, number, QStringLiteral("10.0.0.7"),
                                   QStringLiteral("ann"), 1, QStringLiteral("#a"));
    }
    // Shows ann's picture message (number 5) and right-clicks its picture: the picture's item, or
    // -1 when no picture shows.
    int RightClickAnnsPicture(const QByteArray& jpeg, const QByteArray& id)
    {
        ShowAnnsPicture(jpeg, id, 5);
        const int item = FindTaggedItem(View(), 70, true);
        // The check matters because a right click with -1 counts as one beside every item and
        // would open the view's own menu instead.
        if (item >= 0)
            RightClick(item);
        return item;
    }
    QMenu* Menu(const char* name) { return client->findChild<QMenu*>(QString::fromLatin1(name)); }
    QAction* MenuItem(const char* menu, const char* item)
    {
        // Both steps can come back null, so an unknown menu gives a null item here and not a
        // crash; the caller still has to know that the item exists.
        QMenu* m = Menu(menu);
        return m ? m->findChild<QAction*>(QString::fromLatin1(item)) : nullptr;
    }
};

TEST_F(ChatViewMenus, ThePictureMenuCopiesAndSavesThePictureInItsOwnFormat)
{
    const QByteArray jpeg = testpeer::SolidJpeg(40, 30, Qt::darkGreen);
    const QByteArray id(16, '\x21');
    ASSERT_GE(RightClickAnnsPicture(jpeg, id), 0);
    ASSERT_NE(Menu("pmChatMemoPicture"), nullptr);
    EXPECT_TRUE(Menu("pmChatMemoPicture")->isVisible());
    EXPECT_TRUE(MenuItem("pmChatMemoPicture", "miOpenOriginalImage")->isEnabled());
    EXPECT_EQ(MenuItem("pmChatMemoPicture", "nCopyPicture")->text(), QStringLiteral("Buttons#31|%ADMIN%|%USER%|%REASON%|%CHAN%|%NUM%"));
    // Triggering an item from code does not close its menu as a real click would, so the menu is
    // hidden by hand before a dialog opens.
    Menu("pmChatMemoPicture")->hide();

    // The clipboard is emptied first, so the picture found on it can have come only from this
    // command.
    QApplication::clipboard()->clear();
    MenuItem("pmChatMemoPicture", "nCopyPicture")->trigger();
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(40, 30));

    // The chosen name gets the format's extension unless it has it already (".jpeg" counts).
    struct Case { const char* typed; const char* saved; };
    // A .png name counts as having no fitting extension and becomes other.png.jpg, while .jpeg is
    // accepted as it stands.
    for (const Case& k : {Case{"shot", "shot.jpg"}, Case{"pic.jpeg", "pic.jpeg"}, Case{"other.png", "other.png.jpg"}}) {
        SCOPED_TRACE(k.typed);
        const QString typed = dataFolder.path() + QLatin1Char('/') + QString::fromLatin1(k.typed);
        bool seen = false;
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            // An unexpected window is closed and seen stays false, so the test fails at the check
            // below and does not hang in that window's loop.
            if (!dialog) {
                modal->close();
                return;
            }
            seen = true;
            EXPECT_EQ(dialog->nameFilters(), QStringList{"JPEG Image (*.jpg)"});
            EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
            auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!nameEdit) {
                dialog->reject();
                return;
            }
            nameEdit->setText(typed);
            // The accept is queued, so this callback returns first and WhenModal can set its
            // deadline before the dialog goes on.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        MenuItem("pmChatMemoPicture", "nSavePictureAs")->trigger();
        EXPECT_TRUE(seen);
        QFile saved(dataFolder.path() + QLatin1Char('/') + QString::fromLatin1(k.saved));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), jpeg);
    }
}

// On a disk that fills up, a picture saved over a file the user already has leaves that file
// whole, and a box says the picture was not written.
TEST_F(ChatViewMenus, SavingAPictureOnAFullDiskLeavesTheEarlierFileWholeAndSaysSo)
{
    const QByteArray jpeg = testpeer::SolidJpeg(40, 30, Qt::darkGreen);
    ASSERT_GE(RightClickAnnsPicture(jpeg, QByteArray(16, '\x22')), 0);
    Menu("pmChatMemoPicture")->hide();
    const QString path = dataFolder.path() + QStringLiteral("/shot.jpg");
    // SaveOver gets the contents the file had before and runs the save. It hands back what the
    // file holds afterwards and the boxes that were shown, which the checks below go by.
    const fulldisk::Outcome out = fulldisk::SaveOver(path, "the user's own picture", 8, [&] {
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            auto* nameEdit = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (!nameEdit) {
                modal->close();
                return;
            }
            nameEdit->setText(path);
            // The dialog asks whether the file the user has is to be replaced: yes.
            WhenModal([](QWidget* question) {
                // This second callback is set up before the accept that leads to the question, as
                // that question again waits in a loop of its own. If some other window is up
                // instead, it is closed so that the save can return.
                auto* box = qobject_cast<QMessageBox*>(question);
                if (box && box->button(QMessageBox::Yes))
                    box->button(QMessageBox::Yes)->click();
                else
                    question->close();
            });
            // Accepting brings up the question about replacing the file and waits for its answer.
            // Called directly, it would wait inside this callback; queued, the callback ends first
            // and the timer for the question runs as planned.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        MenuItem("pmChatMemoPicture", "nSavePictureAs")->trigger();
    });
    EXPECT_EQ(out.file, QByteArray("the user's own picture"));
    ASSERT_EQ(out.boxes.size(), 1);
    // A box shows a path in the platform's own form, so the path is converted before it is looked
    // for.
    EXPECT_TRUE(out.boxes[0].contains(QDir::toNativeSeparators(path))) << out.boxes[0].toStdString();
}

TEST_F(ChatViewMenus, OpeningTheOriginalAsksTheServerOnlyForAFullId)
{
    const QByteArray jpeg = testpeer::SolidJpeg(40, 30, Qt::darkGreen);
    const QByteArray id(16, '\x33');
    const int hot = RightClickAnnsPicture(jpeg, id);
    ASSERT_GE(hot, 0);
    Menu("pmChatMemoPicture")->hide();
    ASSERT_TRUE(MenuItem("pmChatMemoPicture", "miOpenOriginalImage")->isEnabled());
    // No such original in the cache: it is asked for from offset 0 while the progress window
    // is open.
    SetCacheFolder(dataFolder.path() + QStringLiteral("/Cache/"));
    // The cache folder exists but is empty, so looking for the original finds nothing and the
    // client has to ask the server.
    QDir().mkpath(dataFolder.path() + QStringLiteral("/Cache"));
    WhenModal([](QWidget* modal) { modal->close(); });
    MenuItem("pmChatMemoPicture", "miOpenOriginalImage")->trigger();
    const std::vector<QByteArray> asked = Sent(199);
    ASSERT_EQ(asked.size(), 1u);
    hvDataGet d;
    // The fields are read in the order they were sent: a byte, the id with its length, then the
    // offset. Each read moves on, so a different order would give wrong values.
    d.SetData(asked[0]);
    EXPECT_EQ(d.ReadByte(), 4);
    EXPECT_EQ(d.ReadStringA8(), id);
    EXPECT_EQ(d.ReadInt(), 0);
    // Closing the progress window gives up the request, so the composer must no longer hold the id
    // it was waiting for.
    EXPECT_TRUE(Composer.ClickedOriginalId.isEmpty());
    SetCacheFolder(QString());

    // A picture whose id is not 16 bytes has the item disabled.
    ShowAnnsPicture(jpeg, QByteArray(15, '\x33'), 6);
    int plain = -1;
    // The search starts after the first picture, which is still in the view, so that it finds the
    // one with the short id.
    for (int i = hot + 1; i < View().ItemCount() && plain < 0; ++i)
        if (View().GetItemType(i) == RVItemType::Picture)
            plain = i;
    ASSERT_GE(plain, 0);
    RightClick(plain);
    Menu("pmChatMemoPicture")->hide();
    // The id has 15 bytes where 16 are needed. The item's state is set when the menu opens, so the
    // right click on this picture comes before the check.
    EXPECT_FALSE(MenuItem("pmChatMemoPicture", "miOpenOriginalImage")->isEnabled());
}

// A keyboard user reaches the chat view by Tab, a screen reader reads it as a text named after
// its channel with the lines in it, and the menu key opens the menu a right click opens there:
// the view's own, or the selection's while something is selected.
TEST_F(ChatViewMenus, TheChatViewIsReachedReadAndItsMenusOpenedByKeyboard)
{
    client->chatPart().ShowTextMessage(QStringLiteral("hello keyboard"), QStringLiteral("#a"), false, 7,
                                       QStringLiteral("10.0.0.7"), QStringLiteral("ann"), 1);
    RichView& view = View();
    EXPECT_TRUE(view.focusPolicy() & Qt::TabFocus);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(iface, nullptr);
    ASSERT_NE(iface->textInterface(), nullptr);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("#a"));
    // The whole text is taken from offset 0 to the character count, as a screen reader would read
    // it, and the message's place in it then serves as the offset for the line query.
    const QString text = iface->textInterface()->text(0, iface->textInterface()->characterCount());
    const int at = int(text.indexOf(QStringLiteral("hello keyboard")));
    ASSERT_GE(at, 0) << text.toStdString();
    int start = 0, end = 0;
    const QString line = iface->textInterface()->textAtOffset(at, QAccessible::LineBoundary, &start, &end);
    // The line is found from the message text but must also hold the author's name, so the query
    // has to give back the full line and not just the item that was hit.
    EXPECT_TRUE(line.contains(QStringLiteral("ann"))) << line.toStdString();
    EXPECT_TRUE(view.AnnounceNewLines);

    // This returns the first visible menu it meets, so each menu has to be hidden before the next
    // one is opened; otherwise an old menu could pass for the new one.
    auto shownMenu = [this]() -> QMenu* {
        for (QMenu* m : client->findChildren<QMenu*>())
            if (m->isVisible())
                return m;
        return nullptr;
    };
    RightClick(-1);
    QMenu* viewMenu = shownMenu();
    ASSERT_NE(viewMenu, nullptr);
    viewMenu->hide();
    QTest::keyClick(&view, Qt::Key_Menu);
    // The pointers are compared, so it must be the very menu the right click opened, not another
    // with the same items.
    EXPECT_EQ(shownMenu(), viewMenu);
    viewMenu->hide();
    QTest::keyClick(&view, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(shownMenu(), viewMenu);
    viewMenu->hide();

    const int message = keyboardmenu::FirstItemHolding(view, QStringLiteral("hello keyboard"));
    ASSERT_GE(message, 0);
    view.SelectAll();
    RightClick(message);
    QMenu* selectionMenu = shownMenu();
    ASSERT_NE(selectionMenu, nullptr);
    selectionMenu->hide();
    QTest::keyClick(&view, Qt::Key_Menu);
    EXPECT_EQ(shownMenu(), selectionMenu);
    selectionMenu->hide();
}

// A keyboard user's pointer stays wherever it was left, often far from what the menu acts on: the
// menu key and Shift+F10 open the menu just below the caret (here the end of a selected word),
// the way the view tells it to input methods and screen readers, not at the pointer.
TEST_F(ChatViewMenus, AMenuOpenedByKeyboardOpensBelowTheCaretNotAtThePointer)
{
    // The window goes to the corner of the screen, so that there is room below the caret and the
    // menu does not have to be moved to fit.
    client->move(0, 0);
    client->chatPart().ShowTextMessage(QStringLiteral("hello keyboard"), QStringLiteral("#a"), false, 7,
                                       QStringLiteral("10.0.0.7"), QStringLiteral("ann"), 1);
    RichView& view = View();
    const int message = keyboardmenu::FirstItemHolding(view, QStringLiteral("hello keyboard"));
    ASSERT_GE(message, 0);
    // "keyboard" has 8 letters, so its start plus 8 is the offset right after its last letter.
    // With "hello " in front that is 6 + 8 = 14 when the item holds nothing else.
    const int wordEnd = int(view.GetItemText(message).indexOf(QStringLiteral("keyboard"))) + 8;
    view.SetSelectionBounds(message, 0, message, wordEnd);
    view.setFocus();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&view);
    ASSERT_TRUE(iface && iface->textInterface());
    // The caret stands after the word's last letter: its place is the right edge of that letter.
    const QRect last = iface->textInterface()->characterRect(iface->textInterface()->cursorPosition() - 1);
    ASSERT_TRUE(last.isValid());
    // QRect counts right and bottom as the last pixel inside, so 1 is added to reach the first one
    // outside. A letter at x 100 with a width of 7 has right() 106, and the menu belongs at 107.
    const QPoint expected(last.right() + 1, last.bottom() + 1);
    const QRect screen = view.screen()->geometry();
    const QPoint pointer(screen.right() - 2, screen.bottom() - 2);
    QCursor::setPos(pointer);
    // Some platforms do not let a program move the pointer. The test stops here then, since the
    // later checks would say nothing about a menu opened at the pointer.
    ASSERT_EQ(QCursor::pos(), pointer);

    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Menu, Qt::NoModifier}, {Qt::Key_F10, Qt::ShiftModifier}};
    for (const auto& k : keys) {
        QTest::keyClick(&view, k.key, k.modifiers);
        QMenu* shown = nullptr;
        for (QMenu* m : client->findChildren<QMenu*>())
            if (m->isVisible())
                shown = m;
        ASSERT_NE(shown, nullptr) << k.key;
        // The screen has room for it there, so it stands exactly at that point.
        ASSERT_LE(expected.y() + shown->height(), screen.bottom()) << "the window is placed too low for the check";
        EXPECT_EQ(shown->pos(), expected) << k.key;
        EXPECT_FALSE(shown->geometry().contains(pointer)) << k.key;
        // The menu is hidden before the second key is tried, or the search would find it again
        // even if Shift+F10 opened nothing.
        shown->hide();
    }
}

TEST_F(ChatViewMenus, TheLinkMenuCopiesTheLink)
{
    client->chatPart().ShowTextMessage(QStringLiteral("see [url]https://a.org/x[/url] now"), QStringLiteral("#a"), false, 7,
                            QStringLiteral("10.0.0.7"), QStringLiteral("ann"), 1);
    // A link is text, so the search leaves pictures out; its tag begins with the byte 1.
    const int link = FindTaggedItem(View(), 1, false);
    ASSERT_GE(link, 0);
    RightClick(link);
    ASSERT_NE(Menu("pmChatMemoHyperlink"), nullptr);
    EXPECT_TRUE(Menu("pmChatMemoHyperlink")->isVisible());
    Menu("pmChatMemoHyperlink")->hide();
    QApplication::clipboard()->clear();
    MenuItem("pmChatMemoHyperlink", "N28")->trigger();
    // The copied text is the bare address, without the url tags around it in the message.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("https://a.org/x"));
    // Anywhere else the view's own menu opens.
    RightClick(-1);
    EXPECT_FALSE(Menu("pmChatMemoHyperlink")->isVisible());
}

TEST_F(ChatViewMenus, TheInputMenuFollowsTheComposersHistoryAndShowsTheSendKey)
{
    RichViewEdit* input = client->chatPart().FindChatInput(QStringLiteral("#a"));
    ASSERT_NE(input, nullptr);
    ASSERT_EQ(InputTextMenu.MenuMode, 1);
    QAction* older = InputTextMenu.InputItems[1];
    QAction* newer = InputTextMenu.InputItems[2];
    InputTextMenu.OnMenuPopup();
    EXPECT_FALSE(older->isEnabled());
    // Both texts go through the input's own send key, so they enter the history the way a user's
    // messages do. The two messages counted below show that both were really sent.
    for (const char* text : {"one", "two"}) {
        input->SetPlainText(QString::fromLatin1(text));
        QTest::keyClick(input, Qt::Key_Return);
    }
    ASSERT_EQ(Sent(248).size(), 2u);
    // From an empty input the first step back shows the latest text, "two", and there is nothing
    // newer. The second shows "one", the oldest, so older goes off and newer comes on.
    struct Step { const char* shown; bool olderOn; bool newerOn; };
    InputTextMenu.OnMenuPopup();
    EXPECT_TRUE(older->isEnabled());
    EXPECT_FALSE(newer->isEnabled());
    for (const Step& k : {Step{"two", true, false}, Step{"one", false, true}}) {
        older->trigger();
        EXPECT_EQ(input->GetPlainText(), QString::fromLatin1(k.shown));
        InputTextMenu.OnMenuPopup();
        EXPECT_EQ(older->isEnabled(), k.olderOn) << k.shown;
        EXPECT_EQ(newer->isEnabled(), k.newerOn) << k.shown;
    }
    newer->trigger();
    EXPECT_EQ(input->GetPlainText(), QStringLiteral("two"));

    // The send item shows the send key of the setting; Enter still reaches the input's own
    // handling and sends.
    QAction* send = InputTextMenu.InputItems[5];
    // The order matters: the loop ends with plain Enter as the send key, and the last part of the
    // test relies on that when it presses Return.
    for (const bool ctrlEnter : {true, false}) {
        client->chatInput().SetSendMessageShortcut(ctrlEnter);
        EXPECT_TRUE(send->text().endsWith(ctrlEnter ? QStringLiteral("\tCtrl+Enter") : QStringLiteral("\tEnter")));
        // One tab in the text shows that the second setting replaced the key shown before and did
        // not add another behind it.
        EXPECT_EQ(send->text().count(QLatin1Char('\t')), 1);
        // The key is only part of the item's text. A real shortcut on the action could take the
        // key press before the input sees it.
        EXPECT_TRUE(send->shortcut().isEmpty());
    }
    input->SetPlainText(QStringLiteral("three"));
    QTest::keyClick(input, Qt::Key_Return);
    // The count covers the whole test, so the third message is added to the two sent at the start.
    EXPECT_EQ(Sent(248).size(), 3u);
}

TEST_F(ChatViewMenus, TheInsertLinkItemInsertsWhatTheDialogBuilt)
{
    TfAddLink dialog(client.get());
    // The command works with the dialog that fAddLink points to. It is a local here, so the
    // pointer is cleared at the end before the dialog goes.
    fAddLink = &dialog;
    RichViewEdit* input = client->chatPart().FindChatInput(QStringLiteral("#a"));
    ASSERT_NE(input, nullptr);
    input->SetPlainText(QStringLiteral("look: "));
    // "look: " has 6 characters, so the caret stands at the end and the link goes in there.
    input->SetSelectionBounds(0, 6, 0, 6);
    struct Case { const char* address; bool add; const char* result; };
    // The blanks around the first address are cut off before the tags are put round it. The second
    // case cancels and expects the same text again, so it depends on the first having run before
    // it.
    for (const Case& k : {Case{"  http://b.org ", true, "look: [url]http://b.org[/url]"},
                          Case{"http://c.org", false, "look: [url]http://b.org[/url]"}}) {
        SCOPED_TRACE(k.address);
        bool seen = false;
        WhenModal([&](QWidget* modal) {
            // Any other modal window is closed with seen left false, which shows in the check
            // after the trigger.
            if (modal != &dialog) {
                modal->close();
                return;
            }
            seen = true;
            dialog.eAddress->setText(QString::fromLatin1(k.address));
            (k.add ? dialog.btAdd : dialog.btCancel)->click();
        });
        InputTextMenu.EditItems[0]->trigger();
        EXPECT_TRUE(seen);
        EXPECT_EQ(input->GetPlainText(), QString::fromLatin1(k.result));
    }
    fAddLink = nullptr;
}

TEST_F(ChatViewMenus, TheAddLinkUserModesFillTheirListWhenItDropsDown)
{
    // The global is saved and put back at the end, as the dialog's lists take their names from the
    // client it points to.
    TfChatClient* const saved = fChatClient;
    fChatClient = client.get();
    client->contactsPart().RegisteredUserNames = QStringList{QStringLiteral("zed"), QStringLiteral("amy")};
    // The names are stored out of order and marked as unsorted, so the sorted list expected below
    // shows that the sorting happens when the list is filled.
    client->contactsPart().RegisteredUserNamesSorted = false;
    TfAddLink dialog(client.get());
    struct Case { int mode; QStringList items; };
    // Modes 2 and 3 offer the registered users, mode 1 the joined channels, here just #a.
    for (const Case& k : {Case{2, {"amy", "zed"}}, Case{3, {"amy", "zed"}}, Case{1, {"#a"}}}) {
        SCOPED_TRACE(k.mode);
        dialog.Reset();
        dialog.cbLinkMode->setCurrentIndex(k.mode);
        if (k.mode != 1) {
            // In the user modes the list is still empty after the mode was chosen; the names come
            // in when the list drops down. Mode 1 is left out of this check.
            EXPECT_EQ(dialog.cbAddress->count(), 0);
        }
        dialog.cbAddress->showPopup();
        dialog.cbAddress->hidePopup();
        QStringList items;
        for (int i = 0; i < dialog.cbAddress->count(); ++i)
            items << dialog.cbAddress->itemText(i);
        EXPECT_EQ(items, k.items);
    }
    fChatClient = saved;
}

}  // namespace

// A right click on an author's name opens the user menu of the chat views for that user; the
// delete command and its separator show only for a message the own account may manage, enabled
// only while online and after the last checkpoint. A left click addresses the user in the input.
TEST_F(ChatViewMenus, TheAuthorsNameOpensTheUserMenuAndALeftClickAddressesHim)
{
    // The account's rights are shared with other tests, so they are saved here and put back after
    // the cases.
    const quint16 savedRights = Accounts.Rights;
    struct Case {
        const char* what;
        quint16 rights;
        bool offline;
        bool deleteShown;
        bool deleteEnabled;
    };
    // Without the right the delete command is hidden. With it the command is shown, and being out
    // of session then leaves it visible but disabled.
    const Case cases[] = {
        {"no channel rights", 0, false, false, false},
        {"may manage every channel", 0x10, false, true, true},
        {"may manage, out of session", 0x10, true, true, false},
    };
    int number = 40;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Accounts.Rights = k.rights;
        client->sessionPart().OutOfSession = k.offline;
        // Each case shows a message with its own number, 41, 42 and 43, so a target left from the
        // case before would not match.
        ++number;
        client->chatPart().ShowTextMessage(QStringLiteral("hello there"), QStringLiteral("#a"), false, number,
                                QStringLiteral("10.0.0.7"), QStringLiteral("ann"), 1);
        int name = -1;
        // The search runs from the end, because the messages of earlier cases are still in the
        // view and have the same author; the newest name is the one wanted. Its tag begins with
        // the byte 10.
        for (int i = View().ItemCount() - 1; i >= 0 && name < 0; --i) {
            const QByteArray tag = UnpackBytesFromStringW(View().GetItemTag(i));
            if (!tag.isEmpty() && quint8(tag.at(0)) == 10)
                name = i;
        }
        ASSERT_GE(name, 0);
        RightClick(name);
        hvUserPopupMenu& menu = UserPopupMenus[2];
        ASSERT_NE(menu.Popup, nullptr);
        EXPECT_TRUE(menu.Popup->isVisible());
        EXPECT_EQ(menu.GetTargetNames(), QStringList{QStringLiteral("ann")});
        EXPECT_EQ(menu.GetTargetAddress(), QByteArray("\x0A\x00\x00\x07", 4));
        EXPECT_EQ(menu.Items[19]->isVisible(), k.deleteShown);
        EXPECT_EQ(menu.Items[18]->isVisible(), k.deleteShown);
        EXPECT_EQ(menu.Items[19]->isEnabled(), k.deleteEnabled);
        // The message details are needed for deleting, so they are checked only where the command
        // is offered.
        if (k.deleteShown) {
            EXPECT_EQ(menu.Targets.MessageNumber, number);
            EXPECT_EQ(menu.Targets.Channel, QStringLiteral("#a"));
            EXPECT_EQ(menu.Targets.MessageExcerpt, QStringLiteral("hello there"));
        }
        menu.Popup->hide();
    }
    Accounts.Rights = savedRights;
    // The last case left the client out of session; this is undone before the left click below.
    client->sessionPart().OutOfSession = false;

    RichViewEdit* input = client->chatPart().FindChatInput(QStringLiteral("#a"));
    ASSERT_NE(input, nullptr);
    input->SetPlainText(QStringLiteral("hi"));
    int name = -1;
    for (int i = View().ItemCount() - 1; i >= 0 && name < 0; --i) {
        const QByteArray tag = UnpackBytesFromStringW(View().GetItemTag(i));
        if (!tag.isEmpty() && quint8(tag.at(0)) == 10)
            name = i;
    }
    emit View().RVMouseDown(Qt::LeftButton, QPoint(), name, 0);
    // The click on the name is carried out by this timer, so its handler is called by hand in
    // place of waiting for it.
    client->contactsPart().tULExecTimer();
    // Only the beginning is compared: the name must come before the "hi" already typed, whatever
    // is put between the two.
    EXPECT_TRUE(input->GetPlainText().startsWith(QStringLiteral("ann"))) << input->GetPlainText().toStdString();
}

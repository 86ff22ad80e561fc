// The chat view commands (clear, save as RTF, line limits, menus), the chat fonts, and the input
// menu's formatting and spelling suggestions with a real Debian dictionary and with none.
#include "tests/chat/windows/ChatWindowFixture.h"

#include "client/chat/hvPopupMenuInputText.h"
#include "client/chat/hvSpellCheck.h"
#include "client/shell/MainSettings.h"
#include "richview/RVStyle.h"
#include "richview/RichViewEdit.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>

namespace {

TEST_F(ChatWindowTest, ClearingANonCurrentChannelPutsCheckpointAndGreetingLineThereOnly)
{
    AddOnline(QStringLiteral("me"));
    Join(QStringLiteral("#a"), 0, {0});
    Join(QStringLiteral("#b"), 0, {0});
    RichView* a = client->FindChatView("#a");
    RichView* b = client->FindChatView("#b");
    a->AddText(QStringLiteral("old"), 0, 0);
    b->AddText(QStringLiteral("current"), 0, 0);
    const int bItems = b->ItemCount();
    const int bCheckpoints = b->CheckpointCount();
    client->PopupTargetName = QStringLiteral("#a");
    client->ChatMenuItem(ChatPart::ChatMenu::Tab, QStringLiteral("miButtonClearChannel"))->trigger();
    // Only the no-greeting line follows the checkpoint.
    ASSERT_EQ(a->ItemCount(), 1);
    EXPECT_EQ(a->GetItemText(0), client->GetLangString(QStringLiteral("MainWindow"), 36));
    EXPECT_EQ(a->CheckpointCount(), 1);
    EXPECT_EQ(b->ItemCount(), bItems);
    EXPECT_EQ(b->CheckpointCount(), bCheckpoints);
    EXPECT_EQ(Current(), "#b");
    // A private chat or the events window is cleared without a checkpoint.
    client->OpenChatWindow(QStringLiteral("&bob"), 0);
    client->FindChatView("&bob")->AddText(QStringLiteral("x"), 0, 0);
    client->ClearChatWindow(ChanVis.FindWindow(QStringLiteral("&bob")));
    EXPECT_EQ(client->FindChatView("&bob")->ItemCount(), 0);
    EXPECT_EQ(client->FindChatView("&bob")->CheckpointCount(), 0);
}

TEST_F(ChatWindowTest, TheLineLimitFollowsTheNumberOfJoinedChannels)
{
    AddOnline(QStringLiteral("me"));
    const struct {
        int channels, limit;
    } cases[] = {{0, 5000}, {4, 5000}, {5, 3000}, {9, 3000}, {10, 2000}, {16, 2000}};
    int joined = 0;
    for (const auto& k : cases) {
        while (joined < k.channels)
            Join(QStringLiteral("#c%1").arg(joined++), 2, {0});
        EXPECT_EQ(client->GetViewLineLimit(), k.limit) << k.channels;
    }
}

TEST_F(ChatWindowTest, SavingAsRtfAddsTheExtensionUnlessItIsThereInAnyCase)
{
    client->FindChatView(";sys")->AddText(QStringLiteral("saved line"), 0, 0);
    client->FindChatView(";sys")->Format();
    const QString base = dataFolder.path() + QStringLiteral("/out");
    const struct {
        QString chosen, written;
    } cases[] = {{base + ".txt", base + ".txt.rtf"}, {base + "2.RTF", base + "2.RTF"}, {base + "3", base + "3.rtf"}};
    for (const auto& k : cases) {
        client->RtfFileChooser = [&] { return k.chosen; };
        client->ChatMenuItem(ChatPart::ChatMenu::View, QStringLiteral("N31"))->trigger();
        ASSERT_TRUE(QFileInfo::exists(k.written)) << k.written.toStdString();
        QFile f(k.written);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray rtf = f.readAll();
        EXPECT_TRUE(rtf.startsWith("{\\rtf"));
        EXPECT_TRUE(rtf.contains("saved line"));
    }
    EXPECT_FALSE(ChanVis.SavingRtf);
    // A cancelled dialog writes nothing.
    client->RtfFileChooser = [] { return QString(); };
    const int before = int(QDir(dataFolder.path()).entryList(QDir::Files).size());
    client->ChatMenuItem(ChatPart::ChatMenu::View, QStringLiteral("N31"))->trigger();
    EXPECT_EQ(int(QDir(dataFolder.path()).entryList(QDir::Files).size()), before);
}

TEST_F(ChatWindowTest, TheViewMenuEnablesChannelItemsOnlyForChannelsAndLeaveOnlyWhenNotForced)
{
    AddOnline(QStringLiteral("me"));
    Join(QStringLiteral("#a"), 0, {0});
    client->ForcedChannels = QStringList{"#a"};
    client->ChatMenuPopup(ChatPart::ChatMenu::View);
    EXPECT_TRUE(client->ChatMenuItem(ChatPart::ChatMenu::View, "miConfigureChannel")->isEnabled());
    EXPECT_FALSE(client->ChatMenuItem(ChatPart::ChatMenu::View, "N4")->isEnabled());
    client->SwitchChatWindow(QStringLiteral(";sys"), false);
    client->ChatMenuPopup(ChatPart::ChatMenu::View);
    EXPECT_FALSE(client->ChatMenuItem(ChatPart::ChatMenu::View, "miConfigureChannel")->isEnabled());
    EXPECT_TRUE(client->ChatMenuItem(ChatPart::ChatMenu::View, "N4")->isEnabled());
}

TEST_F(ChatWindowTest, TheTopicMenuFollowsTheCurrentChannelAndItsTopic)
{
    AddOnline(QStringLiteral("me"));
    Join(QStringLiteral("#a"), 0, {0});
    EXPECT_TRUE(client->TopicActionsEnabled);
    client->ChatMenuPopup(ChatPart::ChatMenu::Topic);
    EXPECT_TRUE(client->ChatMenuItem(ChatPart::ChatMenu::Topic, "miTopicClear")->isEnabled());
    Channels.Items[0]->Topic.clear();
    client->ChatMenuPopup(ChatPart::ChatMenu::Topic);
    EXPECT_FALSE(client->ChatMenuItem(ChatPart::ChatMenu::Topic, "miTopicClear")->isEnabled());
    EXPECT_TRUE(client->ChatMenuItem(ChatPart::ChatMenu::Topic, "miTopicChange")->isEnabled());
    client->SwitchChatWindow(QStringLiteral(";sys"), false);
    EXPECT_FALSE(client->TopicActionsEnabled);
    client->ChatMenuPopup(ChatPart::ChatMenu::Topic);
    EXPECT_FALSE(client->ChatMenuItem(ChatPart::ChatMenu::Topic, "miTopicChange")->isVisible());
}

TEST_F(ChatWindowTest, CopyingAViewSelectionWithAnEmoticonGivesItsText)
{
    RichView* view = client->FindChatView(";sys");
    view->AddText(QStringLiteral("smile "), 0, 0);
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::yellow);
    view->AddPicture(QStringLiteral(":)"), RVGraphic::FromImage(picture), -1);
    view->Format();
    view->SelectAll();
    EXPECT_EQ(view->SaveTextToString().trimmed(), "smile :)");
}

TEST_F(ChatWindowTest, TheChatFontHonoursStyleMarkersAndUnderlinesLinks)
{
    client->EnsureChatStyles();
    std::vector<RVTextStyle> styles(4);
    styles[0].StyleName = QStringLiteral(":PLAIN:");
    styles[1].StyleName = QStringLiteral(":PLAIN: :B:");
    styles[2].StyleName = QStringLiteral(":URL:");
    styles[3].StyleName = QStringLiteral(":SYSTEM: :I: :S:");
    client->styleMain->SetTextStyles(styles);
    client->sMainSettings.Font = sFontSettings{QStringLiteral("Tahoma"), 8, false, false, false, false};
    client->ApplyChatFont();
    const RVStyle& s = *client->styleMain;
    EXPECT_EQ(s.TextStyle(0).FontName, "Tahoma");
    EXPECT_EQ(s.TextStyle(0).Size, 8);
    EXPECT_FALSE(s.TextStyle(0).Bold);
    EXPECT_TRUE(s.TextStyle(1).Bold);
    EXPECT_TRUE(s.TextStyle(2).Underline);
    EXPECT_FALSE(s.TextStyle(2).Bold);
    EXPECT_TRUE(s.TextStyle(3).Italic && s.TextStyle(3).StrikeOut);
    // A bold chat font makes every style bold; the input's styles take the font as it is.
    client->sMainSettings.Font.Bold = true;
    client->sMainSettings.Font.UnderLine = true;
    client->ApplyChatFont();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(s.TextStyle(i).Bold) << i;
    EXPECT_TRUE(client->styleIn->TextStyle(0).Underline);
    EXPECT_TRUE(client->styleIn->TextStyle(0).Bold);
}

TEST_F(ChatWindowTest, TheFontDialogAppliesOnlyAChangedFontAndLeavesTheFileAlone)
{
    client->EnsureChatStyles();
    client->sMainSettings.Font = sFontSettings{QStringLiteral("Tahoma"), 8, false, false, false, false};
    client->ApplyChatFont();
    int formats = 0;
    QObject::connect(client->styleMain, &RVStyle::Changed, client.get(), [&] { ++formats; });
    client->ChatFontChooser = [](sFontSettings&) { return true; };
    client->miFontClick();
    EXPECT_EQ(formats, 0);
    client->ChatFontChooser = [](sFontSettings& f) {
        f.Name = QStringLiteral("DejaVu Sans");
        f.Size = 12;
        return true;
    };
    client->ChatMenuItem(ChatPart::ChatMenu::View, QStringLiteral("miFont"))->trigger();
    EXPECT_EQ(formats, 1);
    EXPECT_EQ(client->sMainSettings.Font.Name, "DejaVu Sans");
    EXPECT_EQ(client->styleMain->TextStyle(0).Size, 12);
    EXPECT_FALSE(QFileInfo::exists(client->DataFolder + QStringLiteral("Config/Main.ini")));
    // Cancel changes nothing.
    client->ChatFontChooser = [](sFontSettings& f) {
        f.Size = 20;
        return false;
    };
    client->miFontClick();
    EXPECT_EQ(client->sMainSettings.Font.Size, 12);
}

// The program's Spellcheck folder with the Debian dictionaries linked in, as the build makes it.
QString DebianDictionaries()
{
    return QFileInfo::exists(QStringLiteral("/usr/share/hunspell/en_US.aff")) ? QStringLiteral("/usr/share/hunspell/")
                                                                                  : QString();
}

TEST_F(ChatWindowTest, DictionaryNamesFollowTheLanguageAndTheFolder)
{
    QDir dir(dataFolder.path());
    ASSERT_TRUE(dir.mkpath("Spellcheck"));
    for (const char* name : {"de_DE.aff", "fr_FR.aff", ".aff", "en_US.aff"}) {
        QFile f(dir.filePath(QStringLiteral("Spellcheck/") + QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString folder = dir.filePath("Spellcheck");
    EXPECT_EQ(SpellDictionaryNames(folder, QStringLiteral("GERMAN"), true), (QStringList{"en_US", "ru_RU", "de_DE", "fr_FR"}));
    EXPECT_EQ(SpellDictionaryNames(folder, QStringLiteral("English"), true), (QStringList{"en_US", "ru_RU", "fr_FR"}));
    EXPECT_EQ(SpellDictionaryNames(folder, QStringLiteral("Ukrainian"), true), (QStringList{"en_US", "ru_RU", "uk_UA", "fr_FR"}));
    EXPECT_TRUE(SpellDictionaryNames(folder, QStringLiteral("German"), false).isEmpty());
}

TEST_F(ChatWindowTest, MisspeltWordAtTheCaretGetsSuggestionsThatReplaceIt)
{
    const QString folder = DebianDictionaries();
    if (folder.isEmpty())
        GTEST_SKIP() << "hunspell-en-us is not installed (scripts/setup.sh installs it)";
    client->sMainSettings.SpellcheckEnabled = true;
    SpellChecker.Clear();
    ASSERT_TRUE(SpellChecker.AddDictionary(folder, QStringLiteral("en_US")));
    EXPECT_TRUE(SpellChecker.Check(QStringLiteral("house")));
    EXPECT_FALSE(SpellChecker.Check(QStringLiteral("hous")));
    client->OpenChatWindow(QStringLiteral("#a"), 0);
    client->SwitchChatWindow(QStringLiteral("#a"), false);
    RichViewEdit* input = client->FindChatInput("#a");
    input->SetPlainText(QStringLiteral("my hous"));
    input->SetCaret(0, 5);
    ASSERT_NE(InputTextMenu.MenuPopup, nullptr);
    InputTextMenu.OnMenuPopup();
    QList<QAction*> suggestions;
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
    InputTextMenu.OnMenuPopup();
    for (QAction* a : InputTextMenu.MenuPopup->actions())
        EXPECT_NE(a->data().toInt(), hvPopupMenuInputText::kSuggestionTag);
    SpellChecker.Clear();
}

TEST_F(ChatWindowTest, WithoutADictionaryOrWithSpellingOffNothingIsMarkedOrSuggested)
{
    SpellChecker.Clear();
    client->ProgramFolder = dataFolder.path() + QLatin1Char('/');
    client->sMainSettings.SpellcheckEnabled = true;
    client->LoadSpellDictionaries(QStringLiteral("English"));
    EXPECT_EQ(SpellChecker.Names(), (QStringList{"en_US", "ru_RU"}));
    EXPECT_EQ(SpellChecker.LoadedCount(), 0);
    EXPECT_TRUE(SpellChecker.Check(QStringLiteral("hous")));
    EXPECT_TRUE(SpellChecker.Suggest(QStringLiteral("hous")).isEmpty());
    client->OpenChatWindow(QStringLiteral("#a"), 0);
    client->SwitchChatWindow(QStringLiteral("#a"), false);
    RichViewEdit* input = client->FindChatInput("#a");
    input->SetPlainText(QStringLiteral("my hous"));
    EXPECT_TRUE(input->Misspellings().empty());
    const QString folder = DebianDictionaries();
    if (!folder.isEmpty()) {
        ASSERT_TRUE(SpellChecker.AddDictionary(folder, QStringLiteral("en_US")));
        input->RecheckSpelling();
        EXPECT_EQ(input->Misspellings().size(), 1u);
        client->sMainSettings.SpellcheckEnabled = false;
        input->RecheckSpelling();
        EXPECT_TRUE(input->Misspellings().empty());
    }
    SpellChecker.Clear();
}

TEST_F(ChatWindowTest, FormatItemsWrapTheSelectionOfAPlainEditOrInsertBothTags)
{
    hvPopupMenuInputText menu;
    auto* edit = new QLineEdit(client.get());
    menu.Attach(client.get(), nullptr, edit);
    edit->setText(QStringLiteral("say word now"));
    edit->setSelection(4, 4);
    menu.FormatItemClick(2);
    EXPECT_EQ(edit->text(), "say [b]word[/b] now");
    edit->setText(QStringLiteral("ab"));
    edit->setCursorPosition(1);
    menu.FormatItemClick(7);
    EXPECT_EQ(edit->text(), "a[center][/center]b");
    // Separators do nothing.
    menu.FormatItemClick(1);
    EXPECT_EQ(edit->text(), "a[center][/center]b");
    menu.Detach();
}

TEST_F(ChatWindowTest, TheChatInputMenuDisablesSendingForAnEmptyInput)
{
    client->OpenChatWindow(QStringLiteral("#a"), 0);
    client->SwitchChatWindow(QStringLiteral("#a"), false);
    ASSERT_EQ(InputTextMenu.MenuMode, 1);
    ASSERT_NE(InputTextMenu.InputItems[5], nullptr);
    InputTextMenu.OnMenuPopup();
    EXPECT_FALSE(InputTextMenu.InputItems[5]->isEnabled());
    EXPECT_FALSE(InputTextMenu.InputItems[4]->isEnabled());
    client->FindChatInput("#a")->SetPlainText(QStringLiteral("hello"));
    InputTextMenu.OnMenuPopup();
    EXPECT_TRUE(InputTextMenu.InputItems[5]->isEnabled());
    EXPECT_TRUE(InputTextMenu.InputItems[4]->isEnabled());
}

}  // namespace

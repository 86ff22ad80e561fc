// Switching the language re-labels every control, menu item and window caption of the binding
// table in every window that exists, and the spell checker's dictionary list follows the language
// and the spell-check setting.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>

#include "client/foundation/dialogs/OnDemandForm.h"
#include "client/mainform/FormCreation.h"
#include "client/parts/MediaLines.h"

#include <QApplication>
#include <QDialog>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <functional>
#include <vector>

#include "client/accounts/TfAuthorisation.h"
#include "tests/support/TextFit.h"
#include "client/accounts/TfChangePassword.h"
#include "client/accounts/TfSetupProfiles.h"
#include "client/accounts/TfUserPhotoAdvanced.h"
#include "client/admin/TfAddRestriction.h"
#include "client/admin/TfAdminPanel.h"
#include "client/admin/TfProcessAccountActivation.h"
#include "client/admin/TfRenameChannel.h"
#include "client/inputtext/TfAddLink.h"
#include "client/inputtext/hvPopupMenuInputText.h"
#include "client/chat/TfChannelSettings.h"
#include "client/chat/TfChannels.h"
#include "client/chat/TfInviteToChannel.h"
#include "client/chat/TfNewChannel.h"
#include "client/contacts/TfIgnore.h"
#include "client/contacts/UserLists.h"
#include "client/contacts/hvUsersList.h"
#include "client/contacts/TfIgnoreInformation.h"
#include "client/contacts/TfUserGroupsConfigure.h"
#include "client/contacts/TfUserInfo.h"
#include "client/contacts/TfUserListExternalCommandsConfigure.h"
#include "client/extensions/TfCheckForUpdates.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/mainform/TfAbout.h"
#include "client/foundation/dialogs/TfAddState.h"
#include "client/contacts/TfAddUserObject.h"
#include "client/chat/TfChangeTopic.h"
#include "client/foundation/dialogs/TfCustomDialog.h"
#include "client/foundation/dialogs/TfEditAccount.h"
#include "client/foundation/dialogs/TfEditList.h"
#include "client/shell/TfFirstStart.h"
#include "client/foundation/dialogs/TfInputBox.h"
#include "client/accounts/TfInputPassword.h"
#include "client/foundation/dialogs/TfSendImageProgress.h"
#include "client/mainform/TfChatClient.h"
#include "client/mainform/hvApplication.h"
#include "client/mainform/LanguageApply.h"
#include "client/language/LanguageBindings.h"
#include "client/language/LanguagePart.h"
#include "client/language/SpellcheckDictionaries.h"
#include "client/media/TfVideo.h"
#include "client/media/TfVideoCallsFullScreen.h"
#include "client/media/TfVideoFormat.h"
#include "client/messages/TfAddBulletin.h"
#include "client/messages/TfForum.h"
#include "client/messages/TfMessages.h"
#include "client/messages/TfSendMesChoseUsers.h"
#include "client/messages/TfSendMessages.h"
#include "client/shell/SkinImage.h"
#include "client/shell/TfChangeAddressWarningDialog.h"
#include "client/shell/hvGraphics.h"
#include "client/mainform/TfOptions.h"
#include "client/shell/TfProxySetup.h"
#include "client/transfer/TfChoseFiles.h"
#include "client/transfer/TfFilesTransfer.h"
#include "richview/RichViewEdit.h"
#include "tests/support/TestEnvironment.h"
#include "client/chat/ChatPart.h"
#include "client/parts/ChatLines.h"
#include "client/mainform/FoundationPart.h"
#include "client/mainform/ShellMenuPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/ShellSkinPart.h"
#include "client/shell/ShellTrayPart.h"

namespace {

// Controls of the administration panel's accounts, activation, board-section and forcing pages,
// which come with those pages.
const char* const kWaitingAdminPanelControls[] = {
    "VSTAccountsList",
    "gbGroups",
    "gbUsersInGroup",
    "miForceChannelsChannelsCopy",
    "miForceChannelsChannelsDelete",
    "miForceChannelsUsersCopy",
    "miForceChannelsUsersDelete",
    "miGroupCopy",
    "miGroupDelete",
    "miGroupRename",
    "miUserInGroupCopy",
    "miUserInGroupDelete",
};

// Single rows of built windows whose target waits for a later piece of work.
const struct {
    const char* form;
    const char* control;
    int index;
} kWaitingRows[] = {
    {"TfOptions", "tvOptions", 14},  // the plug-ins page exists only while a plug-in is known
    // The chat view's picture and link menus, and the link item of the server's banners.
    {"TfUserInfo", "miCopy", 0},
    {"TfUserInfo", "miCopyLink", 0},
    {"TfUserInfo", "miSelectAll", 0},
    {"TfChatClient", "miOpenOriginalImage", 0},
    {"TfChatClient", "nCopyPicture", 0},
    {"TfChatClient", "nSavePictureAs", 0},
    {"TfChatClient", "N28", 0},
    {"TfChatClient", "nCopyLink", 0},
    // The own-profile editor's three frames.
    {"TfSetupProfiles", "GroupBox1", 0},
    {"TfSetupProfiles", "GroupBox2", 0},
    {"TfSetupProfiles", "GroupBox3", 0},
};

bool Waits(const sLanguageBinding& row)
{
    if (qstrcmp(row.form, "TfAdminPanel") == 0)
        for (const char* control : kWaitingAdminPanelControls)
            if (qstrcmp(control, row.control) == 0)
                return true;
    for (const auto& w : kWaitingRows)
        if (qstrcmp(w.form, row.form) == 0 && qstrcmp(w.control, row.control) == 0 && w.index == row.index)
            return true;
    return false;
}

QString Where(const sLanguageBinding& row)
{
    return QStringLiteral("%1.%2 %3").arg(QLatin1String(row.form), QLatin1String(row.control)).arg(row.index);
}

class LanguageBindingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(programDir.isValid() && dataDir.isValid());
        QDir(programDir.path()).mkpath(QStringLiteral("Languages"));
        QDir(programDir.path()).mkpath(QStringLiteral("Spellcheck"));
        SetMessageBoxHook([](const sShownMessageBox&) { return mbResultOK; });
        Application.ResetForTest();
        form = std::make_unique<TfChatClient>();
        fChatClient = form.get();
        // The main surface as start-up builds it.
        form->shellSkinPart().EnsureMainSurface();
        form->foundationPart().ProgramFolder = programDir.path() + QLatin1Char('/');
        form->foundationPart().DataFolder = dataDir.path() + QLatin1Char('/');
        CreateForms();
    }
    void TearDown() override
    {
        DestroyOtherForms();
        DestroyForms();
        fChatClient = nullptr;
        form.reset();
        SetMessageBoxHook(nullptr);
        Application.ResetForTest();
    }
    // Every window the binding table names, as the program creates them at start-up: a window
    // that takes its floor's links is handed the form's (its roof view converts to every floor).
    template <class F>
    void Create(FormHolder<F>& instance)
    {
        if constexpr (std::is_constructible_v<F, hvLinks*>)
            instance = new F(hvLinks::OfMainForm());
        else
            instance = new F;
        owned.push_back([&instance] {
            delete instance.Made();
            instance = nullptr;
        });
    }
    void DestroyForms()
    {
        for (auto it = owned.rbegin(); it != owned.rend(); ++it)
            (*it)();
        owned.clear();
    }
    void CreateForms()
    {
        Create(fInputBox);
        Create(fSendImageProgress);
        Create(fFirstStart);
        Create(fOptions);
        Create(fProxySetup);
        Create(fAddState);
        Create(fChoseFiles);
        Create(fAbout);
        Create(fAuthorisation);
        Create(fForum);
        Create(fAddBulletin);
        Create(fIgnoreInformation);
        Create(fChangeTopic);
        Create(fFilesTransfer);
        Create(fChangePassword);
        Create(fMessages);
        Create(fSendMessages);
        Create(fSendMesChoseUsers);
        Create(fUserInfo);
        Create(fUserGroupsConfigure);
        Create(fChannelSettings);
        Create(fAdminPanel);
        Create(fChannels);
        Create(fInviteToChannel);
        Create(fCustomDialog);
        Create(fChangeAddressWarningDialog);
        Create(fUserListExternalCommandsConfigure);
        Create(fProcessAccountActivation);
        Create(fEditList);
        Create(fAddRestriction);
        Create(fRenameChannel);
        Create(fEditAccount);
        Create(fInputPassword);
        Create(fNewChannel);
        Create(fAddLink);
        Create(fCheckForUpdates);
        Create(fAddUserObject);
        Create(fIgnore);
        Create(fSetupProfiles);
        Create(fUserPhotoAdvanced);
        Create(fVideo);
        Create(fVideoCallsFullScreen);
        Create(fVideoFormat);
    }
    QWidget* FormOf(const char* formClass) const { return LanguageFormOf(formClass); }
    // The texts a row's targets show now: one per target, or what the window's own code made of
    // the text for the rows it sets itself.
    QStringList Shown(const sLanguageBinding& row) const
    {
        QStringList shown;
        if (row.target == LangTarget::Own) {
            if (qstrcmp(row.control, "bhServerAddress") == 0)
                shown << fFirstStart->bhServerAddressText;
            else if (qstrcmp(row.control, "rvRememberPassword") == 0)
                shown << fAuthorisation->rvRememberPassword->toPlainText();
            else if (qstrcmp(row.control, "btUserPasswordOK") == 0)
                shown << fAuthorisation->btUserPasswordOK->text();
            else if (qstrcmp(row.form, "TfFilesTransfer") == 0 && qstrcmp(row.control, "Label1") == 0)
                shown << fFilesTransfer->Label1->text();   // an idle window shows the sender's caption
            return shown;
        }
        // A list line, column or node that the control lacks shows nothing; an empty text is shown.
        const bool indexed = row.target == LangTarget::Item || row.target == LangTarget::ScaleItem ||
                             row.target == LangTarget::Node || row.target == LangTarget::Column;
        for (QObject* target : BoundTargetsOf(FormOf(row.form), row)) {
            const QString text = BoundTextOfObject(target, row);
            if (!indexed || !text.isNull())
                shown << (text.isNull() ? QString(QLatin1String("")) : text);
        }
        return shown;
    }
    // The text the row's target should show with the loaded language.
    QString Expected(const sLanguageBinding& row) const
    {
        if (qstrcmp(row.control, "bhServerAddress") == 0)
            return TfFirstStart::fWrapString(LanguageBindingText(row), 30);
        if (qstrcmp(row.control, "rvRememberPassword") == 0)
            return LanguageBindingText(row).remove(QStringLiteral("[b]")).remove(QStringLiteral("[/b]"));
        return LanguageBindingText(row);
    }
    // A small language of the test's own: every line names its section and number.
    void WriteMarkedLanguage(const QString& name, const QString& leftOut = QString())
    {
        QMap<QString, int> lines;
        for (const sLanguageBinding& row : LanguageBindings())
            lines[QString::fromLatin1(row.section)] = qMax(lines.value(QString::fromLatin1(row.section)), row.text + 1);
        // The frame buttons' names (the main panel's own code reads them) lie past the table's last
        // text of their section.
        lines[QStringLiteral("Buttons")] = qMax(lines.value(QStringLiteral("Buttons")), 75);
        lines.remove(leftOut);
        QString text;
        for (auto it = lines.begin(); it != lines.end(); ++it) {
            text += QString(30, QLatin1Char('=')) + it.key() + QStringLiteral("=====\r\n");
            for (int i = 0; i < it.value(); ++i) {
                // The texts with a placeholder keep it, as the real ones do.
                QString line = QStringLiteral("%1 %2 %3").arg(name, it.key()).arg(i);
                if (it.key() == QLatin1String("Options") && i == 102)
                    line += QStringLiteral(" (%VALUE%)");
                if (it.key() == QLatin1String("Options") && i == 81)
                    line += QStringLiteral(" [%SEC%]");
                text += line + QStringLiteral("\r\n");
            }
        }
        QFile file(programDir.path() + QStringLiteral("/Languages/") + name + QStringLiteral(".lng"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    }
    void SwitchTo(const QString& name)
    {
        form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Language, name);
        ASSERT_TRUE(form->languagePart().LoadLanguage());
    }

    QTemporaryDir programDir;
    QTemporaryDir dataDir;
    std::unique_ptr<TfChatClient> form;
    std::vector<std::function<void()>> owned;
};

}  // namespace

TEST_F(LanguageBindingsTest, SwitchingTheLanguageRelabelsEveryRowOfEveryWindow)
{
    ASSERT_TRUE(QFile::copy(testenv::sourceDir() + QStringLiteral("data/Languages/English.lng"),
                            programDir.path() + QStringLiteral("/Languages/English.lng")));
    WriteMarkedLanguage(QStringLiteral("Zz"));
    form->languagePart().ListLanguages();
    fOptions->FillControls();
    fOptions->ApplyServerFlags(0, 0x20);   // the third access mode exists, so its row is set
    fOptions->SelectPage(pgSounds);
    fOptions->cbDesktopAccessMode->setCurrentIndex(1);
    fChannelSettings->cbSoundsMode->setCurrentIndex(2);
    // The emoticon panel builds its menu the first time it opens.
    form->chatLines().ShowSmiliesPanel(true);
    form->chatLines().ShowSmiliesPanel(false);
    // The conference panel is made the first time a conference needs it.
    form->mediaLines().CreateConferenceControls();
    // The chat view's selection, tab and topic menus are made the first time they are asked for.
    for (ChatPart::ChatMenu menu : {ChatPart::ChatMenu::Selected, ChatPart::ChatMenu::Tab, ChatPart::ChatMenu::Topic})
        form->chatPart().ChatMenuOf(menu);
    SwitchTo(QStringLiteral("English"));
    const QList<sLanguageBinding>& rows = LanguageBindings();
    QList<QStringList> english;
    for (const sLanguageBinding& row : rows)
        english << Shown(row);

    SwitchTo(QStringLiteral("Zz"));
    QStringList unresolved;
    for (int i = 0; i < rows.size(); ++i) {
        const sLanguageBinding& row = rows[i];
        const QString where = Where(row);
        ASSERT_NE(FormOf(row.form), nullptr) << qPrintable(where);
        const QStringList shown = Shown(row);
        if (shown.isEmpty()) {
            unresolved << where;
            continue;
        }
        // A row that resolves is not on the waiting list, so the list names only what waits.
        EXPECT_FALSE(Waits(row)) << qPrintable(where) << " resolves but is listed as waiting";
        const QString expected = Expected(row);
        EXPECT_TRUE(LanguageBindingText(row).startsWith(
            QStringLiteral("Zz %1 %2").arg(QLatin1String(row.section)).arg(row.text)))
            << qPrintable(where);
        for (int t = 0; t < shown.size(); ++t) {
            EXPECT_EQ(shown[t].toStdString(), expected.toStdString()) << qPrintable(where);
            EXPECT_NE(shown[t].toStdString(), english[i].value(t).toStdString()) << qPrintable(where);
        }
    }
    // No row binds to nothing silently: whatever does not resolve waits for its window.
    for (const QString& where : unresolved) {
        bool listed = false;
        for (const sLanguageBinding& row : rows)
            if (Where(row) == where && Waits(row))
                listed = true;
        EXPECT_TRUE(listed) << qPrintable(where) << " binds to nothing";
    }
    // Combo boxes keep their selection; the automatic scale stands in item 0.
    EXPECT_EQ(fOptions->cbDesktopAccessMode->currentIndex(), 1);
    EXPECT_EQ(fChannelSettings->cbSoundsMode->currentIndex(), 2);
    EXPECT_EQ(fOptions->cbSkinScale->itemText(0), QStringLiteral("Zz Options 102 (100%)"));
    EXPECT_EQ(fOptions->CurrentPage(), pgSounds);

    // And back: every bound target shows the English line again.
    SwitchTo(QStringLiteral("English"));
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList shown = Shown(rows[i]);
        EXPECT_EQ(shown.join(QLatin1Char('|')).toStdString(), english[i].join(QLatin1Char('|')).toStdString())
            << qPrintable(Where(rows[i]));
        for (const QString& text : shown) {
            EXPECT_EQ(text.toStdString(), Expected(rows[i]).toStdString()) << qPrintable(Where(rows[i]));
            EXPECT_FALSE(text.startsWith(QStringLiteral("Zz "))) << qPrintable(Where(rows[i]));
        }
    }
}

TEST_F(LanguageBindingsTest, AWindowBuiltAfterTheLanguageLoadedShowsItsTexts)
{
    // The program builds its windows on first use, most of them long after the language loaded:
    // each must come up with the loaded texts, not its design captions.
    DestroyForms();
    CreateOtherForms();
    WriteMarkedLanguage(QStringLiteral("Zz"));
    form->languagePart().ListLanguages();
    SwitchTo(QStringLiteral("Zz"));
    ASSERT_TRUE(CreatedForms().isEmpty());
    for (const FormHolderBase* holder : FormsOnDemand::Holders())
        ASSERT_NE(holder->Widget(), nullptr) << holder->ClassName();
    for (const sLanguageBinding& row : LanguageBindings()) {
        if (qstrcmp(row.form, "TfChatClient") == 0)
            continue;
        const QString where = Where(row);
        ASSERT_NE(FormOf(row.form), nullptr) << qPrintable(where);
        // What a window shows only in a state of its own (a third access mode, an open menu) is
        // not there in a window just built.
        for (const QString& shown : Shown(row))
            EXPECT_EQ(shown.toStdString(), Expected(row).toStdString()) << qPrintable(where);
    }
}

TEST_F(LanguageBindingsTest, EveryDialogShowsItsEnglishTextsWhole)
{
    // Every dialog of the client with the shipped English texts in the desktop's font: no label,
    // box, button or drop-down cuts its text off, and nothing reaches past its parent.
    ASSERT_TRUE(QFile::copy(testenv::sourceDir() + QStringLiteral("data/Languages/English.lng"),
                            programDir.path() + QStringLiteral("/Languages/English.lng")));
    form->languagePart().ListLanguages();
    SwitchTo(QStringLiteral("English"));
    QStringList cut;
    bool sawOptions = false;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!qobject_cast<QDialog*>(w) || w == form.get())
            continue;
        // Each dialog as the user sees it: shown, so that its layouts have placed its controls and
        // what it sets up when shown (the about box's own layout, a countdown caption) is there.
        w->show();
        QApplication::processEvents();
        // The settings dialog shows one page at a time; each page is looked at in turn (the
        // plug-ins page too, as it shows once a plug-in is known).
        const bool paged = w == fOptions;
        sawOptions = sawOptions || paged;
        const int pages = paged ? int(OptionsPageCount) : 1;
        for (int page = 0; page < pages; ++page) {
            if (paged) {
                fOptions->SelectPage(page);
                QApplication::processEvents();
            }
            const QString where = QString::fromLatin1(w->metaObject()->className()) +
                                  (paged ? QStringLiteral(" page %1").arg(page) : QString());
            for (const QString& finding : testfit::cutTexts(w))
                cut << where + QStringLiteral(": ") + finding;
        }
        w->hide();
    }
    EXPECT_TRUE(sawOptions);
    cut.removeDuplicates();
    cut.sort();
    EXPECT_TRUE(cut.isEmpty()) << cut.size() << " cut texts:\n" << cut.join(QLatin1Char('\n')).toStdString();
}

TEST_F(LanguageBindingsTest, MenuItemsOfTheMainWindowTakeTheirTextsFromTheTable)
{
    // The main menu, the tray menu and the chat view's menus, looked up as the user sees them.
    WriteMarkedLanguage(QStringLiteral("Zz"));
    form->languagePart().ListLanguages();
    SwitchTo(QStringLiteral("Zz"));
    const struct {
        QMenu* menu;
        const char* item;
        const char* text;
    } cases[] = {
        {form->shellMenuPart().pMain, "miIgnore", "Zz Ignore 0"},
        {form->shellMenuPart().pMain, "miChannelSettings", "Zz ConfigureChannel 0"},
        {form->shellMenuPart().pMain, "miMainMenuHistory", "Zz MainWindow 133"},
        {form->shellMenuPart().pMain, "nLang", "Zz MainWindow 13"},
        {form->shellMenuPart().pMain, "nColor", "Zz MainWindow 2"},
        {form->shellMenuPart().N1, "N39", "Zz MainWindow 11"},
        {form->shellMenuPart().N1, "Web1", "Zz MainWindow 14"},
        {form->shellMenuPart().N1, "N3", "Zz MainWindow 12"},
        {form->shellTrayPart().pmTray, "miTrayAutoLoadWithWindows", "Zz Options 15"},
        {form->shellTrayPart().pmTray, "Close1", "Zz Buttons 22"},
        {form->chatPart().ChatMenuOf(ChatPart::ChatMenu::View), "N16", "Zz MainWindow 8"},
        {form->chatPart().ChatMenuOf(ChatPart::ChatMenu::View), "miFont", "Zz Options 19"},
        {form->chatPart().ChatMenuOf(ChatPart::ChatMenu::Tab), "N15", "Zz MainWindow 10"},
        {form->chatPart().ChatMenuOf(ChatPart::ChatMenu::Topic), "miTopicChange", "Zz Buttons 13"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.menu, nullptr) << c.item;
        QAction* shown = nullptr;
        for (QAction* a : c.menu->actions())
            if (a->objectName() == QLatin1String(c.item))
                shown = a;
        ASSERT_NE(shown, nullptr) << c.item;
        EXPECT_EQ(shown->text().toStdString(), c.text) << c.item;
    }
    // The help submenu's own caption.
    EXPECT_EQ(form->shellMenuPart().N1->title().toStdString(), "Zz MainWindow 7");
}

// The chat view's selection, tab and topic menus are not made with the window; made after a
// language switch they show that language's texts, and a later switch re-labels them.
TEST_F(LanguageBindingsTest, ChatMenusMadeOnFirstUseShowTheLanguageLoadedBefore)
{
    WriteMarkedLanguage(QStringLiteral("Zz"));
    WriteMarkedLanguage(QStringLiteral("Yy"));
    form->languagePart().ListLanguages();
    SwitchTo(QStringLiteral("Zz"));
    for (const char* name : {"pmChatMemoSelected", "pmCloseChan", "pmTopic"})
        EXPECT_EQ(form->findChild<QMenu*>(QLatin1String(name)), nullptr) << name << " was made before it was asked for";
    SwitchTo(QStringLiteral("Yy"));
    const struct {
        ChatPart::ChatMenu menu;
        const char* item;
        const char* text;  // after the language's name
    } cases[] = {
        {ChatPart::ChatMenu::Selected, "N29", "Buttons 28"},
        {ChatPart::ChatMenu::Tab, "N15", "MainWindow 10"},
        {ChatPart::ChatMenu::Tab, "N24", "MainWindow 9"},
        {ChatPart::ChatMenu::Topic, "miTopicChange", "Buttons 13"},
        {ChatPart::ChatMenu::Topic, "miTopicClear", "Buttons 1"},
        {ChatPart::ChatMenu::Topic, "miTopicCopy", "Buttons 28"},
    };
    for (const auto& c : cases) {
        QAction* item = form->chatPart().ChatMenuItem(c.menu, QLatin1String(c.item));
        ASSERT_NE(item, nullptr) << c.item;
        EXPECT_EQ(item->text().toStdString(), std::string("Yy ") + c.text) << c.item;
    }
    // Made once: asking again gives the same menu.
    EXPECT_EQ(form->chatPart().ChatMenuOf(ChatPart::ChatMenu::Topic), form->findChild<QMenu*>(QStringLiteral("pmTopic")));
    SwitchTo(QStringLiteral("Zz"));
    for (const auto& c : cases)
        EXPECT_EQ(form->chatPart().ChatMenuItem(c.menu, QLatin1String(c.item))->text().toStdString(), std::string("Zz ") + c.text)
            << c.item;
}

TEST_F(LanguageBindingsTest, SectionTheFileLacksEmptiesItsTargetsAndTheRestIsSet)
{
    WriteMarkedLanguage(QStringLiteral("Zz"));
    WriteMarkedLanguage(QStringLiteral("NoButtons"), QStringLiteral("Buttons"));
    form->languagePart().ListLanguages();
    SwitchTo(QStringLiteral("Zz"));
    SwitchTo(QStringLiteral("NoButtons"));
    int emptied = 0;
    int set = 0;
    for (const sLanguageBinding& row : LanguageBindings()) {
        if (row.target == LangTarget::Own)
            continue;
        for (const QString& text : Shown(row)) {
            if (qstrcmp(row.section, "Buttons") == 0) {
                EXPECT_TRUE(text.isEmpty()) << qPrintable(Where(row)) << " " << text.toStdString();
                ++emptied;
            } else {
                EXPECT_TRUE(text.startsWith(QStringLiteral("NoButtons "))) << qPrintable(Where(row));
                ++set;
            }
        }
    }
    EXPECT_GT(emptied, 0);
    EXPECT_GT(set, 0);
}

TEST_F(LanguageBindingsTest, UserListAndInputMenusFollowTheLanguage)
{
    WriteMarkedLanguage(QStringLiteral("Zz"));
    form->languagePart().ListLanguages();
    CreateMainUserList(*form);
    RichViewEdit input;
    form->chatPart().SetInputTextMenuTarget(&input);
    SwitchTo(QStringLiteral("Zz"));

    ASSERT_NE(UsersListMain.SearchEdit, nullptr);
    EXPECT_EQ(UsersListMain.SearchEdit->placeholderText().toStdString(), "Zz Buttons 47");
    const struct {
        int tag;
        const char* text;
    } items[] = {{100, "Zz UserList 41"}, {101, "Zz Options 103"}, {110, "Zz UserList 35"}, {132, "Zz UserList 27"},
                 {162, "Zz General 47"},  {191, "Zz UserList 43"}, {194, "Zz Options 94"},  {212, "Zz Options 106"}};
    for (const auto& item : items) {
        QAction* action = UsersListMain.OptionItem(item.tag);
        ASSERT_NE(action, nullptr) << item.tag;
        EXPECT_EQ(action->text().toStdString(), item.text) << item.tag;
    }
    // Separators keep their place and take no text.
    for (int tag : {102, 105, 108, 109, 192})
        if (QAction* action = UsersListMain.OptionItem(tag)) {
            EXPECT_TRUE(action->isSeparator()) << tag;
        }

    // The input-text menu of the chat editors: every captioned item now reads from the new file.
    int captioned = 0;
    for (const auto& item : InputTextMenu.EditItems)
        if (item && !item->isSeparator() && !item->text().isEmpty()) {
            EXPECT_TRUE(item->text().startsWith(QStringLiteral("Zz Buttons "))) << item->text().toStdString();
            ++captioned;
        }
    EXPECT_GT(captioned, 0);
}

TEST_F(LanguageBindingsTest, MainPanelButtonsAndPanelsTakeTheirHints)
{
    WriteMarkedLanguage(QStringLiteral("Zz"));
    form->languagePart().ListLanguages();
    form->shellSkinPart().CreatePanelButtons();
    SwitchTo(QStringLiteral("Zz"));
    const struct {
        int button;
        const char* hint;
    } cases[] = {{0, "Zz MainWindow 46"}, {4, "Zz MainWindow 54"}, {6, "Zz MainWindow 52"}, {7, "Zz Buttons 63"},
                 {8, "Zz Board 0"},       {9, "Zz Board 0"},       {18, "Zz MainWindow 15"}, {19, "Zz FileTransfer 7"}};
    for (const auto& c : cases) {
        SkinImage* image = MainGraphics.buttons[c.button].image;
        ASSERT_NE(image, nullptr) << c.button;
        EXPECT_EQ(image->toolTip().toStdString(), c.hint) << c.button;
        // A button to assistive technology, named by the same text.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(image);
        ASSERT_NE(iface, nullptr) << c.button;
        EXPECT_EQ(iface->role(), QAccessible::Button) << c.button;
        EXPECT_EQ(iface->text(QAccessible::Name).toStdString(), c.hint) << c.button;
    }
    // The frame's picture buttons show no hint and are named all the same: closing, docking to
    // the work area (maximizing), undocking (restoring) and minimizing.
    const struct {
        int button;
        const char* name;
    } frame[] = {{12, "Zz Buttons 5"}, {13, "Zz Buttons 72"}, {14, "Zz Buttons 73"}, {15, "Zz Buttons 74"}};
    for (const auto& f : frame) {
        SkinImage* image = MainGraphics.buttons[f.button].image;
        ASSERT_NE(image, nullptr) << f.button;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(image);
        ASSERT_NE(iface, nullptr) << f.button;
        EXPECT_EQ(iface->role(), QAccessible::Button) << f.button;
        EXPECT_EQ(iface->text(QAccessible::Name).toStdString(), f.name) << f.button;
    }
    EXPECT_EQ(MainGraphics.namePanel.hint.toStdString(), "Zz MainWindow 50");
    EXPECT_EQ(MainGraphics.statePanel.hint.toStdString(), "Zz MainWindow 51");
}

TEST_F(LanguageBindingsTest, ScaleItemNamesTheAutomaticScale)
{
    WriteMarkedLanguage(QStringLiteral("Zz"));
    form->languagePart().ListLanguages();
    const struct {
        double scale;
        const char* text;
    } cases[] = {{1.0, "100%"}, {1.25, "100%"}, {1.5, "150%"}, {1.75, "150%"}, {2.0, "225%"}};
    for (const auto& c : cases) {
        form->foundationPart().ScreenScale = c.scale;
        SwitchTo(QStringLiteral("Zz"));
        EXPECT_EQ(fOptions->cbSkinScale->itemText(0), QStringLiteral("Zz Options 102 (%1)").arg(QLatin1String(c.text)))
            << c.scale;
    }
}

TEST_F(LanguageBindingsTest, SpellcheckDictionariesFollowLanguageAndSetting)
{
    const QString folder = programDir.path() + QStringLiteral("/Spellcheck/");
    // A suffix in capitals and a folder named like a dictionary are not dictionaries.
    for (const char* file : {"de_DE.aff", "de_DE.dic", "fr_FR.aff", "fr_FR.dic", "en_US.aff", "en_US.dic", ".aff", "x.dic",
                             "es_ES.AFF"})
        QFile(folder + QLatin1String(file)).open(QIODevice::WriteOnly);
    QDir().mkpath(folder + QStringLiteral("pt_PT.aff"));
    const QString program = programDir.path() + QLatin1Char('/');
    const struct {
        const char* language;
        bool enabled;
        QStringList expected;
    } cases[] = {
        {"GERMAN", true, {"en_US", "ru_RU", "de_DE", "fr_FR"}},
        {"English", true, {"en_US", "ru_RU", "fr_FR"}},
        {"Ukrainian", true, {"en_US", "ru_RU", "uk_UA", "fr_FR"}},
        {"italian", true, {"en_US", "ru_RU", "it_IT", "fr_FR"}},
        {"German", false, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpellcheckDictionaryNames(program, QString::fromLatin1(c.language), c.enabled), c.expected) << c.language;

    WriteMarkedLanguage(QStringLiteral("German"));
    form->languagePart().ListLanguages();
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::SpellcheckEnabled, true);
    SwitchTo(QStringLiteral("German"));
    EXPECT_EQ(SpellcheckDictionaries.Names, (QStringList{"en_US", "ru_RU", "de_DE", "fr_FR"}));
    // ru_RU has no files: it stays in the list, unloaded.
    EXPECT_EQ(SpellcheckDictionaries.Loaded, (QList<bool>{true, false, true, true}));
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::SpellcheckEnabled, false);
    SwitchTo(QStringLiteral("German"));
    EXPECT_TRUE(SpellcheckDictionaries.Names.isEmpty());
}

// The conference's controls are made when a conference first needs them, after the language was
// applied to the main window: they come with the loaded language's texts, and making them sets no
// other text of the window.
TEST_F(LanguageBindingsTest, ConferenceControlsMadeAfterTheLanguageShowItsTexts)
{
    ASSERT_TRUE(QFile::copy(testenv::sourceDir() + QStringLiteral("data/Languages/English.lng"),
                            programDir.path() + QStringLiteral("/Languages/English.lng")));
    WriteMarkedLanguage(QStringLiteral("Zz"));
    form->languagePart().ListLanguages();
    SwitchTo(QStringLiteral("Zz"));
    ASSERT_EQ(form->findChild<QWidget*>(QStringLiteral("btVideoConferenceConnect")), nullptr)
        << "the start made the conference panel";
    // A text of the window outside the panel that the window's code changed stays as it was.
    const sLanguageBinding* outside = nullptr;
    QObject* changed = nullptr;
    for (const sLanguageBinding& row : LanguageBindings()) {
        if (qstrcmp(row.form, "TfChatClient") != 0 || row.target != LangTarget::Caption
            || QByteArray(row.control).contains("VideoConference"))
            continue;
        for (QObject* target : BoundTargetsOf(form.get(), row))
            if (!changed && target->metaObject()->indexOfProperty("text") >= 0) {
                outside = &row;
                changed = target;
            }
    }
    ASSERT_NE(changed, nullptr);
    changed->setProperty("text", QStringLiteral("changed by the window"));

    form->mediaLines().CreateConferenceControls();
    // A button that shows only its picture is named by its hint for assistive technology.
    auto* leave = form->findChild<QAbstractButton*>(QStringLiteral("btVideoConferenceDisconnect"));
    ASSERT_NE(leave, nullptr);
    ASSERT_TRUE(leave->text().isEmpty());
    EXPECT_FALSE(leave->toolTip().isEmpty());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(leave)->text(QAccessible::Name), leave->toolTip());
    int checked = 0;
    for (const sLanguageBinding& row : LanguageBindings()) {
        if (qstrcmp(row.form, "TfChatClient") != 0 || !QByteArray(row.control).startsWith("btVideoConference"))
            continue;
        const QStringList shown = Shown(row);
        ASSERT_EQ(shown.size(), 1) << qPrintable(Where(row));
        EXPECT_EQ(shown.first().toStdString(), Expected(row).toStdString()) << qPrintable(Where(row));
        ++checked;
    }
    EXPECT_EQ(checked, 5);
    EXPECT_EQ(BoundTextOfObject(changed, *outside), QStringLiteral("changed by the window"));
}

// The settings dialog labelled by the shipped English language file: every tree node, page and
// control shows the text that belongs to it, and every shipped language file holds every text the
// dialog asks for.
#include "tests/shell/options/OptionsFixture.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "client/language/LanguageBindings.h"
#include "client/language/LanguagePart.h"
#include "client/shell/ShellSettingsPart.h"

namespace {

class OptionsLabels : public OptionsFixture {
protected:
    // Copies the file first, then lists the languages, names one in the settings and loads it;
    // each step relies on the one before. The ASSERT macros require a void function and on failure
    // leave only this helper, not the calling test.
    void LoadShippedEnglish()
    {
        // QFile::copy does not overwrite, so this also fails if the target already exists.
        ASSERT_TRUE(QFile::copy(testenv::sourceDir() + QStringLiteral("data/Languages/English.lng"),
                                programDir.path() + QStringLiteral("/Languages/English.lng")));
        client->languagePart().ListLanguages();
        client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Language, QStringLiteral("English"));
        ASSERT_TRUE(client->languagePart().LoadLanguage());
    }

    // Counts nodes depth first, with a parent before its children, whether or not they are
    // expanded. Index 2 is "View" and index 3 its first child, "Main window". An index past the
    // end gives a marker text, so the comparison fails with a readable message.
    QString NodeText(int index) const
    {
        QTreeWidgetItemIterator it(options->tvOptions);
        for (int i = 0; *it; ++it, ++i)
            if (i == index)
                return (*it)->text(0);
        return QStringLiteral("<no node>");
    }

    // Reads the caption through a binding row made up on the spot, so the control is found by the
    // same kind of row the language table uses. Only a null result becomes the marker; a caption
    // that is empty but not null is returned as it is.
    QString TextOf(const char* name) const
    {
        const QString text = BoundTextOf(options, sLanguageBinding{"TfOptions", name, LangTarget::Caption, 0, "", 0});
        return text.isNull() ? QStringLiteral("<no control>") : text;
    }
};

}  // namespace

TEST_F(OptionsLabels, TreeNodesReadTheirPagesInEnglish)
{
    LoadShippedEnglish();
    const struct {
        int node;
        const char* text;
        // Parent and first child share a page: nodes 2 and 3 both expect pgMainWindowView, nodes
        // 10 and 11 both pgFileTransfer.
        int page;  // the page the node shows (the parent nodes pass on to their first child)
    } nodes[] = {
        {0, "General", pgGeneral},
        {1, "Network", pgNetwork},
        {2, "View", pgMainWindowView},
        {3, "Main window", pgMainWindowView},
        {4, "Channels", pgChannelsView},
        {5, "Users", pgUsersView},
        {6, "Taskbar and tray", pgTaskbar},
        {7, "Controls", pgControls},
        {8, "Sounds", pgSounds},
        {9, "History", pgHistory},
        {10, "Features", pgFileTransfer},
        {11, "File transfer", pgFileTransfer},
        {12, "Audio and video calls", pgVideoCallsMain},
        {13, "Desktop sharing", pgScreenStream},
    };
    QStringList seen;
    for (const auto& n : nodes) {
        SCOPED_TRACE(n.node);
        EXPECT_EQ(NodeText(n.node), QString::fromUtf8(n.text));
        seen << NodeText(n.node);
        QTreeWidgetItemIterator it(options->tvOptions);
        for (int i = 0; i < n.node; ++i)
            ++it;
        // Making the item current is what switches the page. The page is read right after it, with
        // no event loop in between, so the switch has to happen within this call.
        options->tvOptions->setCurrentItem(*it);
        EXPECT_EQ(options->CurrentPage(), n.page);
    }
    // No two nodes read alike.
    seen.removeDuplicates();
    // One text was added per table row, so 14 remain only if they all differ. The number has to
    // follow the table when a node is added or removed.
    EXPECT_EQ(seen.size(), 14);
    EXPECT_EQ(options->windowTitle(), QStringLiteral("Settings"));
}

TEST_F(OptionsLabels, EveryPageShowsItsOwnLabels)
{
    LoadShippedEnglish();
    // Rows are matched by control name, because a text alone is not unique: "General settings" is
    // expected on three group boxes and "Pop-up messages" on two controls. A name that finds
    // nothing reads as "<no control>" and fails with the name printed.
    const struct {
        const char* control;
        const char* text;
    } labels[] = {
        // General
        {"GroupBox6", "Server address"},
        {"GroupBox16", "Language"},
        {"GroupBox21", "Program"},
        {"cbAutoLoad", "Start with the desktop session"},
        {"cbCheckForUpdatesEnabled", "Check for updates automatically"},
        // Network
        {"gbProxy", "Proxy server"},
        {"btConfigureProxy", "Proxy settings..."},
        {"gbLocalPorts", "Local ports"},
        {"lbLocalTCP", "TCP port:"},
        // Main window
        {"GroupBox7", "Skin"},
        {"gbUserListItemSize", "Icon size"},
        {"gbFonts", "Fonts"},
        {"btChannelsMessagesFont", "Chat font..."},
        {"btTraypopupMessagesFont", "Pop-up messages"},
        {"pBulletinBoardFontExample", "Sample text"},
        {"cbSpellcheckEnabled", "Check spelling while typing"},
        // Channels
        {"gbChannelsView", "Channel view"},
        {"GroupBox23", "Show in messages"},
        {"cbFormOt2", "IP address"},
        {"gbMainTrayPopupMessages", "Pop-up messages"},
        {"btOpenChannelsSettings", "Channel settings"},
        // Users
        {"gbPrimaryUserList", "Main user list"},
        {"gbSecondaryUserListView", "Features"},
        {"gbPrimaryUserListColumns", "Columns"},
        {"cbPrimaryUserListColumnsIT", "Idle time"},
        {"cbSecondaryUserListColumnsAP", "Activity"},
        {"btOpenGroupsConfigure", "Contact groups..."},
        // Taskbar and tray
        {"gbTaskbarButtons", "Taskbar buttons"},
        {"gbTrayIcons", "Tray icons"},
        // Controls
        {"GroupBox9", "General settings"},
        {"rbEnter", "Enter sends, Ctrl+Enter starts a new line"},
        {"gbUserListDefaultAction", "Default action of the user list"},
        {"rbUserListDefaultMessage", "Send message"},
        {"btUserListExternalCommandsConfigure", "External commands"},
        // Sounds
        {"GroupBox1", "Events"},
        {"cbSoundsD", "Disable all sounds"},
        {"btPlay", "Play"},
        // History
        {"gbHistoryMain", "General settings"},
        {"gbHistoryLimits", "History limits"},
        // File transfer
        {"gbFilesReceiveCatalog", "Folder for received files"},
        {"btChangeDir", "Change..."},
        {"GroupBox19", "Transfer options"},
        // Audio and video calls
        {"gbVideoCallsMainSettings", "General settings"},
        {"btVideoCallsSetFormat", "Audio and video format..."},
        // Desktop sharing
        {"gbDesktopMainSettings", "Access to my desktop"},
        {"gbDesktopAccessPassword", "Password:"},
        // The dialog's buttons
        {"btDefaults", "Defaults"},
        {"btApply", "Apply"},
    };
    for (const auto& l : labels)
        EXPECT_EQ(TextOf(l.control), QString::fromUtf8(l.text)) << l.control;

    // The sounds list names the events in the order of their switches.
    const QStringList sounds = {QStringLiteral("Personal message received"), QStringLiteral("Own message posted"),
                                QStringLiteral("Message in a public channel"), QStringLiteral("Message in a private chat"),
                                QStringLiteral("User comes online"),          QStringLiteral("User goes offline"),
                                QStringLiteral("Action or channel event"),     QStringLiteral("Channel window opened"),
                                QStringLiteral("Incoming file"),               QStringLiteral("Incoming voice call")};
    // An ASSERT, because the loop below dereferences item(row), which is null for a row past the
    // end of the list.
    ASSERT_EQ(options->cbSounds->count(), sounds.size());
    for (int row = 0; row < sounds.size(); ++row)
        EXPECT_EQ(options->cbSounds->item(row)->text(), sounds[row]) << row;
    // The access modes and the description of the chosen one.
    EXPECT_EQ(options->cbDesktopAccessMode->itemText(0), QStringLiteral("Nobody"));
    EXPECT_EQ(options->cbDesktopAccessMode->itemText(1), QStringLiteral("On request"));
    // If index 0 is already current, Qt emits no change signal, so the description must be right
    // from the start as well as after a switch. Index 1 then tests a real change.
    options->cbDesktopAccessMode->setCurrentIndex(0);
    EXPECT_EQ(options->lbDesktopAccessModeDescription->text(), QStringLiteral("Nobody can see your desktop or control it."));
    options->cbDesktopAccessMode->setCurrentIndex(1);
    EXPECT_EQ(options->lbDesktopAccessModeDescription->text(),
              QStringLiteral("Every request to see your desktop asks you first."));
}

TEST_F(OptionsLabels, EveryPageFitsItsWidthInEnglish)
{
    LoadShippedEnglish();
    // Comes before the measuring, so that whatever it reveals counts towards the page widths.
    options->RevealStoredMessagesOption();
    // Showing the dialog makes Qt polish and lay out the widgets, so that pcOptions has its real
    // width when it is compared.
    options->show();
    // The shipped texts are short enough that no page needs to scroll sideways: nothing is cut
    // off at the right.
    for (int page = 0; page < OptionsPageCount; ++page) {
        SCOPED_TRACE(page);
        options->SelectPage(page);
        // Layout changes are normally handled later by the event loop, which does not run here.
        // Activating the layout brings its minimum size up to date before it is read.
        options->Pages[page]->layout()->activate();
        // The minimum size is the least the page can shrink to without cutting off its contents; a
        // page exactly as wide as pcOptions still fits.
        EXPECT_LE(options->Pages[page]->layout()->minimumSize().width(), options->pcOptions->width());
    }
    options->close();
}

TEST_F(OptionsLabels, NoControlShowsItsObjectName)
{
    LoadShippedEnglish();
    // A control that no text reaches would still read as its object name.
    for (QWidget* w : options->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        // Without an object name there is nothing to compare, as with helper widgets that Qt
        // creates inside its own controls.
        if (name.isEmpty())
            continue;
        QString text;
        // QAbstractButton covers push buttons, check boxes and radio buttons alike. Widgets that
        // are not buttons, group boxes or labels are skipped.
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            text = b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            text = g->title();
        else if (auto* l = qobject_cast<QLabel*>(w))
            text = l->text();
        else
            continue;
        // An empty text passes this check and the next, since the name is known not to be empty
        // here.
        EXPECT_NE(text, name) << "shows its object name";
        // Also catches a control that reads as some other control's name, such as "cbAutoLoad" on
        // a label. The match is case-sensitive, so a caption beginning with a capital letter is
        // not affected.
        EXPECT_FALSE(text.startsWith(QStringLiteral("cb")) || text.startsWith(QStringLiteral("rb"))
                     || text.startsWith(QStringLiteral("bt")) || text.startsWith(QStringLiteral("lb"))
                     || text.startsWith(QStringLiteral("gb")))
            << name.toStdString() << " reads " << text.toStdString();
    }
}

TEST_F(OptionsLabels, EveryShippedLanguageHoldsEveryBoundTextAndTheDialogsOwn)
{
    // Each shipped file in turn is the loaded language; each text of the binding table and each
    // text the dialog looks up itself is there and not empty.
    QDirIterator files(testenv::sourceDir() + QStringLiteral("data/Languages"), {QStringLiteral("*.lng")});
    int languages = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        // Drops only the last suffix, so "English.lng" gives "English", the form in which the
        // language setting names it.
        const QString name = QFileInfo(path).completeBaseName();
        SCOPED_TRACE(name.toStdString());
        // Clears the way for the copy, which would fail on an existing file. The result is ignored
        // because there is usually nothing to remove.
        QFile::remove(programDir.path() + QStringLiteral("/Languages/") + name + QStringLiteral(".lng"));
        ASSERT_TRUE(QFile::copy(path, programDir.path() + QStringLiteral("/Languages/") + name + QStringLiteral(".lng")));
        client->languagePart().ListLanguages();
        client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Language, name);
        ASSERT_TRUE(client->languagePart().LoadLanguage());
        // Goes through the whole binding table, whichever form a row belongs to, so a new row
        // needs its text in every shipped file.
        for (const sLanguageBinding& row : LanguageBindings()) {
            EXPECT_FALSE(client->languageTexts().GetLangString(QString::fromLatin1(row.section), row.text).isEmpty())
                << row.form << "." << row.control << " " << row.section << " " << row.text;
        }
        // The texts the dialog's code looks up itself.
        for (int text : {34, 102, 127, 129, 130, 131})
            EXPECT_FALSE(client->languageTexts().GetLangString(QStringLiteral("Options"), text).isEmpty()) << text;
        EXPECT_FALSE(client->languageTexts().GetLangString(QStringLiteral("System"), 7).isEmpty());
        ++languages;
    }
    // With no language files found the loop body never runs and nothing would be checked; this
    // keeps such a run from passing.
    EXPECT_GE(languages, 1);
}

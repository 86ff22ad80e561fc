#include "client/language/LanguagePart.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include "client/foundation/dialogs/MessageBox.h"
#include "client/chat/ChatPart.h"
#include "client/parts/ChatLines.h"
#include "client/contacts/ContactsPart.h"
#include "client/mainform/FoundationPart.h"
#include "client/shell/ShellMenuPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/ShellTrayPart.h"
#include "client/mainform/hvApplication.h"
#include "client/language/LanguageApply.h"
#include "client/language/SpellcheckDictionaries.h"
#include "client/contacts/hvUsersList.h"
#include <QCoreApplication>


LanguagePart::LanguagePart() = default;
LanguagePart::~LanguagePart() = default;

namespace {

// The program folder (ends with "/"); the running program's own folder until start-up has set it.
QString ProgramFolderOf(const hvPartLinks& c)
{
    QString folder = c.foundationPart().ProgramFolder.isEmpty() ? QCoreApplication::applicationDirPath() : c.foundationPart().ProgramFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString LanguagesFolder(const QString& programFolder)
{
    return programFolder + QStringLiteral("Languages/");
}

}  // namespace

QString LanguagePart::GetLangString(const QString& section, int index) const
{
    return LanguageFile.Lookup(section, index);
}

void LanguagePart::ListLanguages()
{
    LanguageList.clear();
    const QDir folder(LanguagesFolder(ProgramFolderOf(links())));
    // Directory order, as the folder search returns it; the list is not sorted.
    const QFileInfoList entries = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        const QString fileName = entry.fileName();
        if (entry.suffix().toLower() != QLatin1String("lng"))
            continue;
        const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
        LanguageList.append(fileName.left(dot));
    }

    if (!nLang) {
        // The language menu stays hidden; the language is chosen in the settings dialog.
        nLang = new QMenu(&formWindow());
        nLang->setObjectName(QStringLiteral("nLang"));
        nLang->menuAction()->setVisible(false);
    }
    for (QAction*& item : LanguageMenuItems) {
        delete item;
        item = nullptr;
    }
    // Only the first fifty languages get a menu item.
    for (int i = 0; i < LanguageList.size() && i < MaxLanguageMenuItems; ++i) {
        QAction* item = new QAction(LanguageList.at(i), nLang);
        item->setCheckable(true);
        item->setData(i);   // the item's tag
        QObject::connect(item, &QAction::triggered, &formWindow(), [this, item] { LanguageItemClick(item); });
        nLang->addAction(item);
        LanguageMenuItems[i] = item;
    }
    LanguageFile.LanguageLines.clear();
    LanguageFile.Index();
}

QString LanguagePart::LanguageFilePath(const QString& name) const
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return QString();
    const QString folder = LanguagesFolder(ProgramFolderOf(links()));
    const QString exact = folder + name + QStringLiteral(".lng");
    if (QFileInfo(exact).isFile())
        return exact;
    // Language names are file names, and the settings may spell them in another case.
    const QString wanted = (name + QStringLiteral(".lng")).toLower();
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& file : files) {
        if (file.toLower() == wanted)
            return folder + file;
    }
    return QString();
}

bool LanguagePart::LoadLanguage()
{
    hvPartLinks& c = links();
    QString& name = c.shellSettingsPart().sMainSettings.Language;
    QString path = LanguageFilePath(name);
    if (path.isEmpty()) {
        name = QStringLiteral("English");
        if (!LanguageList.isEmpty() && !LanguageList.contains(name, Qt::CaseInsensitive))
            name = LanguageList.first();
        path = LanguageFilePath(name);
    }
    if (path.isEmpty() || !LanguageFile.LoadFromFile(path)) {
        ShowMessageBox(QStringLiteral("Program's start-up folder is corrupted (400)"), mbIconError, mbButtonsOK);
        c.foundationPart().StartupFailed = true;
        Application.Terminate();
        return false;
    }
    for (QAction* item : LanguageMenuItems) {
        if (item)
            item->setChecked(item->text() == name);
    }
    // The main form's menus belong to it from the start, so every load finds them to re-label.
    c.shellMenuPart().BuildMainMenu();
    c.shellTrayPart().BuildTrayMenu();
    for (ChatPart::ChatMenu menu : {ChatPart::ChatMenu::View, ChatPart::ChatMenu::Selected, ChatPart::ChatMenu::Tab,
                                    ChatPart::ChatMenu::Topic})
        c.chatPart().ChatMenuOf(menu);
    ApplyLanguageToForms(name);
    ApplyLanguageToMainPanel();
    c.chatLines().ApplyLanguageToChatTabs();
    ApplyLanguageToUserList(UsersListMain);
    ApplyLanguageToUserList(UsersListStat);
    for (const LanguageApplier& applier : appliers_)
        applier();
    c.contactsPart().RebuildAccountsMenu();
    c.chatLines().ShowCurrentTopic();
    LoadSpellcheckDictionaries(ProgramFolderOf(c), c.shellSettingsPart().sMainSettings.Language, c.shellSettingsPart().sMainSettings.SpellcheckEnabled);
    c.chatPart().LoadSpellDictionaries(name);
    LanguageLoaded = true;
    return true;
}

void LanguagePart::ApplyLanguageToLateForm(QWidget* form, const char* className)
{
    if (LanguageLoaded)
        ApplyLanguageToForm(form, className, shellSettingsPart().sMainSettings.Language);
}

void LanguagePart::LanguageItemClick(QAction* sender)
{
    hvPartLinks& c = links();
    const int tag = sender ? sender->data().toInt() : -1;
    if (tag >= 0 && tag < LanguageList.size()) {
        c.shellSettingsPart().sMainSettings.Language = LanguageList.at(tag);
        LoadLanguage();
        c.chatLines().SaveViewerLanguage(LanguageList.at(tag));
    }
    c.shellSettingsPart().SaveMainSettings();
}

void LanguagePart::AddLanguageApplier(LanguageApplier applier)
{
    if (applier)
        appliers_.push_back(std::move(applier));
}

void LanguagePart::ClearReplacementTexts()
{
    ClearReplacementItems(ReplacementTexts, ReplacementTextsCount);
}

void LanguagePart::FillReplacementTexts(hvDataGet& data)
{
    FillReplacementItems(data, ReplacementTexts, ReplacementTextsCount);
}

QString LanguagePart::GetChannelEventText(int kind, int female) const
{
    if (kind != 2 && kind != 3)
        return QString();
    QString text;
    if (FindReplacementText(ReplacementTexts, ReplacementTextsCount, shellSettingsPart().sMainSettings.Language, kind, female,
                            EventVariantByte, text))
        return text;
    if (kind == 2)
        return GetLangString(QStringLiteral("MainWindow"), female == 0 ? 23 : 24);
    return GetLangString(QStringLiteral("MainWindow"), female == 0 ? 25 : 26);
}

QString LangString(const QString& section, int index)
{
    return MainFormWindow() ? languagePart().GetLangString(section, index) : QString();
}

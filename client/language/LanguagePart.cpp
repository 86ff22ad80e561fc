#include "client/language/LanguagePart.h"

#include <QMainWindow>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include "client/parts/ChatLines.h"
#include "client/parts/LanguageHost.h"
#include <QCoreApplication>


LanguagePart::LanguagePart() = default;
LanguagePart::~LanguagePart() = default;

namespace {

// The program folder (ends with "/"); the running program's own folder until start-up has set it.
QString ProgramFolderOf(const hvLinks& c)
{
    const QString set = c.languageHost().ProgramFolder();
    QString folder = set.isEmpty() ? QCoreApplication::applicationDirPath() : set;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString LanguagesFolder(const QString& programFolder)
{
    return programFolder + QStringLiteral("Languages/");
}

}  // namespace

QString LanguagePart::ProgramFolderPath() const
{
    return ProgramFolderOf(links());
}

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
    hvLanguageHost& host = languageHost();
    QString name = host.LanguageSetting();
    QString path = LanguageFilePath(name);
    if (path.isEmpty()) {
        name = QStringLiteral("English");
        if (!LanguageList.isEmpty() && !LanguageList.contains(name, Qt::CaseInsensitive))
            name = LanguageList.first();
        host.SetLanguageSetting(name);
        path = LanguageFilePath(name);
    }
    if (path.isEmpty() || !LanguageFile.LoadFromFile(path)) {
        host.LanguageFileMissing();
        return false;
    }
    for (QAction* item : LanguageMenuItems) {
        if (item)
            item->setChecked(item->text() == name);
    }
    host.HandOutLanguage(name);
    LanguageLoaded = true;
    return true;
}

void LanguagePart::ApplyLanguageToLateForm(QWidget* form, const char* className)
{
    if (LanguageLoaded)
        languageHost().ApplyLanguageToForm(form, className, languageHost().LanguageSetting());
}

void LanguagePart::LanguageItemClick(QAction* sender)
{
    hvLinks& c = links();
    const int tag = sender ? sender->data().toInt() : -1;
    if (tag >= 0 && tag < LanguageList.size()) {
        c.languageHost().SetLanguageSetting(LanguageList.at(tag));
        LoadLanguage();
        c.chatLines().SaveViewerLanguage(LanguageList.at(tag));
    }
    c.languageHost().SaveLanguageSetting();
}

void LanguagePart::AddLanguageApplier(LanguageApplier applier)
{
    if (applier)
        appliers_.push_back(std::move(applier));
}

void LanguagePart::RunLanguageAppliers()
{
    for (const LanguageApplier& applier : appliers_)
        applier();
}

void LanguagePart::ClearReplacementTexts()
{
    ClearReplacementItems(ReplacementTexts, ReplacementTextsCount);
}

void LanguagePart::HandleReplacementTexts(hvDataGet& data)
{
    FillReplacementItems(data, ReplacementTexts, ReplacementTextsCount);
}

QString LanguagePart::GetChannelEventText(int kind, int female) const
{
    if (kind != 2 && kind != 3)
        return QString();
    QString text;
    if (FindReplacementText(ReplacementTexts, ReplacementTextsCount, languageHost().LanguageSetting(), kind, female,
                            EventVariantByte, text))
        return text;
    if (kind == 2)
        return GetLangString(QStringLiteral("MainWindow"), female == 0 ? 23 : 24);
    return GetLangString(QStringLiteral("MainWindow"), female == 0 ? 25 : 26);
}

QString LangString(const QString& section, int index)
{
    const hvLinks* form = hvLinks::OfMainForm();
    return form ? form->languageTexts().GetLangString(section, index) : QString();
}

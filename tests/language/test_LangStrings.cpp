// Every text the code asks for by a literal section and number exists in the shipped English
// language file as a non-empty line, inside its section.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "client/language/hvLanguageFile.h"
#include "tests/support/TestEnvironment.h"

namespace {

// The sections of the language file; a literal pair naming one of them is a text request.
const char* const kSections[] = {
    "Account", "AddLink", "AddState", "Administration", "Authorisation", "Bans", "Board", "Buttons",
    "ChannelsList", "CheckForUpdates", "ConfigureChannel", "FileTransfer", "FirstStart", "General", "Ignore",
    "Invite", "MainWindow", "Messages", "Options", "Password", "Plugins", "Rights", "ScreenStreaming", "Smilies",
    "System", "Topic", "UserGroupsConfigure", "UserList", "Voice", "History", "ImageViewer"};

// One place in the sources that asks for a text. Numbers count from 0 within the section, and
// where holds the path below the source folder and the line, joined by a colon, for the failure
// message.
struct TextUse {
    QString section;
    int number = 0;
    QString where;
};

// Collects text requests by matching patterns against the raw source, without parsing C++. Three
// forms are found: a literal section beside a number, a call of a lambda that fixes the section,
// and a variable holding the section name. Requests whose number is computed at run time are not
// seen. The same text asked for twice is listed twice; the caller sorts that out.
QList<TextUse> ScanSources(const QString& top)
{
    QStringList names;
    for (const char* s : kSections)
        names << QString::fromLatin1(s);
    // ("Section", 12) or (QStringLiteral("Section"), 12) or (QLatin1String("Section"), 12), followed
    // by ")" or "," — GetLangString, the subsystems' own wrappers and line helpers alike.
    const QRegularExpression use(
        QStringLiteral(R"re(\(\s*(?:QStringLiteral\s*\(|QLatin1String\s*\(|QString::fromLatin1\s*\(|u)?\s*"(%1)"\s*\)?\s*,\s*(\d+)\s*[,)])re")
            .arg(names.join(QLatin1Char('|'))));
    // Group 1 is the lambda's name and group 2 the section. The lambda must take a single int, and
    // the section must stand on the line of the opening brace, before any closing one.
    const QRegularExpression lambda(
        QStringLiteral(R"re(\b(\w+)\s*=\s*\[[^\]]*\]\s*\(\s*int\s+\w+\s*\)\s*\{[^}\n]*"(%1)")re")
            .arg(names.join(QLatin1Char('|'))));
    // Group 1 is the variable's name and group 2 the section it is set to.
    const QRegularExpression variable(
        QStringLiteral(R"re(QString\s+(\w+)\s*=\s*(?:QStringLiteral|QLatin1String)\s*\(\s*"(%1)"\s*\)\s*;)re")
            .arg(names.join(QLatin1Char('|'))));
    QList<TextUse> uses;
    for (const char* folder : {"client", "historyviewer", "imageviewer", "transfernotify", "platform"}) {
        // The folder name is appended directly, so top has to end with a slash.
        QDirIterator it(top + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            auto record = [&](const QString& section, const QString& number, qsizetype at) {
                const int line = int(text.left(at).count(QLatin1Char('\n'))) + 1;
                uses.append({section, number.toInt(), path.mid(top.size()) + QLatin1Char(':') + QString::number(line)});
            };
            for (auto m = use.globalMatch(text); m.hasNext();) {
                const auto match = m.next();
                record(match.captured(1), match.captured(2), match.capturedStart());
            }
            // A one-line lambda that fixes the section, such as
            //   auto lang = [&](int n) { return GetLangString(QStringLiteral("Authorisation"), n); };
            // and a text variable holding a section name, such as
            //   const QString mw = QStringLiteral("MainWindow"); ... LangText(mw, 12)
            for (auto m = lambda.globalMatch(text); m.hasNext();) {
                const auto match = m.next();
                // The captured name is built into a second pattern: for lang it finds lang(12) and
                // takes 12 as the number. A name made of word characters needs no escaping.
                const QRegularExpression call(QStringLiteral(R"re(\b%1\(\s*(\d+)\s*\))re").arg(match.captured(1)));
                // The search starts behind the definition and runs to the end of the file, since
                // scopes are not tracked.
                for (auto c = call.globalMatch(text, match.capturedEnd()); c.hasNext();) {
                    const auto hit = c.next();
                    record(match.captured(2), hit.captured(1), hit.capturedStart());
                }
            }
            for (auto m = variable.globalMatch(text); m.hasNext();) {
                const auto match = m.next();
                // With mw set to "MainWindow", LangText(mw, 12) is recorded as MainWindow 12. The
                // variable has to be the first argument and the number a literal right after it.
                const QRegularExpression call(QStringLiteral(R"re(\(\s*%1\s*,\s*(\d+)\s*[,)])re").arg(match.captured(1)));
                for (auto c = call.globalMatch(text, match.capturedEnd()); c.hasNext();) {
                    const auto hit = c.next();
                    // The offset is that of the call, so a failure points to the request and not
                    // to the variable's definition.
                    record(match.captured(2), hit.captured(1), hit.capturedStart());
                }
            }
        }
    }
    return uses;
}

}  // namespace

TEST(LangStrings, EveryLiteralTextRequestHasAnEnglishLine)
{
    const QString top = testenv::sourceDir();
    hvLanguageFile english;
    ASSERT_TRUE(english.LoadFromFile(top + QStringLiteral("data/Languages/English.lng")));
    const QList<TextUse> uses = ScanSources(top);
    // The lookup itself is one of the uses, so an empty scan means the pattern no longer matches the code.
    ASSERT_FALSE(uses.isEmpty());
    // Holds only the texts already reported as missing, so each one fails once, with the first
    // place that uses it, however many others ask for it.
    QSet<QString> reported;
    for (const TextUse& use : uses) {
        const QString key = use.section + QLatin1Char('#') + QString::number(use.number);
        if (reported.contains(key))
            continue;
        // Trimming makes a line of blanks count as missing too.
        if (english.Lookup(use.section, use.number).trimmed().isEmpty()) {
            reported.insert(key);
            // The failure does not end the test, so one run names every missing text.
            ADD_FAILURE() << qPrintable(key) << " is empty or missing in English.lng (used at " << qPrintable(use.where)
                          << ")";
        }
    }
}

// Guards the length of the sections independently of what the sources ask for. Deleting a line
// moves the later texts of its section up by one, so in a section without spare lines the highest
// number comes out empty.
TEST(LangStrings, EnglishFileHoldsEverySectionWithItsLines)
{
    const struct {
        const char* section;
        // The highest number that must exist, counted from 0: 146 for MainWindow calls for at
        // least 147 lines. Longer sections pass as well.
        int highest;
    } table[] = {{"Account", 27},       {"AddLink", 10},      {"AddState", 9},       {"Administration", 122},
                 {"Authorisation", 41}, {"Bans", 46},         {"Board", 47},         {"Buttons", 67},
                 {"ChannelsList", 14},  {"CheckForUpdates", 10}, {"ConfigureChannel", 7}, {"FileTransfer", 58},
                 {"FirstStart", 11},    {"General", 58},      {"Ignore", 42},        {"Invite", 1},
                 {"MainWindow", 146},   {"Messages", 46},     {"Options", 144},      {"Password", 7},
                 {"Plugins", 8},        {"Rights", 10},       {"ScreenStreaming", 27}, {"Smilies", 3},
                 {"System", 65},        {"Topic", 3},         {"UserGroupsConfigure", 9}, {"UserList", 56},
                 {"Voice", 39}};
    hvLanguageFile english;
    ASSERT_TRUE(english.LoadFromFile(testenv::sourceDir() + QStringLiteral("data/Languages/English.lng")));
    for (const auto& row : table) {
        EXPECT_FALSE(english.Lookup(QLatin1String(row.section), row.highest).isEmpty())
            << row.section << " has fewer than " << row.highest + 1 << " lines";
    }
    // Texts whose placeholders the callers replace keep them exactly.
    EXPECT_TRUE(english.Lookup(QStringLiteral("MainWindow"), 43).contains(QLatin1String("%SERV%")));
    // The comparison is case-sensitive and includes both percent signs, so %code% would fail.
    EXPECT_TRUE(english.Lookup(QStringLiteral("System"), 56).contains(QLatin1String("%CODE%")));
    EXPECT_TRUE(english.Lookup(QStringLiteral("Authorisation"), 17).contains(QLatin1String("%NAME%")));
    // This text carries two placeholders, and each is checked by itself so that a failure tells
    // which one is gone.
    EXPECT_TRUE(english.Lookup(QStringLiteral("System"), 37).contains(QLatin1String("%SERV%")));
    EXPECT_TRUE(english.Lookup(QStringLiteral("System"), 37).contains(QLatin1String("%VER%")));
}

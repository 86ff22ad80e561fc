// Language file format: line splitting, encodings and the section-header rules of the lookup.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "client/language/hvLanguageFile.h"

namespace {

const QString kHeader = QString(30, QLatin1Char('='));

hvLanguageFile FileFrom(const QString& text)
{
    hvLanguageFile file;
    file.LoadFromBytes(QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    return file;
}

struct LookupCase {
    const char* what;
    QString text;
    const char* section;
    int index;
    QString expected;
};

}  // namespace

TEST(LanguageFile, HeaderAndLookupRules)
{
    const QString buttons = kHeader + QStringLiteral("Buttons=====\n") + QStringLiteral("OK\nCancel\nApply\n");
    const LookupCase cases[] = {
        {"plain header, any case", buttons, "bUTTons", 0, QStringLiteral("OK")},
        {"plain header, text 2", buttons, "Buttons", 2, QStringLiteral("Apply")},
        {"text beyond the section", buttons, "Buttons", 5, QString()},
        {"negative text number", buttons, "Buttons", -1, QString()},
        {"unknown section", buttons, "Options", 0, QString()},
        {"blanks around the name belong to it", kHeader + QStringLiteral(" Buttons =====\nOK\n"), "Buttons", 0,
         QString()},
        {"name with blanks found with the blanks", kHeader + QStringLiteral(" Buttons =====\nOK\n"), " Buttons ", 0,
         QStringLiteral("OK")},
        {"fewer than five = gives an empty name",
         kHeader + QStringLiteral("Buttons====\nOK\n"), "Buttons", 0, QString()},
        {"header without a closing run ends the section before it",
         kHeader + QStringLiteral("A=====\none\n") + kHeader + QStringLiteral("B====\ntwo\n"), "A", 1, QString()},
        {"35 = in a row: empty name",
         QString(35, QLatin1Char('=')) + QStringLiteral("Buttons=====\nOK\n"), "Buttons", 0, QString()},
        {"separator of 40 = ends the section",
         kHeader + QStringLiteral("A=====\none\n") + QString(40, QLatin1Char('=')) + QStringLiteral("\ntwo\n"), "A", 1,
         QString()},
        {"31 = keep one in the name",
         QString(31, QLatin1Char('=')) + QStringLiteral("Buttons=====\nOK\n"), "=Buttons", 0, QStringLiteral("OK")},
        {"two sections of one name: the first is found",
         kHeader + QStringLiteral("A=====\nfirst\n") + kHeader + QStringLiteral("A=====\nsecond\n"), "A", 0,
         QStringLiteral("first")},
        {"two sections of one name: the first ends at the second",
         kHeader + QStringLiteral("A=====\nfirst\n") + kHeader + QStringLiteral("A=====\nsecond\n"), "A", 1,
         QString()},
        {"an empty line is a text and keeps the numbering",
         kHeader + QStringLiteral("A=====\none\n\nthree\n"), "A", 2, QStringLiteral("three")},
        {"the empty line itself", kHeader + QStringLiteral("A=====\none\n\nthree\n"), "A", 1, QString()},
        {"last section runs to the end of the file without a final break",
         kHeader + QStringLiteral("A=====\none\ntwo"), "A", 1, QStringLiteral("two")},
        {"lines before the first header belong to nothing",
         QStringLiteral("orphan\n") + kHeader + QStringLiteral("=====\nx\n"), "", 0, QStringLiteral("x")},
        {"a text is the whole line, blanks and escapes kept",
         kHeader + QStringLiteral("A=====\n  Hello %NAME%\\n ; x  \n"), "A", 0, QStringLiteral("  Hello %NAME%\\n ; x  ")},
        {"only the letters A to Z are lower-cased in the file",
         kHeader + QStringLiteral("ÄBC=====\nx\n"), "ÄBC", 0, QString()},
    };
    for (const LookupCase& c : cases) {
        const hvLanguageFile file = FileFrom(c.text);
        EXPECT_EQ(file.Lookup(QString::fromUtf8(c.section), c.index), c.expected) << c.what;
    }
}

TEST(LanguageFile, LineBreaksOfEveryKind)
{
    const QStringList lines = hvLanguageFile::SplitLines(QStringLiteral("a\r\nb\nc\rd\r\n\r\ne"));
    EXPECT_EQ(lines, (QStringList{"a", "b", "c", "d", "", "e"}));
    EXPECT_EQ(hvLanguageFile::SplitLines(QStringLiteral("a\r\n")), QStringList{"a"});
    EXPECT_TRUE(hvLanguageFile::SplitLines(QString()).isEmpty());
    // A CR at the very end and a lone LF after it are two breaks, not one.
    EXPECT_EQ(hvLanguageFile::SplitLines(QStringLiteral("a\n\rb")), (QStringList{"a", "", "b"}));
}

TEST(LanguageFile, EncodingsByByteOrderMark)
{
    const QString text = kHeader + QStringLiteral("Main=====\r\nПривет\r\n");
    QByteArray le("\xFF\xFE", 2);
    QByteArray be("\xFE\xFF", 2);
    for (QChar ch : text) {
        le.append(char(ch.unicode() & 0xFF));
        le.append(char(ch.unicode() >> 8));
        be.append(char(ch.unicode() >> 8));
        be.append(char(ch.unicode() & 0xFF));
    }
    const QByteArray utf8 = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    for (const QByteArray& bytes : {le, be, utf8}) {
        hvLanguageFile file;
        file.LoadFromBytes(bytes);
        EXPECT_EQ(file.Lookup(QStringLiteral("main"), 0), QStringLiteral("Привет"));
    }
}

TEST(LanguageFile, FileWithoutMarkIsReadInTheAnsiCodePage)
{
    qputenv("HALVENOR_ANSI_CODEPAGE", "windows-1251");
    hvLanguageFile file;
    // "Да" in windows-1251.
    file.LoadFromBytes(kHeader.toLatin1() + QByteArray("Main=====\r\n\xC4\xE0\r\n"));
    qunsetenv("HALVENOR_ANSI_CODEPAGE");
    EXPECT_EQ(file.Lookup(QStringLiteral("Main"), 0), QStringLiteral("Да"));
}

TEST(LanguageFile, EmptyOrHeaderlessFileAnswersEmpty)
{
    hvLanguageFile empty;
    empty.LoadFromBytes(QByteArray());
    EXPECT_EQ(empty.LangGroupsCount, 0);
    EXPECT_EQ(empty.Lookup(QStringLiteral("Main"), 0), QString());
    const hvLanguageFile headerless = FileFrom(QStringLiteral("Main\nOK\n"));
    EXPECT_EQ(headerless.LangGroupsCount, 0);
    EXPECT_EQ(headerless.Lookup(QStringLiteral("Main"), 0), QString());
}

TEST(LanguageFile, MoreThanAHundredSectionsKeepTheIndexInBounds)
{
    QString text;
    for (int i = 0; i < 120; ++i)
        text += kHeader + QStringLiteral("S%1=====\ntext %1\n").arg(i);
    const hvLanguageFile file = FileFrom(text);
    EXPECT_EQ(file.LangGroupsCount, hvLanguageFile::MaxGroups);
    EXPECT_EQ(file.Lookup(QStringLiteral("s99"), 0), QStringLiteral("text 99"));
    // The first section that did not fit still ends the last one that did.
    EXPECT_EQ(file.Lookup(QStringLiteral("s99"), 1), QString());
    EXPECT_EQ(file.Lookup(QStringLiteral("s100"), 0), QString());
}

/*
 * Checks the conversion between Unicode text and single-byte Windows code pages, and how the code
 * page is chosen: from a locale name, from the process environment, or given outright. The
 * environment cases change real process variables through a scoped guard, so each test leaves them
 * as it found them. They also need the choice to follow the environment as it is at each call,
 * since it changes several times within one test.
 */
#include "platform/AnsiCodePage.h"

#include <gtest/gtest.h>

namespace {
QByteArray Hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

// Sets an environment variable for one scope and puts the old value back.
class EnvOverride {
public:
    // The old state is read in the initializers, before the body changes the variable. A null
    // value unsets the variable, while an empty but non-null one would still set it.
    EnvOverride(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvOverride()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; the callers pass literals.
    const char* m_name;
    // Tells an unset variable from an empty one, which qgetenv's bytes alone would blur on
    // restore.
    bool m_had;
    QByteArray m_old;
};
} // namespace

TEST(AnsiCodePage, LocaleLanguagePicksTheCodePage)
{
    struct Case {
        const char* locale;
        const char* codePage;
    };
    // Case and the separator after the language do not matter, but the whole language part must
    // match: "rus" is not "ru" and gets the default, windows-1252.
    const Case cases[] = {
        {"ru_RU.UTF-8", "windows-1251"}, {"uk_UA", "windows-1251"}, {"be_BY.UTF-8", "windows-1251"},
        {"bg", "windows-1251"},          {"sr_RS@latin", "windows-1251"}, {"mk-MK", "windows-1251"},
        {"RU_ru", "windows-1251"},       {"en_US.UTF-8", "windows-1252"}, {"de_DE", "windows-1252"},
        {"C", "windows-1252"},           {"", "windows-1252"},           {"rus", "windows-1252"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnsiCodePageForLocale(QString::fromLatin1(c.locale)), QByteArray(c.codePage)) << c.locale;
}

TEST(AnsiCodePage, EnvironmentOverridesTheLocale)
{
    EnvOverride all("LC_ALL", "ru_RU.UTF-8");
    {
        EnvOverride forced("HALVENOR_ANSI_CODEPAGE", QByteArray());
        EXPECT_EQ(SystemAnsiCodePage(), "windows-1251");
    }
    {
        EnvOverride forced("HALVENOR_ANSI_CODEPAGE", "windows-1252");
        EXPECT_EQ(SystemAnsiCodePage(), "windows-1252");
        EXPECT_EQ(StringToAnsi(QStringLiteral("é")), Hex("e9"));
    }
    {
        EnvOverride forced("HALVENOR_ANSI_CODEPAGE", "no-such-codepage");
        EXPECT_EQ(SystemAnsiCodePage(), "windows-1251") << "an unknown name falls back to the locale";
    }
    // Guards nest: this one goes first and puts the Russian locale back, then the outer one
    // restores the value from before the test.
    EnvOverride english("LC_ALL", "en_GB.UTF-8");
    EnvOverride forced("HALVENOR_ANSI_CODEPAGE", QByteArray());
    EXPECT_EQ(SystemAnsiCodePage(), "windows-1252");
}

TEST(AnsiCodePage, ConvertsBothWaysWithQuestionMarksForTheUnmappable)
{
    struct Case {
        const char* codePage;
        QString text;
        const char* bytes;
        QString back; // what the bytes read back as
    };
    // The pair must give a single "?", not one per half: x, pair, y becomes 78 3f 79.
    const QString pair = QString(QChar(0xD83D)) + QChar(0xDE00); // one emoji, a surrogate pair
    const Case cases[] = {
        {"windows-1251", QStringLiteral("пароль"), "efe0f0eeebfc", QStringLiteral("пароль")},
        {"windows-1251", QStringLiteral("Ёж №1"), "a8e620b931", QStringLiteral("Ёж №1")},
        {"windows-1251", QStringLiteral("aé"), "613f", QStringLiteral("a?")},
        {"windows-1251", QStringLiteral("x") + pair + QStringLiteral("y"), "783f79", QStringLiteral("x?y")},
        {"windows-1251", QString(QChar(0xDC00)) + QStringLiteral("z"), "3f7a", QStringLiteral("?z")},
        {"windows-1252", QStringLiteral("Grüße €"), "4772fc df6520 80", QStringLiteral("Grüße €")},
        {"windows-1252", QStringLiteral("Ж"), "3f", QStringLiteral("?")},
        {"windows-1252", QStringLiteral("plain ascii"), "706c61696e206173636969", QStringLiteral("plain ascii")},
        {"windows-1252", QString(), "", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.codePage) + " " + c.text.toStdString());
        const QByteArray bytes = StringToCodePage(c.text, c.codePage);
        EXPECT_EQ(bytes.toHex(), Hex(c.bytes).toHex());
        // Reads back the bytes just produced, so losses show: "aé" becomes 61 3f in windows-1251
        // and returns as "a?".
        EXPECT_EQ(CodePageToString(bytes, c.codePage), c.back);
    }
    // Bytes with no character in the code page read as "?".
    EXPECT_EQ(CodePageToString(Hex("41984142"), "windows-1251"), QStringLiteral("A?AB"));
}

TEST(AnsiCodePage, SystemConversionFollowsTheOverride)
{
    // Pins the code page so that the result does not depend on the machine's locale.
    EnvOverride forced("HALVENOR_ANSI_CODEPAGE", "windows-1251");
    EXPECT_EQ(StringToAnsi(QStringLiteral("пароль")), Hex("efe0f0eeebfc"));
    EXPECT_EQ(AnsiToString(Hex("efe0f0eeebfc")), QStringLiteral("пароль"));
}

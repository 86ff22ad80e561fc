// The server's login-name template and the gender guess.
#include <gtest/gtest.h>

#include "client/accounts/hvAccounts.h"
#include "platform/MachineFacts.h"

namespace {

// Replaces the machine's user, computer and directory names with fixed ones and checks what
// hvAccounts makes of a login template. The fixture installs its facts before each test, and
// expand() stores a template and reads back the finished name. Tests alter the facts between calls
// to reach the fallback and directory forms. The gender test needs no fixture, because
// IsFemaleName is static.
class Facts : public MachineFacts {
public:
    QString user = QStringLiteral("jdoe"), computer = QStringLiteral("WORKSTATION-0001-LONG"), display, canonical;
    QString UserName() const override { return user; }
    QString ComputerName() const override { return computer; }
    QString UserDisplayName() const override { return display; }
    QString UserCanonicalName() const override { return canonical; }
};

class LoginTemplateTest : public ::testing::Test {
protected:
    void SetUp() override { setMachineFacts(&facts); }
    // The facts object dies with the fixture, so the global pointer to it must be dropped first.
    void TearDown() override { setMachineFacts(nullptr); }
    QString expand(const QString& t) {
        a.LoginTemplate = t;
        return a.ExpandLoginTemplate();
    }
    Facts facts;
    hvAccounts a;
};

TEST_F(LoginTemplateTest, PlainTemplateIsOnlyNormalised) {
    EXPECT_EQ(expand(QStringLiteral("Guest*User ")), QStringLiteral("GuestUser"));
    EXPECT_EQ(expand(QStringLiteral("...")), QString());
}

TEST_F(LoginTemplateTest, ComputerAndUserNames) {
    // Only the first 15 characters of the computer name survive, "WORKSTATION-000"; the user name
    // is not shortened.
    EXPECT_EQ(expand(QStringLiteral("%COMPUTER_NAME%-%WINDOWS_USER%")), QStringLiteral("WORKSTATION-000-jdoe"));
    EXPECT_EQ(expand(QStringLiteral("%WINDOWS_USER%+%WINDOWS_USER%")), QStringLiteral("jdoe+jdoe"));
}

TEST_F(LoginTemplateTest, DirectoryPlaceholdersFallBackToLogonName) {
    // Display and canonical names are still empty here, so all four placeholders yield the user
    // name.
    for (const char* p : {"%DOMAIN_NAME_DISPLAY%", "%DOMAIN+DIRECTORY+NAME%", "%DIRECTORY+NAME%", "%NAME+DIRECTORY%"})
        EXPECT_EQ(expand(QString::fromLatin1(p)), QStringLiteral("jdoe")) << p;
    facts.display = QStringLiteral("John Doe");
    EXPECT_EQ(expand(QStringLiteral("%DOMAIN_NAME_DISPLAY%")), QStringLiteral("John Doe"));
}

TEST_F(LoginTemplateTest, CanonicalNameForms) {
    facts.canonical = QStringLiteral("corp.example/Staff/Sales/John");
    EXPECT_EQ(a.GetPlaceholderValue(QStringLiteral("%DOMAIN+DIRECTORY+NAME%")),
              QStringLiteral("corp.example, Staff, Sales, John"));
    EXPECT_EQ(a.GetPlaceholderValue(QStringLiteral("%DIRECTORY+NAME%")), QStringLiteral("Staff, Sales, John"));
    EXPECT_EQ(a.GetPlaceholderValue(QStringLiteral("%NAME+DIRECTORY%")), QStringLiteral("John, Staff, Sales"));
    facts.canonical = QStringLiteral("corp/John");
    // With no folder between domain and name the directory part is empty, yet the separator stays.
    // This is the raw value, before expand() would normalise it.
    EXPECT_EQ(a.GetPlaceholderValue(QStringLiteral("%NAME+DIRECTORY%")), QStringLiteral("John, "));
    EXPECT_EQ(a.GetPlaceholderValue(QStringLiteral("%OTHER%")), QString());
}

TEST_F(LoginTemplateTest, ValueHoldingAPlaceholderEnds) {
    facts.user = QStringLiteral("%WINDOWS_USER%");
    // The value is the placeholder itself: expansion must not loop on it, and normalising strips
    // the percent signs.
    EXPECT_EQ(expand(QStringLiteral("%WINDOWS_USER%")), QStringLiteral("WINDOWS_USER"));
}

TEST(GenderGuess, FemaleNames) {
    EXPECT_TRUE(hvAccounts::IsFemaleName(QStringLiteral("Мария")));
    // The name is found inside a longer nickname; the next line shows that case matters.
    EXPECT_TRUE(hvAccounts::IsFemaleName(QStringLiteral("СуперМаша2000")));
    EXPECT_FALSE(hvAccounts::IsFemaleName(QStringLiteral("мария")));
    EXPECT_FALSE(hvAccounts::IsFemaleName(QStringLiteral("Maria")));
    EXPECT_FALSE(hvAccounts::IsFemaleName(QStringLiteral("Иван")));
}

}  // namespace

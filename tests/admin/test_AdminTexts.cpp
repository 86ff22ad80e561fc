// The English texts of the administration windows as the shipped language file gives them: the
// captions and columns that once showed unrelated texts, and the lines the code builds from
// texts with placeholders (restricted objects, areas, time left, the dialogs' own captions).
#include "tests/admin/AdminPanelFixture.h"

#include <QAbstractItemModel>
#include <QRadioButton>

#include "client/admin/TfProcessAccountActivation.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/language/LanguageBindings.h"
#include "client/admin/AdminPart.h"

namespace {

struct sExpectedAdminText {
    const char* control;  // empty: the window's own caption
    LangTarget target;
    int index;
    const char* text;
};

// The text the binding table puts into a control after the language was applied; fails the test
// when the table has no row for the control.
QString AdminBoundText(QWidget* form, const char* formClass, const sExpectedAdminText& want)
{
    for (const sLanguageBinding& row : LanguageBindings())
        if (qstrcmp(row.form, formClass) == 0 && qstrcmp(row.control, want.control) == 0 && row.target == want.target &&
            row.index == want.index)
            return BoundTextOf(form, row);
    ADD_FAILURE() << formClass << "." << want.control << " has no language binding";
    return QString();
}

void ExpectAdminTexts(QWidget* form, const char* formClass, std::initializer_list<sExpectedAdminText> table)
{
    ApplyLanguageBindings(form, formClass);
    for (const sExpectedAdminText& want : table)
        EXPECT_EQ(AdminBoundText(form, formClass, want), QString::fromUtf8(want.text))
            << formClass << "." << want.control << " [" << want.index << "]";
}

}  // namespace

TEST_F(AdminPanelTest, PanelControlsShowTheirOwnEnglishTexts)
{
    ExpectAdminTexts(fAdminPanel, "TfAdminPanel",
                     {
                         {"", LangTarget::Window, 0, "Administration"},
                         {"VSTBansList", LangTarget::Column, 0, "Date"},
                         {"VSTBansList", LangTarget::Column, 1, "Moderator"},
                         {"VSTBansList", LangTarget::Column, 2, "Restricted object"},
                         {"VSTBansList", LangTarget::Column, 3, "Where it applies"},
                         {"VSTBansList", LangTarget::Column, 4, "Time left"},
                         {"VSTBansList", LangTarget::Column, 5, "Reason"},
                         {"miBansListCopyDate", LangTarget::Caption, 0, "Date"},
                         {"miBansListCopyModerator", LangTarget::Caption, 0, "Moderator"},
                         {"miBansListCopyExpiryTime", LangTarget::Caption, 0, "Time left"},
                         {"GroupBox11", LangTarget::Caption, 0, "Channel settings"},
                         {"btRenameChannel", LangTarget::Caption, 0, "Rename..."},
                         {"cbPictures", LangTarget::Item, 0, "As in the server settings"},
                         {"cbPictures", LangTarget::Item, 1, "No pictures"},
                         {"cbPictures", LangTarget::Item, 5, "Very large pictures"},
                         {"VSTAccountsList", LangTarget::Column, 0, "Registered"},
                         {"VSTAccountsList", LangTarget::Column, 1, "Name"},
                         {"miALCopyName", LangTarget::Caption, 0, "Name"},
                         {"lvActUsers", LangTarget::Column, 0, "Date"},
                         {"lvActUsersProcessed1", LangTarget::Column, 5, "Moderator"},
                         {"lvActUsersProcessed1", LangTarget::Column, 6, "Status"},
                         {"btForceChannelsEditUserList", LangTarget::Hint, 0, "Edit the list"},
                         {"btGroupEdit", LangTarget::Hint, 0, "Edit the list"},
                     });
}

TEST_F(AdminPanelTest, DialogControlsShowTheirOwnEnglishTexts)
{
    ExpectAdminTexts(fAddRestriction, "TfAddRestriction",
                     {
                         {"", LangTarget::Window, 0, "Add restriction"},
                         {"cbIdentificatorUserName", LangTarget::Caption, 0, "Name"},
                         {"gbSphere", LangTarget::Caption, 0, "Where it applies"},
                         {"gbExpiryDate", LangTarget::Caption, 0, "Valid until"},
                     });
    TfProcessAccountActivation rejection;
    ExpectAdminTexts(&rejection, "TfProcessAccountActivation",
                     {
                         {"", LangTarget::Window, 0, "Reject the activation request"},
                         {"gbReason", LangTarget::Caption, 0, "Reason"},
                         {"gbExpiryDate", LangTarget::Caption, 0, "Keep the rejected request for"},
                     });
    ExpectAdminTexts(fRenameChannel, "TfRenameChannel", {{"eChanName", LangTarget::EditLabel, 0, "New name:"}});
    fRenameChannel->ShowFor(QStringLiteral("#lobby"), fAdminPanel);
    EXPECT_EQ(fRenameChannel->windowTitle(), QStringLiteral("Rename the channel #lobby"));
    fRenameChannel->close();
}

TEST_F(AdminPanelTest, RestrictedObjectsAreasAndTimesReadAsWholeLines)
{
    const QByteArray range("\x0A\x00\x00\x01\x0A\x00\x00\xFF", 8);
    const struct {
        int flags;
        const char* user;
        QByteArray address, range, hardwareId;
        const char* line;
    } objects[] = {
        {0x04, "", QByteArray("\x0A\x00\x00\x07", 4), {}, {}, "Address 10.0.0.7"},
        // The address flag wins over the user traits.
        {0x04 | 0x01, "ann", QByteArray("\xC0\xA8\x01\x02", 4), {}, {}, "Address 192.168.1.2"},
        {0x20, "", {}, range, {}, "Address range 10.0.0.1-10.0.0.255"},
        {0x10, "", {}, {}, QByteArray::fromHex("00112233445566778899aabbccddeeff"),
         "Computer 00112233445566778899aabbccddeeff"},
        {0x01 | 0x02 | 0x08, "troll", {}, {}, {}, "troll (name, address, computer)"},
        {0x02, "troll", {}, {}, {}, "troll (address)"},
    };
    for (const auto& o : objects)
        EXPECT_EQ(TfAdminPanel::FormatRestrictionObject(o.flags, QString::fromLatin1(o.user), o.address, o.range, o.hardwareId),
                  QString::fromLatin1(o.line))
            << "flags " << o.flags;

    const struct {
        int code;
        const char* channel;
        const char* line;
    } areas[] = {
        {0, "", "Banned from the server"},
        {1, "", "Disconnected from the server"},
        {2, "#main", "Removed from the channel #main"},
        {2, "", "Removed from all channels"},
        {3, "#main", "No pictures in the channel #main"},
        {4, "", "No writing in any channel"},
        {5, "", "No bulletin board posts"},
    };
    for (const auto& a : areas)
        EXPECT_EQ(TfAdminPanel::FormatRestrictionArea(a.code, QString::fromLatin1(a.channel)), QString::fromLatin1(a.line))
            << "area " << a.code;

    EXPECT_EQ(TfAdminPanel::FormatTimeLeft(1.5), QStringLiteral("1 d 12 h 0 min"));
    EXPECT_EQ(TfAdminPanel::FormatTimeLeft(0.125), QStringLiteral("3 h 0 min"));
    EXPECT_EQ(TfAdminPanel::FormatTimeLeft(0.03125), QStringLiteral("45 min"));
}

TEST_F(AdminPanelTest, RestrictionDialogNamesItsAreasAndVariants)
{
    Channels.AddChannel(QStringLiteral("#a"), 0, 0, QString(), QString(), 0, QString(), QByteArray(), 0);
    Rights(0x0010 | 0x0008);
    fAddRestriction->Prepare();
    ASSERT_EQ(fAddRestriction->cbSphere->count(), 3);
    EXPECT_EQ(fAddRestriction->cbSphere->itemText(0), QStringLiteral("Chat"));
    EXPECT_EQ(fAddRestriction->cbSphere->itemText(1), QStringLiteral("Channel"));
    EXPECT_EQ(fAddRestriction->cbSphere->itemText(2), QStringLiteral("Bulletin board"));
    EXPECT_EQ(fAddRestriction->cbChannels->itemText(0), QStringLiteral("All channels"));

    const struct {
        int sphere;
        const char* captions[3];
    } variants[] = {
        {0, {"Ban from the server", "Disconnect from the server", nullptr}},
        {1, {"Remove from the channel", "Forbid pictures", "Forbid writing"}},
        {2, {"Forbid bulletin board posts", nullptr, nullptr}},
    };
    QRadioButton* radios[] = {fAddRestriction->rbSphere1, fAddRestriction->rbSphere2, fAddRestriction->rbSphere3};
    for (const auto& v : variants) {
        fAddRestriction->cbSphere->setCurrentIndex(v.sphere);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(!radios[i]->isHidden(), v.captions[i] != nullptr) << "area " << v.sphere << " radio " << i;
            if (v.captions[i]) {
                EXPECT_EQ(radios[i]->text(), QString::fromLatin1(v.captions[i])) << "area " << v.sphere << " radio " << i;
            }
        }
    }
}

TEST_F(AdminPanelTest, QuestionsAndAccountButtonsCarryTheirValues)
{
    // Unsaved channel options: the question names the pending changes, not a page caption.
    Channels.AddChannel(QStringLiteral("#a"), 0, 0, QString(), QString(), 0, QStringLiteral("hi"), QByteArray(), 0);
    Rights(0x0010 | 0x0001);
    Open(1);
    fAdminPanel->cbVisibleMode->click();
    answer = mbResultNo;
    fAdminPanel->close();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, QStringLiteral("The changes on this page have not been applied. Apply them now?"));

    client->adminPart().AccountsListSize = 5 * 1024 + 1023;
    fAdminPanel->SetAccountsButtonCaptions(0);
    EXPECT_EQ(fAdminPanel->btDownloadAccountsList->text(), QStringLiteral("Download the accounts list (5 KB)"));
    EXPECT_EQ(static_cast<QPushButton*>(fAdminPanel->btDownloadActualAccountsBase)->text(),
              QStringLiteral("Download the current list (5 KB)"));
    EXPECT_TRUE(static_cast<QPushButton*>(fAdminPanel->btUseOldAccountsBase)->text().startsWith(QStringLiteral("Use the saved list of ")));
}

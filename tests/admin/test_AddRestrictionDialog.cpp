// The dialog that imposes a restriction, on its own: made with a set of fake parts, observed
// through the packets it sends and the boxes it shows, and given the server's verdict as the
// administration part hands it on. Opening it from the panel and replacing a listed restriction
// are tested with the panel (test_AdminRestrictions.cpp).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <memory>

#include "client/accounts/hvAccounts.h"
#include "client/admin/TfAddRestriction.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/model/hvChannels.h"
#include "tests/support/FakeParts.h"

namespace {

class AddRestrictionDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The affected users' question: the count and the names in the language's sentence.
        QStringList& bans = parts.languageTexts.texts[QStringLiteral("Bans")];
        while (bans.size() <= 24) bans << QString();
        bans[24] = QStringLiteral("%NUM% users would be affected: %USERS%");
        parts.StandAsMainForm();
        // No account folder: the reason history stays in memory.
        Accounts.CurrentLogin.clear();
        Accounts.Rights = 0;
        Accounts.ChannelRights.reset();
        Accounts.BanReasons.reset();
        while (Channels.Count() > 0)
            Channels.RemoveChannel(Channels.Items.front()->Name);
        fAddRestriction = new TfAddRestriction(parts.links());
        SetMessageBoxHook([this](const sShownMessageBox& box) {
            boxes << box;
            return answer;
        });
    }
    void TearDown() override {
        SetMessageBoxHook(nullptr);
        delete fAddRestriction;
        while (Channels.Count() > 0)
            Channels.RemoveChannel(Channels.Items.front()->Name);
        Accounts.Rights = 0;
        Accounts.ChannelRights.reset();
        Accounts.BanReasons.reset();
    }

    // The own rights as the server sent them.
    void Rights(int word) {
        Accounts.Rights = quint16(word);
        Accounts.ChannelRights = std::make_unique<QStringList>();
    }
    // The server's verdict on the restriction sent, as the administration part hands it on.
    void Verdict(const QByteArray& body) {
        hvDataGet data;
        data.SetData(body);
        fAddRestriction->HandleReply(data);
    }
    // The restriction packets (command 230) sent since the last call.
    QList<QByteArray> Take(int command) {
        QList<QByteArray> out = parts.serverLink.SentWith(command);
        parts.serverLink.sent.clear();
        return out;
    }
    static QByteArray Bytes(std::initializer_list<int> values) {
        QByteArray b;
        for (int v : values) b.append(char(v));
        return b;
    }

    FakePartSet parts;
    QList<sShownMessageBox> boxes;
    int answer = mbResultYes;
};

}  // namespace

TEST_F(AddRestrictionDialogTest, DialogSendsAnAddressRestrictionAndWaitsForTheVerdict)
{
    Rights(0x0010);
    Channels.AddChannel(QStringLiteral("#a"), 0, 0, QString(), QString(), 0, QString(), QByteArray(), 0);
    fAddRestriction->Prepare();
    fAddRestriction->show();
    // Chat and channel areas are offered; the channel list starts with the all-channels entry.
    EXPECT_EQ(fAddRestriction->AreaKinds, (QList<int>{0, 1}));
    EXPECT_EQ(fAddRestriction->cbChannels->itemText(1), QStringLiteral("#a"));
    fAddRestriction->cbObject->setCurrentIndex(1);
    fAddRestriction->eIP->setText(QStringLiteral("10.1.2.3"));
    EXPECT_FALSE(fAddRestriction->btAdd->isEnabled());  // no reason yet
    fAddRestriction->cbeReason->setEditText(QStringLiteral("flood "));
    ASSERT_TRUE(fAddRestriction->btAdd->isEnabled());
    fAddRestriction->seDays->setValue(0);
    fAddRestriction->rbSphere3->setChecked(true);
    fAddRestriction->btAdd->click();

    const auto packets = Take(230);
    ASSERT_EQ(packets.size(), 1);
    QByteArray expected = Bytes({0, 4});
    AppendStringW8(expected, QString());  // all channels
    AppendDouble(expected, 1.0 / 86400);  // nothing entered: one second
    AppendByte(expected, 0x04);
    AppendStringW8(expected, QString());
    AppendStringA8(expected, QByteArray("\x0A\x01\x02\x03", 4));
    AppendStringA8(expected, QByteArray());
    AppendStringA8(expected, QByteArray());
    AppendStringW8(expected, QStringLiteral("flood"));
    AppendByte(expected, 0);
    EXPECT_EQ(packets[0], expected);
    EXPECT_TRUE(fAddRestriction->stWait->isVisible());
    // The history keeps the reason as typed.
    ASSERT_TRUE(Accounts.BanReasons);
    EXPECT_EQ(Accounts.BanReasons->value(0), QStringLiteral("flood "));

    // Refused: the inputs come back.
    Verdict(Bytes({1}));
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_FALSE(fAddRestriction->stWait->isVisible());
    EXPECT_TRUE(fAddRestriction->isVisible());
}

TEST_F(AddRestrictionDialogTest, AffectedUsersAreListedAndYesImposesWithoutTheCheck)
{
    Rights(0x0008);
    fAddRestriction->Prepare();
    fAddRestriction->show();
    fAddRestriction->SetUserName(QStringLiteral("ann"));
    fAddRestriction->cbIdentificatorUserName->setChecked(false);
    fAddRestriction->cbIdentificatorUserIP->setChecked(true);
    fAddRestriction->cbeReason->setEditText(QStringLiteral("r"));
    fAddRestriction->btAdd->click();
    ASSERT_EQ(Take(230).size(), 1);

    QByteArray verdict = Bytes({2});
    AppendU24(verdict, 3);
    AppendStringW8(verdict, QStringLiteral("a"));
    AppendStringW8(verdict, QStringLiteral("b"));
    answer = mbResultYes;
    Verdict(verdict);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("a, b...")));
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("3")));
    const auto again = Take(230);
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0].at(0), 1);      // imposed without the check
    EXPECT_EQ(again[0].at(11), 0x02);  // by address only
    EXPECT_FALSE(fAddRestriction->isVisible());
}

TEST_F(AddRestrictionDialogTest, HardwareIdNeedsExactlyThirtyTwoDigits)
{
    Rights(0x0008);
    fAddRestriction->Prepare();
    fAddRestriction->cbObject->setCurrentIndex(3);
    fAddRestriction->cbeReason->setEditText(QStringLiteral("r"));
    fAddRestriction->eHardwareID_32->setText(QString(31, QLatin1Char('a')));
    EXPECT_FALSE(fAddRestriction->btAdd->isEnabled());
    fAddRestriction->eHardwareID_32->setText(QString(32, QLatin1Char('a')));
    EXPECT_TRUE(fAddRestriction->btAdd->isEnabled());
}

TEST_F(AddRestrictionDialogTest, ReasonHistoryKeepsThirtyNewestFirst)
{
    Rights(0x0008);
    Accounts.BanReasons = std::make_unique<QStringList>();
    for (int i = 0; i < 30; ++i)
        Accounts.BanReasons->append(QStringLiteral("r%1").arg(i));
    fAddRestriction->Prepare();
    fAddRestriction->show();
    fAddRestriction->SetUserName(QStringLiteral("ann"));
    fAddRestriction->cbeReason->setEditText(QStringLiteral("new"));
    fAddRestriction->btAdd->click();
    ASSERT_EQ(Accounts.BanReasons->size(), 30);
    EXPECT_EQ(Accounts.BanReasons->first(), QStringLiteral("new"));
    EXPECT_EQ(Accounts.BanReasons->last(), QStringLiteral("r28"));
    // A known reason keeps its place.
    fAddRestriction->Prepare();
    fAddRestriction->show();
    fAddRestriction->SetUserName(QStringLiteral("ann"));
    fAddRestriction->cbeReason->setEditText(QStringLiteral("R5"));
    fAddRestriction->btAdd->click();
    EXPECT_EQ(Accounts.BanReasons->first(), QStringLiteral("new"));
    EXPECT_EQ(Accounts.BanReasons->size(), 30);
}

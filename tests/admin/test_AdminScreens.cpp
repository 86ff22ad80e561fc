// Each page of the panel drawn with data: the rows the server sent are on screen. With
// HALVENOR_SCREENSHOT_DIR set, the pictures are kept there as PNG files for a person to look at.
#include "tests/admin/AdminPanelFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeWidgetItemIterator>
#include <QTreeView>
#include <QTreeWidget>

#include "client/language/LanguageBindings.h"
#include "richview/RichView.h"
#include "client/parts/LanguageTexts.h"

namespace {
void KeepPicture(QWidget* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("HALVENOR_SCREENSHOT_DIR");
    const QPixmap picture = window->grab();
    ASSERT_FALSE(picture.isNull());
    if (!folder.isEmpty())
        picture.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}
}  // namespace

TEST_F(AdminPanelTest, EachPageShowsItsDataOnScreen)
{
    Channels.AddChannel(QStringLiteral("#main"), 0x05, 3, QString(), QString(), 0,
                        QStringLiteral("Welcome to the main channel.\nBe kind."), QByteArray(), 0);
    Rights(0x0232 | 0x0008, {QStringLiteral("#main")});
    // The captions as the language gives them.
    ApplyLanguageBindings(fAdminPanel, "TfAdminPanel");
    ApplyLanguageBindings(fAddRestriction, "TfAddRestriction");
    EXPECT_EQ(fAdminPanel->pcAdministration->tabText(0), client->languageTexts().GetLangString(QStringLiteral("Administration"), 41));
    EXPECT_EQ(fAdminPanel->VSTBansList->model()->headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(),
              client->languageTexts().GetLangString(QStringLiteral("General"), 22));
    fAdminPanel->resize(900, 560);
    Open(0);

    QByteArray bans = Bytes({0});
    AppendWord(bans, 3);
    const struct {
        int flags;
        const char* user;
        QByteArray address;
        int area;
        const char* channel;
        const char* reason;
    } rows[] = {{0x03, "spammer", {}, 2, "#main", "advertising"},
                {0x04, "", QByteArray("\x0A\x00\x00\x07", 4), 0, "", "flood from this address"},
                {0x01, "troll", {}, 5, "", "insults on the board"}};
    for (const auto& r : rows) {
        AppendInt(bans, 1);
        AppendDouble(bans, 46005.5);
        AppendDouble(bans, 2.25);
        AppendByte(bans, r.flags);
        AppendStringW8(bans, QString::fromLatin1(r.user));
        AppendStringA8(bans, r.address);
        AppendStringA8(bans, QByteArray());
        AppendStringA8(bans, QByteArray());
        AppendByte(bans, r.area);
        AppendStringW8(bans, QString::fromLatin1(r.channel));
        AppendStringW8(bans, QStringLiteral("boss"));
        AppendStringW8(bans, QString::fromLatin1(r.reason));
    }
    Dispatch(42, bans);
    QCoreApplication::processEvents();
    EXPECT_FALSE(fAdminPanel->VSTBansList->visualRect(fAdminPanel->VSTBansList->model()->index(2, 0)).isEmpty());
    KeepPicture(fAdminPanel, QStringLiteral("admin-restrictions"));

    fAdminPanel->pcAdministration->setCurrentWidget(fAdminPanel->tsChannelsOptions);
    QCoreApplication::processEvents();
    EXPECT_TRUE(fAdminPanel->mWelcomeMessage->toPlainText().startsWith(QStringLiteral("Welcome")));
    KeepPicture(fAdminPanel, QStringLiteral("admin-channel-options"));

    fAdminPanel->pcAdministration->setCurrentWidget(fAdminPanel->tsAdminsList);
    QByteArray rights = Bytes({1});
    AppendWord(rights, 2);
    AppendStringW8(rights, QStringLiteral("alice"));
    AppendWord(rights, 0x8031);
    AppendStringA16(rights, PackStringListW8({}));
    AppendStringW8(rights, QStringLiteral("bob"));
    AppendWord(rights, 0x8020);
    AppendStringA16(rights, PackStringListW8({QStringLiteral("#main"), QStringLiteral("#help")}));
    Dispatch(42, rights);
    fAdminPanel->VSTRightsItems->setCurrentIndex(fAdminPanel->VSTRightsItems->model()->index(1, 0));
    QCoreApplication::processEvents();
    EXPECT_TRUE(fAdminPanel->cbChannelsListedModerator->isChecked());
    KeepPicture(fAdminPanel, QStringLiteral("admin-rights"));

    fAdminPanel->pcAdministration->setCurrentWidget(fAdminPanel->tsServerLogs);
    QByteArray logs = Bytes({5});
    AppendWord(logs, 3);
    for (const char* path : {"2026\\12\\13.log", "2026\\12\\14.log", "errors.log"}) {
        AppendStringW8(logs, QString::fromLatin1(path));
        AppendInt64(logs, 123456);
    }
    Dispatch(42, logs);
    // Opened as a user opens folders, one after the other (their nodes are made as they open).
    for (QTreeWidgetItemIterator it(fAdminPanel->VSTServerLogStructure); *it; ++it)
        (*it)->setExpanded(true);
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("12:%1:00 user%2 joined #main\r\n").arg(i, 2, 10, QLatin1Char('0')).arg(i);
    const QByteArray body = StringWToBin(text);
    QByteArray piece = Bytes({0});
    AppendInt(piece, body.size());
    AppendInt(piece, 0);
    AppendStringA32(piece, body);
    Dispatch(90, piece);
    QCoreApplication::processEvents();
    EXPECT_EQ(fAdminPanel->rvServerLog->ItemCount(), 40);
    KeepPicture(fAdminPanel, QStringLiteral("admin-server-logs"));

    fAddRestriction->Prepare();
    fAddRestriction->SetUserName(QStringLiteral("spammer"));
    fAddRestriction->cbeReason->setEditText(QStringLiteral("advertising"));
    fAddRestriction->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(fAddRestriction->btAdd->isEnabled());
    KeepPicture(fAddRestriction, QStringLiteral("admin-restriction-dialog"));
}

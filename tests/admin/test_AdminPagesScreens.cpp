// The accounts and forcing pages drawn with data: the rows reach the screen (the grab is not
// blank where the tree shows them). With HALVENOR_SCREENSHOT_DIR set the pictures are kept.
#include "tests/admin/AdminPagesFixture.h"

#include <QImage>
#include <QListWidget>
#include <QTabWidget>
#include <QTreeView>

#include "tests/admin/AdminListBytes.h"

namespace {

using adminbytes::Account;
using adminbytes::Hex;

// Distinct colours in the grabbed area: a page with drawn rows has text in several shades.
int PagesScreenColours(const QImage& image)
{
    // Only every second pixel in both directions is read, about a quarter of the area. That is
    // enough here, since the checks ask only for more than two colours, and an empty image gives
    // 0.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

void KeepPagesScreen(const QImage& image, const char* name)
{
    // With the variable unset or empty nothing is written, so a normal run leaves no files behind.
    const QByteArray folder = qgetenv("HALVENOR_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        image.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name));
}

}  // namespace

TEST_F(AdminPagesTest, AccountsAndForcingPagesDrawTheirRows)
{
    // These two bits make the accounts page and the forcing page visible; with either missing, its
    // half of the test would have no page to draw.
    Rights(0x0001 | 0x0400);
    fAdminPanel->resize(900, 520);
    Open(TfAdminPanel::tabAccounts);
    QList<Account> accounts;
    for (int i = 0; i < 40; ++i)
        accounts.append(Account(QStringLiteral("member%1").arg(i), 44000 + i * 37, QByteArray("\xc0\xa8\x01", 3) + char(i + 1),
                                QByteArray(16, char(0x10 + i)), i % 3 == 0));
    Reply(3, adminbytes::AccountsPayload(accounts));
    // Pending layout and paint events run first, so the grab sees the rows the reply has just
    // brought.
    QCoreApplication::processEvents();
    const QImage accountsShot = fAdminPanel->grab().toImage();
    KeepPagesScreen(accountsShot, "admin-accounts.png");
    // The grab covers the whole panel, so the list's viewport is mapped into panel coordinates and
    // cut out. Taking the viewport leaves out the header, whose text would add colours even with
    // no rows.
    const QRect tree = QRect(fAdminPanel->VSTAccountsList->viewport()->mapTo(fAdminPanel, QPoint(0, 0)),
                             fAdminPanel->VSTAccountsList->viewport()->size());
    EXPECT_GT(PagesScreenColours(accountsShot.copy(tree)), 2);

    fAdminPanel->pcAdministration->setCurrentWidget(fAdminPanel->tsForce);
    // Opening the accounts page may have left an earlier request in the record, so only the newest
    // 229 packet is compared.
    EXPECT_EQ(Take(229).back(), Hex("06"));
    Reply(6, adminbytes::ForcedChannelsReply(Hex("0101"), {{0, "anna", {"news", "help"}}, {0, "IP \"10.0.0.1-10.0.0.9\"", {"lobby"}}}));
    fAdminPanel->lbForceChannelsUsers->setCurrentRow(0);
    QCoreApplication::processEvents();
    const QImage forceShot = fAdminPanel->grab().toImage();
    KeepPagesScreen(forceShot, "admin-forced-channels.png");
    const QRect users = QRect(fAdminPanel->lbForceChannelsUsers->viewport()->mapTo(fAdminPanel, QPoint(0, 0)),
                              fAdminPanel->lbForceChannelsUsers->viewport()->size());
    EXPECT_GT(PagesScreenColours(forceShot.copy(users)), 2);

    // The groups sit on an inner sheet of the forcing page, so the inner page control is switched
    // and the outer one stays where it is. Guests has no members, which puts an empty group among
    // the drawn rows.
    fAdminPanel->pcForce->setCurrentWidget(fAdminPanel->tsForceGroups);
    Reply(7, adminbytes::ForcedGroupsReply(Hex("02"), {{"Staff", {"anna", "bob"}}, {"Guests", {}}, {"Moderators", {"carl"}}}));
    fAdminPanel->lbGroups->setCurrentRow(0);
    QCoreApplication::processEvents();
    const QImage groupsShot = fAdminPanel->grab().toImage();
    KeepPagesScreen(groupsShot, "admin-forced-groups.png");
    const QRect groups = QRect(fAdminPanel->lbGroups->viewport()->mapTo(fAdminPanel, QPoint(0, 0)), fAdminPanel->lbGroups->viewport()->size());
    EXPECT_GT(PagesScreenColours(groupsShot.copy(groups)), 2);
}

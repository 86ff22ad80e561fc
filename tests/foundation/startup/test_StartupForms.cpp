// The 46 forms after the main form: created in their fixed order, each in its global, destroyed
// the last created first.
#include "client/foundation/startup/FormCreation.h"
#include "client/admin/TfAdminPanel.h"
#include "client/contacts/TfUsersStat.h"
#include "client/foundation/dialogs/TfEditList.h"
#include "client/foundation/dialogs/TfFirstStart.h"
#include "client/messages/TfMessages.h"

#include <QObject>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(StartupForms, FixedOrderGlobalsAndReverseTeardown)
{
    const QStringList order = {
        "TfMessages", "TfSendMessages", "TfUsersStat", "TfFirstStart", "TfChangeTopic", "TfSetupProfiles",
        "TfOptions", "TfIgnore", "TfFilesTransfer", "TfChoseFiles", "TfChannels", "TfChatInTip",
        "TfAdminPanel", "TfAddBulletin", "TfUserInfo", "TfIgnoreInformation", "TfAuthorisation", "TfAddState",
        "TfInputPassword", "TfInputBox", "TfAddLink", "TfNewChannel", "TfAddUserObject", "TfCheckForUpdates",
        "TfChangePassword", "TfInviteToChannel", "TfProxySetup", "TfVideo", "TfAbout", "TfVideoFormat",
        "TfForum", "TfAddRestriction", "TfRenameChannel", "TfProcessAccountActivation", "TfEditAccount",
        "TfChannelSettings", "TfChangeAddressWarningDialog", "TfUserGroupsConfigure", "TfSendImageProgress",
        "TfSendMesChoseUsers", "TfVideoConferenceFullScreen", "TfVideoCallsFullScreen", "TfCustomDialog",
        "TfUserPhotoAdvanced", "TfUserListExternalCommandsConfigure", "TfEditList"};

    CreateOtherForms();
    const QList<QWidget*> forms = CreatedForms();
    // Stops the test on a wrong count, since the fixed positions used below would otherwise reach
    // past the end of the list.
    ASSERT_EQ(forms.size(), order.size());
    QStringList created;
    // The meta object names the real class behind the QWidget pointer, so a form class without
    // Q_OBJECT would show up here under its base's name.
    for (QWidget* w : forms)
        created.append(QString::fromLatin1(w->metaObject()->className()));
    EXPECT_EQ(created, order);
    EXPECT_EQ(fMessages, forms.first());
    // Positions count from zero: TfAdminPanel, the thirteenth name in the list, is at 12.
    EXPECT_EQ(static_cast<QWidget*>(fUsersStat), forms.at(2));
    EXPECT_EQ(static_cast<QWidget*>(fFirstStart), forms.at(3));
    EXPECT_EQ(static_cast<QWidget*>(fAdminPanel), forms.at(12));
    EXPECT_EQ(static_cast<QWidget*>(fEditList), forms.last());
    for (QWidget* w : forms)
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();

    QStringList destroyed;
    for (QWidget* w : forms) {
        // The name is read now because destroyed is emitted from the QObject destructor, when the
        // form's own class part is already gone and its meta object no longer names it.
        const QString name = QString::fromLatin1(w->metaObject()->className());
        QObject::connect(w, &QObject::destroyed, [&destroyed, name] { destroyed.append(name); });
    }
    DestroyOtherForms();
    QStringList reversed = order;
    std::reverse(reversed.begin(), reversed.end());
    // The forms must be deleted within the call itself. No event loop runs here, so a deleteLater
    // would leave this list empty.
    EXPECT_EQ(destroyed, reversed);
    // The globals are cleared as well, so later code can test them for null. The local list still
    // holds the old addresses and must not be followed any more.
    EXPECT_EQ(fMessages, nullptr);
    EXPECT_EQ(fEditList, nullptr);
    EXPECT_TRUE(CreatedForms().isEmpty());
}

}  // namespace

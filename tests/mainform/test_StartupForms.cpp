// The 46 forms after the main form: declared at start-up, each built in its global the first time
// something uses it, destroyed the last built first.
#include "client/mainform/FormCreation.h"
#include "client/admin/TfAdminPanel.h"
#include "client/contacts/TfUsersStat.h"
#include "client/foundation/dialogs/OnDemandForm.h"
#include "client/foundation/dialogs/TfEditList.h"
#include "client/shell/TfFirstStart.h"
#include "client/foundation/dialogs/TfInputBox.h"
#include "client/messages/TfMessages.h"

#include <QObject>
#include <QSet>
#include <QWidget>

#include <type_traits>

#include <gtest/gtest.h>

namespace {

const QStringList kForms = {
    "TfMessages", "TfSendMessages", "TfUsersStat", "TfFirstStart", "TfChangeTopic", "TfSetupProfiles",
    "TfOptions", "TfIgnore", "TfFilesTransfer", "TfChoseFiles", "TfChannels", "TfChatInTip",
    "TfAdminPanel", "TfAddBulletin", "TfUserInfo", "TfIgnoreInformation", "TfAuthorisation", "TfAddState",
    "TfInputPassword", "TfInputBox", "TfAddLink", "TfNewChannel", "TfAddUserObject", "TfCheckForUpdates",
    "TfChangePassword", "TfInviteToChannel", "TfProxySetup", "TfVideo", "TfAbout", "TfVideoFormat",
    "TfForum", "TfAddRestriction", "TfRenameChannel", "TfProcessAccountActivation", "TfEditAccount",
    "TfChannelSettings", "TfChangeAddressWarningDialog", "TfUserGroupsConfigure", "TfSendImageProgress",
    "TfSendMesChoseUsers", "TfVideoConferenceFullScreen", "TfVideoCallsFullScreen", "TfCustomDialog",
    "TfUserPhotoAdvanced", "TfUserListExternalCommandsConfigure", "TfEditList"};

QStringList classNames(const QList<QWidget*>& forms)
{
    QStringList names;
    for (QWidget* w : forms)
        names.append(QString::fromLatin1(w->metaObject()->className()));
    return names;
}

class StartupForms : public ::testing::Test {
protected:
    void TearDown() override { DestroyOtherForms(); }
};

TEST_F(StartupForms, EveryFormIsDeclaredAndNoneIsBuiltAtStart)
{
    QStringList declared;
    for (const FormHolderBase* holder : FormsOnDemand::Holders())
        declared.append(QString::fromLatin1(holder->ClassName()));
    QStringList sortedForms = kForms;
    sortedForms.sort();
    declared.sort();
    EXPECT_EQ(declared, sortedForms);

    CreateOtherForms();
    EXPECT_TRUE(CreatedForms().isEmpty()) << classNames(CreatedForms()).join(' ').toStdString();
    for (const FormHolderBase* holder : FormsOnDemand::Holders())
        EXPECT_EQ(holder->MadeWidget(), nullptr) << holder->ClassName();
}

TEST_F(StartupForms, EachGlobalBuildsItsOwnFormOnceOnFirstUse)
{
    CreateOtherForms();
    for (const QString& name : kForms) {
        const FormHolderBase* holder = FormsOnDemand::HolderOf(name.toLatin1().constData());
        ASSERT_NE(holder, nullptr) << name.toStdString();
        QWidget* form = holder->Widget();
        ASSERT_NE(form, nullptr) << name.toStdString();
        EXPECT_EQ(QString::fromLatin1(form->metaObject()->className()), name);
        EXPECT_EQ(holder->Widget(), form) << name.toStdString() << " built twice";
        EXPECT_FALSE(form->isVisible()) << name.toStdString();
    }
    // In the order they were first used.
    EXPECT_EQ(classNames(CreatedForms()).join(' ').toStdString(), kForms.join(' ').toStdString());
}

TEST_F(StartupForms, BuildingOneFormBuildsNoOther)
{
    // A window whose construction reaches another window's global would build that one too, at a
    // moment no user asked for it (and, for one the start builds, before the first window shows).
    for (const QString& name : kForms) {
        CreateOtherForms();
        FormsOnDemand::HolderOf(name.toLatin1().constData())->Widget();
        EXPECT_EQ(classNames(CreatedForms()).join(' ').toStdString(), name.toStdString());
        DestroyOtherForms();
    }
}

TEST_F(StartupForms, AskingWhetherAFormIsShownOrWhichWidgetItIsBuildsNothing)
{
    CreateOtherForms();
    QWidget other;
    EXPECT_EQ(fAdminPanel.Made(), nullptr);
    EXPECT_FALSE(fAdminPanel.IsVisible());
    EXPECT_FALSE(fAdminPanel == &other);
    EXPECT_TRUE(fAdminPanel == nullptr);
    EXPECT_TRUE(CreatedForms().isEmpty());

    // Any other use builds it, and from then on the questions see it.
    fAdminPanel->show();
    EXPECT_NE(fAdminPanel.Made(), nullptr);
    EXPECT_TRUE(fAdminPanel.IsVisible());
    EXPECT_TRUE(fAdminPanel == fAdminPanel.Made());
    EXPECT_FALSE(fAdminPanel == nullptr);
    fAdminPanel->hide();
}

TEST_F(StartupForms, AGlobalIsNoTruthValueAndItsQuestionsLeaveItUnmade)
{
    // `if (fAdminPanel)` would read as "is it there?" and build it to answer: it must not compile.
    static_assert(!std::is_constructible_v<bool, const FormHolder<TfAdminPanel>&>);
    static_assert(!std::is_constructible_v<bool, FormHolder<TfAdminPanel>&>);
    // Handing the global on as a pointer is a use of the window and still works.
    static_assert(std::is_convertible_v<const FormHolder<TfAdminPanel>&, TfAdminPanel*>);

    CreateOtherForms();
    QWidget other;
    EXPECT_FALSE(fAdminPanel != nullptr);
    EXPECT_TRUE(nullptr == fAdminPanel);
    EXPECT_TRUE(fAdminPanel != &other);
    EXPECT_EQ(fAdminPanel.MadeWidget(), nullptr);
    EXPECT_TRUE(CreatedForms().isEmpty()) << classNames(CreatedForms()).join(' ').toStdString();

    // Get() is a use: it builds the window once and hands the same one on.
    TfAdminPanel* panel = fAdminPanel.Get();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(fAdminPanel.Get(), panel);
    EXPECT_EQ(fAdminPanel.Made(), panel);
    EXPECT_EQ(classNames(CreatedForms()), QStringList{QStringLiteral("TfAdminPanel")});
}

TEST_F(StartupForms, WithoutDeclaredWindowsAUseFindsNoWindowAndBuildsNone)
{
    // Before the start declares the windows (and after the end), a use finds the plain null.
    EXPECT_FALSE(FormsOnDemand::Available());
    EXPECT_EQ(fAdminPanel.Get(), nullptr);
    EXPECT_EQ(fAdminPanel.Made(), nullptr);
    EXPECT_TRUE(CreatedForms().isEmpty());
}

TEST_F(StartupForms, DestroyedLastBuiltFirstAndTheGlobalsNullAgain)
{
    CreateOtherForms();
    // Built in an order of their own use, not the declaration order.
    const QStringList used = {"TfEditList", "TfMessages", "TfAdminPanel", "TfUsersStat"};
    for (const QString& name : used)
        FormsOnDemand::HolderOf(name.toLatin1().constData())->Widget();
    QStringList destroyed;
    for (QWidget* w : CreatedForms()) {
        const QString name = QString::fromLatin1(w->metaObject()->className());
        QObject::connect(w, &QObject::destroyed, [&destroyed, name] { destroyed.append(name); });
    }
    DestroyOtherForms();
    QStringList reversed = used;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(destroyed, reversed);
    EXPECT_EQ(fMessages.Made(), nullptr);
    EXPECT_EQ(fEditList.Made(), nullptr);
    EXPECT_TRUE(CreatedForms().isEmpty());
    // Once the forms are gone a use builds nothing: the global is a null pointer again.
    EXPECT_EQ(static_cast<TfEditList*>(fEditList), nullptr);
    EXPECT_TRUE(CreatedForms().isEmpty());
}

TEST_F(StartupForms, AFormPutInPlaceByItsOwnerIsUsedAndLeftToIt)
{
    // Outside the program's run a global is a plain pointer: null until something sets it, and a
    // use builds nothing.
    EXPECT_EQ(static_cast<TfInputBox*>(fInputBox), nullptr);
    TfInputBox own;
    fInputBox = &own;
    CreateOtherForms();
    EXPECT_EQ(static_cast<TfInputBox*>(fInputBox), &own);
    EXPECT_TRUE(CreatedForms().isEmpty());
    DestroyOtherForms();
    // The owner's form is not destroyed with the ones the program built.
    EXPECT_EQ(static_cast<TfInputBox*>(fInputBox), &own);
    fInputBox = nullptr;
}

TEST_F(StartupForms, AFormBuiltLateIsHandedToTheCatchUpBeforeItsUser)
{
    QStringList caughtUp;
    static QStringList* seen = nullptr;
    seen = &caughtUp;
    FormsOnDemand::Begin([](QWidget* form, const char* className) {
        // The global already holds the form: the catch-up may reach it through it.
        EXPECT_EQ(FormsOnDemand::HolderOf(className)->MadeWidget(), form);
        seen->append(QString::fromLatin1(className));
    });
    fFirstStart->setWindowTitle(QStringLiteral("used"));
    fUsersStat.Made();
    fUsersStat.IsVisible();
    EXPECT_EQ(caughtUp, QStringList{"TfFirstStart"});
    seen = nullptr;
}

}  // namespace

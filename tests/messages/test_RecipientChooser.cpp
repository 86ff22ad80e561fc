// The recipient chooser: its entries from the draft and the lists, the flat and the grouped
// tree with tri-state group boxes, the single-choice rule, the search after its pause, the
// buttons, the manual add and the stored check boxes.
#include "tests/messages/ComposerFixture.h"

#include <QSignalSpy>

#include "platform/TickCount.h"
#include "client/parts/LanguageTexts.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/contacts/ContactsPart.h"

namespace {
}

// The fixture starts with offline users shown, grouping off and three users online, and the tests
// drive the chooser through its own slots. A test usually sets the rules and lists first, then the
// draft, and calls PrepareShow, which builds the entries and the tree from them. Clicks and
// searches then change the tree, and btOKClick writes the checked names back to the draft. Time
// comes from the fixture's counter now, so the search pause passes without waiting, except in the
// test that types with real time.
class RecipientChooser : public ComposerTest {
protected:
    void SetUp() override {
        ComposerTest::SetUp();
        client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::ShowOfflineUsers, true);
        client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::SortByGroups, false);
        // The three go online out of alphabetical order on purpose. The tree sorts them to ann,
        // bob, cid, while the names written to the draft keep the online order, so tests can tell
        // the two orders apart.
        Online("cid");
        Online("ann", true);
        Online("bob");
    }
    TfSendMesChoseUsers& d() { return *fSendMesChoseUsers; }
    // Sets or clears bit 0x08 alone and leaves the other flags as they are. The casts bring the
    // result back to quint8, because | and & promote their operands to int.
    void Several(bool on) { sServerOptions.Flags = on ? quint8(sServerOptions.Flags | 0x08) : quint8(sServerOptions.Flags & ~0x08); }
    // Types into the search box and lets the pause pass (ms after the last keystroke).
    void Search(const QString& text, quint32 pauseMs = 501) {
        d().eFastSearch->setText(text);
        now += pauseMs;
        // The slot is called directly, so no event loop has to run. The default of 501 ms is the
        // first whole value that counts as a pause, since exactly 500 is still too short.
        d().tmFastSearchTimer();
    }
};

TEST_F(RecipientChooser, OnlineUsersAndAnOfflineDraftRecipientAreListedSortedWithTheRecipientChecked) {
    Draft({"zed"});
    d().PrepareShow();
    // In these lists + marks a checked row, - an unchecked one and ~ a partly checked group. A
    // user below a group is written as group/ followed by his own mark and name.
    EXPECT_EQ(Tree(), NameList({"-ann", "-bob", "-cid", "+zed"}));
    EXPECT_EQ(ImageOf("zed"), SendMesUsersModel::ImageUserHidden);
    EXPECT_EQ(ImageOf("ann"), SendMesUsersModel::ImageFemale);
    EXPECT_EQ(ImageOf("bob"), SendMesUsersModel::ImageMale);
    EXPECT_FALSE(d().gbManualOfflineUsers->isHidden());
    EXPECT_TRUE(d().btOK->isEnabled());
}

TEST_F(RecipientChooser, WithoutOfflineUsersTheOfflineRecipientIsNotListedButStaysChosen) {
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::ShowOfflineUsers, false);
    Draft({"zed", "bob"});
    d().PrepareShow();
    EXPECT_EQ(Tree(), NameList({"-ann", "+bob", "-cid"}));
    EXPECT_TRUE(d().gbManualOfflineUsers->isHidden());
    // zed has no row here, so the draft must be written from the entries and not from the visible
    // tree. Reading the rows would silently drop him.
    d().btOKClick();
    // The draft named zed first. He comes back last because bob's entry stems from the online
    // list, which precedes the offline recipient.
    EXPECT_EQ(DraftNames(), NameList({"bob", "zed"})) << "checked entries in entry order";
}

// The announced account names add the offline users; whoever is online is listed even when the
// server never announced his name (bob and cid here), once each.
TEST_F(RecipientChooser, RegisteredNamesJoinTheOnlineListAndMatchTheDraft) {
    client->contactsPart().RegisteredUserNames = {"kim", "ann", "lou"};
    client->contactsPart().RegisteredUserNamesSorted = false;
    // Three different cases: lou is announced but offline, max is neither announced nor online,
    // and cid is online but was not announced. Each must end up checked.
    Draft({"lou", "max", "cid"});
    d().PrepareShow();
    EXPECT_TRUE(d().gbManualOfflineUsers->isHidden());
    EXPECT_EQ(Tree(), NameList({"-ann", "-bob", "+cid", "-kim", "+lou", "+max"}));
    EXPECT_EQ(ImageOf("ann"), SendMesUsersModel::ImageFemale);
    EXPECT_EQ(ImageOf("bob"), SendMesUsersModel::ImageMale);
    EXPECT_EQ(ImageOf("kim"), SendMesUsersModel::ImageUserHidden);
    // Announced names alter the entries and hide the manual add box, so they are taken back before
    // another test builds its list.
    client->contactsPart().RegisteredUserNames.clear();
}

// A full list of announced names leaves room for the online users it does not hold: the cap
// drops offline names only.
TEST_F(RecipientChooser, AFullRegisteredListStillListsTheOnlineUsers) {
    QStringList names;
    // The padding to five digits makes text order equal number order, from r00000 to r40000. These
    // are 40001 names, one more than the cap even before ann is added.
    for (int i = 0; i < TfSendMesChoseUsers::MaxEntries + 1; ++i)
        names << QStringLiteral("r%1").arg(i, 5, 10, QLatin1Char('0'));
    names << QStringLiteral("ann");
    client->contactsPart().RegisteredUserNames = names;
    client->contactsPart().RegisteredUserNamesSorted = true;
    Draft({""});
    d().PrepareShow();
    // With 40000 places and three online users, 39997 are left for offline names. That is why
    // r00000 is still found and r39999 is not.
    EXPECT_EQ(int(d().Entries.size()), TfSendMesChoseUsers::MaxEntries);
    for (const char* online : {"ann", "bob", "cid"}) {
        EXPECT_GE(d().FindEntry(QLatin1String(online)), 0) << online;
        EXPECT_NE(ImageOf(QLatin1String(online)), SendMesUsersModel::ImageUserHidden) << online;
    }
    EXPECT_GE(d().FindEntry(QStringLiteral("r00000")), 0);
    EXPECT_EQ(d().FindEntry(QStringLiteral("r39999")), -1) << "an offline name gave way";
    client->contactsPart().RegisteredUserNames.clear();
}

TEST_F(RecipientChooser, GroupBoxesShowHowManyOfTheirListedMembersAreChecked) {
    Several(true);
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::SortByGroups, true);
    UserGroups.AddGroup("all");
    UserGroups.AddGroup("some");
    UserGroups.AddGroup("none");
    for (const char* m : {"ann", "bob"}) UserGroups.AppendMember(UserGroups.FindGroup("all"), m);
    // cid belongs to two groups and so gets a row under both. The marks follow from the counts:
    // two of two checked gives + for the first group, two of three gives ~ for the second, none of
    // one gives - for the third.
    for (const char* m : {"ann", "bob", "cid"}) UserGroups.AppendMember(UserGroups.FindGroup("some"), m);
    UserGroups.AppendMember(UserGroups.FindGroup("none"), "cid");
    Draft({"ann", "bob"});
    d().PrepareShow();
    const QString rest = client->languageTexts().GetLangString("Messages", 42);
    EXPECT_EQ(Tree(), NameList({"+all", "all/+ann", "all/+bob", "~some", "some/+ann", "some/+bob", "some/-cid", "-none",
                             "none/-cid"}))
        << "every online user stands in a group, so the last group is left out";
    EXPECT_FALSE(Tree().contains("-" + rest));
    // A click on a group box changes that box only.
    ClickCheck("none");
    EXPECT_TRUE(Tree().contains("+none"));
    EXPECT_TRUE(Tree().contains("none/-cid"));
}

TEST_F(RecipientChooser, MembersNobodyListedAreAddedOfflineAndTheRestGoUnderTheLastGroup) {
    Several(true);
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::SortByGroups, true);
    UserGroups.AddGroup("pals");
    UserGroups.AppendMember(0, "ann");
    // old is neither online nor in the draft. His membership alone brings him in, as a real entry
    // with the offline picture, and not just as a row in the tree.
    UserGroups.AppendMember(0, "old");
    Draft({""});
    d().PrepareShow();
    const QString rest = client->languageTexts().GetLangString("Messages", 42);
    EXPECT_EQ(Tree(), NameList({"-pals", "pals/-ann", "pals/-old", "-" + rest, rest + "/-bob", rest + "/-cid"}));
    EXPECT_EQ(ImageOf("old"), SendMesUsersModel::ImageUserHidden);
    EXPECT_GE(d().FindEntry("old"), 0);
}

TEST_F(RecipientChooser, AGroupWhoseMembersTheSearchHidesDisappears) {
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::SortByGroups, true);
    UserGroups.AddGroup("pals");
    UserGroups.AppendMember(0, "ann");
    Draft({""});
    d().PrepareShow();
    // Only bob matches, and he is in no group. The group left with no visible member goes away,
    // and the last group keeps just his row.
    Search("bo");
    const QString rest = client->languageTexts().GetLangString("Messages", 42);
    EXPECT_EQ(Tree(), NameList({"-" + rest, rest + "/-bob"}));
}

TEST_F(RecipientChooser, WithOneRecipientAllowedCheckingASecondUserUnchecksTheFirst) {
    Several(false);
    Draft({"ann"});
    d().PrepareShow();
    EXPECT_FALSE(d().btCheckAll->isEnabled());
    // The click on bob has to clear ann as well, otherwise OK would hand two recipients to a
    // composer that may have one.
    ClickCheck("bob");
    EXPECT_EQ(Tree(), NameList({"-ann", "+bob", "-cid"}));
    d().btOKClick();
    EXPECT_EQ(DraftNames(), NameList({"bob"}));
    EXPECT_EQ(fSendMessages->lbReceiverName->text(), "bob");
}

TEST_F(RecipientChooser, WithSeveralAllowedChecksAddUp) {
    Several(true);
    Draft({"ann"});
    d().PrepareShow();
    EXPECT_TRUE(d().btCheckAll->isEnabled());
    ClickCheck("cid");
    d().btOKClick();
    EXPECT_EQ(DraftNames(), NameList({"cid", "ann"})) << "online list order";
}

TEST_F(RecipientChooser, TheOwnRightsAlsoAllowSeveral) {
    Several(false);
    // The server flag is off here, so this right alone must lift the single choice.
    Accounts.Rights = 0x04;
    Draft({"ann"});
    d().PrepareShow();
    ClickCheck("cid");
    EXPECT_EQ(Tree(), NameList({"+ann", "-bob", "+cid"}));
    // Several(false) gives a single choice only while this right is absent, so it is withdrawn
    // again. The checks above are EXPECTs, which carry on after a failure, so this line is still
    // reached.
    Accounts.Rights = 0;
}

TEST_F(RecipientChooser, CheckAllAndClearFollowTheListedNodes) {
    Several(true);
    Draft({""});
    d().PrepareShow();
    EXPECT_FALSE(d().btOK->isEnabled());
    EXPECT_FALSE(d().btClearCheck->isEnabled());
    Search("b");
    // The search has left bob as the one listed user, so the button checks him and then counts as
    // done, although ann and cid are still unchecked behind the filter.
    d().btCheckAllClick();
    EXPECT_FALSE(d().btCheckAll->isEnabled()) << "every listed user is checked";
    EXPECT_TRUE(d().btOK->isEnabled());
    Search("");
    EXPECT_EQ(Tree(), NameList({"-ann", "+bob", "-cid"})) << "only what the search listed was checked";
    d().btClearCheckClick();
    EXPECT_EQ(Tree(), NameList({"-ann", "-bob", "-cid"}));
    EXPECT_FALSE(d().btOK->isEnabled());
}

TEST_F(RecipientChooser, TheSearchFiltersTheModelOnceAfterItsPause) {
    Draft({""});
    d().PrepareShow();
    QTreeView* view = d().VSTSendMesUsers;
    // The spy is created after PrepareShow, so the first build of the tree is not counted and the
    // numbers below are rebuilds caused by the search.
    QSignalSpy resets(d().Model, &QAbstractItemModel::modelReset);
    d().eFastSearch->setText("AN");
    ASSERT_TRUE(d().tmFastSearch->isActive());
    now += 500;
    d().tmFastSearchTimer();
    EXPECT_EQ(resets.count(), 0) << "500 ms after the keystroke is not yet a pause";
    EXPECT_EQ(Tree().size(), 3);
    // One more millisecond makes 501 since the keystroke and crosses the limit. The model is then
    // reset once and the timer stops, so an idle search box costs nothing.
    now += 1;
    d().tmFastSearchTimer();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_FALSE(d().tmFastSearch->isActive());
    EXPECT_EQ(Tree(), NameList({"-ann"})) << "the search ignores case";
    // The same text again rebuilds nothing; the view and its model stay the same objects.
    d().eFastSearch->setText("AN");
    Search("AN");
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(d().VSTSendMesUsers, view);
    EXPECT_EQ(view->model(), d().Model);
}

TEST_F(RecipientChooser, TheSearchRunsFromTheTimerAfterRealTyping) {
    Draft({""});
    d().PrepareShow();
    // The real clock is needed here: now moves only by hand, so the pause would never pass while
    // the event loop runs.
    SetTickCountSource(nullptr);
    QTest::keyClicks(d().eFastSearch, "ci");
    EXPECT_EQ(Tree().size(), 3);
    // The 3000 ms are an upper limit, as qWaitFor returns once the condition holds. A timeout
    // fails an EXPECT and not an ASSERT, so the clock is still put back below.
    EXPECT_TRUE(QTest::qWaitFor([] { return Tree() == NameList({"-cid"}); }, 3000));
    SetTickCountSource([this] { return now; });
}

TEST_F(RecipientChooser, TheMenuChecksTheSelectedNodesWithoutTheSingleChoiceRule) {
    Several(false);
    Draft({""});
    d().PrepareShow();
    auto* sel = d().VSTSendMesUsers->selectionModel();
    // The tree is sorted and flat, so rows 0 and 2 are ann and cid. The Select flag adds to the
    // selection without clearing it, which keeps both selected.
    sel->select(d().Model->index(0, 0), QItemSelectionModel::Select);
    sel->select(d().Model->index(2, 0), QItemSelectionModel::Select);
    d().miCheckClick(true);
    EXPECT_EQ(Tree(), NameList({"+ann", "-bob", "+cid"}));
    d().btOKClick();
    EXPECT_EQ(DraftNames(), NameList({"cid", "ann"}));
}

TEST_F(RecipientChooser, AManualNameIsNormalisedCheckedAndListed) {
    Draft({""});
    d().PrepareShow();
    d().eManualAddOfflineUser->setText("dee  ");
    d().btManualAddOfflineUserClick();
    EXPECT_TRUE(d().eManualAddOfflineUser->text().isEmpty());
    EXPECT_EQ(Tree(), NameList({"-ann", "-bob", "-cid", "+dee"}));
    // Blanks alone shrink to nothing and must not become an entry, so the count stays at the three
    // online users plus dee.
    d().eManualAddOfflineUser->setText("   ");
    d().btManualAddOfflineUserClick();
    EXPECT_EQ(Tree().size(), 4);
}

TEST_F(RecipientChooser, CancelKeepsTheDraftAndClosingStoresChangedCheckBoxes) {
    Draft({"ann"});
    d().PrepareShow();
    ClickCheck("bob");
    // The click turns grouping on. Cancelling discards the check on bob but still stores this
    // setting, because the check boxes are saved on closing and not on OK.
    d().cbGroupsEnabled->click();
    d().reject();
    EXPECT_EQ(DraftNames(), NameList({"ann"}));
    EXPECT_TRUE(client->shellSettingsPart().MainSettings().SortByGroups);
    EXPECT_TRUE(d().Entries.empty());
}

TEST_F(RecipientChooser, EntriesStopAtFortyThousand) {
    Draft({""});
    d().PrepareShow();
    const int start = int(d().Entries.size());
    // Counting from the present size makes the number in a name equal to its entry index. u39999
    // therefore takes the last place, and u40000 is the one refused.
    for (int i = start; i < TfSendMesChoseUsers::MaxEntries + 1; ++i)
        d().AddEntry(QStringLiteral("u%1").arg(i), 3, 0, 0);
    EXPECT_EQ(int(d().Entries.size()), TfSendMesChoseUsers::MaxEntries);
    EXPECT_EQ(d().FindEntry(QStringLiteral("u%1").arg(TfSendMesChoseUsers::MaxEntries - 1)),
              TfSendMesChoseUsers::MaxEntries - 1);
    EXPECT_EQ(d().FindEntry(QStringLiteral("u%1").arg(TfSendMesChoseUsers::MaxEntries)), -1);
}

TEST_F(RecipientChooser, IconSizesFollowTheUserListSetting) {
    struct Case { int setting; int size; };
    // The value 3 has to come last: the check after the loop reads what became of it once the
    // change was over.
    for (const Case c : {Case{0, 16}, Case{1, 24}, Case{2, 32}, Case{3, 16}}) {
        // Loaded inside the change, before the user lists follow it (they would put a size above
        // 2 back first).
        {
            // The change lasts as long as edit lives, so the inner block decides when the user
            // lists hear of it. LoadIcons must run before the closing brace to see the raw value 3
            // and fall back to 16 itself.
            const auto edit = client->shellSettingsPart().MainSettingsStore().Change();
            edit->UserListItemSize = uint8_t(c.setting);
            d().LoadIcons();
        }
        EXPECT_EQ(d().VSTSendMesUsers->iconSize(), QSize(c.size, c.size)) << c.setting;
    }
    EXPECT_EQ(client->shellSettingsPart().MainSettings().UserListItemSize, 0) << "a size above 2 is put back to 0";
}

// With one recipient allowed the user rows carry radio buttons and the group rows no check at
// all; with several allowed every row has a check box. The radios are really drawn.
TEST_F(RecipientChooser, OneRecipientAllowedDrawsRadioButtonsForTheUsers) {
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::SortByGroups, true);
    UserGroups.Clear();
    UserGroups.AddGroup("Team");
    for (const char* m : {"ann", "bob"}) UserGroups.AppendMember(UserGroups.FindGroup("Team"), m);
    auto checkTypes = [this] {
        // Gathers the kinds of rows in the tree as a sorted list without duplicates, so the result
        // does not depend on how many users or groups there are. A row without a check state
        // counts as none, whatever its check type says.
        QStringList out;
        const SendMesUsersModel* m = d().Model;
        for (int n = 0; n < m->NodeCount(); ++n) {
            const QModelIndex i = m->IndexOf(n);
            const bool box = i.data(Qt::CheckStateRole).isValid();
            const bool radio = i.data(SendMesUsersModel::CheckTypeRole).toInt() == SendMesUsersModel::Radio;
            const char* kind = m->Node(n).Kind == SendMesUsersModel::GroupNode ? "group" : "user";
            out << QString::fromLatin1(kind) + (!box ? ":none" : radio ? ":radio" : ":box");
        }
        out.removeDuplicates();
        out.sort();
        return out;
    };
    auto picture = [this] {
        // Both pictures need the same size, since images of different sizes are unequal whatever
        // they show. Expanding the groups brings the user rows, and with them the radios, into
        // view.
        d().resize(400, 400);
        d().VSTSendMesUsers->expandAll();
        return d().VSTSendMesUsers->viewport()->grab().toImage();
    };
    Several(true);
    Draft({""});
    d().PrepareShow();
    ASSERT_TRUE(d().cbGroupsEnabled->isChecked());
    EXPECT_EQ(checkTypes(), NameList({"group:box", "user:box"}));
    const QImage boxes = picture();

    Several(false);
    // The same dialog is prepared a second time, so it must also switch its rows from boxes to
    // radios and not merely start out right.
    d().PrepareShow();
    EXPECT_EQ(checkTypes(), NameList({"group:none", "user:radio"}));
    EXPECT_NE(picture(), boxes) << "the radios look different from check boxes";
}

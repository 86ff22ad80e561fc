// The account activation page in the panel: requests and settings loaded from one reply, and
// every action sent as packet 220 followed by a reload.
#include "tests/admin/AdminPagesFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>

#include "client/language/LanguageBindings.h"
#include "client/shell/hvGraphics.h"
#include "tests/admin/AdminListBytes.h"
#include "client/protocol/ConnectionPart.h"
#include "client/shell/ShellSettingsPart.h"

namespace {

using adminbytes::Hex;

// One request of a test reply. The tests fill it by position in braces, so the order of the fields
// matters to them. The hardware id and two of the texts have no field here because
// ActivationReplyBytes writes fixed values for them.
struct ActRequestBytes {
    // 0 puts the request in the list of open ones; 1 (accepted) and 2 (rejected) put it in the
    // processed list.
    int state = 0;
    double time = 0;
    QString name;
    // Raw bytes, not text: Hex("0a000002") is shown on the page as 10.0.0.2.
    QByteArray address;
    QString message;
    QString sameAddress;
    QString moderator;
    QString reason;
};

// Always writes the exception count, even when it is zero, so the result fits the layout for
// servers above 503. The requests go out in the order given, which lets a test send them unsorted.
QByteArray ActivationReplyBytes(bool required, const QString& message, const QList<QByteArray>& exceptions,
                                const QList<ActRequestBytes>& requests)
{
    QByteArray out;
    AppendByte(out, required ? 1 : 0);
    AppendStringW8(out, message);
    // The count is a single byte, so a caller may pass at most 255 exceptions.
    AppendByte(out, exceptions.size());
    for (const QByteArray& e : exceptions)
        AppendStringA8(out, e);
    AppendWord(out, requests.size());
    for (const ActRequestBytes& r : requests) {
        AppendByte(out, r.state);
        AppendDouble(out, r.time);
        AppendStringW8(out, r.name);
        AppendStringA8(out, r.address);
        // All requests share one hardware id of sixteen equal bytes, shown as "ab" sixteen times.
        AppendStringA8(out, QByteArray(16, '\xab'));
        AppendStringW8(out, r.message);
        // The place of the restriction matches, which has to be written even when empty because
        // the reader goes by position.
        AppendStringW8(out, QString());
        AppendStringW8(out, r.sameAddress);
        // The place of the requests with the same hardware id, also left empty.
        AppendStringW8(out, QString());
        AppendStringW8(out, r.moderator);
        AppendStringW8(out, r.reason);
    }
    return out;
}

class ActivationPageTest : public AdminPagesTest {
protected:
    void SetUp() override {
        AdminPagesTest::SetUp();
        Rights(0x0100);
    }
    // Opening the tab makes the page ask for its data with packet 229, body 02; the reply is
    // delivered after that request is confirmed. A failed ASSERT leaves this helper alone, so the
    // calling test would go on without data.
    void OpenWith(const QByteArray& reply) {
        Open(TfAdminPanel::tabActivation);
        ASSERT_EQ(Take(229).back(), Hex("02"));
        Reply(2, reply);
    }
    // Two open and two processed requests. The open ones are sent newest first, so the page has to
    // sort them: row 0 is amy (time 100) and row 1 is zed (200). In the processed list bob is row
    // 0 and cat is row 1. The tests pick rows by these numbers.
    QByteArray StandardReply() const {
        return ActivationReplyBytes(true, "wait", {Hex("0a000001")},
                                    {{0, 200, "zed", Hex("0a000002"), "hi", "old1", "", ""},
                                     {0, 100, "amy", Hex("0a000003"), "hello", "", "", ""},
                                     {1, 50, "bob", Hex("0a000004"), "", "", "mod", ""},
                                     {2, 60, "cat", Hex("0a000005"), "", "", "mod", "spam"}});
    }
    // Reads the rows from top to bottom, so comparing the result checks the sort order along with
    // the texts.
    static QStringList ColumnTexts(QTreeWidget* list, int column) {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts << list->topLevelItem(i)->text(column);
        return texts;
    }
    // Runs the rejection dialog with a reason and a period of days and hours, then OK.
    void RejectWith(const QString& reason, int days, int hours) {
        // The action runs once the dialog is open, after this function has returned, so it holds
        // copies of its arguments. RejectWith has to be called before the click that opens the
        // dialog, because that click does not return until the dialog closes.
        WhenModal([=] {
            fProcessAccountActivation->cbeReason->setEditText(reason);
            fProcessAccountActivation->seDays->setValue(days);
            fProcessAccountActivation->seHours->setValue(hours);
            QTest::mouseClick(fProcessAccountActivation->btOK, Qt::LeftButton);
        });
    }
};

}  // namespace

TEST_F(ActivationPageTest, ReplyFillsBothListsTheDetailsAndTheSettings)
{
    OpenWith(StandardReply());
    TfAdminPanel* p = fAdminPanel;
    EXPECT_EQ(p->Tag(TfAdminPanel::tabActivation), 0);
    EXPECT_TRUE(p->pcActivation->isTabVisible(p->pcActivation->indexOf(p->tsActivationNewItems)));
    // The reply named zed first; the list shows the older request first.
    EXPECT_EQ(ColumnTexts(p->lvActUsers, 1), (QStringList{"amy", "zed"}));
    // The addresses have moved together with their names.
    EXPECT_EQ(ColumnTexts(p->lvActUsers, 2), (QStringList{"10.0.0.3", "10.0.0.2"}));
    EXPECT_EQ(ColumnTexts(p->lvActUsersProcessed1, 1), (QStringList{"bob", "cat"}));
    const QString accepted = LangString("Administration", 87);
    const QString rejected = LangString("Administration", 88);
    // The status column joins the translated word and the reason, and leaves out the brackets when
    // there is no reason.
    EXPECT_EQ(ColumnTexts(p->lvActUsersProcessed1, 6), (QStringList{accepted, rejected + " (spam)"}));
    // Replacing each of the sixteen pairs "bb" by "ab" gives the 32 digits of the shared hardware
    // id.
    EXPECT_EQ(ColumnTexts(p->lvActUsersProcessed1, 3).first(), QString(32, 'b').replace("bb", "ab"));
    // The button for all requests needs rows in the list; the one for single requests also needs a
    // selection.
    EXPECT_TRUE(p->btActivateAll->isEnabled());
    EXPECT_FALSE(p->btActivate->isEnabled());

    // Selecting the row is enough to fill the details and enable the button; no click handler is
    // called.
    p->lvActUsers->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(p->gbCurrentActUser->title(), "zed");
    EXPECT_EQ(p->mCurrentActUserIPRegistered->toPlainText(), "old1");
    EXPECT_EQ(p->mCurrentActUserMessage->toPlainText(), "hi");
    EXPECT_TRUE(p->btActivate->isEnabled());
    // Two selected: the details empty.
    p->lvActUsers->topLevelItem(0)->setSelected(true);
    EXPECT_EQ(p->gbCurrentActUser->title(), QString());
    EXPECT_EQ(p->mCurrentActUserMessage->toPlainText(), QString());

    EXPECT_TRUE(p->rbActivationOn->isChecked());
    EXPECT_EQ(p->mActivationMessageText->toPlainText(), "wait");
    ASSERT_EQ(p->lbActivationExceptions->count(), 1);
    EXPECT_EQ(p->lbActivationExceptions->item(0)->text(), "10.0.0.1");
    // Filling the controls from the reply must not count as a change by the user.
    EXPECT_FALSE(p->btAuthorisationTypeApply->isEnabled());

    // The time column clicked twice keeps the oldest first.
    for (int i = 0; i < 2; ++i)
        p->lvActUsers->header()->sectionClicked(0);
    EXPECT_EQ(ColumnTexts(p->lvActUsers, 1), (QStringList{"amy", "zed"}));
}

TEST_F(ActivationPageTest, AcceptAndRejectSendTheirPacketsAndReload)
{
    OpenWith(StandardReply());
    TfAdminPanel* p = fAdminPanel;
    p->lvActUsers->topLevelItem(0)->setSelected(true);
    sent.clear();
    QTest::mouseClick(p->btActivate, Qt::LeftButton);
    // Exactly two packets: the command, then the request that loads the lists again.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].first, 220);
    // Accept, one name, three characters: 6100 6d00 7900 is "amy" in UTF-16.
    EXPECT_EQ(sent[0].second, Hex("00 0100 03 6100 6d00 7900"));
    EXPECT_EQ(sent[1].first, 229);
    EXPECT_EQ(sent[1].second, Hex("02"));
    sent.clear();

    // Each command waits for fresh data, so the test answers the reload and selects again before
    // the next one.
    Reply(2, StandardReply());
    p->lvActUsers->topLevelItem(1)->setSelected(true);
    // One day and twelve hours travel as the double 1.5, the bytes 000000000000F83F.
    RejectWith(QString(), 1, 12);
    QTest::mouseClick(p->btDisactivate, Qt::LeftButton);
    EXPECT_EQ(Take(220), std::vector<QByteArray>{Hex("01 00 000000000000F83F 0100 03 7a00 6500 6400")});

    // Cancelled: nothing is sent.
    Reply(2, StandardReply());
    WhenModal([] { QTest::mouseClick(fProcessAccountActivation->btCancel, Qt::LeftButton); });
    p->btDisactivateClick(true);
    // Not even the reload goes out when the dialog is cancelled.
    EXPECT_TRUE(sent.empty());

    // All, selected or not; the rejection remembers its reason.
    RejectWith(QStringLiteral("spam"), 2, 0);
    QTest::mouseClick(p->btDisactivateAll, Qt::LeftButton);
    // Two days are the double 2.0. The names follow the sorted list, amy and then zed, not the
    // order in which the reply sent them.
    EXPECT_EQ(Take(220), std::vector<QByteArray>{Hex("01 04 7300 7000 6100 6d00 0000000000000040 0200"
                                                      "03 6100 6d00 7900 03 7a00 6500 6400")});
    Reply(2, StandardReply());
    QTest::mouseClick(p->btActivateAll, Qt::LeftButton);
    // Both names go into a single packet with a count of 2, not one packet each.
    EXPECT_EQ(Take(220), std::vector<QByteArray>{Hex("00 0200 03 6100 6d00 7900 03 7a00 6500 6400")});
}

TEST_F(ActivationPageTest, ProcessedRequestsChangeStateAndTheMenuFollowsTheState)
{
    OpenWith(StandardReply());
    TfAdminPanel* p = fAdminPanel;
    p->lvActUsersProcessed1->topLevelItem(0)->setSelected(true);
    // The handler that sets the menu's items is called directly, so no menu has to open.
    p->pmActUsersProcessedPopup();
    // bob is already accepted, so that item would change nothing.
    EXPECT_FALSE(p->miAccepted->isEnabled());
    EXPECT_TRUE(p->miRejected->isEnabled());
    EXPECT_TRUE(p->miCopyProcessedActItem->menuAction()->isEnabled());
    // bob stays selected, so the selection now mixes an accepted and a rejected request.
    p->lvActUsersProcessed1->topLevelItem(1)->setSelected(true);
    p->pmActUsersProcessedPopup();
    // Enabled again because cat is still rejected; one request that can change is enough. Copying
    // needs a single request and is off for two.
    EXPECT_TRUE(p->miAccepted->isEnabled());
    EXPECT_FALSE(p->miCopyProcessedActItem->menuAction()->isEnabled());
    sent.clear();
    p->miNotProcessed->trigger();
    // State 0 makes both requests open again. It carries no reason or period, so no dialog is
    // involved.
    EXPECT_EQ(Take(220), std::vector<QByteArray>{Hex("02 00 0200 03 6200 6f00 6200 03 6300 6100 7400")});
    Reply(2, StandardReply());
    p->lvActUsersProcessed1->topLevelItem(0)->setSelected(true);
    // A period of zero is valid and still takes its eight bytes in the packet.
    RejectWith(QStringLiteral("x"), 0, 0);
    p->miRejected->trigger();
    // A processed request is rejected through the state packet, 02 with state 2, while the button
    // for open requests sends action 01.
    EXPECT_EQ(Take(220), std::vector<QByteArray>{Hex("02 02 01 7800 0000000000000000 0100 03 6200 6f00 6200")});

    // Deleting open requests asks first.
    Reply(2, StandardReply());
    p->lvActUsers->topLevelItem(0)->setSelected(true);
    // The answer the confirmation box will get; it has to be set before the action that asks.
    answer = mbResultNo;
    p->miDeleteNewActItem->trigger();
    EXPECT_TRUE(Take(220).empty());
    answer = mbResultYes;
    // Refusing left amy selected, so the same action can be triggered again without a new
    // selection.
    p->miDeleteNewActItem->trigger();
    // Deleting is the change to state 3.
    EXPECT_EQ(Take(220), std::vector<QByteArray>{Hex("02 03 0100 03 6100 6d00 7900")});
}

TEST_F(ActivationPageTest, SettingsApplySendsOnlyRealChangesAndNoRequestsEmptiesTheLists)
{
    OpenWith(ActivationReplyBytes(false, QString(), {}, {}));
    TfAdminPanel* p = fAdminPanel;
    EXPECT_EQ(p->lvActUsers->topLevelItemCount(), 0);
    // With no requests the four command buttons have nothing to act on, with activation off the
    // exception list is locked, and with nothing edited there is nothing to apply.
    for (QWidget* w : std::initializer_list<QWidget*>{p->btActivate, p->btDisactivate, p->btActivateAll,
                                                      p->btDisactivateAll, p->lbActivationExceptions,
                                                      p->btAuthorisationTypeApply})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(p->pcActivation->isTabVisible(p->pcActivation->indexOf(p->tsActivationNewItems)));
    // The page with the requests is hidden, so the settings page has to be the current one.
    EXPECT_EQ(p->pcActivation->currentWidget(), p->tsActivationOptions);
    // An empty message from the server is shown as a hint in the user's language.
    EXPECT_EQ(p->mActivationMessageText->toPlainText(), LangString("Authorisation", 8));

    p->rbActivationOn->click();
    EXPECT_TRUE(p->btAuthorisationTypeApply->isEnabled());
    p->rbActivationOff->click();
    // Apply follows the difference from the loaded settings, not the mere fact of a click: on and
    // back to off is no change.
    EXPECT_FALSE(p->btAuthorisationTypeApply->isEnabled());
    // Switched on again because the exception list is locked while activation is off.
    p->rbActivationOn->click();

    // An invalid address and a reversed range are refused; a valid range is added.
    const struct {
        const char* typed;
        // The size of the list after the attempt, not the number added. The last case repeats a
        // range that is already there, so the count stays at 1.
        int count;
    } cases[] = {{"10.0.0.256", 0}, {"10.0.0.9-10.0.0.1", 0}, {"10.0.0.1-10.0.0.9", 1}, {"10.0.0.1-10.0.0.9", 1}};
    for (const auto& c : cases) {
        // The text is copied into the callback, which runs later, when the input box is open.
        WhenModal([typed = QString::fromLatin1(c.typed)] {
            fInputBox->eText->setText(typed);
            QTest::mouseClick(fInputBox->btOK, Qt::LeftButton);
        });
        p->btActivationExceptionAddClick();
        EXPECT_EQ(p->lbActivationExceptions->count(), c.count) << c.typed;
    }
    sent.clear();
    QTest::mouseClick(p->btAuthorisationTypeApply, Qt::LeftButton);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].first, 220);
    EXPECT_EQ(sent[0].second, Hex("0a 01 00 01 08 0a000001 0a000009"));
    EXPECT_EQ(sent[1].second, Hex("02"));

    // The sound switch alone is stored locally, without a packet.
    Reply(2, ActivationReplyBytes(true, QString(), {Hex("0a0000010a000009")}, {}));
    // The reply repeats what was just sent, so nothing differs from the server any more.
    EXPECT_FALSE(p->btAuthorisationTypeApply->isEnabled());
    p->cbActivationRequestSound->click();
    EXPECT_TRUE(p->btAuthorisationTypeApply->isEnabled());
    sent.clear();
    p->btAuthorisationTypeApplyClick();
    // Neither packet 220 nor a reload goes out, because the server's settings did not change.
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(client->shellSettingsPart().MainSettings().SoundActivationRequest);
    // Storing the switch also makes it the new base for the comparison, so Apply is off without a
    // reply.
    EXPECT_FALSE(p->btAuthorisationTypeApply->isEnabled());
}

// The page as the administrator sees it, whichever way the server's switch went: off, only the
// settings stand on the page, without a tab bar, with the switch that turns activation on; on, the
// requests' two tabs come beside the settings' tab.
TEST_F(ActivationPageTest, WithActivationOffTheSettingsStandAloneAndCanSwitchItOn)
{
    Open(TfAdminPanel::tabActivation);
    ASSERT_EQ(Take(229).back(), Hex("02"));
    TfAdminPanel* p = fAdminPanel;
    QTabWidget* pages = p->pcActivation;
    // Tests the tab's own flag in the tab widget; a page that is merely not the current one still
    // counts as shown.
    const auto tabShown = [pages](QWidget* page) { return pages->isTabVisible(pages->indexOf(page)); };
    // The order covers both changes, off to on and on to off, and also a repeated "off", which
    // must leave the page as it is.
    const struct {
        bool required;
        bool tabs;
    } replies[] = {{false, false}, {true, true}, {false, false}, {false, false}, {true, true}};
    for (const auto& r : replies) {
        SCOPED_TRACE(r.required);
        Reply(2, ActivationReplyBytes(r.required, QString(), {}, {}));
        ASSERT_TRUE(p->isVisible());
        EXPECT_TRUE(pages->isVisible());
        // Hiding two of the three tabs is not enough: the bar itself has to go when the settings
        // stand alone.
        EXPECT_EQ(pages->tabBar()->isVisible(), r.tabs);
        EXPECT_EQ(tabShown(p->tsActivationNewItems), r.tabs);
        EXPECT_EQ(tabShown(p->tsActivationOldItems), r.tabs);
        EXPECT_TRUE(tabShown(p->tsActivationOptions));
        if (!r.required)
            EXPECT_EQ(pages->currentWidget(), p->tsActivationOptions);
        // What is on the screen: the settings page with its switch and its Apply button.
        ASSERT_EQ(pages->currentWidget() == p->tsActivationOptions, p->tsActivationOptions->isVisible());
        // With activation on, another tab may be in front. The settings are brought forward
        // because isVisible is false for anything on a page that is not current.
        if (pages->currentWidget() != p->tsActivationOptions)
            pages->setCurrentWidget(p->tsActivationOptions);
        EXPECT_TRUE(p->tsActivationOptions->isVisible());
        EXPECT_TRUE(p->rbActivationOn->isVisible());
        EXPECT_TRUE(p->rbActivationOn->isEnabled());
        EXPECT_TRUE(p->btAuthorisationTypeApply->isVisible());
        // The message can be edited only with activation on; read-only, it does not look editable.
        EXPECT_EQ(p->mActivationMessageText->isReadOnly(), !r.required);
        // The panel's background colour; the read-only field takes it as its own, and the editable
        // one must differ from it.
        const QColor around = p->mActivationMessageText->parentWidget()->palette().color(QPalette::Window);
        EXPECT_EQ(p->mActivationMessageText->palette().color(QPalette::Base) == around, !r.required);
    }

    // Switched on from the lone page: the server is told, and the page asks again.
    Reply(2, ActivationReplyBytes(false, QString(), {}, {}));
    // On its round mark, where a user clicks it.
    QTest::mouseClick(p->rbActivationOn, Qt::LeftButton, {}, QPoint(8, p->rbActivationOn->height() / 2));
    // Shows that the click at the left edge really hit the button, before the rest relies on it.
    ASSERT_TRUE(p->rbActivationOn->isChecked());
    ASSERT_TRUE(p->btAuthorisationTypeApply->isEnabled());
    sent.clear();
    QTest::mouseClick(p->btAuthorisationTypeApply, Qt::LeftButton);
    // On, an empty message and no exceptions. The count byte is written even when it is zero.
    EXPECT_EQ(Take(220), std::vector<QByteArray>{Hex("0a 01 00 00")});
}

TEST_F(ActivationPageTest, ExceptionAddStopsAtTheListLimitAndOnOldServers)
{
    QList<QByteArray> many;
    for (int i = 0; i < 254; ++i)
        many << Hex("0b000000").replace(3, 1, QByteArray(1, char(i)));
    OpenWith(ActivationReplyBytes(true, QStringLiteral("m"), many, {}));
    TfAdminPanel* p = fAdminPanel;
    ASSERT_EQ(p->lbActivationExceptions->count(), 254);
    // The 255th entry is taken; a 256th is not asked for.
    WhenModal([] {
        fInputBox->eText->setText(QStringLiteral("10.1.1.1"));
        QTest::mouseClick(fInputBox->btOK, Qt::LeftButton);
    });
    p->btActivationExceptionAddClick();
    EXPECT_EQ(p->lbActivationExceptions->count(), 255);
    // The added entry makes the list differ from the loaded one.
    EXPECT_TRUE(p->btAuthorisationTypeApply->isEnabled());
    // Answered only if it were asked, so that a missing limit shows as a 256th entry.
    WhenModal([] {
        // With the limit in force no input box is open when this runs, so it must leave without
        // typing or clicking.
        if (!fInputBox->isVisible())
            return;
        fInputBox->eText->setText(QStringLiteral("10.1.1.2"));
        QTest::mouseClick(fInputBox->btOK, Qt::LeftButton);
    });
    p->btActivationExceptionAddClick();
    // Lets the waiting callback run here, so that it does not act on a dialog opened further down.
    QCoreApplication::processEvents();
    EXPECT_EQ(p->lbActivationExceptions->count(), 255);
    // The full list is refused silently, without a message box.
    EXPECT_TRUE(boxes.isEmpty());

    // Removing the added entry is no change any more.
    p->lbActivationExceptions->setCurrentRow(254);
    p->btActivationExceptionRemoveClick();
    EXPECT_EQ(p->lbActivationExceptions->count(), 254);
    // The list equals the loaded one again, so there is nothing to apply.
    EXPECT_FALSE(p->btAuthorisationTypeApply->isEnabled());

    // Version 503 cannot carry exceptions: explained, nothing asked; 504 asks.
    client->connectionPart().NoteServerVersion(503);
    p->btActivationExceptionAddClick();
    ASSERT_EQ(boxes.size(), 1);
    // The refusal is a message from the language file, shown in place of the input box.
    EXPECT_EQ(boxes[0].text, LangString("System", 33));
    client->connectionPart().NoteServerVersion(504);
    WhenModal([] { QTest::mouseClick(fInputBox->btCancel, Qt::LeftButton); });
    p->btActivationExceptionAddClick();
    // Still the one box from version 503: at 504 the input box opened instead, and cancelling it
    // added nothing.
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(p->lbActivationExceptions->count(), 254);
}

TEST_F(ActivationPageTest, TypedMessageIsSentAndTheHintIsNeverSent)
{
    OpenWith(ActivationReplyBytes(true, QString(), {}, {}));
    TfAdminPanel* p = fAdminPanel;
    p->show();
    EXPECT_EQ(p->mActivationMessageText->toPlainText(), LangString("Authorisation", 8));
    // The hint is display text alone; the value behind the field stays empty, and that value is
    // what counts as the message.
    EXPECT_EQ(p->ActivationMessageEdited, QString());
    // The sound switch gives Apply something to store while the hint is on screen. A packet 220
    // here would mean the hint was taken for an edited message.
    p->cbActivationRequestSound->click();
    sent.clear();
    p->btAuthorisationTypeApplyClick();
    EXPECT_TRUE(Take(220).empty());

    Reply(2, ActivationReplyBytes(true, QString(), {}, {}));
    p->pcActivation->setCurrentWidget(p->tsActivationOptions);
    p->mActivationMessageText->setFocus();
    // The event is also sent by hand, because setFocus alone brings no focus event while the
    // window is not the active one.
    QFocusEvent focusIn(QEvent::FocusIn);
    QApplication::sendEvent(p->mActivationMessageText, &focusIn);
    // The hint goes away on focus, so the user starts typing in an empty field.
    EXPECT_EQ(p->mActivationMessageText->toPlainText(), QString());
    p->mActivationMessageText->setPlainText(QStringLiteral("ok"));
    EXPECT_TRUE(p->btAuthorisationTypeApply->isEnabled());
    sent.clear();
    QTest::mouseClick(p->btAuthorisationTypeApply, Qt::LeftButton);
    // The typed "ok" goes out as two characters, 6f00 6b00, followed by a zero exception count.
    EXPECT_EQ(Take(220), std::vector<QByteArray>{Hex("0a 01 02 6f00 6b00 00")});
}

TEST_F(ActivationPageTest, SoundTestButtonShowsThePlayPictureAndNoText)
{
    // The start-up loads the graphic packs before it makes the forms; so does this test.
    MainGraphics.LoadGraphicPacks(testenv::programFolder());
    // The fixture's panel was made before the packs were loaded, so it is replaced by one built
    // afterwards. The new one goes into the same global, which the rest of the test reads.
    delete fAdminPanel;
    fAdminPanel = new TfAdminPanel(hvLinks::OfMainForm());
    // The new panel needs its texts applied again; the tool tip checked below comes from the
    // language file.
    ApplyLanguageBindings(fAdminPanel, "TfAdminPanel");
    QPushButton* play = fAdminPanel->btPlaySoundActivationRequest;
    const QString pack = QStringLiteral("ListButtons");
    EXPECT_TRUE(play->text().isEmpty());
    EXPECT_FALSE(play->icon().isNull());
    EXPECT_EQ(play->iconSize(), QSize(16, 16));
    EXPECT_EQ(play->toolTip(), LangString("Ignore", 28));
    // The images are all brought to one pixel format, since images in different formats are not a
    // fair comparison pixel by pixel.
    const QImage shown = play->icon().pixmap(16, 16, QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage greyed = play->icon().pixmap(16, 16, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage picture = MainGraphics.GetIcon(pack, QStringLiteral("Play")).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(picture.size(), QSize(16, 16));
    EXPECT_EQ(shown, picture);
    // The disabled state has its own picture in the pack; Qt's automatic greying of the normal one
    // would not match it.
    EXPECT_EQ(greyed, MainGraphics.GetIcon(pack, QStringLiteral("Play_disabled")).convertToFormat(QImage::Format_ARGB32));
    EXPECT_NE(shown, greyed);
    // A drawn picture, not an empty square.
    int painted = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            painted += qAlpha(picture.pixel(x, y)) > 0 ? 1 : 0;
    // At least 17 of the 256 pixels must show something; a fully transparent picture would pass
    // the size and equality checks above.
    EXPECT_GT(painted, 16);
    // MainGraphics is shared by the whole program, so the packs and the folder are cleared to keep
    // later tests from finding them loaded.
    MainGraphics.Cleanup();
    MainGraphics.ProgramFolder.clear();
}

// Picking a request fills the details beside the list; nothing on the page moves for it: the
// Accept button stays where it was, whatever the details hold, and so does the panel's size.
TEST_F(ActivationPageTest, SelectingARequestMovesNothing)
{
    // The two requests strain the layout in different ways: zed has a message of six lines, the
    // other a name of forty characters for the title of the details.
    OpenWith(ActivationReplyBytes(true, "wait", {},
                                  {{0, 200, "zed", Hex("0a000002"), "hi\nthere\nthree\nlines\nfive\nsix", "old1", "", ""},
                                   {0, 100, QString(40, QLatin1Char('w')), Hex("0a000003"), "hello", "", "", ""}}));
    TfAdminPanel* p = fAdminPanel;
    p->show();
    p->pcActivation->setCurrentWidget(p->tsActivationNewItems);
    // Lets the layout settle first, or the starting position would be taken too early.
    QCoreApplication::processEvents();
    // Measured in the panel's coordinates, so a shift of any container between the panel and the
    // button shows up too.
    auto place = [p] { return QRect(p->btActivate->mapTo(p, QPoint(0, 0)), p->btActivate->size()); };
    const QRect before = place();
    const QSize panel = p->size();
    ASSERT_TRUE(p->btActivate->isVisible());
    // By time, row 1 is zed with the long message and row 0 is the long name.
    for (int row : {1, 0}) {
        SCOPED_TRACE(row);
        // Cleared first because two selected rows would empty the details, and the test would then
        // measure nothing.
        p->lvActUsers->clearSelection();
        p->lvActUsers->topLevelItem(row)->setSelected(true);
        // Confirms that the details are really filled before their effect on the layout is judged.
        ASSERT_FALSE(p->gbCurrentActUser->title().isEmpty());
        // Layout changes are carried out through posted events; without this the old geometry
        // would be compared with itself.
        QCoreApplication::processEvents();
        EXPECT_EQ(place(), before);
        EXPECT_EQ(p->size(), panel);
        // The details still have the room they need.
        EXPECT_GE(p->gbCurrentActUser->height(), p->gbCurrentActUser->minimumSizeHint().height());
    }
    // Emptying the details must not move anything either, since the box could shrink as well as
    // grow.
    p->lvActUsers->clearSelection();
    QCoreApplication::processEvents();
    EXPECT_EQ(place(), before);
    EXPECT_EQ(p->size(), panel);
}

// The account-name pickers: the list of names fills when it first drops down and leaves what the
// user typed as it was.
#include "tests/contacts/ContactsFixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "client/contacts/TfAddUserObject.h"
#include "client/contacts/TfUserGroupsConfigure.h"
#include "client/foundation/dialogs/TfEditAccount.h"
#include "client/foundation/dialogs/hvAccountCombo.h"

namespace {

class AccountPickerTest : public ContactsTest {
protected:
    void SetUp() override {
        ContactsTest::SetUp();
        fAddUserObject = new TfAddUserObject(hvLinks::OfMainForm());
        Online(QStringLiteral("bob"));
        Online(QStringLiteral("alice"));
        Online(QStringLiteral("carl"));
    }
    void TearDown() override {
        delete fAddUserObject;
        ContactsTest::TearDown();
    }
    // Types the text into the picker's box, drops its list down and closes it again; what the box
    // showed and held then.
    struct Seen {
        QString text;
        int current = -2;
        int caret = -1;
        int entries = 0;
        bool addEnabled = false;
    };
    static Seen TypeAndDropDown(hvAccountCombo* combo, QPushButton* add, const QString& typed, int caretBack) {
        combo->setFocus();
        QTest::keyClicks(combo->lineEdit(), typed);
        for (int i = 0; i < caretBack; ++i)
            QTest::keyClick(combo->lineEdit(), Qt::Key_Left);
        combo->showPopup();
        combo->hidePopup();
        return {combo->currentText(), combo->currentIndex(), combo->lineEdit()->cursorPosition(), combo->count(),
                add->isEnabled()};
    }
};

// TfEditAccount (adding a member to a contact group): "bo" typed with the caret inside stays "bo"
// with the caret where it was once the list came; the Add button still follows the text; the next
// entry down is the first name of the list, and taking it is a change of the text.
TEST_F(AccountPickerTest, TheNameAccountPickerKeepsTheTypedTextWhenItsListFills) {
    fUserGroupsConfigure->show();
    Seen seen;
    QString afterDown;
    bool addAfterDown = false;
    QString chosen;
    WhenModal([&] {
        TfEditAccount* d = fEditAccount.Get();
        seen = TypeAndDropDown(d->AccountCombo, d->btAdd, QStringLiteral("bo"), 1);
        QTest::keyClick(d->AccountCombo, Qt::Key_Down);
        afterDown = d->AccountCombo->currentText();
        addAfterDown = d->btAdd->isEnabled();
        QTest::keyClick(d->AccountCombo, Qt::Key_Down);
        chosen = d->AccountCombo->currentText();
        d->btCancel->click();
    });
    fUserGroupsConfigure->btNewUserClick();
    EXPECT_EQ(seen.text, QStringLiteral("bo"));
    EXPECT_EQ(seen.caret, 1);
    EXPECT_EQ(seen.current, -1);
    EXPECT_GE(seen.entries, 3);
    EXPECT_TRUE(seen.addEnabled);
    EXPECT_EQ(afterDown, QStringLiteral("alice"));
    EXPECT_TRUE(addAfterDown);
    // Taking an entry never refills the list: the walk goes on to the next name.
    EXPECT_EQ(chosen, QStringLiteral("bob"));
}

// TfAddUserObject (an account as a rule's object): the typed name keeps its icon when the list
// fills, and the first name taken from the list shows that user's icon.
TEST_F(AccountPickerTest, TheRuleObjectPickerKeepsTheTypedNameAndItsIconWhenItsListFills) {
    Seen seen;
    QString iconAtDropDown;
    QString afterDown;
    QString iconAfterDown;
    WhenModal([&] {
        TfAddUserObject* d = fAddUserObject.Get();
        seen = TypeAndDropDown(d->AccountCombo, d->btAdd, QStringLiteral("zz"), 0);
        iconAtDropDown = d->UserIconName;
        QTest::keyClick(d->AccountCombo, Qt::Key_Down);
        afterDown = d->AccountCombo->currentText();
        iconAfterDown = d->UserIconName;
        d->btCancel->click();
    });
    quint8 kind = 9;
    QString value;
    EXPECT_FALSE(fAddUserObject->Execute(kind, value, client, false));
    EXPECT_EQ(seen.text, QStringLiteral("zz"));
    EXPECT_EQ(seen.caret, 2);
    EXPECT_EQ(seen.current, -1);
    EXPECT_TRUE(seen.addEnabled);
    EXPECT_EQ(iconAtDropDown, QStringLiteral("User"));
    EXPECT_EQ(afterDown, QStringLiteral("alice"));
    EXPECT_EQ(iconAfterDown, QStringLiteral("Male"));
}

}  // namespace

// The message box: caption, icon and button sets, and the result codes, on the real Qt box.
#include "client/foundation/dialogs/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// Presses the box's button of that standard kind once the box is up; nullopt closes it instead.
void answerWhenShown(std::optional<QMessageBox::StandardButton> button, QMessageBox** seen = nullptr)
{
    // On the heap, because this function returns before the box exists; the timer has to live on
    // into the box's own event loop.
    auto* poll = new QTimer;
    // Shared, because the lambda keeps its captures as constants; the count behind the pointer can
    // still grow from tick to tick.
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, button, seen, tries] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            // 500 ticks of 5 ms are about two and a half seconds; after that the timer goes away,
            // so it cannot answer a box of some later test.
            if (++*tries > 500)
                poll->deleteLater();
            return;
        }
        if (seen)
            *seen = box;
        if (button) {
            QAbstractButton* b = box->button(*button);
            ASSERT_NE(b, nullptr);
            b->click();
        } else {
            box->close();
        }
        // deleteLater and not delete, since the timer is still in the middle of sending the signal
        // that runs this code.
        poll->deleteLater();
    });
    poll->start(5);
}

// One row: the button set to show, the button to press in it and the code expected back. Sets
// appear more than once with different buttons, which shows that the code follows the press and
// not the set.
struct BoxCase {
    int buttons;
    QMessageBox::StandardButton press;
    int result;
};

TEST(StartupMessageBox, ButtonsGiveTheirResultCodes)
{
    const BoxCase cases[] = {
        {mbButtonsOK, QMessageBox::Ok, mbResultOK},
        {mbButtonsYesNo, QMessageBox::Yes, mbResultYes},
        {mbButtonsYesNo, QMessageBox::No, mbResultNo},
        {mbButtonsOKCancel, QMessageBox::Cancel, mbResultCancel},
        {mbButtonsOKCancel, QMessageBox::Ok, mbResultOK},
        {mbButtonsYesNoCancel, QMessageBox::Cancel, mbResultCancel},
        {mbButtonsYesNoCancel, QMessageBox::No, mbResultNo},
    };
    for (const BoxCase& c : cases) {
        // Has to come before ShowMessageBox, which does not return until the box has been
        // answered.
        answerWhenShown(c.press);
        EXPECT_EQ(ShowMessageBox(QStringLiteral("Question?"), mbIconWarning, c.buttons), c.result)
            << c.buttons << " " << c.press;
    }
}

TEST(StartupMessageBox, CaptionIconAndText)
{
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    auto* grab = new QTimer;
    // Everything is read before the click, because the click ends the box. The locals are captured
    // by reference and outlive it, as ShowMessageBox blocks further down in the same scope.
    QObject::connect(grab, &QTimer::timeout, [&, grab] {
        if (auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            caption = b->windowTitle();
            text = b->text();
            icon = b->icon();
            b->button(QMessageBox::Ok)->click();
            grab->deleteLater();
        }
    });
    grab->start(5);
    EXPECT_EQ(ShowMessageBox(QStringLiteral("Disk full"), mbIconError, mbButtonsOK), mbResultOK);
    EXPECT_EQ(caption, QStringLiteral("Halvenor"));
    EXPECT_EQ(text, QStringLiteral("Disk full"));
    EXPECT_EQ(icon, QMessageBox::Critical);
}

TEST(StartupMessageBox, ClosingAnOKBoxGivesOK)
{
    // Closes the box without a press. It has a single button, and Qt takes the only button as the
    // answer to closing.
    answerWhenShown(std::nullopt);
    EXPECT_EQ(ShowClassicMessageBox(QStringLiteral("Note"), mbIconInformation, mbButtonsOK), mbResultOK);
}

TEST(StartupMessageBox, UnknownButtonSetFallsBackToOKOnThePlainBox)
{
    answerWhenShown(QMessageBox::Ok);
    // 9 and 42 take the places of the icon and the button set. The helper asserts that the box has
    // an Ok button before clicking it, so the fallback is checked there as well as by the result.
    EXPECT_EQ(ShowClassicMessageBox(QStringLiteral("Odd"), 9, 42), mbResultOK);
}

TEST(StartupMessageBox, CaptionIsTheProgramsNameNotItsFileName)
{
    // The box is captioned with the program's name whatever the running file is called.
    EXPECT_EQ(GetProgramTitle(), QStringLiteral("Halvenor"));
    EXPECT_NE(GetProgramTitle(), QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
}

TEST(StartupMessageBox, HookAnswersWithoutShowing)
{
    QList<sShownMessageBox> seen;
    // The hook writes to a local by reference, so it must be taken out again before the test ends.
    SetMessageBoxHook([&](const sShownMessageBox& b) {
        seen.append(b);
        return mbResultNo;
    });
    // No press is queued here: if the hook were passed over, a real box would wait for an answer.
    // The result is exactly what the hook returned.
    EXPECT_EQ(ShowMessageBox(QStringLiteral("Quit?"), mbIconNone, mbButtonsYesNo), mbResultNo);
    SetMessageBoxHook(nullptr);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].caption, QStringLiteral("Halvenor"));
    EXPECT_EQ(seen[0].text, QStringLiteral("Quit?"));
    EXPECT_EQ(seen[0].buttons, mbButtonsYesNo);
}

}  // namespace

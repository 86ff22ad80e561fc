/*
 * Drives one side of a desktop-sharing scenario between two clients, chosen by role name in
 * RunRole. The roles form four pairs, a sharer and a viewer, which run in separate clients and
 * meet only through what the other side causes: a request, a stream, a clipboard text, an end. The
 * scripts read progress from the client's own records, ScreenStreamSend on the sharing side and
 * ScreenStreamReceive on the viewing side, and print it through the say callback. Failure is kept
 * in e2e::exitCode; a script tests it after its steps and returns early, because the lines that
 * follow use records and windows the failed step was waiting for.
 */
#include "tests/support/e2e/E2eScreenRoles.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <cmath>

#include "client/model/hvChatUsers.h"
#include "client/launcher/hvExternalProcesses.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/media/RemoteInput.h"
#include "client/media/cRendererJpegToBmpThread.h"
#include "client/media/hvScreenStreamReceive.h"
#include "client/media/hvScreenStreamSend.h"
#include "client/media/hvSpeedButton.h"
#include "client/media/ScreenCastShare.h"
#include "client/parts/Links.h"
#include "client/parts/MainForm.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettings.h"
#include "platform/InputInjection.h"
#include "platform/NotifierContract.h"
#include "platform/ScreenCapture.h"
#include "tests/support/e2e/E2eScript.h"
#include "client/parts/MediaLines.h"
#include "client/shell/ShellSettingsPart.h"
#include "tests/support/MainFormParts.h"
#include "client/language/LangString.h"

namespace e2escreen {

namespace {

using e2e::exitCode;
using e2e::fail;
using e2e::step;

// Both sides must be given the same rect and text: the sharer places its box at rect and compares
// what was typed with text, while the viewer works out its click from rect and types text. With
// shots empty no pictures are kept.
struct sBox {
    QRect rect;   // on the sharer's screen
    QString text;
    QString shots;
};

// The text begins with the copying client's own name, so a side that waits for "<partner> copied"
// cannot take its own clipboard text for the partner's. This needs the name passed as partner to
// equal the other client's e2e::me.
QString copiedHere() { return e2e::me + QStringLiteral(" copied this"); }

// The sharer's text box: it notes a left press made on it.
class TargetBox : public QLineEdit {
public:
    // Set once and never cleared; share polls it while it waits for the partner's click.
    bool Clicked = false;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            Clicked = true;
        // The press still goes on to QLineEdit, so the box behaves as an ordinary one and takes
        // the typed text.
        QLineEdit::mousePressEvent(event);
    }
};

// Without a folder it does nothing and prints nothing. The "screenshot" line comes out only after
// the file was written, so a printed path names an existing picture; a failed write leaves the
// exit code alone.
void save(const QImage& image, const QString& folder, const QString& name,
          const std::function<void(const QString&)>& say)
{
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    if (image.save(path))
        say(QStringLiteral("screenshot %1").arg(path));
}

// ---- the sharer ----

void share(const sBox& box, const QString& partner, const std::function<void(const QString&)>& say)
{
    // A caret that blinks would change the screen all the time.
    QApplication::setCursorFlashTime(0);
    auto* target = new TargetBox;
    target->setWindowTitle(QStringLiteral("Target"));
    target->setGeometry(box.rect);
    QFont font = target->font();
    font.setPointSize(16);
    target->setFont(font);
    target->setStyleSheet(QStringLiteral("QLineEdit { background: #fff3c4; color: #202020; border: 3px solid #c04000; }"));
    target->show();
    // Each try waits at most 100 ms for the window, and step tries again until its own time limit
    // is over.
    step("the text box is on the screen", [&] { return QTest::qWaitForWindowExposed(target, 100); });
    step("the partner asked to see the screen", [&] { return ScreenStreamSend.FindByName(partner) >= 0; });
    step("the request's notifier runs", [&] {
        return ExternalProcesses.NotifierReported(ExternalProcesses.FindNotifier(notifier::ScreenRequestCustomData(partner)));
    });
    if (exitCode != 0)
        return;
    say(QStringLiteral("the request's notifier runs"));
    // Gives the notifier half a second to be drawn before the screen is copied.
    QTest::qWait(500);
    {
        // The inner block ends the grabber's life before the request is answered and the sharing
        // starts.
        ScreenGrabber grabber;
        QImage screen;
        if (grabber.Grab(screen))
            save(screen, box.shots, QStringLiteral("sharer-screen-with-notifier.png"), say);
    }
    // What a click on the notifier does.
    mediaLines().ShowScreenRequestWindow(partner);
    // The record is looked up once, after the window was asked for; the step below therefore tests
    // r before it touches r->Window.
    hvScreenStreamSend::sScreenRequestObject* r = ScreenStreamSend.At(ScreenStreamSend.FindByName(partner));
    step("the request window is up", [&] { return r && QTest::qWaitForWindowExposed(r->Window, 100); });
    if (exitCode != 0)
        return;
    QTest::qWait(200);
    // A widget's own grab holds just that window, whatever stands in front of it, unlike the
    // screen copy above.
    save(r->Window->grab().toImage(), box.shots, QStringLiteral("request-window.png"), say);
    QTest::mouseClick(r->Window->btControl, Qt::LeftButton);
    // Tested at once and not in a step: the button's handler has already run when mouseClick
    // returns, so both permissions must be in place by now.
    if (!ScreenStreamSend.IsControlAllowed(partner) || !ScreenStreamSend.IsStreaming(partner)) {
        fail("the partner watches with control");
        return;
    }
    // The keys the partner types go to the text box.
    target->raise();
    target->activateWindow();
    target->setFocus();
    step("the partner clicked into the box", [&] { return target->Clicked; });
    if (exitCode != 0)
        return;
    say(QStringLiteral("clicked into the box"));
    // The whole text is compared, so a lost, doubled or wrongly shifted character keeps the step
    // waiting until it fails.
    step("the partner typed", [&] { return target->text() == box.text; });
    // Printed before the exit code is looked at, so that after a timeout the output still shows
    // which characters did arrive.
    say(QStringLiteral("typed into the box: %1").arg(target->text()));
    step("the partner's clipboard text arrived", [&] {
        return QGuiApplication::clipboard()->text().startsWith(partner + QStringLiteral(" copied"));
    });
    if (exitCode != 0)
        return;
    say(QStringLiteral("clipboard from the partner: %1").arg(QGuiApplication::clipboard()->text()));
    // The clipboard is passed in turns. The viewer copies first, and this side answers only once
    // that text is here; copying earlier could overwrite the text one of the two is still waiting
    // for.
    QGuiApplication::clipboard()->setText(copiedHere());
    // Asks the injector about the key's state on this display, and not the record. The same pair
    // of numbers is used again after the end, so both questions are about the same key.
    step("the partner holds Shift", [] { return RemoteInputInjector().KeyIsDown(0x10, 0x2A); });
    if (exitCode != 0)
        return;
    say(QStringLiteral("the partner holds Shift"));
    // The user raises the pressed answer: the sharing ends.
    r = ScreenStreamSend.At(ScreenStreamSend.FindByName(partner));
    r->Window->btControl->click();
    // Also tested at once, as the click on the pressed button must end the stream before it
    // returns. The script goes on after a failure here, so the key check below still runs.
    if (ScreenStreamSend.IsStreaming(partner))
        fail("the sharing ended");
    step("every held key is let go", [] { return !RemoteInputInjector().KeyIsDown(0x10, 0x2A); });
    // The line needs two things: the injector reports the key as up, and the record lists no input
    // as held any more.
    if (exitCode == 0 && r->HeldInput.empty())
        say(QStringLiteral("held keys released"));
    // The partner sees the end before this client leaves.
    QTest::qWait(1500);
    delete target;
}

// ---- the viewer ----

struct sDifference {
    // Starts at the largest possible difference of a channel, so that pictures which could not be
    // compared read as completely different and not as equal.
    double mean = 255;
    double worstBlock = 255;
};

// How far the viewer's picture is from the screen: the mean absolute difference of the colour
// channels, and the largest such mean over 32 x 32 blocks.
sDifference difference(const QImage& view, const QImage& screen)
{
    sDifference d;
    // Two null images have the same size, so the size test alone would let them through to a
    // division by zero pixels; isNull stops that case.
    if (view.size() != screen.size() || view.isNull())
        return d;
    const int w = view.width(), h = view.height();
    double total = 0, worst = 0;
    for (int by = 0; by < h; by += 32)
        for (int bx = 0; bx < w; bx += 32) {
            double block = 0;
            // Counts the pixels really in the block, as blocks at the right and lower edge may be
            // smaller. At a width of 100 the blocks start at 0, 32, 64 and 96, and the last is 4
            // pixels wide.
            int count = 0;
            for (int y = by; y < std::min(h, by + 32); ++y) {
                // The rows are read as 32-bit pixels, so both images must have such a format;
                // watch converts the sharer's screen to RGB32 before the call.
                const auto* a = reinterpret_cast<const QRgb*>(view.constScanLine(y));
                const auto* b = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
                for (int x = bx; x < std::min(w, bx + 32); ++x) {
                    block += std::abs(qRed(a[x]) - qRed(b[x])) + std::abs(qGreen(a[x]) - qGreen(b[x]))
                             + std::abs(qBlue(a[x]) - qBlue(b[x]));
                    ++count;
                }
            }
            total += block;
            // Divides by three channels per pixel. If red is off by 30 in all 1024 pixels of a
            // block, the sum is 30720 and the block's mean is 30720 / 3072 = 10. In a 64 x 32
            // picture whose other block is equal, the overall mean is only 5, so the worst block
            // shows local damage that the average hides.
            worst = std::max(worst, block / (3.0 * count));
        }
    d.mean = total / (3.0 * w * h);
    d.worstBlock = worst;
    return d;
}

// This display's whole screen as the user sees it: what stands in front of what.
QImage ownScreen()
{
    ScreenGrabber grabber;
    QImage screen;
    grabber.Grab(screen);
    return screen;
}

// A real click of this display's pointer in the middle of the widget: the click goes to whatever
// stands in front there, as the user's would.
void clickOnScreen(QWidget* widget)
{
    InputInjector pointer;
    const QSize screen = pointer.ScreenSize();
    // Without a widget or a known screen size nothing is clicked; the caller notices through its
    // next step, which then times out.
    if (!widget || screen.isEmpty())
        return;
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    // Turns a pixel into a share of 65536, rounded up so that scaling back and cutting the
    // fraction gives the same pixel. At 1920 wide, pixel 1 becomes 35, and 35 * 1920 / 65536 is
    // 1.03; rounded down it would be 34, which gives 0.996 and so pixel 0. The qint64 keeps the
    // product from overflowing from pixel 32768 on.
    const auto units = [](int pixel, int size) { return int((qint64(pixel) * 65536 + size - 1) / size); };
    pointer.MoveAbsolute(units(at.x(), screen.width()), units(at.y(), screen.height()));
    // The pauses here and before the release let this client's event loop run, so that it handles
    // the move, the press and the release one after the other.
    QTest::qWait(150);
    pointer.SetButton(InputInjector::Left, true);
    QTest::qWait(50);
    pointer.SetButton(InputInjector::Left, false);
}

// The sharer's screen, copied through a connection of its own to the sharer's display.
QImage sharerScreen(const QString& display)
{
    const QByteArray own = qgetenv("DISPLAY");
    // A new X connection takes its display from this variable, while the connection Qt already
    // holds stays where it is. The variable belongs to the whole process, so it is put back as
    // soon as the grabber in the inner block is gone.
    qputenv("DISPLAY", display.toLatin1());
    QImage screen;
    {
        ScreenGrabber grabber;
        grabber.Grab(screen);
    }
    qputenv("DISPLAY", own);
    return screen;
}

// Counterpart of share, in step with it: gets control, compares the picture, tries the toolbar,
// clicks and types into the box, exchanges clipboard texts, holds Shift and waits for the sharer's
// end. Several waits on either side are met only by the other's last action, so a changed order
// here needs the same change there.
void watch(const QString& sharerDisplay, const sBox& box, const QString& partner,
           const std::function<void(const QString&)>& say, const std::function<void(int, const char*)>& choose)
{
    // The information box about remote control is answered with OK, as the user would.
    QTimer infoBox;
    infoBox.setInterval(100);
    // A timer still fires while a modal dialog runs an event loop of its own, when the script
    // itself cannot go on. The captures are references, which holds because infoBox is a local and
    // stops when this function returns.
    QObject::connect(&infoBox, &QTimer::timeout, [&] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Only a dialog that appears while a viewer for this partner exists is answered; another
        // modal box before that stays open.
        if (modal && ScreenStreamReceive.FindByName(partner) >= 0) {
            save(modal->grab().toImage(), box.shots, QStringLiteral("control-information.png"), say);
            say(QStringLiteral("information box answered"));
            modal->accept();
        }
    });
    infoBox.start();
    step("the partner is online", [&] { return ChatUsers.FindByName(partner) >= 0; });
    if (exitCode != 0)
        return;
    choose(26, "the menu offers viewing the partner's screen");
    step("the viewer window is open", [&] { return ScreenStreamReceive.FindByName(partner) >= 0; });
    // Looked up anew at each use, since the record disappears when the viewer closes; the lookup
    // then gives null.
    const auto record = [&] { return ScreenStreamReceive.At(ScreenStreamReceive.FindByName(partner)); };
    step("the partner lets this user watch with control", [&] {
        auto* r = record();
        // The quality slider must be enabled too, because it is moved right after this step.
        return r && r->Streaming && r->ControlGranted && r->QualityTrackBar->isEnabled();
    }, 90000);
    if (exitCode != 0)
        return;
    say(QStringLiteral("watching with control"));
    auto* r = record();
    // The user moves the quality to its best; the next full image comes at that quality.
    r->QualityTrackBar->setValue(10);
    // Noted after the slider was moved. If it is 12, NextToDraw has to reach 13, so pictures
    // numbered before the change cannot satisfy the step.
    const quint32 before = r->NextFrame;
    step("a picture at the best quality", [&] { return record()->NextToDraw > before; });
    QTest::qWait(1500);
    // Pictures are turned into bitmaps by threads; comparing while one is still under way could
    // measure an older picture.
    step("every picture is drawn", [] { return cRendererJpegToBmpThread::InFlight() == 0; });
    if (exitCode != 0)
        return;
    r = record();
    const sDifference d = difference(r->ScreenBitmap, sharerScreen(sharerDisplay).convertToFormat(QImage::Format_RGB32));
    // The script sets no limit of its own for the difference, it only prints the numbers. If the
    // sizes do not match, they read 255.00 and 255.0.
    say(QStringLiteral("view %1x%2 differs by %3 on average, %4 in the worst block")
            .arg(r->ScreenBitmap.width())
            .arg(r->ScreenBitmap.height())
            .arg(d.mean, 0, 'f', 2)
            .arg(d.worstBlock, 0, 'f', 1));
    save(r->Window->grab().toImage(), box.shots, QStringLiteral("viewer-window.png"), say);

    // The toolbar stands in front of the picture and works while this user controls the
    // partner's screen: what the pointer finds on each button is the button, and a real click
    // on the settings button opens the settings instead of going to the partner.
    r = record();
    // If part of the toolbar lay outside the picture, the check of the buttons below would prove
    // nothing for that part, as there would be no picture for it to stand in front of.
    if (!r->ScreenImage->geometry().contains(r->Toolbar->geometry())) {
        fail("the picture lies under the whole toolbar");
        return;
    }
    for (hvSpeedButton* b : {r->SettingsButton.get(), r->WindowButton.get(), r->CloseButton.get()}) {
        if (QApplication::widgetAt(b->Control->mapToGlobal(b->Control->rect().center())) != b->Control) {
            fail("the toolbar's buttons stand in front of the picture");
            return;
        }
    }
    save(ownScreen(), box.shots, QStringLiteral("viewer-screen.png"), say);
    // The click goes through the display's pointer. QTest::mouseClick would hand the event
    // straight to the button and succeed even with the picture lying over it.
    clickOnScreen(r->SettingsButton->Control);
    step("the toolbar's settings button opens the settings under control",
         [&] { return record()->SettingsDialog->isVisible(); });
    if (exitCode != 0)
        return;
    QTest::qWait(200);
    save(ownScreen(), box.shots, QStringLiteral("viewer-settings.png"), say);
    say(QStringLiteral("the toolbar works under control"));
    // The dialog is put away and the viewer activated again, so that the click and the keys that
    // follow meet the viewer and not the settings.
    record()->SettingsDialog->hide();

    r->Window->activateWindow();
    step("the viewer window is active", [&] { return record()->Window->isActiveWindow(); });
    if (exitCode != 0)
        return;
    r = record();
    // The bitmap has the size of the sharer's screen, so it is the scale in which box.rect is
    // given.
    const QSize screen = r->ScreenBitmap.size();
    const QPointF middle = QRectF(box.rect).center();
    // Scales the box's middle from the sharer's screen to the picture as shown here. A box at
    // 100,200 of 300 x 40 has its middle at 250,220; with a screen of 1000 x 800 shown at 500 x
    // 400, the click goes to 125,110.
    const QPoint at(int(middle.x() / screen.width() * r->ScreenImage->width()),
                    int(middle.y() / screen.height() * r->ScreenImage->height()));
    QTest::mouseClick(r->ScreenImage, Qt::LeftButton, {}, at);
    // Leaves time for the click to reach the sharer's box before the first character is sent.
    QTest::qWait(300);
    QTest::keyClicks(r->Window, box.text);
    say(QStringLiteral("clicked and typed"));
    QGuiApplication::clipboard()->setText(copiedHere());
    step("the partner's clipboard text arrived", [&] {
        return QGuiApplication::clipboard()->text().startsWith(partner + QStringLiteral(" copied"));
    });
    if (exitCode != 0)
        return;
    say(QStringLiteral("clipboard from the partner: %1").arg(QGuiApplication::clipboard()->text()));
    // Shift goes down and is never let go here: the sharer's end must let it go.
    QTest::keyPress(record()->Window, Qt::Key_Shift);
    say(QStringLiteral("holding Shift"));
    step("the sharing ended", [&] { return record() && record()->Ended && !record()->Streaming; });
    if (exitCode != 0)
        return;
    say(QStringLiteral("sharing ended: %1").arg(record()->StatusPanel->text()));
    save(record()->Window->grab().toImage(), box.shots, QStringLiteral("viewer-ended.png"), say);
    // The user closes the window with the toolbar's close button.
    clickOnScreen(record()->CloseButton->Control);
    // Closing removes the record, so from here on record() gives null and must not be followed.
    step("the toolbar's close button closes the viewer", [&] { return ScreenStreamReceive.FindByName(partner) < 0; });
    if (exitCode == 0)
        say(QStringLiteral("closed with the toolbar's close button"));
}

// ---- access by password, and the viewer's end ----

void sharePassword(const QString& password, const QString& partner, const std::function<void(const QString&)>& say)
{
    step("the partner is online", [&] { return ChatUsers.FindByName(partner) >= 0; });
    if (exitCode != 0)
        return;
    // Whoever knows the password may watch, without control.
    shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopAccessMode, 2);
    // The setting holds the 16 bytes of the password's MD5, not the password: MD5Hex gives 32 hex
    // digits and HexToBin16 packs them.
    shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopPassword, HexToBin16(MD5Hex(password)));
    shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopPasswordAccessMode, 0);
    say(QStringLiteral("access by password"));
    step("the partner watches", [&] { return ScreenStreamSend.IsStreaming(partner); }, 90000);
    if (exitCode != 0)
        return;
    say(QStringLiteral("the partner watches: control %1").arg(ScreenStreamSend.IsControlAllowed(partner) ? 1 : 0));
    // Establishes that the notifier was there at all; without this, its absence at the end would
    // prove nothing.
    step("the request's notifier runs", [&] {
        return ExternalProcesses.FindNotifier(notifier::ScreenRequestCustomData(partner)) >= 0;
    });
    // The viewer's close ends the sharing; with access by password nothing of the request stays.
    step("the partner's close ended the sharing", [&] { return ScreenStreamSend.FindByName(partner) < 0; }, 60000);
    if (exitCode != 0)
        return;
    say(QStringLiteral("the partner's close removed the request"));
    // The notifier is waited for on its own, after the record is gone, as it is kept in
    // ExternalProcesses and not in the request's record.
    step("the request's notifier is gone", [&] {
        return ExternalProcesses.FindNotifier(notifier::ScreenRequestCustomData(partner)) < 0;
    });
    if (exitCode == 0)
        say(QStringLiteral("the request's notifier is gone"));
}

// Makes two tries in the same viewer window, first with the wrong password and then with the right
// one, so the refusal must leave the panel usable. The record is tested for null only in the first
// wait; the later ones rely on the window staying open.
void watchPassword(const QString& wrong, const QString& right, const QString& shots, const QString& partner,
                   const std::function<void(const QString&)>& say, const std::function<void(int, const char*)>& choose)
{
    step("the partner is online", [&] { return ChatUsers.FindByName(partner) >= 0; });
    // The sharer switches to access by password once he is logged in too.
    QTest::qWait(1000);
    if (exitCode != 0)
        return;
    choose(26, "the menu offers viewing the partner's screen");
    const auto record = [&] { return ScreenStreamReceive.At(ScreenStreamReceive.FindByName(partner)); };
    step("the partner asks for a password", [&] { return record() && record()->PasswordPanel->isVisible(); }, 60000);
    if (exitCode != 0)
        return;
    say(QStringLiteral("asked for a password"));
    save(record()->Window->grab().toImage(), shots, QStringLiteral("viewer-password.png"), say);
    record()->PasswordEdit->setText(wrong);
    QTest::mouseClick(record()->OkButton, Qt::LeftButton);
    // A refusal shows as an enabled button and an editable field, ready for another try, together
    // with the refusal's text. That text is fetched through LangString, so the check does not
    // depend on the wording of the language in use.
    step("the wrong password is refused", [&] {
        return record()->OkButton->isEnabled() && !record()->PasswordEdit->isReadOnly() && !record()->Streaming
               && record()->PasswordLabel->text() == LangString(QStringLiteral("Authorisation"), 31);
    });
    if (exitCode != 0)
        return;
    say(QStringLiteral("wrong password refused"));
    record()->PasswordEdit->setText(right);
    QTest::mouseClick(record()->OkButton, Qt::LeftButton);
    // Streaming alone is not enough: at least one picture must have been drawn and the password
    // panel must have gone.
    step("the partner lets this user watch", [&] {
        return record()->Streaming && record()->NextToDraw > 0 && !record()->PasswordPanel->isVisible();
    }, 60000);
    if (exitCode != 0)
        return;
    say(QStringLiteral("watching: control %1").arg(record()->ControlGranted ? 1 : 0));
    // Closed with the toolbar's close button.
    QTest::mouseClick(record()->CloseButton->Control, Qt::LeftButton);
    step("the viewer window is closed", [&] { return ScreenStreamReceive.FindByName(partner) < 0; });
    if (exitCode == 0)
        say(QStringLiteral("viewer closed"));
}

// ---- sharing a Wayland desktop through its screen cast ----

// The known pattern: four quarters of plain colours, and a small square in the middle that
// changes colour ten times a second, so that the compositor keeps sending frames.
const QRgb kQuarters[4] = {qRgb(220, 30, 30), qRgb(30, 200, 60), qRgb(40, 60, 220), qRgb(240, 220, 40)};

// Paints kQuarters in the order upper left, upper right, lower left, lower right; watchPattern
// takes its samples in the same order, so the two must change together.
class PatternWindow : public QWidget {
public:
    PatternWindow()
    {
        ticker.setInterval(100);
        QObject::connect(&ticker, &QTimer::timeout, this, [this] {
            ++tick;
            // Asks for a repaint of the small square alone. The rectangle must match the last one
            // in paintEvent, or part of the square would keep its old colour.
            update(rect().center().x() - 20, rect().center().y() - 20, 40, 40);
        });
        ticker.start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int w = width() / 2, h = height() / 2;
        p.fillRect(0, 0, w, h, QColor(kQuarters[0]));
        // The right and lower quarters take what is left after halving, so an odd size leaves no
        // uncovered line: 1367 wide gives 683 and 684.
        p.fillRect(w, 0, width() - w, h, QColor(kQuarters[1]));
        p.fillRect(0, h, w, height() - h, QColor(kQuarters[2]));
        p.fillRect(w, h, width() - w, height() - h, QColor(kQuarters[3]));
        // Only whether tick is odd matters: white for odd, black for even, so each tick changes
        // the picture.
        p.fillRect(rect().center().x() - 20, rect().center().y() - 20, 40, 40, tick % 2 ? Qt::white : Qt::black);
    }

private:
    QTimer ticker;
    int tick = 0;
};

void shareCast(const QString& partner, const std::function<void(const QString&)>& say)
{
    say(QStringLiteral("capture: %1").arg(ScreenGrabber::SessionWay() == ScreenGrabber::Way::Portal ? QStringLiteral("portal")
                                                                                                     : QStringLiteral("X11")));
    auto* pattern = new PatternWindow;
    pattern->setWindowTitle(QStringLiteral("Pattern"));
    // Full screen makes the window's quarters the quarters of the shared screen, which is where
    // the viewer looks for them.
    pattern->showFullScreen();
    step("the pattern is on the screen", [&] { return QTest::qWaitForWindowExposed(pattern, 100); });
    step("the partner asked to see the screen", [&] { return ScreenStreamSend.FindByName(partner) >= 0; }, 60000);
    if (exitCode != 0)
        return;
    // The owner lets him watch (the answer's button, as its click does).
    ScreenStreamSend.At(ScreenStreamSend.FindByName(partner))->Window->btView->click();
    // Both conditions are needed: a stream alone would not show that its pictures come from the
    // screen cast.
    step("the partner watches through the desktop's screen cast",
         [&] { return ScreenStreamSend.IsStreaming(partner) && ScreenCastShare::Instance().Running(); }, 60000);
    if (exitCode != 0)
        return;
    say(QStringLiteral("the partner watches through the desktop's screen cast"));
    // Prints only whether a token was stored, as 0 or 1, and not the token itself.
    say(QStringLiteral("restore token kept: %1")
            .arg(hvLinks::OfMainForm()->mainSettings().Values().DesktopCastRestoreToken.isEmpty() ? 0 : 1));
    // The test takes the cast away: the sharing ends as the owner's stop ends it.
    step("the lost cast ended the sharing", [&] { return !ScreenStreamSend.IsStreaming(partner); }, 120000);
    if (exitCode != 0)
        return;
    // Looked up again, because the record may have gone with the sharing; the printed reason is
    // empty in that case.
    hvScreenStreamSend::sScreenRequestObject* r = ScreenStreamSend.At(ScreenStreamSend.FindByName(partner));
    say(QStringLiteral("sharing ended: %1").arg(r ? r->Window->lbStatus->text() : QString()));
    step("the cast is closed", [] { return !ScreenCastShare::Instance().Running(); });
    if (exitCode == 0)
        say(QStringLiteral("the cast is closed"));
    // The partner sees the end before this client leaves.
    QTest::qWait(1500);
    delete pattern;
}

// How far a colour is from another: the largest difference of a channel.
int colourDistance(QRgb a, QRgb b)
{
    // Takes the worst channel and not the sum: 220,30,30 against 210,50,28 differs by 10, 20 and
    // 2, which gives 20.
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

void watchPattern(const QString& partner, const std::function<void(const QString&)>& say,
                  const std::function<void(int, const char*)>& choose)
{
    step("the partner is online", [&] { return ChatUsers.FindByName(partner) >= 0; });
    if (exitCode != 0)
        return;
    choose(26, "the menu offers viewing the partner's screen");
    const auto record = [&] { return ScreenStreamReceive.At(ScreenStreamReceive.FindByName(partner)); };
    step("the partner lets this user watch", [&] { return record() && record()->Streaming && record()->NextToDraw > 0; }, 90000);
    if (exitCode != 0)
        return;
    // The middle of each quarter, away from the changing square and the JPEG's edges.
    const auto samples = [&](QList<QRgb>& seen) {
        auto* r = record();
        // The step calls this again and again with the same list; without clearing, each try would
        // add four more colours.
        seen.clear();
        if (!r || r->ScreenBitmap.isNull())
            return false;
        const QImage& view = r->ScreenBitmap;
        const int w = view.width(), h = view.height();
        // For a view of 1920 x 1080 the points are 480,270, 1440,270, 480,810 and 1440,810, far
        // from the square around the centre.
        const QPoint at[4] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
        bool all = true;
        for (int i = 0; i < 4; ++i) {
            seen << view.pixel(at[i]);
            // A channel may be off by up to 24, since JPEG does not keep colours exactly. The loop
            // goes on after a mismatch, so that seen holds all four colours for the printed line.
            all = all && colourDistance(seen.last(), kQuarters[i]) <= 24;
        }
        return all;
    };
    QList<QRgb> seen;
    step("the pattern's colours arrived", [&] { return samples(seen) && cRendererJpegToBmpThread::InFlight() == 0; }, 60000);
    QStringList colours;
    for (QRgb c : seen)
        colours << QStringLiteral("%1,%2,%3").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
    auto* r = record();
    // Printed before the exit code is looked at, so a timeout still shows which colours were seen;
    // without a record the size reads 0x0.
    say(QStringLiteral("view %1x%2 quarters %3").arg(r ? r->ScreenBitmap.width() : 0).arg(r ? r->ScreenBitmap.height() : 0)
            .arg(colours.join(QLatin1Char(' '))));
    if (exitCode != 0)
        return;
    say(QStringLiteral("the pattern's colours arrived"));
    step("the sharing ended", [&] { return record() && record()->Ended && !record()->Streaming; }, 60000);
    if (exitCode != 0)
        return;
    say(QStringLiteral("sharing ended: %1").arg(record()->StatusPanel->text()));
    QTest::mouseClick(record()->CloseButton->Control, Qt::LeftButton);
    step("the viewer window is closed", [&] { return ScreenStreamReceive.FindByName(partner) < 0; });
    if (exitCode == 0)
        say(QStringLiteral("viewer closed"));
}

// ---- the desktop's dialog on Wayland (a stand-in portal) ----

// The sharer in a Wayland session whose portal the test plays: he answers with control as soon as
// the desktop's portal said control can be offered; the test then answers the desktop's dialog.
void sharePortal(const QString& partner, const std::function<void(const QString&)>& say)
{
    say(QStringLiteral("capture: %1").arg(ScreenGrabber::SessionWay() == ScreenGrabber::Way::Portal ? QStringLiteral("portal")
                                                                                                     : QStringLiteral("X11")));
    const auto record = [&] { return ScreenStreamSend.At(ScreenStreamSend.FindByName(partner)); };
    step("the partner asked to see the screen", [&] { return record() != nullptr; }, 60000);
    step("control can be offered", [&] { return record() && record()->Window->btControl->isEnabled(); });
    if (exitCode != 0)
        return;
    record()->Window->btControl->click();
    say(QStringLiteral("answered with control"));
    // The viewer closes his window at the end, which disables the answers.
    step("the partner closed his viewer", [&] { return !record() || !record()->Window->btView->isEnabled(); }, 120000);
    if (exitCode == 0)
        say(QStringLiteral("the partner closed his viewer"));
}

// The viewer of that sharer: what he is told, once it is told, then he closes his viewer.
void watchPortal(const QString& partner, const std::function<void(const QString&)>& say,
                 const std::function<void(int, const char*)>& choose)
{
    // The information box about remote control is answered with OK, as the user would.
    QTimer infoBox;
    infoBox.setInterval(100);
    QObject::connect(&infoBox, &QTimer::timeout, [&] {
        // Unlike the timer in watch, this one accepts whatever modal dialog is open, with no
        // regard to a viewer record.
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            modal->accept();
    });
    infoBox.start();
    step("the partner is online", [&] { return ChatUsers.FindByName(partner) >= 0; });
    if (exitCode != 0)
        return;
    choose(26, "the menu offers viewing the partner's screen");
    const auto record = [&] { return ScreenStreamReceive.At(ScreenStreamReceive.FindByName(partner)); };
    step("the partner answered", [&] {
        auto* r = record();
        // Either outcome ends the wait: a stream with control, or an end without one. A stream
        // without control does not count as an answer here.
        return r && ((r->Streaming && r->ControlGranted) || r->Ended);
    }, 120000);
    if (exitCode != 0)
        return;
    if (record()->Ended)
        say(QStringLiteral("refused: %1").arg(record()->StatusPanel->text()));
    else
        say(QStringLiteral("watching with control"));
    // Three ticks of infoBox, so that an information box opened along with the answer is accepted
    // before the close button is clicked.
    QTest::qWait(300);
    QTest::mouseClick(record()->CloseButton->Control, Qt::LeftButton);
    step("the viewer window is closed", [&] { return ScreenStreamReceive.FindByName(partner) < 0; });
    if (exitCode == 0)
        say(QStringLiteral("viewer closed"));
}

}  // namespace

// Runs the named role to its end before it returns. True means only that the role is known;
// whether its steps succeeded is in e2e::exitCode. Missing arguments do not stop it:
// QStringList::value gives an empty string past the end, and toInt makes 0 of that.
bool RunRole(const QString& role, const QStringList& extra, const QString& partner,
             const std::function<void(const QString&)>& say, const std::function<void(int, const char*)>& choose)
{
    if (role == QLatin1String("share")) {
        // The arguments are x, y, width, height, text and shots folder: "100", "200", "300", "40",
        // "hello" makes a box of 300 x 40 at 100,200 that expects "hello", with no pictures kept.
        sBox box{QRect(extra.value(0).toInt(), extra.value(1).toInt(), extra.value(2).toInt(), extra.value(3).toInt()),
                 extra.value(4), extra.value(5)};
        share(box, partner, say);
        return true;
    }
    if (role == QLatin1String("watch")) {
        // The same list as for "share", moved on by one, as the sharer's display comes first.
        sBox box{QRect(extra.value(1).toInt(), extra.value(2).toInt(), extra.value(3).toInt(), extra.value(4).toInt()),
                 extra.value(5), extra.value(6)};
        watch(extra.value(0), box, partner, say, choose);
        return true;
    }
    if (role == QLatin1String("share-cast")) {
        shareCast(partner, say);
        return true;
    }
    if (role == QLatin1String("watch-pattern")) {
        watchPattern(partner, say, choose);
        return true;
    }
    if (role == QLatin1String("share-portal")) {
        sharePortal(partner, say);
        return true;
    }
    if (role == QLatin1String("watch-portal")) {
        watchPortal(partner, say, choose);
        return true;
    }
    if (role == QLatin1String("share-password")) {
        sharePassword(extra.value(0), partner, say);
        return true;
    }
    if (role == QLatin1String("watch-password")) {
        watchPassword(extra.value(0), extra.value(1), extra.value(2), partner, say, choose);
        return true;
    }
    // No role matched and nothing was run, so the caller can still try the name elsewhere or
    // report it.
    return false;
}

}  // namespace e2escreen

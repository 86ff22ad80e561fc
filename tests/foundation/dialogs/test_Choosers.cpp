// The file chooser that stays open on a refused file: through the desktop's dialog and through
// the test seam, which a sequence of answers drives.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include "client/foundation/dialogs/Choosers.h"
#include "tests/support/ChooserAnswers.h"

namespace {

// Runs ChooseFittingFileToOpen in two ways: against canned answers fed through ChooserAnswers, and
// against a real QFileDialog driven by timers. In both, the acceptance callback notes each path it
// is given and turns one fixed path down, so the result and the checked paths can be compared with
// what was picked. The dialog test picks real files, which the helper here creates with one byte
// each in a temporary folder.
QString ChoosersTestFile(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    // EXPECT and not ASSERT: a failed ASSERT returns without a value, which does not compile in a
    // function that returns a QString.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    return path;
}

}  // namespace

TEST(FittingFileChooser, AsksAgainAfterEachRefusalAndStopsAtTheFirstFitOrACancel)
{
    const struct {
        const char* what;
        QStringList answers;
        QString chosen;
        // Counts the last, cancelled question too: with "/big" as the only answer, the chooser is
        // asked once for it and once more when nothing is left, which gives 2.
        int asked;
        QStringList checked;
    } cases[] = {
        {"cancelled at once", {}, {}, 1, {}},
        {"the first fits", {"/a"}, "/a", 1, {"/a"}},
        {"refused, then one that fits", {"/big", "/a"}, "/a", 2, {"/big", "/a"}},
        {"refused twice, then one that fits", {"/big", "/big", "/a", "/b"}, "/a", 3, {"/big", "/big", "/a"}},
        {"refused, then the answers run out", {"/big"}, {}, 2, {"/big"}},
    };
    for (const auto& k : cases) {
        // Built anew for each row, so an answer left unused, such as "/b" in the fourth row,
        // cannot reach the next one.
        ChooserAnswers chooser(k.answers);
        QStringList checked;
        const QString chosen = ChooseFittingFileToOpen(nullptr, QString(), QString(), QString(), [&](const QString& path) {
            checked << path;
            return path != QLatin1String("/big");
        });
        EXPECT_EQ(chosen, k.chosen) << k.what;
        EXPECT_EQ(chooser.asked, QList<ChooserKind>(k.asked, ChooserKind::OpenFile)) << k.what;
        EXPECT_EQ(checked, k.checked) << k.what;
    }
}

TEST(FittingFileChooser, TheDesktopDialogStaysOpenOnARefusedFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString big = ChoosersTestFile(dir, "big.bin");
    const QString small = ChoosersTestFile(dir, "small.bin");
    QStringList picks{big, small};
    // Kept only to compare addresses at the end; the dialog may be gone by then, so these pointers
    // must not be followed.
    QList<QFileDialog*> shown;
    // Once the dialog is up, pick the next file and press Open.
    std::function<void()> answer = [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(5, answer);
            return;
        }
        shown << dialog;
        // Typed into the dialog's name box, as a user would.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name || picks.isEmpty()) {
            ADD_FAILURE() << "no name box, or asked once too often";
            dialog->reject();
            return;
        }
        name->setText(picks.takeFirst());
        // accept() is protected in QFileDialog but public in QDialog; the call is virtual, so the
        // file dialog's own check of the typed name still runs.
        static_cast<QDialog*>(dialog)->accept();
    };
    QTimer::singleShot(0, answer);
    QStringList checked;
    const QString chosen = ChooseFittingFileToOpen(nullptr, QStringLiteral("Attach"), dir.path(), QString(),
                                                   [&](const QString& path) {
                                                       checked << path;
                                                       // The next answer waits for the dialog's return.
                                                       if (path == big)
                                                           QTimer::singleShot(0, answer);
                                                       return path != big;
                                                   });
    EXPECT_EQ(chosen, small);
    EXPECT_EQ(checked, (QStringList{big, small}));
    // ASSERT, because the next line indexes both entries.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], shown[1]) << "the same dialog came back, not a new one";
}

#pragma once
#include <QFileDialog>
#include <QFont>
#include <QString>

#include <functional>

class QWidget;

// The program's file, folder and font choosers. Each shows the desktop's dialog unless a test has
// set the seam below, which then answers in its place.
enum class ChooserKind { OpenFile, SaveFile, Folder };

// The chosen path; empty when the dialog was cancelled.
QString ChooseFileToOpen(QWidget* parent, const QString& title, const QString& start, const QString& filter = QString(),
                         QFileDialog::Options options = {});
QString ChooseFileToSave(QWidget* parent, const QString& title, const QString& start, const QString& filter = QString(),
                         QFileDialog::Options options = {});
// An open dialog that stays open while `fits` refuses the chosen file (`fits` says why, when there
// is something to say): the first chosen file that fits, empty when the dialog was cancelled.
QString ChooseFittingFileToOpen(QWidget* parent, const QString& title, const QString& start, const QString& filter,
                                const std::function<bool(const QString& path)>& fits);
QString ChooseFolder(QWidget* parent, const QString& title, const QString& start);
// True with the chosen font in `font`; false (and `font` unchanged) when cancelled.
bool ChooseFont(QFont& font, QWidget* parent);

namespace testseams {

// Answers every file and folder chooser: gets the kind asked for, returns the chosen path (empty:
// cancelled). A dialog that stays open on a refused file asks it again after each refusal, so a
// test answering a sequence ends it with a cancel. Empty: the desktop's dialogs.
using FileChooserSeam = std::function<QString(ChooserKind kind)>;
void SetFileChooserSeam(FileChooserSeam seam);

// Answers every font chooser: changes the font and returns true, or returns false for a cancelled
// dialog. Empty: the desktop's dialog.
using FontChooserSeam = std::function<bool(QFont& font)>;
void SetFontChooserSeam(FontChooserSeam seam);

}  // namespace testseams

#include "client/foundation/dialogs/Choosers.h"

#include <QFontDialog>

namespace {

testseams::FileChooserSeam& fileSeam()
{
    static testseams::FileChooserSeam seam;
    return seam;
}

testseams::FontChooserSeam& fontSeam()
{
    static testseams::FontChooserSeam seam;
    return seam;
}

}  // namespace

namespace testseams {

void SetFileChooserSeam(FileChooserSeam seam) { fileSeam() = std::move(seam); }
void SetFontChooserSeam(FontChooserSeam seam) { fontSeam() = std::move(seam); }

}  // namespace testseams

QString ChooseFileToOpen(QWidget* parent, const QString& title, const QString& start, const QString& filter,
                         QFileDialog::Options options)
{
    if (fileSeam())
        return fileSeam()(ChooserKind::OpenFile);
    return QFileDialog::getOpenFileName(parent, title, start, filter, nullptr, options);
}

QString ChooseFileToSave(QWidget* parent, const QString& title, const QString& start, const QString& filter,
                         QFileDialog::Options options)
{
    if (fileSeam())
        return fileSeam()(ChooserKind::SaveFile);
    return QFileDialog::getSaveFileName(parent, title, start, filter, nullptr, options);
}

QString ChooseFittingFileToOpen(QWidget* parent, const QString& title, const QString& start, const QString& filter,
                                const std::function<bool(const QString& path)>& fits)
{
    if (fileSeam()) {
        for (;;) {
            const QString path = fileSeam()(ChooserKind::OpenFile);
            if (path.isEmpty() || fits(path))
                return path;
        }
    }
    QFileDialog dialog(parent, title, start, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The same dialog comes back on a refused file, still in the folder the user was in.
    while (dialog.exec() == QDialog::Accepted) {
        const QStringList files = dialog.selectedFiles();
        if (!files.isEmpty() && fits(files.first()))
            return files.first();
    }
    return QString();
}

QString ChooseFolder(QWidget* parent, const QString& title, const QString& start)
{
    if (fileSeam())
        return fileSeam()(ChooserKind::Folder);
    return QFileDialog::getExistingDirectory(parent, title, start);
}

bool ChooseFont(QFont& font, QWidget* parent)
{
    if (fontSeam())
        return fontSeam()(font);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, parent);
    if (ok)
        font = chosen;
    return ok;
}

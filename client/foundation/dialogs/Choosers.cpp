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

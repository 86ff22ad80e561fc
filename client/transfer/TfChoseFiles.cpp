/*
 * Collects the files and folders to send in a two-column list, name in the first column and full
 * path in the second, and hands the paths to the transfer window. Buttons, drops and callers all
 * add through addItem, which refuses a path already listed. Ready locks the controls and calls
 * BuildOffer on fFilesTransfer, unlocking them if the offer is refused. Closing, by whatever
 * route, runs closeCleanUp, and ChooserClosesTransfer decides whether the transfer window closes
 * as well. That flag is set on each showing, and the transfer window clears it before it closes
 * the chooser itself.
 */
#include "client/transfer/TfChoseFiles.h"
#include "client/foundation/dialogs/ViewLines.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QShowEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "client/foundation/dialogs/Choosers.h"
#include "client/language/LangString.h"
#include "client/parts/MainForm.h"
#include "client/transfer/TfFilesTransfer.h"

FORM_GLOBAL(TfChoseFiles, fChoseFiles);

TfChoseFiles::TfChoseFiles(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fChoseFiles"));
    lbObjects = new QTreeWidget(this);
    lbObjects->setObjectName(QStringLiteral("lbObjects"));
    lbObjects->setColumnCount(2);
    lbObjects->setHeaderHidden(true);
    lbObjects->setRootIsDecorated(false);
    lbObjects->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbObjects->setSelectionBehavior(QAbstractItemView::SelectRows);
    lbObjects->header()->resizeSection(0, 150);
    lbObjects->header()->setStretchLastSection(true);
    lbObjects->setContextMenuPolicy(Qt::CustomContextMenu);
    ShowGridLines(lbObjects);
    auto button = [this](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    bAddFile = button("bAddFile");
    bAddFolder = button("bAddFolder");
    btClear = button("btClear");
    btReady = button("btReady");
    btCancel = button("btCancel");
    pmChoseFiles = new QMenu(this);
    pmChoseFiles->setObjectName(QStringLiteral("pmChoseFiles"));
    nDel = pmChoseFiles->addAction(QString());
    nDel->setObjectName(QStringLiteral("nDel"));
    // The shortcut works only while the list or a child of it has the focus, which is why the
    // action is added to lbObjects as well as to the menu.
    nDel->setShortcut(QKeySequence::Delete);
    nDel->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    lbObjects->addAction(nDel);
    auto* top = new QHBoxLayout;
    top->addWidget(bAddFile);
    top->addWidget(bAddFolder);
    top->addWidget(btClear);
    top->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btReady);
    bottom->addWidget(btCancel);
    auto* column = new QVBoxLayout(this);
    column->addLayout(top);
    column->addWidget(lbObjects, 1);
    column->addLayout(bottom);
    resize(480, 300);
    setAcceptDrops(true);
    connect(bAddFile, &QPushButton::clicked, this, [this] { bAddFileClick(); });
    connect(bAddFolder, &QPushButton::clicked, this, [this] { bAddFolderClick(); });
    connect(btClear, &QPushButton::clicked, this, [this] { btClearClick(); });
    connect(btReady, &QPushButton::clicked, this, [this] { btReadyClick(); });
    connect(btCancel, &QPushButton::clicked, this, [this] { close(); });
    connect(nDel, &QAction::triggered, this, [this] { nDelClick(); });
    connect(lbObjects, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        nDel->setVisible(!lbObjects->selectedItems().isEmpty());
        pmChoseFiles->popup(lbObjects->viewport()->mapToGlobal(at));
    });
    // The item is hidden only in the menu shown without a selection: a hidden action's key does
    // nothing, and Delete must still remove the rows selected afterwards.
    connect(pmChoseFiles, &QMenu::aboutToHide, this, [this] { nDel->setVisible(true); });
    updateButtons();
}

TfChoseFiles::~TfChoseFiles()
{
    // The global may already hold another instance or nothing, so it is cleared only if it points
    // here.
    if (fChoseFiles == this)
        fChoseFiles = nullptr;
}

void TfChoseFiles::ApplyLanguage()
{
    nDel->setText(MainFormWindow() ? LangString(QStringLiteral("FileTransfer"), 9) : QString());
}

int TfChoseFiles::ChosenCount() const
{
    return lbObjects->topLevelItemCount();
}

QStringList TfChoseFiles::Chosen() const
{
    QStringList out;
    // The list itself is the only store of the choice. Column 1 holds the full path, so its text
    // must stay exactly what the transfer needs to open.
    for (int i = 0; i < lbObjects->topLevelItemCount(); ++i)
        out.append(lbObjects->topLevelItem(i)->text(1));
    return out;
}

void TfChoseFiles::addItem(const QString& display, const QString& path)
{
    // The comparison is exact, so a file "/a/b" and a folder "/a/b/" count as two different items.
    if (Chosen().contains(path))
        return;
    auto* item = new QTreeWidgetItem(lbObjects);
    item->setText(0, display);
    item->setText(1, path);
    updateButtons();
}

void TfChoseFiles::AddFile(const QString& path)
{
    // "/home/ann/a.txt" is shown as "a.txt". Without a slash lastIndexOf gives -1, the cut starts
    // at 0 and the whole text is shown.
    addItem(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1), path);
}

void TfChoseFiles::OfferDroppedPaths(const QStringList& paths)
{
    for (QString path : paths) {
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        if (QFileInfo(path).isFile())
            AddFile(path);
        else
            AddFolder(path + QLatin1Char('/'));
    }
    // The whole list is offered, including items that were there before this drop.
    if (ChosenCount() > 0)
        btReadyClick();
}

void TfChoseFiles::AddFolder(const QString& path)
{
    // The root of the file system is never offered whole.
    if (path == QLatin1String("/") || path.isEmpty())
        return;
    // The path ends with a slash, so the search starts one character before it. For "/home/ann/"
    // (10 characters) it starts at 8 and finds 5, and mid(6, 3) gives "ann".
    const int cut = path.lastIndexOf(QLatin1Char('/'), path.size() - 2);
    addItem(path.mid(cut + 1, path.size() - cut - 2), path);
}

void TfChoseFiles::DropPaths(const QStringList& paths)
{
    for (QString path : paths) {
        if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        if (QFileInfo(path).isFile())
            AddFile(path);
        else
            AddFolder(path + QLatin1Char('/'));
    }
}

void TfChoseFiles::updateButtons()
{
    const bool any = lbObjects->topLevelItemCount() > 0;
    btReady->setEnabled(any);
    btClear->setEnabled(any);
}

void TfChoseFiles::setLocked(bool locked)
{
    // The list is locked too, so the items can't change while an offer is built from them.
    // Unlocking enables everything, and updateButtons then turns Ready and Clear off again if the
    // list is empty.
    for (QWidget* w : {static_cast<QWidget*>(btReady), static_cast<QWidget*>(btCancel), static_cast<QWidget*>(bAddFile),
                       static_cast<QWidget*>(bAddFolder), static_cast<QWidget*>(btClear),
                       static_cast<QWidget*>(lbObjects)})
        w->setEnabled(!locked);
    if (!locked)
        updateButtons();
}

void TfChoseFiles::showEvent(QShowEvent* event)
{
    // Shown for a new transfer it starts empty: nothing chosen for an earlier recipient goes
    // to this one. (A window brought back from the taskbar keeps its list.)
    if (!event->spontaneous()) {
        lbObjects->clear();
        updateButtons();
    }
    // Until an offer goes out, closing the chooser means giving up the transfer. The unlocking
    // below is needed because a successful offer leaves the controls locked when the chooser
    // closes.
    ChooserClosesTransfer = true;
    setLocked(false);
    btCancel->setEnabled(true);
    bAddFile->setEnabled(true);
    bAddFolder->setEnabled(true);
    lbObjects->setEnabled(true);
    QDialog::showEvent(event);
}

void TfChoseFiles::closeCleanUp()
{
    // This may run twice for one close, since QDialog's closeEvent calls reject() while the dialog
    // is visible. The second run finds an empty list and a cleared flag, so it changes nothing.
    lbObjects->clear();
    updateButtons();
    if (ChooserClosesTransfer && fFilesTransfer.Get()) {
        // Cleared before the call, because closing the transfer window cancels the transfer, which
        // may close this chooser again and come back here.
        ChooserClosesTransfer = false;
        fFilesTransfer->close();
        // A hidden transfer window gets no close event and so cancels nothing by itself. An engine
        // that is still not idle shows that this happened.
        if (!fFilesTransfer->Engine.Idle)
            fFilesTransfer->CancelTransfer();
    }
}

void TfChoseFiles::closeEvent(QCloseEvent* event)
{
    closeCleanUp();
    QDialog::closeEvent(event);
}

void TfChoseFiles::reject()
{
    // A dialog's Esc only hides it; the chooser's close must run all the same.
    closeCleanUp();
    QDialog::reject();
}

void TfChoseFiles::bAddFileClick()
{
    const QString title = MainFormWindow() ? LangString(QStringLiteral("FileTransfer"), 57) : QString();
    const QString chosen = ChooseFileToOpen(this, title, QString());
    if (!chosen.isEmpty())
        AddFile(chosen);
}

void TfChoseFiles::bAddFolderClick()
{
    const QString title = MainFormWindow() ? LangString(QStringLiteral("FileTransfer"), 4) : QString();
    QString chosen = ChooseFolder(this, title, QString());
    if (chosen.isEmpty())
        return;
    if (!chosen.endsWith(QLatin1Char('/')))
        chosen += QLatin1Char('/');
    AddFolder(chosen);
}

void TfChoseFiles::btClearClick()
{
    lbObjects->clear();
    updateButtons();
}

void TfChoseFiles::nDelClick()
{
    // Deleting a QTreeWidgetItem takes it out of its tree. selectedItems() returns a separate
    // list, so the deletions don't disturb the loop over it.
    qDeleteAll(lbObjects->selectedItems());
    updateButtons();
}

void TfChoseFiles::btReadyClick()
{
    // OfferDroppedPaths calls this directly, so a disabled button is not enough to keep an empty
    // list out.
    if (lbObjects->topLevelItemCount() == 0 || !fFilesTransfer.Get())
        return;
    // BuildOffer may show a message box while it runs, so the controls are locked first. On 0 they
    // come back for another try; otherwise they stay locked until the chooser's queued close.
    setLocked(true);
    if (fFilesTransfer->BuildOffer(Chosen()) == 0)
        setLocked(false);
}

void TfChoseFiles::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfChoseFiles::dropEvent(QDropEvent* event)
{
    QStringList paths;
    // Links that don't name a local file are skipped. Unlike OfferDroppedPaths, a drop here only
    // fills the list and waits for Ready.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    DropPaths(paths);
    event->acceptProposedAction();
}

// The bulletin-board sections page: the server's section list edited locally (names,
// descriptions, order and who may read, post or comment) and sent back whole by Apply.
#include "client/admin/TfAdminPanel.h"
#include "client/admin/MemoText.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "client/admin/ForumSections.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/dialogs/TfInputBox.h"
#include "client/parts/ServerLink.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/language/LangString.h"

namespace {

// Keeps two copies of the section list, ForumSectionsReceived as the server last gave it and
// ForumSectionsWorking as edited here. Selecting a row loads its section into the editors; edits
// return through StoreForumSectionEdits, and CheckForumChanges compares the copies to switch
// Apply. Three flags stop signals from feeding back: ForumListRefilling mutes the selection
// handler, ForumControlsLoading mutes storing, and ForumSectionChanging holds off
// UpdateForumControls. Code that refills the list under the first flag therefore calls
// lbForumSectionsClick itself afterwards. The sections go to the server only in btForumApplyClick,
// which then asks for the list again.
QPushButton* ForumButton(QWidget* parent, QLayout* layout, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    layout->addWidget(button);
    return button;
}

// Returns the texts in row order, so the comparison in StoreForumSectionEdits treats the same
// names in another order as a change.
QStringList ForumListItems(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

}  // namespace

// Widgets are created first and connected last, because the lambdas copy the list pointers and the
// event filter needs the lists to exist. Most captions are left blank here; the object names
// identify the widgets.
void TfAdminPanel::BuildForumPage()
{
    auto* page = new QHBoxLayout(tsForum);
    auto* sections = new QGroupBox(tsForum);
    sections->setObjectName(QStringLiteral("gbForumSections"));
    gbForumSections = sections;
    auto* sectionsLayout = new QVBoxLayout(sections);
    lbForumSections = new QListWidget(sections);
    lbForumSections->setObjectName(QStringLiteral("lbForumSections"));
    sectionsLayout->addWidget(lbForumSections);
    auto* sectionButtons = new QHBoxLayout();
    btForumSectionAdd = ForumButton(sections, sectionButtons, "btForumSectionAdd");
    btForumSectionDelete = ForumButton(sections, sectionButtons, "btForumSectionDelete");
    btForumSectionUp = ForumButton(sections, sectionButtons, "btForumSectionUp");
    btForumSectionDown = ForumButton(sections, sectionButtons, "btForumSectionDown");
    btForumSectionUp->setText(QStringLiteral("\u25B2"));
    btForumSectionDown->setText(QStringLiteral("\u25BC"));
    sectionsLayout->addLayout(sectionButtons);
    page->addWidget(sections);

    auto* right = new QVBoxLayout();
    auto* nameBox = new QGroupBox(tsForum);
    nameBox->setObjectName(QStringLiteral("gbSectionName"));
    gbSectionName = nameBox;
    auto* nameLayout = new QVBoxLayout(nameBox);
    eForumSectionName = new QLineEdit(nameBox);
    eForumSectionName->setObjectName(QStringLiteral("eForumSectionName"));
    eForumSectionName->setMaxLength(255);
    nameLayout->addWidget(eForumSectionName);
    right->addWidget(nameBox);
    auto* descriptionBox = new QGroupBox(tsForum);
    descriptionBox->setObjectName(QStringLiteral("gbSectionDescription"));
    gbSectionDescription = descriptionBox;
    auto* descriptionLayout = new QVBoxLayout(descriptionBox);
    mForumSectionDescription = new QPlainTextEdit(descriptionBox);
    mForumSectionDescription->setObjectName(QStringLiteral("mForumSectionDescription"));
    descriptionLayout->addWidget(mForumSectionDescription);
    right->addWidget(descriptionBox);

    // Object names of the widgets in one access group, so that a single loop can build all three
    // groups.
    struct AccessNames {
        const char* group;
        const char* box;
        const char* list;
        const char* add;
        const char* del;
    };
    // The order read, posts, comments is shared by ForumAllowAll, ForumAccessLists, the bits of
    // accessFlags and the lists[] arrays in the load and store methods. Reordering one of them
    // alone would attach a list to the wrong right.
    static const AccessNames kAccess[3] = {
        {"gbForumSectionAcessRead", "cbForumSectionAcessReadAllowAll", "lbForumSectionAccessReadList",
         "btForumSectionAccessReadAdd", "btForumSectionAccessReadDelete"},
        {"gbForumSectionAcessWritePosts", "cbForumSectionAcessWritePostsAllowAll", "lbForumSectionAccessWritePostsList",
         "btForumSectionAccessWritePostsAdd", "btForumSectionAccessWritePostsDelete"},
        {"gbForumSectionAcessWriteComments", "cbForumSectionAcessWriteCommentsAllowAll",
         "lbForumSectionAccessWriteCommentsList", "btForumSectionAccessWriteCommentsAdd",
         "btForumSectionAccessWriteCommentsDelete"}};
    auto* accessRow = new QHBoxLayout();
    // Addresses of the member pointers, in the order of kAccess, so the loop can fill the members
    // themselves.
    QWidget** groups[3] = {&gbForumSectionAcessRead, &gbForumSectionAcessWritePosts, &gbForumSectionAcessWriteComments};
    for (int i = 0; i < 3; ++i) {
        auto* group = new QGroupBox(tsForum);
        group->setObjectName(QString::fromLatin1(kAccess[i].group));
        *groups[i] = group;
        auto* layout = new QVBoxLayout(group);
        ForumAllowAll[size_t(i)] = new QCheckBox(group);
        ForumAllowAll[size_t(i)]->setObjectName(QString::fromLatin1(kAccess[i].box));
        layout->addWidget(ForumAllowAll[size_t(i)]);
        auto* list = new QListWidget(group);
        list->setObjectName(QString::fromLatin1(kAccess[i].list));
        // Several names can be selected at once, and ForumAccessDeleteClick removes all of them
        // together.
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        ForumAccessLists[size_t(i)] = list;
        layout->addWidget(list);
        auto* buttons = new QHBoxLayout();
        ForumAccessAdd[size_t(i)] = ForumButton(group, buttons, kAccess[i].add);
        ForumAccessDelete[size_t(i)] = ForumButton(group, buttons, kAccess[i].del);
        layout->addLayout(buttons);
        accessRow->addWidget(group);
    }
    right->addLayout(accessRow, 1);
    auto* bottom = new QHBoxLayout();
    bottom->addStretch();
    btForumApply = ForumButton(tsForum, bottom, "btForumApply");
    // Apply stays off until CheckForumChanges finds the working copy different from the received
    // one.
    btForumApply->setEnabled(false);
    right->addLayout(bottom);
    page->addLayout(right, 1);

    pmForumDelete = new QMenu(this);
    pmForumDelete->setObjectName(QStringLiteral("pmForumDelete"));
    miForumDelete = pmForumDelete->addAction(QString());
    miForumDelete->setObjectName(QStringLiteral("miForumDelete"));

    connect(lbForumSections, &QListWidget::itemSelectionChanged, this, &TfAdminPanel::lbForumSectionsClick);
    connect(btForumSectionAdd, &QPushButton::clicked, this, &TfAdminPanel::btForumSectionAddClick);
    connect(btForumSectionDelete, &QPushButton::clicked, this, &TfAdminPanel::btForumSectionDeleteClick);
    connect(btForumSectionUp, &QPushButton::clicked, this, [this] { btForumSectionMoveClick(-1); });
    connect(btForumSectionDown, &QPushButton::clicked, this, [this] { btForumSectionMoveClick(1); });
    // textChanged also fires when code sets the text, which is why StoreForumSectionEdits returns
    // early while ForumControlsLoading is set.
    connect(eForumSectionName, &QLineEdit::textChanged, this, &TfAdminPanel::StoreForumSectionEdits);
    connect(mForumSectionDescription, &QPlainTextEdit::textChanged, this, &TfAdminPanel::StoreForumSectionEdits);
    connect(btForumApply, &QPushButton::clicked, this, &TfAdminPanel::btForumApplyClick);
    for (size_t i = 0; i < 3; ++i) {
        QListWidget* list = ForumAccessLists[i];
        // clicked comes from the user's action and not from setChecked, so loading a section does
        // not run this. The edit is stored before the controls are refreshed, as the state of the
        // box also decides whether its list is enabled.
        connect(ForumAllowAll[i], &QCheckBox::clicked, this, [this] {
            StoreForumSectionEdits();
            UpdateForumControls();
        });
        connect(list, &QListWidget::itemSelectionChanged, this, &TfAdminPanel::UpdateForumControls);
        connect(ForumAccessAdd[i], &QPushButton::clicked, this, [this, list] { ForumAccessAddClick(list); });
        connect(ForumAccessDelete[i], &QPushButton::clicked, this, [this, list] { ForumAccessDeleteClick(list); });
    }
    // The delete menu acts on the list it was opened on.
    for (QListWidget* list : {lbForumSections, ForumAccessLists[0], ForumAccessLists[1], ForumAccessLists[2]}) {
        // Both the list and its viewport are watched because item views receive mouse events on
        // the viewport but key and focus events on the view. NoteForumDeleteTarget accepts either
        // one.
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QListWidget::customContextMenuRequested, this, [this, list](const QPoint& at) {
            ForumDeleteTarget = list;
            QListWidgetItem* item = list->itemAt(at);
            if (!item)
                return;
            // A right click outside the selection makes the clicked item the selection, while one
            // inside it keeps a multiple selection, so Delete acts on what the user sees marked.
            if (!item->isSelected()) {
                list->clearSelection();
                item->setSelected(true);
                list->setCurrentItem(item);
            }
            miForumDelete->setVisible(!list->selectedItems().isEmpty());
            // The last remaining section cannot be deleted, matching the check in
            // btForumSectionDeleteClick. The access lists have no such minimum and may become
            // empty.
            miForumDelete->setEnabled(list != lbForumSections || ForumSectionsWorking.size() > 1);
            pmForumDelete->popup(list->viewport()->mapToGlobal(at));
        });
    }
    // The Delete key acts on the list that has the focus, as the menu would.
    auto* deleteKey = new QShortcut(QKeySequence(Qt::Key_Delete), tsForum, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(deleteKey, &QShortcut::activated, this, [this] {
        for (QListWidget* list : {lbForumSections, ForumAccessLists[0], ForumAccessLists[1], ForumAccessLists[2]})
            if (list->hasFocus() && list->isEnabled() && !list->selectedItems().isEmpty()) {
                // The target is set before the trigger because the action's handler chooses what
                // to delete from ForumDeleteTarget alone.
                ForumDeleteTarget = list;
                miForumDelete->trigger();
            }
    });
    // Menu and key both end here. Sections take the path that asks for confirmation; names in an
    // access list are removed at once.
    connect(miForumDelete, &QAction::triggered, this, [this] {
        if (ForumDeleteTarget == lbForumSections)
            btForumSectionDeleteClick();
        else if (ForumDeleteTarget)
            ForumAccessDeleteClick(ForumDeleteTarget);
    });
    UpdateForumControls();
}

// Remembers which of the four lists an event belongs to. Any other object leaves ForumDeleteTarget
// unchanged, and a list pointer that is null is skipped.
void TfAdminPanel::NoteForumDeleteTarget(QObject* watched)
{
    for (QListWidget* list : {lbForumSections, ForumAccessLists[0], ForumAccessLists[1], ForumAccessLists[2]}) {
        if (list && (watched == list || watched == list->viewport())) {
            ForumDeleteTarget = list;
            return;
        }
    }
}

// Replaces both copies with the reply, so local edits not yet applied are dropped. Refilling
// leaves no row selected, hence lbForumSectionsClick blanks the editors, and with equal copies
// CheckForumChanges turns Apply off.
void TfAdminPanel::LoadForumSections(hvDataGet& data)
{
    FreeForumSections();
    ReadForumSections(data, ForumSectionsReceived);
    ForumSectionsWorking = ForumSectionsReceived;
    ForumListRefilling = true;
    FillForumSectionList();
    ForumListRefilling = false;
    lbForumSectionsClick();
    CheckForumChanges();
    TabDataLoaded(tabForum);
}

void TfAdminPanel::FreeForumSections()
{
    ForumSectionsReceived.clear();
    ForumSectionsWorking.clear();
}

// Clearing the list also drops the selection and can signal that. Callers raise ForumListRefilling
// around this call and reload the editors afterwards.
void TfAdminPanel::FillForumSectionList()
{
    lbForumSections->clear();
    lbForumSections->addItems(ForumSectionRows(ForumSectionsWorking));
}

// Gives -1 when nothing is selected. The result is a list row, not an index into
// ForumSectionsWorking; FindForumSectionAt translates it.
int TfAdminPanel::SelectedForumRow() const
{
    const QList<QListWidgetItem*> items = lbForumSections->selectedItems();
    return items.isEmpty() ? -1 : lbForumSections->row(items.first());
}

// Moves the selection without reloading the editors, since lbForumSectionsClick returns early
// while the flag is set. A caller that wants the new section shown has to call that method
// afterwards.
void TfAdminPanel::SelectForumRow(int row)
{
    ForumListRefilling = true;
    lbForumSections->setCurrentRow(row);
    ForumListRefilling = false;
}

// Loads the selected section into the editors, or blanks them when there is no selection.
// UpdateForumControls is held off until everything is filled, then runs once on the finished
// state.
void TfAdminPanel::lbForumSectionsClick()
{
    if (ForumListRefilling)
        return;
    ForumSectionChanging = true;
    const int row = SelectedForumRow();
    if (row < 0) {
        // No section is selected, so the editors return to blank with the boxes checked. The flag
        // keeps these changes from being taken for edits.
        ForumControlsLoading = true;
        eForumSectionName->clear();
        mForumSectionDescription->clear();
        for (size_t i = 0; i < 3; ++i) {
            ForumAllowAll[i]->setChecked(true);
            ForumAccessLists[i]->clear();
        }
        ForumControlsLoading = false;
    } else {
        // The sections need not be stored in row order, so the one shown at this row has to be
        // looked up; a negative result means that no section holds the position.
        const int k = FindForumSectionAt(ForumSectionsWorking, row);
        if (k < 0) {
            ShowMessageBox(QStringLiteral("Error 240. Please contact manufacture."), mbIconError, mbButtonsOK);
        } else {
            const sForumSectionsAdmin& section = ForumSectionsWorking[size_t(k)];
            // The new row is already selected at this point. Without the flag, setting the name
            // would store the previous section's description and lists into this one.
            ForumControlsLoading = true;
            eForumSectionName->setText(section.name);
            mForumSectionDescription->setPlainText(section.description);
            forumDescriptionStoredAtLoad = section.description;
            // Read back from the memo rather than copied from the section, because the editor
            // normalises line breaks. MemoStoredText needs the text exactly as the memo returns it
            // to tell an untouched description from an edited one.
            forumDescriptionShownAtLoad = mForumSectionDescription->toPlainText();
            const QStringList* lists[3] = {&section.readList, &section.postList, &section.commentList};
            for (size_t i = 0; i < 3; ++i) {
                // A set bit means that the right is limited to the list, a clear one that
                // everybody has it. With accessFlags 5 (binary 101), reading and commenting are
                // limited and posting is open to all.
                ForumAllowAll[i]->setChecked((section.accessFlags & (1 << i)) == 0);
                ForumAccessLists[i]->clear();
                ForumAccessLists[i]->addItems(*lists[i]);
            }
            ForumControlsLoading = false;
        }
    }
    ForumSectionChanging = false;
    UpdateForumControls();
}

// Writes all editors back into the selected section, whichever of them changed. It returns at once
// during loading or without a selection, so blanked editors do not reach a section.
void TfAdminPanel::StoreForumSectionEdits()
{
    if (ForumControlsLoading)
        return;
    const int row = SelectedForumRow();
    if (row < 0)
        return;
    const int k = FindForumSectionAt(ForumSectionsWorking, row);
    if (k < 0) {
        ShowMessageBox(QStringLiteral("Error 241. Please contact manufacture."), mbIconError, mbButtonsOK);
        return;
    }
    sForumSectionsAdmin& section = ForumSectionsWorking[size_t(k)];
    // The row's text is the section name, so it is updated in place; refilling the list would lose
    // the selection while the user is typing.
    if (eForumSectionName->text() != section.name) {
        section.name = eForumSectionName->text();
        lbForumSections->item(row)->setText(section.name);
    }
    // The description is kept in its stored form: CR LF line breaks, and as received while the
    // memo shows what it was loaded with.
    const QString description =
        MemoStoredText(mForumSectionDescription->toPlainText(), forumDescriptionShownAtLoad, forumDescriptionStoredAtLoad);
    if (description != section.description)
        section.description = description;
    QStringList* lists[3] = {&section.readList, &section.postList, &section.commentList};
    for (size_t i = 0; i < 3; ++i) {
        // Only bit i is touched, so the other bits of accessFlags survive. Clearing bit 1 of 7
        // gives 5, and setting it again gives 7. The names stay stored even while the box makes
        // the list unused.
        if (ForumAllowAll[i]->isChecked())
            section.accessFlags = quint8(section.accessFlags & ~(1 << i));
        else
            section.accessFlags = quint8(section.accessFlags | (1 << i));
        const QStringList items = ForumListItems(ForumAccessLists[i]);
        if (items != *lists[i])
            *lists[i] = items;
    }
    CheckForumChanges();
}

// Comparing contents instead of keeping a dirty flag means that undoing an edit by hand turns
// Apply off again.
void TfAdminPanel::CheckForumChanges()
{
    btForumApply->setEnabled(ForumSectionsDiffer(ForumSectionsWorking, ForumSectionsReceived));
}

// Derives each enabled state from the selection, the row count and the boxes. Call it after any
// change to these.
void TfAdminPanel::UpdateForumControls()
{
    if (ForumSectionChanging)
        return;
    const int row = SelectedForumRow();
    const int rows = lbForumSections->count();
    btForumSectionDelete->setEnabled(row >= 0 && rows >= 2);
    // The limit depends on the server's version; without a link, version 0 is used.
    btForumSectionAdd->setEnabled(rows < ForumSectionLimit(links_ ? ServerLinkOf(*links_).ServerVersionNumber() : 0));
    const bool selected = row >= 0;
    eForumSectionName->setEnabled(selected);
    mForumSectionDescription->setEnabled(selected);
    for (size_t i = 0; i < 3; ++i) {
        ForumAllowAll[i]->setEnabled(selected);
        const bool listOn = selected && !ForumAllowAll[i]->isChecked();
        ForumAccessLists[i]->setEnabled(listOn);
        ForumAccessAdd[i]->setEnabled(listOn);
        ForumAccessDelete[i]->setEnabled(listOn && !ForumAccessLists[i]->selectedItems().isEmpty());
    }
    // With three rows, row 0 can only move down, row 2 only up, and row 1 both ways.
    btForumSectionUp->setEnabled(selected && row > 0);
    btForumSectionDown->setEnabled(selected && row < rows - 1);
}

// The new section is the last element and is shown as the last row, so one item is appended
// instead of refilling. The selection is made under the flag, then the editors are loaded once.
void TfAdminPanel::btForumSectionAddClick()
{
    if (!AddForumSection(ForumSectionsWorking, links_ ? ServerLinkOf(*links_).ServerVersionNumber() : 0))
        return;
    ForumListRefilling = true;
    lbForumSections->addItem(ForumSectionsWorking.back().name);
    lbForumSections->setCurrentRow(lbForumSections->count() - 1);
    ForumListRefilling = false;
    lbForumSectionsClick();
    CheckForumChanges();
}

void TfAdminPanel::btForumSectionDeleteClick()
{
    const int row = SelectedForumRow();
    // Checked again here because the menu action and the Delete key also lead to this method, not
    // just the button that UpdateForumControls disables.
    if (ForumSectionsWorking.size() <= 1 || row < 0 || FindForumSectionAt(ForumSectionsWorking, row) < 0)
        return;
    if (ShowMessageBox(LangString(QStringLiteral("Administration"), 92), mbIconNone, mbButtonsYesNo) != mbResultYes)
        return;
    DeleteForumSectionAtRow(ForumSectionsWorking, row);
    ForumListRefilling = true;
    FillForumSectionList();
    ForumListRefilling = false;
    // The refilled list has no selection, so this blanks the editors, which still show the deleted
    // section.
    lbForumSectionsClick();
    CheckForumChanges();
}

// The step is -1 for up and 1 for down: row 2 with -1 gives target 1. The check for row < 0 is
// needed on its own, since no selection (-1) with step 1 would give the valid target 0.
void TfAdminPanel::btForumSectionMoveClick(int step)
{
    const int row = SelectedForumRow();
    const int target = row + step;
    if (row < 0 || target < 0 || target >= lbForumSections->count())
        return;
    // Rows without a section (duplicate positions from the server) are left alone.
    if (!SwapForumRows(ForumSectionsWorking, target, row))
        return;
    ForumListRefilling = true;
    FillForumSectionList();
    // The selection follows the moved section to its new row, so repeated clicks keep moving the
    // same one.
    lbForumSections->setCurrentRow(target);
    ForumListRefilling = false;
    lbForumSectionsClick();
    CheckForumChanges();
}

void TfAdminPanel::ForumAccessAddClick(QListWidget* list)
{
    QString name;
    if (!fInputBox.Get()
        || !fInputBox->Execute(LangString(QStringLiteral("Administration"), 93), name, this, QString(), false))
        return;
    // An empty name, a full list or an exact duplicate is dropped without a message.
    if (!name.isEmpty() && list->count() < ForumAccessListMax && IndexOfExact(ForumListItems(list), name) < 0)
        list->addItem(name);
    // Adding an item raises no signal that is connected to storing, so the change is stored
    // explicitly.
    StoreForumSectionEdits();
    UpdateForumControls();
}

void TfAdminPanel::ForumAccessDeleteClick(QListWidget* list)
{
    // Deleting a QListWidgetItem also takes it out of its list. selectedItems returns a separate
    // list of pointers, so the loop is not disturbed by the removals.
    qDeleteAll(list->selectedItems());
    StoreForumSectionEdits();
    UpdateForumControls();
}

void TfAdminPanel::btForumApplyClick()
{
    ServerLinkOf(*links_).SendPacket(209, ForumSectionsPacket(ForumSectionsWorking));
    // The reply goes through LoadForumSections, which resets both copies to what the server
    // returns and so turns Apply off.
    RequestTabData(tabForum);
}

/*
 * Runs the dialog that edits the ignore list one item at a time, with the check boxes, swatches
 * and current item fields acting as a buffer between the screen and IgnoreList. Selecting a row
 * leads through lIgnoreClick to ShowItem, which first stores the old item with SaveCurrentItem and
 * then loads the new one. FillList rebuilds the rows and RowItemIndex together, so a row number
 * can be turned back into a list index. The flag filling silences selection signals during such
 * changes, and loading keeps programmatic updates from counting as user edits. Closing by any
 * route ends in done, which stores the last item, drops an untouched provisional one and refreshes
 * the user lists if needed.
 */
#include "client/contacts/TfIgnore.h"
#include "client/foundation/dialogs/Choosers.h"
#include "client/foundation/dialogs/TextRoom.h"
#include "client/foundation/text/ChooserFolder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QToolButton>

#include <algorithm>
#include <cerrno>

#include "client/contacts/ContactStores.h"
#include "client/contacts/TfAddUserObject.h"
#include "client/contacts/UserLists.h"
#include "client/contacts/hvUsersList.h"
#include "client/parts/FormFacts.h"
#include "client/shell/EventSoundPlaying.h"
#include "client/foundation/text/FileHelpers.h"
#include "platform/FileWrite.h"
#include "client/language/LangString.h"
#include "platform/PlainText.h"

// Built on first use while the main form stands, and gone before it: it works for that form.
FORM_GLOBAL_OF_MAIN_FORM(TfIgnore, fIgnore);

// Box index to bit number in IgnoreValue. Bit 4 has no box, so the two drift apart from index 4
// on: box 3 sets bit 3 (8), box 4 sets bit 5 (32) and box 11 sets bit 12 (4096). ShowItem and
// SaveCurrentItem both go through this table and must keep doing so to agree.
const int TfIgnore::kActionBits[12] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12};

namespace {

// The language line of each action box, in the order of kActionBits.
const int kActionTexts[12] = {31, 32, 33, 34, 36, 37, 38, 39, 40, 41, 42, 35};

// Stored colours keep red in the lowest byte, then green, then blue, the reverse of the usual
// RRGGBB notation. For example 0xFF8000 gives red 0, green 128 and blue 255. fromQColor packs in
// the same order, so a colour survives the round trip.
QColor toQColor(qint32 c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
qint32 fromQColor(const QColor& c) { return qint32(c.red() | (c.green() << 8) | (c.blue() << 16)); }

// The folder ends in a slash, so callers append the file name directly. Without a main form there
// is no data folder and the result is empty.
QString soundsFolder(const hvLinks* links)
{
    return links ? FormFactsOf(*links).DataFolder + QStringLiteral("Config/Sounds/") : QString();
}

}  // namespace

// Builds the controls at fixed design positions, wires them up, then sets the texts and switches
// everything off, since no item is selected yet. ApplyLanguage and EnableControls touch nearly all
// the controls, so they must stay after the last one is created.
TfIgnore::TfIgnore(hvLinks* links, QWidget* parent) : QDialog(parent), links_(links)
{
    setObjectName(QStringLiteral("fIgnore"));
    setFixedSize(720, 470);
    lIgnore = new QListWidget(this);
    lIgnore->setObjectName(QStringLiteral("lIgnore"));
    lIgnore->setGeometry(8, 8, 230, 420);
    // Mouse presses on a list arrive at its viewport, not at the list widget, so the filter has to
    // sit there for eventFilter to see them.
    lIgnore->viewport()->installEventFilter(this);
    btAdd = new QPushButton(this);
    btAdd->setGeometry(8, 436, 110, 25);
    btDelete = new QPushButton(this);
    btDelete->setGeometry(128, 436, 110, 25);
    btClose = new QPushButton(this);
    btClose->setGeometry(637, 436, 75, 25);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them.
    for (QPushButton* b : {btAdd, btDelete, btClose})
        b->setAutoDefault(false);

    gbColor = new QGroupBox(this);
    gbColor->setGeometry(246, 8, 230, 104);
    for (int i = 0; i < 3; ++i) {
        cbColor[i] = new QCheckBox(gbColor);
        cbColor[i]->setGeometry(8, 20 + i * 26, 180, 20);
        shColor[i] = new QFrame(gbColor);
        shColor[i]->setGeometry(194, 20 + i * 26, 28, 20);
        shColor[i]->setAutoFillBackground(true);
        shColor[i]->installEventFilter(this);
        // The signal is clicked, not toggled: setChecked does not emit clicked, so loading an item
        // into the boxes does not run the handlers meant for the user's own clicks. The same holds
        // for the sound and always-shown boxes below.
        connect(cbColor[i], &QCheckBox::clicked, this, [this, i] { ColourBoxClick(i); });
    }
    gbSounds = new QGroupBox(this);
    gbSounds->setGeometry(246, 118, 230, 190);
    for (int i = 0; i < 6; ++i) {
        cbSound[i] = new QCheckBox(gbSounds);
        cbSound[i]->setGeometry(8, 20 + i * 28, 150, 20);
        btOpenSound[i] = new QToolButton(gbSounds);
        btOpenSound[i]->setGeometry(164, 18 + i * 28, 26, 24);
        btOpenSound[i]->setText(QStringLiteral("..."));
        btPlaySound[i] = new QToolButton(gbSounds);
        btPlaySound[i]->setGeometry(196, 18 + i * 28, 26, 24);
        btPlaySound[i]->setText(QStringLiteral("\u25B6"));
        // Sound slots count from 1 to 6 in the methods and file names, while the arrays count from
        // 0, hence i + 1.
        connect(cbSound[i], &QCheckBox::clicked, this, [this, i] { SoundBoxClick(i + 1); });
        connect(btOpenSound[i], &QToolButton::clicked, this, [this, i] {
            if (lIgnore->selectedItems().isEmpty())
                return;
            const QString file = ChooseFileToOpen(
                this, LangString(QStringLiteral("Ignore"), 27), chooserfolder::StartFolder(),
                QStringLiteral("All sounds (*.wav *.mp3);;WAVE sound (*.wav);;MP3 sound (*.mp3)"));
            chooserfolder::RememberFile(file);
            if (file.isEmpty())
                return;
            InstallSoundFile(file, SlotBaseName(i + 1));
            // The play button depends on whether the slot has a file, so it is worked out again
            // after the copy.
            SoundBoxClick(i + 1);
        });
        connect(btPlaySound[i], &QToolButton::clicked, this, [this, i] { PlaySlotSound(i + 1); });
    }
    gbActions = new QGroupBox(this);
    gbActions->setGeometry(484, 8, 228, 340);
    for (int i = 0; i < 12; ++i) {
        cbAction[i] = new QCheckBox(gbActions);
        cbAction[i]->setGeometry(8, 20 + i * 26, 212, 20);
    }
    gbOther = new QGroupBox(this);
    gbOther->setGeometry(246, 314, 230, 76);
    cbShowOffline = new QCheckBox(gbOther);
    cbShowOffline->setGeometry(8, 20, 214, 20);
    cbReceiveFilesWithoutRequest = new QCheckBox(gbOther);
    cbReceiveFilesWithoutRequest->setGeometry(8, 46, 214, 20);
    // Only a mark is set here. The user lists are rebuilt once, in done, however often the box is
    // clicked.
    connect(cbShowOffline, &QCheckBox::clicked, this, [this] { AlwaysShowChanged = true; });

    pmIgnore = new QMenu(this);
    miCopy = pmIgnore->addAction(QString());
    miCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    pmIgnore->addSeparator();
    nDel = pmIgnore->addAction(QString());
    nDel->setShortcut(QKeySequence(Qt::Key_Delete));

    // Keyboard and mouse selection both arrive here. While the code itself fills or moves the
    // list, filling is set and the signal is dropped; otherwise ShowItem would be entered again
    // from its own setCurrentRow.
    connect(lIgnore, &QListWidget::itemSelectionChanged, this, [this] {
        if (!filling)
            lIgnoreClick();
    });
    connect(btAdd, &QPushButton::clicked, this, [this] { btAddClick(); });
    connect(btDelete, &QPushButton::clicked, this, [this] { btDeleteClick(); });
    // QDialog turns close() into reject(), which ends in done(), so the edited item is stored on
    // this route too.
    connect(btClose, &QPushButton::clicked, this, [this] { close(); });
    connect(miCopy, &QAction::triggered, this, [this] { miCopyClick(); });
    connect(nDel, &QAction::triggered, this, [this] { btDeleteClick(); });
    btClose->setObjectName(QStringLiteral("btClose"));
    btAdd->setObjectName(QStringLiteral("btAdd"));
    btDelete->setObjectName(QStringLiteral("btDelete"));
    nDel->setObjectName(QStringLiteral("nDel"));
    miCopy->setObjectName(QStringLiteral("miCopy"));
    gbColor->setObjectName(QStringLiteral("gbColor"));
    gbActions->setObjectName(QStringLiteral("gbActions"));
    gbOther->setObjectName(QStringLiteral("gbOther"));
    cbShowOffline->setObjectName(QStringLiteral("cbShowOffline"));
    cbReceiveFilesWithoutRequest->setObjectName(QStringLiteral("cbReceiveFilesWithoutRequest"));
    gbSounds->setObjectName(QStringLiteral("gbSounds"));
    // The index, not the object name, decides which bit a box sets, so this order has to match
    // kActionBits and kActionTexts.
    cbAction[0]->setObjectName(QStringLiteral("cbIgnoreMessagesImportance"));
    cbAction[1]->setObjectName(QStringLiteral("cbIgnoreMessagesMultipleAddress"));
    cbAction[2]->setObjectName(QStringLiteral("cbIgnoreMessages"));
    cbAction[3]->setObjectName(QStringLiteral("cbIgnoreChannelsPublic"));
    cbAction[4]->setObjectName(QStringLiteral("cbIgnoreChannelsSystem"));
    cbAction[5]->setObjectName(QStringLiteral("cbIgnoreChannelsInvite"));
    cbAction[6]->setObjectName(QStringLiteral("cbIgnoreVoiceChat"));
    cbAction[7]->setObjectName(QStringLiteral("cbIgnoreFileTransfer"));
    cbAction[8]->setObjectName(QStringLiteral("cbIgnoreForum"));
    cbAction[9]->setObjectName(QStringLiteral("cbIgnoreImagesPrivate"));
    cbAction[10]->setObjectName(QStringLiteral("cbIgnoreImagesPublic"));
    cbAction[11]->setObjectName(QStringLiteral("cbIgnoreDesktopRequests"));
    cbColor[0]->setObjectName(QStringLiteral("cbColorChannels"));
    cbColor[1]->setObjectName(QStringLiteral("cbColorUserListFont"));
    cbColor[2]->setObjectName(QStringLiteral("cbColorUserListBackground"));
    cbSound[0]->setObjectName(QStringLiteral("cbSound1"));
    cbSound[1]->setObjectName(QStringLiteral("cbSound2"));
    cbSound[2]->setObjectName(QStringLiteral("cbSound3"));
    cbSound[3]->setObjectName(QStringLiteral("cbSound4"));
    cbSound[4]->setObjectName(QStringLiteral("cbSound5"));
    cbSound[5]->setObjectName(QStringLiteral("cbSound6"));
    btOpenSound[0]->setObjectName(QStringLiteral("btOpenSound1"));
    btOpenSound[1]->setObjectName(QStringLiteral("btOpenSound2"));
    btOpenSound[2]->setObjectName(QStringLiteral("btOpenSound3"));
    btOpenSound[3]->setObjectName(QStringLiteral("btOpenSound4"));
    btOpenSound[4]->setObjectName(QStringLiteral("btOpenSound5"));
    btOpenSound[5]->setObjectName(QStringLiteral("btOpenSound6"));
    btPlaySound[0]->setObjectName(QStringLiteral("btPlaySound1"));
    btPlaySound[1]->setObjectName(QStringLiteral("btPlaySound2"));
    btPlaySound[2]->setObjectName(QStringLiteral("btPlaySound3"));
    btPlaySound[3]->setObjectName(QStringLiteral("btPlaySound4"));
    btPlaySound[4]->setObjectName(QStringLiteral("btPlaySound5"));
    btPlaySound[5]->setObjectName(QStringLiteral("btPlaySound6"));
    ApplyLanguage();
    EnableControls(false);
}

// Clears the global holder if it still refers to this dialog, so that nothing reaches a destroyed
// window through it.
TfIgnore::~TfIgnore()
{
    if (fIgnore == this)
        fIgnore = nullptr;
}

void TfIgnore::ApplyLanguage()
{
    auto lang = [](const char* s, int i) { return LangString(QString::fromLatin1(s), i); };
    setWindowTitle(lang("Ignore", 0));
    btAdd->setText(lang("Buttons", 40));
    btDelete->setText(lang("Buttons", 20));
    btClose->setText(lang("Buttons", 5));
    gbColor->setTitle(lang("Ignore", 5));
    for (int i = 0; i < 3; ++i)
        cbColor[i]->setText(lang("Ignore", 14 + i));
    gbSounds->setTitle(lang("Ignore", 19));
    for (int i = 0; i < 6; ++i) {
        cbSound[i]->setText(lang("Ignore", 20 + i));
        btOpenSound[i]->setToolTip(PlainHint(lang("Ignore", 26)));
        btPlaySound[i]->setToolTip(PlainHint(lang("Ignore", 28)));
    }
    gbActions->setTitle(lang("Ignore", 30));
    for (int i = 0; i < 12; ++i)
        cbAction[i]->setText(lang("Ignore", kActionTexts[i]));
    gbOther->setTitle(lang("Ignore", 3));
    cbShowOffline->setText(lang("Ignore", 18));
    cbReceiveFilesWithoutRequest->setText(lang("Options", 5));
    miCopy->setText(lang("Buttons", 28));
    nDel->setText(lang("Buttons", 20));
    // Has to follow the setText calls, because the widths are measured from the new texts.
    fitTexts();
}

// Starts from the design widths each time and only grows them, so changing from a language with
// long texts to one with short texts brings the design size back. Heights and vertical positions
// stay as the constructor set them.
void TfIgnore::fitTexts()
{
    // The design: the rule list, then a column of three groups 230 wide (colour boxes with their
    // swatches, sound boxes with their two buttons, the other boxes), then the actions group 228
    // wide; every box starts 8 in from its group's left edge.
    int colours = 180, sounds = 150, others = 214, actions = 212;
    for (QCheckBox* b : cbColor) colours = qMax(colours, textroom::TextWidth(b));
    for (QCheckBox* b : cbSound) sounds = qMax(sounds, textroom::TextWidth(b));
    for (QCheckBox* b : {cbShowOffline, cbReceiveFilesWithoutRequest}) others = qMax(others, textroom::TextWidth(b));
    for (QCheckBox* b : cbAction) actions = qMax(actions, textroom::TextWidth(b));
    // Each sum is left margin, box, gaps, extra controls and right margin. At the design widths
    // all three come to 230, for example 8 + 150 + 6 + 26 + 6 + 26 + 8 for the sounds. If a sound
    // text needs 170, middle becomes 250, provided nothing else needs more: the sound boxes get
    // 170, the open buttons move to 184 and the play buttons to 216.
    const int middle = std::max({230, 8 + colours + 6 + 28 + 8, 8 + sounds + 6 + 26 + 6 + 26 + 8, 8 + others + 8,
                                 gbColor->minimumSizeHint().width(), gbSounds->minimumSizeHint().width(),
                                 gbOther->minimumSizeHint().width()});
    const int right = std::max({228, 8 + actions + 8, gbActions->minimumSizeHint().width()});
    for (int i = 0; i < 3; ++i) {
        cbColor[i]->resize(middle - 8 - 6 - 28 - 8, cbColor[i]->height());
        shColor[i]->move(middle - 8 - 28, shColor[i]->y());
    }
    for (int i = 0; i < 6; ++i) {
        cbSound[i]->resize(middle - 8 - 6 - 26 - 6 - 26 - 8, cbSound[i]->height());
        btOpenSound[i]->move(middle - 8 - 26 - 6 - 26, btOpenSound[i]->y());
        btPlaySound[i]->move(middle - 8 - 26, btPlaySound[i]->y());
    }
    for (QCheckBox* b : {cbShowOffline, cbReceiveFilesWithoutRequest}) b->resize(middle - 16, b->height());
    for (QCheckBox* b : cbAction) b->resize(right - 16, b->height());
    for (QGroupBox* g : {gbColor, gbSounds, gbOther}) g->resize(middle, g->height());
    // The actions group follows the middle column at a gap of 8, and the window ends 8 after it.
    // By design that is 246 + 230 + 8 = 484 and 484 + 228 + 8 = 720; with middle at 250 it is 504
    // and 740.
    gbActions->setGeometry(gbColor->x() + middle + 8, gbActions->y(), right, gbActions->height());
    setFixedWidth(gbActions->x() + right + 8);
    // Uses width() after setFixedWidth, so the button keeps its margin of 8 to the new right edge.
    const int close = qMax(75, textroom::TextWidth(btClose));
    btClose->setGeometry(width() - 8 - close, btClose->y(), close, btClose->height());
}

// Gives the visible text only; items are looked up by type and value, never by this text.
// Addresses and ranges look alike here, and an unknown type gives an empty text.
QString TfIgnore::rowText(int type, const QString& value) const
{
    switch (type) {
    case 0: return value;
    case 3: return LangString(QStringLiteral("General"), 6) + QStringLiteral(" \"") + value + QLatin1Char('"');
    case 1:
    case 2: return QStringLiteral("IP \"") + value + QLatin1Char('"');
    default: return QString();
    }
}

// Finds the row that shows an item, or -1. The range check on the stored index keeps a row left
// over from a longer list from reading past the end.
int TfIgnore::rowOf(int type, const QString& value) const
{
    for (int row = 0; row < int(RowItemIndex.size()); ++row) {
        const int i = RowItemIndex[size_t(row)];
        if (i >= 0 && i < IgnoreList.Count() && IgnoreList.Item(i).IdentifyType == type &&
            IgnoreList.Item(i).IdentifyValue == value)
            return row;
    }
    return -1;
}

// Rebuilds the rows and leaves nothing selected. It does not store the edited item, and
// EnableControls(false) unticks the boxes, so a caller that wants the edits kept must call
// SaveCurrentItem first, as showEvent does.
void TfIgnore::FillList()
{
    EnableControls(false);
    // With the value empty, SaveCurrentItem does nothing, so the boxes just cleared cannot
    // overwrite the item that was being edited.
    CurrentItemValue.clear();
    CurrentItemType = 0;
    filling = true;
    lIgnore->clear();
    RowItemIndex.clear();
    // Four blocks: logins, groups, addresses, ranges; each sorted by its row text.
    for (int type : {0, 3, 1, 2}) {
        std::vector<std::pair<QString, int>> rows;
        for (int i = 0; i < IgnoreList.Count(); ++i)
            if (IgnoreList.Item(i).IdentifyType == type)
                rows.emplace_back(rowText(type, IgnoreList.Item(i).IdentifyValue), i);
        // Compares without regard to case by the user's locale. Rows that compare equal keep their
        // order in IgnoreList because the sort is stable.
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            return QString::localeAwareCompare(a.first.toLower(), b.first.toLower()) < 0;
        });
        for (const auto& r : rows) {
            lIgnore->addItem(r.first);
            RowItemIndex.push_back(r.second);
        }
    }
    lIgnore->clearSelection();
    lIgnore->setCurrentRow(-1);
    filling = false;
}

void TfIgnore::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Restored from the task bar it is the same showing. Shown again under a new owner, the item
    // being edited is kept before the list starts afresh, and what was changed since the dialog
    // opened still reaches the user lists when it closes (the marks are cleared there).
    if (event->spontaneous())
        return;
    SaveCurrentItem();
    FillList();
}

// A row can stay current after its selection is cleared, so both are checked. With no selection an
// empty value goes to ShowItem, which stores the old item and switches the controls off.
void TfIgnore::lIgnoreClick()
{
    const int row = lIgnore->currentRow();
    const bool selected = row >= 0 && !lIgnore->selectedItems().isEmpty() && row < int(RowItemIndex.size());
    if (!selected) {
        ShowItem(0, QString());
        return;
    }
    const hvIgnoreList::sIgnoreList& item = IgnoreList.Item(RowItemIndex[size_t(row)]);
    ShowItem(item.IdentifyType, item.IdentifyValue);
}

// Takes the colour into colours, which SaveCurrentItem reads, and redraws the swatch by the state
// of its box. The box must therefore be set before this call, as ShowItem does.
void TfIgnore::setSwatch(int which, qint32 colour)
{
    colours[which] = colour;
    const bool on = cbColor[which]->isChecked();
    // Off: a cross-hatched face with a silver outline; on: solid with a grey outline.
    const QString face = toQColor(colour).name();
    shColor[which]->setStyleSheet(
        on ? QStringLiteral("background-color: %1; border: 1px solid gray;").arg(face)
           : QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:0.1, y2:0.1, stop:0 %1, stop:0.5 %1, "
                            "stop:0.51 white, stop:1 white); border: 1px solid silver;")
                 .arg(face));
    shColor[which]->setProperty("hatched", !on);
}

qint32 TfIgnore::swatchColour(int which) const { return colours[which]; }

// Redraws the swatch with its colour unchanged, as only the box may have changed. Index 0 is the
// channel colour and does not affect the user lists, so only 1 and 2 set the mark that makes done
// repaint them.
void TfIgnore::ColourBoxClick(int which)
{
    setSwatch(which, colours[which]);
    if (!loading && which > 0)
        ColoursChanged = true;
}

// Returns a path without extension, to which callers add .wav or .mp3. It is built from the
// current item, so CurrentItemType and CurrentItemValue must be set before any sound slot is
// looked at.
QString TfIgnore::SlotBaseName(int slot) const
{
    return soundsFolder(links_) + hvIgnoreList::SoundFileName(CurrentItemType, CurrentItemValue, slot);
}

// Also false for a slot outside 1 to 6, an unticked box or no selection, even when a file is on
// disk.
bool TfIgnore::SoundFileExists(int slot) const
{
    if (slot < 1 || slot > 6 || !cbSound[slot - 1]->isChecked() || lIgnore->selectedItems().isEmpty())
        return false;
    const QString base = SlotBaseName(slot);
    return QFile::exists(base + QStringLiteral(".mp3")) || QFile::exists(base + QStringLiteral(".wav"));
}

// Brings the two buttons of a slot in line with its box: choosing a file needs the box ticked,
// playing also needs a selected row and an existing file.
void TfIgnore::SoundBoxClick(int slot)
{
    const int i = slot - 1;
    const bool on = cbSound[i]->isChecked() && cbSound[i]->isEnabled();
    btOpenSound[i]->setEnabled(on);
    btPlaySound[i]->setEnabled(on && !lIgnore->selectedItems().isEmpty() && SoundFileExists(slot));
}

namespace {
// Always-shown users appear only in a list by channel that shows the other users.
bool AnyListShowsAlwaysShownUsers()
{
    for (const hvUsersList* list : {&UsersListMain, &UsersListStat})
        if (list->Options.GroupsCustom == 0 && list->Options.OtherUsersVisible == 1)
            return true;
    return false;
}
}  // namespace

// Switching off also unticks the boxes, so the edited item must be stored or forgotten beforehand.
// Switching on leaves the ticks alone for ShowItem to set.
void TfIgnore::EnableControls(bool on)
{
    btDelete->setEnabled(on);
    QList<QCheckBox*> boxes{cbReceiveFilesWithoutRequest, cbShowOffline};
    for (QCheckBox* b : cbColor)
        boxes << b;
    for (QCheckBox* b : cbSound)
        boxes << b;
    for (QCheckBox* b : cbAction)
        boxes << b;
    for (QCheckBox* b : boxes) {
        if (!on)
            b->setChecked(false);
        b->setEnabled(on);
    }
    if (on)
        cbShowOffline->setEnabled(AnyListShowsAlwaysShownUsers());
    // The click handlers are called only to refresh swatches and buttons. Setting loading keeps
    // that from marking the colours as changed, and the old value is put back for a caller that
    // was already loading.
    const bool wasLoading = loading;
    loading = true;
    for (int i = 0; i < 3; ++i)
        ColourBoxClick(i);
    for (int s = 1; s <= 6; ++s)
        SoundBoxClick(s);
    loading = wasLoading;
}

// Stores the item being edited, then loads another into the controls. An empty value, an unknown
// item or one without a row leaves the dialog with no current item and the controls off.
void TfIgnore::ShowItem(int type, const QString& value)
{
    // Must come first, while the controls and the current item fields still describe the same
    // item.
    SaveCurrentItem();
    const int index = value.isEmpty() ? -1 : IgnoreList.FindItem(type, value);
    const int row = index < 0 ? -1 : rowOf(type, value);
    if (index < 0 || row < 0) {
        EnableControls(false);
        CurrentItemValue.clear();
        CurrentItemType = 0;
        return;
    }
    EnableControls(true);
    filling = true;
    lIgnore->setCurrentRow(row);
    lIgnore->item(row)->setSelected(true);
    filling = false;
    loading = true;
    // The sound buttons look at the item being edited.
    CurrentItemType = type;
    CurrentItemValue = value;
    const auto& item = IgnoreList.Item(index);
    for (int i = 0; i < 3; ++i) {
        cbColor[i]->setChecked(item.isSpecColor[i]);
        setSwatch(i, item.Color[i]);
    }
    for (int i = 0; i < 6; ++i)
        cbSound[i]->setChecked(item.Sound[i]);
    // An IgnoreValue of 33 has bits 0 and 5 set, which ticks boxes 0 and 4.
    for (int i = 0; i < 12; ++i)
        cbAction[i]->setChecked(item.IgnoreValue & (1 << kActionBits[i]));
    cbShowOffline->setChecked(item.Offline);
    cbReceiveFilesWithoutRequest->setChecked(item.ReceiveFilesWithoutRequest);
    for (int i = 0; i < 3; ++i)
        ColourBoxClick(i);
    for (int s = 1; s <= 6; ++s)
        SoundBoxClick(s);
    // Addresses and ranges cannot be set to always shown. This comes after EnableControls(true),
    // which may have enabled the box.
    if (type == 1 || type == 2)
        cbShowOffline->setEnabled(false);
    loading = false;
}

// Writes the whole item anew from the controls. An item no longer in the list is skipped, so a
// deleted one is not brought back. Colours are stored even when their boxes are off, so they
// reappear when the item is shown again.
void TfIgnore::SaveCurrentItem()
{
    if (CurrentItemValue.isEmpty() || IgnoreList.FindItem(CurrentItemType, CurrentItemValue) < 0)
        return;
    hvIgnoreList::sIgnoreList item;
    item.IdentifyType = quint8(CurrentItemType);
    item.IdentifyValue = CurrentItemValue;
    for (int i = 0; i < 3; ++i) {
        item.isSpecColor[i] = cbColor[i]->isChecked();
        item.Color[i] = colours[i];
    }
    for (int i = 0; i < 6; ++i)
        item.Sound[i] = cbSound[i]->isChecked();
    // The reverse of the loop in ShowItem: boxes 0 and 4 ticked give 1 | 32 = 33. The highest bit
    // used is 12, which fits in 16 bits.
    quint16 value = 0;
    for (int i = 0; i < 12; ++i)
        if (cbAction[i]->isChecked())
            value |= quint16(1 << kActionBits[i]);
    item.IgnoreValue = value;
    item.Offline = cbShowOffline->isChecked();
    item.ReceiveFilesWithoutRequest = cbReceiveFilesWithoutRequest->isChecked();
    IgnoreList.SetItem(item);
}

void TfIgnore::OpenItem(int type, const QString& value)
{
    if (value.isEmpty())
        return;
    if (IgnoreList.FindItem(type, value) < 0) {
        // Remembers the new item as provisional, so that done can remove it again if nothing gets
        // ticked.
        ProvisionalItemType = type;
        ProvisionalItemValue = value;
        hvIgnoreList::sIgnoreList item;
        item.IdentifyType = quint8(type);
        item.IdentifyValue = value;
        // Random starting colours with their boxes off. They do not count as a setting when done
        // decides whether the item is worth keeping.
        for (int i = 0; i < 3; ++i)
            item.Color[i] = qint32(QRandomGenerator::global()->bounded(16777215));
        IgnoreList.SetItem(item);
        const int index = IgnoreList.FindItem(type, value);
        if (index < 0)
            return;   // the list is full
        // ShowItem needs a row for the item. It goes to the end for now, and the next FillList
        // sorts it into its block.
        if (rowOf(type, value) < 0) {
            filling = true;
            lIgnore->addItem(rowText(type, value));
            RowItemIndex.push_back(index);
            filling = false;
        }
    } else {
        ProvisionalItemValue.clear();
    }
    ShowItem(type, value);
}

void TfIgnore::btAddClick()
{
    if (!fAddUserObject.Get())
        return;
    quint8 kind = 0;
    QString value;
    if (!fAddUserObject->Execute(kind, value, this, true))
        return;
    OpenItem(kind, value);
    // An item the user added by hand stays even with nothing ticked, unlike one created by calling
    // OpenItem directly.
    ProvisionalItemValue.clear();
}

void TfIgnore::btDeleteClick()
{
    if (lIgnore->selectedItems().isEmpty())
        return;
    const int index = IgnoreList.FindItem(CurrentItemType, CurrentItemValue);
    if (index >= 0) {
        // The files go while the current item is still set, because their names are built from it.
        // Both extensions are tried, as either may be present.
        for (int slot = 1; slot <= 6; ++slot) {
            const QString base = SlotBaseName(slot);
            QFile::remove(base + QStringLiteral(".mp3"));
            QFile::remove(base + QStringLiteral(".wav"));
        }
        IgnoreList.DeleteItem(index);
    }
    // Forgotten without being stored again.
    CurrentItemValue.clear();
    // Deleting shifts the indexes of later items, so RowItemIndex has to be rebuilt as well as the
    // rows.
    FillList();
}

bool TfIgnore::InstallSoundFile(const QString& path, const QString& baseName)
{
    // An empty path stops playback, as in PlaySlotSound, so the slot's old file is not being
    // played while it is replaced.
    if (links_)
        PlayClientSoundFile(QString());
    QDir().mkpath(soundsFolder(links_));
    // Both extensions are removed so that a slot holds one file. A leftover .wav would otherwise
    // be played in place of a newly chosen .mp3.
    QFile::remove(baseName + QStringLiteral(".mp3"));
    QFile::remove(baseName + QStringLiteral(".wav"));
    const QString target = baseName + QLatin1Char('.') + GetNormalisedExtension(QFileInfo(path).fileName());
    // Copied by hand so that a failure reports the system's own error code.
    int code = 0;
    QFile source(path);
    // A successful call need not reset errno, so it is cleared before each step whose code may be
    // reported. If the step fails without setting it, ENOENT or EIO stands in, so a failure never
    // ends up as code 0.
    errno = 0;
    if (!source.open(QIODevice::ReadOnly)) {
        code = errno != 0 ? errno : ENOENT;
    } else {
        const QByteArray bytes = source.readAll();
        hvReplaceFileOptions options;
        options.writeAtOnce = true;
        // readAll has no error result of its own, so source.error() is what tells a failed read
        // from an empty file.
        if (source.error() != QFileDevice::NoError)
            code = errno != 0 ? errno : EIO;
        else if (errno = 0; !hvReplaceFile(target, bytes, options))
            code = errno != 0 ? errno : EIO;
    }
    if (code != 0) {
        if (links_)
            FormFactsOf(*links_).ReportModuleError(ErrorModule::SoundInstall, code);
        return false;
    }
    return true;
}

// A .wav is preferred when both files exist and starts again at each press. PlayingSound records
// which file was started last, so that a press on another slot's MP3 starts that one instead of
// stopping.
void TfIgnore::PlaySlotSound(int slot)
{
    if (lIgnore->selectedItems().isEmpty() || !links_)
        return;
    const QString base = SlotBaseName(slot);
    if (QFile::exists(base + QStringLiteral(".wav"))) {
        PlayingSound = base + QStringLiteral(".wav");
        PlayClientSoundFile(PlayingSound);
    } else if (QFile::exists(base + QStringLiteral(".mp3"))) {
        const QString mp3 = base + QStringLiteral(".mp3");
        // A second press on a playing MP3 stops it.
        if (ClientMp3Playing() && PlayingSound == mp3) {
            PlayClientSoundFile(QString());
            PlayingSound.clear();
        } else {
            PlayingSound = mp3;
            PlayClientSoundFile(mp3);
        }
    }
}

void TfIgnore::SwatchPressed(int which, Qt::MouseButton button)
{
    if (!cbColor[which]->isChecked() || button == Qt::MiddleButton) {
        setSwatch(which, qint32(QRandomGenerator::global()->bounded(16777216)));
    } else {
        const QColor chosen = QColorDialog::getColor(toQColor(colours[which]), this);
        // A cancelled dialog returns an invalid colour, and the swatch stays as it was.
        if (!chosen.isValid())
            return;
        setSwatch(which, fromQColor(chosen));
    }
    if (!loading && which > 0)
        ColoursChanged = true;
}

void TfIgnore::miCopyClick()
{
    const QList<QListWidgetItem*> s = lIgnore->selectedItems();
    if (!s.isEmpty())
        QApplication::clipboard()->setText(s.first()->text());
}

// Clean-up on closing, in a fixed order: the boxes are stored first, because the check for an
// empty provisional item reads the stored item, not the controls.
void TfIgnore::done(int result)
{
    PlayingSound.clear();
    SaveCurrentItem();
    if (!ProvisionalItemValue.isEmpty() && IgnoreList.Count() > 0) {
        const int last = IgnoreList.Count() - 1;
        const auto& item = IgnoreList.Item(last);
        bool anything = item.IgnoreValue != 0 || item.Offline || item.ReceiveFilesWithoutRequest;
        for (bool b : item.Sound)
            anything = anything || b;
        for (bool b : item.isSpecColor)
            anything = anything || b;
        // Only the last list entry is examined, and it is deleted just when it is the provisional
        // item and has no action, sound, colour box or other option ticked. Ticking a single sound
        // box is enough to keep it.
        if (item.IdentifyType == ProvisionalItemType && item.IdentifyValue == ProvisionalItemValue && !anything)
            IgnoreList.DeleteItem(last);
    }
    ProvisionalItemValue.clear();
    // Without this the SaveCurrentItem in the next showEvent would store the old item again from
    // the controls.
    CurrentItemValue.clear();
    // The marks count from the dialog's opening: the next one starts without them.
    const bool alwaysShowChanged = AlwaysShowChanged, coloursChanged = ColoursChanged;
    AlwaysShowChanged = false;
    ColoursChanged = false;
    // Always-shown users change the lists' rows; colours only how the rows look.
    if (links_ && alwaysShowChanged) {
        IgnoreList.RebuildOfflineList(true);
        RebuildUserLists();
    } else if (links_ && coloursChanged) {
        RepaintUserLists();
    }
    QDialog::done(result);
}

void TfIgnore::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Goes through the button so that Escape and Close take the same path.
        btClose->click();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        miCopyClick();
        return;
    }
    // Del in the list deletes the item, as its menu's item does.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && focusWidget() == lIgnore) {
        nDel->trigger();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Handles presses on the swatches, which are plain frames without a click signal, and on the
// list's viewport. Returning true keeps the press from the widget; everything else goes on to
// QDialog.
bool TfIgnore::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        for (int i = 0; i < 3; ++i)
            if (watched == shColor[i]) {
                // The colour boxes are disabled while no item is loaded, so a swatch then ignores
                // the press.
                if (shColor[i]->isEnabled() && cbColor[i]->isEnabled())
                    SwatchPressed(i, mouse->button());
                return true;
            }
        if (watched == lIgnore->viewport()) {
            QListWidgetItem* item = lIgnore->itemAt(mouse->position().toPoint());
            // A press below the last row clears the selection, which stores the edited item and
            // switches the controls off.
            if (!item) {
                lIgnore->clearSelection();
                lIgnore->setCurrentRow(-1);
                lIgnoreClick();
                return true;
            }
            if (mouse->button() == Qt::RightButton) {
                // The row under the pointer is selected before the menu opens, because Copy and
                // Delete act on the selected row.
                if (!item->isSelected())
                    lIgnore->setCurrentItem(item);
                pmIgnore->popup(mouse->globalPosition().toPoint());
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

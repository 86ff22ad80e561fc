/*
 * Edits the entries of Channels.IndividualSettings one channel at a time. The group box's caption
 * is the editing state: it names the channel whose modes the drop-downs hold, and an empty caption
 * means none. Changing a drop-down stores nothing by itself; StoreShownChannel writes the modes
 * back before ShowChannel loads another channel, before a new showing refills the list, and in
 * done. Code that empties or reloads the drop-downs therefore has to store first, or clear the
 * caption if the modes are to be dropped.
 */
#include "client/chat/TfChannelSettings.h"
#include "client/foundation/dialogs/TextRoom.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

#include "client/model/hvChannels.h"
#include "client/foundation/dialogs/TfInputBox.h"
#include "client/language/LangString.h"

FORM_GLOBAL(TfChannelSettings, fChannelSettings);

namespace {

// The name of an item created only because the dialog was opened for that channel; it is
// removed again on close when no mode was changed.
QString ChannelSettingsTempName;
// While set, selection changes made by code are not taken as clicks.
bool ChannelSettingsListLock = false;

// A row of the sorted name list: names sort in the user's language without regard to case.
class ChannelNameItem : public QListWidgetItem {
public:
    explicit ChannelNameItem(const QString& name) : QListWidgetItem(name) {}
    bool operator<(const QListWidgetItem& other) const override
    {
        // Names that differ only in case are equal once lowered, so the plain comparison decides:
        // "Abc" comes before "abc". Without it their order would be left open.
        const int c = QString::localeAwareCompare(text().toLower(), other.text().toLower());
        return c != 0 ? c < 0 : text() < other.text();
    }
};

}  // namespace

TfChannelSettings::TfChannelSettings(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fChannelSettings"));
    setFixedSize(631, 255);
    lbChannelSettingsList = new QListWidget(this);
    lbChannelSettingsList->setObjectName(QStringLiteral("lbChannelSettingsList"));
    lbChannelSettingsList->setGeometry(8, 8, 200, 206);
    // Mouse presses on an item view arrive at its viewport and key presses at the list itself, so
    // eventFilter has to be installed on both.
    lbChannelSettingsList->viewport()->installEventFilter(this);
    lbChannelSettingsList->installEventFilter(this);
    btAdd = new QPushButton(this);
    btAdd->setGeometry(8, 222, 97, 25);
    btDelete = new QPushButton(this);
    btDelete->setGeometry(111, 222, 97, 25);
    gbChannel = new QGroupBox(this);
    gbChannel->setGeometry(216, 8, 407, 206);
    cbNewMessagesIndicationMode = new QComboBox(gbChannel);
    cbTrayPopupMessagesMode = new QComboBox(gbChannel);
    cbSoundsMode = new QComboBox(gbChannel);
    cbHistoryMode = new QComboBox(gbChannel);
    cbEnterLeaveMessagesMode = new QComboBox(gbChannel);
    cbChangeStateMessagesMode = new QComboBox(gbChannel);
    cbVideoClipsMode = new QComboBox(gbChannel);
    // The position in this array is the mode number used when loading, storing and labelling.
    // Reordering it would attach stored values to the wrong setting.
    QComboBox* lists[kModes] = {cbNewMessagesIndicationMode, cbTrayPopupMessagesMode, cbSoundsMode, cbHistoryMode,
                                cbEnterLeaveMessagesMode, cbChangeStateMessagesMode, cbVideoClipsMode};
    for (int i = 0; i < kModes; ++i) {
        Modes[i] = lists[i];
        lbModes[i] = new QLabel(gbChannel);
        lbModes[i]->setTextFormat(Qt::PlainText);
        lbModes[i]->setGeometry(8, 20 + i * 26, 240, 21);
        Modes[i]->setGeometry(252, 20 + i * 26, 147, 21);
        // The three empty entries have to exist here, because ApplyLanguage only changes the text
        // of existing items.
        Modes[i]->addItems({QString(), QString(), QString()});
    }
    btClose = new QPushButton(this);
    btClose->setGeometry(548, 222, 75, 25);
    // With auto-default left on, Enter in the dialog would press one of these buttons.
    btClose->setAutoDefault(false);
    btAdd->setAutoDefault(false);
    btDelete->setAutoDefault(false);
    pmChannelSettingsList = new QMenu(this);
    miCopy = pmChannelSettingsList->addAction(QString());
    miCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    pmChannelSettingsList->addSeparator();
    miDelete = pmChannelSettingsList->addAction(QString());
    miDelete->setShortcut(QKeySequence(Qt::Key_Delete));

    connect(lbChannelSettingsList, &QListWidget::itemSelectionChanged, this, [this] {
        if (!ChannelSettingsListLock)
            lbChannelSettingsListClick();
    });
    connect(btAdd, &QPushButton::clicked, this, [this] { btAddClick(); });
    connect(btDelete, &QPushButton::clicked, this, [this] { btDeleteClick(); });
    connect(btClose, &QPushButton::clicked, this, [this] { close(); });
    connect(miCopy, &QAction::triggered, this, [this] { miCopyClick(); });
    connect(miDelete, &QAction::triggered, this, [this] { btDelete->click(); });
    btAdd->setObjectName(QStringLiteral("btAdd"));
    btDelete->setObjectName(QStringLiteral("btDelete"));
    btClose->setObjectName(QStringLiteral("btClose"));
    miCopy->setObjectName(QStringLiteral("miCopy"));
    miDelete->setObjectName(QStringLiteral("miDelete"));
    cbNewMessagesIndicationMode->setObjectName(QStringLiteral("cbNewMessagesIndicationMode"));
    cbTrayPopupMessagesMode->setObjectName(QStringLiteral("cbTrayPopupMessagesMode"));
    cbSoundsMode->setObjectName(QStringLiteral("cbSoundsMode"));
    cbHistoryMode->setObjectName(QStringLiteral("cbHistoryMode"));
    cbEnterLeaveMessagesMode->setObjectName(QStringLiteral("cbEnterLeaveMessagesMode"));
    cbChangeStateMessagesMode->setObjectName(QStringLiteral("cbChangeStateMessagesMode"));
    cbVideoClipsMode->setObjectName(QStringLiteral("cbVideoClipsMode"));
    lbModes[0]->setObjectName(QStringLiteral("lbNewMessagesIndicationMode"));
    lbModes[1]->setObjectName(QStringLiteral("lbTrayPopupMessagesMode"));
    lbModes[2]->setObjectName(QStringLiteral("lbSoundsMode"));
    lbModes[3]->setObjectName(QStringLiteral("lbHistoryMode"));
    lbModes[4]->setObjectName(QStringLiteral("lbEnterLeaveMessagesMode"));
    lbModes[5]->setObjectName(QStringLiteral("lbChangeStateMessagesMode"));
    lbModes[6]->setObjectName(QStringLiteral("lbVideoClipsMode"));
    // All controls have to exist by now, since this also measures and places them through
    // fitTexts.
    ApplyLanguage();
    EnableModes(false);
}

TfChannelSettings::~TfChannelSettings()
{
    if (fChannelSettings == this)
        fChannelSettings = nullptr;
}

void TfChannelSettings::ApplyLanguage()
{
    setWindowTitle(LangString(QStringLiteral("ConfigureChannel"), 0));
    // The first six captions are entries 2 to 7 of this section; the seventh comes from another
    // section.
    for (int i = 0; i < 6; ++i)
        lbModes[i]->setText(LangString(QStringLiteral("ConfigureChannel"), 2 + i));
    lbModes[6]->setText(LangString(QStringLiteral("Options"), 109));
    for (QComboBox* c : Modes) {
        // The chosen index is put back after the texts change, so a language switch does not alter
        // the modes being edited.
        const int kept = c->currentIndex();
        for (int i = 0; i < 3; ++i)
            c->setItemText(i, LangString(QStringLiteral("General"), 54 + i));
        c->setCurrentIndex(kept);
    }
    btAdd->setText(LangString(QStringLiteral("Buttons"), 40));
    btDelete->setText(LangString(QStringLiteral("Buttons"), 19));
    miDelete->setText(LangString(QStringLiteral("Buttons"), 19));
    btClose->setText(LangString(QStringLiteral("Buttons"), 5));
    miCopy->setText(LangString(QStringLiteral("Buttons"), 28));
    fitTexts();
}

void TfChannelSettings::fitTexts()
{
    // The design: captions 240 wide, drop-downs 147 wide beside them, in a group that ends 8 in
    // from the window's right edge, with Close under the group's right end.
    int captions = 240, lists = 147;
    // The widest text sets the width for all rows, which keeps the two columns aligned. Starting
    // from the design widths instead of the current ones lets the dialog shrink again when a
    // language with shorter texts is loaded.
    for (int i = 0; i < kModes; ++i) {
        captions = qMax(captions, textroom::TextWidth(lbModes[i]));
        lists = qMax(lists, textroom::ComboWidth(Modes[i]));
    }
    for (int i = 0; i < kModes; ++i) {
        lbModes[i]->setGeometry(8, lbModes[i]->y(), captions, lbModes[i]->height());
        Modes[i]->setGeometry(8 + captions + 4, Modes[i]->y(), lists, Modes[i]->height());
    }
    // With the design widths this gives 8 + 240 + 4 + 147 + 8 = 407, and the window becomes 216 +
    // 407 + 8 = 631 wide. A wide Close button can also stretch the group, so that the button stays
    // beneath it.
    const int group = qMax(8 + captions + 4 + lists + 8, textroom::TextWidth(btClose) + 8);
    gbChannel->resize(group, gbChannel->height());
    setFixedWidth(gbChannel->x() + group + 8);
    const int close = qMax(75, textroom::TextWidth(btClose));
    // The left edge is counted back from the window's new width, so setFixedWidth has to come
    // first: 631 - 8 - 75 = 548.
    btClose->setGeometry(width() - 8 - close, btClose->y(), close, btClose->height());
    for (QPushButton* b : {btAdd, btDelete})
        b->resize(qMax(97, textroom::TextWidth(b)), b->height());
    // Delete follows the end of Add, which may just have grown: 8 + 97 + 6 = 111 in the design.
    btDelete->move(btAdd->x() + btAdd->width() + 6, btDelete->y());
}

QString TfChannelSettings::ShownChannel() const { return gbChannel->title(); }

void TfChannelSettings::EnableModes(bool enable)
{
    for (QComboBox* c : Modes) {
        // Disabling also throws away the modes on display. A caller that still needs them has to
        // store them beforehand, as ShowChannel does.
        if (!enable)
            c->setCurrentIndex(0);
        c->setEnabled(enable);
    }
}

// Rebuilds the rows from the settings and leaves no channel selected or edited. It stores nothing
// itself, so its callers deal with the shown channel first.
void TfChannelSettings::FillList()
{
    EnableModes(false);
    gbChannel->setTitle(QString());
    // Clearing and resetting the list can change the selection, and without the lock each change
    // would run the click handler on a half-built list.
    ChannelSettingsListLock = true;
    lbChannelSettingsList->clear();
    // Sorting is off while rows are added, so the list is ordered once at the end and not at every
    // insertion.
    lbChannelSettingsList->setSortingEnabled(false);
    for (const sIndividualSettings& item : Channels.IndividualSettings)
        lbChannelSettingsList->addItem(new ChannelNameItem(item.Channel));
    lbChannelSettingsList->setSortingEnabled(true);
    lbChannelSettingsList->sortItems();
    lbChannelSettingsList->clearSelection();
    lbChannelSettingsList->setCurrentRow(-1);
    ChannelSettingsListLock = false;
}

void TfChannelSettings::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Restored from the task bar it is the same showing. Shown again under a new owner, what was
    // being edited is kept before the list starts afresh.
    if (event->spontaneous())
        return;
    StoreShownChannel();
    FillList();
}

void TfChannelSettings::lbChannelSettingsListClick()
{
    const QList<QListWidgetItem*> selected = lbChannelSettingsList->selectedItems();
    // No selection gives an empty name, for which ShowChannel stores the old channel and empties
    // the editor.
    ShowChannel(selected.isEmpty() ? QString() : selected.first()->text());
}

// Marks the row of the given name without reporting a click. ShowChannel calls this, and an
// unlocked selection change would lead straight back into ShowChannel. A row that is already
// selected is left alone.
void TfChannelSettings::selectNameLocked(const QString& name)
{
    ChannelSettingsListLock = true;
    const QList<QListWidgetItem*> found = lbChannelSettingsList->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!found.isEmpty() && !found.first()->isSelected()) {
        lbChannelSettingsList->clearSelection();
        lbChannelSettingsList->setCurrentItem(found.first());
        found.first()->setSelected(true);
    }
    ChannelSettingsListLock = false;
}

void TfChannelSettings::ShowChannel(const QString& name)
{
    // This has to be first, while the caption and the drop-downs still belong to the previous
    // channel.
    StoreShownChannel();
    const bool listed = !name.isEmpty() &&
        !lbChannelSettingsList->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty();
    // The name needs both a row with exactly this spelling and a settings entry. The lookup
    // follows the store because both work on the same settings.
    const int item = listed ? Channels.FindIndividualSettings(name) : -1;
    if (item < 0) {
        EnableModes(false);
        gbChannel->setTitle(QString());
        return;
    }
    EnableModes(true);
    selectNameLocked(name);
    const sIndividualSettings& s = Channels.IndividualSettings[size_t(item)];
    // A stored value outside 0 to 2 is shown as the nearest entry, so 7 appears as 2, and the next
    // store writes that 2 back.
    for (int m = 0; m < kModes; ++m)
        Modes[m]->setCurrentIndex(qBound(0, int(s.Mode(m)), 2));
    // The caption is set once the drop-downs are loaded, which makes this channel the one the next
    // store writes to.
    gbChannel->setTitle(s.Channel);
}

void TfChannelSettings::StoreShownChannel()
{
    const QString name = gbChannel->title();
    // Without this check, storing a channel whose entry is gone would write to a name that was
    // deleted.
    if (name.isEmpty() || Channels.FindIndividualSettings(name) < 0)
        return;
    quint8 modes[kModes];
    for (int m = 0; m < kModes; ++m)
        modes[m] = quint8(qMax(0, Modes[m]->currentIndex()));
    Channels.SetIndividualSettings(name, modes);
}

void TfChannelSettings::btAddClick()
{
    if (!fInputBox.Get())
        return;
    QString text;
    if (!fInputBox->Execute(LangString(QStringLiteral("ConfigureChannel"), 1), text, this, QString(), false))
        return;
    OpenChannel(text);
    // Added on purpose: it stays even with every mode at program default.
    ChannelSettingsTempName.clear();
}

// Shows the channel's modes, first creating an entry with all modes at 0 if it has none. Such an
// entry is marked as temporary, and done takes it out again if it is still all zero. btAddClick
// clears the mark afterwards, so its clearing has to stay behind this call.
void TfChannelSettings::OpenChannel(const QString& name)
{
    if (Channels.FindIndividualSettings(name) < 0) {
        ChannelSettingsTempName = name;
        const quint8 zero[kModes] = {0, 0, 0, 0, 0, 0, 0};
        Channels.SetIndividualSettings(name, zero);
        // The entry is looked up again, and a row is added only if it is really there. Otherwise
        // the list and the editor stay as they were.
        if (Channels.FindIndividualSettings(name) >= 0) {
            if (lbChannelSettingsList->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty()) {
                ChannelSettingsListLock = true;
                lbChannelSettingsList->addItem(new ChannelNameItem(name));
                lbChannelSettingsList->sortItems();
                ChannelSettingsListLock = false;
            }
            ShowChannel(name);
        }
        return;
    }
    // An entry that was there before must not be removed on close, even when all its modes are 0.
    ChannelSettingsTempName.clear();
    ShowChannel(name);
}

void TfChannelSettings::btDeleteClick()
{
    const QList<QListWidgetItem*> selected = lbChannelSettingsList->selectedItems();
    if (selected.isEmpty())
        return;
    // The name is copied out because FillList deletes the row items.
    const QString name = selected.first()->text();
    // The editor is emptied first, so the deleted item is not stored again.
    gbChannel->setTitle(QString());
    Channels.DeleteIndividualSettings(Channels.FindIndividualSettings(name));
    FillList();
}

void TfChannelSettings::miCopyClick()
{
    const QList<QListWidgetItem*> selected = lbChannelSettingsList->selectedItems();
    if (!selected.isEmpty())
        QApplication::clipboard()->setText(selected.first()->text());
}

// Close and Escape both end here through QDialog's own closing, so this is where the last edits
// are stored. There is no way to leave the dialog that discards them.
void TfChannelSettings::done(int result)
{
    StoreShownChannel();
    // The store above has to come first, so that this test sees the modes just chosen. A temporary
    // entry with all seven at 0 is dropped, while a single mode at 1 keeps it. Only the last entry
    // is examined, so the name is compared as well before anything is deleted.
    if (!ChannelSettingsTempName.isEmpty() && !Channels.IndividualSettings.empty()) {
        const sIndividualSettings& last = Channels.IndividualSettings.back();
        bool allDefault = true;
        for (int m = 0; m < kModes; ++m)
            allDefault = allDefault && last.Mode(m) == 0;
        if (last.Channel == ChannelSettingsTempName && allDefault)
            Channels.DeleteIndividualSettings(int(Channels.IndividualSettings.size()) - 1);
    }
    // A name left here would make the next closing treat a kept channel as temporary.
    ChannelSettingsTempName.clear();
    QDialog::done(result);
}

void TfChannelSettings::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Going through the button gives Escape the same path as a click on Close.
        btClose->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Handles presses below the rows, the context menu and the list's Copy and Delete keys. Returning
// true keeps the event from the list; a left press on a row passes through and selects it the
// usual way.
bool TfChannelSettings::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lbChannelSettingsList->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        QListWidgetItem* item = lbChannelSettingsList->itemAt(mouse->position().toPoint());
        if (!item) {
            // A press below the rows stores the shown item and empties the editor.
            ChannelSettingsListLock = true;
            lbChannelSettingsList->clearSelection();
            ChannelSettingsListLock = false;
            // The handler is called directly because the selection change above is locked. It runs
            // exactly once this way, even if no row was selected.
            lbChannelSettingsListClick();
            return true;
        }
        if (mouse->button() == Qt::RightButton) {
            // The row under the pointer is selected before the menu opens, since Copy and Delete
            // act on the selected row. The lock hides the moment without a selection, which would
            // otherwise empty the editor in between.
            if (!item->isSelected()) {
                ChannelSettingsListLock = true;
                lbChannelSettingsList->clearSelection();
                lbChannelSettingsList->setCurrentItem(item);
                item->setSelected(true);
                ChannelSettingsListLock = false;
                lbChannelSettingsListClick();
            }
            pmChannelSettingsList->popup(mouse->globalPosition().toPoint());
            return true;
        }
    }
    if (watched == lbChannelSettingsList && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {
            miCopyClick();
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            // The key takes the same route as the button and the menu entry, so all three delete
            // alike.
            btDelete->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QDialog>
#include <QString>
#include <vector>

class hvLinks;

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;

// The per-user settings: every rule item of the ignore list, one edited at a time (colours,
// personal sounds, ignore actions, always shown, files without asking). The item edited is stored
// when another row is selected, the selection is cleared or the dialog closes. One instance, built
// the first time it is used and kept until exit.
class TfIgnore : public QDialog {
    Q_OBJECT
public:
    // Links: those of the main form the window works for, or nullptr when there is none.
    explicit TfIgnore(hvLinks* links, QWidget* parent = nullptr);
    ~TfIgnore() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();

    // Shows the rule item of a login (type 0) or contact group (type 3), creating it when missing.
    void OpenItem(int type, const QString& value);
    void FillList();
    void ShowItem(int type, const QString& value);
    void SaveCurrentItem();
    void EnableControls(bool on);
    // Copies a sound file into Config/Sounds under the item's slot name; false when it failed.
    bool InstallSoundFile(const QString& path, const QString& baseName);
    void PlaySlotSound(int slot);
    QString SlotBaseName(int slot) const;
    bool SoundFileExists(int slot) const;
    // A press on a colour swatch: a random colour when its box is off or with the middle button,
    // else the colour dialog.
    void SwatchPressed(int which, Qt::MouseButton button);

    void lIgnoreClick();
    void btAddClick();
    void btDeleteClick();
    void miCopyClick();
    void ColourBoxClick(int which);
    void SoundBoxClick(int slot);

    // The item each list row shows.
    std::vector<int> RowItemIndex;
    int CurrentItemType = 0;
    QString CurrentItemValue;
    int ProvisionalItemType = 0;
    QString ProvisionalItemValue;
    bool ColoursChanged = false;
    bool AlwaysShowChanged = false;
    QString PlayingSound;

    QListWidget* lIgnore;
    QPushButton* btAdd;
    QPushButton* btDelete;
    QPushButton* btClose;
    QGroupBox* gbColor;
    QCheckBox* cbColor[3];   // channels, user-list font, user-list background
    QFrame* shColor[3];
    QGroupBox* gbSounds;
    QCheckBox* cbSound[6];
    QToolButton* btOpenSound[6];
    QToolButton* btPlaySound[6];
    QGroupBox* gbActions;
    // The twelve action boxes in the dialog's order and the bits they set.
    QCheckBox* cbAction[12];
    static const int kActionBits[12];
    QGroupBox* gbOther;
    QCheckBox* cbShowOffline;
    QCheckBox* cbReceiveFilesWithoutRequest;
    QMenu* pmIgnore;
    QAction* miCopy;
    QAction* nDel;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The main form's links, or nullptr when the window works for none.
    hvLinks* const links_;
    // Widens the two columns of groups and the window where a text needs more room than the
    // design gives.
    void fitTexts();
    QString rowText(int type, const QString& value) const;
    int rowOf(int type, const QString& value) const;
    void setSwatch(int which, qint32 colour);
    qint32 swatchColour(int which) const;
    bool filling = false;
    bool loading = false;
    qint32 colours[3] = {0, 0, 0};
};

extern FormHolder<TfIgnore> fIgnore;

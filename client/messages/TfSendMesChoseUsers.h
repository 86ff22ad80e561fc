#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QCollatorSortKey>
#include <QDialog>
#include <QString>

#include <optional>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTimer;
class QTreeView;
class SendMesUsersModel;
class hvLinks;

// The recipient chooser. One instance, built the first time it is used and kept until exit.
class TfSendMesChoseUsers : public QDialog {
    Q_OBJECT
public:
    // Links: those of the main form the window works for, or nullptr when there is none.
    explicit TfSendMesChoseUsers(hvLinks* links, QWidget* parent = nullptr);
    ~TfSendMesChoseUsers() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();

    static constexpr int MaxEntries = 40000;
    struct sCurrentSendMesUser {
        QString name;
        quint8 kind = 3;  // 0 male, 1 female, 3 not online; also the row's image
        quint8 checked = 0;
        quint8 shown = 0;
    };

    void LoadIcons();
    void BuildTree();
    void AddEntry(const QString& name, quint8 kind, quint8 checked, quint8 shown);
    int FindEntry(const QString& name) const;
    void UpdateButtons();
    // The dialog's opening steps (entries from the draft and the lists, the tree); Execute runs
    // them and then the dialog modally.
    void PrepareShow();
    int Execute();
    // Several recipients may be chosen (server flag 0x08 or the own rights bit 0x04).
    static bool SeveralRecipientsAllowed();

    // Handlers.
    void btCheckAllClick();
    void btClearCheckClick();
    void btOKClick();
    void btManualAddOfflineUserClick();
    void miCheckClick(bool check);
    void eFastSearchChange();
    void tmFastSearchTimer();
    void cbGroupsEnabledClick();
    void cbShowOfflineUsersClick();

    std::vector<sCurrentSendMesUser> Entries;

    QGroupBox* gbSettings = nullptr;
    QCheckBox* cbGroupsEnabled = nullptr;
    QCheckBox* cbShowOfflineUsers = nullptr;
    QGroupBox* gbManualOfflineUsers = nullptr;
    QLineEdit* eManualAddOfflineUser = nullptr;
    QPushButton* btManualAddOfflineUser = nullptr;
    QLineEdit* eFastSearch = nullptr;
    QTreeView* VSTSendMesUsers = nullptr;
    SendMesUsersModel* Model = nullptr;
    QPushButton* btCheckAll = nullptr;
    QPushButton* btClearCheck = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btCancel = nullptr;
    QTimer* tmFastSearch = nullptr;
    QMenu* pmChoseUsers = nullptr;
    QAction* miCheck = nullptr;
    QAction* miUncheck = nullptr;

protected:
    void done(int result) override;

private:
    // The main form's links, or nullptr when the window works for none.
    hvLinks* const links_;
    // A text of the language's messages section; empty without a main form.
    QString chooserText(int index) const;
    void beforeCheck(int node, bool checked);
    void ensureOrder();
    void popupMenu(const QPoint& at);
    void clearEntries();

    bool building = false;
    bool several = false;
    QString lastSearch;
    quint32 lastSearchTick = 0;
    // The entries in the tree's sort order and their lower-case names, kept while the entries
    // stay the same, so a search keystroke only filters.
    std::vector<int> order;
    std::vector<QString> lowerNames;
    std::vector<std::optional<QCollatorSortKey>> sortKeys;
    bool orderValid = false;
};

extern FormHolder<TfSendMesChoseUsers> fSendMesChoseUsers;

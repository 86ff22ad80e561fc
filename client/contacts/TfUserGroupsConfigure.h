#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QDialog>
#include <QList>
#include <QString>

#include <QIcon>

class QAction;
class hvLinks;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The contact group editor: groups and their members as a two-level tree, edited on a working copy;
// Apply (or OK) replaces the contact groups by the tree and saves Config/Groups.ini. Groups the
// server locked are grey and cannot be changed. One instance, built the first time it is used and
// kept until exit.
class TfUserGroupsConfigure : public QDialog {
    Q_OBJECT
public:
    // Links: those of the main form the window works for, or nullptr when there is none.
    explicit TfUserGroupsConfigure(hvLinks* links, QWidget* parent = nullptr);
    ~TfUserGroupsConfigure() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();

    void FillTree();
    // The tree's group and member icons, row height and font size for the user-list icon size;
    // run at creation and whenever that size changes.
    void LoadIcons();
    // The tree's icons (group, member) as loaded; empty until the graphic packs are loaded.
    QIcon GroupIcon;
    QIcon MemberIcon;
    int IconSide = 0;
    int RowHeight = 18;
    void UpdateButtons();
    QTreeWidgetItem* FindMemberNode(const QString& name) const;

    void btOKClick();
    void btCancelClick();
    void btApplyClick();
    void btNewGroupClick();
    void btNewUserClick();
    void btGroupUpClick();
    void btGroupDownClick();
    void btDeleteClick();
    void miRenameGroupClick();
    void miCopyGroupClick();
    void miCopyUserClick();

    // Drag and drop: the selection decides what is dragged; a drop goes onto a target node, above
    // it or on/below it.
    void VSTUserGroupsStartDrag();
    bool VSTUserGroupsDragOver(QTreeWidgetItem* target) const;
    void VSTUserGroupsDragDrop(QTreeWidgetItem* target, bool above);

    // Node facts.
    static bool IsGroup(const QTreeWidgetItem* node);
    static bool IsLocked(const QTreeWidgetItem* node);
    static QString NodeName(const QTreeWidgetItem* node);
    // The tree's groups and their members, as shown.
    QList<QPair<QString, QStringList>> TreeContents() const;

    QTreeWidget* VSTUserGroups;
    QPushButton* btNewGroup;
    QPushButton* btNewUser;
    QPushButton* btGroupUp;
    QPushButton* btGroupDown;
    QPushButton* btDelete;
    QPushButton* btOK;
    QPushButton* btCancel;
    QPushButton* btApply;
    QMenu* pmBackground;
    QAction* miAddGroup;
    QMenu* pmGroup;
    QAction* miAddUser;
    QAction* miGroupUp;
    QAction* miGroupDown;
    QAction* miRenameGroup;
    QAction* miCopyGroup;
    QAction* miDeleteGroup;
    QMenu* pmUserInGroup;
    QAction* miCopyUser;
    QAction* miDeleteUser;
    QMenu* pmMultiSelect;
    QAction* miDeleteItem;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The main form's links, or nullptr when the window works for none.
    hvLinks* const links_;
    // Set while a showing's working copy is being edited; closing the editor drops it.
    bool workingCopyOpen = false;
    QTreeWidgetItem* addGroupNode(const QString& name, bool locked);
    QTreeWidgetItem* addMemberNode(QTreeWidgetItem* group, const QString& name);
    void refreshGroupText(QTreeWidgetItem* group);
    void sortMembers(QTreeWidgetItem* group);
    void selectOnly(QTreeWidgetItem* node);
    void layoutButtons();
    // The five buttons' pictures (normal and disabled) from the "GroupsConfigure" pack.
    void loadButtonImages();
    QList<QTreeWidgetItem*> dragged;
    bool draggingGroups = false;
};

extern FormHolder<TfUserGroupsConfigure> fUserGroupsConfigure;

#pragma once
#include <QAbstractItemModel>
#include <QImage>
#include <QStyledItemDelegate>
#include <QString>

#include <functional>
#include <vector>

// The recipient chooser's tree: group nodes over user nodes, or user nodes alone, each with its
// own check state. The chooser fills it in one reset per rebuild (a search keystroke changes the
// rows, never the widgets), and the view only paints what is visible, so 40,000 rows cost one
// pass over the entries.
class SendMesUsersModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The role that tells how a node's check is drawn: CheckBox or Radio.
    static constexpr int CheckTypeRole = Qt::UserRole + 1;
    enum CheckType { CheckBox = 0, Radio = 1 };
    // Node kinds and images as the tree keeps them.
    enum : quint8 { GroupNode = 1, UserNode = 2 };
    enum : quint8 { ImageMale = 0, ImageFemale = 1, ImageGroup = 2, ImageUserHidden = 3 };

    struct sNode {
        quint8 Kind = UserNode;
        QString Name;
        quint8 Image = ImageMale;
        Qt::CheckState Check = Qt::Unchecked;
        bool Checkable = true;
        int Parent = -1;  // node index of the group, -1 for a root
        int Row = 0;      // row under its parent
        std::vector<int> Children;
    };

    explicit SendMesUsersModel(QObject* parent = nullptr);

    // ---- building (one reset) ----
    void BeginBuild();
    int AddRoot(quint8 kind, const QString& name, quint8 image, Qt::CheckState check, bool checkable);
    int AddChild(int parent, const QString& name, quint8 image, Qt::CheckState check, bool checkable);
    // Drops a root that was just added (a group left without members).
    void RemoveLastRoot();
    void SetNodeCheck(int node, Qt::CheckState check);
    void SortChildren(int parent, const std::function<bool(const QString&, const QString&)>& less);
    void SortRoots(const std::function<bool(const QString&, const QString&)>& less);
    void EndBuild();

    // ---- reading ----
    int NodeCount() const { return int(nodes.size()); }
    const sNode& Node(int n) const { return nodes[size_t(n)]; }
    const std::vector<int>& Roots() const { return roots; }
    int NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(int node) const;
    // Changes a node's check and tells the view (no before-check callback).
    void SetCheck(int node, Qt::CheckState check);

    // The node images, by image byte.
    std::vector<QImage> Images;
    // With only one recipient allowed the user nodes' checks are radio buttons.
    bool RadioChecks = false;
    // Text of a node whose kind is neither group nor user.
    QString NoKindText;
    // Asked before a click changes a node's check (node, checked); the node changes afterwards.
    std::function<void(int node, bool checked)> BeforeCheck;
    // After a click changed a check.
    std::function<void()> AfterCheck;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<sNode> nodes;
    std::vector<int> roots;
    bool building = false;
};

// Draws the tree's rows; a check that the model marks as a radio button is drawn as one.
class SendMesUsersDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

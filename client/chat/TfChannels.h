#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QByteArray>
#include <QString>
#include <QWidget>

#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QTreeView;
class hvDataGet;
class hvLinks;
class ChannelListModel;

// One row of the channel list.
struct sChannelListNode {
    QString Name;
    qint32 Users = 0;
    QString Topic;   // the no-topic text when the server sent none
};

// The ordering of two rows for a sort column (0 name, 1 users, 2 topic): names and topics
// compare in reverse alphabetical order and the tree reverses the whole result for its
// descending direction, so a descending list reads A to Z and the largest count first.
int CompareChannelNodes(const sChannelListNode& a, const sChannelListNode& b, int column);

// The channel list: the public channels the server reports, narrowed by a search text; joins on
// double-click or Enter, joins a hidden channel or creates one through the new channel dialog,
// copies a name, and changes the topic or closes a channel the user may administer. One instance,
// built the first time it is used and kept until exit.
class TfChannels : public QWidget {
    Q_OBJECT
public:
    // Links: those of the main form the window works for, or nullptr when there is none.
    explicit TfChannels(hvLinks* links, QWidget* parent = nullptr);
    ~TfChannels() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();

    // Server packet 36, the reader standing after the command byte.
    void LoadChannelList(hvDataGet& data);
    void AddChannelNode(const QString& name, const QString& topic, qint32 users);
    void ApplyFastSearch(const QString& text);

    void btCreateChannelClick();
    void btJoinToChannelClick();
    void eFastSearchChange();
    void tmFastSearchTimer();
    void VSTChannelsListHeaderClick(int column);
    void VSTChannelsListDblClick();
    void pmChannelPopup();
    void nCopyChannameClick();
    void nChangeTopicClick();
    void nCloseChannelClick();

    // The rows as listed, top to bottom.
    const std::vector<sChannelListNode>& Nodes() const;
    // The first selected row, or -1.
    int SelectedIndex() const;
    void SelectRow(int row);
    int SortColumn() const { return sortColumn; }
    bool SortDescending() const { return sortDescending; }

    QPushButton* btCreateChannel;
    QPushButton* btJoinToChannel;
    QLineEdit* eFastSearch;
    QTreeView* VSTChannelsList;
    QLabel* stWait;
    QTimer* tmFastSearch;
    QMenu* pmChannel;
    QAction* nCopyChanname;
    QAction* nSeparator1;
    QAction* nChangeTopic;
    QAction* nSeparator2;
    QAction* nCloseChannel;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString AskChannelName(bool create);
    // Shows the rows in the list, sorted by the column and order chosen (one reset of the view).
    void showSorted(std::vector<sChannelListNode> rows);
    // The main form's links, or nullptr when the window works for none.
    hvLinks* const links_;
    void centreWait();
    // Keeps the window, frame and all, on the work area of the main window's screen: the first
    // time centred over the main window, later where the user left it as far as it fits.
    void placeWithinScreen();
    void sortTree();
    void fillFrom(const QByteArray& raw, const QString& search);

    ChannelListModel* model;
    int sortColumn = 1;
    bool sortDescending = true;
    bool placedOnce = false;
};

extern FormHolder<TfChannels> fChannels;

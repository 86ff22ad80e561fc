// The server-log page: the tree of the server's log files and a read-only view of the chosen one,
// which the connection part downloads piece by piece and this page puts on screen.
#include "client/admin/TfAdminPanel.h"
#include "client/foundation/dialogs/ViewLines.h"
#include "client/admin/AdminReplies.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStringDecoder>
#include <QTreeWidget>

#include <algorithm>

#include "client/parts/ServerLink.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/language/LangString.h"
#include "platform/TickCount.h"
#include "richview/RichView.h"
#include "richview/TFindDialog.h"
#include "platform/PlainText.h"

namespace {
constexpr int kPathRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;
// A folder not opened yet: the entries under it (a QList<int>) and the length of its path part.
constexpr int kWaitingEntriesRole = Qt::UserRole + 2;
constexpr int kDepthRole = Qt::UserRole + 3;
// The walk of FindLogFolderNode stops after this many nodes.
constexpr int kFolderWalkLimit = 1000000;
}  // namespace

void TfAdminPanel::BuildServerLogsPage()
{
    auto* layout = new QHBoxLayout(tsServerLogs);
    spServerLogs = new QSplitter(Qt::Horizontal, tsServerLogs);
    spServerLogs->setObjectName(QStringLiteral("spServerLogs"));
    VSTServerLogStructure = new QTreeWidget(spServerLogs);
    VSTServerLogStructure->setObjectName(QStringLiteral("VSTServerLogStructure"));
    VSTServerLogStructure->setHeaderHidden(true);
    VSTServerLogStructure->setColumnCount(1);
    ShowTreeLines(VSTServerLogStructure);
    rvServerLog = new RichView(spServerLogs);
    rvServerLog->setObjectName(QStringLiteral("rvServerLog"));
    styleServerLog = std::make_unique<RVStyle>();
    RVTextStyle text;
    text.FontName = QStringLiteral("Tahoma");
    text.Size = 8;
    styleServerLog->SetTextStyles({text});
    styleServerLog->SetParaStyles({RVParaStyle()});
    rvServerLog->SetStyle(styleServerLog.get());
    spServerLogs->addWidget(VSTServerLogStructure);
    spServerLogs->addWidget(rvServerLog);
    spServerLogs->setChildrenCollapsible(false);
    VSTServerLogStructure->setMinimumWidth(50);
    spServerLogs->setSizes({200, 600});
    layout->addWidget(spServerLogs);

    // Find, Copy, Select all: each also a shortcut of the view.
    pmServerLog = new QMenu(rvServerLog);
    pmServerLog->setObjectName(QStringLiteral("pmServerLog"));
    auto item = [this](QAction*& action, const char* name, QKeySequence::StandardKey key) {
        action = new QAction(rvServerLog);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetShortcut);
        rvServerLog->addAction(action);
        pmServerLog->addAction(action);
    };
    item(miServerLogFind, "miServerLogFind", QKeySequence::Find);
    item(miServerLogCopy, "miServerLogCopy", QKeySequence::Copy);
    item(miServerLogSelectAll, "miServerLogSelectAll", QKeySequence::SelectAll);
    connect(miServerLogFind, &QAction::triggered, this, &TfAdminPanel::miServerLogFindClick);
    connect(miServerLogCopy, &QAction::triggered, this, [this] {
        if (rvServerLog->SelectionExists())
            rvServerLog->CopyDef();
    });
    connect(miServerLogSelectAll, &QAction::triggered, this, [this] {
        rvServerLog->SelectAll();
        rvServerLog->Format();
    });
    rvServerLog->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(rvServerLog, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        pmServerLogPopup();
        pmServerLog->popup(rvServerLog->mapToGlobal(at));
    });
    // Copy disabled for the menu stays a working shortcut once a selection is made.
    connect(pmServerLog, &QMenu::aboutToHide, this, [this] { miServerLogCopy->setEnabled(true); });

    connect(VSTServerLogStructure, &QTreeWidget::currentItemChanged, this,
            &TfAdminPanel::VSTServerLogStructureChange);
    connect(VSTServerLogStructure, &QTreeWidget::itemExpanded, this, &TfAdminPanel::VSTServerLogStructureExpanded);
}

void TfAdminPanel::pmServerLogPopup()
{
    miServerLogCopy->setEnabled(rvServerLog->SelectionExists());
}

void TfAdminPanel::miServerLogFindClick()
{
    if (!fdServerLog) {
        fdServerLog = new TFindDialog(this);
        fdServerLog->setObjectName(QStringLiteral("fdServerLog"));
        fdServerLog->OnFind = [this] { fdServerLogFind(); };
        fdServerLog->OnClose = [this] { fdServerLogClose(); };
    }
    // The captions follow the language chosen since the dialog was made.
    QString title = LangString(QStringLiteral("Buttons"), 62);
    while (title.endsWith(QLatin1Char('.')) || title.endsWith(QChar(0x2026)))
        title.chop(1);
    fdServerLog->setWindowTitle(PlainTitle(title.trimmed()));
    fdServerLog->btFindNext->setText(LangString(QStringLiteral("Buttons"), 68));
    fdServerLog->cbMatchCase->setText(LangString(QStringLiteral("Buttons"), 69));
    fdServerLog->rbUp->setText(LangString(QStringLiteral("Buttons"), 70));
    fdServerLog->rbDown->setText(LangString(QStringLiteral("Buttons"), 71));
    fdServerLog->show();
    fdServerLog->raise();
    fdServerLog->activateWindow();
    fdServerLog->edFindText->setFocus();
}

bool TfAdminPanel::fdServerLogFind()
{
    if (!fdServerLog)
        return false;
    const QString text = fdServerLog->FindText();
    if (text.isEmpty())
        return false;
    return rvServerLog->SearchText(text, fdServerLog->SearchDown(), fdServerLog->MatchCase());
}

void TfAdminPanel::fdServerLogClose()
{
    if (!isVisible())
        return;
    activateWindow();
    rvServerLog->setFocus();
}

void TfAdminPanel::tsServerLogsShow()
{
    if (Tag(tabServerLogs) != 1)
        RequestTabData(tabServerLogs);
}

void TfAdminPanel::ClearServerLogView()
{
    rvServerLog->Clear();
    rvServerLog->Format();
}

void TfAdminPanel::ShowServerLogLine(const QString& text)
{
    rvServerLog->Clear();
    rvServerLog->AddText(text, 0, 0);
    rvServerLog->Format();
}

QTreeWidgetItem* TfAdminPanel::FindLogFolderNode(QTreeWidgetItem* parent, const QString& name) const
{
    // Children of the given node only; the walk is bounded like the tree's own.
    int walked = 0;
    const int count = parent ? parent->childCount() : VSTServerLogStructure->topLevelItemCount();
    for (int i = 0; i < count && walked < kFolderWalkLimit; ++i, ++walked) {
        QTreeWidgetItem* node = parent ? parent->child(i) : VSTServerLogStructure->topLevelItem(i);
        if (node->data(0, kKindRole).toInt() == 1 && node->text(0) == name)
            return node;
    }
    return nullptr;
}

void TfAdminPanel::ClearServerLogTree()
{
    VSTServerLogStructure->clear();
    LogTreeEntries.clear();
    LogTreeEntries.shrink_to_fit();
}

void TfAdminPanel::LoadServerLogTree(hvDataGet& data)
{
    LogTreeLoading = true;
    ClearServerLogView();
    if (links_)
        ServerLogInterrupt = true;
    VSTServerLogStructure->setUpdatesEnabled(false);
    ClearServerLogTree();
    const int count = data.ReadWord();
    // Each entry takes at least 9 bytes (an empty path and the size): the list is never made
    // longer than the reply can hold.
    LogTreeEntries.reserve(size_t(std::min(count, data.Remaining() / 9 + 1)));
    QList<int> all;
    for (int i = 0; i < count && data.Remaining() > 0; ++i) {
        sLogTreeEntry entry;
        entry.Path = data.ReadStringW8();
        entry.Size = data.ReadInt64();
        all.append(int(LogTreeEntries.size()));
        LogTreeEntries.push_back(std::move(entry));
    }
    AddLogTreeNodes(nullptr, all, 0);
    VSTServerLogStructure->setUpdatesEnabled(true);
    TabDataLoaded(tabServerLogs);
    LogTreeLoading = false;
}

void TfAdminPanel::AddLogTreeNodes(QTreeWidgetItem* folder, const QList<int>& entries, int depth)
{
    // The nodes come in the order of the entries that make them; a folder is made by the first
    // entry through it and carries that entry's path. Whatever lies deeper waits in the folder.
    QHash<QString, QTreeWidgetItem*> folders;
    QHash<QTreeWidgetItem*, QList<int>> waiting;
    // The nodes go into the tree together at the end: one by one, each would make the tree lay
    // out its rows again.
    QList<QTreeWidgetItem*> made;
    // The style makes a new icon on each request: one of each kind serves every node.
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    auto newNode = [&] {
        auto* node = new QTreeWidgetItem();
        made.append(node);
        return node;
    };
    for (int index : entries) {
        const sLogTreeEntry& entry = LogTreeEntries[size_t(index)];
        const qsizetype cut = entry.Path.indexOf(QLatin1Char('\\'), depth);
        if (cut >= 0) {
            const QString name = entry.Path.mid(depth, cut - depth);
            QTreeWidgetItem*& node = folders[name];
            if (!node) {
                node = newNode();
                node->setText(0, name);
                node->setData(0, kPathRole, entry.Path);
                node->setData(0, kKindRole, 1);
                node->setData(0, kDepthRole, int(cut + 1));
                node->setIcon(0, folderIcon);
            }
            // An entry that ends at this folder's "\" makes the folder and nothing in it.
            if (cut + 1 < entry.Path.size())
                waiting[node].append(index);
            continue;
        }
        const QString rest = entry.Path.mid(depth);
        if (rest.isEmpty())
            continue;
        QTreeWidgetItem* file = newNode();
        file->setText(0, rest.left(qMax(0, int(rest.size()) - 4)) + QStringLiteral(" (") + FormatFileSize(entry.Size) +
                             QLatin1Char(')'));
        file->setData(0, kPathRole, entry.Path);
        file->setData(0, kKindRole, 0);
        file->setIcon(0, fileIcon);
    }
    for (auto it = waiting.cbegin(); it != waiting.cend(); ++it) {
        it.key()->setData(0, kWaitingEntriesRole, QVariant::fromValue(it.value()));
        it.key()->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    if (folder)
        folder->addChildren(made);
    else
        VSTServerLogStructure->addTopLevelItems(made);
}

void TfAdminPanel::VSTServerLogStructureExpanded(QTreeWidgetItem* folder)
{
    if (!folder || !folder->data(0, kWaitingEntriesRole).isValid())
        return;
    const QList<int> entries = folder->data(0, kWaitingEntriesRole).value<QList<int>>();
    folder->setData(0, kWaitingEntriesRole, QVariant());
    folder->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    AddLogTreeNodes(folder, entries, folder->data(0, kDepthRole).toInt());
}

void TfAdminPanel::VSTServerLogStructureChange()
{
    if (LogTreeLoading)
        return;
    QTreeWidgetItem* node = VSTServerLogStructure->currentItem();
    if (!node)
        return;
    const QString path = node->data(0, kPathRole).toString();
    if (path.endsWith(QLatin1Char('\\')))
        return;
    if (links_) {
        ServerLogProgressTick = GetTickCount();
        ServerLogData.clear();
        ServerLogOffset = 0;
    }
    ShowServerLogLine(LangString(QStringLiteral("System"), 2));
    if (links_) {
        ServerLogInterrupt = true;
        ServerLinkOf(*links_).SendPacket(202, ByteToBin(0) + PackStringW8(path));
    }
}

namespace {
// Walks the lines of a text one by one (ends at CR, LF or CR LF), so a large log is not split
// before its first lines reach the screen.
class LineWalker {
public:
    explicit LineWalker(QStringView text) : text(text) {}
    bool Next(QString& line)
    {
        const qsizetype size = text.size();
        if (at >= size)
            return false;
        const QChar* data = text.constData();
        qsizetype end = at;
        while (end < size && data[end] != QLatin1Char('\r') && data[end] != QLatin1Char('\n'))
            ++end;
        line = text.mid(at, end - at).toString();
        at = end;
        if (at < size && data[at] == QLatin1Char('\r')) {
            ++at;
            if (at < size && data[at] == QLatin1Char('\n'))
                ++at;
        } else if (at < size) {
            ++at;
        }
        return true;
    }

private:
    QStringView text;
    qsizetype at = 0;
};
}  // namespace

void TfAdminPanel::ShowServerLog(const QByteArray& bytes)
{
    hvLinks* c = links_;
    if (!c)
        return;
    qsizetype skip = 0;
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE)
        skip = 2;
    // The lines are read straight from the downloaded bytes, which stay alive for the whole fill.
    const QStringView text(reinterpret_cast<const char16_t*>(bytes.constData() + skip), (bytes.size() - skip) / 2);
    LineWalker lines(text);
    QString line;
    rvServerLog->Clear();
    rvServerLog->Format();
    if (ServerLogShowing) {
        // An older fill is still running further out: this log goes in at once and the older
        // fill stops at its next pause.
        while (lines.Next(line))
            rvServerLog->AddText(line, 0, 0);
        rvServerLog->Format();
        ServerLogInterrupt = true;
        return;
    }
    ServerLogInterrupt = false;
    ServerLogShowing = true;
    QElapsedTimer sincePause;
    sincePause.start();
    for (qint64 i = 0; lines.Next(line); ++i) {
        rvServerLog->AddText(line, 0, 0);
        if (i % 100 == 0 && sincePause.elapsed() > 50) {
            rvServerLog->FormatTail();
            QCoreApplication::processEvents();
            sincePause.restart();
            // The panel's close or a newer log may have replaced the view meanwhile.
            if (ServerLogInterrupt) {
                ServerLogInterrupt = false;
                ServerLogShowing = false;
                return;
            }
        }
    }
    rvServerLog->FormatTail();
    ServerLogShowing = false;
}

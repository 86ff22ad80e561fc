// The server-log page: the tree of the server's log files and a read-only view of the chosen one,
// which the connection part downloads piece by piece and this page puts on screen.
#include "client/admin/TfAdminPanel.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QSplitter>
#include <QStringDecoder>
#include <QTreeWidget>

#include "client/foundation/startup/TfChatClient.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/language/LanguagePart.h"
#include "platform/TickCount.h"
#include "richview/RichView.h"

namespace {
constexpr int kPathRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;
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

    auto* copy = new QAction(rvServerLog);
    copy->setObjectName(QStringLiteral("miServerLogCopy"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    rvServerLog->addAction(copy);
    connect(copy, &QAction::triggered, this, [this] {
        if (rvServerLog->SelectionExists())
            rvServerLog->CopyDef();
    });
    auto* selectAll = new QAction(rvServerLog);
    selectAll->setObjectName(QStringLiteral("miServerLogSelectAll"));
    selectAll->setShortcut(QKeySequence::SelectAll);
    selectAll->setShortcutContext(Qt::WidgetShortcut);
    rvServerLog->addAction(selectAll);
    connect(selectAll, &QAction::triggered, this, [this] {
        rvServerLog->SelectAll();
        rvServerLog->Format();
    });

    connect(VSTServerLogStructure, &QTreeWidget::currentItemChanged, this,
            &TfAdminPanel::VSTServerLogStructureChange);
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

void TfAdminPanel::LoadServerLogTree(hvDataGet& data)
{
    LogTreeLoading = true;
    ClearServerLogView();
    if (fChatClient)
        fChatClient->ServerLogInterrupt = true;
    VSTServerLogStructure->setUpdatesEnabled(false);
    VSTServerLogStructure->clear();
    const int count = data.ReadWord();
    for (int i = 0; i < count && data.Remaining() > 0; ++i) {
        const QString fullPath = data.ReadStringW8();
        const qint64 size = data.ReadInt64();
        QString rest = fullPath;
        QTreeWidgetItem* current = nullptr;
        int cut;
        while ((cut = int(rest.indexOf(QLatin1Char('\\')))) >= 0) {
            const QString folder = rest.left(cut);
            rest = rest.mid(cut + 1);
            QTreeWidgetItem* node = FindLogFolderNode(current, folder);
            if (!node) {
                node = current ? new QTreeWidgetItem(current) : new QTreeWidgetItem(VSTServerLogStructure);
                node->setText(0, folder);
                node->setData(0, kPathRole, fullPath);
                node->setData(0, kKindRole, 1);
                node->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
            }
            current = node;
        }
        if (!rest.isEmpty()) {
            auto* file = current ? new QTreeWidgetItem(current) : new QTreeWidgetItem(VSTServerLogStructure);
            file->setText(0, rest.left(qMax(0, int(rest.size()) - 4)) + QStringLiteral(" (") + FormatFileSize(size) +
                                 QLatin1Char(')'));
            file->setData(0, kPathRole, fullPath);
            file->setData(0, kKindRole, 0);
            file->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
        }
    }
    VSTServerLogStructure->setUpdatesEnabled(true);
    TabDataLoaded(tabServerLogs);
    LogTreeLoading = false;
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
    if (fChatClient) {
        fChatClient->ServerLogProgressTick = GetTickCount();
        fChatClient->ServerLogData.clear();
        fChatClient->ServerLogOffset = 0;
    }
    ShowServerLogLine(LangString(QStringLiteral("System"), 2));
    if (fChatClient) {
        fChatClient->ServerLogInterrupt = true;
        fChatClient->SendPacket(202, ByteToBin(0) + PackStringW8(path));
    }
}

void TfAdminPanel::ShowServerLog(const QByteArray& bytes)
{
    TfChatClient* c = fChatClient;
    if (!c)
        return;
    QByteArray body = bytes;
    if (body.size() >= 2 && uchar(body[0]) == 0xFF && uchar(body[1]) == 0xFE)
        body.remove(0, 2);
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(body.constData()), body.size() / 2);
    body.clear();
    // Lines end at CR, LF or CR LF.
    QStringList lines;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            lines << text.mid(start, i - start);
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        lines << text.mid(start);
    rvServerLog->Clear();
    rvServerLog->Format();
    if (c->ServerLogShowing) {
        // An older fill is still running further out: this log goes in at once and the older
        // fill stops at its next pause.
        for (const QString& line : lines)
            rvServerLog->AddText(line, 0, 0);
        rvServerLog->Format();
        c->ServerLogInterrupt = true;
        return;
    }
    c->ServerLogInterrupt = false;
    c->ServerLogShowing = true;
    QElapsedTimer sincePause;
    sincePause.start();
    for (int i = 0; i < lines.size(); ++i) {
        rvServerLog->AddText(lines[i], 0, 0);
        if (i % 100 == 0 && sincePause.elapsed() > 50) {
            rvServerLog->FormatTail();
            QCoreApplication::processEvents();
            sincePause.restart();
            // The panel's close or a newer log may have replaced the view meanwhile.
            if (!fChatClient || c->ServerLogInterrupt) {
                c->ServerLogInterrupt = false;
                c->ServerLogShowing = false;
                return;
            }
        }
    }
    rvServerLog->FormatTail();
    c->ServerLogShowing = false;
}

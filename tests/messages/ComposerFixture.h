#pragma once
// The messages fixture with the recipient chooser, a clean draft list and online users made by
// hand; the composer's tests and the chooser's share it.
#include "tests/messages/MessagesFixture.h"

#include <QTest>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include "client/contacts/ContactStores.h"
#include "client/messages/ComposerText.h"
#include "client/messages/SendMesUsersModel.h"
#include "client/messages/TfSendMesChoseUsers.h"
#include "richview/RichViewEdit.h"
#include "client/parts/LanguageTexts.h"
#include "client/protocol/ConnectionPart.h"

// A text of the loaded language, for comparing with what a window shows.
inline QString Lang(TfChatClient* c, const char* section, int n) { return c->languageTexts().GetLangString(QLatin1String(section), n); }
// Names in the order a window or a draft lists them.
using NameList = QStringList;

class ComposerTest : public MessagesTest {
protected:
    void SetUp() override {
        MessagesTest::SetUp();
        DraftHistory.Clear();
        DraftHistory.Current = -1;
        UserGroups.Clear();
        savedOptions = sServerOptions;
        // A server that sent its usual options: limits at their defaults, attachments allowed.
        ValidateServerOptions(sServerOptions);
        sServerOptions.PrivateFileMaxKB = 5000;
        sServerOptions.Flags2 = 0xFF;
        sServerOptions.AttachRecipientsMax = 10;
        client->connectionPart().NoteServerVersion(600);
        fSendMesChoseUsers = new TfSendMesChoseUsers(hvLinks::OfMainForm());
    }
    void TearDown() override {
        delete fSendMesChoseUsers;
        DraftHistory.Clear();
        DraftHistory.Current = -1;
        UserGroups.Clear();
        sServerOptions = savedOptions;
        MessagesTest::TearDown();
    }
    // An online user at the end of the list.
    static void Online(const QString& name, bool female = false, const QString& address = "10.0.0.7",
                       int clientVersion = 600) {
        ASSERT_TRUE(ChatUsers.AddUser());
        const int i = ChatUsers.Count - 1;
        ChatUsers.SetName(i, name);
        ChatUsers.At(i)->Female = female;
        ChatUsers.At(i)->Address = address;
        ChatUsers.At(i)->ClientVersion = uint16_t(clientVersion);
    }
    // A draft to these names, made current, without opening anything.
    static void Draft(const QStringList& names, const QString& text = QString()) {
        ASSERT_TRUE(DraftHistory.Add(PackRecipientList(names), QString(), -1, 1, QByteArray(), QByteArray(),
                                     QByteArray(), text, 46000));
        DraftHistory.Current = DraftHistory.Count - 1;
    }
    static QStringList DraftNames() {
        QStringList names;
        fSendMessages->GetRecipients(names);
        return names;
    }
    // The tree as text: "name" for roots, "group/name" for children, with the check as
    // "+" (checked), "~" (mixed) or "-" in front.
    static QStringList Tree() {
        const SendMesUsersModel* m = fSendMesChoseUsers->Model;
        QStringList out;
        auto mark = [](Qt::CheckState s) { return s == Qt::Checked ? "+" : s == Qt::PartiallyChecked ? "~" : "-"; };
        for (int r = 0; r < m->rowCount(); ++r) {
            const QModelIndex root = m->index(r, 0);
            const auto& node = m->Node(m->NodeOf(root));
            out << QString::fromLatin1(mark(node.Check)) + node.Name;
            for (int c = 0; c < m->rowCount(root); ++c) {
                const auto& child = m->Node(m->NodeOf(m->index(c, 0, root)));
                out << node.Name + "/" + QString::fromLatin1(mark(child.Check)) + child.Name;
            }
        }
        return out;
    }
    static int ImageOf(const QString& name) {
        const SendMesUsersModel* m = fSendMesChoseUsers->Model;
        for (int n = 0; n < m->NodeCount(); ++n)
            if (m->Node(n).Name == name) return m->Node(n).Image;
        return -1;
    }
    // Clicks a node's check box the way the tree's delegate does.
    static void ClickCheck(const QString& name) {
        SendMesUsersModel* m = fSendMesChoseUsers->Model;
        for (int n = 0; n < m->NodeCount(); ++n)
            if (m->Node(n).Name == name) {
                const Qt::CheckState now = m->Node(n).Check;
                m->setData(m->IndexOf(n), now == Qt::Checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
                return;
            }
        ADD_FAILURE() << "no node " << name.toStdString();
    }
    ServerOptionsRecord savedOptions;
};

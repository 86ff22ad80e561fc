#include "client/messages/ReceivedMessageStore.h"

#include "client/parts/Links.h"
#include "client/accounts/hvAccounts.h"
#include "client/chat/ChatStores.h"
#include "client/parts/ChatLines.h"
#include "client/language/LangString.h"
#include "client/parts/MainForm.h"
#include "client/parts/MessageWindows.h"
#include "client/parts/ServerLink.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/model/hvMesVis.h"

#include <QDir>

namespace {

// The main form as the store's surroundings: its history root, account and server, its system
// line for what went wrong and its notifiers for the unread marks.
class MainFormStoreHost final : public hvMessageStoreModel::Host {
public:
    sMessageStorePlace StorePlace() const override
    {
        sMessageStorePlace place;
        place.HistoryRoot = ClientLogs.HistoryFolder;
        place.Owner = Accounts.MessageStoreLogin;
        place.ServerAddress = MainFormWindow() ? hvLinks::OfMainForm()->serverLink().ServerAddressText() : QString();
        place.LoggedIn = MainFormWindow() && !Accounts.CurrentLogin.isEmpty();
        return place;
    }
    void StoreWriteFailed(const QString& path) override
    {
        if (MainFormWindow())
            systemError(ReplaceFirst(LangString(QStringLiteral("Messages"), 47),
                                     QStringLiteral("%NAME%"), path));
    }
    void DamagedStoreKept(const QString& copy) override
    {
        if (MainFormWindow())
            systemError(ReplaceFirst(LangString(QStringLiteral("Messages"), 50), QStringLiteral("%NAME%"),
                                     QDir::toNativeSeparators(copy)));
    }
    void ListFull() override
    {
        if (MainFormWindow())
            systemError(LangString(QStringLiteral("Messages"), 48));
    }
    void UnreadMarksChanged() override
    {
        if (MainFormWindow())
            hvLinks::OfMainForm()->messageWindows().UpdateMessageNotifiers();
    }

private:
    static void systemError(const QString& text)
    {
        hvLinks::OfMainForm()->chatLines().AddSystemLine(text, QStringLiteral(";sys"), false, true, QStringLiteral("error"));
    }
};

// Defined before the store in this file, so it exists for the store's whole life.
MainFormStoreHost mainFormStoreHost;

}  // namespace

hvMessageStoreModel ReceivedMessageStore(ReceivedMessages, mainFormStoreHost);

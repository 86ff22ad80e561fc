#pragma once
struct sAdminRightsView;
#include <QString>
#include "client/parts/AdminTabs.h"
#include "client/parts/Links.h"

class QWidget;
class TfChatClient;
class hvDataGet;

// The main form's members for administration. The main form owns one; its methods
// reach the other parts through the part links (client/parts/PartLinks.h).
class AdminPart : public hvLinks, public hvAdminTabs {
public:
    // The administration panel as the main menu and the rights use it.
    void OpenAdminTab(int tab, const QString& name, const QString& text) override;
    // Tabs and controls shown by the rights; a tab made invisible loses its loaded mark.
    void ShowAdminTabs(const sAdminRightsView& view) override;
    void UpdateAdminWaitIndicator() override;
    void RenameChannel(const QString& oldName, const QString& newName) override;
    void ChannelClosed(const QString& name) override;
    // Whether the rights have chosen the tabs once: a panel built later shows the same tabs.
    bool AdminTabsShown = false;
    // A panel built after the rights arrived takes their tabs.
    void ApplyAdminStateToLateForm(QWidget* form);
    // The accounts page's icons and row sizes again, after the user-list icon size changed.
    void LoadAdminAccountIcons() override;

    // The server's answers to the panel and its dialogs: 42 the data of a panel tab (for the
    // panel, built by it), 81 the answer to a restriction and 82 to a channel rename (for their
    // dialogs, built by them), 90 a piece of a server log the panel's log page asked for.
    void HandleAdminTabData(hvDataGet& data);
    void HandleRestrictionVerdict(hvDataGet& data);
    void HandleChannelRenameResult(hvDataGet& data);
    void HandleServerLogPiece(hvDataGet& data);
    // Server code 39: the own administrator rights with the channels the user moderates, and the
    // size of the accounts page's lists; 55: the main panel's button for pending
    // account-activation requests shown (1) or hidden (0).
    void HandleOwnAdminRights(hvDataGet& data);
    void HandleActivationRequests(hvDataGet& data);
    int AccountsListSize = 1024;
    int AccountsListLimit() const override { return AccountsListSize; }
    bool ActivationRequestsShown = false;

public:
    AdminPart() = default;
    ~AdminPart() = default;

};


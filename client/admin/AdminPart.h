#pragma once
struct sAdminRightsView;
#include <QByteArray>
#include <QString>
#include <QtGlobal>

class TfChatClient;
class hvDataGet;

// The main form's members for administration. TfChatClient derives from this class; its
// methods reach the rest of the main form through client().
class AdminPart {
public:
    // The administration panel as the main menu and the rights use it.
    void OpenAdminTab(int tab, const QString& name, const QString& text);
    // Tabs and controls shown by the rights; a tab made invisible loses its loaded mark.
    void ShowAdminTabs(const sAdminRightsView& view);
    void UpdateAdminWaitIndicator();

    // Server commands of the administration panel and its dialogs.
    void HandleAdminTabData(hvDataGet& data);       // 42
    void HandleRestrictionVerdict(hvDataGet& data);  // 81
    void HandleChannelRenameResult(hvDataGet& data); // 82
    void HandleServerLogPiece(hvDataGet& data);      // 90
    // A channel the server renamed (code 30 sub-code 3), after the chat layer's own tables.
    void AdminChannelRenamed(const QString& oldName, const QString& newName);

    // The server-log download. The buffer never grows past kServerLogLimit, whatever total the
    // server announces.
    static constexpr qint64 kServerLogLimit = 256LL * 1024 * 1024;
    QByteArray ServerLogData;
    qint64 ServerLogOffset = 0;
    quint32 ServerLogProgressTick = 0;
    bool ServerLogInterrupt = false;
    bool ServerLogShowing = false;

protected:
    AdminPart() = default;
    ~AdminPart() = default;
    TfChatClient& client();
    const TfChatClient& client() const;
};

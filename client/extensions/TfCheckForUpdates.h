#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QTimer>

class hvLinks;
class QLabel;
class QProgressBar;
class QPushButton;
class hvTcpClient;
class QWidget;

// The update checker. One instance, built the first time it is used and kept until exit. It asks
// the update service, a TCP service at the host that [CheckForUpdates] "Host" names (empty:
// checking is off), whether a newer version exists, and tells the user in the system window and,
// when the service asks for it, in this small window with links to the download and news pages. It
// never downloads or starts a program: the Update button opens the download page.
class TfCheckForUpdates : public QDialog {
    Q_OBJECT
public:
    static constexpr quint16 CheckPort = 22514;
    static constexpr int MaxFrameLength = 750000;
    // A check that has not ended this long after it began is given up (the service is silent or
    // unreachable), so that it holds no connection and the next check can run.
    static constexpr quint32 CheckDeadlineMs = 15000;
    // The longest texts of an answer that are shown: the system-window line and the window's
    // information. The service has a short notice to give; a longer text is cut.
    static constexpr int MaxLineText = 1000;
    static constexpr int MaxInformationText = 2000;

    // Links: those of the main form the window works for, or nullptr when there is none.
    explicit TfCheckForUpdates(hvLinks* links, QWidget* parent = nullptr);
    ~TfCheckForUpdates() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();

    // A check: by the main window's timer (neither flag), the about box (manual) or the server
    // (server-triggered). Does nothing while a check is under way.
    void StartCheck(bool manual, bool serverTriggered);
    // The service's host from the settings of the main form of those links (empty: checking is
    // off, or there is no main form), and its port.
    static QString UpdateHost(const hvLinks* links, quint16& port);
    bool Connected() const;
    void Connect();
    void CloseConnection(bool show);
    void SendFrame(int type, const QByteArray& payload);
    void ParseFrames();
    void HandleFrame(const QByteArray& body);
    void ShowResult();
    void ShowAutoUpdatePanel(bool visible);
    void ArrangeControls() {}

    // The page addresses for a language name, as the links open them.
    static QString DownloadPage(const QString& languageName);
    static QString NewsPage(const QString& languageName);

    // The answer of the last check.
    struct sAnswer {
        int VersionNumber = 0;
        QString VersionText;
        int Flags = 0;
        QString Information;
        QString SystemLine;
    } Answer;

    QLabel* lInformation = nullptr;
    QLabel* lbChangesLink = nullptr;
    QLabel* lbDownloadLink = nullptr;
    QWidget* pAuto = nullptr;
    QPushButton* btUpdate = nullptr;
    QPushButton* btCancel = nullptr;
    QProgressBar* pbDownload = nullptr;
    QTimer tmShowFormCheckForUpdates;

    void FormShow();
    void btUpdateClick();
    void btCancelClick() { close(); }
    void lbChangesLinkClick();
    void lbDownloadLinkClick();
    void tmShowFormCheckForUpdatesTimer();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The main form's links, or nullptr when the window works for none.
    hvLinks* const links_;
    QByteArray CheckRequest() const;
    QString Text(int index) const;
    void AddLine(const QString& text, bool withTime);

    hvTcpClient* socket = nullptr;
    QByteArray received;
    // Looks at the time since the check began while it runs (tick counts, as the program's
    // clocks are).
    QTimer tmCheckDeadline;
    quint32 checkStartTick = 0;
    bool manualCheck = false;
    bool serverCheck = false;
    int daysSinceLast = 0;
    int checkDay = 0;
};

extern FormHolder<TfCheckForUpdates> fCheckForUpdates;

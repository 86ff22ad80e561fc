#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

// The saved-accounts store: up to 7 saved login accounts with their password digests, the
// account in use, the login in progress, what the server said about logins and the data of
// the account in use (profile, photo, presence states, board visit record, reason lists).
// Other parts of the client read and write its fields directly; everything runs on the
// user-interface thread.
class hvAccounts {
public:
    static constexpr int MaxAccounts = 7;
    static constexpr int MaxStates = 18;

    struct sAccounts {
        QString Login;
        bool SavePassword = false;
        QByteArray Password;  // 32 lower-case hex digits of the MD5 of the password
        qint32 CurrentIcon = 0;
    };

    struct sStates {
        QString State;
        bool Sounds = true;
        bool MesImportance = true;
        bool TrayPopupMessages = true;
        quint8 AgeIndx = 0;
    };

    hvAccounts();
    ~hvAccounts();
    hvAccounts(const hvAccounts&) = delete;
    hvAccounts& operator=(const hvAccounts&) = delete;

    void Init();
    void Cleanup();

    // Saved accounts (Accounts.ini).
    void LoadAccounts(const QString& path);
    void SaveAccounts(const QString& path);
    // Saves to the data folder's own Accounts.ini.
    void SaveAccounts();
    int FindAccount(const QString& login) const;
    bool IsFemaleAccount(const QString& login) const;
    bool IsCurrentFemale() const;
    bool GetSavePassword(const QString& login) const;
    void SetPassword(const QString& login, const QByteArray& digestHex, bool save);
    void SetCurrentSavePassword(const QByteArray& digestHex, bool save);
    QByteArray GetLoginCredential(int index, class QWidget* owner);
    void SetPendingLogin(const QString& login, const QByteArray& digest);
    void AcceptLogin(const QByteArray& digestHex, bool reloadStores);
    void DeleteAccount(int index, bool save);
    bool CanManageChannel(const QString& channel) const;

    // Data of the account in use.
    void SelectAccount(int index);
    void SaveAccountData();
    void SendProfileInfo();
    QByteArray GetProfileDigest(const QString& login) const;
    int FindState(const QString& text) const;
    int AddState(const QString& text, bool sounds, bool mesImportance, bool trayPopupMessages);
    void DeleteState(int index);
    void SaveBoardCache();
    void SaveReasonLists();

    // Login-name template and gender guess.
    QString ExpandLoginTemplate() const;
    QString GetPlaceholderValue(const QString& placeholder) const;
    static bool IsFemaleName(const QString& name);

    // DataFolder + "Config/Accounts/" + login + "/"; empty for a name that would leave that folder.
    static QString AccountFolder(const QString& login);
    // True when the name can safely name a folder under Config/Accounts/.
    static bool IsSafeFolderName(const QString& login);
    // DataFolder + "Config/Accounts/Accounts.ini".
    static QString AccountsFilePath();

    // 1. server login flags
    bool HideIssuedPassword = false;
    bool NoProfilePrompt = false;
    bool NoPasswordNeeded = false;
    bool TemplateLogin = false;
    // 2.
    QString LoginTemplate;
    // 3. absent when the account has no such file
    std::unique_ptr<QStringList> BanReasons;
    std::unique_ptr<QStringList> ActivationReasons;
    // 4.
    bool ShowLoginWindow = false;
    // 5., 6.
    quint16 Rights = 0;
    std::unique_ptr<QStringList> ChannelRights;
    // 7.-9.
    QByteArray ProfileBlob;
    QByteArray ProfileDigest;
    QByteArray PhotoDigest;
    // 10.-15.
    QString CurrentLogin;
    QString AcceptedLogin;
    QByteArray AcceptedDigest;
    QString PendingLogin;
    QByteArray PendingDigest;
    QString MessageStoreLogin;
    // 16.-18.
    QString StateText;
    quint32 ReplyTick = 0;
    bool StateSounds = true;
    bool StateMesImportance = true;
    bool StateTrayPopupMessages = true;
    // 19.-22.
    sAccounts SavedAccounts[MaxAccounts];
    qint32 Count = 0;
    qint32 CurrentIndex = -1;
    qint32 Current = 0;
    // 23.
    sStates States[MaxStates];
    qint32 StatesCount = 0;
    QString FullName;
    QString Birthday;
    QString Contacts;
    QString Work;
    QString Notes;
    QByteArray Photo;
    QByteArray BoardCache;
    // When another client last asked for the own profile (server 77); requests closer than 500 ms
    // to the previous one are not answered.
    quint32 ProfileRequestTick = 0;
};

// The one saved-accounts store of the program.
extern hvAccounts Accounts;
// CurrentIcon given to an account that AcceptLogin or SetPassword adds.
extern bool NewAccountFemale;
// Set by AcceptLogin; the hello reports it.
extern bool WasLoggedIn;

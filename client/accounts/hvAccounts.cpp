#include "client/accounts/hvAccounts.h"

#include "client/parts/Links.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/parts/ChatLines.h"
#include "client/parts/MainForm.h"
#include "client/parts/MessageWindows.h"
#include "client/accounts/TfInputPassword.h"
#include "platform/AnsiCodePage.h"
#include "platform/IniFile.h"
#include "client/foundation/text/NameRules.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/pictures/PictureKinds.h"

#include <QDir>
#include <QFile>
#include "client/parts/FormFacts.h"

// Accounts is built with the other support objects of the main form, in their fixed order
// (client/parts/SupportObjects.h).
bool NewAccountFemale = false;
bool WasLoggedIn = false;

hvAccounts::hvAccounts() { Init(); }

hvAccounts::~hvAccounts() { Cleanup(); }

void hvAccounts::Init() {
    HideIssuedPassword = NoProfilePrompt = NoPasswordNeeded = TemplateLogin = false;
    LoginTemplate.clear();
    BanReasons.reset();
    ActivationReasons.reset();
    ShowLoginWindow = false;
    Rights = 0;
    ChannelRights = std::make_unique<QStringList>();
    ProfileBlob.clear();
    ProfileDigest.clear();
    PhotoDigest.clear();
    CurrentLogin.clear();
    AcceptedLogin.clear();
    AcceptedDigest.clear();
    PendingLogin.clear();
    PendingDigest.clear();
    MessageStoreLogin.clear();
    StateText.clear();
    ReplyTick = 0;
    StateSounds = StateMesImportance = StateTrayPopupMessages = true;
    for (auto& a : SavedAccounts) a = sAccounts{};
    Count = 0;
    CurrentIndex = -1;
    Current = 0;
    for (auto& s : States) s = sStates{};
    StatesCount = 0;
    FullName.clear();
    Birthday.clear();
    Contacts.clear();
    Work.clear();
    Notes.clear();
    Photo.clear();
    BoardCache.clear();
}

void hvAccounts::Cleanup() {
    BanReasons.reset();
    ActivationReasons.reset();
    ChannelRights.reset();
}

QString hvAccounts::AccountsFilePath() { return CurrentDataFolder() + QStringLiteral("Config/Accounts/Accounts.ini"); }

bool hvAccounts::IsSafeFolderName(const QString& login) {
    if (login.isEmpty() || login == QLatin1String(".") || login == QLatin1String("..")) return false;
    for (QChar c : login)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0) return false;
    return true;
}

QString hvAccounts::AccountFolder(const QString& login) {
    if (!IsSafeFolderName(login)) return {};
    return CurrentDataFolder() + QStringLiteral("Config/Accounts/") + login + QLatin1Char('/');
}

void hvAccounts::LoadAccounts(const QString& path) {
    TMemIniFile ini(path);
    Count = ini.ReadInteger(QStringLiteral("Accounts"), QStringLiteral("Count"), 0);
    CurrentIndex = -1;
    Current = ini.ReadInteger(QStringLiteral("Accounts"), QStringLiteral("Current"), 0);
    ShowLoginWindow = !ini.ReadBool(QStringLiteral("Accounts"), QStringLiteral("HideWindow"), true);
    Count = qBound(0, Count, MaxAccounts);
    Current = qBound(0, Current, MaxAccounts - 1);
    int dropped = 0;
    for (int i = 0; i < Count;) {
        const QString section = QStringLiteral("Account_") + QString::number(i + dropped);
        sAccounts& a = SavedAccounts[i];
        a.Login = NormaliseNick(ini.ReadString(section, QStringLiteral("Login"), QString()), true);
        if (a.Login.isEmpty()) {
            // The entry's folder would be the accounts folder itself: drop the entry only.
            DeleteAccount(i, false);
            ++dropped;
            continue;
        }
        a.SavePassword = ini.ReadBool(section, QStringLiteral("SavePassword"), false);
        // A password typed into the file in plain text is taken in the ANSI code page, as the
        // login dialog takes a typed one, and held as its digest.
        a.Password = StringToAnsi(ini.ReadString(section, QStringLiteral("Password"), QString()));
        if (a.Password.size() != 32) a.Password = MD5Hex(a.Password);
        a.CurrentIcon = ini.ReadBool(section, QStringLiteral("CurrentIcon"), false) ? 1 : 0;
        ++i;
    }
}

void hvAccounts::SaveAccounts(const QString& path) {
    TMemIniFile ini(path);
    ini.WriteInteger(QStringLiteral("Accounts"), QStringLiteral("Count"), Count);
    ini.WriteInteger(QStringLiteral("Accounts"), QStringLiteral("Current"), CurrentIndex);
    ini.WriteBool(QStringLiteral("Accounts"), QStringLiteral("HideWindow"), !ShowLoginWindow);
    for (int i = 0; i < Count; ++i) {
        const QString section = QStringLiteral("Account_") + QString::number(i);
        const sAccounts& a = SavedAccounts[i];
        ini.WriteString(section, QStringLiteral("Login"), a.Login);
        ini.WriteBool(section, QStringLiteral("SavePassword"), a.SavePassword);
        ini.WriteString(section, QStringLiteral("Password"),
                        a.SavePassword ? QString::fromLatin1(a.Password) : QString());
        ini.WriteBool(section, QStringLiteral("CurrentIcon"), a.CurrentIcon != 0);
    }
    // Sections past Count are never read again; they go so that no digest of a deleted account
    // stays on disk.
    for (const QString& section : ini.ReadSections()) {
        if (!section.startsWith(QLatin1String("Account_"), Qt::CaseInsensitive)) continue;
        bool number = false;
        const int n = section.mid(8).toInt(&number);
        if (number && n >= Count) ini.EraseSection(section);
    }
    // Account files hold password digests: readable by the owner only.
    ini.UpdateFile(0600);
}

void hvAccounts::SaveAccounts() { SaveAccounts(AccountsFilePath()); }

int hvAccounts::FindAccount(const QString& login) const {
    for (int i = 0; i < Count; ++i)
        if (SavedAccounts[i].Login == login) return i;
    return -1;
}

bool hvAccounts::IsFemaleAccount(const QString& login) const {
    const int i = FindAccount(login);
    return i < 0 ? NewAccountFemale : SavedAccounts[i].CurrentIcon != 0;
}

bool hvAccounts::IsCurrentFemale() const {
    if (CurrentIndex < 0 || CurrentIndex >= Count) return false;
    return SavedAccounts[CurrentIndex].CurrentIcon != 0;
}

bool hvAccounts::GetSavePassword(const QString& login) const {
    const int i = FindAccount(login);
    return i < 0 ? true : SavedAccounts[i].SavePassword;
}

void hvAccounts::SetPassword(const QString& login, const QByteArray& digestHex, bool save) {
    int i = FindAccount(login);
    if (i < 0) {
        // A full store takes no further name: the callers keep it below 7, and writing past the
        // array would corrupt the store.
        if (Count >= MaxAccounts || !IsSafeFolderName(login)) return;
        i = Count++;
        SavedAccounts[i] = sAccounts{};
        SavedAccounts[i].Login = login;
        SavedAccounts[i].CurrentIcon = NewAccountFemale ? 1 : 0;
    }
    SavedAccounts[i].SavePassword = save;
    SavedAccounts[i].Password = save ? digestHex : QByteArray();
    SaveAccounts();
}

void hvAccounts::SetCurrentSavePassword(const QByteArray& digestHex, bool save) {
    if (CurrentIndex < 0 || CurrentIndex >= Count) return;
    SetPassword(SavedAccounts[CurrentIndex].Login, digestHex, save);
}

QByteArray hvAccounts::GetLoginCredential(int index, QWidget* owner) {
    if (index < 0 || index >= Count) return QByteArray(1, '\x01');
    sAccounts& a = SavedAccounts[index];
    if (a.SavePassword) return QByteArray(1, '\x01') + a.Password;
    if (NoPasswordNeeded) return QByteArray(1, '\x01') + MD5Hex(QByteArray());
    if (!fInputPassword.Get() || !fInputPassword->Execute(index, true, owner)) return QByteArray(1, '\x00');
    const QString typed = fInputPassword->PasswordText();
    const bool saveTicked = fInputPassword->SavePasswordTicked();
    const QByteArray digest = MD5Hex(typed);
    if (saveTicked && index < Count) {
        SavedAccounts[index].SavePassword = true;
        SavedAccounts[index].Password = digest;
        SaveAccounts();
    }
    return QByteArray(1, '\x01') + digest;
}

void hvAccounts::SetPendingLogin(const QString& login, const QByteArray& digest) {
    PendingLogin = login;
    PendingDigest = digest;
}

void hvAccounts::AcceptLogin(const QByteArray& digestHex, bool reloadStores) {
    AcceptedLogin = PendingLogin;
    AcceptedDigest = HexToBin16(digestHex);
    WasLoggedIn = true;
    if (reloadStores) {
        if (MessageStoreLogin != PendingLogin && MainFormWindow()) {
            hvLinks::OfMainForm()->messageWindows().LoadAccountMessages(PendingLogin);
        }
        MessageStoreLogin = PendingLogin;
    }
    int i = FindAccount(PendingLogin);
    if (i < 0) {
        if (!IsSafeFolderName(PendingLogin)) return;
        if (Count >= MaxAccounts) {
            // No room: the login is still accepted, but the name is not saved.
            if (MainFormWindow()) hvLinks::OfMainForm()->chatLines().SetHistoryAccount(PendingLogin);
            return;
        }
        i = Count++;
        SavedAccounts[i] = sAccounts{};
        SavedAccounts[i].Login = PendingLogin;
        SavedAccounts[i].CurrentIcon = NewAccountFemale ? 1 : 0;
        SavedAccounts[i].SavePassword = true;
    }
    SavedAccounts[i].Password = SavedAccounts[i].SavePassword ? digestHex : QByteArray();
    SelectAccount(i);
    SaveAccounts();
    if (MainFormWindow()) hvLinks::OfMainForm()->chatLines().SetHistoryAccount(PendingLogin);
}

void hvAccounts::DeleteAccount(int index, bool save) {
    if (index < 0 || index >= Count) return;
    const QString folder = AccountFolder(SavedAccounts[index].Login);
    if (!folder.isEmpty()) QDir(folder).removeRecursively();
    for (int k = index; k + 1 < Count; ++k) SavedAccounts[k] = SavedAccounts[k + 1];
    SavedAccounts[Count - 1] = sAccounts{};
    --Count;
    if (index < CurrentIndex)
        --CurrentIndex;
    else if (index == CurrentIndex)
        CurrentIndex = -1;
    if (save) SaveAccounts();
}

bool hvAccounts::CanManageChannel(const QString& channel) const {
    if (channel.startsWith(QLatin1Char(';')) || channel.startsWith(QLatin1Char('&'))) return false;
    if (Rights & 0x10) return true;
    if ((Rights & 0x20) && ChannelRights && ChannelRights->contains(channel, Qt::CaseSensitive)) return true;
    return false;
}

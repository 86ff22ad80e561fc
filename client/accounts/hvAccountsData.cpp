// The data of the account in use: profile, photo, presence states, board visit record and
// reason lists, and the profile packet 213.
#include "client/accounts/hvAccounts.h"

#include "client/parts/Links.h"
#include "client/language/LangString.h"
#include "client/parts/MainForm.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/parts/ChatLines.h"
#include "client/parts/ServerLink.h"
#include "platform/IniFile.h"
#include "client/foundation/text/NameRules.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/pictures/PictureKinds.h"

#include <QDir>
#include <QFile>

namespace {
constexpr int MaxPhotoBytes = 81921;
constexpr int MaxProfileBlob = 2276;

QString trimmedText(const QString& s) { return TrimBlanksAndControls(s); }

QStringList* loadLines(const QString& path) {
    if (!QFile::exists(path)) return nullptr;
    auto* list = new QStringList(ReadTextLines(path));
    return list;
}
}  // namespace

void hvAccounts::SelectAccount(int index) {
    if (index < 0 || index >= Count) return;
    const QString f = AccountFolder(SavedAccounts[index].Login);
    if (f.isEmpty()) return;
    QDir().mkdir(f);
    CurrentIndex = index;
    CurrentLogin = SavedAccounts[index].Login;
    StateText.clear();
    StateSounds = StateMesImportance = StateTrayPopupMessages = true;

    BoardCache = QFile::exists(f + QStringLiteral("board.hvd")) ? ReadFileBytes(f + QStringLiteral("board.hvd"))
                                                                : QByteArray();
    BanReasons.reset(loadLines(f + QStringLiteral("BanReasons.txt")));
    ActivationReasons.reset(loadLines(f + QStringLiteral("AccountActivationReasons.txt")));

    {
        TMemIniFile data(f + QStringLiteral("data.ini"));
        const QString sec = QStringLiteral("Account");
        FullName = trimmedText(data.ReadString(sec, QStringLiteral("FullName"), QString()).left(50));
        Birthday = trimmedText(data.ReadString(sec, QStringLiteral("Birthday"), QString()).left(25));
        Contacts = trimmedText(CommaTextToLines(data.ReadString(sec, QStringLiteral("Contacts"), QString())).left(350));
        Work = trimmedText(CommaTextToLines(data.ReadString(sec, QStringLiteral("Work"), QString())).left(350));
        Notes = trimmedText(CommaTextToLines(data.ReadString(sec, QStringLiteral("Notes"), QString())).left(1000));
    }

    Photo = QFile::exists(f + QStringLiteral("photo.hvd")) ? ReadFileBytes(f + QStringLiteral("photo.hvd"))
                                                           : QByteArray();
    if (Photo.size() > MaxPhotoBytes || (!Photo.isEmpty() && !VerifyKindedPictureBytes(Photo))) Photo.clear();

    SendProfileInfo();

    bool countPresent = false;
    {
        TMemIniFile st(f + QStringLiteral("States.ini"));
        countPresent = st.ValueExists(QStringLiteral("States"), QStringLiteral("Count"));
        StatesCount = qBound(3, st.ReadInteger(QStringLiteral("States"), QStringLiteral("Count"), 3), MaxStates);
        for (int k = 0; k < 3; ++k) {
            const bool on = k < 2;
            States[k].Sounds = States[k].MesImportance = States[k].TrayPopupMessages = on;
        }
        const QString builtInAway = LangString(QStringLiteral("AddState"), 3);
        int dropped = 0;
        for (int i = 3; i < StatesCount;) {
            const QString sec = QStringLiteral("State_") + QString::number(i + dropped);
            const QString t =
                trimmedText(NormaliseStateText(st.ReadString(sec, QStringLiteral("State"), QString()).left(64)));
            if (t == builtInAway) {
                --StatesCount;
                ++dropped;
                continue;
            }
            sStates& s = States[i];
            s.State = t;
            s.Sounds = st.ReadBool(sec, QStringLiteral("Sounds"), true);
            s.MesImportance = st.ReadBool(sec, QStringLiteral("MesImportance"), true);
            s.TrayPopupMessages = st.ReadBool(sec, QStringLiteral("TrayPopupMessages"), true);
            s.AgeIndx = static_cast<quint8>(st.ReadInteger(sec, QStringLiteral("AgeIndx"), 0) & 0xFF);
            ++i;
        }
    }
    if (MainFormWindow()) hvLinks::OfMainForm()->chatLines().LoadChannelOrder(f);
    if (!countPresent) SaveAccountData();
}

void hvAccounts::SaveAccountData() {
    if (CurrentIndex < 0 || CurrentIndex >= Count) return;
    const QString f = AccountFolder(SavedAccounts[CurrentIndex].Login);
    if (f.isEmpty()) return;
    QDir().mkdir(f);
    const QString photoPath = f + QStringLiteral("photo.hvd");
    if (Photo.isEmpty())
        QFile::remove(photoPath);
    else
        WriteFileBytes(Photo, photoPath);

    {
        TMemIniFile data(f + QStringLiteral("data.ini"));
        const QString sec = QStringLiteral("Account");
        data.WriteString(sec, QStringLiteral("FullName"), FullName);
        data.WriteString(sec, QStringLiteral("Birthday"), Birthday);
        data.WriteString(sec, QStringLiteral("Contacts"), LinesToCommaText(Contacts));
        data.WriteString(sec, QStringLiteral("Work"), LinesToCommaText(Work));
        data.WriteString(sec, QStringLiteral("Notes"), LinesToCommaText(Notes));
        data.WriteString(sec, QStringLiteral("Info_MD5"),
                         ProfileDigest.isEmpty() ? QString() : QString::fromLatin1(BinToHex16(ProfileDigest)));
        data.UpdateFile();
    }
    {
        TMemIniFile st(f + QStringLiteral("States.ini"));
        st.WriteInteger(QStringLiteral("States"), QStringLiteral("Count"), StatesCount);
        for (int n = 0; n < StatesCount; ++n) {
            const QString sec = QStringLiteral("State_") + QString::number(n);
            st.WriteString(sec, QStringLiteral("State"), States[n].State);
            st.WriteBool(sec, QStringLiteral("Sounds"), States[n].Sounds);
            st.WriteBool(sec, QStringLiteral("MesImportance"), States[n].MesImportance);
            st.WriteBool(sec, QStringLiteral("TrayPopupMessages"), States[n].TrayPopupMessages);
            if (n >= 3) st.WriteInteger(sec, QStringLiteral("AgeIndx"), States[n].AgeIndx);
        }
        st.UpdateFile();
    }
}

void hvAccounts::SendProfileInfo() {
    const QByteArray old = ProfileDigest;
    PhotoDigest = Photo.isEmpty() ? QByteArray() : HexToBin16(MD5Hex(Photo));
    if (PhotoDigest.isEmpty() && FullName.isEmpty() && Birthday.isEmpty() && Contacts.isEmpty() && Work.isEmpty() &&
        Notes.isEmpty()) {
        ProfileBlob.clear();
        ProfileDigest.clear();
    } else {
        for (int pass = 0; pass < 1000; ++pass) {
            const QByteArray raw = PackStringA8(PhotoDigest) + PackStringW8(FullName) + PackStringW8(Birthday) +
                                   PackStringW16(Contacts) + PackStringW16(Work) + PackStringW16(Notes);
            const QByteArray packed = CompressString(raw);
            if (packed.size() < raw.size())
                ProfileBlob = QByteArray(1, '\x01') + packed;
            else
                ProfileBlob = QByteArray(1, '\x00') + raw;
            if (ProfileBlob.size() <= MaxProfileBlob) break;
            if (Contacts.size() > 150) Contacts.chop(10);
            if (Work.size() > 150) Work.chop(10);
            if (Notes.size() > 150) Notes.chop(10);
        }
        ProfileDigest = HexToBin16(MD5Hex(ProfileBlob));
    }
    if (ProfileDigest != old && MainFormWindow()) hvLinks::OfMainForm()->serverLink().SendPacket(213, PackStringA8(ProfileDigest) + PackStringA16(ProfileBlob));
}

QByteArray hvAccounts::GetProfileDigest(const QString& login) const {
    const QString f = AccountFolder(login);
    if (f.isEmpty() || !QFile::exists(f + QStringLiteral("data.ini"))) return {};
    TMemIniFile data(f + QStringLiteral("data.ini"));
    QByteArray v = data.ReadString(QStringLiteral("Account"), QStringLiteral("Info_MD5"), QString()).toLatin1();
    if (v.size() == 32) v = HexToBin16(v);
    return v.size() == 16 ? v : QByteArray();
}

int hvAccounts::FindState(const QString& text) const {
    for (int i = 0; i < StatesCount; ++i)
        if (States[i].State == text) return i;
    return -1;
}

int hvAccounts::AddState(const QString& text, bool sounds, bool mesImportance, bool trayPopupMessages) {
    int i = FindState(text);
    if (i < 0) {
        if (StatesCount >= MaxStates) {
            int victim = 3;
            for (int k = 4; k < StatesCount; ++k)
                if (States[k].AgeIndx > States[victim].AgeIndx) victim = k;
            DeleteState(victim);
        }
        i = StatesCount++;
        States[i].AgeIndx = 0;
    }
    States[i].State = text;
    States[i].Sounds = sounds;
    States[i].MesImportance = mesImportance;
    States[i].TrayPopupMessages = trayPopupMessages;
    return i;
}

void hvAccounts::DeleteState(int index) {
    if (index < 3 || index >= StatesCount) return;
    for (int k = index; k + 1 < StatesCount; ++k) States[k] = States[k + 1];
    States[StatesCount - 1] = sStates{};
    --StatesCount;
}

void hvAccounts::SaveBoardCache() {
    if (CurrentLogin.isEmpty()) return;
    const QString f = AccountFolder(CurrentLogin);
    if (f.isEmpty()) return;
    WriteFileBytes(BoardCache, f + QStringLiteral("board.hvd"));
}

void hvAccounts::SaveReasonLists() {
    const QString f = AccountFolder(CurrentLogin);
    if (f.isEmpty()) return;
    if (BanReasons) WriteTextLines(*BanReasons, f + QStringLiteral("BanReasons.txt"));
    if (ActivationReasons) WriteTextLines(*ActivationReasons, f + QStringLiteral("AccountActivationReasons.txt"));
}

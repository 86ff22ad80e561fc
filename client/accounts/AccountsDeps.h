#pragma once
// What the accounts code uses of the rest of the client, gathered in one place.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/text/NameRules.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/pictures/PictureKinds.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/WideStrings.h"
#include "platform/IniFile.h"

class QWidget;

namespace accdeps {

// Account files hold password digests: they are written readable by the owner only.
class Ini : public TMemIniFile {
public:
    explicit Ini(const QString& path) : TMemIniFile(path) {}
    void UpdateFileWithMode0600() const { UpdateFile(0600); }
};

QString dataFolder();
QString LangString(const QString& section, int index);
// MD5Hex of the password text in the ANSI code page.
QByteArray PasswordDigestHex(const QString& password);
QString TrimBlanksAndControls(const QString& s);
QStringList ReadTextLines(const QString& path);
void WriteTextLines(const QStringList& lines, const QString& path);
void SendServerPacket(int command, const QByteArray& payload);
// Where packets go while there is no main form (tests of the store alone).
extern std::function<void(int command, const QByteArray& payload)> PacketHook;
bool AskPassword(int index, bool maySave, QWidget* owner, QString& typed, bool& saveTicked);
void LoadMessageStores(const QString& login);
void SetHistoryAccount(const QString& login);
void LoadChannelOrder(const QString& folder);
QString ReplaceFirst(const QString& text, const QString& pattern, const QString& replacement);
// The program's message box: icon 0 none, 1 warning, 2 error, 3 information; buttons 0 OK,
// 1 Yes and No; answer 1 OK, 6 Yes, 7 No.
int MessageBox(const QString& text, int icon, int buttons);
// Tests answer message boxes through this instead of a modal window.
extern std::function<int(const QString& text, int icon, int buttons)> MessageBoxHook;

}  // namespace accdeps


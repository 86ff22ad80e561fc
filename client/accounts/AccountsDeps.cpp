#include "client/accounts/AccountsDeps.h"

#include <QFile>
#include <QStringDecoder>

#include "client/accounts/LoginLinks.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/startup/TfChatClient.h"
#include "client/foundation/dialogs/TfInputPassword.h"

namespace accdeps {

QString dataFolder() { return loginlinks::DataFolderText(); }

QString LangString(const QString& section, int index) {
    return fChatClient ? fChatClient->GetLangString(section, index) : QString();
}

QByteArray PasswordDigestHex(const QString& password) { return MD5Hex(password); }

QString TrimBlanksAndControls(const QString& s) {
    int b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 0x20) ++b;
    while (e > b && s[e - 1].unicode() <= 0x20) --e;
    return s.mid(b, e - b);
}

QStringList ReadTextLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString text = TMemIniFile::DecodeFileText(f.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

void WriteTextLines(const QStringList& lines, const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    QString text;
    for (const QString& l : lines) text += l + QLatin1String("\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    f.write(bytes);
}

std::function<void(int, const QByteArray&)> PacketHook;

void SendServerPacket(int command, const QByteArray& payload) {
    if (PacketHook) PacketHook(command, payload);
    if (fChatClient) fChatClient->SendLoginPacket(command, payload);
}

bool AskPassword(int index, bool maySave, QWidget* owner, QString& typed, bool& saveTicked) {
    if (!fInputPassword || !fInputPassword->Execute(index, maySave, owner)) return false;
    typed = fInputPassword->PasswordText();
    saveTicked = fInputPassword->SavePasswordTicked();
    return true;
}

QString ReplaceFirst(const QString& text, const QString& pattern, const QString& replacement) {
    QString out = text;
    const int at = out.indexOf(pattern);
    if (at >= 0) out.replace(at, pattern.size(), replacement);
    return out;
}

std::function<int(const QString&, int, int)> MessageBoxHook;

int MessageBox(const QString& text, int icon, int buttons) {
    if (MessageBoxHook) return MessageBoxHook(text, icon, buttons);
    return ShowMessageBox(text, icon, buttons);
}

void LoadMessageStores(const QString& login) {
    if (fChatClient) loginlinks::LoadMessageStores(*fChatClient, login);
}

void SetHistoryAccount(const QString& login) {
    if (fChatClient) loginlinks::SetHistoryAccount(*fChatClient, login);
}

void LoadChannelOrder(const QString& folder) {
    if (fChatClient) loginlinks::LoadChannelOrder(*fChatClient, folder);
}

}  // namespace accdeps

namespace loginlinks {
namespace {
QString g_dataFolderOverride;
}
void SetDataFolderOverride(const QString& folder) { g_dataFolderOverride = folder; }
QString DataFolderText() {
    if (!g_dataFolderOverride.isEmpty()) return g_dataFolderOverride;
    return fChatClient ? fChatClient->DataFolder : QString();
}
}  // namespace loginlinks

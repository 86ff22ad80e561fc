#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// Per-channel local settings (Config/ChannelSettings.ini) and the per-account tab order of the
// channels (channels_sort.hvd, stored scrambled).
struct sIndividualSettings {
    QString Channel;
    quint8 NewMessagesIndication = 0;
    quint8 TrayPopupMessages = 0;
    quint8 Sounds = 0;
    quint8 History = 0;
    quint8 EnterLeaveMessages = 0;
    quint8 ChangeStateMessages = 0;
    quint8 VideoClips = 0;

    quint8 Mode(int n) const;
    void SetMode(int n, quint8 value);
    bool operator==(const sIndividualSettings&) const = default;
};

constexpr int kMaxIndividualSettings = 100;
constexpr int kMaxChannelOrder = 16;

// Every item of the file; a count outside 0..100 gives none, a mode outside 0..2 (low 8 bits)
// gives 0.
std::vector<sIndividualSettings> LoadIndividualSettingsFile(const QString& path);
// Writes Items/Count and every item (other contents of the file kept), UTF-16 with a BOM.
void SaveIndividualSettingsFile(const QString& path, const std::vector<sIndividualSettings>& items);
// Writes Items/Count and the one section of item `index`.
void SaveIndividualSettingsItemFile(const QString& path, const std::vector<sIndividualSettings>& items, int index);

struct sChannelOrder {
    QString ActiveChannel;
    QStringList Channels;   // at most 16, left to right
};
// The position-keyed scrambler: byte i (1-based) is combined by exclusive-or with a key byte
// derived from i alone. The same call scrambles and unscrambles.
void ScrambleChannelOrder(QByteArray& bytes);
QByteArray EncodeChannelOrder(const sChannelOrder& order);   // scrambled file content
// False for a missing file, one of 0 or 1 bytes, or a count above 16; the order is then the
// default: active "main", channels {"main"}. A file cut short gives empty names where it ends.
bool DecodeChannelOrder(const QByteArray& file, sChannelOrder& order);

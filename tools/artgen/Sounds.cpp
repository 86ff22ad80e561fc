// The default event sounds: short tones with a soft attack and decay, 16-bit mono WAV.
#include "Generators.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <cmath>

namespace {

void writeWav(const QString& path, const QList<QPair<double, double>>& notes)
{
    const int rate = 22050;
    QByteArray pcm;
    for (const auto& note : notes) {
        const int n = int(note.second * rate);
        for (int i = 0; i < n; ++i) {
            const double t = double(i) / rate;
            const double env = std::min(1.0, t / 0.01) * std::exp(-4.0 * t / note.second);
            const double v = note.first > 0 ? 0.45 * env * (std::sin(2 * M_PI * note.first * t) + 0.25 * std::sin(4 * M_PI * note.first * t)) : 0.0;
            const qint16 sample = qint16(std::lround(std::clamp(v, -1.0, 1.0) * 32000));
            char b[2];
            qToLittleEndian(sample, b);
            pcm.append(b, 2);
        }
    }
    QByteArray wav("RIFF");
    auto u32 = [&wav](quint32 v) { char b[4]; qToLittleEndian(v, b); wav.append(b, 4); };
    auto u16 = [&wav](quint16 v) { char b[2]; qToLittleEndian(v, b); wav.append(b, 2); };
    u32(quint32(36 + pcm.size()));
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    wav.append("data");
    u32(quint32(pcm.size()));
    wav.append(pcm);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(wav);
}

}  // namespace

void GenerateSounds(const QString& folder)
{
    // The event sounds by the names the program looks for, in the default sound folder.
    const QString f = folder + QStringLiteral("Default/");
    writeWav(f + QStringLiteral("message.wav"), {{880, 0.09}, {1320, 0.16}});
    writeWav(f + QStringLiteral("chatret.wav"), {{1175, 0.05}});
    writeWav(f + QStringLiteral("chat.wav"), {{988, 0.07}});
    writeWav(f + QStringLiteral("chat_priv.wav"), {{660, 0.08}, {990, 0.08}, {1320, 0.16}});
    writeWav(f + QStringLiteral("userjoin.wav"), {{523, 0.07}, {784, 0.12}});
    writeWav(f + QStringLiteral("userleav.wav"), {{784, 0.07}, {523, 0.12}});
    writeWav(f + QStringLiteral("change.wav"), {{659, 0.06}});
    writeWav(f + QStringLiteral("chanjoin.wav"), {{440, 0.06}, {660, 0.06}, {880, 0.14}});
    writeWav(f + QStringLiteral("files.wav"), {{1046, 0.1}, {784, 0.16}});
    writeWav(f + QStringLiteral("ringin.wav"), {{740, 0.18}, {0, 0.08}, {740, 0.18}, {0, 0.08}, {988, 0.25}});
    writeWav(f + QStringLiteral("act_request.wav"), {{587, 0.1}, {880, 0.1}, {587, 0.14}});
}

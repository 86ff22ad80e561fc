#pragma once
#include "richview/RichView.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>

// A small style sheet: 0 plain, 1 system, 2 link with a hover colour, 3 bold header.
inline void FillTestStyle(RVStyle& style)
{
    std::vector<RVTextStyle> text(4);
    text[0].StyleName = QStringLiteral(":PLAIN:");
    text[1].StyleName = QStringLiteral(":SYSTEM:");
    text[1].Color = Qt::darkGray;
    text[2].StyleName = QStringLiteral(":URL:");
    text[2].Color = Qt::blue;
    text[2].HoverColor = Qt::red;
    text[2].Jump = true;
    text[3].StyleName = QStringLiteral("header");
    text[3].Bold = true;
    text[3].Color = QColor(0x80, 0, 0);
    for (auto& t : text)
        t.FontName = QStringLiteral("DejaVu Sans");
    style.SetTextStyles(text);
    std::vector<RVParaStyle> para(3);
    para[1].Alignment = RVAlignment::Center;
    para[2].Alignment = RVAlignment::Right;
    style.SetParaStyles(para);
}

// The number of pixels that differ between two images; images of different sizes differ in every
// pixel and one more.
inline int PixelDifferences(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// A solid picture of the given size, as PNG or GIF bytes.
inline QByteArray PictureBytes(QSize size, QColor color, const char* format = "PNG")
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A two-frame animated GIF (16x16, red then blue, 50 ms each), written by hand: Qt reads GIF
// but does not write it.
inline QByteArray AnimatedGifBytes()
{
    QByteArray g;
    auto u16 = [&](int v) { g.append(char(v & 0xFF)); g.append(char((v >> 8) & 0xFF)); };
    g.append("GIF89a");
    u16(16); u16(16);
    g.append(char(0xF1)); g.append(char(0)); g.append(char(0));   // global table of 4 colours
    const unsigned char palette[12] = {255, 0, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255};
    g.append(reinterpret_cast<const char*>(palette), 12);
    // Loop forever.
    g.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (int frame = 0; frame < 2; ++frame) {
        g.append("\x21\xF9\x04\x00", 4); u16(5); g.append(char(0)); g.append(char(0));   // 50 ms
        g.append(char(0x2C)); u16(0); u16(0); u16(16); u16(16); g.append(char(0));
        // LZW with code size 2: clear, then 256 pixels of one colour index as single codes,
        // re-clearing before the table would grow past 3 bits.
        g.append(char(2));
        QByteArray data;
        quint32 acc = 0;
        int bits = 0;
        auto put = [&](int code, int size) {
            acc |= quint32(code) << bits;
            bits += size;
            while (bits >= 8) { data.append(char(acc & 0xFF)); acc >>= 8; bits -= 8; }
        };
        for (int i = 0; i < 256; ++i) {
            if (i % 2 == 0)
                put(4, 3);   // clear keeps the code width at 3 bits
            put(frame, 3);
        }
        put(5, 3);           // end of information
        if (bits > 0)
            data.append(char(acc & 0xFF));
        for (int i = 0; i < data.size(); i += 255) {
            const QByteArray block = data.mid(i, 255);
            g.append(char(block.size()));
            g.append(block);
        }
        g.append(char(0));
    }
    g.append(char(0x3B));
    return g;
}

#include "platform/TestCameraPattern.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace {

constexpr int kColumns = 12;
constexpr int kCodeRows = 4;
// The code takes the top half of the frame: each row an eighth of its height.
constexpr int kRowsInFrame = 8;
constexpr QRgb kBlack = 0xFF101010;
constexpr QRgb kWhite = 0xFFF0F0F0;

QRect cellRect(QSize size, int column, int row)
{
    const int x0 = size.width() * column / kColumns;
    const int x1 = size.width() * (column + 1) / kColumns;
    const int y0 = size.height() * row / kRowsInFrame;
    const int y1 = size.height() * (row + 1) / kRowsInFrame;
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

// Bit b (0..23) of the code stands in row b / 12, column b % 12; its inverse two rows lower.
bool codeBit(uint32_t code, int bit) { return (code >> bit) & 1u; }

}  // namespace

QImage DrawTestCameraFrame(QSize size, uint32_t counter, int camera)
{
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    const uint32_t code = (counter & kTestCameraCounterMask) | (uint32_t(camera & 0xF) << 20);
    QPainter p(&image);
    for (int bit = 0; bit < 2 * kColumns; ++bit) {
        const bool on = codeBit(code, bit);
        p.fillRect(cellRect(size, bit % kColumns, bit / kColumns), QColor::fromRgb(on ? kWhite : kBlack));
        p.fillRect(cellRect(size, bit % kColumns, bit / kColumns + 2), QColor::fromRgb(on ? kBlack : kWhite));
    }
    // The moving half: a colour ramp with a bar that steps across it frame by frame.
    const QRect lower(0, size.height() / 2, size.width(), size.height() - size.height() / 2);
    QLinearGradient ramp(lower.topLeft(), lower.topRight());
    const int hue = (camera * 97) % 360;
    ramp.setColorAt(0, QColor::fromHsv(hue, 160, 120));
    ramp.setColorAt(1, QColor::fromHsv((hue + 60) % 360, 200, 220));
    p.fillRect(lower, ramp);
    const int barWidth = qMax(2, size.width() / 16);
    const int travel = qMax(1, size.width() - barWidth);
    const int barX = int((uint64_t(counter) * 4) % uint64_t(2 * travel));
    p.fillRect(QRect(barX < travel ? barX : 2 * travel - barX, lower.top(), barWidth, lower.height()), Qt::white);
    if (lower.height() >= 24) {
        QFont font = p.font();
        font.setPixelSize(qMax(8, lower.height() / 5));
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(lower.adjusted(4, 0, -4, -2), Qt::AlignLeft | Qt::AlignBottom,
                   QStringLiteral("Test camera %1   #%2").arg(camera + 1).arg(counter & kTestCameraCounterMask));
    }
    return image;
}

bool ReadTestCameraFrame(const QImage& frame, uint32_t& counter, int& camera)
{
    if (frame.isNull() || frame.width() < kColumns * 2 || frame.height() < kRowsInFrame * 2)
        return false;
    const QImage image = frame.convertToFormat(QImage::Format_RGB32);
    // The mean grey of the middle half of a cell, away from its edges where JPEG and scaling blur.
    auto cellLevel = [&image](int column, int row) {
        const QRect cell = cellRect(image.size(), column, row);
        const QRect inner = cell.adjusted(cell.width() / 4, cell.height() / 4, -cell.width() / 4, -cell.height() / 4);
        qint64 sum = 0, count = 0;
        for (int y = inner.top(); y <= inner.bottom(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = inner.left(); x <= inner.right(); ++x, ++count)
                sum += qGray(line[x]);
        }
        return count ? int(sum / count) : -1;
    };
    uint32_t code = 0;
    for (int bit = 0; bit < 2 * kColumns; ++bit) {
        const int level = cellLevel(bit % kColumns, bit / kColumns);
        const int inverse = cellLevel(bit % kColumns, bit / kColumns + 2);
        // A cell and its inverse must stand clearly apart, one light, one dark.
        const bool on = level > 160 && inverse < 96;
        const bool off = level < 96 && inverse > 160;
        if (!on && !off)
            return false;
        if (on)
            code |= 1u << bit;
    }
    counter = code & kTestCameraCounterMask;
    camera = int(code >> 20);
    return true;
}

#pragma once
#include <QSize>

#include <cstdint>

class QImage;

// What the test cameras draw, and reading it back. The top half of a frame is a grid of 12 x 4
// black or white cells: the first two rows carry 24 bits (the frame counter in the low 20, the
// camera's number in the high 4), the last two rows the same bits inverted, so a reader can tell
// a frame it read right from noise. The cells are large enough to survive JPEG at the lowest
// quality and scaling down to 96 x 72. The bottom half shows a bar that moves with the counter
// and the camera's name, for people looking at the picture.
constexpr uint32_t kTestCameraCounterMask = 0xFFFFF;

// Draws frame `counter` (taken modulo 2^20) of camera `camera` (0..15) into a new 32-bit bitmap.
QImage DrawTestCameraFrame(QSize size, uint32_t counter, int camera);
// Reads the counter and camera number of a frame drawn by DrawTestCameraFrame, also after JPEG
// and scaling; false when the picture carries no such code.
bool ReadTestCameraFrame(const QImage& frame, uint32_t& counter, int& camera);

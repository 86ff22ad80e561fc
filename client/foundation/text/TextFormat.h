#pragma once
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

class QSpinBox;

// Small conversions many windows share: sizes and bit rates for people, the skin's colour
// notation with its two seasonal colours, durations in day, hour and minute boxes, comma
// notation of line lists, line-break escapes, byte strings carried in UTF-16 texts, sound buffer
// sizes and a few list helpers. No state; any thread (the spin-box helpers: the UI thread).

// x rounded to n decimals (n below 1: to a whole number), halves rounded up.
double RoundToDigits(int n, double x);
// "<1 KB", "512 KB", "1.5 MB", "100 MB" (the locale's decimal separator).
QString FormatFileSize(qint64 bytes);
// "0 Mbit/s", "0.01 Mbit/s", "2.5 Mbit/s", "10 Mbit/s".
QString FormatBitrate(qint32 bytesPerSecond);

// Colours are the VCL colour value: red in bits 0-7, green 8-15, blue 16-23.
// The seasonal colour for today (variant 1, or 2 for any other value); the second form for a
// given date.
quint32 GetSeasonalColour(int variant);
quint32 GetSeasonalColour(int variant, const QDate& date);
// "dynamic_1", "dynamic_2", "RGB(r,g,b)" or an integer; spaces ignored; 0 on any error.
quint32 ParseColour(const QByteArray& text);
QByteArray FormatColourRGB(quint32 colour);

// Lines (CR LF, CR or LF separated) as the VCL string list's comma text, and back (every line
// followed by CR LF).
QString LinesToCommaText(const QString& text);
QString CommaTextToLines(const QString& commaText);
// Every backslash-n pair becomes a line feed.
QString ExpandNewlineEscapes(const QString& text);

// A byte string in a UTF-16 text: first code unit 1 for an odd count, 0 for an even one, then
// the bytes two per code unit, first byte in the low half.
QString PackBytesInStringW(const QByteArray& bytes);
QByteArray UnpackBytesFromStringW(const QString& text);

// Durations are VCL date-time differences in days.
double GetDurationFromSpinEdits(const QSpinBox* days, const QSpinBox* hours, const QSpinBox* minutes);
void SetSpinEditsFromDuration(QSpinBox* days, QSpinBox* hours, QSpinBox* minutes, double duration);
void SplitDuration(double duration, int& days, int& hours, int& minutes);
int GetSpinEditInt(const QSpinBox* spinEdit);

// The text without leading and trailing blanks and control characters (code points up to 0x20).
QString TrimBlanksAndControls(const QString& text);

// The longest chat text the views lay out and the history keeps, in UTF-16 code units: the
// longest message the server may allow, and the cap for greetings and other texts the server
// sends in chat (a longer one is cut).
inline constexpr int ChatTextMaxUnits = 40000;
// The text cut to at most max code units, never between the two halves of a surrogate pair.
QString CutTextToUnits(const QString& text, int max);

// Index of the first item equal to the text, case-sensitively; -1 when none.
int IndexOfExact(const QStringList& list, const QString& text);

// Mono PCM sizes; 0 when the rate or sample size makes no sense.
qint32 PcmBytesToMs(qint32 bytes, qint32 sampleRate, qint32 bitsPerSample);
qint32 PcmMsToBytes(qint32 ms, qint32 sampleRate, qint32 bitsPerSample);
// The value's share of the range as one of n choices; out of range gives n - 1.
int MapByteToIndex(int n, int range, int value);

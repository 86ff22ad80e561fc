/*
 * Converts between Qt date-times and day counts held in a double, and derives month numbers and
 * folder names from them. Conversions back split a value with floor into a whole day and a
 * fraction that is never negative, which fits how the values are made. Code that needs the present
 * time goes through VclNow, so a clock set with SetVclClock governs it.
 */
#include "client/chat/files/VclTime.h"

#include <QLocale>

#include <cmath>

namespace {

// A local static is built on first use, so a clock can be set even during static initialisation.
std::function<double()>& clockSource()
{
    static std::function<double()> source;
    return source;
}

const QDate kEpoch(1899, 12, 30);

} // namespace

// Noon on 1900-01-01 gives 2.5. Before the epoch the time still adds forward: 18:00 on 1899-12-29
// is -1 + 0.75 = -0.25.
double DateTimeToVcl(const QDateTime& time)
{
    const QDateTime local = time.toLocalTime();
    const qint64 days = kEpoch.daysTo(local.date());
    const double fraction = local.time().msecsSinceStartOfDay() / 86400000.0;
    return double(days) + fraction;
}

QDateTime VclToDateTime(double value)
{
    // Rejects NaN and infinity too, which could not be converted to an integer below.
    if (!std::isfinite(value) || value < -693593.0 || value > 2958466.0)
        return QDateTime(kEpoch, QTime(0, 0));
    const double whole = std::floor(value);
    const qint64 ms = qint64(std::llround((value - whole) * 86400000.0));
    return QDateTime(kEpoch.addDays(qint64(whole)), QTime(0, 0)).addMSecs(ms);
}

void VclToWallClock(double value, QDate& date, QTime& time)
{
    if (!std::isfinite(value) || value < -693593.0 || value > 2958466.0) {
        date = kEpoch;
        time = QTime(0, 0);
        return;
    }
    const double whole = std::floor(value);
    qint64 ms = qint64(std::llround((value - whole) * 86400000.0));
    // Rounding can reach a full day: 1.9999999999 gives 86,400,000 ms, which becomes midnight of
    // the next day instead of an invalid time.
    date = kEpoch.addDays(qint64(whole) + ms / 86400000);
    time = QTime::fromMSecsSinceStartOfDay(int(ms % 86400000));
}

QString VclShortDateLongTimeText(double value)
{
    QDate date;
    QTime time;
    VclToWallClock(value, date, time);
    const QLocale locale;
    return locale.toString(date, QLocale::ShortFormat) + QLatin1Char(' ') + locale.toString(time, QLocale::LongFormat);
}

double VclNow()
{
    if (clockSource())
        return clockSource()();
    // Asking for the local time zone costs file-system calls on every query; the offset from UTC
    // is kept for a minute, so a change of daylight-saving time shows within that minute.
    static thread_local qint64 offsetFrom = 0, offsetUntil = 0;
    static thread_local qint64 offsetMs = 0;
    const qint64 utc = QDateTime::currentMSecsSinceEpoch();
    // The first test catches a system clock that was set back; the initial zeros force a lookup on
    // the first call in each thread.
    if (utc < offsetFrom || utc >= offsetUntil) {
        offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(utc).offsetFromUtc()) * 1000;
        offsetFrom = utc;
        offsetUntil = utc + 60000;
    }
    // 25569 days lie between 1899-12-30 and 1970-01-01.
    return 25569.0 + double(utc + offsetMs) / 86400000.0;
}

void SetVclClock(std::function<double()> clock) { clockSource() = std::move(clock); }

// March 2024 gives 2024 * 12 + 3 = 24291. An unusable value counts as day 0, in December 1899,
// which gives 22800.
int VclMonthNumber(double value)
{
    if (!std::isfinite(value) || value < -693593.0 || value > 2958466.0)
        value = 0;
    const QDate date = kEpoch.addDays(qint64(std::floor(value)));
    return date.year() * 12 + date.month();
}

QString MonthFolderName(int monthNumber)
{
    int year = monthNumber / 12;
    int month = monthNumber % 12;
    // December leaves no remainder: 22800 / 12 is 1900, so the year steps back and the name is
    // "1899_12".
    if (month == 0) {
        month = 12;
        --year;
    }
    return QStringLiteral("%1_%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

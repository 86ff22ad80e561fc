#include "client/chat/files/VclTime.h"

#include <cmath>

namespace {

std::function<double()>& clockSource()
{
    static std::function<double()> source;
    return source;
}

const QDate kEpoch(1899, 12, 30);

} // namespace

double DateTimeToVcl(const QDateTime& time)
{
    const QDateTime local = time.toLocalTime();
    const qint64 days = kEpoch.daysTo(local.date());
    const double fraction = local.time().msecsSinceStartOfDay() / 86400000.0;
    return double(days) + fraction;
}

QDateTime VclToDateTime(double value)
{
    if (!std::isfinite(value) || value < -693593.0 || value > 2958466.0)
        return QDateTime(kEpoch, QTime(0, 0));
    const double whole = std::floor(value);
    const qint64 ms = qint64(std::llround((value - whole) * 86400000.0));
    return QDateTime(kEpoch.addDays(qint64(whole)), QTime(0, 0)).addMSecs(ms);
}

double VclNow()
{
    if (clockSource())
        return clockSource()();
    return DateTimeToVcl(QDateTime::currentDateTime());
}

void SetVclClock(std::function<double()> clock) { clockSource() = std::move(clock); }

int VclMonthNumber(double value)
{
    const QDate date = VclToDateTime(value).date();
    return date.year() * 12 + date.month();
}

QString MonthFolderName(int monthNumber)
{
    int year = monthNumber / 12;
    int month = monthNumber % 12;
    if (month == 0) {
        month = 12;
        --year;
    }
    return QStringLiteral("%1_%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

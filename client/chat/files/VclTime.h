#pragma once
#include <QDateTime>
#include <functional>

// Date-times as the history and cache files store them: days since 1899-12-30 in local time, the
// fraction being the time of day (a double). The clock behind Now can be replaced by tests.
double VclNow();
void SetVclClock(std::function<double()> clock);   // empty function: the system clock again
double DateTimeToVcl(const QDateTime& time);
QDateTime VclToDateTime(double value);
// The date and the time of day a value holds, as a wall clock shows them: no time zone is looked
// up, and noon stays noon on the days the clocks change. Values out of range give the epoch.
void VclToWallClock(double value, QDate& date, QTime& time);
// A value as the lists show it: the wall clock's short date and long time (seconds included).
QString VclShortDateLongTimeText(double value);
// Month number of a date-time: year * 12 + month (1..12).
int VclMonthNumber(double value);
// Folder name of a month number: "YYYY_MM" (a remainder of 0 is month 12 of the year before).
QString MonthFolderName(int monthNumber);

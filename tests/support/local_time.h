#pragma once
// A local date and time for tests that inject the clock.

#include <ctime>

inline std::tm local_time(int year, int month, int day, int hour = 14, int minute = 15, int second = 0)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;  // the zone's own rule: summer time must not shift the hour
    std::mktime(&t);  // fills in the day of the week and of the year
    return t;
}

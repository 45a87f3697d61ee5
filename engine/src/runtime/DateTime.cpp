/*
 * Stores a moment as one count of seconds since 1970-01-01 00:00:00 and converts it to and from
 * calendar fields. The constructor checks the fields and folds them into that count; each accessor
 * derives its field from the count anew, and ToString prints all six. The accessors divide
 * rounding down, so moments before 1970 split into proper fields too.
 */
#include "engine/runtime/DateTime.h"

#include <cstdio>

#include "engine/core/Exceptions.h"

namespace engine {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // January and February count as months of the year before, which puts the leap day at the very
    // end of the shifted year.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. Subtracting 399 makes the truncating division round
    // down for negative years, which keeps yoe within 0..399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day within a year that starts on 1 March. For 1 April the month term is 1, and (153 + 2) / 5
    // = 31 days lie before it.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 moves day zero to 1970-01-01: that date has era 4 and doe 135080, and 584388 + 135080
    // - 719468 is 0.
    return era * 146097 + doe - 719468;
}

struct Civil {
    int64_t year;
    int month, day;
};

Civil CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365; otherwise the last days of an era would land
    // in year 400 instead of 399.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Undoes the March start: January and February belong to the next calendar year.
    return {yoe + era * 400 + (m <= 2), m, d};
}

// Plain division truncates towards zero: -1 / 86400 is 0, but FloorDiv(-1, 86400) is -1, so the
// second before the epoch falls on 1969-12-31.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

}  // namespace

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second) {
    // The month is tested before DaysInMonth runs, because that function indexes its table with
    // month - 1.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        throw ArgumentOutOfRangeException("", "Year, Month, and Day parameters describe an un-representable DateTime.");
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        throw ArgumentOutOfRangeException("", "Hour, Minute, and Second parameters describe an un-representable DateTime.");
    mUnixSeconds = DaysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

DateTime DateTime::FromUnixTimeSeconds(int64_t seconds) {
    if (seconds < kMinUnixSeconds || seconds > kMaxUnixSeconds)
        throw ArgumentOutOfRangeException("seconds", "Valid values are between " + std::to_string(kMinUnixSeconds) +
                                                         " and " + std::to_string(kMaxUnixSeconds) + ", inclusive.");
    return DateTime(FromSeconds{}, seconds);
}

int DateTime::Year() const noexcept {
    return static_cast<int>(CivilFromDays(FloorDiv(mUnixSeconds, kSecondsPerDay)).year);
}
int DateTime::Month() const noexcept { return CivilFromDays(FloorDiv(mUnixSeconds, kSecondsPerDay)).month; }
int DateTime::Day() const noexcept { return CivilFromDays(FloorDiv(mUnixSeconds, kSecondsPerDay)).day; }
int DateTime::Hour() const noexcept {
    // For -1 the day is -1 and the remainder 86399, which gives hour 23.
    return static_cast<int>((mUnixSeconds - FloorDiv(mUnixSeconds, kSecondsPerDay) * kSecondsPerDay) / 3600);
}
int DateTime::Minute() const noexcept {
    return static_cast<int>((mUnixSeconds - FloorDiv(mUnixSeconds, 3600) * 3600) / 60);
}
int DateTime::Second() const noexcept { return static_cast<int>(mUnixSeconds - FloorDiv(mUnixSeconds, 60) * 60); }

std::string DateTime::ToString() const {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", Year(), Month(), Day(), Hour(), Minute(), Second());
    return text;
}

}  // namespace engine

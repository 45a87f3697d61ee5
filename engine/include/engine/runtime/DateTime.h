// A calendar date and clock time to the second, in UTC, within the class library's range
// (0001-01-01 00:00:00 to 9999-12-31 23:59:59): what a Unix time stamp becomes when the SDK layer
// hands typed values to analytics adapters. A plain value; any thread.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace engine {

class DateTime {
public:
    static constexpr int64_t kMinUnixSeconds = -62135596800;  // 0001-01-01 00:00:00
    static constexpr int64_t kMaxUnixSeconds = 253402300799;  // 9999-12-31 23:59:59

    // Raises ArgumentOutOfRangeException for fields outside the calendar or the range.
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    // The instant `seconds` after 1970-01-01 00:00:00 UTC; ArgumentOutOfRangeException ("seconds")
    // outside the range.
    static DateTime FromUnixTimeSeconds(int64_t seconds);

    int64_t ToUnixTimeSeconds() const noexcept { return mUnixSeconds; }
    int Year() const noexcept;
    int Month() const noexcept;
    int Day() const noexcept;
    int Hour() const noexcept;
    int Minute() const noexcept;
    int Second() const noexcept;
    // "yyyy-MM-dd HH:mm:ss".
    std::string ToString() const;

    friend auto operator<=>(const DateTime&, const DateTime&) = default;

private:
    struct FromSeconds {};
    DateTime(FromSeconds, int64_t seconds) noexcept : mUnixSeconds(seconds) {}
    int64_t mUnixSeconds = 0;
};

}  // namespace engine

#include <gtest/gtest.h>

#include "engine/core/Exceptions.h"
#include "engine/runtime/DateTime.h"

using engine::DateTime;

TEST(DateTimeTest, UnixSecondsBecomeTheUtcCalendarInstant) {
    struct Case {
        int64_t seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, "1970-01-01 00:00:00"},
        {86400, "1970-01-02 00:00:00"},
        {-1, "1969-12-31 23:59:59"},
        {951782400, "2000-02-29 00:00:00"},
        {1700000000, "2023-11-14 22:13:20"},
        {DateTime::kMinUnixSeconds, "0001-01-01 00:00:00"},
        {DateTime::kMaxUnixSeconds, "9999-12-31 23:59:59"},
    };
    for (const Case& c : cases) {
        const DateTime t = DateTime::FromUnixTimeSeconds(c.seconds);
        EXPECT_EQ(t.ToString(), c.text) << c.seconds;
        EXPECT_EQ(t.ToUnixTimeSeconds(), c.seconds);
        EXPECT_EQ(DateTime(t.Year(), t.Month(), t.Day(), t.Hour(), t.Minute(), t.Second()), t) << c.seconds;
    }
}

TEST(DateTimeTest, InstantsOutsideYearsOneTo9999AreOutOfRange) {
    for (int64_t s : {DateTime::kMinUnixSeconds - 1, DateTime::kMaxUnixSeconds + 1, INT64_MIN, INT64_MAX})
        EXPECT_THROW(DateTime::FromUnixTimeSeconds(s), engine::ArgumentOutOfRangeException) << s;
    EXPECT_THROW(DateTime(2023, 2, 29), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(DateTime(10000, 1, 1), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(DateTime(2024, 1, 1, 24), engine::ArgumentOutOfRangeException);
    EXPECT_NO_THROW(DateTime(2024, 2, 29, 23, 59, 59));
}

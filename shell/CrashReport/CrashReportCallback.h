// Keeps the place of the crash-reporting integration; this build has none.
#pragma once

class CrashReportCallback {
public:
    CrashReportCallback() = default;
};

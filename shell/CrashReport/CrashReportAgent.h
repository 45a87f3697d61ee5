// Keeps the place of the crash-reporting integration; this build has none.
#pragma once

class CrashReportAgent {
public:
    CrashReportAgent() = default;
};

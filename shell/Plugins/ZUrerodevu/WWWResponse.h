// The outcome of one web request: the body text of a successful exchange, or the error text of
// a failed one. One record per request, created with it and filled by its exchange; the request's
// callback receives this same record. Callers test IsError() first and read mResponseContent only
// when it is false. Written and read on the main thread (a system request publishes it to the
// request pump with its completion flag).
#pragma once

#include <optional>
#include <string>

namespace ZUrerodevu {

class WWWResponse {
public:
    // Null until a successful exchange sets it (the empty text for an empty body); stays null
    // when the exchange fails.
    std::optional<std::string> mResponseContent;
    // The error text of a failed exchange; null after a successful one.
    std::optional<std::string> error;

    bool IsError() const noexcept { return error.has_value() && !error->empty(); }
};

}  // namespace ZUrerodevu

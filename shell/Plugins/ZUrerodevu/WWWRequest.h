// Base of the framework's web requests: URL, content type, completion callback and the response
// record, with four operations that the concrete requests override (in this slot order: Post,
// PostWithHeaders, Get, GetWithHeaders); here each does nothing. A request serves one exchange.
// Created through XWebRequest on the main thread; the callback runs on the main thread.
//
// Requests are held through std::shared_ptr: an exchange in flight keeps its request alive, so
// the caller need not hold it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Plugins/ZUrerodevu/WWWResponse.h"

namespace ZUrerodevu {

// A header dictionary: names to values, enumerated in insertion order.
using WWWHeaders = std::vector<std::pair<std::string, std::string>>;
using WWWCallback = std::function<void(std::shared_ptr<WWWResponse>)>;

class WWWRequest {
public:
    // Stores the arguments unchanged (nothing is checked) and creates the empty response record.
    WWWRequest(std::string url, std::string contentType, WWWCallback callBack);
    virtual ~WWWRequest() = default;
    WWWRequest(const WWWRequest&) = delete;
    WWWRequest& operator=(const WWWRequest&) = delete;

    // `content` may be null; `headers` may be null and stays the caller's.
    virtual void Post(std::optional<std::string> content);
    virtual void PostWithHeaders(std::optional<std::string> content, const WWWHeaders* headers);
    virtual void Get();
    virtual void GetWithHeaders(const WWWHeaders* headers);

    int mTimeOut = 0;  // declared and never used; the concrete requests have fixed time-outs
    std::string mUrl;
    std::string mContentType;
    WWWCallback mCallback;
    std::shared_ptr<WWWResponse> mResponse;
};

}  // namespace ZUrerodevu

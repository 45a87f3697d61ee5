// The factory of the framework's web requests. Nothing is sent until the caller invokes one of
// the four operations on the request it gets. Main thread.
#pragma once

#include <memory>
#include <string>

#include "Plugins/ZUrerodevu/WWWRequest.h"

namespace ZUrerodevu {

class XWebRequest {
public:
    // A WWWSystemRequest: class-library HTTP client, callback from ObjectMgr's request pump.
    static std::shared_ptr<WWWRequest> CreateSystemRequest(std::string url, std::string contentType, WWWCallback callBack);
    // A WWWEngineRequest: engine web request in a routine on ObjectMgr, callback from it.
    static std::shared_ptr<WWWRequest> CreateEngineRequest(std::string url, std::string contentType, WWWCallback callBack);
};

}  // namespace ZUrerodevu

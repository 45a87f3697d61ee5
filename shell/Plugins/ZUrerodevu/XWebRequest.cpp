#include "Plugins/ZUrerodevu/XWebRequest.h"

#include "Plugins/ZUrerodevu/WWWEngineRequest.h"
#include "Plugins/ZUrerodevu/WWWSystemRequest.h"

namespace ZUrerodevu {

std::shared_ptr<WWWRequest> XWebRequest::CreateSystemRequest(std::string url, std::string contentType, WWWCallback callBack) {
    return std::make_shared<WWWSystemRequest>(std::move(url), std::move(contentType), std::move(callBack));
}

std::shared_ptr<WWWRequest> XWebRequest::CreateEngineRequest(std::string url, std::string contentType, WWWCallback callBack) {
    return std::make_shared<WWWEngineRequest>(std::move(url), std::move(contentType), std::move(callBack));
}

}  // namespace ZUrerodevu

#include "Plugins/ZUrerodevu/WWWRequest.h"

namespace ZUrerodevu {

WWWRequest::WWWRequest(std::string url, std::string contentType, WWWCallback callBack)
    : mResponse(std::make_shared<WWWResponse>()) {
    mUrl = std::move(url);
    mContentType = std::move(contentType);
    mCallback = std::move(callBack);
}

void WWWRequest::Post(std::optional<std::string>) {}
void WWWRequest::PostWithHeaders(std::optional<std::string>, const WWWHeaders*) {}
void WWWRequest::Get() {}
void WWWRequest::GetWithHeaders(const WWWHeaders*) {}

}  // namespace ZUrerodevu

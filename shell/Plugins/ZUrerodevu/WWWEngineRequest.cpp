#include "Plugins/ZUrerodevu/WWWEngineRequest.h"

#include "Core/Component/ObjectMgr.h"
#include "Core/HotUpdate/VerifyCertificate.h"
#include "engine/core/Exceptions.h"
#include "engine/net/HttpUrl.h"
#include "engine/net/WebRequest.h"

namespace ZUrerodevu {
namespace {

constexpr int kTimeoutSeconds = 60;

// Disposes the engine request when the routine ends, however it ends.
class RequestScope {
public:
    explicit RequestScope(std::shared_ptr<engine::WebRequest> request) : mRequest(std::move(request)) {}
    ~RequestScope() { mRequest->Dispose(); }
    RequestScope(const RequestScope&) = delete;
    RequestScope& operator=(const RequestScope&) = delete;
    engine::WebRequest& operator*() const { return *mRequest; }
    engine::WebRequest* operator->() const { return mRequest.get(); }

private:
    std::shared_ptr<engine::WebRequest> mRequest;
};

std::shared_ptr<engine::WebRequest> NewRequest(const std::string& url, const char* method) {
    auto request = engine::WebRequest::Create(url, method);
    request->SetDownloadHandler(std::make_unique<engine::DownloadHandlerBuffer>());
    request->SetCertificateHandler(std::make_shared<VerifyCertificate>());
    request->SetTimeout(kTimeoutSeconds);
    return request;
}

void SetHeaders(engine::WebRequest& request, const std::optional<WWWHeaders>& header) {
    if (!header) return;
    for (const auto& [name, value] : *header) request.SetRequestHeader(name, value);
}

// Content-Type is set after the dictionary, so it replaces a dictionary entry of that name.
// An empty content type sends no header.
void SetContentType(engine::WebRequest& request, const std::string& contentType) {
    if (!contentType.empty()) request.SetRequestHeader("Content-Type", contentType);
}

void ReadOutcome(engine::WebRequest& request, WWWResponse& response) {
    switch (request.result()) {
        case engine::WebRequestResult::Success:
            response.mResponseContent = request.downloadHandler()->text();
            break;
        case engine::WebRequestResult::ProtocolError: response.error = "ProtocolError"; break;
        case engine::WebRequestResult::DataProcessingError: response.error = "DataProcessingError"; break;
        default: response.error = "ConnectionError"; break;
    }
}

}  // namespace

WWWEngineRequest::WWWEngineRequest(std::string url, std::string contentType, WWWCallback callBack)
    : WWWRequest(std::move(url), std::move(contentType), std::move(callBack)) {}

void WWWEngineRequest::Start(engine::Routine routine) {
    auto mgr = ObjectMgr::GetInstance();
    if (!mgr) throw engine::NullReferenceException("Object reference not set to an instance of an object.");
    mgr->StartCoroutine(std::move(routine));
}

void WWWEngineRequest::Post(std::optional<std::string> content) {
    Start(posEngineAsync(shared_from_this(), std::move(content), std::nullopt));
}

void WWWEngineRequest::PostWithHeaders(std::optional<std::string> content, const WWWHeaders* headers) {
    Start(posEngineAsync(shared_from_this(), std::move(content), headers ? std::optional<WWWHeaders>(*headers) : std::nullopt));
}

void WWWEngineRequest::Get() { Start(getEngineAsync(shared_from_this(), std::nullopt)); }

void WWWEngineRequest::GetWithHeaders(const WWWHeaders* headers) {
    Start(getEngineAsync(shared_from_this(), headers ? std::optional<WWWHeaders>(*headers) : std::nullopt));
}

engine::Routine WWWEngineRequest::posEngineAsync(std::shared_ptr<WWWEngineRequest> self, std::optional<std::string> content,
                                                 std::optional<WWWHeaders> header) {
    RequestScope request(NewRequest(self->mUrl, "POST"));
    SetHeaders(*request, header);
    if (content) {
        SetContentType(*request, self->mContentType);
        request->SetUploadData(std::vector<uint8_t>(content->begin(), content->end()));
    }
    auto operation = request->SendWebRequest();
    co_await engine::WaitForAsync(operation);
    ReadOutcome(*request, *self->mResponse);
    if (self->mCallback) self->mCallback(self->mResponse);
}

engine::Routine WWWEngineRequest::getEngineAsync(std::shared_ptr<WWWEngineRequest> self, std::optional<WWWHeaders> header) {
    if (!engine::HttpUrl::IsAbsoluteUri(self->mUrl))
        throw engine::FormatException("Invalid URI: The format of the URI could not be determined.");
    RequestScope request(NewRequest(self->mUrl, "GET"));
    SetHeaders(*request, header);
    SetContentType(*request, self->mContentType);
    request->SetUploadData(std::vector<uint8_t>{});
    auto operation = request->SendWebRequest();
    co_await engine::WaitForAsync(operation);
    ReadOutcome(*request, *self->mResponse);
    if (self->mCallback) self->mCallback(self->mResponse);
}

}  // namespace ZUrerodevu

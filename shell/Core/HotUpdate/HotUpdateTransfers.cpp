// The step machine's transfers: packaged-file reads and CDN fetches as routines of the
// component, the MD5 check of every downloaded bundle, URL joining and the file writes.
#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "Core/File/PathUtil.h"
#include "Core/HotUpdate/HotUpdateMgr.h"
#include "Core/HotUpdate/VerifyCertificate.h"
#include "Core/Util/Log.h"
#include "Core/Util/RSAUtils.h"
#include "Core/Util/StringUtils.h"
#include "engine/core/StringBuilder.h"
#include "engine/io/AtomicFile.h"
#include "engine/net/WebRequest.h"

std::string HotUpdateMgr::JoinUrl(const std::string& baseUrl, const std::string& name) {
    engine::StringBuilder url(baseUrl);
    PathUtil::EnsureEndsWithPathSep(url);
    url.Append(name);
    return url.ToString();
}

void HotUpdateMgr::ReportTransferError(const char* outcome, UpdateTask step, const std::string& error,
                                       const std::string& srcPath, const std::optional<std::string>& destPath) {
    Log::d(std::string("UpdateManager:RequestLocalData ") + outcome + ", curTask=" + ToString(step) + ", error=" + error +
           ", srcPath=" + srcPath + ", destPath=" + destPath.value_or(""));
    Send(GameEvent::HotUpdateConnectError);
}

void HotUpdateMgr::RunCompletion(const TransferCallback& callback, std::vector<uint8_t>& data, UpdateTask step,
                                 const std::string& srcPath, const std::optional<std::string>& destPath) {
    if (!callback) return;
    try {
        callback(data, step, destPath);
    } catch (const std::exception& e) {
        // What arrived cannot be used (or not stored): the step stays as it is, waiting for
        // Resume, and nothing escapes into the frame.
        ReportTransferError("DataProcessingError", step, e.what(), srcPath, destPath);
    }
}

engine::Routine HotUpdateMgr::RequestLocalData(std::string srcPath, UpdateTask step, std::optional<std::string> destPath,
                                               TransferCallback callback) {
    auto request = engine::WebRequest::Create(srcPath, "GET");
    request->SetDownloadHandler(std::make_unique<engine::DownloadHandlerBuffer>());
    auto operation = request->SendWebRequest();
    co_await engine::WaitForAsync(operation);
    if (request->result() != engine::WebRequestResult::Success) {
        // A packaged file that cannot be read is reported, never waited for in silence.
        ReportTransferError(engine::WebRequestResultName(request->result()), step, request->error(), srcPath, destPath);
        request->Dispose();
        co_return;
    }
    std::vector<uint8_t> data = request->downloadHandler()->TakeData();
    request->Dispose();
    RunCompletion(callback, data, step, srcPath, destPath);
}

engine::Routine HotUpdateMgr::RequestRemoteWithPath(std::string srcPath, UpdateTask step,
                                                    std::optional<std::string> destPath, std::string /*fileName*/,
                                                    TransferCallback callback) {
    auto request = engine::WebRequest::Create(srcPath, "GET");
    request->SetDownloadHandler(std::make_unique<engine::DownloadHandlerBuffer>());
    request->SetTimeout(kCdnTimeoutSeconds);
    request->SetCertificateHandler(std::make_shared<VerifyCertificate>());
    auto operation = request->SendWebRequest();
    co_await engine::WaitForAsync(operation);
    const engine::WebRequestResult result = request->result();
    if (result == engine::WebRequestResult::Success) {
        std::vector<uint8_t> data = request->downloadHandler()->TakeData();
        request->Dispose();
        if (step == UpdateTask::UpdateBundle || step == UpdateTask::UpdateCdnBundle) {
            const std::string md5 = Util::RSAUtils::GetMd5(data);
            const std::string expected = mCurMd5Cfg ? mCurMd5Cfg->mMd5 : std::string();
            if (!StringUtils::EqualsIgnoreAsciiCase(md5, expected)) {
                ReportTransferError("DataProcessingError", step,
                                    "the MD5 of the download is " + md5 + ", its list entry says " + expected, srcPath,
                                    destPath);
                co_return;
            }
        }
        RunCompletion(callback, data, step, srcPath, destPath);
        co_return;
    }
    if (result == engine::WebRequestResult::ConnectionError) {
        // No exchange with the server: the machine stands still until Resume.
        Send(GameEvent::HotUpdateConnectError);
        mPause = true;
        request->Dispose();
        StopAllCoroutines();
        co_return;
    }
    ReportTransferError(engine::WebRequestResultName(result), step, request->error(), srcPath, destPath);
    request->Dispose();
}

void HotUpdateMgr::HandleFilesTask(const std::vector<uint8_t>& data, const std::optional<std::string>& destPath,
                                   UpdateTask curTask, const std::function<void(UpdateTask)>& onCompleteCallBack) {
    switch (curTask) {
        case UpdateTask::ExtractBundleMd5Res:
        case UpdateTask::ExtractLocalBundle:
        case UpdateTask::UpdateBundle:
        case UpdateTask::UpdateCdnBundle:
            // Swapped in whole: a listed name never holds part of a file.
            if (destPath) engine::WriteFileAtomically(*destPath, std::span<const uint8_t>(data));
            break;
        default: break;
    }
    if (onCompleteCallBack) onCompleteCallBack(curTask);
}

void HotUpdateMgr::SaveFile(const std::optional<std::string>& data, const std::string& destPath) {
    if (!data || data->empty()) return;
    engine::WriteFileAtomically(destPath, "\xEF\xBB\xBF" + *data);
}

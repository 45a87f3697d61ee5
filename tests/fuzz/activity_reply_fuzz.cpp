// Text as the report service's reply to the activity report. The check must never raise, and
// must accept exactly a JSON object whose "code" is the integer 1000.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "Core/Component/ObjectMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto reply = nlohmann::json::parse(text, nullptr, false);
    const bool accepted =
        reply.is_object() && reply.contains("code") && reply["code"].is_number_integer() && reply["code"] == 1000;
    if (ObjectMgr::IsActivityReplyAccepted(text) != accepted) __builtin_trap();
    return 0;
}

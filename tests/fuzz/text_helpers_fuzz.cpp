// Text parsers that read outside data: version texts from headers and server replies, date
// texts, ordered formats, byte-order-mark removal and UTF-8 repair. Any input must give a value
// or one of the documented exceptions, never a crash; repaired UTF-8 must be stable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Core/Util/StringUtils.h"
#include "Core/Util/Utils.h"
#include "engine/io/Encoding.h"
#include "engine/core/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    try {
        (void)Utils::CalacAppVersion(text);
    } catch (const engine::FormatException&) {
    } catch (const engine::OverflowException&) {
    }
    std::vector<int32_t> fields(3, -1);
    try {
        StringUtils::ToVersionCodeArray(text, &fields);
    } catch (const engine::FormatException&) {
    } catch (const engine::OverflowException&) {
    }

    (void)Utils::CheckDateString(text);

    try {
        (void)StringUtils::Format(text, engine::Args{std::string("a"), 2});
    } catch (const engine::FormatException&) {
    }

    const std::string repaired = engine::utf8::Sanitize(text);
    if (engine::utf8::Sanitize(repaired) != repaired) std::abort();
    const std::string stripped = StringUtils::RemoveUTF8BOM(repaired);
    if (stripped.size() > repaired.size() || repaired.compare(repaired.size() - stripped.size(), stripped.size(), stripped) != 0)
        std::abort();
    return 0;
}

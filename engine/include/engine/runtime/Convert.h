// The class library's text-to-number conversions, always in the invariant number format: '.' is
// the decimal separator whatever the process locale says, so "6.99" is 6.99 on every device.
// Static, stateless; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Convert {
public:
    // Blanks around, one optional sign, decimal digits. FormatException ("Input string was not
    // in a correct format.") for anything else, OverflowException beyond 32 bits.
    static int32_t ToInt32(std::string_view text);
    // Blanks around, one optional sign, digits with an optional '.' and fraction (at least one
    // digit in all), an optional exponent ("e" or "E", optional sign, digits). No group
    // separators and no names (NaN, Infinity): FormatException; beyond the range of a double:
    // OverflowException.
    static double ToDouble(std::string_view text);

    static int32_t ToInt32(const std::string& text) { return ToInt32(std::string_view(text)); }
    static int32_t ToInt32(const char* text) { return ToInt32(std::string_view(text)); }
    static double ToDouble(const std::string& text) { return ToDouble(std::string_view(text)); }
    static double ToDouble(const char* text) { return ToDouble(std::string_view(text)); }
    // None gives 0, as the class library's conversion of a null text does.
    static int32_t ToInt32(const std::optional<std::string>& text) { return text ? ToInt32(*text) : 0; }
    static double ToDouble(const std::optional<std::string>& text) { return text ? ToDouble(*text) : 0.0; }
};

}  // namespace engine

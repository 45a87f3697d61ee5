#include "engine/core/Args.h"

#include <charconv>
#include <cstring>
#include <string_view>
#include <typeinfo>

#include "engine/core/Math.h"

namespace engine {
namespace {

template <class F>
std::string ShortestFloat(F value) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    std::string s(buf, res.ptr);
    if (s == "inf") return "Infinity";
    if (s == "-inf") return "-Infinity";
    if (s == "nan" || s == "-nan") return "NaN";
    // The class library writes exponents as "E+20" / "E-07".
    auto e = s.find('e');
    if (e != std::string::npos) {
        std::string mant = s.substr(0, e), exp = s.substr(e + 1);
        char sign = '+';
        if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
            sign = exp[0];
            exp = exp.substr(1);
        }
        while (exp.size() < 2) exp = "0" + exp;
        s = mant + "E" + sign + exp;
    }
    return s;
}

}  // namespace

std::string ToText(const std::any& value) {
    if (!value.has_value()) return {};
    const std::type_info& t = value.type();
    if (t == typeid(std::string)) return std::any_cast<const std::string&>(value);
    if (t == typeid(const char*)) {
        const char* p = std::any_cast<const char*>(value);
        return p ? p : "";
    }
    if (t == typeid(char*)) {
        const char* p = std::any_cast<char*>(value);
        return p ? p : "";
    }
    if (t == typeid(std::string_view)) return std::string(std::any_cast<std::string_view>(value));
    if (t == typeid(std::nullptr_t)) return {};
    if (t == typeid(bool)) return std::any_cast<bool>(value) ? "True" : "False";
    if (t == typeid(char)) return std::string(1, std::any_cast<char>(value));
    if (t == typeid(int)) return std::to_string(std::any_cast<int>(value));
    if (t == typeid(unsigned)) return std::to_string(std::any_cast<unsigned>(value));
    if (t == typeid(long)) return std::to_string(std::any_cast<long>(value));
    if (t == typeid(unsigned long)) return std::to_string(std::any_cast<unsigned long>(value));
    if (t == typeid(long long)) return std::to_string(std::any_cast<long long>(value));
    if (t == typeid(unsigned long long)) return std::to_string(std::any_cast<unsigned long long>(value));
    if (t == typeid(short)) return std::to_string(std::any_cast<short>(value));
    if (t == typeid(unsigned short)) return std::to_string(std::any_cast<unsigned short>(value));
    if (t == typeid(signed char)) return std::to_string(std::any_cast<signed char>(value));
    if (t == typeid(unsigned char)) return std::to_string(std::any_cast<unsigned char>(value));
    if (t == typeid(float)) return ShortestFloat(std::any_cast<float>(value));
    if (t == typeid(double)) return ShortestFloat(std::any_cast<double>(value));
    if (t == typeid(Vector3)) return std::any_cast<Vector3>(value).ToString();
    return t.name();
}

std::string Vector3::ToString() const {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", x, y, z);
    return buf;
}

}  // namespace engine

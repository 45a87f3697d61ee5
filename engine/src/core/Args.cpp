/*
 * Turns a type-erased value into text by comparing its stored type with a fixed list, one exact
 * type at a time. Empty values and null pointers become empty text, exceptions become their
 * message, and a type outside the list yields its type name. Vector3's own formatting lives here
 * too and is used by ToText.
 */
#include "engine/core/Args.h"

#include <exception>
#include <string_view>
#include <typeinfo>

#include "engine/core/Math.h"
#include "engine/core/NumberText.h"
#include "engine/core/TypeName.h"

namespace engine {

std::string ToText(const std::any& value) {
    if (!value.has_value()) return {};
    const std::type_info& t = value.type();
    if (t == typeid(std::string)) return std::any_cast<const std::string&>(value);
    // A string literal put in a std::any decays to this type. Null is checked because building a
    // std::string from a null pointer is undefined.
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
    // A char is written as a character, while signed char and unsigned char below are written as
    // numbers: the value 65 gives "A" here and "65" there.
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
    if (t == typeid(float)) return FormatGeneral(std::any_cast<float>(value));
    if (t == typeid(double)) return FormatGeneral(std::any_cast<double>(value));
    if (t == typeid(Vector3)) return std::any_cast<Vector3>(value).ToString();
    if (t == typeid(std::exception_ptr)) {
        const auto& error = std::any_cast<const std::exception_ptr&>(value);
        // std::rethrow_exception must not be given a null pointer, so this case leaves first.
        if (!error) return {};
        try {
            // An exception_ptr cannot be inspected directly; rethrowing is how the exception
            // object is reached.
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            return ExceptionText(e);
        } catch (...) {
            return "Exception: unknown exception";
        }
    }
    return TypeFullName(t);
}

std::string Vector3::ToString() const {
    // Components use a fixed two decimals, unlike a lone float in ToText, which goes through
    // FormatGeneral.
    return "(" + FormatFixed(x, 2) + ", " + FormatFixed(y, 2) + ", " + FormatFixed(z, 2) + ")";
}

}  // namespace engine

#include "engine/core/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

std::string TypeFullName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                          &std::free);
    std::string name = (status == 0 && demangled) ? demangled.get() : type.name();
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            out += '.';
            ++i;
        } else {
            out += name[i];
        }
    }
    // Names in an anonymous namespace read "(anonymous namespace).X"; keep only "X" there.
    const std::string anon = "(anonymous namespace).";
    for (size_t pos; (pos = out.find(anon)) != std::string::npos;) out.erase(pos, anon.size());
    return out;
}

std::string TypeShortName(const std::type_info& type) {
    std::string full = TypeFullName(type);
    // The last dot outside template arguments.
    int depth = 0;
    size_t cut = std::string::npos;
    for (size_t i = 0; i < full.size(); ++i) {
        if (full[i] == '<') ++depth;
        else if (full[i] == '>') --depth;
        else if (full[i] == '.' && depth == 0) cut = i;
    }
    return cut == std::string::npos ? full : full.substr(cut + 1);
}

}  // namespace engine

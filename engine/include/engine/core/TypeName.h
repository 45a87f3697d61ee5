// Type names as the scripting layer's type-to-text conversion gives them: namespaces and class
// separated by dots ("BackLoadModule.BackLoadMgr").
#pragma once

#include <string>
#include <typeinfo>

namespace engine {

std::string TypeFullName(const std::type_info& type);
// The class name without its namespaces ("BackLoadMgr").
std::string TypeShortName(const std::type_info& type);

template <class T>
std::string TypeFullName() {
    return TypeFullName(typeid(T));
}

}  // namespace engine

// Dynamically typed argument lists (the scripting layer's object arrays) and the text form of
// their values. Listeners read the exact types their senders put in.
#pragma once

#include <any>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Exceptions.h"

namespace engine {

using Args = std::vector<std::any>;

// The scripting layer's text form of a value: texts as they are, numbers as the class library
// writes them (engine/core/NumberText.h), bools as "True"/"False", an empty value as "", an
// exception_ptr as its exception's text. Other types give their full type name
// ("engine.SceneObject"), as the class library's default conversion does.
std::string ToText(const std::any& value);

// Reads an argument of exactly type T; a missing or differently typed value is an invalid cast.
template <class T>
const T& ArgAs(const Args& args, size_t index) {
    if (index >= args.size())
        throw InvalidCastException("argument " + std::to_string(index) + " is missing");
    const T* value = std::any_cast<T>(&args[index]);
    if (!value)
        throw InvalidCastException("Specified cast is not valid.");
    return *value;
}

}  // namespace engine

/*
 * Gets a type's full name from the wrapped info via TypeFullName.
 */
#include "engine/Type.h"

#include "engine/TypeName.h"

namespace engine {

std::string Type::FullName() const { return TypeFullName(*mInfo); }

}  // namespace engine

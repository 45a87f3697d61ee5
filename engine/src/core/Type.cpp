#include "engine/core/Type.h"

#include "engine/core/TypeName.h"

namespace engine {

std::string Type::FullName() const { return TypeFullName(*mInfo); }

}  // namespace engine

// The bundle load of the whole-file decrypt: kept apart from the cipher code so that the crypto
// sources need no asset-bundle headers.
#include "Core/Util/AESUtils.h"
#include "engine/bundles/AssetBundle.h"

namespace Util {

engine::Ref<engine::AssetBundle> AESUtils::AESDecryptAb(const std::string& path) {
    return engine::AssetBundle::LoadFromMemory(AESDecryptAbBytes(path));
}

}  // namespace Util

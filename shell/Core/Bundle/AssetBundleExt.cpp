#include "Core/Bundle/AssetBundleExt.h"

AssetBundleExt::AssetBundleExt(engine::Ref<engine::AssetBundle> bundle, std::string path)
    : abPath(std::move(path)), mBundle(std::move(bundle)) {}

AssetBundleExt::AssetBundleExt(engine::Ref<engine::AssetBundle> bundle, std::string path,
                               std::vector<std::string> depends)
    : abPath(std::move(path)), mBundle(std::move(bundle)), mDepends(std::move(depends)) {}

// The count wraps like the 32-bit integer it is, instead of overflowing into undefined behaviour.
void AssetBundleExt::Hold() noexcept {
    mReferCount = static_cast<int32_t>(static_cast<uint32_t>(mReferCount) + 1u);
}
void AssetBundleExt::unHold() noexcept {
    mReferCount = static_cast<int32_t>(static_cast<uint32_t>(mReferCount) - 1u);
}

engine::Ref<engine::Object> AssetBundleExt::LoadAsset(std::string_view objName) {
    if (!mBundle) return nullptr;
    return mBundle->LoadAsset(objName);
}

std::shared_ptr<engine::AssetBundleRequest> AssetBundleExt::LoadAssetAsync(std::string_view objName) {
    if (!mBundle) return nullptr;
    return mBundle->LoadAssetAsync(objName);
}

void AssetBundleExt::ReleaseBundle() {
    if (mBundle) mBundle->Unload(true);
    mBundle.reset();
    abPath.clear();
}

void AssetBundleExt::UnLoadBundle() {
    if (abPath.empty()) return;
    abPath.clear();
    if (mBundle) mBundle->Unload(false);
    mBundle.reset();
}

std::optional<std::string> AssetBundleExt::FirstScenePath() const {
    if (!mBundle) return std::nullopt;
    std::vector<std::string> paths = mBundle->GetAllScenePaths();
    if (paths.empty()) return std::nullopt;
    return std::move(paths.front());
}

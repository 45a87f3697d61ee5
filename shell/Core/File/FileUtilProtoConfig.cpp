// The configuration-text loader of FileUtil: tables come out of the encrypted configuration
// bundle through the game-facing bundle loader, not from files.
#include "Core/Bundle/BundleMgr.h"
#include "Core/File/FileUtil.h"

std::optional<std::string> FileUtil::loadProtoConfig(const std::string& fileName) {
    const std::string assetName = "Assets/Generated/Configs/" + fileName + ".proto.txt";
    return BundleMgr::GetInstance()->LoadText("generated/configs", assetName);
}

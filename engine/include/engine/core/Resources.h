// Packaged resources loaded by name. They are files in the "Resources" folder of the packaged
// read-only folder (Application::packagedDataPath() + "/Resources/"); a name is the file's
// path below that folder without its extension, with '/' between folders ("cacert" is
// Resources/cacert.pem, "ui/texts" is Resources/ui/texts.txt). The extensions tried, in order,
// are kTextExtensions; the first file that exists wins. Every resource on this platform is a
// text asset. Main thread; needs a running engine.
#pragma once

#include <array>
#include <string_view>

#include "engine/bundles/Assets.h"

namespace engine {

class Resources {
public:
    static constexpr const char* kFolderName = "Resources";
    static constexpr std::array<const char*, 6> kTextExtensions = {".txt", ".pem", ".bytes", ".json", ".xml", ".csv"};

    // The resource as a text asset named after the last part of the name; null when no file
    // matches, or when the name is empty, rooted, holds a backslash or a ".." part (a name never
    // leads out of the resources folder).
    static Ref<TextAsset> Load(std::string_view name);
};

}  // namespace engine

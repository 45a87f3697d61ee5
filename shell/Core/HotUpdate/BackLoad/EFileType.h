// What a background download fetches. The background loader passes AssetBundle for every
// request, its staged list included; the value is handed back to the completion untouched.
#pragma once

namespace BackLoadModule {

enum class EFileType { HeadFile = 0, Md5File = 1, AssetBundle = 2 };

}  // namespace BackLoadModule

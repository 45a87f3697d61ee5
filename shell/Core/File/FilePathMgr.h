// Resolves relative file names against an ordered set of root folders and search sub-folders.
// Start-up registers the writable bundle root as root and "Lua", "Configs" and "funcdll" as
// search paths once the hot update is over; a relative name is then looked for as root + the
// most recently pushed search path + name, then the older search paths, and finally as root +
// name. A plain singleton (SingletonBase).
//
// Main thread only: resolution reuses one text builder and is not re-entrant; pushes and
// resolution take no lock. Folders are never removed from the lists.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Singleton/SingletonBase.h"
#include "engine/core/StringBuilder.h"

class FilePathMgr : public SingletonBase<FilePathMgr> {
public:
    FilePathMgr() = default;

    // An empty path is an ArgumentNullException ("path"). The folder is unified ('/' separators,
    // trailing '/'); pushing one that is already listed makes it the most recent.
    void PushRootPath(std::string_view path);
    void PushSearchPathes(std::string_view path);

    // A rooted name unchanged (existing or not); for a relative name the first existing file
    // among root + search path + name (newest search path first, newest root first within it;
    // an absolute search path is tried on its own), then root + name; null when none exists.
    // Only files count, not folders. The name is used as given: no separators are unified and
    // nothing stops ".." from leading out of a root, since the name is the caller's. An empty
    // name is an ArgumentNullException ("fileName").
    std::optional<std::string> GetFullPathName(std::string_view fileName);

    const std::vector<std::string>& RootUniquePaths() const noexcept { return mRootUniquePaths; }
    const std::vector<std::string>& SearchUniquePaths() const noexcept { return mSearchUniquePaths; }

protected:
    void onCreate() override;

private:
    void PushPath(std::string_view path, std::vector<std::string>& list);
    bool BuilderNamesFile() const;

    std::vector<std::string> mRootUniquePaths;
    std::vector<std::string> mSearchUniquePaths;
    engine::StringBuilder mStringbuild;
};

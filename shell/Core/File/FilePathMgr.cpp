#include "Core/File/FilePathMgr.h"

#include <sys/stat.h>

#include "Core/File/PathUtil.h"
#include "Core/Util/ListUtil.h"
#include "engine/core/Exceptions.h"

void FilePathMgr::onCreate() {
    mRootUniquePaths.clear();
    mSearchUniquePaths.clear();
    mStringbuild.Clear();
}

void FilePathMgr::PushRootPath(std::string_view path) {
    if (path.empty()) throw engine::ArgumentNullException("path");
    PushPath(path, mRootUniquePaths);
}

void FilePathMgr::PushSearchPathes(std::string_view path) {
    if (path.empty()) throw engine::ArgumentNullException("path");
    PushPath(path, mSearchUniquePaths);
}

void FilePathMgr::PushPath(std::string_view path, std::vector<std::string>& list) {
    std::string unified = PathUtil::UnifyPath(path, true);
    const int32_t index = ListUtil::LastIndexOf(list, unified);
    if (index >= 0 && static_cast<size_t>(index) == list.size() - 1) return;
    if (index >= 0) list.erase(list.begin() + index);
    list.push_back(std::move(unified));
}

bool FilePathMgr::BuilderNamesFile() const {
    // A NUL would cut the text short and test another file; such a name names none.
    if (mStringbuild.str().find('\0') != std::string::npos) return false;
    struct stat st {};
    return ::stat(mStringbuild.str().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> FilePathMgr::GetFullPathName(std::string_view fileName) {
    if (fileName.empty()) throw engine::ArgumentNullException("fileName");
    if (PathUtil::IsPathRooted(fileName)) return std::string(fileName);

    // Prefixes go on the front of the one builder and come off again after each failed test.
    mStringbuild.Clear().Append(fileName);
    for (auto search = mSearchUniquePaths.rbegin(); search != mSearchUniquePaths.rend(); ++search) {
        mStringbuild.Insert(0, *search);
        if (PathUtil::IsPathRooted(*search)) {
            if (BuilderNamesFile()) return mStringbuild.ToString();
        } else {
            for (auto root = mRootUniquePaths.rbegin(); root != mRootUniquePaths.rend(); ++root) {
                mStringbuild.Insert(0, *root);
                if (BuilderNamesFile()) return mStringbuild.ToString();
                mStringbuild.Remove(0, root->size());
            }
        }
        mStringbuild.Remove(0, search->size());
    }
    for (auto root = mRootUniquePaths.rbegin(); root != mRootUniquePaths.rend(); ++root) {
        mStringbuild.Insert(0, *root);
        if (BuilderNamesFile()) return mStringbuild.ToString();
        mStringbuild.Remove(0, root->size());
    }
    return std::nullopt;
}

// Path-text and folder helpers: separator unification, trailing separator, folder and file
// creation and deletion, and a recursive folder copy. Static and stateless: any thread, as far
// as the file system allows. Paths use '/' (a '\' is unified to '/' only where a helper says
// so). Errors of the platform are the class library's kinds (engine/core/Exceptions.h); which
// helpers swallow them is said per helper.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/io/FileStream.h"
#include "engine/core/StringBuilder.h"

class PathUtil {
public:
    // Every '\' replaced by '/', then, with the flag, a trailing '/' ensured. An empty path is
    // an ArgumentNullException "path CAN'T be null".
    static std::string UnifyPath(std::string_view path, bool endsWithPathSeparator);
    static engine::StringBuilder& UnifyPath(engine::StringBuilder& path, bool endsWithPathSeparator);
    // An empty builder becomes "./"; one that ends in neither '/' nor '\' gets a '/'.
    static engine::StringBuilder& EnsureEndsWithPathSep(engine::StringBuilder& path);
    // Whether the last character is '/' or '\'; false for an empty path.
    static bool EndsWithPathSeparator(std::string_view path);
    static bool EndsWithPathSeparator(const engine::StringBuilder& path);

    // Resolves file through FilePathMgr (rooted names stay as they are) and opens the result;
    // null, without opening anything, when the name resolves to nothing. An empty name is an
    // ArgumentException.
    static std::unique_ptr<engine::FileStream> OpenFileStream(const std::string& file, engine::FileMode mode,
                                                              engine::FileAccess access, engine::FileShare share);

    // Creates the folder and its missing parents; errors go to the caller.
    static void EnsureExistDirectory(const std::string& dir);
    // Creates the folder part of file; logs (plain) and stops when there is none. Never fails.
    static void EnsureExistFileDirectory(const std::string& file);
    // Deletes the folder with everything in it when it exists; errors go to the caller.
    static void EnsureNotExistDirectory(const std::string& dir);
    // EnsureNotExistDirectory on the folder part of file; logs and stops when there is none.
    static void EnsureNotExistFileDirectory(const std::string& file);
    // Deletes the file (a relative name is taken from the process's current folder) when it exists.
    static void EnsureNotExistFile(const std::string& file);
    // Copies every file of sourceFolder into destFolder (overwriting same-named files, keeping
    // others) and every sub-folder likewise, recursively, creating folders as needed. Any error
    // ends the copy of that folder's level silently; the level above goes on with its next
    // sub-folder. A folder reached twice through links, or the destination itself when it lies
    // inside the source, is not copied again.
    static void CopyFolder(const std::string& sourceFolder, const std::string& destFolder);

    // The folder part of a path as the class library gives it: the text before the last '/'
    // ("/" for a file in the root), empty for a bare name or the root itself.
    static std::string GetDirectoryName(std::string_view path);
    static bool IsPathRooted(std::string_view path) { return !path.empty() && path.front() == '/'; }
};

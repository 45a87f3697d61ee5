// Openers of file streams, binary and text readers and writers that resolve relative names
// through FilePathMgr, plus EnsureFileExists and the whole-file text loader loadMapConfig. The
// hot update opens its own files by absolute names here; the rest serves the game logic.
//
// Defaults of the short forms: readers open an existing file with read access and let others
// read; writers append (open or create, write at the end) with write access and no sharing.
// Text is UTF-8: a text writer with Encoding::UTF8() that starts on an empty file first writes
// the byte-order mark EF BB BF, appending to a non-empty file writes none; text readers skip a
// leading mark. How the sharing flags map onto this platform's files: engine/io/FileStream.h.
//
// Static and stateless; the resolution step belongs to the main thread (FilePathMgr). Errors of
// the platform's open (missing file, no access, sharing) go to the caller.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/io/BinaryIO.h"
#include "engine/io/Encoding.h"
#include "engine/io/FileStream.h"
#include "engine/io/TextIO.h"

class FileUtil {
public:
    // A rooted name is opened as given; a relative one is resolved through FilePathMgr and, when
    // that finds nothing, opened as given (relative to the process's current folder). Never null.
    // An empty name is an ArgumentException "file name is empty".
    static std::unique_ptr<engine::FileStream> OpenFileStream(const std::string& file, engine::FileMode mode,
                                                              engine::FileAccess access, engine::FileShare share);

    static std::unique_ptr<engine::BinaryReader> OpenBinaryReader(const std::string& file);
    static std::unique_ptr<engine::BinaryReader> OpenBinaryReader(const std::string& file, engine::FileMode mode,
                                                                  engine::FileAccess access, engine::FileShare share,
                                                                  const engine::Encoding& encoding);
    // Also gives the file's length in bytes.
    static std::unique_ptr<engine::BinaryReader> OpenBinaryReader(const std::string& file, int64_t& length);
    static std::unique_ptr<engine::BinaryReader> OpenBinaryReader(const std::string& file, int64_t& length,
                                                                  engine::FileMode mode, engine::FileAccess access,
                                                                  engine::FileShare share,
                                                                  const engine::Encoding& encoding);

    static std::unique_ptr<engine::BinaryWriter> OpenBinaryWriter(const std::string& file);
    static std::unique_ptr<engine::BinaryWriter> OpenBinaryWriter(const std::string& file, engine::FileMode mode,
                                                                  engine::FileAccess access, engine::FileShare share,
                                                                  const engine::Encoding& encoding);

    static std::unique_ptr<engine::StreamReader> OpenTextReader(const std::string& file);
    static std::unique_ptr<engine::StreamReader> OpenTextReader(const std::string& file, engine::FileMode mode,
                                                                engine::FileAccess access, engine::FileShare share,
                                                                const engine::Encoding& encoding);

    static std::unique_ptr<engine::StreamWriter> OpenTextWriter(const std::string& file);
    static std::unique_ptr<engine::StreamWriter> OpenTextWriter(const std::string& file, engine::FileMode mode,
                                                                engine::FileAccess access, engine::FileShare share,
                                                                const engine::Encoding& encoding);

    // When the file (the name as given) does not exist: creates its folder and the file, empty.
    // An empty name is an ArgumentException.
    static void EnsureFileExists(const std::string& file);

    // The whole text of a file (UTF-8, a leading mark dropped). A missing file is an
    // engine::FileNotFoundException.
    static std::string loadMapConfig(const std::string& fileName);

    // The text of the configuration table "Assets/Generated/Configs/<fileName>.proto.txt" in the
    // encrypted bundle "generated/configs" (BundleMgr::LoadText, which keeps the bundle cached);
    // none when the decrypted file is no bundle or holds no such table. Errors of reading or
    // decrypting the bundle file (a missing file among them) reach the caller. Main thread.
    static std::optional<std::string> loadProtoConfig(const std::string& fileName);
};

// Whole-file replacement that survives a crash or a power cut at any instant: the new bytes go
// to one fixed temporary name beside the target ("<target>.tmp"), are flushed to disk, renamed
// over the target, and the folder is flushed so that the rename itself is durable. Readers see
// the old file or the new one, never a part of either, and a crash loop leaves at most one
// temporary per target, which the next write of that target reuses.
//
// Writers of one target in this process or another take turns: the temporary is locked while it
// is written, and a writer that finds it renamed away under it opens it afresh. Any thread.
// Failures raise engine::IOException naming the file; the target is then left as it was.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class AtomicFileWriter {
public:
    // Creates the target's folder if needed and opens the temporary, emptied.
    explicit AtomicFileWriter(std::string targetPath);
    // Abandons the write unless Commit ran: the temporary is removed, the target untouched.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void Write(std::span<const uint8_t> bytes);
    void Write(std::string_view bytes);
    // Flushes the temporary to disk, renames it over the target and flushes the folder.
    void Commit();
    // Drops what was written; the target stays as it was.
    void Abandon();

    const std::string& TargetPath() const { return mTarget; }
    const std::string& TemporaryPath() const { return mTemp; }
    uint64_t BytesWritten() const { return mWritten; }

    // The fixed temporary name of a target.
    static std::string TemporaryPathOf(const std::string& targetPath);

private:
    std::string mTarget;
    std::string mTemp;
    int mFd = -1;
    uint64_t mWritten = 0;
};

// Replaces `path` with `bytes` through an AtomicFileWriter.
void WriteFileAtomically(const std::string& path, std::string_view bytes);
void WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes);

// Flushes a folder's entry list to disk (after a rename or removal in it). False on failure.
bool SyncFolder(const std::string& folderPath);

}  // namespace engine

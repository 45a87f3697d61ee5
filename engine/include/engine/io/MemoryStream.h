// The class library's in-memory byte stream: a buffer with a length and a read/write position.
// Used where whole payloads are handled in memory (the LZMA container, code packages). An
// expandable stream grows as it is written (doubling, at most kMaxLength bytes, like the class
// library's); a stream made over given bytes is fixed in size and may be read-only. Writing past
// the end extends the length, and a gap left by seeking beyond the end reads as zeros.
// After Close, reads, writes and seeks raise ObjectDisposedException; ToArray and Data still
// give the bytes. Not thread-safe: one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/io/Stream.h"

namespace engine {

class MemoryStream : public Stream {
public:
    // Largest length and capacity, the class library's limit for one stream.
    static constexpr int64_t kMaxLength = 0x7FFFFFFF;

    // Expandable and writable, empty.
    MemoryStream() = default;
    // Expandable and writable, empty, with room for `capacity` bytes.
    explicit MemoryStream(int64_t capacity);
    // Over a copy of `bytes`, fixed in size; `writable` false makes it read-only.
    explicit MemoryStream(std::span<const uint8_t> bytes, bool writable = true);
    // Over `bytes` themselves, taken over without a copy, fixed in size.
    explicit MemoryStream(std::vector<uint8_t>&& bytes, bool writable = true);

    bool CanRead() const override { return !mClosed; }
    bool CanSeek() const override { return !mClosed; }
    bool CanWrite() const override { return mWritable && !mClosed; }
    bool Expandable() const noexcept { return mExpandable; }

    int64_t Length() const override;
    int64_t Position() const override;
    // Any position at or above 0 is allowed, also past the end. Negative: ArgumentOutOfRangeException.
    void SetPosition(int64_t value) override;
    // Returns the new position. Before the start: IOException.
    int64_t Seek(int64_t offset, SeekOrigin origin) override;

    int64_t Capacity() const noexcept { return mCapacity; }
    // Below the length: ArgumentOutOfRangeException; a fixed stream cannot change it
    // (NotSupportedException); above kMaxLength: IOException.
    void SetCapacity(int64_t value);
    // Truncates or extends (with zeros); the position is kept unless it lies past the new end.
    void SetLength(int64_t value) override;

    // Reads up to buffer.size() bytes at the position and moves on; 0 at the end.
    int64_t Read(std::span<uint8_t> buffer);
    int Read(std::span<uint8_t> buffer, int offset, int count) override;
    // Writes at the position (extending the stream as needed) and moves on. Read-only stream:
    // NotSupportedException; growth of a fixed stream: NotSupportedException; past kMaxLength:
    // IOException.
    void Write(std::span<const uint8_t> buffer);
    void Write(std::span<const uint8_t> buffer, int offset, int count) override;
    void Flush() override {}
    void Close() override { mClosed = true; }

    // A copy of the bytes [0, Length).
    std::vector<uint8_t> ToArray() const;
    // The bytes [0, Length) without copying; valid until the stream grows or goes away.
    std::span<const uint8_t> Data() const noexcept { return {mBytes, static_cast<size_t>(mLength)}; }
    // In-place writing for codecs: room for up to `sizeHint` bytes at the position (at least
    // one byte; an expandable stream grows for it), then Advance(count) commits the first
    // `count` bytes written there. Errors as for Write.
    std::span<uint8_t> GetSpan(int64_t sizeHint);
    void Advance(int64_t count);

private:
    void ThrowIfClosed() const;
    void EnsureWritable() const;
    // Makes room for `required` bytes, growing an expandable stream by doubling.
    void EnsureCapacity(int64_t required);
    // Zero-fills [mLength, end) before the length grows to `end`.
    void ZeroGap(int64_t end);

    // Storage of a stream that grows, or the bytes a fixed stream took over; mBytes is the one in use.
    std::unique_ptr<uint8_t[]> mBuffer;
    std::vector<uint8_t> mAdopted;
    uint8_t* mBytes = nullptr;
    int64_t mCapacity = 0;
    int64_t mLength = 0;
    int64_t mPosition = 0;
    bool mWritable = true;
    bool mExpandable = true;
    bool mClosed = false;
};

}  // namespace engine

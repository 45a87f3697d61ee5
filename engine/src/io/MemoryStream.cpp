/*
 * Keeps a byte stream in memory, in a buffer that grows on demand or, when built over given bytes,
 * has a fixed size. The bytes live in an allocated array or an adopted vector, and one raw pointer
 * leads to whichever is in use. The position may lie past the length; a later write or span
 * request zeroes the bytes between. Growth runs through EnsureCapacity into SetCapacity, which
 * replaces the buffer, so spans handed out earlier no longer hold.
 */
#include "engine/io/MemoryStream.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Exceptions.h"

namespace engine {

namespace {

// The array is left uninitialised, so ZeroGap has to clear bytes that become content without being
// written. A size of 0 gives null, and callers guard their copies for that.
std::unique_ptr<uint8_t[]> Allocate(int64_t size) {
    if (size <= 0) return nullptr;
    return std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(size));
}

}  // namespace

MemoryStream::MemoryStream(int64_t capacity) {
    if (capacity < 0) throw ArgumentOutOfRangeException("capacity", "Non-negative number required.");
    if (capacity > kMaxLength) throw IOException("Stream was too long.");
    mBuffer = Allocate(capacity);
    mBytes = mBuffer.get();
    mCapacity = capacity;
}

// Copies the bytes, so the caller's memory need not outlive the stream. Even a writable one cannot
// grow: writes must fit the initial size.
MemoryStream::MemoryStream(std::span<const uint8_t> bytes, bool writable)
    : mBuffer(Allocate(static_cast<int64_t>(bytes.size()))),
      mCapacity(static_cast<int64_t>(bytes.size())),
      mLength(static_cast<int64_t>(bytes.size())),
      mWritable(writable),
      mExpandable(false) {
    mBytes = mBuffer.get();
    if (!bytes.empty()) std::memcpy(mBytes, bytes.data(), bytes.size());
}

// Takes over the vector's storage without a copy; mBuffer stays empty and mBytes points into
// mAdopted.
MemoryStream::MemoryStream(std::vector<uint8_t>&& bytes, bool writable)
    : mAdopted(std::move(bytes)),
      mBytes(mAdopted.data()),
      mCapacity(static_cast<int64_t>(mAdopted.size())),
      mLength(static_cast<int64_t>(mAdopted.size())),
      mWritable(writable),
      mExpandable(false) {
    if (mCapacity > kMaxLength) throw IOException("Stream was too long.");
}

int64_t MemoryStream::Length() const {
    ThrowIfClosed();
    return mLength;
}

int64_t MemoryStream::Position() const {
    ThrowIfClosed();
    return mPosition;
}

void MemoryStream::SetPosition(int64_t value) {
    ThrowIfClosed();
    if (value < 0) throw ArgumentOutOfRangeException("value", "Non-negative number required.");
    mPosition = value;
}

int64_t MemoryStream::Seek(int64_t offset, SeekOrigin origin) {
    ThrowIfClosed();
    int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? mPosition : mLength;
    // Saturating add: an offset that overflows int64 lands far past the end or before the start.
    int64_t target;
    // With a base of 10, an offset of INT64_MAX gives the target INT64_MAX, which is accepted,
    // while -11 gives -1 and throws below.
    if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? -1 : INT64_MAX;
    if (target < 0) throw IOException("An attempt was made to move the position before the beginning of the stream.");
    mPosition = target;
    return mPosition;
}

void MemoryStream::SetCapacity(int64_t value) {
    ThrowIfClosed();
    if (value < mLength) throw ArgumentOutOfRangeException("value", "capacity was less than the current size.");
    if (value == mCapacity) return;
    if (!mExpandable) throw NotSupportedException("Memory stream is not expandable.");
    if (value > kMaxLength) throw IOException("Stream was too long.");
    // The old array is released only after the copy, and a failed allocation leaves the stream as
    // it was.
    auto fresh = Allocate(value);
    if (mLength > 0) std::memcpy(fresh.get(), mBytes, static_cast<size_t>(mLength));
    mBuffer = std::move(fresh);
    mBytes = mBuffer.get();
    mCapacity = value;
}

void MemoryStream::EnsureCapacity(int64_t required) {
    if (required <= mCapacity) return;
    if (!mExpandable) throw NotSupportedException("Memory stream is not expandable.");
    if (required > kMaxLength) throw IOException("Stream was too long.");
    // Doubling keeps copies rare over many small writes: capacity 300 and required 301 give 600,
    // while an empty stream asked for 10 gets 256. The cap cannot cut below required, which was
    // checked above.
    int64_t grown = std::max<int64_t>({required, 256, mCapacity * 2});
    SetCapacity(std::min(grown, kMaxLength));
}

// Must run while mLength still holds the old length and after the capacity covers end. Shrinking
// from 8 to 3 and growing back to 8 zeroes bytes 3 to 7 instead of showing their former values.
void MemoryStream::ZeroGap(int64_t end) {
    if (end > mLength) std::memset(mBytes + mLength, 0, static_cast<size_t>(end - mLength));
}

void MemoryStream::SetLength(int64_t value) {
    if (value < 0) throw ArgumentOutOfRangeException("value", "Non-negative number required.");
    EnsureWritable();
    EnsureCapacity(value);
    ZeroGap(value);
    mLength = value;
    // This applies even when the length grew: length 10, position 100 and value 50 end at position
    // 50.
    if (mPosition > value) mPosition = value;
}

int64_t MemoryStream::Read(std::span<uint8_t> buffer) {
    ThrowIfClosed();
    if (mPosition >= mLength || buffer.empty()) return 0;
    int64_t count = std::min<int64_t>(mLength - mPosition, static_cast<int64_t>(buffer.size()));
    std::memcpy(buffer.data(), mBytes + mPosition, static_cast<size_t>(count));
    mPosition += count;
    return count;
}

int MemoryStream::Read(std::span<uint8_t> buffer, int offset, int count) {
    CheckRange(buffer.size(), offset, count);
    return static_cast<int>(Read(buffer.subspan(static_cast<size_t>(offset), static_cast<size_t>(count))));
}

void MemoryStream::Write(std::span<const uint8_t> buffer) {
    EnsureWritable();
    if (buffer.empty()) return;
    int64_t count = static_cast<int64_t>(buffer.size());
    // Compared by subtraction, since mPosition can be as large as INT64_MAX and adding count first
    // could overflow.
    if (mPosition > kMaxLength - count) throw IOException("Stream was too long.");
    int64_t end = mPosition + count;
    EnsureCapacity(end);
    // With length 4 and position 6, bytes 4 and 5 become zero here, before the length is raised
    // over them.
    ZeroGap(mPosition);
    std::memcpy(mBytes + mPosition, buffer.data(), buffer.size());
    mPosition = end;
    if (end > mLength) mLength = end;
}

void MemoryStream::Write(std::span<const uint8_t> buffer, int offset, int count) {
    CheckRange(buffer.size(), offset, count);
    Write(buffer.subspan(static_cast<size_t>(offset), static_cast<size_t>(count)));
}

std::vector<uint8_t> MemoryStream::ToArray() const {
    auto data = Data();
    return std::vector<uint8_t>(data.begin(), data.end());
}

// Hands out the space from the position to the capacity, to be filled and then reported with
// Advance. The span may exceed sizeHint, and on a fixed buffer it may also fall short of it.
std::span<uint8_t> MemoryStream::GetSpan(int64_t sizeHint) {
    EnsureWritable();
    if (mPosition >= kMaxLength) throw IOException("Stream was too long.");
    int64_t want = std::clamp<int64_t>(sizeHint, 1, kMaxLength - mPosition);
    if (mExpandable) EnsureCapacity(mPosition + want);
    else if (mPosition >= mCapacity) throw NotSupportedException("Memory stream is not expandable.");
    ZeroGap(mPosition);
    return {mBytes + mPosition, static_cast<size_t>(mCapacity - mPosition)};
}

// Commits bytes written into a span from GetSpan, which must come first because it makes the room
// and zeroes any gap.
void MemoryStream::Advance(int64_t count) {
    ThrowIfClosed();
    if (count < 0 || count > mCapacity - mPosition) throw ArgumentOutOfRangeException("count");
    mPosition += count;
    if (mPosition > mLength) mLength = mPosition;
}

void MemoryStream::ThrowIfClosed() const {
    if (mClosed) throw ObjectDisposedException("Cannot access a closed Stream.");
}

void MemoryStream::EnsureWritable() const {
    ThrowIfClosed();
    if (!mWritable) throw NotSupportedException("Stream does not support writing.");
}

}  // namespace engine

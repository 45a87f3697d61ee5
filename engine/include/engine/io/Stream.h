// The class library's byte stream: the base of file streams and of the readers and writers
// built on them. Range reads and writes take the whole array plus an offset and a count, and
// check them the way the class library does (negative values: argument-out-of-range; a range
// past the array's end: argument error). A closed stream refuses every operation with
// ObjectDisposedException. A stream is used by one thread at a time.
#pragma once

#include <cstdint>
#include <span>

namespace engine {

enum class SeekOrigin { Begin = 0, Current = 1, End = 2 };

class Stream {
public:
    virtual ~Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    virtual bool CanRead() const = 0;
    virtual bool CanWrite() const = 0;
    virtual bool CanSeek() const = 0;
    virtual int64_t Length() const = 0;
    virtual int64_t Position() const = 0;
    virtual void SetPosition(int64_t position) = 0;
    virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
    virtual void SetLength(int64_t length) = 0;

    // Reads up to count bytes into buffer[offset..]; returns how many arrived, 0 at the end.
    virtual int Read(std::span<uint8_t> buffer, int offset, int count) = 0;
    // Writes buffer[offset .. offset + count - 1].
    virtual void Write(std::span<const uint8_t> buffer, int offset, int count) = 0;
    virtual void Flush() = 0;
    // Releases the stream; closing twice is harmless.
    virtual void Close() = 0;

    // One byte, or -1 at the end.
    int ReadByte();
    void WriteByte(uint8_t value);

protected:
    Stream() = default;
    // The class library's checks of a range argument.
    static void CheckRange(size_t bufferSize, int offset, int count);
};

}  // namespace engine

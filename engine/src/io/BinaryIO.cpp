/*
 * Reads and writes numbers, raw bytes and length-prefixed strings over a stream that the reader or
 * writer owns and closes. Numbers are put together byte by byte with the lowest first, so the data
 * does not depend on the host's byte order. Each access to the stream passes through Open(), which
 * throws once Close has dropped it. The encoding is kept as a pointer and must outlive the object.
 */
#include "engine/io/BinaryIO.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/core/Exceptions.h"

namespace engine {

namespace {

// Builds an unsigned integer of T's size and then reinterprets its bits. The bytes 2C 01 give 0x2C
// + 0x01 * 256 = 300; for a float, 00 00 80 3F give 0x3F800000, which is 1.0.
template <class T>
T FromLittleEndian(const uint8_t* bytes) {
    using U = std::make_unsigned_t<std::conditional_t<std::is_floating_point_v<T>,
                                                      std::conditional_t<sizeof(T) == 4, int32_t, int64_t>, T>>;
    U v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<U>(bytes[i]) << (8 * i);
    return std::bit_cast<T>(v);
}

}  // namespace

BinaryReader::BinaryReader(std::unique_ptr<Stream> stream, const Encoding& encoding)
    : mStream(std::move(stream)), mEncoding(&encoding) {
    if (!mStream) throw ArgumentNullException("input");
    if (!mStream->CanRead()) throw ArgumentException("Stream was not readable.");
}

BinaryReader::~BinaryReader() { Close(); }

// Closes the underlying stream as well. A second call finds no stream and does nothing, so the
// destructor may follow an explicit Close.
void BinaryReader::Close() {
    if (mStream) {
        mStream->Close();
        mStream.reset();
    }
}

Stream& BinaryReader::Open() const {
    if (!mStream) throw ObjectDisposedException("Cannot access a closed file.");
    return *mStream;
}

Stream& BinaryReader::BaseStream() { return Open(); }

// Streams may return less than asked for, so this goes on until n bytes are in; 0 means the end.
// Bytes taken before the end was met are not put back.
void BinaryReader::ReadExactly(uint8_t* out, size_t n) {
    Stream& s = Open();
    size_t got = 0;
    while (got < n) {
        const int r = s.Read(std::span<uint8_t>(out, n), static_cast<int>(got), static_cast<int>(n - got));
        if (r == 0) throw EndOfStreamException("Unable to read beyond the end of the stream.");
        got += static_cast<size_t>(r);
    }
}

uint8_t BinaryReader::ReadByte() {
    uint8_t b;
    ReadExactly(&b, 1);
    return b;
}

int8_t BinaryReader::ReadSByte() { return static_cast<int8_t>(ReadByte()); }
bool BinaryReader::ReadBoolean() { return ReadByte() != 0; }

// Defines one fixed-size read for each number type; a value cut off by the end of the stream
// throws from ReadExactly.
#define ENGINE_READ_LE(Name, T)              \
    T BinaryReader::Name() {                 \
        uint8_t b[sizeof(T)];                \
        ReadExactly(b, sizeof(T));           \
        return FromLittleEndian<T>(b);       \
    }
ENGINE_READ_LE(ReadInt16, int16_t)
ENGINE_READ_LE(ReadUInt16, uint16_t)
ENGINE_READ_LE(ReadInt32, int32_t)
ENGINE_READ_LE(ReadUInt32, uint32_t)
ENGINE_READ_LE(ReadInt64, int64_t)
ENGINE_READ_LE(ReadUInt64, uint64_t)
ENGINE_READ_LE(ReadSingle, float)
ENGINE_READ_LE(ReadDouble, double)
#undef ENGINE_READ_LE

namespace {

// Reads up to `count` bytes, growing the result as bytes arrive, so that a corrupt length in
// the data costs no more memory than the stream really holds.
std::vector<uint8_t> ReadUpTo(Stream& s, size_t count) {
    constexpr size_t kStep = 64 * 1024;
    std::vector<uint8_t> out;
    size_t got = 0;
    while (got < count) {
        // Grows by one step past what has arrived. A count of 200000 with full reads gives sizes
        // 65536, 131072, 196608 and 200000.
        out.resize(got + std::min(kStep, count - got));
        const int r = s.Read(out, static_cast<int>(got), static_cast<int>(out.size() - got));
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    // Drops the part of the last step that was not filled, so the size tells callers how much was
    // read.
    out.resize(got);
    return out;
}

}  // namespace

// Unlike the number reads, this returns fewer bytes at the end of the stream instead of throwing.
std::vector<uint8_t> BinaryReader::ReadBytes(int count) {
    if (count < 0) throw ArgumentOutOfRangeException("count", "Non-negative number required.");
    return ReadUpTo(Open(), static_cast<size_t>(count));
}

int BinaryReader::Read(std::span<uint8_t> buffer, int offset, int count) { return Open().Read(buffer, offset, count); }

// Seven bits per byte, lowest group first, with the top bit set while more follow. AC 02 gives
// 0x2C + (2 << 7) = 300, and FF FF FF FF 0F gives -1.
int32_t BinaryReader::Read7BitEncodedInt() {
    uint32_t result = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        const uint8_t b = ReadByte();
        if (shift == 28 && b > 0x0F) break;  // a fifth byte may carry 4 bits only
        result |= static_cast<uint32_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0) return static_cast<int32_t>(result);
    }
    throw FormatException("Too many bytes in what should have been a 7-bit encoded integer.");
}

// The prefix counts encoded bytes, not characters. A stream that ends before that many have come
// throws rather than giving a shortened text.
std::string BinaryReader::ReadString() {
    const int32_t length = Read7BitEncodedInt();
    if (length < 0)
        throw IOException("BinaryReader encountered an invalid string length of " + std::to_string(length) +
                          " characters.");
    const auto bytes = ReadUpTo(Open(), static_cast<size_t>(length));
    if (bytes.size() < static_cast<size_t>(length)) throw EndOfStreamException("Unable to read beyond the end of the stream.");
    return mEncoding->GetString(bytes);
}

BinaryWriter::BinaryWriter(std::unique_ptr<Stream> stream, const Encoding& encoding)
    : mStream(std::move(stream)), mEncoding(&encoding) {
    if (!mStream) throw ArgumentNullException("output");
    if (!mStream->CanWrite()) throw ArgumentException("Stream was not writable.");
}

BinaryWriter::~BinaryWriter() {
    try {
        Close();
    } catch (...) {
        // A destructor cannot report; Close() called explicitly does.
    }
}

void BinaryWriter::Close() {
    if (!mStream) return;
    // Moved out first, so the writer counts as closed even if the flush throws, and a later Close,
    // such as the destructor's, does not try again.
    auto stream = std::move(mStream);
    stream->Flush();
    stream->Close();
}

Stream& BinaryWriter::Open() const {
    if (!mStream) throw ObjectDisposedException("Cannot access a closed file.");
    return *mStream;
}

Stream& BinaryWriter::BaseStream() { return Open(); }

// The inverse of FromLittleEndian: each cast keeps the low byte of the shifted value, so an
// int16_t of 300 is written as 2C 01.
template <class T>
void BinaryWriter::WriteLittleEndian(T value) {
    using U = std::make_unsigned_t<std::conditional_t<std::is_floating_point_v<T>,
                                                      std::conditional_t<sizeof(T) == 4, int32_t, int64_t>, T>>;
    const U v = std::bit_cast<U>(value);
    uint8_t b[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
    Open().Write(b, 0, sizeof(T));
}

void BinaryWriter::Write(bool value) { WriteLittleEndian<uint8_t>(value ? 1 : 0); }
void BinaryWriter::Write(uint8_t value) { WriteLittleEndian(value); }
void BinaryWriter::Write(int8_t value) { WriteLittleEndian(value); }
void BinaryWriter::Write(int16_t value) { WriteLittleEndian(value); }
void BinaryWriter::Write(uint16_t value) { WriteLittleEndian(value); }
void BinaryWriter::Write(int32_t value) { WriteLittleEndian(value); }
void BinaryWriter::Write(uint32_t value) { WriteLittleEndian(value); }
void BinaryWriter::Write(int64_t value) { WriteLittleEndian(value); }
void BinaryWriter::Write(uint64_t value) { WriteLittleEndian(value); }
void BinaryWriter::Write(float value) { WriteLittleEndian(value); }
void BinaryWriter::Write(double value) { WriteLittleEndian(value); }

// Writes no length; the reader must know the count from elsewhere. Only the text overload below
// adds a prefix.
void BinaryWriter::Write(std::span<const uint8_t> bytes) { Open().Write(bytes, 0, static_cast<int>(bytes.size())); }
void BinaryWriter::Write(std::span<const uint8_t> bytes, int offset, int count) { Open().Write(bytes, offset, count); }

// Encoded before the prefix is written, because the prefix is the size in bytes: "é" in UTF-8 goes
// out as 02 C3 A9.
void BinaryWriter::Write(std::string_view text) {
    const auto bytes = mEncoding->GetBytes(text);
    Write7BitEncodedInt(static_cast<int32_t>(bytes.size()));
    Write(std::span<const uint8_t>(bytes));
}

// Works on the unsigned value so that the shift brings in zeros and the loop ends for negative
// numbers too, which take five bytes. For 300 the first byte is AC, v becomes 2, and 02 ends it.
void BinaryWriter::Write7BitEncodedInt(int32_t value) {
    auto v = static_cast<uint32_t>(value);
    while (v >= 0x80) {
        Write(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    Write(static_cast<uint8_t>(v));
}

void BinaryWriter::Flush() { Open().Flush(); }

}  // namespace engine

// Binary readers and writers over a byte stream, as the class library has them: numbers in
// little-endian order, texts as a 7-bit encoded byte length followed by the UTF-8 bytes. Both
// own their stream and close it when they are closed or destroyed. A read that meets the end
// of the stream inside a value is an EndOfStreamException; ReadBytes returns fewer bytes at the
// end instead. One thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/Encoding.h"
#include "engine/io/Stream.h"

namespace engine {

class BinaryReader {
public:
    explicit BinaryReader(std::unique_ptr<Stream> stream, const Encoding& encoding = Encoding::UTF8NoBOM());
    ~BinaryReader();
    BinaryReader(const BinaryReader&) = delete;
    BinaryReader& operator=(const BinaryReader&) = delete;

    Stream& BaseStream();
    uint8_t ReadByte();
    int8_t ReadSByte();
    bool ReadBoolean();
    int16_t ReadInt16();
    uint16_t ReadUInt16();
    int32_t ReadInt32();
    uint32_t ReadUInt32();
    int64_t ReadInt64();
    uint64_t ReadUInt64();
    float ReadSingle();
    double ReadDouble();
    // Up to count bytes: fewer only at the end of the stream.
    std::vector<uint8_t> ReadBytes(int count);
    int Read(std::span<uint8_t> buffer, int offset, int count);
    int32_t Read7BitEncodedInt();
    std::string ReadString();
    void Close();

private:
    void ReadExactly(uint8_t* out, size_t n);
    Stream& Open() const;

    std::unique_ptr<Stream> mStream;
    const Encoding* mEncoding;
};

class BinaryWriter {
public:
    explicit BinaryWriter(std::unique_ptr<Stream> stream, const Encoding& encoding = Encoding::UTF8NoBOM());
    ~BinaryWriter();
    BinaryWriter(const BinaryWriter&) = delete;
    BinaryWriter& operator=(const BinaryWriter&) = delete;

    Stream& BaseStream();
    void Write(bool value);
    void Write(uint8_t value);
    void Write(int8_t value);
    void Write(int16_t value);
    void Write(uint16_t value);
    void Write(int32_t value);
    void Write(uint32_t value);
    void Write(int64_t value);
    void Write(uint64_t value);
    void Write(float value);
    void Write(double value);
    void Write(std::span<const uint8_t> bytes);
    void Write(std::span<const uint8_t> bytes, int offset, int count);
    // A length-prefixed text.
    void Write(std::string_view text);
    void Write(const char* text) { Write(std::string_view(text)); }
    void Write(const std::string& text) { Write(std::string_view(text)); }
    void Write7BitEncodedInt(int32_t value);
    void Flush();
    void Close();

private:
    template <class T>
    void WriteLittleEndian(T value);
    Stream& Open() const;

    std::unique_ptr<Stream> mStream;
    const Encoding* mEncoding;
};

}  // namespace engine

/*
 * Parses a package in one forward pass, turning each entry's name and data into an Entry and
 * noting deviations the reader tolerates. Hard errors throw, so the caller then gets no entries,
 * though findings appended before the throw stay in its vector. Names are compared in decoded form
 * but checked for oddities in raw form, which is why both are kept until the entry is stored. The
 * helpers above the reader only serve the wording and the length check of findings.
 */
#include "Logic/CodePackage.h"

#include <unordered_set>

#include "engine/core/Exceptions.h"
#include "engine/io/BinaryIO.h"
#include "engine/io/Encoding.h"

namespace CodePackage {

namespace {

// Bytes a 7-bit encoding of `value` needs at the least.
int64_t ShortestLength7Bit(uint32_t value) {
    // Zero still takes one byte, so counting starts at 1; 300 shifts once to 2 and gives 2.
    int64_t n = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++n;
    }
    return n;
}

std::string EntryText(int32_t index, const std::string& name) {
    return "entry " + std::to_string(index + 1) + " (\"" + PrintableName(name) + "\")";
}

}  // namespace

std::string PrintableName(const std::string& name) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    // The unsigned type keeps bytes from 0x80 up out of the control range and the hex index
    // non-negative; they pass through unchanged, while a newline becomes \x0a.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F || c == '\\') {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::vector<Entry> ReadContainer(std::unique_ptr<engine::Stream> container, std::vector<Finding>* findings) {
    engine::BinaryReader reader(std::move(container));
    engine::Stream& stream = reader.BaseStream();
    auto note = [findings](Oddity kind, std::string text) {
        if (findings) findings->push_back({kind, std::move(text)});
    };

    const int32_t count = reader.ReadInt32();
    if (count <= 0) note(Oddity::CountNotPositive, "the entry count is " + std::to_string(count) + ": no entries");

    std::vector<Entry> entries;
    std::unordered_set<std::string> names;
    for (int32_t i = 0; i < count; ++i) {
        // As BinaryReader::ReadString, keeping the raw bytes so that a name that was not UTF-8
        // can be told from one that holds U+FFFD.
        const int64_t lengthAt = stream.Position();
        const int32_t nameLength = reader.Read7BitEncodedInt();
        if (nameLength < 0)
            throw engine::IOException("BinaryReader encountered an invalid string length of " +
                                      std::to_string(nameLength) + " characters.");
        const int64_t lengthBytes = stream.Position() - lengthAt;
        std::vector<uint8_t> raw = reader.ReadBytes(nameLength);
        // A short read is fatal for a name, unlike for data below.
        if (raw.size() < static_cast<size_t>(nameLength))
            throw engine::EndOfStreamException("Unable to read beyond the end of the stream.");
        std::string name = engine::Encoding::UTF8NoBOM().GetString(raw);

        const int32_t dataLength = reader.ReadInt32();
        std::vector<uint8_t> data = reader.ReadBytes(dataLength);  // negative: the reader's range error
        // Different raw names can collide here: the single bytes FE and FF both decode to one
        // U+FFFD.
        if (!names.insert(name).second)
            throw engine::ArgumentException("An item with the same key has already been added. Key: " + name);

        const std::string_view rawText(reinterpret_cast<const char*>(raw.data()), raw.size());
        // Length 5 written as 85 00 takes two bytes where one is enough, so it is noted.
        if (lengthBytes > ShortestLength7Bit(static_cast<uint32_t>(nameLength)))
            note(Oddity::OverlongNameLength, EntryText(i, name) + ": its name length takes " +
                                                 std::to_string(lengthBytes) + " bytes, more than it needs");
        if (raw.empty()) note(Oddity::EmptyName, EntryText(i, name) + ": its name is empty");
        // Tests the raw bytes, since decoding has already replaced invalid ones in the name.
        if (!engine::utf8::IsWellFormed(rawText))
            note(Oddity::NameNotUtf8, EntryText(i, name) + ": its name is not UTF-8 (invalid bytes read as U+FFFD)");
        if (rawText.find('\0') != std::string_view::npos)
            note(Oddity::NulInName, EntryText(i, name) + ": its name holds a NUL byte");
        // A short read leaves the stream at its end, so if the count promises another entry,
        // reading its name length throws.
        if (data.size() < static_cast<size_t>(dataLength))
            note(Oddity::DataCutShort, EntryText(i, name) + ": its data length is " + std::to_string(dataLength) +
                                           " but only " + std::to_string(data.size()) + " bytes follow");
        // The moves come last because the notes above still use the name and data.
        entries.push_back({std::move(name), std::move(data)});
    }

    if (const int64_t left = stream.Length() - stream.Position(); left > 0)
        note(Oddity::TrailingBytes, std::to_string(left) + " bytes follow the last entry");
    return entries;
}

}  // namespace CodePackage

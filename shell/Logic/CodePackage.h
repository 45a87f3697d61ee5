// The name-to-bytes container inside a code package (after the LZMA layer), read exactly as the
// code loader reads it. The code loader calls ReadContainer for each package it unpacks; the
// build's `codepackage list` calls it too, so that the tool accepts and refuses what the loader
// does. The build-side writer lives in tools/codepackage.
//
// Layout (little-endian): a signed 32-bit entry count, then per entry the name's byte length in
// 7-bit groups (lowest first, top bit = another byte follows, at most 5 bytes), the name's UTF-8
// bytes, a signed 32-bit data length and the data.
//
// Reading rules, those of the class library's binary reader and dictionary:
// - a count of 0 or less is no entries; bytes after the last entry are ignored;
// - a data length that runs past the end keeps the bytes that are there;
// - a name is decoded as UTF-8, each invalid sequence becoming U+FFFD;
// - errors: a stream that ends inside a count, name length, name or data length
//   (engine::EndOfStreamException), a fifth length byte above 0x0F (engine::FormatException), a
//   name length that comes out negative (engine::IOException), a negative data length
//   (engine::ArgumentOutOfRangeException), a name that repeats after decoding
//   (engine::ArgumentException). Each carries the class library's message.
//
// What the loader accepts but our writer never produces is reported, if asked, as findings.
// Stateless; any thread, one stream per call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/Stream.h"

namespace CodePackage {

struct Entry {
    std::string name;
    std::vector<uint8_t> data;
};

// Accepted by the loader, never written by the build's writer.
enum class Oddity {
    CountNotPositive,    // a count of 0 or less
    OverlongNameLength,  // a name length in more 7-bit groups than it needs
    EmptyName,
    NameNotUtf8,  // the listed name holds U+FFFD where the bytes were invalid
    NulInName,
    DataCutShort,   // a data length past the end of the container
    TrailingBytes,  // bytes after the last entry
};

struct Finding {
    Oddity kind;
    std::string text;  // one line for a person, naming the entry
};

// Reads the whole container from `container` (a seekable stream, from its position) and releases
// the stream. The entries come in container order. Findings are appended to `findings` when given.
std::vector<Entry> ReadContainer(std::unique_ptr<engine::Stream> container, std::vector<Finding>* findings = nullptr);

// A name as one printable line: control bytes and the back-slash written as \xNN.
std::string PrintableName(const std::string& name);

}  // namespace CodePackage

// The text and binary readers over arbitrary bytes, delivered in pieces of a size chosen by the
// first input byte so that line ends, marks and values straddle refills. Lines read with
// ReadLine must equal a plain split of the repaired text; the binary reader may only end with
// its documented exceptions.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/BinaryIO.h"
#include "engine/io/Encoding.h"
#include "engine/core/Exceptions.h"
#include "engine/io/TextIO.h"

namespace {

// A read-only stream over a copy of the bytes that hands out at most `piece` bytes per read.
class PieceStream : public engine::Stream {
public:
    PieceStream(std::vector<uint8_t> bytes, size_t piece) : mBytes(std::move(bytes)), mPiece(piece) {}
    bool CanRead() const override { return true; }
    bool CanWrite() const override { return false; }
    bool CanSeek() const override { return false; }
    int64_t Length() const override { return static_cast<int64_t>(mBytes.size()); }
    int64_t Position() const override { return static_cast<int64_t>(mPos); }
    void SetPosition(int64_t) override { throw engine::NotSupportedException("no seek"); }
    int64_t Seek(int64_t, engine::SeekOrigin) override { throw engine::NotSupportedException("no seek"); }
    void SetLength(int64_t) override { throw engine::NotSupportedException("no write"); }
    int Read(std::span<uint8_t> buffer, int offset, int count) override {
        CheckRange(buffer.size(), offset, count);
        const size_t n = std::min({static_cast<size_t>(count), mPiece, mBytes.size() - mPos});
        std::copy_n(mBytes.begin() + static_cast<std::ptrdiff_t>(mPos), n, buffer.begin() + offset);
        mPos += n;
        return static_cast<int>(n);
    }
    void Write(std::span<const uint8_t>, int, int) override { throw engine::NotSupportedException("no write"); }
    void Flush() override {}
    void Close() override {}

private:
    std::vector<uint8_t> mBytes;
    size_t mPiece;
    size_t mPos = 0;
};

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string current;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = 1 + data[0] % 16;
    std::vector<uint8_t> bytes(data + 1, data + size);

    std::string body(bytes.begin(), bytes.end());
    if (body.size() >= 3 && body.compare(0, 3, "\xEF\xBB\xBF") == 0) body.erase(0, 3);
    const auto expected = SplitLines(body);  // line ends are ASCII, so split then repair is the same
    engine::StreamReader reader(std::make_unique<PieceStream>(bytes, piece));
    std::vector<std::string> lines;
    while (auto line = reader.ReadLine()) lines.push_back(*line);
    if (lines.size() != expected.size()) std::abort();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] != engine::utf8::Sanitize(expected[i])) std::abort();

    engine::BinaryReader binary(std::make_unique<PieceStream>(bytes, piece));
    try {
        for (;;) {
            (void)binary.ReadString();
            (void)binary.ReadInt32();
        }
    } catch (const engine::EndOfStreamException&) {
    } catch (const engine::FormatException&) {
    } catch (const engine::IOException&) {
    }
    return 0;
}

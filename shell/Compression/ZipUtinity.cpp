#include "Compression/ZipUtinity.h"

#include <lzma.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <string>

namespace GameMain::Utils {

namespace {

// The writer's coder settings: those of the classic LZMA encoder's defaults.
constexpr uint32_t kDictionarySize = 1u << 22;
constexpr uint32_t kFastBytes = 32;
// Smallest dictionary the codec works with; a declared size below it is raised to it.
constexpr uint32_t kMinDictionary = 4096;
// Bound on the bytes that one byte of LZMA data can decode to. The best case of the format,
// a repeated longest match (273 bytes), costs at least 12 coded decisions of at least 0.022
// bits each, about 8,300 bytes per input byte; twice that leaves room.
constexpr int64_t kMaxExpansion = 16384;
// Output reserved up front per byte of LZMA data: more than code and text packages expand to.
constexpr int64_t kReserveFactor = 8;
// First output chunk; later chunks double with what has been produced so far.
constexpr int64_t kFirstChunk = 64 * 1024;

[[noreturn]] void Raise(lzma_ret ret, const char* what) {
    switch (ret) {
        case LZMA_MEM_ERROR: throw std::bad_alloc();
        case LZMA_OPTIONS_ERROR: throw LzmaException(std::string("LZMA: coder properties not accepted (") + what + ")");
        case LZMA_DATA_ERROR: throw LzmaException(std::string("LZMA: damaged data (") + what + ")");
        case LZMA_BUF_ERROR: throw LzmaException(std::string("LZMA: stream ends before its declared end (") + what + ")");
        default: throw LzmaException(std::string("LZMA: codec error ") + std::to_string(static_cast<int>(ret)) + " (" + what + ")");
    }
}

class StreamGuard {
public:
    StreamGuard() = default;
    ~StreamGuard() { lzma_end(&strm); }
    StreamGuard(const StreamGuard&) = delete;
    StreamGuard& operator=(const StreamGuard&) = delete;
    lzma_stream strm = LZMA_STREAM_INIT;
};

void WriteLe64(engine::MemoryStream& out, uint64_t value) {
    std::array<uint8_t, 8> bytes{};
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    out.Write(bytes);
}

void CheckDistinct(const engine::MemoryStream* in, const engine::MemoryStream* out) {
    if (out == nullptr) throw engine::ArgumentNullException("msOutput");
    // The codec reads the input's buffer in place while the output may reallocate its own.
    if (in == out) throw engine::ArgumentException("msInput and msOutput must be different streams", "msOutput");
}

// Runs `strm` to its end, writing at `out`'s position. `limit` caps the output (or -1 for none);
// returns the number of bytes written.
int64_t Pump(lzma_stream& strm, engine::MemoryStream& out, int64_t limit, const char* what) {
    int64_t produced = 0;
    for (;;) {
        if (limit >= 0 && produced == limit) return produced;
        int64_t hint = std::max(kFirstChunk, produced);
        if (limit >= 0) hint = std::min(hint, limit - produced);
        auto room = out.GetSpan(hint);
        size_t avail = room.size();
        if (limit >= 0) avail = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(avail), limit - produced));
        strm.next_out = room.data();
        strm.avail_out = avail;
        size_t inBefore = strm.avail_in;
        lzma_ret ret = lzma_code(&strm, LZMA_FINISH);
        int64_t made = static_cast<int64_t>(avail - strm.avail_out);
        out.Advance(made);
        produced += made;
        if (ret == LZMA_STREAM_END) return produced;
        if (ret != LZMA_OK) Raise(ret, what);
        // liblzma does not fail on input that stops short; it just stops making progress.
        if (made == 0 && strm.avail_in == inBefore) Raise(LZMA_BUF_ERROR, what);
    }
}

}  // namespace

bool ZipUtinity::Compress(engine::MemoryStream* msInput, engine::MemoryStream* msOutput) {
    if (msInput == nullptr || msInput->Length() == 0) return false;
    CheckDistinct(msInput, msOutput);
    msInput->SetPosition(0);

    lzma_options_lzma options{};
    if (lzma_lzma_preset(&options, LZMA_PRESET_DEFAULT)) Raise(LZMA_OPTIONS_ERROR, "preset");
    options.dict_size = kDictionarySize;
    options.lc = 3;
    options.lp = 0;
    options.pb = 2;
    options.mode = LZMA_MODE_NORMAL;
    options.nice_len = kFastBytes;
    options.mf = LZMA_MF_BT4;
    options.depth = 0;
    options.ext_flags = 0;  // no end marker: the size field tells the reader where to stop
    auto size = static_cast<uint64_t>(msInput->Length());
    options.ext_size_low = static_cast<uint32_t>(size);
    options.ext_size_high = static_cast<uint32_t>(size >> 32);

    std::array<uint8_t, 5> props{};
    lzma_filter plain{LZMA_FILTER_LZMA1, &options};
    if (lzma_ret ret = lzma_properties_encode(&plain, props.data()); ret != LZMA_OK) Raise(ret, "properties");

    lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    StreamGuard guard;
    if (lzma_ret ret = lzma_raw_encoder(&guard.strm, filters); ret != LZMA_OK) Raise(ret, "encoder");

    msOutput->Write(props);
    WriteLe64(*msOutput, size);
    auto input = msInput->Data();
    guard.strm.next_in = input.data();
    guard.strm.avail_in = input.size();
    Pump(guard.strm, *msOutput, -1, "encode");
    msInput->SetPosition(msInput->Length());
    msOutput->SetPosition(0);
    return true;
}

bool ZipUtinity::Decompress(engine::MemoryStream* msInput, engine::MemoryStream* msOutput) {
    if (msInput == nullptr || msInput->Length() == 0) return false;
    CheckDistinct(msInput, msOutput);
    msInput->SetPosition(0);

    std::array<uint8_t, 5> props{};
    std::array<uint8_t, 8> sizeBytes{};
    msInput->Read(props);
    msInput->Read(sizeBytes);
    uint64_t rawSize = 0;
    for (size_t i = 0; i < sizeBytes.size(); ++i) rawSize |= static_cast<uint64_t>(sizeBytes[i]) << (8 * i);
    auto declared = static_cast<int64_t>(rawSize);

    lzma_filter filter{LZMA_FILTER_LZMA1, nullptr};
    if (lzma_ret ret = lzma_properties_decode(&filter, nullptr, props.data(), props.size()); ret != LZMA_OK) {
        Raise(ret, "properties");
    }
    // lzma_properties_decode allocated the options with the default allocator.
    std::unique_ptr<lzma_options_lzma, decltype(&std::free)> options(static_cast<lzma_options_lzma*>(filter.options),
                                                                     &std::free);
    if (declared == 0) {
        msOutput->SetPosition(0);
        return true;
    }

    // The dictionary never needs to exceed the output, so neither a header nor the data can
    // make the decoder reserve more than the data can yield.
    auto input = msInput->Data();
    auto consumed = static_cast<size_t>(msInput->Position());
    auto rest = static_cast<int64_t>(input.size() - consumed);
    int64_t canYield = rest > engine::MemoryStream::kMaxLength / kMaxExpansion ? engine::MemoryStream::kMaxLength
                                                                               : rest * kMaxExpansion;
    int64_t dictCap = std::min(declared > 0 ? declared : engine::MemoryStream::kMaxLength, canYield);
    options->dict_size = static_cast<uint32_t>(
        std::clamp<int64_t>(options->dict_size, kMinDictionary, std::max<int64_t>(dictCap, kMinDictionary)));

    // The decoder runs as for an unknown size and the output is capped at the declared size:
    // it stops after exactly that many bytes, as the classic decoder does, whatever follows.
    lzma_filter filters[] = {{LZMA_FILTER_LZMA1, options.get()}, {LZMA_VLI_UNKNOWN, nullptr}};
    StreamGuard guard;
    if (lzma_ret ret = lzma_raw_decoder(&guard.strm, filters); ret != LZMA_OK) Raise(ret, "decoder");

    // Room for the whole output in one step when the data plausibly yields it, which saves the
    // copies of growing by doubling; a header alone never reserves more than a small multiple
    // of the data, and beyond that the output grows as it is decoded.
    if (declared > 0 && msOutput->Expandable()) {
        int64_t plausible = rest > engine::MemoryStream::kMaxLength / kReserveFactor ? engine::MemoryStream::kMaxLength
                                                                                     : rest * kReserveFactor;
        int64_t room = std::min({declared, plausible, engine::MemoryStream::kMaxLength - msOutput->Position()});
        if (room > 0 && msOutput->Capacity() < msOutput->Position() + room) msOutput->SetCapacity(msOutput->Position() + room);
    }

    guard.strm.next_in = input.data() + consumed;
    guard.strm.avail_in = input.size() - consumed;
    int64_t produced = Pump(guard.strm, *msOutput, declared > 0 ? declared : -1, "decode");
    if (declared > 0 && produced != declared) Raise(LZMA_BUF_ERROR, "decode");
    msInput->SetPosition(static_cast<int64_t>(input.size() - guard.strm.avail_in));
    msOutput->SetPosition(0);
    return true;
}

}  // namespace GameMain::Utils

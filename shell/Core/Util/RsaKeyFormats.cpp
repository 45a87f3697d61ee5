#include "Core/Util/RsaKeyFormats.h"

#include <algorithm>
#include <array>
#include <optional>

#include "Core/Util/Base64.h"
#include "engine/core/Exceptions.h"

namespace Util {

namespace {

// ---- CryptoAPI blobs ----------------------------------------------------------------------------

constexpr uint8_t kPublicKeyBlob = 0x06;
constexpr uint8_t kPrivateKeyBlob = 0x07;
constexpr uint8_t kBlobVersion = 0x02;
constexpr uint32_t kCalgRsaKeyx = 0x0000A400;
constexpr uint32_t kCalgRsaSign = 0x00002400;
constexpr uint32_t kMagicRsa1 = 0x31415352;  // "RSA1"
constexpr uint32_t kMagicRsa2 = 0x32415352;  // "RSA2"
constexpr size_t kBlobHeaderSize = 20;       // BLOBHEADER (8) + RSAPUBKEY (12)

uint32_t ReadLe32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

[[noreturn]] void BadBlob(const char* kind, const std::string& why) {
    throw engine::CryptographicException(std::string("The RSA ") + kind + " key blob is not valid: " + why + ".");
}

// Checks the header of a blob and returns the position of its first number.
void CheckBlob(std::span<const uint8_t> blob, const char* kind, uint8_t type, uint32_t magic, size_t size) {
    if (blob.size() < kBlobHeaderSize)
        BadBlob(kind, std::to_string(blob.size()) + " bytes is too short for a key blob");
    const uint8_t* p = blob.data();
    if (p[0] != type) BadBlob(kind, "blob type " + std::to_string(p[0]) + " where " + std::to_string(type) + " belongs");
    if (p[1] != kBlobVersion) BadBlob(kind, "blob version " + std::to_string(p[1]) + " where 2 belongs");
    uint32_t alg = ReadLe32(p + 4);
    if (alg != kCalgRsaKeyx && alg != kCalgRsaSign) BadBlob(kind, "the algorithm is not RSA");
    if (ReadLe32(p + 8) != magic) BadBlob(kind, magic == kMagicRsa1 ? "magic is not RSA1" : "magic is not RSA2");
    uint32_t bits = ReadLe32(p + 12);
    if (bits != RsaKeyFormats::kBlobBits)
        BadBlob(kind, "bit length " + std::to_string(bits) + " where " + std::to_string(RsaKeyFormats::kBlobBits) +
                          " belongs");
    if (blob.size() != size)
        BadBlob(kind, std::to_string(blob.size()) + " bytes where a 1024-bit blob has " + std::to_string(size));
}

// A little-endian number of the blob as big-endian bytes.
std::vector<uint8_t> ReadLeNumber(const uint8_t*& p, size_t size) {
    std::vector<uint8_t> out(p, p + size);
    std::reverse(out.begin(), out.end());
    p += size;
    return out;
}

std::vector<uint8_t> ExponentBytes(uint32_t e) {
    return {static_cast<uint8_t>(e >> 24), static_cast<uint8_t>(e >> 16), static_cast<uint8_t>(e >> 8),
            static_cast<uint8_t>(e)};
}

// ---- XML ----------------------------------------------------------------------------------------

constexpr bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

[[noreturn]] void BadXml(const std::string& field) {
    // The class library's wording for a key text it cannot read.
    throw engine::CryptographicException("Input string does not contain a valid encoding of the 'RSA' '" + field +
                                         "' parameter.");
}

class XmlCursor {
public:
    explicit XmlCursor(std::string_view text) : mText(text) {}
    void SkipSpace() {
        while (mPos < mText.size() && IsXmlSpace(mText[mPos])) ++mPos;
    }
    bool Eat(std::string_view token) {
        if (mText.substr(mPos, token.size()) != token) return false;
        mPos += token.size();
        return true;
    }
    bool AtEnd() const { return mPos >= mText.size(); }
    char Peek() const { return mPos < mText.size() ? mText[mPos] : '\0'; }
    // Text up to (not including) the next occurrence of `stop`, which is consumed too.
    std::optional<std::string_view> Until(std::string_view stop) {
        size_t at = mText.find(stop, mPos);
        if (at == std::string_view::npos) return std::nullopt;
        std::string_view out = mText.substr(mPos, at - mPos);
        mPos = at + stop.size();
        return out;
    }

private:
    std::string_view mText;
    size_t mPos = 0;
};

// ---- DER ----------------------------------------------------------------------------------------

[[noreturn]] void BadPem() { throw engine::FormatException(RsaKeyFormats::kInvalidFormatText); }

class DerReader {
public:
    explicit DerReader(std::span<const uint8_t> der) : mDer(der) {}
    size_t pos() const { return mPos; }
    uint8_t Byte() {
        if (mPos >= mDer.size()) BadPem();
        return mDer[mPos++];
    }
    void Expect(uint8_t value) {
        if (Byte() != value) BadPem();
    }
    // A DER length: below 0x80 the length itself, otherwise the low seven bits count the
    // big-endian length bytes that follow (0x80 alone is length 0).
    uint64_t Length() {
        uint8_t first = Byte();
        if (first < 0x80) return first;
        uint64_t value = 0;
        for (int i = 0; i < (first & 0x7F); ++i) {
            // A length this large can never match the data; refuse it before it overflows.
            if (value >> 48) BadPem();
            value = (value << 8) | Byte();
        }
        return value;
    }
    std::vector<uint8_t> Integer() {
        Expect(0x02);
        uint64_t length = Length();
        if (length > mDer.size() - mPos) BadPem();
        std::vector<uint8_t> out(mDer.begin() + static_cast<std::ptrdiff_t>(mPos),
                                 mDer.begin() + static_cast<std::ptrdiff_t>(mPos + length));
        mPos += static_cast<size_t>(length);
        return out;
    }
    // Compares the next bytes with `expected`: a differing byte is `onMismatch`, data that ends
    // first is a format error.
    void ExpectBytes(std::span<const uint8_t> expected, const char* onMismatch) {
        for (uint8_t b : expected) {
            if (mPos >= mDer.size()) BadPem();
            if (mDer[mPos] != b) throw engine::FormatException(onMismatch);
            ++mPos;
        }
    }

private:
    std::span<const uint8_t> mDer;
    size_t mPos = 0;
};

// DER of the object identifier 1.2.840.113549.1.1.1 (rsaEncryption).
constexpr std::array<uint8_t, 11> kRsaEncryptionOid = {0x06, 0x09, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x01};

void ReplaceAll(std::string& text, std::string_view what) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
}

constexpr bool IsTrimSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

RsaKeyParts RsaKeyFormats::ParsePublicKeyBlob(std::span<const uint8_t> blob) {
    CheckBlob(blob, "public", kPublicKeyBlob, kMagicRsa1, kPublicBlobSize);
    RsaKeyParts parts;
    parts.exponent = ExponentBytes(ReadLe32(blob.data() + 16));
    const uint8_t* p = blob.data() + kBlobHeaderSize;
    parts.modulus = ReadLeNumber(p, kBlobBits / 8);
    return parts;
}

RsaKeyParts RsaKeyFormats::ParsePrivateKeyBlob(std::span<const uint8_t> blob) {
    CheckBlob(blob, "private", kPrivateKeyBlob, kMagicRsa2, kPrivateBlobSize);
    constexpr size_t full = kBlobBits / 8;
    constexpr size_t half = kBlobBits / 16;
    RsaKeyParts parts;
    parts.exponent = ExponentBytes(ReadLe32(blob.data() + 16));
    const uint8_t* p = blob.data() + kBlobHeaderSize;
    parts.modulus = ReadLeNumber(p, full);
    parts.p = SecureBytes(ReadLeNumber(p, half));
    parts.q = SecureBytes(ReadLeNumber(p, half));
    parts.dp = SecureBytes(ReadLeNumber(p, half));
    parts.dq = SecureBytes(ReadLeNumber(p, half));
    parts.inverseQ = SecureBytes(ReadLeNumber(p, half));
    parts.d = SecureBytes(ReadLeNumber(p, full));
    return parts;
}

RsaKeyParts RsaKeyFormats::ParseXml(std::string_view xml) {
    static constexpr std::array<const char*, 8> kNames = {"Modulus", "Exponent", "P", "Q", "DP", "DQ", "InverseQ", "D"};
    std::array<std::optional<std::vector<uint8_t>>, 8> values;

    XmlCursor in(xml);
    in.SkipSpace();
    if (in.Eat("<?")) {
        if (!in.Until("?>")) BadXml("RSAKeyValue");
        in.SkipSpace();
    }
    if (!in.Eat("<RSAKeyValue")) BadXml("RSAKeyValue");
    if (in.Peek() != '>' && !IsXmlSpace(in.Peek())) BadXml("RSAKeyValue");
    if (!in.Until(">")) BadXml("RSAKeyValue");  // attributes such as xmlns are skipped
    for (;;) {
        in.SkipSpace();
        if (in.Eat("</RSAKeyValue>")) break;
        if (!in.Eat("<")) BadXml("RSAKeyValue");
        auto name = in.Until(">");
        if (!name || name->empty() || name->front() == '/') BadXml("RSAKeyValue");
        std::string close = "</" + std::string(*name) + ">";
        auto text = in.Until(close);
        if (!text) BadXml(std::string(*name));
        auto known = std::find_if(kNames.begin(), kNames.end(), [&](const char* n) { return *name == n; });
        if (known == kNames.end()) continue;  // elements of other keys are not ours to read
        auto& slot = values[static_cast<size_t>(known - kNames.begin())];
        if (slot) BadXml(*known);
        try {
            slot = Base64::Decode(*text);
        } catch (const engine::FormatException&) {
            BadXml(*known);
        }
    }
    in.SkipSpace();
    if (!in.AtEnd()) BadXml("RSAKeyValue");

    for (size_t i = 0; i < 2; ++i)
        if (!values[i] || values[i]->empty()) BadXml(kNames[i]);
    RsaKeyParts parts;
    parts.modulus = std::move(*values[0]);
    parts.exponent = std::move(*values[1]);
    bool anyPrivate = std::any_of(values.begin() + 2, values.end(), [](const auto& v) { return v.has_value(); });
    if (anyPrivate) {
        for (size_t i = 2; i < kNames.size(); ++i)
            if (!values[i] || values[i]->empty()) BadXml(kNames[i]);
        parts.p = SecureBytes(std::move(*values[2]));
        parts.q = SecureBytes(std::move(*values[3]));
        parts.dp = SecureBytes(std::move(*values[4]));
        parts.dq = SecureBytes(std::move(*values[5]));
        parts.inverseQ = SecureBytes(std::move(*values[6]));
        parts.d = SecureBytes(std::move(*values[7]));
    }
    return parts;
}

std::string RsaKeyFormats::ToXml(const RsaKeyParts& parts, bool includePrivate) {
    std::string xml = "<RSAKeyValue>";
    auto add = [&](const char* name, std::span<const uint8_t> value) {
        xml += '<';
        xml += name;
        xml += '>';
        xml += Base64::Encode(value);
        xml += "</";
        xml += name;
        xml += '>';
    };
    add("Modulus", parts.modulus);
    add("Exponent", parts.exponent);
    if (includePrivate) {
        add("P", parts.p.span());
        add("Q", parts.q.span());
        add("DP", parts.dp.span());
        add("DQ", parts.dq.span());
        add("InverseQ", parts.inverseQ.span());
        add("D", parts.d.span());
    }
    xml += "</RSAKeyValue>";
    return xml;
}

RsaKeyParts RsaKeyFormats::ParsePemPublicKey(std::string_view pem) {
    std::string text(pem);
    ReplaceAll(text, "-----BEGIN PUBLIC KEY-----");
    ReplaceAll(text, "-----END PUBLIC KEY-----");
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    size_t first = 0, last = text.size();
    while (first < last && IsTrimSpace(text[first])) ++first;
    while (last > first && IsTrimSpace(text[last - 1])) --last;
    std::vector<uint8_t> der = Base64::Decode(std::string_view(text).substr(first, last - first));

    DerReader in(der);
    in.Expect(0x30);  // SubjectPublicKeyInfo
    uint64_t l0 = in.Length();
    uint64_t p0 = in.pos();
    in.Expect(0x30);  // AlgorithmIdentifier
    uint64_t l1 = in.Length();
    uint64_t p1 = in.pos();
    in.ExpectBytes(kRsaEncryptionOid, kInvalidOidText);
    in.Expect(0x05);  // NULL parameters, which must end the algorithm identifier
    in.Expect(0x00);
    if (in.pos() != p1 + l1) BadPem();
    in.Expect(0x03);  // BIT STRING
    uint64_t l2 = in.Length();
    uint64_t p2 = in.pos();
    in.Byte();        // unused-bits count
    in.Expect(0x30);  // RSAPublicKey
    uint64_t l3 = in.Length();
    uint64_t p3 = in.pos();
    RsaKeyParts parts;
    parts.modulus = in.Integer();
    parts.exponent = in.Integer();
    uint64_t end = in.pos();
    if (end != p0 + l0 || end != p2 + l2 || end != p3 + l3) BadPem();
    return parts;
}

}  // namespace Util

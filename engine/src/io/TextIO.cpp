/*
 * Reads and writes encoded text over a byte stream that each object owns and closes. The reader
 * gathers raw bytes in mBuffer, with mPos at the first unread one, and decodes only a whole line
 * or the whole rest, so a character split between two reads stays intact. The writer collects text
 * in mPending until Flush encodes it and passes it on. A null stream pointer is the closed state
 * in both classes.
 */
#include "engine/io/TextIO.h"

#include <algorithm>

#include "engine/core/Exceptions.h"

namespace engine {

namespace {
constexpr int kChunk = 4096;
}

StreamReader::StreamReader(std::unique_ptr<Stream> stream, const Encoding& encoding,
                           bool detectEncodingFromByteOrderMarks)
    : mStream(std::move(stream)), mEncoding(&encoding), mDetect(detectEncodingFromByteOrderMarks) {
    if (!mStream) throw ArgumentNullException("stream");
    if (!mStream->CanRead()) throw ArgumentException("Stream was not readable.");
}

StreamReader::~StreamReader() { Close(); }

void StreamReader::Close() {
    if (mStream) {
        mStream->Close();
        mStream.reset();
    }
}

void StreamReader::ThrowIfClosed() const {
    if (!mStream) throw ObjectDisposedException("Cannot read from a closed TextReader.");
}

Stream& StreamReader::BaseStream() {
    ThrowIfClosed();
    return *mStream;
}

// Appends up to kChunk bytes behind the unread ones. The resize can move the storage, so iterators
// into mBuffer do not survive a call, while offsets do. A read of 0 bytes sets mEof for good.
bool StreamReader::Fill() {
    if (mEof) return false;
    const size_t old = mBuffer.size();
    mBuffer.resize(old + kChunk);
    const int n = mStream->Read(mBuffer, static_cast<int>(old), kChunk);
    mBuffer.resize(old + static_cast<size_t>(n));
    if (n == 0) mEof = true;
    return n > 0;
}

// Runs once, before any byte is consumed, so a mark later in the text is kept. It loops because a
// stream may deliver the three bytes in several short reads.
void StreamReader::CheckPreamble() {
    if (mPreambleChecked) return;
    mPreambleChecked = true;
    // Both the detection and the encoding's own preamble are the UTF-8 mark here.
    while (mBuffer.size() - mPos < 3 && Fill()) {
    }
    if (!mDetect && mEncoding->GetPreamble().empty()) return;
    if (mBuffer.size() - mPos >= 3 && mBuffer[mPos] == 0xEF && mBuffer[mPos + 1] == 0xBB && mBuffer[mPos + 2] == 0xBF)
        mPos += 3;
}

std::string StreamReader::ReadToEnd() {
    ThrowIfClosed();
    CheckPreamble();
    while (Fill()) {
    }
    std::string text = mEncoding->GetString(std::span<const uint8_t>(mBuffer).subspan(mPos));
    mBuffer.clear();
    mPos = 0;
    return text;
}

// Takes "\n", "\r" and "\r\n" as line ends and leaves them out of the result. "a\n" gives "a" and
// then nullopt; a last line without a line end is still returned.
std::optional<std::string> StreamReader::ReadLine() {
    ThrowIfClosed();
    CheckPreamble();
    // Drop the consumed bytes now and then; never while a scan holds positions in the buffer.
    if (mPos == mBuffer.size() || mPos >= static_cast<size_t>(kChunk)) {
        mBuffer.erase(mBuffer.begin(), mBuffer.begin() + static_cast<std::ptrdiff_t>(mPos));
        mPos = 0;
    }
    size_t scan = mPos;
    for (;;) {
        auto begin = mBuffer.begin() + static_cast<std::ptrdiff_t>(scan);
        auto it = std::find_if(begin, mBuffer.end(), [](uint8_t b) { return b == '\n' || b == '\r'; });
        if (it != mBuffer.end()) {
            const size_t end = static_cast<size_t>(it - mBuffer.begin());
            // A "\r" at the end of the buffer may be the first half of "\r\n".
            if (*it == '\r' && end + 1 == mBuffer.size() && !mEof) {
                // The search restarts at this same "\r". With "ab\r" buffered and "\n" arriving
                // next, end stays 2 and both characters are consumed; if nothing arrives, mEof is
                // set and the "\r" alone ends the line.
                scan = end;
                Fill();
                continue;
            }
            std::string line = mEncoding->GetString(std::span<const uint8_t>(mBuffer).subspan(mPos, end - mPos));
            mPos = end + 1;
            if (*it == '\r' && mPos < mBuffer.size() && mBuffer[mPos] == '\n') ++mPos;
            return line;
        }
        // The bytes searched so far hold no line end, so the search resumes where the new ones
        // begin.
        scan = mBuffer.size();
        if (!Fill()) break;
    }
    if (mPos >= mBuffer.size()) return std::nullopt;
    std::string line = mEncoding->GetString(std::span<const uint8_t>(mBuffer).subspan(mPos));
    mBuffer.clear();
    mPos = 0;
    return line;
}

// May have to read from the stream to find out; the bytes fetched stay buffered for the next read.
bool StreamReader::EndOfStream() {
    ThrowIfClosed();
    CheckPreamble();
    if (mPos < mBuffer.size()) return false;
    return !Fill();
}

StreamWriter::StreamWriter(std::unique_ptr<Stream> stream, const Encoding& encoding)
    : mStream(std::move(stream)), mEncoding(&encoding) {
    if (!mStream) throw ArgumentNullException("stream");
    if (!mStream->CanWrite()) throw ArgumentException("Stream was not writable.");
    // A seekable stream already past its start is being continued, so no preamble goes into its
    // middle. Others get theirs at the first Flush, even when no text was written.
    mPreambleDone = mStream->CanSeek() && mStream->Position() > 0;
}

StreamWriter::~StreamWriter() {
    try {
        Close();
    } catch (...) {
        // A destructor cannot report; Close() called explicitly does.
    }
}

void StreamWriter::ThrowIfClosed() const {
    if (!mStream) throw ObjectDisposedException("Cannot write to a closed TextWriter.");
}

Stream& StreamWriter::BaseStream() {
    ThrowIfClosed();
    return *mStream;
}

void StreamWriter::Write(std::string_view text) {
    ThrowIfClosed();
    mPending.append(text);
    if (AutoFlush) Flush();
}

void StreamWriter::WriteLine(std::string_view text) {
    ThrowIfClosed();
    mPending.append(text);
    mPending.append(NewLine);
    if (AutoFlush) Flush();
}

void StreamWriter::Flush() {
    ThrowIfClosed();
    if (!mPreambleDone) {
        mPreambleDone = true;
        auto preamble = mEncoding->GetPreamble();
        if (!preamble.empty()) mStream->Write(preamble, 0, static_cast<int>(preamble.size()));
    }
    if (!mPending.empty()) {
        const auto bytes = mEncoding->GetBytes(mPending);
        // Cleared before the write, so if the stream throws, a later Flush does not send the same
        // text again.
        mPending.clear();
        mStream->Write(bytes, 0, static_cast<int>(bytes.size()));
    }
    mStream->Flush();
}

// Closes the stream whether or not the flush worked. The pointer is moved out first, so a repeated
// call does nothing, even after the stream's own Close has thrown.
void StreamWriter::Close() {
    if (!mStream) return;
    std::unique_ptr<Stream> stream;
    try {
        Flush();
    } catch (...) {
        stream = std::move(mStream);
        stream->Close();
        throw;
    }
    stream = std::move(mStream);
    stream->Close();
}

}  // namespace engine

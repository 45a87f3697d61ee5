// Text readers and writers over a byte stream, as the class library has them. Both own their
// stream and close it when they are closed or destroyed. One thread at a time.
//
// StreamReader decodes UTF-8 (invalid sequences become U+FFFD). A leading UTF-8 byte-order
// mark is recognised and skipped. ReadLine ends a line at "\n", "\r\n" or a lone "\r".
//
// StreamWriter buffers its text and writes it on Flush, Close or destruction. When its encoding
// has a byte-order mark (Encoding::UTF8()) and the stream stood at position 0 when the writer
// was made, the mark is written first, at the first flush, even if no text follows; a writer
// that starts further in (appending to a non-empty file) writes none. The destructor flushes
// and drops any error; call Close to see errors.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/Encoding.h"
#include "engine/io/Stream.h"

namespace engine {

class StreamReader {
public:
    explicit StreamReader(std::unique_ptr<Stream> stream, const Encoding& encoding = Encoding::UTF8(),
                          bool detectEncodingFromByteOrderMarks = true);
    ~StreamReader();
    StreamReader(const StreamReader&) = delete;
    StreamReader& operator=(const StreamReader&) = delete;

    // The rest of the text.
    std::string ReadToEnd();
    // The next line without its end, or nothing at the end of the text.
    std::optional<std::string> ReadLine();
    bool EndOfStream();
    const Encoding& CurrentEncoding() const noexcept { return *mEncoding; }
    Stream& BaseStream();
    void Close();

private:
    bool Fill();  // reads more bytes; false at the end
    void CheckPreamble();
    void ThrowIfClosed() const;

    std::unique_ptr<Stream> mStream;
    const Encoding* mEncoding;
    bool mDetect;
    bool mPreambleChecked = false;
    bool mEof = false;
    std::vector<uint8_t> mBuffer;
    size_t mPos = 0;
};

class StreamWriter {
public:
    explicit StreamWriter(std::unique_ptr<Stream> stream, const Encoding& encoding = Encoding::UTF8NoBOM());
    ~StreamWriter();
    StreamWriter(const StreamWriter&) = delete;
    StreamWriter& operator=(const StreamWriter&) = delete;

    // Line end of WriteLine; "\n" on this platform.
    std::string NewLine = "\n";
    // Flush after every write.
    bool AutoFlush = false;

    void Write(std::string_view text);
    void WriteLine(std::string_view text = {});
    void Flush();
    const Encoding& CurrentEncoding() const noexcept { return *mEncoding; }
    Stream& BaseStream();
    void Close();

private:
    void ThrowIfClosed() const;

    std::unique_ptr<Stream> mStream;
    const Encoding* mEncoding;
    bool mPreambleDone;
    std::string mPending;
};

}  // namespace engine

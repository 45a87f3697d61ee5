// The class library's text builder: a mutable UTF-8 text with append, insert and remove. Indices
// and lengths count bytes of the UTF-8 text. Used where a text is built in place and reused
// (file-name resolution keeps one builder and adds and removes prefixes on it). Not thread-safe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/Exceptions.h"

namespace engine {

class StringBuilder {
public:
    StringBuilder() = default;
    explicit StringBuilder(std::string_view text) : mText(text) {}

    size_t Length() const noexcept { return mText.size(); }
    bool empty() const noexcept { return mText.empty(); }
    char operator[](size_t index) const { return mText.at(index); }
    const std::string& str() const noexcept { return mText; }
    std::string ToString() const { return mText; }

    StringBuilder& Append(std::string_view text) {
        mText.append(text);
        return *this;
    }
    StringBuilder& Append(char c) {
        mText.push_back(c);
        return *this;
    }
    // An index past the end is an argument-out-of-range error ("index").
    StringBuilder& Insert(size_t index, std::string_view text) {
        if (index > mText.size()) throw ArgumentOutOfRangeException("index");
        mText.insert(index, text);
        return *this;
    }
    // A range that does not lie inside the text is an argument-out-of-range error ("length").
    StringBuilder& Remove(size_t startIndex, size_t length) {
        if (startIndex > mText.size() || length > mText.size() - startIndex)
            throw ArgumentOutOfRangeException("length");
        mText.erase(startIndex, length);
        return *this;
    }
    StringBuilder& Replace(char oldChar, char newChar) {
        for (char& c : mText)
            if (c == oldChar) c = newChar;
        return *this;
    }
    StringBuilder& Clear() noexcept {
        mText.clear();
        return *this;
    }

private:
    std::string mText;
};

}  // namespace engine

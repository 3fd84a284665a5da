#pragma once
// Reads JSON from replies that are sloppy in their text: it accepts exactly JSON,
// except that invalid UTF-8 and unpaired \u surrogates become U+FFFD instead of
// failing, and it says where a real syntax error is. Value::parseJSON uses it when
// StrictJsonReader refuses a document.

#include <optional>
#include <string>
#include <string_view>

#include "kit/foundation/Value.h"

namespace kit {

class LenientJsonReader {
public:
    // Nothing on a syntax error, or nesting deeper than 1024 levels; then error says
    // what and at which byte offset.
    static std::optional<Value> read(std::string_view bytes, std::string* error = nullptr);

private:
    explicit LenientJsonReader(std::string_view s) : s_(s) {}
    std::optional<Value> readDocument(std::string* error);

    bool fail(const char* what);
    bool atEnd() const { return pos_ >= s_.size(); }
    char peek() const { return atEnd() ? '\0' : s_[pos_]; }
    void skipSpace();
    bool skipDigits();

    bool readValue(Value& out, int depth);
    bool readWord(std::string_view word, Value value, Value& out);
    bool readObject(Value& out, int depth);
    bool readArray(Value& out, int depth);
    int readHex4();  // four hex digits after "\u"; -1 when malformed
    bool readString(std::string& out);
    bool readNumber(Value& out);

    std::string_view s_;
    size_t pos_ = 0;
    std::string error_;
};

}  // namespace kit

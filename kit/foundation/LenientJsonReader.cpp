/*
 * Parses JSON by recursive descent over a string_view, with one read position pos_ that every
 * reader advances past what it consumed. readValue picks a reader by the value's first byte, and
 * objects and arrays call it back one depth deeper. Each reader returns false right after fail has
 * recorded a message with the offset, and that false travels straight up to readDocument, so only
 * the first error is reported. Strings are built byte by byte and repaired at the end; numbers
 * become an int64 when they fit and a double otherwise.
 */
#include "kit/foundation/LenientJsonReader.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "kit/foundation/JsonEscape.h"
#include "kit/foundation/Text.h"

namespace kit {

namespace {

// Deeper documents are rejected (simdjson's own default limit), which also bounds
// the recursion below.
constexpr int kMaxDepth = 1024;

}  // namespace

std::optional<Value> LenientJsonReader::read(std::string_view bytes, std::string* error) {
    return LenientJsonReader(bytes).readDocument(error);
}

std::optional<Value> LenientJsonReader::readDocument(std::string* error) {
    Value v;
    skipSpace();
    // Empty input reaches readNumber through peek's '\0' and fails with "unexpected character at
    // offset 0".
    if (readValue(v, 0)) {
        skipSpace();
        if (pos_ == s_.size()) return v;
        fail("unexpected text after the value");
    }
    if (error) *error = error_;
    return std::nullopt;
}

bool LenientJsonReader::fail(const char* what) {
    error_ = std::string(what) + " at offset " + std::to_string(pos_);
    return false;
}

void LenientJsonReader::skipSpace() {
    while (!atEnd() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
}

bool LenientJsonReader::skipDigits() {
    size_t start = pos_;
    while (!atEnd() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
    return pos_ > start;
}

bool LenientJsonReader::readValue(Value& out, int depth) {
    // Depth is 0 for the top-level value, so a value is refused only when it sits inside more than
    // kMaxDepth containers.
    if (depth > kMaxDepth) return fail("nesting too deep");
    switch (peek()) {
        case '{': return readObject(out, depth);
        case '[': return readArray(out, depth);
        case '"': {
            std::string s;
            if (!readString(s)) return false;
            out = Value(std::move(s));
            return true;
        }
        case 't': return readWord("true", Value(true), out);
        case 'f': return readWord("false", Value(false), out);
        case 'n': return readWord("null", Value(), out);
        default: return readNumber(out);
    }
}

bool LenientJsonReader::readWord(std::string_view word, Value value, Value& out) {
    // substr clips at the end of the text, so a truncated "tru" compares unequal and fails here
    // instead of reading past the end.
    if (s_.substr(pos_, word.size()) != word) return fail("invalid literal");
    pos_ += word.size();
    out = std::move(value);
    return true;
}

bool LenientJsonReader::readObject(Value& out, int depth) {
    ++pos_;
    Dictionary dict;
    skipSpace();
    if (peek() == '}') {
        ++pos_;
        out = Value(std::move(dict));
        return true;
    }
    for (;;) {
        skipSpace();
        if (peek() != '"') return fail("expected a key");
        std::string key;
        if (!readString(key)) return false;
        skipSpace();
        if (peek() != ':') return fail("expected ':'");
        ++pos_;
        skipSpace();
        Value item;
        if (!readValue(item, depth + 1)) return false;
        // Keys are appended without a look for repeats; mergeRepeatedKeys deals with them once,
        // after the object has closed.
        dict.appendUnchecked(std::move(key), std::move(item));
        skipSpace();
        if (peek() == ',') {
            ++pos_;
            continue;
        }
        if (peek() != '}') return fail("expected ',' or '}'");
        ++pos_;
        dict.mergeRepeatedKeys();
        out = Value(std::move(dict));
        return true;
    }
}

bool LenientJsonReader::readArray(Value& out, int depth) {
    ++pos_;
    Array items;
    skipSpace();
    if (peek() == ']') {
        ++pos_;
        out = Value(std::move(items));
        return true;
    }
    for (;;) {
        skipSpace();
        Value item;
        if (!readValue(item, depth + 1)) return false;
        items.push_back(std::move(item));
        skipSpace();
        if (peek() == ',') {
            ++pos_;
            continue;
        }
        if (peek() != ']') return fail("expected ',' or ']'");
        ++pos_;
        out = Value(std::move(items));
        return true;
    }
}

int LenientJsonReader::readHex4() {
    if (pos_ + 4 > s_.size()) return -1;
    int v = 0;
    auto r = std::from_chars(s_.data() + pos_, s_.data() + pos_ + 4, v, 16);
    if (r.ptr != s_.data() + pos_ + 4) return -1;
    pos_ += 4;
    return v;
}

bool LenientJsonReader::readString(std::string& out) {
    ++pos_;
    for (;;) {
        if (atEnd()) return fail("unterminated string");
        auto c = static_cast<unsigned char>(s_[pos_]);
        if (c == '"') {
            ++pos_;
            break;
        }
        if (c < 0x20) return fail("unescaped control character in string");
        if (c != '\\') {
            out += char(c);
            ++pos_;
            continue;
        }
        ++pos_;
        // At the end of the text peek gives '\0', which no case accepts, so the default steps back
        // to the letter's offset and reports an invalid escape.
        char e = peek();
        ++pos_;
        if (auto escaped = json::simpleEscape(e)) {
            out += *escaped;
            continue;
        }
        switch (e) {
            case 'u': {
                int unit = readHex4();
                if (unit < 0) return fail("invalid \\u escape");
                std::u16string units(1, char16_t(unit));
                // A high surrogate pairs only with an immediately following low one;
                // fromUtf16 turns whatever stays unpaired into U+FFFD.
                if (unit >= 0xD800 && unit <= 0xDBFF && s_.substr(pos_, 2) == "\\u") {
                    size_t save = pos_;
                    pos_ += 2;
                    int low = readHex4();
                    // When the next escape is not a low surrogate, or is malformed, the position
                    // goes back to its backslash so the loop reads it as an escape of its own, and
                    // the high unit goes to fromUtf16 alone.
                    if (low >= 0xDC00 && low <= 0xDFFF) units += char16_t(low);
                    else pos_ = save;
                }
                out += text::fromUtf16(units);
                break;
            }
            default: --pos_; return fail("invalid escape");
        }
    }
    // Raw bytes were copied as they came; escapes always produce whole sequences,
    // so repairing the result repairs only the raw invalid bytes.
    if (!text::isValidUtf8(out)) out = text::sanitizeUtf8(out);
    return true;
}

bool LenientJsonReader::readNumber(Value& out) {
    size_t start = pos_;
    if (peek() == '-') ++pos_;
    if (peek() == '0') ++pos_;
    else if (!skipDigits()) return fail("unexpected character");
    bool integral = true;
    if (peek() == '.') {
        ++pos_;
        integral = false;
        if (!skipDigits()) return fail("invalid number");
    }
    if (peek() == 'e' || peek() == 'E') {
        ++pos_;
        integral = false;
        if (peek() == '+' || peek() == '-') ++pos_;
        if (!skipDigits()) return fail("invalid number");
    }
    std::string_view digits = s_.substr(start, pos_ - start);
    if (integral) {
        int64_t i = 0;
        // An integral literal too large for int64, such as 9223372036854775808, makes from_chars
        // report out of range and falls through to the double path.
        if (std::from_chars(digits.data(), digits.data() + digits.size(), i).ec == std::errc()) {
            out = Value(i);
            return true;
        }
    }
    // strtod needs a terminated string, and the end of the view is not one.
    std::string copy(digits);
    double d = std::strtod(copy.c_str(), nullptr);
    // Overflow such as 1e400 is refused instead of being stored as infinity, which JsonWriter
    // could only write back as null; an underflow is not infinite and is kept.
    if (std::isinf(d)) return fail("number out of range");
    out = Value(d);
    return true;
}

}  // namespace kit

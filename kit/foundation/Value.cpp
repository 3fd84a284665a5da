#include "kit/foundation/Value.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <unordered_set>

#include "kit/foundation/Text.h"

namespace kit {

namespace {

const std::string kEmptyString;
const Array kEmptyArray;
const Dictionary kEmptyDictionary;
const Value kNull;

// Deeper documents are rejected (simdjson's own default limit), which also bounds
// the recursion of the readers below.
constexpr int kMaxDepth = 1024;

std::string shortestDouble(double d) {
    char buf[32];
    auto result = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, result.ptr);
}

int64_t saturatingInt(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return int64_t(d);
}

int rankOf(Value::Type t) {
    switch (t) {
        case Value::Type::Null: return 0;
        case Value::Type::Bool:
        case Value::Type::Int:
        case Value::Type::Double: return 1;
        case Value::Type::String: return 2;
        case Value::Type::Array: return 3;
        case Value::Type::Dictionary: return 4;
    }
    return 0;
}

template <class T>
int threeWay(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// ----- Writer -----

void writeString(std::string& out, std::string_view s) {
    std::string clean;
    if (!text::isValidUtf8(s)) s = clean = text::sanitizeUtf8(s);
    out += '"';
    size_t run = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(s.substr(run, i - run));
        run = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            }
        }
    }
    out.append(s.substr(run));
    out += '"';
}

void newline(std::string& out, int indent, int depth) {
    if (indent < 0) return;
    out += '\n';
    out.append(size_t(indent * depth), ' ');
}

void writeValue(std::string& out, const Value& v, int indent, int depth) {
    switch (v.type()) {
        case Value::Type::Null: out += "null"; return;
        case Value::Type::Bool: out += v.asBool() ? "true" : "false"; return;
        case Value::Type::Int: out += std::to_string(v.asInt64()); return;
        case Value::Type::Double:
            out += std::isfinite(v.asDouble()) ? shortestDouble(v.asDouble()) : "null";
            return;
        case Value::Type::String: writeString(out, v.asString()); return;
        case Value::Type::Array: {
            const auto& a = v.asArray();
            if (a.empty()) {
                out += "[]";
                return;
            }
            out += '[';
            for (size_t i = 0; i < a.size(); ++i) {
                if (i) out += ',';
                newline(out, indent, depth + 1);
                writeValue(out, a[i], indent, depth + 1);
            }
            newline(out, indent, depth);
            out += ']';
            return;
        }
        case Value::Type::Dictionary: {
            const auto& d = v.asDictionary();
            if (d.empty()) {
                out += "{}";
                return;
            }
            out += '{';
            bool first = true;
            for (const auto& [key, item] : d) {
                if (!first) out += ',';
                first = false;
                newline(out, indent, depth + 1);
                writeString(out, key);
                out += indent < 0 ? ":" : ": ";
                writeValue(out, item, indent, depth + 1);
            }
            newline(out, indent, depth);
            out += '}';
            return;
        }
    }
}

// ----- Fast reader: simdjson's DOM turned into Values -----

Value fromDom(simdjson::dom::element e);

// Converts when a container constructs its element from it, so the Value is built
// where it is stored: moving every text into place costs as much as the parse.
struct DomElement {
    simdjson::dom::element e;
    operator Value() const { return fromDom(e); }
};

// Whether a key may already have occurred in the object being read. A repeated key
// replaces the earlier value, as set() does. Replies practically never repeat one, so
// a fingerprint bit clears most keys without comparing them with the others; objects
// with many keys, where the bits run out, keep a set instead.
class RepeatedKeys {
public:
    explicit RepeatedKeys(size_t count) {
        if (count > 64) many_.emplace().reserve(count);
    }
    bool maybeSeen(std::string_view key) {
        if (many_) return !many_->insert(key).second;
        uint64_t bit = uint64_t(1) << ((key.size() * 7 + (key.empty() ? 0 : unsigned(key.back()))) & 63);
        bool hit = mask_ & bit;
        mask_ |= bit;
        return hit;
    }

private:
    uint64_t mask_ = 0;
    std::optional<std::unordered_set<std::string_view>> many_;
};

Value fromDom(simdjson::dom::element e) {
    using simdjson::dom::element_type;
    switch (e.type()) {
        case element_type::ARRAY: {
            auto items = simdjson::dom::array(e);
            Array out;
            out.reserve(items.size());
            for (auto item : items) out.emplace_back(DomElement{item});
            return Value(std::move(out));
        }
        case element_type::OBJECT: {
            auto entries = simdjson::dom::object(e);
            Dictionary out;
            out.reserve(entries.size());
            RepeatedKeys repeated(entries.size());
            for (auto [key, item] : entries) {
                if (repeated.maybeSeen(key) && out.contains(key)) out.set(std::string(key), fromDom(item));
                else out.emplaceUnchecked(key, DomElement{item});
            }
            return Value(std::move(out));
        }
        case element_type::INT64: return Value(int64_t(e.get_int64().value_unsafe()));
        // Only values above INT64_MAX are unsigned here; they do not fit our integers.
        case element_type::UINT64: return Value(double(e.get_uint64().value_unsafe()));
        case element_type::DOUBLE: return Value(e.get_double().value_unsafe());
        case element_type::STRING: return Value(e.get_string().value_unsafe());
        case element_type::BOOL: return Value(e.get_bool().value_unsafe());
        case element_type::NULL_VALUE: return Value();
    }
    return Value();
}

// ----- Lenient reader -----
// Used when simdjson refuses a document. It accepts exactly JSON, except that
// invalid UTF-8 and unpaired \u surrogates become U+FFFD instead of failing, and it
// says where a real syntax error is.

class LenientReader {
public:
    explicit LenientReader(std::string_view s) : s_(s) {}

    std::optional<Value> read(std::string* error) {
        Value v;
        skipSpace();
        if (readValue(v, 0)) {
            skipSpace();
            if (pos_ == s_.size()) return v;
            fail("unexpected text after the value");
        }
        if (error) *error = error_;
        return std::nullopt;
    }

private:
    bool fail(const char* what) {
        error_ = std::string(what) + " at offset " + std::to_string(pos_);
        return false;
    }
    bool atEnd() const { return pos_ >= s_.size(); }
    char peek() const { return atEnd() ? '\0' : s_[pos_]; }
    void skipSpace() {
        while (!atEnd() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
    }
    bool skipDigits() {
        size_t start = pos_;
        while (!atEnd() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
        return pos_ > start;
    }

    bool readValue(Value& out, int depth) {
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

    bool readWord(std::string_view word, Value value, Value& out) {
        if (s_.substr(pos_, word.size()) != word) return fail("invalid literal");
        pos_ += word.size();
        out = std::move(value);
        return true;
    }

    bool readObject(Value& out, int depth) {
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
            dict.set(std::move(key), std::move(item));
            skipSpace();
            if (peek() == ',') {
                ++pos_;
                continue;
            }
            if (peek() != '}') return fail("expected ',' or '}'");
            ++pos_;
            out = Value(std::move(dict));
            return true;
        }
    }

    bool readArray(Value& out, int depth) {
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

    // Four hex digits after "\u"; -1 when malformed.
    int readHex4() {
        if (pos_ + 4 > s_.size()) return -1;
        int v = 0;
        auto r = std::from_chars(s_.data() + pos_, s_.data() + pos_ + 4, v, 16);
        if (r.ptr != s_.data() + pos_ + 4) return -1;
        pos_ += 4;
        return v;
    }

    bool readString(std::string& out) {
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
            char e = peek();
            ++pos_;
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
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

    bool readNumber(Value& out) {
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
            if (std::from_chars(digits.data(), digits.data() + digits.size(), i).ec == std::errc()) {
                out = Value(i);
                return true;
            }
        }
        std::string copy(digits);
        double d = std::strtod(copy.c_str(), nullptr);
        if (std::isinf(d)) return fail("number out of range");
        out = Value(d);
        return true;
    }

    std::string_view s_;
    size_t pos_ = 0;
    std::string error_;
};

}  // namespace

// ----- Dictionary -----

Dictionary::Dictionary(std::initializer_list<Entry> entries) {
    entries_.reserve(entries.size());
    for (const auto& [key, value] : entries) set(key, value);
}

const Value* Dictionary::find(std::string_view key) const {
    for (const auto& e : entries_)
        if (e.first == key) return &e.second;
    return nullptr;
}

Value* Dictionary::find(std::string_view key) { return const_cast<Value*>(std::as_const(*this).find(key)); }

void Dictionary::set(std::string key, Value value) {
    if (Value* existing = find(key)) *existing = std::move(value);
    else entries_.emplace_back(std::move(key), std::move(value));
}

bool Dictionary::remove(std::string_view key) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
}

std::vector<std::string> Dictionary::keys() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(e.first);
    return out;
}

bool Dictionary::operator==(const Dictionary& other) const {
    if (size() != other.size()) return false;
    return std::all_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        const Value* theirs = other.find(e.first);
        return theirs && *theirs == e.second;
    });
}

void Dictionary::appendUnchecked(std::string key, Value value) { entries_.emplace_back(std::move(key), std::move(value)); }

// ----- Value -----

int64_t Value::asInt64() const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(v_) ? 1 : 0;
        case Type::Int: return std::get<int64_t>(v_);
        case Type::Double: return saturatingInt(std::get<double>(v_));
        default: return 0;
    }
}

double Value::asDouble() const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(v_) ? 1 : 0;
        case Type::Int: return double(std::get<int64_t>(v_));
        case Type::Double: return std::get<double>(v_);
        default: return 0;
    }
}

bool Value::asBool() const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(v_);
        case Type::Int: return std::get<int64_t>(v_) != 0;
        case Type::Double: return std::get<double>(v_) != 0;
        default: return false;
    }
}

const std::string& Value::asString() const { return isString() ? std::get<std::string>(v_) : kEmptyString; }

const Array& Value::asArray() const {
    return isArray() ? *std::get<std::shared_ptr<kit::Array>>(v_) : kEmptyArray;
}

const Dictionary& Value::asDictionary() const {
    return isDictionary() ? *std::get<std::shared_ptr<kit::Dictionary>>(v_) : kEmptyDictionary;
}

const Value* Value::find(std::string_view key) const { return isDictionary() ? asDictionary().find(key) : nullptr; }

const Value& Value::operator[](std::string_view key) const {
    const Value* found = find(key);
    return found ? *found : kNull;
}

const Value& Value::operator[](size_t index) const {
    const auto& items = asArray();
    return index < items.size() ? items[index] : kNull;
}

size_t Value::size() const {
    if (isArray()) return asArray().size();
    if (isDictionary()) return asDictionary().size();
    return 0;
}

kit::Array& Value::mutableArray() {
    if (!isArray()) v_ = std::make_shared<kit::Array>();
    auto& shared = std::get<std::shared_ptr<kit::Array>>(v_);
    if (shared.use_count() > 1) shared = std::make_shared<kit::Array>(*shared);
    return *shared;
}

kit::Dictionary& Value::mutableDictionary() {
    if (!isDictionary()) v_ = std::make_shared<kit::Dictionary>();
    auto& shared = std::get<std::shared_ptr<kit::Dictionary>>(v_);
    if (shared.use_count() > 1) shared = std::make_shared<kit::Dictionary>(*shared);
    return *shared;
}

void Value::set(std::string key, Value value) { mutableDictionary().set(std::move(key), std::move(value)); }

void Value::remove(std::string_view key) { mutableDictionary().remove(key); }

void Value::append(Value value) { mutableArray().push_back(std::move(value)); }

bool Value::operator==(const Value& other) const {
    if (isNumber() && other.isNumber()) {
        if (isInteger() && other.isInteger()) return asInt64() == other.asInt64();
        // long double holds every int64 exactly, so 2^53 + 1 != 2^53 as a double.
        auto wide = [](const Value& v) { return v.isInteger() ? (long double)v.asInt64() : (long double)v.asDouble(); };
        return wide(*this) == wide(other);
    }
    if (type() != other.type()) return false;
    switch (type()) {
        case Type::Null: return true;
        case Type::String: return asString() == other.asString();
        case Type::Array: return asArray() == other.asArray();
        case Type::Dictionary: return asDictionary() == other.asDictionary();
        default: return false;  // numbers handled above
    }
}

int Value::compare(const Value& other) const {
    int rank = rankOf(type()), otherRank = rankOf(other.type());
    if (rank != otherRank) return threeWay(rank, otherRank);
    if (isNumber()) {
        if (isInteger() && other.isInteger()) return threeWay(asInt64(), other.asInt64());
        return threeWay(asDouble(), other.asDouble());
    }
    if (isString()) return threeWay(asString(), other.asString());
    return 0;
}

std::string Value::description() const {
    switch (type()) {
        case Type::Null: return "<null>";
        case Type::Bool: return asBool() ? "1" : "0";
        case Type::Int: return std::to_string(asInt64());
        case Type::Double: return shortestDouble(asDouble());
        case Type::String: return asString();
        default: return toJSON();
    }
}

std::optional<Value> Value::parseJSON(std::string_view bytes, std::string* error) {
    // One parser per thread: it keeps its buffers between documents.
    thread_local simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(bytes.data(), bytes.size()).get(root) == simdjson::SUCCESS) return fromDom(root);
    return LenientReader(bytes).read(error);
}

std::string Value::toJSON(bool pretty) const {
    std::string out;
    writeValue(out, *this, pretty ? 2 : -1, 0);
    return out;
}

}  // namespace kit

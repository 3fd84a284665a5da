/*
 * Reads one table file row by row through a 64 KiB buffer: read and peek draw from the buffer, and
 * refill reloads it. Table::open picks a parser by file extension. CsvTable splits records with a
 * quote-aware state machine and takes its keys from the header once, while JsonTable parses one
 * flat object per row and takes keys from each object. Both write into the shared keys_ and
 * values_, reusing the strings across rows and marking the live count in fields_, and the
 * accessors find a column by linear scan. Every error goes through fail, which throws Error with
 * the file name and the parser's own row name.
 */
#include "sim/GtfsTables.h"

#include <cerrno>
#include <cstring>

#include "kit/foundation/JsonEscape.h"
#include "kit/foundation/Text.h"

namespace sim::gtfs {

namespace {

constexpr size_t kChunk = 1 << 16;

// Only spaces and tabs are trimmed; the CSV parser removes CR at line ends itself.
std::string_view trimmedField(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

class CsvTable final : public Table {
public:
    explicit CsvTable(const std::filesystem::path& file) : Table(file) {
        // A byte-order mark before the header is no part of the first column's name.
        if (peek() == 0xEF) {
            read();
            if (read() != 0xBB || read() != 0xBF) fail("the file starts with a broken byte-order mark");
        }
        if (!readRecord()) fail("the file is empty: it has no header");
        // values_ can hold more strings than the header used, so only the first fields_ are copied
        // as keys.
        keys_.assign(values_.begin(), values_.begin() + long(fields_));
        for (auto& key : keys_) key = std::string(trimmedField(key));
        // Makes errors raised before the first next() name the first data line.
        line_ = nextLine_;
    }

    bool next() override {
        for (;;) {
            line_ = nextLine_;
            if (!readRecord()) return false;
            // A blank line (some writers end with one) is no row.
            if (fields_ == 1 && values_[0].empty()) continue;
            // Every row must have the header's field count, so get can pair keys_ and values_ by
            // position.
            if (fields_ != keys_.size())
                fail("the row has " + std::to_string(fields_) + " fields, the header " + std::to_string(keys_.size()));
            return true;
        }
    }

private:
    std::string rowName() const override { return "line " + std::to_string(line_); }

    // Reuses an existing string when there is one, keeping its capacity from earlier rows; values_
    // only grows.
    std::string& field() {
        if (fields_ == values_.size()) values_.emplace_back();
        return values_[fields_];
    }

    // One record into values_; false at the end of the file.
    bool readRecord() {
        fields_ = 0;
        int c = read();
        if (c == EOF) return false;
        size_t bytes = 0;
        std::string* value = &field();
        value->clear();
        // quoted means the parser is inside quotes; wasQuoted means the current field began with a
        // quote, so only spaces or CR may follow its closing quote.
        bool quoted = false, wasQuoted = false;
        for (;; c = read()) {
            // Every byte of the record counts, quoted line breaks included, so an unclosed quote
            // cannot swallow more than kMaxRowBytes.
            if (++bytes > kMaxRowBytes) fail("the row is longer than " + std::to_string(kMaxRowBytes) + " bytes");
            if (quoted) {
                if (c == EOF) fail("a quoted field is not closed before the end of the file");
                if (c == '"') {
                    // A doubled quote inside quotes is one literal quote; a single quote ends the
                    // quoting.
                    if (peek() == '"') {
                        read();
                        *value += '"';
                    } else {
                        quoted = false;
                    }
                    continue;
                }
                // A line break inside quotes stays in the value and is counted, so later rows keep
                // correct line numbers.
                if (c == '\n') ++nextLine_;
                *value += char(c);
                continue;
            }
            if (c == '"') {
                // An opening quote is allowed only after blanks, which are dropped: in a row like
                // a, "b,c" the second field is b,c.
                if (wasQuoted || !trimmedField(*value).empty()) fail("a quote in the middle of an unquoted field");
                value->clear();
                quoted = wasQuoted = true;
                continue;
            }
            if (c == ',' || c == '\n' || c == EOF) {
                // Drops the CR of a CRLF line end, which is why CR may follow a closing quote.
                if (!value->empty() && value->back() == '\r') value->pop_back();
                ++fields_;
                // A line break or the end of the file ends the record, so a file without a final
                // newline still yields its last row.
                if (c != ',') {
                    ++nextLine_;
                    return true;
                }
                // fields_ counts the fields already closed, so a comma that would open a 257th
                // field fails here.
                if (fields_ >= kMaxFields) fail("the row has more than " + std::to_string(kMaxFields) + " fields");
                value = &field();
                value->clear();
                wasQuoted = false;
                continue;
            }
            // Spaces after a closing quote are kept in the value, and required and optional trim
            // them later.
            if (wasQuoted && c != ' ' && c != '\r') fail("text after a quoted field");
            *value += char(c);
        }
    }

    size_t line_ = 1;      // of the current row
    size_t nextLine_ = 1;  // where the next record starts
};

// The whole file is one array; the rows are its objects. Only what a table needs is
// taken: nested arrays or objects are refused.
class JsonTable final : public Table {
public:
    // Accepts blanks, then an optional byte-order mark, then the opening bracket; the first row
    // starts right after it.
    explicit JsonTable(const std::filesystem::path& file) : Table(file) {
        skipBlanks();
        if (peek() == 0xEF) {
            read();
            if (read() != 0xBB || read() != 0xBF) fail("the file starts with a broken byte-order mark");
            skipBlanks();
        }
        if (read() != '[') fail("the file is not a JSON array");
    }

    bool next() override {
        // done_ is set once the closing bracket is read, so later calls keep returning false.
        if (done_) return false;
        skipBlanks();
        int c = read();
        if (c == ']') return finish();
        // Each object after the first must follow a comma, and a comma followed by ']' fails as
        // "not an object", so a trailing comma is refused.
        if (row_ > 0) {
            if (c == EOF) fail("the file ends before the array is closed");
            if (c != ',') fail("the row is not followed by ',' or ']'");
            skipBlanks();
            c = read();
        }
        // row_ counts objects from 1 and is raised before parsing, so errors name the object being
        // read.
        ++row_;
        if (c == EOF) fail("the file ends before the array is closed");
        if (c != '{') fail("the row is not an object");
        readObject();
        return true;
    }

private:
    std::string rowName() const override { return "row " + std::to_string(row_); }

    bool finish() {
        done_ = true;
        skipBlanks();
        // Only blanks may follow the array.
        if (peek() != EOF) fail("text after the end of the array");
        return false;
    }

    void skipBlanks() {
        for (int c = peek(); c == ' ' || c == '\n' || c == '\r' || c == '\t'; c = peek()) read();
    }

    // Keys come from each object, so objects may order or omit columns differently; keys_ and
    // values_ grow together, and fields_ bounds what get sees. An empty object leaves fields_ at
    // 0, so every required column fails.
    void readObject() {
        fields_ = 0;
        // bytes_ restarts for each object; count() adds each byte of its strings and bare values.
        bytes_ = 0;
        skipBlanks();
        if (peek() == '}') {
            read();
            return;
        }
        for (;;) {
            if (fields_ >= kMaxFields) fail("the row has more than " + std::to_string(kMaxFields) + " fields");
            if (fields_ == keys_.size()) {
                keys_.emplace_back();
                values_.emplace_back();
            }
            skipBlanks();
            if (read() != '"') fail("a key is not a string");
            // A key given twice in one object is stored twice, and get returns the first.
            readString(keys_[fields_]);
            skipBlanks();
            if (read() != ':') fail("a key is not followed by ':'");
            skipBlanks();
            readValue(values_[fields_]);
            ++fields_;
            skipBlanks();
            int c = read();
            if (c == '}') return;
            if (c != ',') fail("a value is not followed by ',' or '}'");
        }
    }

    void count() {
        if (++bytes_ > kMaxRowBytes) fail("the row is longer than " + std::to_string(kMaxRowBytes) + " bytes");
    }

    void readValue(std::string& out) {
        out.clear();
        int c = peek();
        if (c == '"') {
            read();
            readString(out);
            return;
        }
        if (c == '{' || c == '[') fail("a value is an object or an array");
        // A number or a literal, kept as its text; null is an empty value.
        while ((c = peek()) != EOF && c != ',' && c != '}' && c != ' ' && c != '\n' && c != '\r' && c != '\t') {
            count();
            out += char(read());
        }
        // null becomes an empty value, which optional reads as "" and required refuses. A bare
        // token other than true or false may hold only digits, signs, dots and e or E, so 42 and
        // -73.98 are kept as that text.
        if (out == "null") out.clear();
        else if (out.empty()) fail("a value is missing");
        else if (out != "true" && out != "false") {
            for (char ch : out)
                if (!std::strchr("0123456789+-.eE", ch)) fail("a value is not JSON: " + out);
        }
    }

    int hexDigit() {
        int c = read();
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        // fail never returns, so nothing is returned after the last check.
        fail("a \\u escape with a character that is not hexadecimal");
    }

    uint32_t hex4() {
        uint32_t v = 0;
        // Four hex digits, most significant first: 00e9 gives 233.
        for (int i = 0; i < 4; ++i) v = v * 16 + uint32_t(hexDigit());
        return v;
    }

    void readString(std::string& out) {
        out.clear();
        for (;;) {
            count();
            int c = read();
            if (c == EOF) fail("a string is not closed before the end of the file");
            if (c == '"') return;
            // EOF (-1) was refused just above; raw bytes below 0x20 must be escaped inside a JSON
            // string.
            if (c < 0x20) fail("a control character inside a string");
            if (c != '\\') {
                out += char(c);
                continue;
            }
            c = read();
            if (auto escaped = kit::json::simpleEscape(c)) {
                out += *escaped;
                continue;
            }
            switch (c) {
                case 'u': {
                    std::u16string units(1, char16_t(hex4()));
                    if (units[0] >= 0xD800 && units[0] < 0xDC00) {
                        if (read() != '\\' || read() != 'u') fail("a lone surrogate in a \\u escape");
                        units += char16_t(hex4());
                        if (units[1] < 0xDC00 || units[1] >= 0xE000) fail("a lone surrogate in a \\u escape");
                    } else if (units[0] >= 0xDC00 && units[0] < 0xE000) {
                        fail("a lone surrogate in a \\u escape");
                    }
                    // kit::text::fromUtf16 converts the one or two UTF-16 units into the text
                    // appended to the value.
                    out += kit::text::fromUtf16(units);
                    break;
                }
                default: fail("an unknown escape in a string");
            }
        }
    }

    size_t row_ = 0;
    size_t bytes_ = 0;
    bool done_ = false;
};

}  // namespace

// name_ is the bare file name used in every message; the buffer is allocated once for the table's
// life.
Table::Table(const std::filesystem::path& file)
    : name_(file.filename().string()), buffer_(std::make_unique<char[]>(kChunk)) {
    // Binary mode leaves CR bytes as they are, so the CSV parser sees and strips CRLF itself.
    file_ = std::fopen(file.c_str(), "rb");
    if (!file_) throw Error(name_ + ": cannot be opened: " + std::strerror(errno));
}

Table::~Table() {
    if (file_) std::fclose(file_);
}

std::unique_ptr<Table> Table::open(const std::filesystem::path& file) {
    // Any other extension, .txt included, is read as CSV.
    if (file.extension() == ".json") return std::make_unique<JsonTable>(file);
    return std::make_unique<CsvTable>(file);
}

bool Table::refill() {
    // A short read is not an error; zero bytes without ferror means the end of the file, after
    // which read and peek return EOF.
    size_t n = std::fread(buffer_.get(), 1, kChunk, file_);
    if (n == 0 && std::ferror(file_)) fail("the file cannot be read");
    at_ = buffer_.get();
    end_ = at_ + n;
    return n > 0;
}

std::optional<std::string_view> Table::get(std::string_view column) const {
    // The scan is also bounded by fields_, because a JSON row may have fewer keys than earlier
    // rows left in keys_.
    for (size_t i = 0; i < fields_ && i < keys_.size(); ++i)
        if (keys_[i] == column) return std::string_view(values_[i]);
    return std::nullopt;
}

// Missing and blank are reported differently, and a value of only spaces or tabs counts as blank.
std::string_view Table::required(std::string_view column) const {
    auto value = get(column);
    if (!value) fail(std::string(column) + " is missing");
    std::string_view v = trimmedField(*value);
    if (v.empty()) fail(std::string(column) + " is empty");
    return v;
}

// A missing column and a blank one both read as "".
std::string_view Table::optional(std::string_view column) const { return trimmedField(get(column).value_or("")); }

std::string Table::where() const { return name_ + ", " + rowName(); }

void Table::fail(const std::string& what) const { throw Error(where() + ": " + what); }

}  // namespace sim::gtfs

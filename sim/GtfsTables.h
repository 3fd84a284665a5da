#pragma once
// The rows of one table of a timetable feed, read a chunk of the file at a time:
// a CSV file with its header (RFC 4180: quoted fields, doubled quotes, line breaks
// inside quotes, CRLF, a byte-order mark), or a JSON array of flat objects whose
// values are strings, numbers, booleans or null. A row is at most kMaxRowBytes and
// kMaxFields long; anything malformed throws gtfs::Error naming the file and the
// row (the line for CSV, the object's number for JSON).

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/GtfsFeed.h"

namespace sim::gtfs {

class Table {
public:
    static constexpr size_t kMaxRowBytes = 1 << 20;
    static constexpr size_t kMaxFields = 256;

    // Throws Error when the file cannot be opened.
    static std::unique_ptr<Table> open(const std::filesystem::path& file);
    virtual ~Table();

    // The next row; false at the end of the table.
    virtual bool next() = 0;
    // The row's value of a column; none when the row (or the header) has no such column.
    std::optional<std::string_view> get(std::string_view column) const;
    // The value with blanks around it trimmed; Error when the column is missing or blank.
    std::string_view required(std::string_view column) const;
    // The value trimmed, "" when missing.
    std::string_view optional(std::string_view column) const;
    // An Error naming the file and the current row.
    [[noreturn]] void fail(const std::string& what) const;
    std::string where() const;

protected:
    explicit Table(const std::filesystem::path& file);
    // The next byte of the file, or EOF.
    int read() {
        if (at_ == end_ && !refill()) return EOF;
        return static_cast<unsigned char>(*at_++);
    }
    int peek() {
        if (at_ == end_ && !refill()) return EOF;
        return static_cast<unsigned char>(*at_);
    }
    bool refill();
    virtual std::string rowName() const = 0;

    std::string name_;
    std::vector<std::string> keys_;
    std::vector<std::string> values_;
    size_t fields_ = 0;  // of values_ in use

private:
    std::FILE* file_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    const char* at_ = nullptr;
    const char* end_ = nullptr;
};

}  // namespace sim::gtfs

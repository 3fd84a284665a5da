#pragma once
// A row's place in a table: section, then row. Ordered as the table lists them.

#include <compare>
#include <string>

namespace kit {

struct IndexPath {
    int section = 0;
    int row = 0;

    static IndexPath forRow(int row, int section) { return {section, row}; }
    auto operator<=>(const IndexPath&) const = default;
    std::string toString() const { return "[" + std::to_string(section) + ", " + std::to_string(row) + "]"; }
};

}  // namespace kit

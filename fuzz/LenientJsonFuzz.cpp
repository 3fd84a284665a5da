// Reply bytes through the lenient JSON reader, which reads what the strict reader
// refuses (broken text in sloppy replies). Besides crashes, leaks and undefined
// behaviour, it aborts when
//   - the strict reader accepts bytes and the lenient one reads them differently
//     (values or key order), or refuses them;
//   - a refusal gives no reason;
//   - what the lenient reader read, written as JSON (compact or indented), does not
//     read back equal.
// The strict reader may refuse what the writer writes: numbers of 2^64 and more come
// out as long integers, which it does not take.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "kit/foundation/LenientJsonReader.h"
#include "kit/foundation/StrictJsonReader.h"
#include "kit/foundation/Value.h"

namespace {

using kit::Value;

[[noreturn]] void violated(const char* what, std::string_view bytes) {
    std::fprintf(stderr, "LenientJsonFuzz: %s: %.*s\n", what, int(bytes.size()), bytes.data());
    std::abort();
}

// Value's own equality, and besides the same keys in the same order: a reply's
// dictionaries are written back as they came.
bool sameInOrder(const Value& a, const Value& b) {
    if (a.isArray() && b.isArray()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!sameInOrder(a[i], b[i])) return false;
        return true;
    }
    if (a.isDictionary() && b.isDictionary()) {
        if (a.size() != b.size()) return false;
        auto theirs = b.asDictionary().begin();
        for (const auto& [key, value] : a.asDictionary()) {
            if (key != theirs->first || !sameInOrder(value, theirs->second)) return false;
            ++theirs;
        }
        return true;
    }
    return a == b;
}

// Where the strict reader accepts the bytes too, it must read the same.
std::optional<Value> readBothWays(std::string_view bytes, std::string* error) {
    std::optional<Value> lenient = kit::LenientJsonReader::read(bytes, error);
    if (std::optional<Value> strict = kit::StrictJsonReader::read(bytes)) {
        if (!lenient || !sameInOrder(*strict, *lenient)) violated("the readers disagree", bytes);
    }
    return lenient;
}

void readsBack(const Value& read, bool pretty) {
    const std::string written = read.toJSON(pretty);
    std::optional<Value> again = readBothWays(written, nullptr);
    if (!again) violated("what it writes does not read", written);
    if (!sameInOrder(*again, read)) violated("what it writes reads back different", written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<Value> lenient = readBothWays(bytes, &error);
    if (!lenient) {
        if (error.empty()) violated("refused without a reason", bytes);
        return 0;
    }
    readsBack(*lenient, false);
    readsBack(*lenient, true);
    return 0;
}

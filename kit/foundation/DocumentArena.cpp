#include "kit/foundation/DocumentArena.h"

#include <algorithm>

namespace kit::detail {

namespace {

// No node and no dictionary entry takes more than this per word of simdjson's tape
// (an entry of 72 bytes needs at least a key and a value word), so a block never
// needs to be larger than this times the words still to come.
constexpr size_t kBytesPerWord = 40;
constexpr size_t kSmallestBlock = 4096;
// Large enough that the rate it shows (bytes per tape word) holds for the rest of a
// large document; a small document takes no more than its bound.
constexpr size_t kFirstBlock = 65536;

}  // namespace

DocumentArena::DocumentArena(const size_t* progress, size_t words) : progress_(progress), words_(words) {
    blocks_.reserve(4);
}

DocumentArena::~DocumentArena() {
    for (const Block& b : blocks_) ::operator delete(b.begin);
}

void DocumentArena::adopt(size_t nodes) {
    sealed_ = true;
    if (refs_.fetch_sub(kBuilderHold - nodes, std::memory_order_acq_rel) == kBuilderHold - nodes) delete this;
}

size_t DocumentArena::bytesReserved() const {
    size_t total = 0;
    for (const Block& b : blocks_) total += size_t(b.end - b.begin);
    return total;
}

void DocumentArena::grow(size_t bytes) {
    if (!blocks_.empty()) taken_ += size_t(cursor_ - blocks_.back().begin);
    const size_t done = std::min(*progress_, words_);
    const size_t bound = (words_ - done) * kBytesPerWord + bytes;
    size_t size;
    if (blocks_.empty() || done == 0) {
        size = std::min(bound, kFirstBlock);
    } else {
        // What the rest of the document will take if it goes on as it went, and a
        // little more: a block too small costs a third block, sized when the rest is
        // better known; a block too large is memory the document holds unused.
        const double rate = double(taken_) / double(done);
        size = size_t(rate * double(words_ - done) * (1.0 + 1.0 / 512)) + bytes;
        size = std::min(size, bound);
    }
    size = std::max({size, bytes, kSmallestBlock});
    char* begin = static_cast<char*>(::operator new(size));
    blocks_.push_back({begin, begin + size});
    cursor_ = begin;
    limit_ = begin + size;
}

}  // namespace kit::detail

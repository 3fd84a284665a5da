#include "kit/foundation/DocumentArena.h"

#include <algorithm>

#include "kit/foundation/SpareBuffers.h"

namespace kit::detail {

namespace {

// No node and no dictionary entry takes more than this per word of simdjson's tape
// (an entry of 56 bytes needs at least a key and a value word), so a block need not be
// larger than this times the words still to come. Only the text of a new key can take
// more; what does not fit then comes in a block of its own size.
constexpr size_t kBytesPerWord = 40;
constexpr size_t kSmallestBlock = 4096;
// Large enough that the rate it shows (bytes per tape word) holds for the rest of a
// large document; a small document takes no more than its bound.
constexpr size_t kFirstBlock = 65536;

// The large blocks of documents that are gone, kept for the next documents: giving
// back and taking again a block of a megabyte for every reply makes the allocator sort
// all the small blocks the reply's texts gave back, and then cut the next reply's texts
// from them one by one. Smaller blocks are not worth keeping.
constexpr size_t kSmallestSpare = 65536;

// Never destroyed: a document kept in a static may go after it would have been.
SpareBuffers& spares() {
    static auto* blocks = new SpareBuffers(size_t(4) << 20, 2, [](void* block, size_t) { ::operator delete(block); });
    return *blocks;
}

}  // namespace

DocumentArena::DocumentArena(const size_t* progress, size_t words) : progress_(progress), words_(words) {
    blocks_.reserve(4);
}

DocumentArena::~DocumentArena() {
    for (const Block& b : blocks_) {
        const size_t length = size_t(b.end - b.begin);
        if (length >= kSmallestSpare) spares().give(b.begin, length);
        else ::operator delete(b.begin);
    }
}

void DocumentArena::adopt(size_t nodes) {
    sealed_ = true;
    if (refs_.fetch_sub(kBuilderHold - nodes, std::memory_order_acq_rel) == kBuilderHold - nodes) delete this;
}

void DocumentArena::dropSpareBlocks() { spares().releaseAll(); }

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
    // A kept block of at least what is needed now and at most twice the size wanted.
    auto [spare, spareSize] = spares().take([&](size_t length) { return length >= bytes && length <= 2 * size; });
    char* begin = static_cast<char*>(spare);
    if (begin) size = spareSize;
    else begin = static_cast<char*>(::operator new(size));
    blocks_.push_back({begin, begin + size});
    cursor_ = begin;
    limit_ = begin + size;
}

}  // namespace kit::detail

#pragma once
// The memory of one JSON document as the strict reader builds it: the array and
// dictionary nodes of its Values, their elements and entries, and the texts of its
// longer keys are cut from a few large blocks rather than allocated one by one, and
// the blocks go back in one release when the last node cut from them is gone. Freeing
// a reply of thousands of objects is then a handful of frees instead of several per
// object. Value texts stay ordinary std::strings.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

namespace kit::detail {

class DocumentArena {
public:
    // The builder's own hold while it works: far more than any document has nodes, so
    // nodes dropped during the build (a repeated key's earlier value) cannot bring the
    // count to zero; the builder trades it for the count of nodes it made (adopt).
    static constexpr size_t kBuilderHold = size_t(1) << 62;

    // `words` tells how large the document is (simdjson's tape length); the next block
    // is sized from how far the builder has come (`*progress` of `words`) and how much
    // it took so far, so a document rarely needs more than two or three blocks.
    DocumentArena(const size_t* progress, size_t words);
    DocumentArena(const DocumentArena&) = delete;
    DocumentArena& operator=(const DocumentArena&) = delete;

    void* allocate(size_t bytes) {
        bytes = (bytes + 7) & ~size_t(7);
        if (size_t(limit_ - cursor_) < bytes) grow(bytes);
        void* p = cursor_;
        cursor_ += bytes;
        return p;
    }
    // Whether p lies in one of the blocks (those are never given back one by one).
    bool owns(const void* p) const {
        for (const Block& b : blocks_)
            if (p >= b.begin && p < b.end) return true;
        return false;
    }
    // After the build, what grows a dictionary of the document comes from the heap:
    // the document's Values may be changed on any thread, the blocks only on the
    // builder's.
    bool sealed() const { return sealed_; }
    // Ends the build: `nodes` nodes hold the arena from now on, instead of the builder.
    void adopt(size_t nodes);
    // `nodes` nodes of the document are gone. When they were all it had left, no other
    // holder can be changing the count, and it is not written.
    void release(size_t nodes = 1) {
        if (refs_.load(std::memory_order_acquire) == nodes || refs_.fetch_sub(nodes, std::memory_order_acq_rel) == nodes)
            delete this;
    }
    size_t bytesReserved() const;
    // Frees the blocks kept from documents that have gone for the next ones.
    static void dropSpareBlocks();

private:
    struct Block {
        char* begin;
        char* end;
    };
    ~DocumentArena();
    void grow(size_t bytes);

    char* cursor_ = nullptr;
    char* limit_ = nullptr;
    std::vector<Block> blocks_;
    std::atomic<size_t> refs_{kBuilderHold};
    const size_t* progress_;
    size_t words_;
    size_t taken_ = 0;  // bytes of the blocks before the current one
    bool sealed_ = false;
};

// The storage of a dictionary's entries or an array's elements: in its document's arena
// while the document is being built, else (and always for a container not made by the
// reader) on the heap. It does not hold the arena: the node the container lives in
// does, and a container copied or moved out of a node takes heap storage of its own.
template <class T>
struct NodeAllocator {
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::false_type;
    using propagate_on_container_swap = std::false_type;
    using is_always_equal = std::false_type;

    DocumentArena* arena = nullptr;

    NodeAllocator() = default;
    explicit NodeAllocator(DocumentArena* a) : arena(a) {}
    template <class U>
    NodeAllocator(const NodeAllocator<U>& other) : arena(other.arena) {}
    NodeAllocator select_on_container_copy_construction() const { return {}; }

    T* allocate(size_t n) {
        if (arena && !arena->sealed()) return static_cast<T*>(arena->allocate(n * sizeof(T)));
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n) {
        if (arena && arena->owns(p)) return;
        std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    bool operator==(const NodeAllocator<U>& other) const { return arena == other.arena; }
};

static_assert(alignof(std::max_align_t) >= 8);

}  // namespace kit::detail

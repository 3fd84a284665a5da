#pragma once
// A dictionary's key, 16 bytes. A key of at most 8 bytes is kept inside it. A longer
// one is the key's own copy on the heap or, in a dictionary the strict reader made, a
// view of the one copy its document keeps of that text: a reply of a thousand objects
// of the same shape stores each of their keys once, and freeing it frees no key.
// Copying a key always makes a copy of its own, so a copy never outlives the text.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace kit {

class DictionaryKey {
public:
    static constexpr size_t kInline = 8;

    DictionaryKey() = default;
    DictionaryKey(std::string_view text) : size_(uint32_t(text.size())), owned_(true) {
        if (inlined()) {
            copyShort(inline_, text.data(), size_);
        } else {
            char* copy = new char[size_];
            std::memcpy(copy, text.data(), size_);
            far_ = copy;
        }
    }
    DictionaryKey(const char* text) : DictionaryKey(std::string_view(text)) {}
    DictionaryKey(const std::string& text) : DictionaryKey(std::string_view(text)) {}
    // A key whose text (when longer than kInline) stays where it is for as long as the
    // key is used: the document that stores the dictionary.
    struct Borrowing {};
    DictionaryKey(Borrowing, std::string_view text) : size_(uint32_t(text.size())), owned_(false) {
        if (inlined()) copyShort(inline_, text.data(), size_);
        else far_ = text.data();
    }

    DictionaryKey(const DictionaryKey& other) : DictionaryKey(other.view()) {}
    DictionaryKey(DictionaryKey&& other) noexcept : far_(other.far_), size_(other.size_), owned_(other.owned_) {
        other.size_ = 0;
        other.owned_ = false;
    }
    DictionaryKey& operator=(DictionaryKey other) noexcept {
        std::swap(far_, other.far_);
        std::swap(size_, other.size_);
        std::swap(owned_, other.owned_);
        return *this;
    }
    ~DictionaryKey() {
        if (owned_ && !inlined()) delete[] far_;
    }

    const char* data() const { return inlined() ? inline_ : far_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return {data(), size_}; }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }

    friend bool operator==(const DictionaryKey& a, std::string_view b) {
        return a.size_ == b.size() && (b.empty() || std::memcmp(a.data(), b.data(), b.size()) == 0);
    }
    friend bool operator==(const DictionaryKey& a, const DictionaryKey& b) { return a == b.view(); }
    friend bool operator==(const DictionaryKey& a, const char* b) { return a == std::string_view(b); }
    friend bool operator==(const DictionaryKey& a, const std::string& b) { return a == std::string_view(b); }

private:
    bool inlined() const { return size_ <= kInline; }
    // Most keys are this short, and a call to memcpy would cost more than the copy.
    static void copyShort(char* to, const char* from, size_t n) {
        if (n >= 4) {
            std::memcpy(to, from, 4);
            std::memcpy(to + n - 4, from + n - 4, 4);
        } else if (n > 0) {
            to[0] = from[0];
            to[n / 2] = from[n / 2];
            to[n - 1] = from[n - 1];
        }
    }

    union {
        const char* far_ = nullptr;
        char inline_[kInline];
    };
    uint32_t size_ = 0;
    bool owned_ = false;
};

}  // namespace kit

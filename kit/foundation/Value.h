#pragma once
// The dynamic value of JSON replies and stored settings: null, booleans, 64-bit
// integers, doubles, UTF-8 text, arrays and dictionaries. Containers are shared and
// copied on write, so copying a Value is cheap, as handing on a dictionary is on the
// phone. A missing key (find() == nullptr) and a JSON null (isNull()) are different.

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "kit/foundation/Dictionary.h"

namespace kit {

class Value;

// The array of Values. As a dictionary's entries, the elements of an array the strict
// reader made are stored in its document; one moved out of it takes storage of its
// own, since the document may go first.
class Array : public std::vector<Value, detail::NodeAllocator<Value>> {
    using Base = std::vector<Value, detail::NodeAllocator<Value>>;

public:
    // Defined below Value, which they need complete.
    using Base::Base;
    Array();
    Array(const Array&);
    Array(Array&& other);
    ~Array();
    Array& operator=(const Array&);
    Array& operator=(Array&&);  // moves the elements one by one between stores
    // The strict reader's: an array whose elements are stored in its document.
    explicit Array(detail::DocumentArena* arena);
    // The document that stores the elements; nullptr for storage of the array's own.
    detail::DocumentArena* arena() const { return get_allocator().arena; }
};

namespace detail {

class DocumentBuilder;

// The shared, counted container of a Value. A node the strict reader made lives in its
// document's arena, holds it, and stores its elements or entries there too; any other
// node lives on the heap.
template <class T>
struct Node {
    template <class... Args>
    explicit Node(Args&&... args) : value(std::forward<Args>(args)...) {}
    DocumentArena* home() const { return value.arena(); }
    std::atomic<uint32_t> refs{1};
    T value;
};

// Frees the node (or gives it back to its document) when the last reference goes.
void destroyNode(Node<Array>* node);
void destroyNode(Node<Dictionary>* node);

template <class T>
class NodeRef {
public:
    explicit NodeRef(Node<T>* node) : node_(node) {}
    NodeRef(const NodeRef& other) : node_(other.node_) { node_->refs.fetch_add(1, std::memory_order_relaxed); }
    NodeRef(NodeRef&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
    NodeRef& operator=(NodeRef other) noexcept {
        std::swap(node_, other.node_);
        return *this;
    }
    // The last holder does not write the count: nobody else can take a reference any
    // more, and most nodes of a reply are dropped by their only holder.
    ~NodeRef() {
        if (node_ && (node_->refs.load(std::memory_order_acquire) == 1 ||
                      node_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1))
            destroyNode(node_);
    }
    T& operator*() const { return node_->value; }
    bool shared() const { return node_->refs.load(std::memory_order_acquire) > 1; }

private:
    Node<T>* node_;
};

}  // namespace detail

class Value {
public:
    enum class Type : uint8_t { Null, Bool, Int, Double, String, Array, Dictionary };

    Value() = default;  // null
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(int64_t(i)) {}
    Value(unsigned i) : v_(int64_t(i)) {}
    Value(long i) : v_(int64_t(i)) {}
    Value(long long i) : v_(int64_t(i)) {}
    Value(unsigned long i) : v_(int64_t(i)) {}
    Value(unsigned long long i) : v_(int64_t(i)) {}
    Value(double d) : v_(d) {}
    Value(const char* s) : v_(std::in_place_type<std::string>, s) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::in_place_type<std::string>, s) {}
    Value(kit::Array a) : v_(detail::NodeRef<kit::Array>(new detail::Node<kit::Array>(std::move(a)))) {}
    Value(kit::Dictionary d) : v_(detail::NodeRef<kit::Dictionary>(new detail::Node<kit::Dictionary>(std::move(d)))) {}
    static Value array(std::initializer_list<Value> items = {}) { return Value(kit::Array(items)); }
    static Value dictionary(std::initializer_list<Dictionary::Entry> entries = {}) {
        return Value(kit::Dictionary(entries));
    }

    Type type() const { return Type(v_.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isNumber() const { auto t = type(); return t == Type::Bool || t == Type::Int || t == Type::Double; }
    bool isInteger() const { auto t = type(); return t == Type::Bool || t == Type::Int; }
    bool isDouble() const { return type() == Type::Double; }
    bool isString() const { return type() == Type::String; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }

    // Raw readers: the value when it has that kind, else 0 / false / empty.
    // Numbers convert among themselves (double to integer drops the fraction, saturating).
    int64_t asInt64() const;
    double asDouble() const;
    bool asBool() const;  // numbers: non-zero
    const std::string& asString() const;
    const kit::Array& asArray() const;
    const kit::Dictionary& asDictionary() const;

    // Dictionary lookup: nullptr when this is not a dictionary or the key is absent.
    const Value* find(std::string_view key) const;
    // Convenience: the value under key, or a null Value when absent.
    const Value& operator[](std::string_view key) const;
    const Value& operator[](const char* key) const { return (*this)[std::string_view(key)]; }
    // Array element, or a null Value when out of range or not an array.
    const Value& operator[](size_t index) const;
    const Value& operator[](int index) const { return (*this)[size_t(index)]; }
    size_t size() const;  // element or entry count; 0 for scalars

    // Mutation, copy-on-write. set/remove turn a non-dictionary into an empty
    // dictionary first; append turns a non-array into an empty array first.
    void set(DictionaryKey key, Value value);
    void remove(std::string_view key);
    void append(Value value);
    kit::Array& mutableArray();
    kit::Dictionary& mutableDictionary();

    // Deep equality; 1 == 1.0; true == 1.
    bool operator==(const Value& other) const;
    // Ordering used by sorting: numbers numerically, texts by code points,
    // other kinds by kind. -1, 0 or 1.
    int compare(const Value& other) const;

    // Text form as "%@" would print it: texts unchanged, integers in decimal, doubles
    // shortest round-trip, booleans 1/0, null "<null>", containers as JSON.
    std::string description() const;

    // JSON (StrictJsonReader, else LenientJsonReader; JsonWriter). The reader is
    // lenient where replies are sloppy: invalid UTF-8 and unpaired \u surrogates become
    // U+FFFD. Integers keep 64 bits; true and false read as booleans (numbers 1 and 0)
    // and are written back as true and false. A key repeated in an object keeps its
    // first place and its last value.
    static std::optional<Value> parseJSON(std::string_view bytes, std::string* error = nullptr);
    // The same; a text with room for the reader's padding after it (a reply buffer
    // reserved with it, see StrictJsonReader::padding) is read where it is, uncopied.
    static std::optional<Value> parseJSON(const std::string& bytes, std::string* error = nullptr);
    static std::optional<Value> parseJSON(const char* bytes, std::string* error = nullptr) {
        return parseJSON(std::string_view(bytes), error);
    }
    std::string toJSON(bool pretty = false) const;

private:
    friend class detail::DocumentBuilder;
    template <class T>
    explicit Value(detail::NodeRef<T> node) : v_(std::move(node)) {}

    std::variant<std::monostate, bool, int64_t, double, std::string, detail::NodeRef<kit::Array>,
                 detail::NodeRef<kit::Dictionary>>
        v_;
};

inline Array::Array() = default;
inline Array::Array(const Array&) = default;
inline Array::Array(detail::DocumentArena* arena) : Base(detail::NodeAllocator<Value>(arena)) {}
inline Array::~Array() = default;
inline Array& Array::operator=(const Array&) = default;
inline Array& Array::operator=(Array&&) = default;

}  // namespace kit

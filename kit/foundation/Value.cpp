/*
 * Implements Value's readers, lookups, copy-on-write mutation, equality, ordering, text form and
 * JSON entry points. A reader that finds the wrong kind returns a reference to a static empty
 * constant, so callers can hold the reference without checking the kind first. Containers are
 * counted nodes: mutableArray and mutableDictionary copy a shared node onto the heap before
 * anything changes it. Nodes that live in a document arena are handed back to it in batches,
 * counted per thread during one destruction cascade. Parsing tries the strict reader first and
 * falls back to the lenient one.
 */
#include "kit/foundation/Value.h"

#include <cmath>
#include <limits>

#include "kit/foundation/JsonWriter.h"
#include "kit/foundation/LenientJsonReader.h"
#include "kit/foundation/StrictJsonReader.h"

namespace kit {

namespace {

// These live for the whole program, so the references the readers return never dangle.
const std::string kEmptyString;
const Array kEmptyArray;
const Dictionary kEmptyDictionary;
const Value kNull;

// The upper bound rounds to 2^63 as a double, so any value at or past it saturates before the cast
// can overflow. For example, 1e19 gives the int64 maximum, -3.7 gives -3 and NaN gives 0.
int64_t saturatingInt(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return int64_t(d);
}

// Booleans and both number kinds share one rank, so compare orders them together by numeric value.
// Null sorts first and dictionaries last.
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
    // Not reached for any listed Type; it only gives the function a return on every path.
    return 0;
}

// Needs only operator<, so it works for numbers, texts and ranks alike.
template <class T>
int threeWay(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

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
    return isArray() ? *std::get<detail::NodeRef<kit::Array>>(v_) : kEmptyArray;
}

const Dictionary& Value::asDictionary() const {
    return isDictionary() ? *std::get<detail::NodeRef<kit::Dictionary>>(v_) : kEmptyDictionary;
}

const Value* Value::find(std::string_view key) const { return isDictionary() ? asDictionary().find(key) : nullptr; }

// A missing key and a non-dictionary both yield the shared null, so v["a"]["b"] is safe when "a"
// is absent.
const Value& Value::operator[](std::string_view key) const {
    const Value* found = find(key);
    return found ? *found : kNull;
}

// A negative int index becomes a huge size_t here, so it also falls out of range and yields null.
const Value& Value::operator[](size_t index) const {
    const auto& items = asArray();
    return index < items.size() ? items[index] : kNull;
}

// Between two arrays of their own the storage changes hands; from one in a document,
// the elements move one by one into new storage.
Array::Array(Array&& other) {
    // The new array starts with no arena, so the elements moved in from a document are stored in
    // its own storage. The moved-from elements are then cleared from the source.
    if (!other.arena()) {
        Base::operator=(std::move(static_cast<Base&>(other)));
        return;
    }
    reserve(other.size());
    for (Value& item : other) push_back(std::move(item));
    other.clear();
}

size_t Value::size() const {
    if (isArray()) return asArray().size();
    if (isDictionary()) return asDictionary().size();
    return 0;
}

namespace detail {

namespace {

// The document whose nodes the thread is destroying, and how many it has destroyed.
// Dropping a reply destroys its thousands of nodes in one cascade from the root:
// they give the arena back together at the end of it, rather than with an atomic
// step each.
struct ArenaReleases {
    // The arena being counted, and how many of its nodes have had their destructors run but not
    // yet been released.
    DocumentArena* arena = nullptr;
    size_t nodes = 0;
};
// Per thread, so cascades running at the same time on different threads keep separate counts.
thread_local ArenaReleases pending;

// Example: a root array in arena A holds two arrays from A with no children. The root starts the
// count at 1, its destructor adds 1 for each child, and A gets release(3) once. A nested foreign
// arena saves the outer count and restores it afterwards.
template <class T>
void destroy(Node<T>* node) {
    DocumentArena* arena = node->home();
    if (!arena) {
        delete node;
    } else if (pending.arena == arena) {
        node->~Node();
        ++pending.nodes;
    } else {
        // The first of its document in this cascade (one document's value may hold
        // another's): it releases what the cascade under it destroyed.
        const ArenaReleases outer = std::exchange(pending, ArenaReleases{arena, 1});
        node->~Node();
        const size_t nodes = std::exchange(pending, outer).nodes;
        arena->release(nodes);
    }
}

// A copy made to change a shared container is the changer's own, on the heap.
template <class T>
NodeRef<T> heapNode(T value) {
    return NodeRef<T>(new Node<T>(std::move(value)));
}

}  // namespace

void destroyNode(Node<Array>* node) { destroy(node); }
void destroyNode(Node<Dictionary>* node) { destroy(node); }

}  // namespace detail

// A value of another kind (for example a string) is discarded and replaced by an empty array. A
// node still held by another Value is copied first, so that holder never sees the change.
kit::Array& Value::mutableArray() {
    if (!isArray()) v_ = detail::heapNode(kit::Array());
    auto& node = std::get<detail::NodeRef<kit::Array>>(v_);
    if (node.shared()) node = detail::heapNode(kit::Array(*node));
    return *node;
}

kit::Dictionary& Value::mutableDictionary() {
    if (!isDictionary()) v_ = detail::heapNode(kit::Dictionary());
    auto& node = std::get<detail::NodeRef<kit::Dictionary>>(v_);
    if (node.shared()) node = detail::heapNode(kit::Dictionary(*node));
    return *node;
}

// Through mutableDictionary, so a scalar becomes a one-entry dictionary and a shared dictionary is
// copied first.
void Value::set(DictionaryKey key, Value value) { mutableDictionary().set(std::move(key), std::move(value)); }

void Value::remove(std::string_view key) { mutableDictionary().remove(key); }

void Value::append(Value value) { mutableArray().push_back(std::move(value)); }

// Because Bool counts as an integer, true equals 1 and 1.0. A double NaN compares unequal here, so
// a Value holding NaN is not equal to itself.
bool Value::operator==(const Value& other) const {
    if (isNumber() && other.isNumber()) {
        if (isInteger() && other.isInteger()) return asInt64() == other.asInt64();
        // long double holds every int64 exactly, so 2^53 + 1 != 2^53 as a double.
        auto wide = [](const Value& v) { return v.isInteger() ? (long double)v.asInt64() : (long double)v.asDouble(); };
        return wide(*this) == wide(other);
    }
    // Kinds differ beyond numbers: the text "1" never equals the number 1.
    if (type() != other.type()) return false;
    switch (type()) {
        case Type::Null: return true;
        case Type::String: return asString() == other.asString();
        case Type::Array: return asArray() == other.asArray();
        case Type::Dictionary: return asDictionary() == other.asDictionary();
        default: return false;  // numbers handled above
    }
}

// Example: compare(true, 2) ranks both as numbers, compares 1 with 2 and gives -1, while
// compare("a", 5) gives 1 by rank. Two arrays, or two dictionaries, always give 0, and NaN against
// any number gives 0.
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

// Booleans print as 1 and 0, not true and false; containers print as compact JSON.
std::string Value::description() const {
    switch (type()) {
        case Type::Null: return "<null>";
        case Type::Bool: return asBool() ? "1" : "0";
        case Type::Int: return std::to_string(asInt64());
        case Type::Double: return JsonWriter::shortestDouble(asDouble());
        case Type::String: return asString();
        default: return toJSON();
    }
}

// error is filled only by the lenient reader, since a strict failure is not reported but retried.
std::optional<Value> Value::parseJSON(std::string_view bytes, std::string* error) {
    if (auto strict = StrictJsonReader::read(bytes)) return strict;
    return LenientJsonReader::read(bytes, error);
}

std::optional<Value> Value::parseJSON(const std::string& bytes, std::string* error) {
    // Example: size 100 and capacity 100 leave no spare bytes, so the text goes through the
    // copying view path. With enough spare capacity, the strict reader uses the bytes past the end
    // as its padding.
    if (bytes.capacity() - bytes.size() < StrictJsonReader::padding) return parseJSON(std::string_view(bytes), error);
    if (auto strict = StrictJsonReader::readPadded(bytes)) return strict;
    return LenientJsonReader::read(bytes, error);
}

std::string Value::toJSON(bool pretty) const { return JsonWriter::write(*this, pretty); }

}  // namespace kit

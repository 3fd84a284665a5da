#include "kit/foundation/StrictJsonReader.h"

#include <simdjson.h>

#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include "kit/foundation/DocumentArena.h"
#include "kit/foundation/KeyFingerprint.h"

namespace kit {

static_assert(StrictJsonReader::padding == simdjson::SIMDJSON_PADDING);

namespace detail {

// Builds the Values straight from the tape simdjson's DOM parser leaves (one word per
// value and key, two for a number; a container's first word gives its member count
// and the index past its end), with every dictionary and container node of the
// document in one arena.
class DocumentBuilder {
public:
    DocumentBuilder(const uint64_t* tape, const uint8_t* strings)
        : tape_(tape), strings_(strings), words_(uint32_t(tape[0])) {}

    Value build() {
        at_ = 1;  // past the root word
        Value root = read();
        if (arena_) arena_->adopt(nodes_);
        return root;
    }

private:
    // Converts when a container constructs its element from it, so the Value is built
    // where it is stored: moving every text into place costs as much as the parse.
    struct Next {
        DocumentBuilder* builder;
        operator Value() const { return builder->read(); }
    };

    static char kindOf(uint64_t word) { return char(word >> 56); }

    std::string_view text(uint64_t word) const {
        const uint8_t* at = strings_ + (word & simdjson::internal::JSON_VALUE_MASK);
        uint32_t length;
        std::memcpy(&length, at, sizeof length);
        return {reinterpret_cast<const char*>(at + sizeof length), length};
    }

    template <class T>
    T payload() const {
        T out;
        std::memcpy(&out, &tape_[at_ + 1], sizeof out);
        return out;
    }

    // The key as the dictionary keeps it: a text longer than a key holds inside is kept
    // once in the document and shared by every object that has that key. The last text
    // kept is remembered per fingerprint bit, so the objects of an array, which mostly
    // repeat the keys of the one before, find theirs without a table.
    std::string_view key(std::string_view text, uint64_t fingerprint) {
        if (text.size() <= DictionaryKey::kInline) return text;
        std::string_view& kept = keptKeys_[std::countr_zero(fingerprint)];
        if (kept.size() != text.size() || !sameLongText(kept.data(), text.data(), text.size())) kept = keep(text);
        return kept;
    }

    // Texts longer than 8 bytes, compared a word at a time (the last word overlapping
    // the one before): memcmp's call would cost more than these few loads.
    static bool sameLongText(const char* a, const char* b, size_t n) {
        uint64_t x, y;
        for (size_t i = 0; i + 8 < n; i += 8) {
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y) return false;
        }
        std::memcpy(&x, a + n - 8, 8);
        std::memcpy(&y, b + n - 8, 8);
        return x == y;
    }

    std::string_view keep(std::string_view text) {
        char* copy = static_cast<char*>(arena().allocate(text.size()));
        std::memcpy(copy, text.data(), text.size());
        return {copy, text.size()};
    }

    DocumentArena& arena() {
        if (!arena_) arena_ = new DocumentArena(&at_, words_);
        return *arena_;
    }

    // A node in the arena; a dictionary's entries go there too.
    template <class T>
    Node<T>* node() {
        ++nodes_;
        DocumentArena& a = arena();
        return new (a.allocate(sizeof(Node<T>))) Node<T>(&a);
    }

    Value read() {
        const uint64_t word = tape_[at_];
        switch (kindOf(word)) {
            case '"': ++at_; return Value(text(word));
            case 'l': {
                const auto i = payload<int64_t>();
                at_ += 2;
                return Value(i);
            }
            // Only values above INT64_MAX are unsigned here; they do not fit our integers.
            case 'u': {
                const auto u = payload<uint64_t>();
                at_ += 2;
                return Value(double(u));
            }
            case 'd': {
                const auto d = payload<double>();
                at_ += 2;
                return Value(d);
            }
            case 't': ++at_; return Value(true);
            case 'f': ++at_; return Value(false);
            case '[': return readArray(word);
            case '{': return readObject(word);
            default: ++at_; return Value();  // 'n'
        }
    }

    // The tape's member count stops at 2^24 - 1; a larger container grows from there.
    static size_t memberCount(uint64_t word) { return (word >> 32) & simdjson::internal::JSON_COUNT_MASK; }

    Value readArray(uint64_t word) {
        const size_t end = uint32_t(word);  // past the closing word
        Node<Array>* items = node<Array>();
        items->value.reserve(memberCount(word));
        ++at_;
        while (at_ + 1 < end) items->value.emplace_back(Next{this});
        at_ = end;
        return Value(NodeRef<Array>(items));
    }

    Value readObject(uint64_t word) {
        const size_t end = uint32_t(word);
        Node<Dictionary>* entries = node<Dictionary>();
        Dictionary& dictionary = entries->value;
        dictionary.reserve(memberCount(word));
        ++at_;
        // Repeated keys are looked for while the keys are at hand; only an object where
        // two keys share a fingerprint, or a large one, is looked at again.
        uint64_t seen = 0;
        bool mayRepeat = false;
        while (at_ + 1 < end) {
            const std::string_view name = text(tape_[at_++]);
            const uint64_t bit = json::keyFingerprint(name);
            mayRepeat |= (seen & bit) != 0;
            seen |= bit;
            // Texts and integers, most members of a reply, are built where they are
            // stored without a call per member.
            const uint64_t member = tape_[at_];
            switch (kindOf(member)) {
                case '"':
                    ++at_;
                    dictionary.emplaceUnchecked(key(name, bit), text(member));
                    break;
                case 'l': {
                    const auto i = payload<int64_t>();
                    at_ += 2;
                    dictionary.emplaceUnchecked(key(name, bit), i);
                    break;
                }
                default: dictionary.emplaceUnchecked(key(name, bit), Next{this});
            }
        }
        at_ = end;
        if (mayRepeat || dictionary.size() > json::kFingerprintedKeys) dictionary.mergeRepeatedKeys();
        return Value(NodeRef<Dictionary>(entries));
    }

    const uint64_t* tape_;
    const uint8_t* strings_;
    size_t words_;
    size_t at_ = 0;
    DocumentArena* arena_ = nullptr;  // made with the first container
    std::array<std::string_view, 64> keptKeys_{};
    size_t nodes_ = 0;
};

}  // namespace detail

namespace {

// simdjson's DOM parser, whose stage 1 and 2 pick the processor's widest instructions
// at run time, then the Values built from its tape in one pass. Its On-Demand reader
// only uses what the build targets, and turning each member into a Value as it comes
// to it costs more than the DOM parse.
// Parsers keep their buffers between documents; a parse borrows an idle one, so there
// are as many as parses ever ran at once. Not one per thread: a thread_local with a
// destructor is registered with the dynamic loader at its first use, under the
// loader's lock, and a library being opened on another thread holds that lock for
// milliseconds, stalling the first parse of the thread.
class ParserLease {
public:
    ParserLease() {
        std::lock_guard lock(mutex());
        if (!idle().empty()) {
            parser_ = std::move(idle().back());
            idle().pop_back();
        }
        if (!parser_) parser_ = std::make_unique<simdjson::dom::parser>();
    }
    ~ParserLease() {
        std::lock_guard lock(mutex());
        idle().push_back(std::move(parser_));
    }
    ParserLease(const ParserLease&) = delete;
    ParserLease& operator=(const ParserLease&) = delete;

    simdjson::dom::parser& operator*() { return *parser_; }

private:
    // Never destroyed: a worker may still parse while the process's statics go.
    static std::mutex& mutex() {
        static auto* m = new std::mutex;
        return *m;
    }
    static std::vector<std::unique_ptr<simdjson::dom::parser>>& idle() {
        static auto* parsers = new std::vector<std::unique_ptr<simdjson::dom::parser>>;
        return *parsers;
    }

    std::unique_ptr<simdjson::dom::parser> parser_;
};

std::optional<Value> parse(const char* bytes, size_t size, bool padded) {
    // The parser's default depth limit also bounds the builder's recursion.
    ParserLease lease;
    simdjson::dom::parser& parser = *lease;
    simdjson::dom::element root;
    // Unpadded bytes are copied into the parser's own padded buffer first.
    if (parser.parse(bytes, size, !padded).get(root) != simdjson::SUCCESS) return std::nullopt;
    return detail::DocumentBuilder(parser.doc.tape.get(), parser.doc.string_buf.get()).build();
}

}  // namespace

std::optional<Value> StrictJsonReader::read(std::string_view bytes) { return parse(bytes.data(), bytes.size(), false); }

std::optional<Value> StrictJsonReader::readPadded(std::string_view bytes) {
    return parse(bytes.data(), bytes.size(), true);
}

}  // namespace kit

#include "kit/foundation/StrictJsonReader.h"

#include <simdjson.h>

namespace kit {

static_assert(StrictJsonReader::padding == simdjson::SIMDJSON_PADDING);

namespace {

Value fromDom(simdjson::dom::element e);

// Converts when a container constructs its element from it, so the Value is built
// where it is stored: moving every text into place costs as much as the parse.
struct DomElement {
    simdjson::dom::element e;
    operator Value() const { return fromDom(e); }
};

Value fromDom(simdjson::dom::element e) {
    using simdjson::dom::element_type;
    switch (e.type()) {
        case element_type::ARRAY: {
            auto items = simdjson::dom::array(e);
            Array out;
            out.reserve(items.size());
            for (auto item : items) out.emplace_back(DomElement{item});
            return Value(std::move(out));
        }
        case element_type::OBJECT: {
            auto entries = simdjson::dom::object(e);
            Dictionary out;
            out.reserve(entries.size());
            for (auto [key, item] : entries) out.emplaceUnchecked(key, DomElement{item});
            out.mergeRepeatedKeys();
            return Value(std::move(out));
        }
        case element_type::INT64: return Value(int64_t(e.get_int64().value_unsafe()));
        // Only values above INT64_MAX are unsigned here; they do not fit our integers.
        case element_type::UINT64: return Value(double(e.get_uint64().value_unsafe()));
        case element_type::DOUBLE: return Value(e.get_double().value_unsafe());
        case element_type::STRING: return Value(e.get_string().value_unsafe());
        case element_type::BOOL: return Value(e.get_bool().value_unsafe());
        case element_type::NULL_VALUE: return Value();
    }
    return Value();
}

// simdjson's DOM parser rather than its On-Demand reader: every member of a reply
// becomes a Value, and turning each into one as the On-Demand reader comes to it costs
// more than twice the DOM parse, whose stage 1 and 2 pick the processor's widest
// instructions at run time (the On-Demand reader only what the build targets).
std::optional<Value> parse(const char* bytes, size_t size, bool padded) {
    // One parser per thread: it keeps its buffers between documents. Its default depth
    // limit also bounds the recursion of fromDom.
    thread_local simdjson::dom::parser parser;
    simdjson::dom::element root;
    // Unpadded bytes are copied into the parser's own padded buffer first.
    if (parser.parse(bytes, size, !padded).get(root) != simdjson::SUCCESS) return std::nullopt;
    return fromDom(root);
}

}  // namespace

std::optional<Value> StrictJsonReader::read(std::string_view bytes) { return parse(bytes.data(), bytes.size(), false); }

std::optional<Value> StrictJsonReader::readPadded(std::string_view bytes) {
    return parse(bytes.data(), bytes.size(), true);
}

}  // namespace kit

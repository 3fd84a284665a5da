/*
 * Turns a Value into JSON text by one recursive walk, writeValue, which appends to out_. Each
 * static entry point builds a writer with an indent width and a depth below which containers are
 * broken across lines, runs the walk from depth 0 and moves the result out. writeString escapes
 * texts, and newline adds the line break and the indent, doing nothing when the writer is compact.
 */
#include "kit/foundation/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "kit/foundation/Text.h"

namespace kit {

std::string JsonWriter::write(const Value& value, bool pretty) {
    // Indent -1 makes every container compact; 2 gives two spaces a level at any depth, since
    // indentedDepth_ stays INT_MAX.
    JsonWriter writer(pretty ? 2 : -1);
    writer.writeValue(value, 0);
    return std::move(writer.out_);
}

std::string JsonWriter::writeKeyPerLine(const Value& value) {
    // Indent 0 and indented depth 1 break only the top-level container: {"a":[1,2]} is written as
    // "{", then "a": [1,2] on an unindented line of its own, then "}".
    JsonWriter writer(0, 1);
    writer.writeValue(value, 0);
    return std::move(writer.out_);
}

std::string JsonWriter::shortestDouble(double d) {
    char buf[32];
    auto result = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, result.ptr);
}

void JsonWriter::writeString(std::string_view s) {
    std::string clean;
    // clean owns the repaired copy, and s views it for the rest of the function.
    if (!text::isValidUtf8(s)) s = clean = text::sanitizeUtf8(s);
    out_ += '"';
    size_t run = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        // Bytes from 0x20 up other than the quote and the backslash, UTF-8 sequences included,
        // stay in the pending run, which is appended in one piece before the next escape or at the
        // end.
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out_.append(s.substr(run, i - run));
        run = i + 1;
        switch (c) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '\b': out_ += "\\b"; break;
            case '\f': out_ += "\\f"; break;
            case '\n': out_ += "\\n"; break;
            case '\r': out_ += "\\r"; break;
            case '\t': out_ += "\\t"; break;
            default: {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out_ += buf;
            }
        }
    }
    out_.append(s.substr(run));
    out_ += '"';
}

void JsonWriter::newline(int depth) {
    if (indent_ < 0) return;
    out_ += '\n';
    out_.append(size_t(indent_ * depth), ' ');
}

void JsonWriter::writeValue(const Value& v, int depth) {
    switch (v.type()) {
        case Value::Type::Null: out_ += "null"; return;
        case Value::Type::Bool: out_ += v.asBool() ? "true" : "false"; return;
        case Value::Type::Int: out_ += std::to_string(v.asInt64()); return;
        case Value::Type::Double:
            out_ += std::isfinite(v.asDouble()) ? shortestDouble(v.asDouble()) : "null";
            return;
        case Value::Type::String: writeString(v.asString()); return;
        case Value::Type::Array: {
            const auto& a = v.asArray();
            if (a.empty()) {
                out_ += "[]";
                return;
            }
            // Containers from the depth where indenting ends are written compact.
            const bool broken = indent_ >= 0 && depth < indentedDepth_;
            out_ += '[';
            for (size_t i = 0; i < a.size(); ++i) {
                if (i) out_ += ',';
                if (broken) newline(depth + 1);
                writeValue(a[i], depth + 1);
            }
            if (broken) newline(depth);
            out_ += ']';
            return;
        }
        case Value::Type::Dictionary: {
            const auto& d = v.asDictionary();
            if (d.empty()) {
                out_ += "{}";
                return;
            }
            const bool broken = indent_ >= 0 && depth < indentedDepth_;
            out_ += '{';
            bool first = true;
            for (const auto& [key, item] : d) {
                if (!first) out_ += ',';
                first = false;
                if (broken) newline(depth + 1);
                writeString(key);
                out_ += broken ? ": " : ":";
                writeValue(item, depth + 1);
            }
            if (broken) newline(depth);
            out_ += '}';
            return;
        }
    }
}

}  // namespace kit

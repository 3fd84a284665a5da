#pragma once
// The one-letter escapes of JSON text, shared by every reader of it.

#include <optional>

namespace kit::json {

// The character the escape "\<letter>" stands for ("\n": a line feed); nullopt for any
// other letter, 'u' included (its four hex digits are the reader's to read).
inline std::optional<char> simpleEscape(int letter) {
    switch (letter) {
        case '"': return '"';
        case '\\': return '\\';
        case '/': return '/';
        case 'b': return '\b';
        case 'f': return '\f';
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        default: return std::nullopt;
    }
}

}  // namespace kit::json

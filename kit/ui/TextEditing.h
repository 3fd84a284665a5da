#pragma once
// The editing steps text fields and text views share, in UTF-16 positions.

#include <string>
#include <string_view>

#include "kit/ui/TextRange.h"

namespace kit::text {

// The range of the last character as the rider sees it: a surrogate pair, a letter with
// its combining marks, an emoji with its modifiers and joined parts, a flag. Empty at 0
// for empty text.
TextRange lastComposedCharacterRange(std::string_view utf8);
// The text with the range (clamped to the text) replaced.
std::string replacingUtf16Range(std::string_view utf8, TextRange range, std::string_view replacement);

}  // namespace kit::text

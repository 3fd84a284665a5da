/*
 * Enforces grouped entry for phone and captcha fields. It checks each proposed edit against a
 * GroupedFormat, adds the separating space while typing, and removes a whole trailing group when
 * its first character is deleted.
 */
#include "carservice/VyxFieldFormat.h"

#include <algorithm>

#include "kit/foundation/Text.h"
#include "kit/ui/TextEditing.h"
#include "kit/ui/TextField.h"

namespace vyx {

const GroupedFormat& phoneFormat() {
    // 11 digits. A space is added when the text reaches length 3 or 8, so groups begin at
    // positions 4 and 9.
    static const GroupedFormat format{11, {3, 8}, {4, 9}};
    return format;
}

const GroupedFormat& captchaFormat() {
    // 6 characters, with one space after the third.
    static const GroupedFormat format{6, {3}, {4}};
    return format;
}

// Only the ASCII space is removed.
std::string withoutSpaces(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

bool shouldChangeGroupedField(kit::TextField& field, const GroupedFormat& format, kit::TextRange range,
                              const std::string& replacement) {
    const std::string text = field.text();
    const std::string after = kit::text::replacingUtf16Range(text, range, replacement);
    // The limit counts characters without spaces. On an 11-digit phone field, a twelfth digit is
    // refused.
    if (kit::text::utf16Length(withoutSpaces(after)) > format.maxCharacters) return false;
    const size_t length = kit::text::utf16Length(text);
    if (!replacement.empty()) {
        // For example, typing onto "138" (length 3) first makes it "138 " and then accepts the
        // edit.
        if (std::find(format.spaceAfter.begin(), format.spaceAfter.end(), length) != format.spaceAfter.end())
            field.setText(text + " ");
        return true;
    }
    // For example, deleting the "5" at position 4 of "138 5" leaves "138". The edit itself is
    // refused because the text is already set. A group start is never 0, so location - 1 cannot
    // wrap.
    if (std::find(format.groupStarts.begin(), format.groupStarts.end(), range.location) != format.groupStarts.end()) {
        // The digit, the space before it and everything after it go.
        field.setText(kit::text::substringUtf16(text, 0, range.location - 1));
        return false;
    }
    return true;
}

}  // namespace vyx

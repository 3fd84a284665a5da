#pragma once
// The grouped entry of the car service's forms: a phone number shown as 3, 4 and 4
// digits and a captcha as 3 and 3 characters, single spaces between the groups; the
// value is the text without spaces.

#include <string>
#include <vector>

#include "kit/ui/TextRange.h"

namespace kit {
class TextField;
}

namespace vyx {

// Where the groups of a field start (after the first) and how many characters it takes.
struct GroupedFormat {
    size_t maxCharacters;
    // Text lengths at which typing first adds a space (3 and 8 for a phone number).
    std::vector<size_t> spaceAfter;
    // Positions of the first character of a later group (4 and 9).
    std::vector<size_t> groupStarts;
};

const GroupedFormat& phoneFormat();
const GroupedFormat& captchaFormat();

// The field's answer to an edit: false refuses it. It may change the field's text
// first (a space added before typing; a deleted group start takes the rest with it).
bool shouldChangeGroupedField(kit::TextField& field, const GroupedFormat& format, kit::TextRange range,
                              const std::string& replacement);

// The text without its spaces.
std::string withoutSpaces(const std::string& text);

}  // namespace vyx

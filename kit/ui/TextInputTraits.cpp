/*
 * Maps the keyboard traits a layout may set to the setters of TextInputTraits. Each property names
 * a value reader from the layout values (a table of names for an enum, or a boolean) and the
 * member setter that receives the parsed value. Only three traits are registered here;
 * autocorrection, autocapitalization, appearance and the automatic return key keep the defaults
 * the class gives them.
 */
#include "kit/ui/TextInputTraits.h"

#include "kit/ui/LayoutProperties.h"
#include "kit/ui/LayoutValues.h"

namespace kit {

// Every entry is added for TextInputTraits, so a registering view must itself derive from it, as
// TextField does.
void TextInputTraits::registerTraitProperties(LayoutProperties& p) {
    // Each name is the enumerator spelled in lower camel case, so "numberPad" sets
    // KeyboardType::NumberPad; the table lists all eleven members of the enum.
    p.add<TextInputTraits>("keyboardType",
                           layout::oneOf<KeyboardType>({{"default", KeyboardType::Default},
                                                        {"asciiCapable", KeyboardType::ASCIICapable},
                                                        {"numbersAndPunctuation", KeyboardType::NumbersAndPunctuation},
                                                        {"url", KeyboardType::URL},
                                                        {"numberPad", KeyboardType::NumberPad},
                                                        {"phonePad", KeyboardType::PhonePad},
                                                        {"namePhonePad", KeyboardType::NamePhonePad},
                                                        {"emailAddress", KeyboardType::EmailAddress},
                                                        {"decimalPad", KeyboardType::DecimalPad},
                                                        {"twitter", KeyboardType::Twitter},
                                                        {"webSearch", KeyboardType::WebSearch}}),
                           &TextInputTraits::setKeyboardType);
    // Also lists all eleven members of ReturnKeyType, in their declared order.
    p.add<TextInputTraits>("returnKeyType",
                           layout::oneOf<ReturnKeyType>({{"default", ReturnKeyType::Default},
                                                         {"go", ReturnKeyType::Go},
                                                         {"google", ReturnKeyType::Google},
                                                         {"join", ReturnKeyType::Join},
                                                         {"next", ReturnKeyType::Next},
                                                         {"route", ReturnKeyType::Route},
                                                         {"search", ReturnKeyType::Search},
                                                         {"send", ReturnKeyType::Send},
                                                         {"yahoo", ReturnKeyType::Yahoo},
                                                         {"done", ReturnKeyType::Done},
                                                         {"emergencyCall", ReturnKeyType::EmergencyCall}}),
                           &TextInputTraits::setReturnKeyType);
    // When set, TextField's describeText shows one "•" per character instead of the text.
    p.add<TextInputTraits>("secureTextEntry", layout::boolean, &TextInputTraits::setSecureTextEntry);
}

}  // namespace kit

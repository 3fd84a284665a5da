#pragma once
// How the keyboard should behave for a text input. Kept for the front ends and the
// application's checks; the headless keyboard types whatever it is given.

namespace kit {

class LayoutProperties;

enum class KeyboardType {
    Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad, EmailAddress,
    DecimalPad, Twitter, WebSearch
};
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };
enum class TextAutocorrectionType { Default, No, Yes };
enum class TextAutocapitalizationType { None, Words, Sentences, AllCharacters };
enum class KeyboardAppearance { Default, Dark, Light };

class TextInputTraits {
public:
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType t) { keyboardType_ = t; }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType t) { returnKeyType_ = t; }
    TextAutocorrectionType autocorrectionType() const { return autocorrectionType_; }
    void setAutocorrectionType(TextAutocorrectionType t) { autocorrectionType_ = t; }
    TextAutocapitalizationType autocapitalizationType() const { return autocapitalizationType_; }
    void setAutocapitalizationType(TextAutocapitalizationType t) { autocapitalizationType_ = t; }
    KeyboardAppearance keyboardAppearance() const { return keyboardAppearance_; }
    void setKeyboardAppearance(KeyboardAppearance a) { keyboardAppearance_ = a; }
    bool enablesReturnKeyAutomatically() const { return enablesReturnKeyAutomatically_; }
    void setEnablesReturnKeyAutomatically(bool b) { enablesReturnKeyAutomatically_ = b; }
    bool isSecureTextEntry() const { return secureTextEntry_; }
    void setSecureTextEntry(bool b) { secureTextEntry_ = b; }

    // The keyboard and return key types and secure entry, for the layout properties of
    // the views that take text.
    static void registerTraitProperties(LayoutProperties& properties);

protected:
    ~TextInputTraits() = default;

private:
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    TextAutocorrectionType autocorrectionType_ = TextAutocorrectionType::Default;
    TextAutocapitalizationType autocapitalizationType_ = TextAutocapitalizationType::Sentences;
    KeyboardAppearance keyboardAppearance_ = KeyboardAppearance::Default;
    bool enablesReturnKeyAutomatically_ = false;
    bool secureTextEntry_ = false;
};

}  // namespace kit

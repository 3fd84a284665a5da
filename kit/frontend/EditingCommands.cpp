/*
 * Registers three console commands (keys, delete, caret) that edit whatever holds the keyboard.
 * keys and delete go through the driver's type() and deleteBackward(), so the run loop settles
 * after each key press. caret works only on a TextField and reads or moves its selected range
 * directly. The lambdas hold the driver by reference, so it must outlive its commands.
 */
#include "kit/frontend/EditingCommands.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "kit/foundation/Text.h"
#include "kit/frontend/Driver.h"
#include "kit/ui/Responder.h"
#include "kit/ui/TextField.h"

namespace kit {

namespace {

constexpr const char* kNoKeyboard = "error: nothing has the keyboard";

// A whole number of at least 0, else -1.
long count(const std::string& text) {
    // strtol on "" would give 0 with nothing left over, so the empty case is caught first.
    if (text.empty()) return -1;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Trailing text or a sign makes it -1: "3x" and "-2" give -1, "07" gives 7.
    return *end || value < 0 ? -1 : value;
}

}  // namespace

void registerEditingCommands(Driver& driver) {
    driver.registerCommand("keys", [&driver](const std::string& args) -> std::string {
        if (!Responder::currentFirstResponder()) return kNoKeyboard;
        const std::u16string units = text::toUtf16(args);
        for (size_t i = 0; i < units.size(); ++i) {
            // A surrogate pair is one key.
            size_t length = (units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size()) ? 2 : 1;
            driver.type(text::fromUtf16(std::u16string_view(units).substr(i, length)));
            i += length - 1;
        }
        return "ok";
    });
    driver.registerCommand("delete", [&driver](const std::string& args) -> std::string {
        // A bare "delete" presses once; "delete 0" presses nothing yet still answers ok.
        const long times = args.empty() ? 1 : count(args);
        if (times < 0) return "error: delete takes a number of key presses";
        if (!Responder::currentFirstResponder()) return kNoKeyboard;
        for (long i = 0; i < times; ++i) driver.deleteBackward();
        return "ok";
    });
    driver.registerCommand("caret", [](const std::string& args) -> std::string {
        auto field = std::dynamic_pointer_cast<TextField>(Responder::currentFirstResponder());
        if (!field) return "error: no text field has the keyboard";
        if (!args.empty()) {
            const long at = args == "end" ? long(text::utf16Length(field->text())) : count(args);
            if (at < 0) return "error: caret takes a position or \"end\"";
            field->setSelectedRange({size_t(at), 0});
        }
        const TextRange range = field->selectedRange();
        std::string where = std::to_string(range.location);
        if (range.length > 0) where += "-" + std::to_string(range.end());
        return where;
    });
}

}  // namespace kit

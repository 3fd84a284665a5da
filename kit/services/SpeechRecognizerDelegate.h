#pragma once
// What the speech recogniser reports, on the main thread.

#include <string>

#include "kit/foundation/Value.h"

namespace kit::services {

struct SpeechError {
    enum Code : int {
        None = 0,       // the recognition ended normally
        Cancelled = 1,  // the user closed the dialog
        Failed = 2,     // no connection to the speech service, or nothing understood
    };
    int code = None;
    std::string description;
};

class SpeechRecognizerDelegate {
public:
    virtual ~SpeechRecognizerDelegate() = default;
    // An array of dictionaries, best first, each with the recognised text under "NAME".
    virtual void onResult(const Value& results) = 0;
    // Every recognition ends here, after its result if there was one.
    virtual void onEnd(const SpeechError& error) = 0;
};

}  // namespace kit::services

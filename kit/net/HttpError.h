#pragma once
// A failed request as its error block receives it: the phone's error code, or the
// HTTP status, and the description in the rider's language (Chinese), as the phone
// shows it.

#include <string>

namespace kit::net {

struct HttpError {
    enum Code : int {
        Unknown = -1,
        Cancelled = -999,
        BadURL = -1000,
        TimedOut = -1001,
        UnsupportedURL = -1002,
        CannotFindHost = -1003,
        CannotConnectToHost = -1004,
        NetworkConnectionLost = -1005,
        NotConnectedToInternet = -1009,
        BadServerResponse = -1011,
        DataLengthExceedsMaximum = -1103,
    };
    int code = Unknown;        // one of the above, or the HTTP status (300 and up)
    std::string description;   // the localized description a rider may see

    // The error of a code above or of an HTTP status, with its description; a code
    // that is neither reads as an unknown error but keeps its number.
    static HttpError withCode(int code);
};

}  // namespace kit::net

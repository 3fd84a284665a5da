#pragma once
// The application's one HTTP client. Every request to the bus API, the car service,
// the report platform and the outside services goes through it: it adds the common
// parameters, picks the carrier's mirror of the bus API on cellular, tags each request
// with the requesting screen's class, records request statistics when the online
// parameters ask for them, unwraps the reply envelope and shows the default error
// toasts. Every reply and error reaches its caller once, on the main thread; a
// cancelled request reaches nobody.
//
// The phone's client derives from its HTTP engine's request-engine class; here the
// client owns a kit::net::HttpEngine instead, and the request's className is the
// operation's tag().

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kit/foundation/Object.h"
#include "kit/foundation/Value.h"
#include "kit/net/HttpEngine.h"

// A failed request: the server's errcode and msg, code 0 with an empty description for
// an empty or unreadable reply, or the transport error's code and text.
struct ApiError {
    int code = 0;
    std::string localizedDescription;
};

// How the client treats one request.
struct RequestOptions {
    // A failure shows the default toast.
    bool showErrorDefaultMessage = true;
    // The reply is the envelope {success, errcode, msg, data, tm}; the result is its data.
    // Off: the result is the whole parsed reply, whatever it holds.
    bool returnDataFromKey = true;
    // A new request to the same URL cancels the queued ones (never for bus API operations).
    bool cancelOperationsFromURL = true;
    // The result keeps the data's version: {"tm", "data"} (the bare data without "tm").
    bool isFileCache = false;

    // The dictionary form, in which the line-data cache takes a caller's options
    // ("other_param"): "YES"/"NO" texts, booleans or numbers under the keys
    // "showErrorDefaultMessage", "ReturnDataFromKey", "CancelOperationsFromURL" and
    // "isFileCache"; a key that is missing or holds no such value keeps the default.
    static RequestOptions fromValue(const kit::Value& otherParameters);

    bool operator==(const RequestOptions&) const = default;
};

// The outcome of one request: its data, or why it failed.
class ApiResult {
public:
    static ApiResult success(kit::Value data) { return ApiResult(std::move(data), std::nullopt); }
    static ApiResult failure(ApiError error) { return ApiResult(kit::Value(), std::move(error)); }

    bool ok() const { return !error_; }
    // Null when the request failed.
    const kit::Value& data() const { return data_; }
    // Only when !ok().
    const ApiError& error() const { return *error_; }

private:
    ApiResult(kit::Value data, std::optional<ApiError> error) : data_(std::move(data)), error_(std::move(error)) {}
    kit::Value data_;
    std::optional<ApiError> error_;
};

class TarvexEngine {
public:
    using Request = std::shared_ptr<kit::net::HttpOperation>;
    // Runs once, on the main thread, unless the request is cancelled; may be empty.
    using Completion = std::function<void(const ApiResult& result)>;

    // Created once, thread-safe; lives for the process.
    static std::shared_ptr<TarvexEngine> shareEngine();
    // "http://" + the bus API host + the path of its operations, which are named in the
    // parameter "method".
    static std::string busOperationURL();

    // url: a full URL; parameters: a dictionary or null. delegate: the requesting object
    // or null; its class name tags the request, so that the screen's back action cancels
    // it. May be called on any thread.
    Request pathURL(const std::string& url, const kit::Value& parameters, const std::string& method,
                    const RequestOptions& options, const kit::Object* delegate, Completion completion);
    // Upload: imageData (JPEG bytes) travels as the multipart part "content", file "pic".
    // The request is never cancelled by screen or by URL (so neither the delegate nor
    // options.cancelOperationsFromURL is used), and a transport failure shows no toast:
    // the photo screens report a failed upload themselves.
    Request pathURL(const std::string& url, const kit::Value& parameters, const std::string& method,
                    const RequestOptions& options, const kit::Object* delegate, const std::string& imageData,
                    Completion completion);

    // Cancels every queued request made for an object of the same class as object.
    static void cancelOperationsWithClass(const kit::Object& object);

    // The default toast of a failed request.
    void showErrMsg(const ApiError& error, const std::string& urlString);
    // The host the URL text should go to: the carrier's mirror of the bus API on
    // cellular, otherwise the bus API host.
    std::string hostFromURL(const std::string& urlString);
    // The statistics name of a request: its path, or the "method" of a bus API operation.
    std::string baseURL(const kit::net::HttpOperation& request);
    // Records a failure statistics text when the online parameters ask for it.
    void sendNetworkError(std::string_view text);
    // The URL text with the host choice applied; remembers the chosen host's address
    // as the server address when none is stored.
    std::string transformURLString(const std::string& urlString);
    // The first IPv4 address of the host as text; "" when it cannot be resolved or a
    // proxy is configured.
    std::string getIPWithHostName(const std::string& hostName);

    // The engine running the requests (tests look at its queue).
    kit::net::HttpEngine& engine() { return engine_; }

    TarvexEngine(const TarvexEngine&) = delete;
    TarvexEngine& operator=(const TarvexEngine&) = delete;

private:
    TarvexEngine();
    // The outcome of a reply that arrived; emptyReplySuffix ends the statistics text of
    // an empty one.
    ApiResult readReply(const kit::net::HttpOperation& request, const RequestOptions& options,
                        std::string_view emptyReplySuffix);
    void enqueue(const Request& request, const std::string& cancelledURL);

    kit::net::HttpEngine engine_;
    std::string host_;
};

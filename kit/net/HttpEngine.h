#pragma once
// The HTTP request engine: requests are built from a URL text, parameters and a
// method, queued, run by libcurl's multi interface on the main run loop (its sockets
// and timers; no thread per request, the main thread never blocks), and answered on
// the main thread through exactly one of two blocks. Queued requests can be cancelled
// by URL substring or by predicate; a cancelled request calls neither block.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/foundation/Clock.h"
#include "kit/foundation/Object.h"
#include "kit/foundation/Value.h"
#include "kit/net/HttpError.h"

namespace kit::net {

// One data part of a multipart body.
struct MultipartPart {
    std::string fieldName;
    std::string fileName;
    std::string mimeType;
    std::string data;
};

class HttpOperation : public Object {
    KIT_OBJECT;

public:
    using Completion = std::function<void(HttpOperation&)>;
    using ErrorHandler = std::function<void(HttpOperation&, const HttpError&)>;

protected:
    // GET with parameters: URL-encoded (UTF-8) query appended after "?" (or "&" when
    // the URL has one); POST: URL-encoded form body, or multipart when parts are added.
    HttpOperation(std::string url, const Value& parameters, std::string method);

public:
    const std::string& url() const { return url_; }        // final URL, query included
    const std::string& baseURL() const { return baseURL_; }  // the URL text as given
    const std::string& method() const { return method_; }
    const Value& parameters() const { return parameters_; }
    const std::vector<std::pair<std::string, std::string>>& headers() const { return headers_; }
    void setHeader(const std::string& name, const std::string& value);  // replaces
    void addPart(MultipartPart part);
    const std::vector<MultipartPart>& parts() const { return parts_; }
    // The request body as it will be sent (form or multipart), and its content type.
    std::string body() const;
    std::string contentType() const;
    const std::string& boundary() const { return boundary_; }

    TimeInterval timeout() const { return timeout_; }
    void setTimeout(TimeInterval seconds) { timeout_ = seconds; }  // 30 s unless set

    // A text the application attaches (the requesting screen's class name).
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }

    void onCompletion(Completion c) { completion_ = std::move(c); }
    void onError(ErrorHandler e) { error_ = std::move(e); }

    // After completion.
    int statusCode() const { return statusCode_; }
    const std::string& responseData() const { return responseData_; }  // decompressed
    std::string responseHeader(std::string_view name) const;  // case-insensitive, "" when absent

    enum class State { Ready, Queued, Running, Finished, Cancelled };
    State state() const { return state_; }
    bool isCancelled() const { return state_ == State::Cancelled; }
    bool isFinished() const { return state_ == State::Finished; }
    void cancel();  // neither block runs; safe from the blocks of other operations

private:
    friend class HttpEngine;
    std::string url_, baseURL_, method_;
    Value parameters_;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::vector<MultipartPart> parts_;
    std::string boundary_;
    TimeInterval timeout_ = 30;
    std::string tag_;
    Completion completion_;
    ErrorHandler error_;
    int statusCode_ = 0;
    std::string responseData_;
    std::vector<std::pair<std::string, std::string>> responseHeaders_;
    State state_ = State::Ready;
    std::function<void()> cancelHook_;  // set by the engine while queued or running
};

// Enqueueing and cancelling happen on the main thread, where the blocks run too; only
// building an HttpOperation may happen on any thread.
class HttpEngine {
public:
    HttpEngine();
    ~HttpEngine();
    HttpEngine(const HttpEngine&) = delete;
    HttpEngine& operator=(const HttpEngine&) = delete;

    // Starts the operation when fewer than maxConcurrent run, else queues it (FIFO).
    // A 2xx reply calls the completion block; any other status calls the error block
    // with the status as code; a transport failure the error block with its code. A
    // request that cannot be set up (a URL that is not http or https, or that libcurl
    // refuses) fails on the next turn of the run loop, never inside this call.
    // Replies are decompressed (gzip, deflate) and may hold at most the settings'
    // "network.maxReplyBytes" once decoded; nothing is cached. Redirects are not
    // followed: the operator's services never send one, so a 3xx is an error like any
    // other status. Proxies of the environment (http_proxy, no_proxy...) are used,
    // except for loopback addresses and the host names mapped onto them.
    void enqueue(const std::shared_ptr<HttpOperation>& operation);

    void cancelOperationsContaining(std::string_view urlSubstring);  // matches url()
    void cancelOperations(const std::function<bool(const HttpOperation&)>& predicate);
    void cancelAll();
    // Queued and running operations, oldest first.
    std::vector<std::shared_ptr<HttpOperation>> operations() const;

    // Answers in place of the network, for fuzzing and tests of reply handling: when
    // set and it returns a response for a request, that response arrives on the next
    // run-loop turn without any connection. Process-wide; nullptr removes it.
    struct StubResponse {
        int status = 200;
        std::string body;
    };
    using Responder = std::function<std::optional<StubResponse>(const HttpOperation&)>;
    static void setResponder(Responder responder);

    // Whether any engine of the process has a request queued or running (main thread).
    static bool anyInFlight();

    // Starts libcurl's process-wide set-up (OpenSSL's with it, most of a millisecond) on
    // a worker, so that the launch's first request finds it done or nearly. Call it at
    // process start; without it the first request does the set-up itself.
    static void warmUp();

    int maxConcurrent() const { return maxConcurrent_; }
    void setMaxConcurrent(int n);  // a raised limit starts waiting operations at once

    // Where a host name really goes: tests and the simulator map the application's
    // host names onto loopback addresses ("bus.example.com:80" -> "127.0.0.2:PORT").
    // The settings' "network.hostMap" is read at first use; these calls override it
    // and clearing drops both.
    static void setHostMapping(const std::string& hostAndPort, const std::string& address);
    static void clearHostMappings();

private:
    struct Impl;
    static Responder& responder();
    std::unique_ptr<Impl> impl_;
    int maxConcurrent_ = 6;
};

// Percent-encoding of a text in UTF-8 as query and form values need it
// (unreserved characters kept, everything else %XX).
std::string urlEncode(std::string_view text);
// "k1=v1&k2=v2" of a dictionary, keys in the dictionary's order; values as texts
// ("%@" form: numbers in decimal).
std::string queryString(const Value& parameters);

}  // namespace kit::net

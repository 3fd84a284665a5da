#include "kit/net/HttpEngine.h"

#include <curl/curl.h>
#include <openssl/crypto.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/StrictJsonReader.h"
#include "kit/foundation/Text.h"
#include "kit/net/Reachability.h"

namespace kit::net {

namespace {

// libcurl's process-wide set-up (and OpenSSL's under it), once: by warmUp()'s worker or
// the first engine that sends a request, whichever comes first; a second caller waits
// for the first. The library is built thread-safe (CURL_VERSION_THREADSAFE), so its
// set-up may run beside the main thread's work.
bool curlSetUp() {
    static const bool ready = [] {
        // The end of the process frees OpenSSL's tables with everything else; its own
        // clean-up at exit would only add to the time a quit takes. Asked before libcurl
        // sets OpenSSL up, or it is too late; a failure here leaves that clean-up on.
        OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
        if (curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) return true;
        std::cerr << "HTTP is unavailable: libcurl could not be set up\n";
        return false;
    }();
    return ready;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// The methods whose parameters travel in the URL; the others send them as the body.
bool sendsParametersInURL(std::string_view method) { return method == "GET" || method == "HEAD" || method == "DELETE"; }

std::string makeBoundary() {
    static constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kAlphabet - 2);
    std::string boundary = "Boundary-";
    for (int i = 0; i < 24; ++i) boundary += kAlphabet[pick(random)];
    return boundary;
}

// ----- host mapping -----

struct HostMap {
    std::mutex mutex;
    bool settingsRead = false;
    std::map<std::string, std::string> addresses;  // "host:port" -> "address:port"
};

HostMap& hostMap() {
    static HostMap map;
    return map;
}

// "host:port" -> "host"; "[::1]:80" -> "::1".
std::string hostOf(std::string_view hostAndPort) {
    if (hostAndPort.starts_with('[')) return std::string(hostAndPort.substr(1, hostAndPort.find(']') - 1));
    return std::string(hostAndPort.substr(0, hostAndPort.rfind(':')));
}

bool isLoopback(std::string_view host) { return host.starts_with("127.") || host == "::1" || host == "localhost"; }

// Where requests go instead of the host in their URL.
struct Routing {
    std::vector<std::string> connectTo;  // CURLOPT_CONNECT_TO: "HOST:PORT:ADDRESS:PORT" (empty port: any)
    std::vector<std::string> loopbackHosts;  // host names mapped onto loopback
};

Routing routing() {
    auto& map = hostMap();
    std::lock_guard lock(map.mutex);
    if (!map.settingsRead) {
        map.settingsRead = true;
        Value settings = Settings::shared().value("network.hostMap");
        if (settings.isDictionary())
            for (const auto& [from, to] : settings.asDictionary())
                if (to.isString()) map.addresses.emplace(from, to.asString());  // set ones win
    }
    auto withPort = [](const std::string& s) { return s.find(':') == std::string::npos ? s + ":" : s; };
    Routing routing;
    for (const auto& [from, to] : map.addresses) {
        routing.connectTo.push_back(withPort(from) + ":" + withPort(to));
        if (isLoopback(hostOf(withPort(to)))) routing.loopbackHosts.push_back(hostOf(withPort(from)));
    }
    return routing;
}

// Proxies of the environment stay in use, but loopback never goes through one: the
// simulator and tests answer there, and a proxy could not reach them. Setting
// CURLOPT_NOPROXY replaces the environment's no_proxy, so its list is carried over.
std::string noProxyList(const std::vector<std::string>& loopbackHosts) {
    const char* environment = std::getenv("no_proxy");
    if (!environment || !*environment) environment = std::getenv("NO_PROXY");
    std::string fromEnvironment = environment ? text::trim(environment) : "";
    if (fromEnvironment == "*") return fromEnvironment;  // a lone "*" bypasses every proxy
    std::vector<std::string> hosts{"localhost", "127.0.0.0/8", "::1"};
    hosts.insert(hosts.end(), loopbackHosts.begin(), loopbackHosts.end());
    if (!fromEnvironment.empty()) hosts.push_back(fromEnvironment);
    return text::join(hosts, ",");
}

// ----- errors -----

HttpError transportError(CURLcode code) {
    switch (code) {
    case CURLE_COULDNT_CONNECT:
        return HttpError::withCode(HttpError::CannotConnectToHost);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return HttpError::withCode(HttpError::CannotFindHost);
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return HttpError::withCode(HttpError::NetworkConnectionLost);
    case CURLE_OPERATION_TIMEDOUT:
        return HttpError::withCode(HttpError::TimedOut);
    case CURLE_URL_MALFORMAT:
        return HttpError::withCode(HttpError::BadURL);
    case CURLE_UNSUPPORTED_PROTOCOL:
        return HttpError::withCode(HttpError::UnsupportedURL);
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
        return HttpError::withCode(HttpError::BadServerResponse);
    default:
        return HttpError::withCode(HttpError::Unknown);
    }
}

// The error of a reply's status; none for 2xx.
std::optional<HttpError> statusError(int status) {
    if (status >= 200 && status < 300) return std::nullopt;
    return HttpError::withCode(status);
}

// A few megabytes: far above any reply of the operator's services, far below what
// would hurt the phone.
constexpr int64_t kDefaultMaxReplyBytes = 4 * 1024 * 1024;

size_t maxReplyBytes() {
    int64_t bytes = Settings::shared().integer("network.maxReplyBytes", kDefaultMaxReplyBytes);
    return size_t(bytes > 0 ? bytes : kDefaultMaxReplyBytes);
}

// Room for the JSON reader's padding stays after a reply's bytes, so that it reads
// them where they are instead of copying them (see Value::parseJSON). Growing by
// doubling keeps appending linear.
void reserveWithPadding(std::string& response, size_t more) {
    const size_t needed = response.size() + more + StrictJsonReader::padding;
    if (response.capacity() < needed) response.reserve(std::max(needed, 2 * response.capacity()));
}


}  // namespace

// ----- text encoding -----

std::string urlEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        // The locale must not widen what counts as a letter.
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.' || c == '~';
        if (unreserved) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string queryString(const Value& parameters) {
    if (!parameters.isDictionary()) return {};
    std::vector<std::string> pairs;
    for (const auto& [key, value] : parameters.asDictionary())
        pairs.push_back(urlEncode(key) + "=" + urlEncode(value.description()));
    return text::join(pairs, "&");
}

// ----- HttpOperation -----

HttpOperation::HttpOperation(std::string url, const Value& parameters, std::string method)
    : url_(url), baseURL_(std::move(url)), method_(std::move(method)), parameters_(parameters),
      boundary_(makeBoundary()) {
    if (!sendsParametersInURL(method_)) return;
    std::string query = queryString(parameters_);
    if (!query.empty()) url_ += (url_.find('?') == std::string::npos ? "?" : "&") + query;
}

void HttpOperation::setHeader(const std::string& name, const std::string& value) {
    for (auto& header : headers_) {
        if (equalsIgnoringCase(header.first, name)) {
            header = {name, value};
            return;
        }
    }
    headers_.emplace_back(name, value);
}

void HttpOperation::addPart(MultipartPart part) { parts_.push_back(std::move(part)); }

std::string HttpOperation::contentType() const {
    if (sendsParametersInURL(method_)) return {};
    if (!parts_.empty()) return "multipart/form-data; boundary=" + boundary_;
    return "application/x-www-form-urlencoded; charset=utf-8";
}

std::string HttpOperation::body() const {
    if (sendsParametersInURL(method_)) return {};
    if (parts_.empty()) return queryString(parameters_);
    std::string body;
    auto open = [&](const std::string& disposition) {
        body += "--" + boundary_ + "\r\nContent-Disposition: form-data; " + disposition + "\r\n";
    };
    if (parameters_.isDictionary()) {
        for (const auto& [key, value] : parameters_.asDictionary()) {
            open("name=\"" + key.str() + "\"");
            body += "\r\n" + value.description() + "\r\n";
        }
    }
    for (const auto& part : parts_) {
        open("name=\"" + part.fieldName + "\"; filename=\"" + part.fileName + "\"");
        body += "Content-Type: " + part.mimeType + "\r\n\r\n" + part.data + "\r\n";
    }
    body += "--" + boundary_ + "--\r\n";
    return body;
}

std::string HttpOperation::responseHeader(std::string_view name) const {
    for (const auto& [key, value] : responseHeaders_)
        if (equalsIgnoringCase(key, name)) return value;
    return {};
}

void HttpOperation::cancel() {
    if (state_ == State::Finished || state_ == State::Cancelled) return;
    state_ = State::Cancelled;
    completion_ = nullptr;
    error_ = nullptr;
    if (auto hook = std::exchange(cancelHook_, nullptr)) hook();
}

// ----- HttpEngine -----

struct HttpEngine::Impl {
    struct Entry {
        std::shared_ptr<HttpOperation> operation;
        CURL* easy = nullptr;  // while running
        curl_slist* headers = nullptr;
        curl_slist* connectTo = nullptr;
        std::shared_ptr<Timer> timer;  // the request timeout, or a failure due on the next turn
        std::string response;
        size_t maxResponse = 0;  // decoded bytes the reply may hold
        bool tooLarge = false;   // the reply went past maxResponse
        std::vector<std::pair<std::string, std::string>> responseHeaders;
    };

    HttpEngine& engine;
    CURLM* multi = nullptr;  // none before the first transfer, or when libcurl could not be set up
    bool setUpTried = false;
    // curl's own deadlines (connect phases, retries) run on real time, as its I/O
    // does; only the request timeout is on the Clock, so a virtual clock that
    // stands still never stalls a transfer.
    int curlTimerFd = -1;
    std::set<int> sockets;                        // watched on the run loop for curl
    std::vector<std::shared_ptr<Entry>> entries;  // queued, running and failing, oldest first
    // Gone with the engine: a block that destroys the engine stops the work after it.
    std::shared_ptr<int> lifetime = std::make_shared<int>();

    explicit Impl(HttpEngine& owner) : engine(owner) {}

    // libcurl (and the TLS library under it) is set up at the first request that goes to
    // the network, not at launch: a launch that sends nothing, or only answers stubbed in
    // tests, never pays for it.
    bool setUpTransfers() {
        if (std::exchange(setUpTried, true)) return multi != nullptr;
        if (!curlSetUp()) return false;
        curlTimerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        multi = curl_multi_init();
        bool ready = curlTimerFd >= 0 && multi &&
                     curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &Impl::onSocket) == CURLM_OK &&
                     curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this) == CURLM_OK &&
                     curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &Impl::onTimerChange) == CURLM_OK &&
                     curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this) == CURLM_OK;
        if (!ready) {
            if (multi) curl_multi_cleanup(std::exchange(multi, nullptr));
            return false;
        }
        RunLoop::main().watchFd(curlTimerFd, RunLoop::Read, [this](int fd, int) {
            uint64_t expirations;
            [[maybe_unused]] auto n = ::read(fd, &expirations, sizeof expirations);
            act(CURL_SOCKET_TIMEOUT, 0);
        });
        return true;
    }

    ~Impl() {
        for (auto& entry : std::vector(entries)) {
            entry->operation->state_ = HttpOperation::State::Cancelled;
            entry->operation->cancelHook_ = nullptr;
            detach(*entry);
        }
        if (multi) {
            [[maybe_unused]] CURLMcode cleaned = curl_multi_cleanup(multi);
            assert(cleaned == CURLM_OK);
            RunLoop::main().unwatchFd(curlTimerFd);
        }
        for (int fd : sockets) RunLoop::main().unwatchFd(fd);
        if (curlTimerFd >= 0) ::close(curlTimerFd);
    }

    static int onSocket(CURL*, curl_socket_t fd, int what, void* self, void*) {
        auto* impl = static_cast<Impl*>(self);
        if (what == CURL_POLL_REMOVE) {
            RunLoop::main().unwatchFd(fd);
            impl->sockets.erase(fd);
            return 0;
        }
        int events = (what & CURL_POLL_IN ? RunLoop::Read : 0) | (what & CURL_POLL_OUT ? RunLoop::Write : 0);
        impl->sockets.insert(fd);
        RunLoop::main().watchFd(fd, events, [impl](int socket, int ready) {
            int flags = (ready & RunLoop::Read ? CURL_CSELECT_IN : 0) | (ready & RunLoop::Write ? CURL_CSELECT_OUT : 0);
            impl->act(socket, flags);
        });
        return 0;
    }

    // A failure here makes curl fail every transfer in progress, rather than leave
    // them without a timer.
    static int onTimerChange(CURLM*, long milliseconds, void* self) {
        // A zero it_value disarms a timerfd, so "now" is one nanosecond away.
        itimerspec spec{};
        if (milliseconds == 0) spec.it_value.tv_nsec = 1;
        else if (milliseconds > 0) spec.it_value = {milliseconds / 1000, (milliseconds % 1000) * 1000000};
        return timerfd_settime(static_cast<Impl*>(self)->curlTimerFd, 0, &spec, nullptr) == 0 ? 0 : -1;
    }

    static size_t onData(char* data, size_t size, size_t count, void* opaque) {
        auto& entry = *static_cast<Entry*>(opaque);
        size_t length = size * count;
        // curl hands over decoded data, so this bounds what a small compressed reply
        // may grow to. Answering less than given ends the transfer with a write error.
        if (length > entry.maxResponse - entry.response.size()) {
            entry.tooLarge = true;
            std::string().swap(entry.response);
            return 0;
        }
        reserveWithPadding(entry.response, length);
        entry.response.append(data, length);
        return length;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* entry) {
        auto& headers = static_cast<Entry*>(entry)->responseHeaders;
        std::string_view line(data, size * count);
        // Each status line starts a new reply (the final one after 100 Continue).
        if (line.starts_with("HTTP/")) headers.clear();
        auto colon = line.find(':');
        if (colon != std::string_view::npos)
            headers.emplace_back(text::trim(line.substr(0, colon), " \t"),
                                 text::trim(line.substr(colon + 1), " \t\r\n"));
        return size * count;
    }

    void act(curl_socket_t fd, int flags) {
        int running = 0;
        // Fails only when curl is out of memory or its state is broken; each request's
        // timeout still ends what it leaves hanging.
        [[maybe_unused]] CURLMcode acted = curl_multi_socket_action(multi, fd, flags, &running);
        assert(acted == CURLM_OK);
        collectFinished();
    }

    void collectFinished() {
        std::weak_ptr<int> alive = lifetime;
        int pending = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &pending)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* easy = message->easy_handle;
            CURLcode result = message->data.result;
            auto entry = std::find_if(entries.begin(), entries.end(), [easy](auto& e) { return e->easy == easy; });
            assert(entry != entries.end() && "a transfer ended that no entry runs");
            if (entry == entries.end()) continue;
            finish(*entry, outcome(**entry, result));
            if (alive.expired()) return;
        }
    }

    std::optional<HttpError> outcome(Entry& entry, CURLcode result) {
        if (entry.tooLarge) return HttpError::withCode(HttpError::DataLengthExceedsMaximum);
        if (result != CURLE_OK) return transportError(result);
        long status = 0;
        if (curl_easy_getinfo(entry.easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
            return HttpError::withCode(HttpError::BadServerResponse);
        entry.operation->statusCode_ = int(status);
        return statusError(int(status));
    }

    int runningCount() const {
        return int(std::count_if(entries.begin(), entries.end(), [](auto& e) { return e->easy != nullptr; }));
    }

    void enqueue(const std::shared_ptr<HttpOperation>& operation) {
        auto entry = std::make_shared<Entry>();
        entry->operation = operation;
        operation->state_ = HttpOperation::State::Queued;
        std::weak_ptr<Entry> weak = entry;
        operation->cancelHook_ = [this, weak] {
            if (auto cancelled = weak.lock()) {
                detach(*cancelled);
                startWaiting();
            }
        };
        entries.push_back(std::move(entry));
        startWaiting();
    }

    void startWaiting() {
        int slots = std::max(engine.maxConcurrent(), 1) - runningCount();
        for (size_t i = 0; i < entries.size() && slots > 0; ++i) {
            auto entry = entries[i];
            if (entry->operation->state_ != HttpOperation::State::Queued) continue;
            entry->operation->state_ = HttpOperation::State::Running;
            if (Reachability::deviceStatus() == NetworkStatus::NotReachable) {
                failAfter(entry, HttpError::withCode(HttpError::NotConnectedToInternet), 0);
            } else if (auto stubbed = responder() ? responder()(*entry->operation) : std::nullopt) {
                answerSoon(entry, std::move(*stubbed));
            } else if (auto failure = start(*entry)) {
                endTransfer(*entry);
                failAfter(entry, *failure, 0);
            } else {
                failAfter(entry, HttpError::withCode(HttpError::TimedOut), entry->operation->timeout());
                --slots;
            }
        }
    }

    // Fails the entry after a delay on the Clock unless it ends before.
    void failAfter(const std::shared_ptr<Entry>& entry, const HttpError& error, TimeInterval delay) {
        std::weak_ptr<Entry> weak = entry;
        entry->timer = Timer::scheduledTimer(delay, [this, weak, error](Timer&) {
            if (auto failed = weak.lock()) finish(failed, error);
        });
    }

    // A stubbed answer arrives on the next turn of the run loop, as a real one would.
    void answerSoon(const std::shared_ptr<Entry>& entry, StubResponse response) {
        std::weak_ptr<Entry> weak = entry;
        entry->timer = Timer::scheduledTimer(0, [this, weak, response = std::move(response)](Timer&) {
            auto answered = weak.lock();
            if (!answered) return;
            answered->operation->statusCode_ = response.status;
            if (response.body.size() > maxReplyBytes()) {
                finish(answered, HttpError::withCode(HttpError::DataLengthExceedsMaximum));
                return;
            }
            reserveWithPadding(answered->response, response.body.size());
            answered->response.append(response.body);
            finish(answered, statusError(response.status));
        });
    }

    // Sets the transfer up and hands it to curl; the error when curl refuses any part
    // of it (then the caller ends the transfer).
    std::optional<HttpError> start(Entry& entry) {
        const HttpOperation& operation = *entry.operation;
        if (!setUpTransfers() || !(entry.easy = curl_easy_init())) return HttpError::withCode(HttpError::Unknown);
        CURL* easy = entry.easy;
        // The URL first: when curl refuses it (too long for it), that is the error to tell.
        if (curl_easy_setopt(easy, CURLOPT_URL, operation.url().c_str()) != CURLE_OK)
            return HttpError::withCode(HttpError::BadURL);
        entry.maxResponse = maxReplyBytes();
        Routing routes = routing();

        CURLcode result = CURLE_OK;
        auto set = [&](CURLoption option, auto value) {
            if (result == CURLE_OK) result = curl_easy_setopt(easy, option, value);
        };
        bool listsBuilt = true;
        auto append = [&](curl_slist*& list, const std::string& line) {
            curl_slist* longer = curl_slist_append(list, line.c_str());
            if (longer) list = longer;
            listsBuilt = listsBuilt && longer;
        };
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_ACCEPT_ENCODING, "");  // every encoding curl can decode
        set(CURLOPT_NOPROXY, noProxyList(routes.loopbackHosts).c_str());
        set(CURLOPT_WRITEFUNCTION, &Impl::onData);
        set(CURLOPT_WRITEDATA, &entry);
        set(CURLOPT_HEADERFUNCTION, &Impl::onHeader);
        set(CURLOPT_HEADERDATA, &entry);

        const std::string& method = operation.method();
        bool hasContentType = false;
        for (const auto& [name, value] : operation.headers()) {
            append(entry.headers, name + ": " + value);
            hasContentType = hasContentType || equalsIgnoringCase(name, "Content-Type");
        }
        if (sendsParametersInURL(method)) {
            if (method == "HEAD") set(CURLOPT_NOBODY, 1L);
            else if (method != "GET") set(CURLOPT_CUSTOMREQUEST, method.c_str());
        } else {
            std::string body = operation.body();
            set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
            set(CURLOPT_COPYPOSTFIELDS, body.c_str());
            if (method != "POST") set(CURLOPT_CUSTOMREQUEST, method.c_str());
            if (!hasContentType) append(entry.headers, "Content-Type: " + operation.contentType());
            // Bodies go at once instead of waiting for "100 Continue".
            append(entry.headers, "Expect:");
        }
        set(CURLOPT_HTTPHEADER, entry.headers);
        for (const auto& mapping : routes.connectTo) append(entry.connectTo, mapping);
        set(CURLOPT_CONNECT_TO, entry.connectTo);

        if (!listsBuilt) return HttpError::withCode(HttpError::Unknown);  // out of memory
        if (result != CURLE_OK) return transportError(result);
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) return HttpError::withCode(HttpError::Unknown);
        return std::nullopt;
    }

    // Stops the entry's transfer, if any, and frees what it held.
    void endTransfer(Entry& entry) {
        if (entry.easy) {
            // A handle that never made it into the multi handle is fine to remove too.
            [[maybe_unused]] CURLMcode removed = curl_multi_remove_handle(multi, entry.easy);
            assert(removed == CURLM_OK);
            curl_easy_cleanup(std::exchange(entry.easy, nullptr));
        }
        curl_slist_free_all(std::exchange(entry.headers, nullptr));
        curl_slist_free_all(std::exchange(entry.connectTo, nullptr));
    }

    // Takes the entry out of the engine: no transfer, no timer, no cancel hook.
    void detach(Entry& entry) {
        auto found = std::find_if(entries.begin(), entries.end(), [&](auto& e) { return e.get() == &entry; });
        assert(found != entries.end() && "an entry is detached twice");
        if (found != entries.end()) entries.erase(found);
        if (entry.timer) entry.timer->invalidate();
        endTransfer(entry);
    }

    // Ends the operation and calls one of its blocks; the engine may be gone after it.
    void finish(std::shared_ptr<Entry> entry, const std::optional<HttpError>& error) {
        auto operation = entry->operation;
        detach(*entry);
        operation->cancelHook_ = nullptr;
        operation->state_ = HttpOperation::State::Finished;
        operation->responseData_ = std::move(entry->response);
        operation->responseHeaders_ = std::move(entry->responseHeaders);
        auto completion = std::exchange(operation->completion_, nullptr);
        auto errorBlock = std::exchange(operation->error_, nullptr);
        startWaiting();
        if (error && errorBlock) errorBlock(*operation, *error);
        else if (!error && completion) completion(*operation);
    }
};

namespace {

// Every live engine, so a front end can wait until the network is quiet.
std::vector<const HttpEngine*>& liveEngines() {
    static std::vector<const HttpEngine*> engines;
    return engines;
}

}  // namespace

HttpEngine::HttpEngine() {
    impl_ = std::make_unique<Impl>(*this);
    liveEngines().push_back(this);
}

HttpEngine::~HttpEngine() { std::erase(liveEngines(), this); }

HttpEngine::Responder& HttpEngine::responder() {
    static Responder stub;
    return stub;
}

void HttpEngine::setResponder(Responder responder) { HttpEngine::responder() = std::move(responder); }

void HttpEngine::warmUp() {
    dispatch::async(dispatch::Priority::High, [] { curlSetUp(); });
}

bool HttpEngine::anyInFlight() {
    for (const HttpEngine* engine : liveEngines())
        if (!engine->operations().empty()) return true;
    return false;
}

void HttpEngine::enqueue(const std::shared_ptr<HttpOperation>& operation) {
    if (operation && operation->state() == HttpOperation::State::Ready) impl_->enqueue(operation);
}

void HttpEngine::setMaxConcurrent(int n) {
    maxConcurrent_ = n;
    impl_->startWaiting();
}

void HttpEngine::cancelOperationsContaining(std::string_view urlSubstring) {
    cancelOperations([urlSubstring](const HttpOperation& operation) { return text::contains(operation.url(), urlSubstring); });
}

void HttpEngine::cancelOperations(const std::function<bool(const HttpOperation&)>& predicate) {
    auto matching = operations();
    std::erase_if(matching, [&](auto& operation) { return !predicate(*operation); });
    // Newest first, so a slot that a cancelled transfer frees never goes to a waiting
    // operation that is about to be cancelled as well.
    for (auto it = matching.rbegin(); it != matching.rend(); ++it) (*it)->cancel();
}

void HttpEngine::cancelAll() {
    cancelOperations([](const HttpOperation&) { return true; });
}

std::vector<std::shared_ptr<HttpOperation>> HttpEngine::operations() const {
    std::vector<std::shared_ptr<HttpOperation>> operations;
    for (const auto& entry : impl_->entries) operations.push_back(entry->operation);
    return operations;
}

void HttpEngine::setHostMapping(const std::string& hostAndPort, const std::string& address) {
    auto& map = hostMap();
    std::lock_guard lock(map.mutex);
    map.addresses[hostAndPort] = address;
}

void HttpEngine::clearHostMappings() {
    auto& map = hostMap();
    std::lock_guard lock(map.mutex);
    map.settingsRead = true;
    map.addresses.clear();
}

}  // namespace kit::net

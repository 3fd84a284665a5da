#include "kit/net/HttpEngine.h"

#include <curl/curl.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>

#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/Text.h"
#include "kit/net/Reachability.h"

namespace kit::net {

namespace {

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

// CURLOPT_CONNECT_TO entries ("HOST:PORT:ADDRESS:PORT"; an empty port matches any).
std::vector<std::string> connectToEntries() {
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
    std::vector<std::string> entries;
    for (const auto& [from, to] : map.addresses) entries.push_back(withPort(from) + ":" + withPort(to));
    return entries;
}

// ----- errors -----

HttpError transportError(CURLcode code, const char* detail) {
    switch (code) {
    case CURLE_COULDNT_CONNECT:
        return {HttpError::CannotConnectToHost, "Could not connect to the server."};
    case CURLE_COULDNT_RESOLVE_HOST:
        return {HttpError::CannotFindHost, "A server with the specified hostname could not be found."};
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return {HttpError::NetworkConnectionLost, "The network connection was lost."};
    case CURLE_OPERATION_TIMEDOUT:
        return {HttpError::TimedOut, "The request timed out."};
    case CURLE_URL_MALFORMAT:
        return {HttpError::BadURL, "bad URL"};
    default:
        return {HttpError::Unknown, *detail ? detail : curl_easy_strerror(code)};
    }
}

const HttpError kTimedOut{HttpError::TimedOut, "The request timed out."};
const HttpError kOffline{HttpError::NotConnectedToInternet, "The Internet connection appears to be offline."};

void initializeCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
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
            open("name=\"" + key + "\"");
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
        std::shared_ptr<Timer> timer;  // the request timeout, or the offline failure
        std::string response;
        std::vector<std::pair<std::string, std::string>> responseHeaders;
        char curlError[CURL_ERROR_SIZE] = {};
    };

    HttpEngine& engine;
    CURLM* multi = curl_multi_init();
    // curl's own deadlines (connect phases, retries) run on real time, as its I/O
    // does; only the request timeout is on the Clock, so a virtual clock that
    // stands still never stalls a transfer.
    int curlTimerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    std::set<int> sockets;                       // watched on the run loop for curl
    std::vector<std::shared_ptr<Entry>> entries;  // queued, running and failing, oldest first
    // Gone with the engine: a block that destroys the engine stops the work after it.
    std::shared_ptr<int> lifetime = std::make_shared<int>();

    explicit Impl(HttpEngine& owner) : engine(owner) {
        curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &Impl::onSocket);
        curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &Impl::onTimerChange);
        curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
        RunLoop::main().watchFd(curlTimerFd, RunLoop::Read, [this](int fd, int) {
            uint64_t expirations;
            [[maybe_unused]] auto n = ::read(fd, &expirations, sizeof expirations);
            act(CURL_SOCKET_TIMEOUT, 0);
        });
    }

    ~Impl() {
        for (auto& entry : std::vector(entries)) {
            entry->operation->state_ = HttpOperation::State::Cancelled;
            entry->operation->cancelHook_ = nullptr;
            detach(*entry);
        }
        curl_multi_cleanup(multi);
        for (int fd : sockets) RunLoop::main().unwatchFd(fd);
        RunLoop::main().unwatchFd(curlTimerFd);
        ::close(curlTimerFd);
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

    static int onTimerChange(CURLM*, long milliseconds, void* self) {
        // A zero it_value disarms a timerfd, so "now" is one nanosecond away.
        itimerspec spec{};
        if (milliseconds == 0) spec.it_value.tv_nsec = 1;
        else if (milliseconds > 0) spec.it_value = {milliseconds / 1000, (milliseconds % 1000) * 1000000};
        timerfd_settime(static_cast<Impl*>(self)->curlTimerFd, 0, &spec, nullptr);
        return 0;
    }

    static size_t onData(char* data, size_t size, size_t count, void* entry) {
        static_cast<Entry*>(entry)->response.append(data, size * count);
        return size * count;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* entry) {
        auto& headers = static_cast<Entry*>(entry)->responseHeaders;
        std::string_view line(data, size * count);
        // Each status line starts a new reply (a redirect's target, or after 100 Continue).
        if (line.starts_with("HTTP/")) headers.clear();
        auto colon = line.find(':');
        if (colon != std::string_view::npos)
            headers.emplace_back(text::trim(line.substr(0, colon), " \t"),
                                 text::trim(line.substr(colon + 1), " \t\r\n"));
        return size * count;
    }

    void act(curl_socket_t fd, int flags) {
        int running = 0;
        curl_multi_socket_action(multi, fd, flags, &running);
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
            if (entry == entries.end()) continue;
            finish(*entry, outcome(**entry, result));
            if (alive.expired()) return;
        }
    }

    std::optional<HttpError> outcome(Entry& entry, CURLcode result) {
        if (result != CURLE_OK) return transportError(result, entry.curlError);
        long status = 0;
        curl_easy_getinfo(entry.easy, CURLINFO_RESPONSE_CODE, &status);
        entry.operation->statusCode_ = int(status);
        if (status >= 200 && status < 300) return std::nullopt;
        return HttpError{int(status), text::format("Expected status code in (200-299), got %ld", status)};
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
                failAfter(entry, kOffline, 0);
            } else if (auto stubbed = responder() ? responder()(*entry->operation) : std::nullopt) {
                answerSoon(entry, std::move(*stubbed));
            } else {
                start(*entry);
                failAfter(entry, kTimedOut, entry->operation->timeout());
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
            answered->response = response.body;
            answered->operation->statusCode_ = response.status;
            std::optional<HttpError> error;
            if (response.status < 200 || response.status >= 300)
                error = HttpError{response.status,
                                  text::format("Expected status code in (200-299), got %d", response.status)};
            finish(answered, error);
        });
    }

    void start(Entry& entry) {
        const HttpOperation& operation = *entry.operation;
        CURL* easy = entry.easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, operation.url().c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");  // every encoding curl can decode
        // The application talks to its own hosts (mapped onto loopback in tests and
        // the simulator); a proxy from the environment must not take that traffic.
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, entry.curlError);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::onData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &entry);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &entry);

        const std::string& method = operation.method();
        bool hasContentType = false;
        for (const auto& [name, value] : operation.headers()) {
            entry.headers = curl_slist_append(entry.headers, (name + ": " + value).c_str());
            hasContentType = hasContentType || equalsIgnoringCase(name, "Content-Type");
        }
        if (sendsParametersInURL(method)) {
            if (method == "HEAD") curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
            else if (method != "GET") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        } else {
            std::string body = operation.body();
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
            curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
            if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
            if (!hasContentType)
                entry.headers = curl_slist_append(entry.headers, ("Content-Type: " + operation.contentType()).c_str());
            // Bodies go at once instead of waiting for "100 Continue".
            entry.headers = curl_slist_append(entry.headers, "Expect:");
        }
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, entry.headers);

        for (const auto& mapping : connectToEntries()) entry.connectTo = curl_slist_append(entry.connectTo, mapping.c_str());
        curl_easy_setopt(easy, CURLOPT_CONNECT_TO, entry.connectTo);
        curl_multi_add_handle(multi, easy);
    }

    // Takes the entry out of the engine: no transfer, no timer, no cancel hook.
    void detach(Entry& entry) {
        entries.erase(std::find_if(entries.begin(), entries.end(), [&](auto& e) { return e.get() == &entry; }));
        if (entry.timer) entry.timer->invalidate();
        if (entry.easy) {
            curl_multi_remove_handle(multi, entry.easy);
            curl_easy_cleanup(std::exchange(entry.easy, nullptr));
        }
        curl_slist_free_all(std::exchange(entry.headers, nullptr));
        curl_slist_free_all(std::exchange(entry.connectTo, nullptr));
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
    initializeCurlOnce();
    impl_ = std::make_unique<Impl>(*this);
    liveEngines().push_back(this);
}

HttpEngine::~HttpEngine() { std::erase(liveEngines(), this); }

HttpEngine::Responder& HttpEngine::responder() {
    static Responder stub;
    return stub;
}

void HttpEngine::setResponder(Responder responder) { HttpEngine::responder() = std::move(responder); }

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

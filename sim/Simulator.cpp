#include "sim/Simulator.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>

#include "kit/foundation/Crypto.h"
#include "kit/foundation/Settings.h"
#include "sim/CarServiceOperations.h"
#include "sim/CityOperations.h"
#include "sim/CommunityOperations.h"
#include "sim/FaultTable.h"
#include "sim/FeedbackOperations.h"
#include "sim/LineOperations.h"
#include "sim/NoticeOperations.h"
#include "sim/ReportOperations.h"
#include "sim/RequestThreads.h"
#include "sim/Routes.h"
#include "sim/StationOperations.h"
#include "sim/StoreOperations.h"
#include "sim/TileOperations.h"
#include "sim/TransitOperations.h"

namespace sim {

namespace {

using kit::Value;

constexpr const char* kMainIp = "127.0.0.1";
constexpr int kFallbackPort = 18620;
constexpr std::string_view kControlPrefix = "/_sim/";

std::string ipOf(std::string_view address) { return std::string(address.substr(0, address.find(':'))); }

int portOf(std::string_view address) {
    size_t colon = address.find(':');
    return colon == std::string_view::npos ? 0 : std::atoi(std::string(address.substr(colon + 1)).c_str());
}

std::string percentDecode(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(uint8_t(s[i + 1])) &&
                   std::isxdigit(uint8_t(s[i + 2]))) {
            out += char(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// cpp-httplib keeps parameters sorted by name; the log keeps them as sent.
void appendQuery(std::string_view text, std::vector<std::pair<std::string, std::string>>& params) {
    while (!text.empty()) {
        size_t amp = text.find('&');
        std::string_view pair = text.substr(0, amp);
        if (!pair.empty()) {
            size_t eq = pair.find('=');
            params.emplace_back(percentDecode(pair.substr(0, eq)),
                                eq == std::string_view::npos ? "" : percentDecode(pair.substr(eq + 1)));
        }
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
    }
}

// cpp-httplib gives a handler no way to abort its connection, so the socket is
// found by its two ends and shut down: the client sees the connection close
// without an answer, and what the library writes afterwards goes nowhere.
void dropConnection(const httplib::Request& req) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        int fd = std::atoi(entry.path().filename().c_str());
        sockaddr_in local{}, peer{};
        socklen_t localLength = sizeof local, peerLength = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 || local.sin_family != AF_INET ||
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
            continue;
        char ip[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &local.sin_addr, ip, sizeof ip);
        if (ntohs(local.sin_port) == req.local_port && ntohs(peer.sin_port) == req.remote_port && req.local_addr == ip) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
    }
}

// What tells this build of the simulator from any other: the digest of its own
// executable, read once. Whoever starts the application compares it with the digest of
// the executable it built before using a simulator that already listens.
const std::string& buildId() {
    static const std::string id = [] {
        std::ifstream in("/proc/self/exe", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return in.bad() || bytes.empty() ? std::string("unknown") : kit::md5Hex(bytes);
    }();
    return id;
}

// Host name and port -> the address the application connects to instead.
kit::Value hostMap() { return kit::Settings::shared().value("network.hostMap"); }

// Every loopback address the host map sends a host to, the main one first.
std::vector<std::string> loopbackIps() {
    std::vector<std::string> ips{kMainIp};
    Value map = hostMap();
    for (const auto& [host, target] : map.asDictionary()) {
        std::string ip = ipOf(target.asString());
        if (ip.starts_with("127.") && std::find(ips.begin(), ips.end(), ip) == ips.end()) ips.push_back(ip);
    }
    std::sort(ips.begin() + 1, ips.end());
    return ips;
}

// A control request's body; an empty one counts as {}.
std::optional<Value> jsonObject(const Call& call) {
    if (call.body.empty()) return Value::dictionary();
    auto parsed = Value::parseJSON(call.body);
    if (!parsed || !parsed->isDictionary()) return std::nullopt;
    return parsed;
}

Reply done(Value result = Value::dictionary({{"ok", true}})) { return json(result); }
Reply badRequest(std::string error) { return json(Value::dictionary({{"error", std::move(error)}}), 400); }

}  // namespace

struct Simulator::Impl {
    struct Listener {
        std::string ip;
        int port = 0;
        std::unique_ptr<httplib::Server> server;
        std::thread thread;
        bool closing = false;  // guarded by Impl::mutex; releases the connections held open
        bool refusing = false;
        std::string address() const { return ip + ":" + std::to_string(port); }
    };

    explicit Impl(City city) : world(std::move(city)) {
        installCityOperations(routes);
        installLineOperations(routes);
        installStationOperations(routes);
        installNoticeOperations(routes, community);
        installCommunityOperations(routes, control, community);
        installStoreOperations(routes);
        installFeedbackOperations(routes, control, feedback);
        installTileOperations(routes, world.city());
        installTransitOperations(routes);
        installControl();
        installReportOperations(routes, control, reports);
        installCarServiceOperations(routes, control, carService);
    }

    World world;
    std::shared_ptr<ReportPlatform> reports = std::make_shared<ReportPlatform>();
    std::shared_ptr<FeedbackDesk> feedback = std::make_shared<FeedbackDesk>();
    std::shared_ptr<Community> community = std::make_shared<Community>(world.city());
    std::shared_ptr<CarService> carService = std::make_shared<CarService>();
    Routes routes;
    Routes control;
    FaultTable faults;
    std::vector<std::unique_ptr<Listener>> listeners;  // the same set from start to stop
    std::mutex listenersMutex;  // the set, and each listener's server: start, stop, refusal

    mutable std::mutex mutex;
    std::condition_variable released;
    uint64_t clearings = 0;  // how often the faults were cleared: ends the requests held open
    // Requests kept by hold faults take tickets in turn; those below releasedTickets go on.
    uint64_t heldTickets = 0;
    uint64_t releasedTickets = 0;
    std::vector<Call> log;
    Logger logger;
    // Where the listeners listen, for the identity path: a copy, since a refusal holds
    // listenersMutex while it waits for a listener's requests.
    std::vector<std::string> boundAddresses;

    // Binds to the listener's port, or with port 0 to a free one that becomes its port.
    bool bind(Listener& l) {
        l.server = std::make_unique<httplib::Server>();
        // One request per connection: an idle kept-alive connection would hold a
        // server thread, and stop() with it, for the keep-alive timeout.
        l.server->set_keep_alive_max_count(1);
        l.server->new_task_queue = [] { return new RequestThreads; };
        auto handler = [this, &l](const httplib::Request& req, httplib::Response& res) { handle(l, req, res); };
        l.server->Get(".*", handler);
        l.server->Post(".*", handler);
        if (l.port > 0) return l.server->bind_to_port(l.ip, l.port);
        l.port = l.server->bind_to_any_port(l.ip);
        return l.port > 0;
    }

    void run(Listener& l) {
        {
            std::lock_guard lock(mutex);
            l.closing = false;
        }
        httplib::Server* server = l.server.get();
        l.thread = std::thread([server] { server->listen_after_bind(); });
        // stop() is a no-op until the accept loop runs, so wait for it.
        while (!server->is_running()) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }

    void close(Listener& l) {
        {
            std::lock_guard lock(mutex);
            l.closing = true;
        }
        released.notify_all();
        if (l.server) l.server->stop();
        if (l.thread.joinable()) l.thread.join();
        l.server.reset();
    }

    // Waits for the given seconds. True when the listener is still open afterwards.
    bool holdOpen(Listener& l, double seconds) {
        std::unique_lock lock(mutex);
        return !released.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return l.closing; });
    }

    // Waits until the faults are cleared after the given count of clearings, or the
    // listener closes.
    void holdUntilCleared(Listener& l, uint64_t clearingsSeen) {
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return l.closing || clearings != clearingsSeen; });
    }

    // Waits until the request's turn among the held ones is let go, or the faults are
    // cleared; false when the listener closes first.
    bool holdUntilReleased(Listener& l, uint64_t clearingsSeen, uint64_t ticket) {
        std::unique_lock lock(mutex);
        released.wait(lock,
                      [&] { return l.closing || clearings != clearingsSeen || releasedTickets > ticket; });
        return !l.closing;
    }

    void releaseHeld(size_t count) {
        {
            std::lock_guard lock(mutex);
            releasedTickets += count;
        }
        released.notify_all();
    }

    uint64_t clearingCount() const {
        std::lock_guard lock(mutex);
        return clearings;
    }

    void clearFaults() {
        faults.clear();
        {
            std::lock_guard lock(mutex);
            ++clearings;
            releasedTickets = std::max(releasedTickets, heldTickets);
        }
        released.notify_all();
    }

    Listener* listenerFor(std::string_view hostKey) {
        std::string address = addressFor(hostKey);
        for (auto& l : listeners)
            if (l->ip == ipOf(address)) return l.get();
        return nullptr;
    }

    std::string addressFor(std::string_view hostKey) const {
        const auto& settings = kit::Settings::shared();
        std::string host = settings.string("hosts." + std::string(hostKey), std::string(hostKey));
        std::string target = hostMap()[host + ":80"].asString();
        if (target.empty()) return {};
        for (const auto& l : listeners)
            if (l->ip == ipOf(target)) return l->address();
        return {};
    }

    // With listenersMutex held. Closing waits for the listener's request threads,
    // so a listener is never closed from one of its own.
    bool setRefusing(Listener& l, bool refusing) {
        if (refusing == l.refusing) return true;
        l.refusing = refusing;
        if (refusing) {
            close(l);
            return true;
        }
        if (!bind(l)) return false;
        run(l);
        return true;
    }

    bool setRefusing(std::string_view hostKey, bool refusing) {
        std::lock_guard lock(listenersMutex);
        Listener* l = listenerFor(hostKey);
        return l && setRefusing(*l, refusing);
    }

    void reset() {
        clearFaults();
        {
            std::lock_guard lock(mutex);
            log.clear();
        }
        {
            std::lock_guard lock(listenersMutex);
            for (auto& l : listeners) setRefusing(*l, false);
        }
        world.reset();
        reports->reset();
        feedback->reset();
        community->reset();
        carService->reset();
    }

    static Call callOf(const Listener& l, const httplib::Request& req) {
        Call call;
        call.method = req.method;
        call.path = req.path;
        call.host = req.get_header_value("Host");
        call.address = l.address();
        if (size_t q = req.target.find('?'); q != std::string::npos) appendQuery(req.target.substr(q + 1), call.params);
        if (req.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded"))
            appendQuery(req.body, call.params);
        for (const auto& [name, part] : req.files) {
            if (part.filename.empty()) call.params.emplace_back(name, part.content);
            else call.uploads.push_back({name, part.filename, part.content_type, part.content});
        }
        call.body = req.body;
        return call;
    }

    void handle(Listener& l, const httplib::Request& req, httplib::Response& res) {
        Call call = callOf(l, req);
        if (call.path.starts_with(kControlPrefix)) {
            const Handler* h = control.find(call);
            respond(res, h ? (*h)(call, world) : text(404, "no such control path"));
            return;
        }
        call.time = world.now();
        // Counted before the fault is taken, so that a clearing right after the taking
        // still ends the hold.
        const uint64_t clearingsSeen = clearingCount();
        std::vector<std::string> faultKeys{call.operation(), call.path};
        if (std::string prefix = routes.prefixOf(call.path); !prefix.empty()) faultKeys.push_back(prefix);
        faultKeys.emplace_back(FaultTable::kEveryRequest);
        auto fault = faults.take(faultKeys);
        // Logged once its fault is taken: whoever sees the request in the log and then
        // clears the faults has the request held, and released, as it sees it. A held
        // request takes its turn as it is logged, so held requests are let go in the
        // order the log shows them.
        uint64_t heldTicket = 0;
        {
            std::lock_guard lock(mutex);
            log.push_back(call);
            if (fault && fault->kind == Fault::Kind::Hold) heldTicket = heldTickets++;
        }
        using Kind = Fault::Kind;
        bool open = !fault || fault->delay <= 0 || holdOpen(l, fault->delay);
        if (open && fault && fault->kind == Kind::Timeout) {
            holdUntilCleared(l, clearingsSeen);
            open = false;
        }
        if (open && fault && fault->kind == Kind::Hold) open = holdUntilReleased(l, clearingsSeen, heldTicket);
        if (!open || (fault && fault->kind == Kind::Drop)) {
            dropConnection(req);
            report(call, 0);
            return;
        }
        const Handler* h = routes.find(call);
        Reply reply = h ? (*h)(call, world) : text(404, "no such operation: " + call.operation());
        if (fault) reply = fault->apply(std::move(reply));
        respond(res, reply);
        report(call, reply.status);
    }

    static void respond(httplib::Response& res, const Reply& reply) {
        res.status = reply.status;
        for (const auto& [name, value] : reply.headers) res.set_header(name.c_str(), value);
        res.set_content(reply.body, reply.contentType.c_str());
    }

    void report(const Call& call, int status) {
        Logger copy;
        {
            std::lock_guard lock(mutex);
            copy = logger;
        }
        if (copy) copy(call, status);
    }

    void installControl() {
        control.add("/_sim/fault", [this](const Call& call, World&) {
            auto body = jsonObject(call);
            if (!body) return badRequest("body is not a JSON object");
            std::string key = (*body)["key"].asString();
            if (key.empty()) return badRequest("key missing");
            std::string error;
            auto fault = Fault::fromValue(*body, &error);
            if (!fault) return badRequest(error);
            faults.set(key, *fault);
            return done();
        });
        // Who answers here: the service's name, its build and where it listens.
        control.add("/_sim/identity", [this](const Call&, World&) {
            Value addresses = Value::array();
            {
                std::lock_guard lock(mutex);
                for (const auto& address : boundAddresses) addresses.append(address);
            }
            return json(Value::dictionary({{"service", "bus-sim"}, {"build", buildId()}, {"addresses", addresses}}));
        });
        control.add("/_sim/reset", [this](const Call&, World&) {
            // Only refused listeners change, and this request did not come through one.
            reset();
            return done();
        });
        control.add("/_sim/requests", [this](const Call&, World&) {
            Value calls = Value::array();
            std::lock_guard lock(mutex);
            for (const auto& c : log) calls.append(c.toValue());
            return json(calls);
        });
        control.add("/_sim/time", [](const Call& call, World& w) {
            auto body = jsonObject(call);
            if (!body) return badRequest("body is not a JSON object");
            if ((*body)["now"].isNumber()) w.setNow((*body)["now"].asDouble());
            else w.unpin();
            return done(Value::dictionary({{"now", w.now()}}));
        });
        control.add("/_sim/version", [](const Call& call, World& w) {
            auto body = jsonObject(call);
            std::string dataset = body ? (*body)["dataset"].asString() : "";
            int64_t tm = w.bumpVersion(dataset);
            if (!tm) return badRequest("unknown data set \"" + dataset + "\"");
            return done(Value::dictionary({{"dataset", dataset}, {"tm", tm}}));
        });
        control.add("/_sim/linedata", [](const Call& call, World& w) {
            auto body = jsonObject(call);
            if (!body) return badRequest("body is not a JSON object");
            std::string name = (*body)["line"].asString();
            std::string code = body->find("citycode") ? (*body)["citycode"].asString() : w.city().cities().front().code;
            const Line* line = w.city().line(code, name);
            if (!line) return badRequest("no line \"" + name + "\" in city \"" + code + "\"");
            return done(Value::dictionary({{"line", name}, {"citycode", code}, {"tm", w.changeLine(*line)}}));
        });
        control.add("/_sim/store", [](const Call& call, World& w) {
            auto body = jsonObject(call);
            if (!body) return badRequest("body is not a JSON object");
            w.setStoreVersion((*body)["version"].asString());
            return done();
        });
        control.add("/_sim/feedback", [](const Call& call, World& w) {
            auto body = jsonObject(call);
            if (!body) return badRequest("body is not a JSON object");
            w.setFeedbackReplies(int((*body)["newReplies"].asInt64()));
            return done();
        });
        control.add("/_sim/refuse", [this](const Call& call, World&) {
            auto body = jsonObject(call);
            if (!body) return badRequest("body is not a JSON object");
            std::string host = (*body)["host"].asString();
            std::lock_guard lock(listenersMutex);
            Listener* l = listenerFor(host);
            if (!l) return badRequest("unknown host \"" + host + "\"");
            if (l->address() == call.address) return badRequest("ask on another address to refuse this one");
            bool refuse = !body->find("refuse") || (*body)["refuse"].asBool();
            if (!setRefusing(*l, refuse)) return badRequest("cannot listen on " + l->address() + " again");
            return done();
        });
    }
};

Simulator::Simulator(uint64_t seed) : impl_(std::make_unique<Impl>(City(seed))) {}

Simulator::Simulator(City city) : impl_(std::make_unique<Impl>(std::move(city))) {}

Simulator::~Simulator() { stop(); }

int Simulator::defaultPort() {
    Value map = hostMap();
    for (const auto& [host, target] : map.asDictionary())
        if (int port = portOf(target.asString())) return port;
    return kFallbackPort;
}

bool Simulator::start(int port) {
    if (isRunning()) return false;
    // A client that goes away before its answer is written would otherwise end the
    // process with SIGPIPE; the dropped connections do this on purpose.
    std::signal(SIGPIPE, SIG_IGN);
    std::lock_guard lock(impl_->listenersMutex);
    int shared = port;
    for (const auto& ip : loopbackIps()) {
        auto l = std::make_unique<Impl::Listener>();
        l->ip = ip;
        l->port = shared;
        bool bound = shared > 0 && impl_->bind(*l);
        if (!bound && port == 0) {
            l->port = 0;  // the shared port is taken on this address: any free one
            bound = impl_->bind(*l);
        }
        if (!bound) {
            impl_->listeners.clear();
            return false;
        }
        shared = l->port;
        impl_->listeners.push_back(std::move(l));
    }
    {
        std::lock_guard addressesLock(impl_->mutex);
        impl_->boundAddresses.clear();
        for (const auto& l : impl_->listeners) impl_->boundAddresses.push_back(l->address());
    }
    for (auto& l : impl_->listeners) impl_->run(*l);
    return true;
}

void Simulator::stop() {
    std::vector<std::unique_ptr<Impl::Listener>> closing;
    {
        // Let go of the lock before waiting for the request threads: a control
        // request among them may be waiting for it.
        std::lock_guard lock(impl_->listenersMutex);
        closing.swap(impl_->listeners);
    }
    for (auto& l : closing) impl_->close(*l);
}

bool Simulator::isRunning() const { return !impl_->listeners.empty(); }

int Simulator::port() const { return impl_->listeners.empty() ? 0 : impl_->listeners.front()->port; }

std::vector<std::string> Simulator::addresses() const {
    std::vector<std::string> all;
    for (const auto& l : impl_->listeners) all.push_back(l->address());
    return all;
}

std::string Simulator::addressFor(std::string_view hostKey) const { return impl_->addressFor(hostKey); }

std::vector<std::pair<std::string, std::string>> Simulator::hostMappings() const {
    std::vector<std::pair<std::string, std::string>> mappings;
    Value map = hostMap();
    for (const auto& [host, target] : map.asDictionary()) {
        std::string address = target.asString();
        for (const auto& l : impl_->listeners)
            if (l->ip == ipOf(address)) address = l->address();
        mappings.emplace_back(host, address);
    }
    return mappings;
}

std::vector<Call> Simulator::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->log;
}

void Simulator::clearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->log.clear();
}

void Simulator::setFault(std::string key, Fault fault) { impl_->faults.set(std::move(key), std::move(fault)); }

void Simulator::clearFaults() { impl_->clearFaults(); }

void Simulator::releaseHeld(size_t count) { impl_->releaseHeld(count); }

bool Simulator::setRefusing(std::string_view hostKey, bool refusing) { return impl_->setRefusing(hostKey, refusing); }

World& Simulator::world() { return impl_->world; }

ReportPlatform& Simulator::reportPlatform() { return *impl_->reports; }

FeedbackDesk& Simulator::feedbackDesk() { return *impl_->feedback; }
Community& Simulator::community() { return *impl_->community; }
CarService& Simulator::carService() { return *impl_->carService; }

const City& Simulator::city() const { return impl_->world.city(); }

void Simulator::setNow(double t) { impl_->world.setNow(t); }

int64_t Simulator::bumpVersion(std::string_view dataset) { return impl_->world.bumpVersion(dataset); }

int64_t Simulator::changeLine(std::string_view cityCode, std::string_view name) {
    const Line* line = city().line(cityCode, name);
    return line ? impl_->world.changeLine(*line) : 0;
}

void Simulator::reset() { impl_->reset(); }

void Simulator::setLogger(Logger logger) {
    std::lock_guard lock(impl_->mutex);
    impl_->logger = std::move(logger);
}

}  // namespace sim

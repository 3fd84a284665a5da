/*
 * Runs a cpp-httplib server on a loopback address and an ephemeral port, with its own listening
 * thread. The constructor registers the routes, binds, starts listening and spins until the server
 * runs, so url() works as soon as construction ends. Every handler first copies its request into
 * received_ under mutex_. The const accessors lock the same mutex, so tests can read while handler
 * threads append. /hang blocks on a condition variable that release() or the destructor opens.
 */
#pragma once
// A loopback HTTP server for the engine's tests, on an ephemeral port of its own
// thread. It records what it receives and serves:
//   /echo              "ok"
//   /status/N          status N
//   /gzip              a gzip body with Content-Encoding: gzip
//   /slow              "ok" after 50 ms, counting how many run at once
//   /hang              nothing until release() (or the server stops)

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kit/foundation/Compression.h"

namespace nettest {

// A copy of one incoming request, taken while the handler runs, so tests can inspect it after the
// connection is gone.
struct ReceivedRequest {
    std::string method, path, body;
    httplib::Headers headers;
    httplib::Params params;
    httplib::MultipartFormDataMap files;

    // Returns the first value stored under the name, or an empty string when there is none, so an
    // empty header and a missing one look the same.
    std::string header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

// The text a client must get back after inflating /gzip; it mixes multi-byte UTF-8 characters with
// ASCII.
inline const std::string kGzipText = "压缩过的回复 compressed reply";

class TestServer {
public:
    explicit TestServer(std::string host = "127.0.0.1") : host_(std::move(host)) {
        auto echo = [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content("ok", "text/plain");
        };
        server_.Get("/echo", echo);
        server_.Post("/echo", echo);
        server_.Get(R"(/status/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            // The captured digits become the status, so /status/404 answers 404.
            res.status = std::stoi(req.matches[1]);
            // A 204 has no body; sending one anyway would spoil the kept-alive connection.
            if (res.status != 204) res.set_content("status", "text/plain");
        });
        server_.Get("/gzip", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_header("Content-Encoding", "gzip");
            res.set_content(kit::gzipCompress(kGzipText), "application/octet-stream");
        });
        server_.Get("/slow", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            {
                std::lock_guard lock(mutex_);
                // Counting the entry and updating the peak under one lock means two overlapping
                // requests give active_ 2 and maxActive_ 2, even though each waits 50 ms.
                maxActive_ = std::max(maxActive_, ++active_);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            {
                std::lock_guard lock(mutex_);
                --active_;
            }
            res.set_content("ok", "text/plain");
        });
        server_.Get("/hang", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            std::unique_lock lock(mutex_);
            // The predicate covers a release() that came before the wait as well as spurious
            // wakeups; release_ is never reset, so once released every later /hang returns at
            // once.
            released_.wait(lock, [this] { return release_; });
            res.set_content("late", "text/plain");
        });
        // Binding to port 0 first lets the OS pick a free port that is known before any request is
        // possible.
        port_ = server_.bind_to_any_port(host_);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }

    // Releasing first lets a handler blocked in /hang return before the listening thread is
    // stopped and joined.
    ~TestServer() {
        release();
        server_.stop();
        thread_.join();
    }

    int port() const { return port_; }
    std::string address() const { return host_ + ":" + std::to_string(port_); }
    std::string url(const std::string& path) const { return "http://" + address() + path; }

    // Returns a copy, so the caller can iterate without holding the lock while new requests
    // arrive.
    std::vector<ReceivedRequest> received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }
    size_t receivedCount() const {
        std::lock_guard lock(mutex_);
        return received_.size();
    }
    int maxActive() const {
        std::lock_guard lock(mutex_);
        return maxActive_;
    }
    void release() {
        std::lock_guard lock(mutex_);
        release_ = true;
        released_.notify_all();
    }

private:
    void record(const httplib::Request& req) {
        std::lock_guard lock(mutex_);
        received_.push_back({req.method, req.path, req.body, req.headers, req.params, req.files});
    }

    std::string host_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    // Mutable so the const accessors can lock it; it also guards release_ and the two counters.
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    std::vector<ReceivedRequest> received_;
    // active_ is the number of /slow handlers running now; maxActive_ is the highest value it has
    // reached.
    int active_ = 0, maxActive_ = 0;
};

}  // namespace nettest

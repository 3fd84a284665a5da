/*
 * Exercises the HTTP engine and its operations from request building through delivery. Plain tests
 * check URL encoding, where parameters go by method, headers, multipart boundaries and error
 * texts. Fixture tests enqueue operations on an engine that talks to a loopback TestServer or to a
 * simulator of the operator's services. They then spin the main RunLoop until a completion or
 * error block fires, and Outcome records which block fired. Each fixture makes a new VirtualClock
 * current and resets reachability and the static host mappings. The engine members are declared
 * after their servers, so they are destroyed first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "TestServer.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/net/HttpEngine.h"
#include "kit/net/Reachability.h"
#include "sim/Simulator.h"
#include "support/Environment.h"

using namespace kit;
using namespace kit::net;
using nettest::TestServer;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

using State = HttpOperation::State;

// What reached an operation's blocks.
struct Outcome {
    // Counts rather than flags, so a test can tell a block that fired twice, or both blocks
    // firing, from a single delivery.
    int completions = 0;
    int errors = 0;
    // Holds the error last passed to the error block; it stays default-constructed until one
    // arrives.
    HttpError error;
    // True once either block has run; the run-loop waits below use this as their stop condition.
    bool done() const { return completions + errors > 0; }
};

// A loopback port where nothing listens.
int closedPort() {
    // Binds to port zero so the kernel picks a free loopback port, then reads that number back and
    // closes the socket, which leaves a port with no listener where connecting is refused.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname reads this length in and writes it back out, so it must start at the full size
    // of the address.
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // sin_port is in network byte order; ntohs gives the number used in URLs.
    return ntohs(address.sin_port);
}

// The defaults build a GET with no parameters; the method string decides where the parameters end
// up, as PlacesParametersByMethod shows.
std::shared_ptr<HttpOperation> operation(const std::string& url, const Value& parameters = {},
                                         const std::string& method = "GET") {
    return make<HttpOperation>(url, parameters, method);
}

// Registers both blocks against one shared Outcome; each lambda holds a share of it, so the
// Outcome stays valid while the blocks exist, even after the test drops its own pointer.
std::shared_ptr<Outcome> observe(HttpOperation& op) {
    auto outcome = std::make_shared<Outcome>();
    op.onCompletion([outcome](HttpOperation&) { ++outcome->completions; });
    op.onError([outcome](HttpOperation&, const HttpError& error) {
        ++outcome->errors;
        // Overwrites any earlier error, so only the most recent one is kept.
        outcome->error = error;
    });
    return outcome;
}

// Collects each operation's state in the given order, for comparison with ElementsAre.
std::vector<State> states(const std::vector<std::shared_ptr<HttpOperation>>& operations) {
    std::vector<State> result;
    for (const auto& op : operations) result.push_back(op->state());
    return result;
}

// The device's network comes back and time is real again whatever a test did.
class NetworkEnvironment : public ::testing::Test {
protected:
    // Clears process-wide state that an earlier test may have left behind: the current clock, the
    // reachability status and the static host mappings.
    void SetUp() override {
        Clock::setCurrent(clock);
        Reachability::resetForTests();
        // Host mappings are static, so a mapping added by one test would otherwise reroute host
        // names in later tests.
        HttpEngine::clearHostMappings();
    }
    void TearDown() override {
        Reachability::resetForTests();
        // Passing nullptr drops the virtual clock as the current clock.
        Clock::setCurrent(nullptr);
    }
    // Each test gets its own VirtualClock, which SetUp makes current.
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
};

class HttpEngineTest : public NetworkEnvironment {
protected:
    // Observes before enqueuing, so a block fired from inside enqueue would still be counted;
    // several tests check that none is.
    std::shared_ptr<Outcome> send(const std::shared_ptr<HttpOperation>& op) {
        auto outcome = observe(*op);
        engine.enqueue(op);
        return outcome;
    }
    // Sends and waits (in real time) for one of the blocks.
    std::shared_ptr<Outcome> exchange(const std::shared_ptr<HttpOperation>& op) {
        auto outcome = send(op);
        // A failed wait is reported together with the URL, which names the request that never got
        // an answer.
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return outcome->done(); })) << op->url();
        return outcome;
    }
    bool serverReceives(size_t count) {
        // Confirms that the transfers have really gone out before a test cancels them or runs the
        // clock against them.
        return RunLoop::main().runUntil([&] { return server.receivedCount() >= count; });
    }

    // Tests read the requests this server has logged through received() and receivedCount().
    TestServer server;
    HttpEngine engine;  // after the server: gone before it stops
};

// ----- building requests -----

TEST(UrlEncodingTest, KeepsUnreservedAndEscapesTheRestAsUtf8) {
    // Unreserved characters pass through unchanged.
    EXPECT_EQ(urlEncode("AZaz09-_.~"), "AZaz09-_.~");
    // Reserved characters, the space, the plus sign and the percent sign become upper-case hex
    // escapes; the space becomes %20 and never +.
    EXPECT_EQ(urlEncode("a b&c=d/e?+%"), "a%20b%26c%3Dd%2Fe%3F%2B%25");
    // Non-ASCII text is escaped byte by byte in its UTF-8 form, so this three-byte character gives
    // three escapes.
    EXPECT_EQ(urlEncode("路"), "%E8%B7%AF");
    // Keys and values are both encoded, and the pairs keep the order given. Numbers print plainly,
    // true as 1 and 1.5 unchanged.
    EXPECT_EQ(queryString(Value::dictionary({{"线路", "1路"}, {"n", 12}, {"on", true}, {"x", 1.5}})),
              "%E7%BA%BF%E8%B7%AF=1%E8%B7%AF&n=12&on=1&x=1.5");
    // An array has no keys, so it yields an empty query.
    EXPECT_EQ(queryString(Value::array({1, 2})), "");
}

TEST(HttpOperationTest, PlacesParametersByMethod) {
    struct Case {
        std::string method, url, expectedURL, expectedBody;
    };
    const Value parameters = Value::dictionary({{"a", 1}, {"b", "x y"}});
    // GET and DELETE append the parameters to the URL, joining with & when a query is already
    // there. POST and PUT keep the URL unchanged and send the same encoding as the body.
    for (const auto& c : std::vector<Case>{
             {"GET", "http://h/p", "http://h/p?a=1&b=x%20y", ""},
             {"GET", "http://h/p?k=v", "http://h/p?k=v&a=1&b=x%20y", ""},
             {"DELETE", "http://h/p", "http://h/p?a=1&b=x%20y", ""},
             {"POST", "http://h/p", "http://h/p", "a=1&b=x%20y"},
             {"PUT", "http://h/p", "http://h/p", "a=1&b=x%20y"},
         }) {
        auto op = operation(c.url, parameters, c.method);
        EXPECT_EQ(op->url(), c.expectedURL) << c.method;
        // baseURL always reads as the URL that was passed in, whatever was appended to it.
        EXPECT_EQ(op->baseURL(), c.url);
        EXPECT_EQ(op->body(), c.expectedBody) << c.method;
    }
    // An empty dictionary adds no stray question mark.
    EXPECT_EQ(operation("http://h/p", Value::dictionary())->url(), "http://h/p");
}

TEST(HttpOperationTest, SetHeaderReplacesRegardlessOfCase) {
    auto op = operation("http://h/p");
    op->setHeader("X-Client", "one");
    op->setHeader("Accept", "*/*");
    op->setHeader("x-client", "two");
    using Header = std::pair<std::string, std::string>;
    // A header whose name matches an existing one without regard to case replaces that entry. The
    // entry keeps its position but takes the new spelling and the new value.
    EXPECT_THAT(op->headers(), ElementsAre(Header{"x-client", "two"}, Header{"Accept", "*/*"}));
}

TEST(HttpOperationTest, EachOperationHasItsOwnBoundary) {
    auto a = operation("http://h/p", {}, "POST"), b = operation("http://h/p", {}, "POST");
    // Two operations built the same way still get different boundaries.
    EXPECT_NE(a->boundary(), b->boundary());
    // Adding a part switches the content type to multipart with this boundary, and the body ends
    // with the closing delimiter: two dashes, the boundary, two dashes, then CRLF.
    a->addPart({"file", "a.txt", "text/plain", "data"});
    EXPECT_EQ(a->contentType(), "multipart/form-data; boundary=" + a->boundary());
    EXPECT_THAT(a->body(), HasSubstr("--" + a->boundary() + "--\r\n"));
}

// ----- what the server receives -----

TEST_F(HttpEngineTest, GetSendsUtf8QueryAndHeaders) {
    // A query already in the URL is combined with a dictionary holding a non-ASCII value with a
    // space; the server must decode all three.
    auto op = operation(server.url("/echo?city=sz"), Value::dictionary({{"name", "科技园 站"}, {"n", 5}}));
    op->setHeader("X-Client", "bus");
    // This replaces the earlier header without regard to case, so exactly one X-Client goes out,
    // carrying the second value.
    op->setHeader("x-client", "rider");
    auto outcome = exchange(op);

    EXPECT_EQ(outcome->completions, 1);
    EXPECT_EQ(op->state(), State::Finished);
    EXPECT_EQ(op->statusCode(), 200);
    EXPECT_EQ(op->responseData(), "ok");
    // Lookups of response headers ignore case, and an absent header reads as an empty string.
    EXPECT_EQ(op->responseHeader("CONTENT-TYPE"), "text/plain");
    EXPECT_EQ(op->responseHeader("X-Absent"), "");
    auto request = server.received().at(0);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.params.find("name")->second, "科技园 站");
    EXPECT_EQ(request.params.find("n")->second, "5");
    EXPECT_EQ(request.params.find("city")->second, "sz");
    EXPECT_EQ(request.headers.count("X-Client"), 1u);
    EXPECT_EQ(request.header("X-Client"), "rider");
}

TEST_F(HttpEngineTest, PostSendsFormBody) {
    auto op = operation(server.url("/echo"), Value::dictionary({{"line", "1路"}, {"dir", 0}}), "POST");
    EXPECT_EQ(exchange(op)->completions, 1);

    auto request = server.received().at(0);
    EXPECT_EQ(request.method, "POST");
    // The body is the form encoding of the parameters in the order given, and the server decodes
    // it back to the original text.
    EXPECT_EQ(request.body, "line=1%E8%B7%AF&dir=0");
    EXPECT_THAT(request.header("Content-Type"), StartsWith("application/x-www-form-urlencoded"));
    EXPECT_EQ(request.params.find("line")->second, "1路");
}

TEST_F(HttpEngineTest, MultipartSendsParametersAndParts) {
    // Seventeen bytes with an embedded NUL, a CRLF and a pair of dashes. The length argument keeps
    // the string from stopping at the NUL, and the later comparison checks that the part arrives
    // byte for byte.
    const std::string image("\xff\xd8\0binary\r\n--data", 17);
    auto op = operation(server.url("/echo"), Value::dictionary({{"title", "反馈"}, {"uid", 42}}), "POST");
    op->addPart({"photo", "shot.jpg", "image/jpeg", image});
    EXPECT_EQ(exchange(op)->completions, 1);

    auto request = server.received().at(0);
    EXPECT_EQ(request.header("Content-Type"), "multipart/form-data; boundary=" + op->boundary());
    // The two parameters become plain form fields next to the file part, which makes three parts
    // in all.
    ASSERT_EQ(request.files.size(), 3u);
    EXPECT_EQ(request.files.find("title")->second.content, "反馈");
    EXPECT_EQ(request.files.find("uid")->second.content, "42");
    const auto& photo = request.files.find("photo")->second;
    EXPECT_EQ(photo.filename, "shot.jpg");
    EXPECT_EQ(photo.content_type, "image/jpeg");
    EXPECT_EQ(photo.content, image);
}

TEST_F(HttpEngineTest, GzipReplyIsDecompressed) {
    auto op = operation(server.url("/gzip"));
    EXPECT_EQ(exchange(op)->completions, 1);
    // The data is compared with the server's plain text, yet the Content-Encoding header is still
    // reported as received.
    EXPECT_EQ(op->responseData(), nettest::kGzipText);
    EXPECT_EQ(op->responseHeader("content-encoding"), "gzip");
}

// ----- outcomes -----

TEST_F(HttpEngineTest, StatusDecidesTheBlock) {
    // A null description marks statuses that must reach the completion block; every other status
    // must reach the error block with the status itself as the code.
    const std::pair<int, const char*> cases[] = {
        {200, nullptr},
        {201, nullptr},
        {204, nullptr},
        {302, "请求失败：已找到 (302)"},  // without Location, but a redirect is not followed anyway
        {404, "请求失败：未找到 (404)"},
        {500, "请求失败：内部服务器错误 (500)"},
        {503, "请求失败：服务不可用 (503)"},
    };
    for (const auto& [status, description] : cases) {
        SCOPED_TRACE(status);
        auto op = operation(server.url("/status/" + std::to_string(status)));
        auto outcome = exchange(op);
        EXPECT_EQ(op->statusCode(), status);
        if (!description) {
            EXPECT_EQ(outcome->completions, 1);
            EXPECT_EQ(outcome->errors, 0);
        } else {
            EXPECT_EQ(outcome->completions, 0);
            EXPECT_EQ(outcome->error.code, status);
            EXPECT_EQ(outcome->error.description, description);
        }
    }
}

TEST_F(HttpEngineTest, RefusedConnectionCannotConnectToHost) {
    // Connecting to the port from closedPort is refused, and the engine maps the refusal to
    // CannotConnectToHost.
    auto outcome = exchange(operation("http://127.0.0.1:" + std::to_string(closedPort()) + "/echo"));
    EXPECT_EQ(outcome->error.code, HttpError::CannotConnectToHost);
    EXPECT_EQ(outcome->error.description, "未能连接到服务器。");
}

// Requests that cannot be set up fail on the next turns of the run loop, before any
// timeout and without reaching a server.
TEST_F(HttpEngineTest, SetupFailuresReachTheErrorBlockAtOnce) {
    const std::string port = std::to_string(server.port());
    struct Case {
        const char* name;
        std::string url;
        int code;
    };
    // Each case fails before any byte is sent, either through an unsupported scheme or through a
    // malformed or oversized URL.
    const Case cases[] = {
        // Before, an FTP client waited for a greeting the HTTP server never sends.
        {"another scheme", "ftp://127.0.0.1:" + port + "/echo", HttpError::UnsupportedURL},
        {"a local file", "file:///etc/hostname", HttpError::UnsupportedURL},
        {"an unclosed address", "http://[::1/echo", HttpError::BadURL},
        {"a space", "http://127.0.0.1:" + port + "/a b", HttpError::BadURL},
        // libcurl refuses to take a text this long at all.
        {"too long for libcurl", "http://127.0.0.1:" + port + "/echo?q=" + std::string(8'000'000, 'x'),
         HttpError::BadURL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto op = operation(c.url);
        auto outcome = send(op);
        EXPECT_FALSE(outcome->done());  // never inside enqueue
        // One or more run-loop turns deliver the error; no timeout is involved.
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return outcome->done(); }));
        EXPECT_EQ(outcome->errors, 1);
        EXPECT_EQ(outcome->error.code, c.code);
        EXPECT_EQ(outcome->error.description, HttpError::withCode(c.code).description);
        EXPECT_EQ(op->state(), State::Finished);
        // A failed setup leaves nothing in the engine's list.
        EXPECT_TRUE(engine.operations().empty());
    }
    // None of the cases reached the server.
    EXPECT_EQ(server.receivedCount(), 0u);
    // The engine goes on as before.
    EXPECT_EQ(exchange(operation(server.url("/echo")))->completions, 1);
}

// The default timeout lies between 29.5 and 30.5 seconds: the operation is still running after
// 29.5, and one more second brings TimedOut.
TEST_F(HttpEngineTest, SilentServerTimesOutOnTheClock) {
    auto op = operation(server.url("/hang"));
    auto outcome = send(op);
    // Waits for the request to arrive, so the transfer has surely started before the clock is run.
    ASSERT_TRUE(serverReceives(1));

    RunLoop::main().runFor(29.5);
    EXPECT_FALSE(outcome->done());
    EXPECT_EQ(op->state(), State::Running);
    RunLoop::main().runFor(1);
    EXPECT_EQ(outcome->errors, 1);
    EXPECT_EQ(outcome->error.code, HttpError::TimedOut);
    EXPECT_EQ(outcome->error.description, "请求超时。");
    // A timed-out operation leaves the engine's list.
    EXPECT_TRUE(engine.operations().empty());
}

TEST_F(HttpEngineTest, OwnTimeoutIsHonoured) {
    auto op = operation(server.url("/hang"));
    // setTimeout replaces the default; running the loop for exactly 5 seconds is enough to fire
    // it.
    op->setTimeout(5);
    auto outcome = send(op);
    RunLoop::main().runFor(5);
    EXPECT_EQ(outcome->error.code, HttpError::TimedOut);
}

TEST_F(HttpEngineTest, OfflineDeviceFailsOnTheNextTurnWithoutSending) {
    // With reachability forced to NotReachable, the engine fails without connecting, but it still
    // defers the error block to a later run-loop turn.
    Reachability::setDeviceStatus(NetworkStatus::NotReachable);
    auto outcome = send(operation(server.url("/echo")));
    EXPECT_FALSE(outcome->done());  // never inside enqueue
    RunLoop::main().runOnce();
    EXPECT_EQ(outcome->errors, 1);
    EXPECT_EQ(outcome->error.code, HttpError::NotConnectedToInternet);
    EXPECT_EQ(outcome->error.description, "似乎已断开与互联网的连接。");
    EXPECT_EQ(server.receivedCount(), 0u);

    // Any reachable status lets requests through again; WWAN is used here.
    Reachability::setDeviceStatus(NetworkStatus::ReachableViaWWAN);
    EXPECT_EQ(exchange(operation(server.url("/echo")))->completions, 1);
}

// ----- queue and cancelling -----

TEST_F(HttpEngineTest, CancelBySubstringAndPredicateCallsNoBlock) {
    // With a limit of two, the two /hang operations run and stay open on the server, while the two
    // /echo operations wait in the queue.
    engine.setMaxConcurrent(2);
    auto running = operation(server.url("/hang?id=1"));
    auto tagged = operation(server.url("/hang?id=2"));
    tagged->setTag("LineViewController");
    auto queued = operation(server.url("/echo?id=3"));
    auto kept = operation(server.url("/echo?id=4"));
    std::vector<std::shared_ptr<Outcome>> outcomes;
    for (const auto& op : {running, tagged, queued, kept}) outcomes.push_back(send(op));
    ASSERT_TRUE(serverReceives(2));

    // Cancels the queued operation by a substring of its URL, the tagged running one by predicate,
    // and then the other running one. None of the three may get a block.
    engine.cancelOperationsContaining("id=3");
    engine.cancelOperations([](const HttpOperation& op) { return op.tag() == "LineViewController"; });
    engine.cancelOperationsContaining("id=1");
    EXPECT_EQ(running->state(), State::Cancelled);
    EXPECT_EQ(queued->state(), State::Cancelled);
    EXPECT_TRUE(tagged->isCancelled());
    // Cancelled operations leave the engine's list at once, whether they were running or queued.
    EXPECT_THAT(engine.operations(), ElementsAre(kept));

    // Lets the held /hang replies go out; the cancelled operations must ignore them.
    server.release();
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return outcomes[3]->done(); }));
    RunLoop::main().runUntil([] { return false; }, 0.1);  // late replies of the cancelled ones
    EXPECT_EQ(outcomes[3]->completions, 1);
    for (int i : {0, 1, 2}) EXPECT_FALSE(outcomes[i]->done()) << i;
    EXPECT_EQ(server.receivedCount(), 3u);  // the queued one never went out
}

// The slow request is held open while fast's completion block cancels it and then cancels fast
// itself.
TEST_F(HttpEngineTest, CancelFromInsideAnotherOperationsBlock) {
    auto slow = operation(server.url("/hang"));
    auto slowOutcome = send(slow);
    ASSERT_TRUE(serverReceives(1));
    auto fast = operation(server.url("/echo"));
    int completions = 0;
    fast->onCompletion([&](HttpOperation& self) {
        ++completions;
        engine.cancelOperationsContaining("/hang");
        self.cancel();  // already answered: nothing left to stop
    });
    engine.enqueue(fast);

    // The completion block runs once, and the slow operation is already gone from the engine when
    // it returns.
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return completions > 0; }));
    EXPECT_TRUE(slow->isCancelled());
    EXPECT_TRUE(engine.operations().empty());
    server.release();
    // Sixty seconds is longer than the default timeout, so either a late reply or a timeout of the
    // cancelled operation would show up here.
    RunLoop::main().runFor(60);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(slowOutcome->done());
}

TEST_F(HttpEngineTest, OperationCancelledByItselfBeforeAnswer) {
    auto op = operation(server.url("/hang"));
    auto outcome = send(op);
    // Cancelling twice must be harmless, and the operation leaves the engine at once even though
    // its request may already be in flight.
    op->cancel();
    op->cancel();
    EXPECT_TRUE(engine.operations().empty());
    RunLoop::main().runFor(60);
    EXPECT_FALSE(outcome->done());
}

TEST_F(HttpEngineTest, MaxConcurrentBoundsRunningTransfers) {
    engine.setMaxConcurrent(2);
    std::vector<std::shared_ptr<HttpOperation>> ops;
    std::vector<std::shared_ptr<Outcome>> outcomes;
    for (int i = 0; i < 5; ++i) {
        ops.push_back(operation(server.url("/slow")));
        outcomes.push_back(send(ops.back()));
    }
    // operations() lists running and queued operations together, in the order they were enqueued.
    EXPECT_EQ(engine.operations(), ops);
    EXPECT_THAT(states(ops), ElementsAre(State::Running, State::Running, State::Queued, State::Queued, State::Queued));

    EXPECT_TRUE(RunLoop::main().runUntil([&] {
        return std::all_of(outcomes.begin(), outcomes.end(), [](auto& o) { return o->completions == 1; });
    }));
    // maxActive is the server's own peak count of requests at once, which checks the limit from
    // the receiving side as well.
    EXPECT_LE(server.maxActive(), 2);
    EXPECT_TRUE(engine.operations().empty());
}

TEST_F(HttpEngineTest, QueueIsFirstInFirstOut) {
    // With one slot, both the completions and the arrivals at the server follow the order of
    // enqueueing.
    engine.setMaxConcurrent(1);
    std::vector<std::string> completed;
    for (std::string id : {"a", "b", "c", "d"}) {
        auto op = operation(server.url("/echo"), Value::dictionary({{"id", id}}));
        // id is captured by value because the loop variable changes on each pass; completed is
        // captured by reference and outlives the run.
        op->onCompletion([&completed, id](HttpOperation&) { completed.push_back(id); });
        engine.enqueue(op);
    }
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return completed.size() == 4; }));
    EXPECT_THAT(completed, ElementsAre("a", "b", "c", "d"));
    std::vector<std::string> arrived;
    for (const auto& request : server.received()) arrived.push_back(request.params.find("id")->second);
    EXPECT_THAT(arrived, ElementsAre("a", "b", "c", "d"));
}

TEST_F(HttpEngineTest, RaisingTheLimitStartsWaitingOperations) {
    engine.setMaxConcurrent(1);
    std::vector<std::shared_ptr<HttpOperation>> ops;
    for (int i = 0; i < 3; ++i) {
        ops.push_back(operation(server.url("/hang")));
        engine.enqueue(ops.back());
    }
    EXPECT_THAT(states(ops), ElementsAre(State::Running, State::Queued, State::Queued));
    // Raising the limit starts the queued operations inside the setMaxConcurrent call, with no
    // run-loop turn in between.
    engine.setMaxConcurrent(3);
    EXPECT_THAT(states(ops), ElementsAre(State::Running, State::Running, State::Running));
}

TEST_F(HttpEngineTest, DestroyedEngineCallsNoBlock) {
    // The engine is destroyed while one operation runs and another waits; neither may get a block
    // afterwards.
    auto engine = std::make_unique<HttpEngine>();
    engine->setMaxConcurrent(1);
    auto running = operation(server.url("/hang")), queued = operation(server.url("/echo"));
    auto runningOutcome = observe(*running), queuedOutcome = observe(*queued);
    engine->enqueue(running);
    engine->enqueue(queued);
    ASSERT_TRUE(serverReceives(1));

    engine.reset();
    // Calling cancel on an operation whose engine is gone must be harmless.
    running->cancel();
    server.release();
    RunLoop::main().runFor(60);
    EXPECT_FALSE(runningOutcome->done());
    EXPECT_FALSE(queuedOutcome->done());
    // Destroying the engine marks the operation it never started as cancelled.
    EXPECT_TRUE(queued->isCancelled());
}

TEST_F(HttpEngineTest, EngineDestroyedByABlock) {
    auto owned = std::make_unique<HttpEngine>();
    // second is enqueued first and hangs; first then completes, and its block destroys the engine
    // that is delivering it.
    auto first = operation(server.url("/echo")), second = operation(server.url("/hang"));
    bool destroyed = false;
    first->onCompletion([&](HttpOperation&) {
        owned.reset();
        destroyed = true;
    });
    auto secondOutcome = observe(*second);
    owned->enqueue(second);
    owned->enqueue(first);
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return destroyed; }));
    server.release();
    RunLoop::main().runFor(60);
    EXPECT_FALSE(secondOutcome->done());
    // The operation still running when the engine went away ends up cancelled, and it gets no
    // block.
    EXPECT_TRUE(second->isCancelled());
}

// ----- against the operator's services -----

// The simulator of the operator's services on loopback, reached by host name as the
// application reaches them.
class HttpEngineSimulatorTest : public NetworkEnvironment {
protected:
    void SetUp() override {
        NetworkEnvironment::SetUp();
        // start() must succeed before the mappings are read. The simulator supplies
        // host-to-address pairs so that URLs built from settings reach loopback.
        ASSERT_TRUE(simulator.start());
        for (const auto& [host, address] : simulator.hostMappings()) HttpEngine::setHostMapping(host, address);
    }

    static std::string operationURL(const std::string& hostKey, const std::string& name) {
        // Builds the URL the way the application does: the host comes from settings under
        // hosts.<hostKey>, and name selects the service method in the query.
        return "http://" + Settings::shared().string("hosts." + hostKey) + "/v1/bus/mbcommonservice?method=" + name;
    }

    // Works like HttpEngineTest::exchange, but on this fixture's engine.
    std::shared_ptr<Outcome> exchange(const std::shared_ptr<HttpOperation>& op) {
        auto outcome = observe(*op);
        engine.enqueue(op);
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return outcome->done(); })) << op->url();
        return outcome;
    }

    sim::Simulator simulator;
    HttpEngine engine;  // after the simulator: gone before it stops
};

TEST_F(HttpEngineSimulatorTest, TransportFailuresReadInChinese) {
    struct Case {
        const char* name;
        std::optional<sim::Fault::Kind> fault;  // nothing: the address refuses connections
        int code;
        const char* description;
    };
    const Case cases[] = {
        {"dropped connection", sim::Fault::Kind::Drop, HttpError::NetworkConnectionLost, "网络连接已中断。"},
        {"server error", sim::Fault::Kind::Status, 500, "请求失败：内部服务器错误 (500)"},
        {"refused connection", std::nullopt, HttpError::CannotConnectToHost, "未能连接到服务器。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fault) {
            sim::Fault fault;
            fault.kind = *c.fault;
            // The fault applies to the getnotices method named in the request's query.
            simulator.setFault("getnotices", fault);
        } else {
            // Refusing is set by host key, so the whole service stops accepting connections.
            ASSERT_TRUE(simulator.setRefusing("busApi", true));
        }
        auto outcome = exchange(operation(operationURL("busApi", "getnotices")));
        EXPECT_EQ(outcome->errors, 1);
        EXPECT_EQ(outcome->error.code, c.code);
        EXPECT_EQ(outcome->error.description, c.description);
        // Clears the fault or the refusal so that the next case starts clean.
        simulator.reset();
    }
}

// The settings with one value changed, for as long as the object lives: a file of
// their own in the sandbox, named through BUS_SETTINGS, read again on the way out.
class SettingsOverride {
public:
    // Copies every setting, replaces one key within one section, and writes the result as JSON to
    // a sandbox file. It then points BUS_SETTINGS at that file and reloads, after saving the
    // previous value of the variable.
    SettingsOverride(const std::string& section, const std::string& key, Value value) {
        if (const char* previous = std::getenv("BUS_SETTINGS")) previous_ = previous;
        Value all = Settings::shared().all();
        Value changed = all[section];
        changed.set(key, std::move(value));
        all.set(section, changed);
        // BUS_SANDBOX must be set in the test environment, because its value goes straight into
        // join.
        const std::string file = paths::join(std::getenv("BUS_SANDBOX"), "overridden-settings.json");
        std::ofstream(file) << all.toJSON();
        setenv("BUS_SETTINGS", file.c_str(), 1);
        Settings::shared().reload();
    }
    // Restores or removes the variable and then reloads, so later code sees the settings it would
    // have seen before.
    ~SettingsOverride() {
        if (previous_) setenv("BUS_SETTINGS", previous_->c_str(), 1);
        else unsetenv("BUS_SETTINGS");
        Settings::shared().reload();
    }

private:
    // Empty when BUS_SETTINGS was unset, which tells the destructor to unset it rather than set
    // it.
    std::optional<std::string> previous_;
};

// A small compressed reply may not grow past the settings' bound once decoded. The
// bound is the test's own and small, so the server compresses little whatever the
// deployment allows.
TEST_F(HttpEngineSimulatorTest, DecodedReplyIsBounded) {
    SettingsOverride small("network", "maxReplyBytes", 64 * 1024);
    const int64_t bound = Settings::shared().integer("network.maxReplyBytes");
    ASSERT_EQ(bound, 64 * 1024);
    const std::string url = operationURL("busApi", "getnotices");
    // The decoded sizes are 65536, 65537 and 1048576 bytes. Only the first is within the bound,
    // and it must arrive whole and as valid JSON; one byte over the bound already fails.
    for (int64_t size : {bound, bound + 1, 16 * bound}) {
        SCOPED_TRACE(size);
        sim::Fault gzip;
        gzip.kind = sim::Fault::Kind::Gzip;
        gzip.size = size;
        simulator.setFault("getnotices", gzip);
        auto op = operation(url);
        auto outcome = exchange(op);
        if (size <= bound) {
            EXPECT_EQ(outcome->completions, 1);
            EXPECT_EQ(op->responseData().size(), size_t(size));
            EXPECT_TRUE(Value::parseJSON(op->responseData()));
        } else {
            EXPECT_EQ(outcome->errors, 1);
            EXPECT_EQ(outcome->error.code, HttpError::DataLengthExceedsMaximum);
            EXPECT_EQ(outcome->error.description, "回复超过了允许的最大大小。");
            // A capacity equal to an empty string's shows that the oversized buffer was released,
            // not merely emptied.
            EXPECT_EQ(op->responseData().capacity(), std::string().capacity());  // nothing kept
        }
    }
}

// The operator's services never redirect: a redirect is an answer of its own, an
// error with its status, wherever it points.
TEST_F(HttpEngineSimulatorTest, RedirectsAreNotFollowed) {
    struct Case {
        const char* name;
        int status;
        std::string location;
    };
    const Case cases[] = {
        {"to another host", 302, operationURL("mirrorCM", "getnotices")},
        {"to itself, over and over", 302, operationURL("busApi", "getnotices")},
        {"to another path of the host", 301, "/v1/bus/getcity"},
        {"temporary, keeping the method", 307, operationURL("busApi", "get_realtime_city")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        simulator.reset();
        sim::Fault redirect;
        redirect.kind = sim::Fault::Kind::Redirect;
        redirect.status = c.status;
        redirect.location = c.location;
        // sticky keeps the fault in place for every request, so if a redirect were followed, the
        // extra request would show up in the log.
        redirect.sticky = true;
        simulator.setFault("*", redirect);
        auto op = operation(operationURL("busApi", "getnotices"));
        auto outcome = exchange(op);
        EXPECT_EQ(outcome->completions, 0);
        EXPECT_EQ(outcome->error.code, c.status);
        EXPECT_EQ(outcome->error.description, HttpError::withCode(c.status).description);
        // The Location header stays readable on the failed operation.
        EXPECT_EQ(op->responseHeader("Location"), c.location);
        EXPECT_EQ(simulator.requests().size(), 1u);  // nothing went where it pointed
    }
}

// ----- proxies -----

TEST_F(HttpEngineTest, ProxiesOfTheEnvironmentServeEverythingButLoopback) {
    TestServer mirror("127.0.0.2");
    HttpEngine mirrorEngine;  // closes its connections before the mirror stops
    HttpEngine::setHostMapping("mirror.test.local:80", mirror.address());
    // The proxy is a closed port, so anything sent through it fails to connect, which tells
    // proxied requests from direct ones.
    const std::string deadProxy = "http://127.0.0.1:" + std::to_string(closedPort());
    struct Case {
        const char* name;
        std::string url;
        std::optional<std::string> noProxy;
        std::optional<int> error;  // nothing: answered
    };
    const Case cases[] = {
        {"a loopback address", server.url("/echo"), std::nullopt, std::nullopt},
        {"localhost", "http://localhost:" + std::to_string(server.port()) + "/echo", std::nullopt, std::nullopt},
        {"a host name mapped onto loopback", "http://mirror.test.local/echo", std::nullopt, std::nullopt},
        {"loopback, with no_proxy set", server.url("/echo"), "example.com", std::nullopt},
        // Anything else goes to the proxy, which refuses the connection...
        {"another host", "http://host.invalid/echo", std::nullopt, HttpError::CannotConnectToHost},
        // ...unless no_proxy names it: then its name is looked up, and found nowhere.
        {"another host in no_proxy", "http://host.invalid/echo", "example.com,.invalid", HttpError::CannotFindHost},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a new Environment; every other proxy variable is cleared so that only
        // http_proxy and no_proxy decide the route.
        testing_support::Environment environment;
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "NO_PROXY"})
            environment.set(name, std::nullopt);
        environment.set("http_proxy", deadProxy);
        // An empty optional leaves no_proxy unset, as with the names cleared above.
        environment.set("no_proxy", c.noProxy);
        auto op = operation(c.url);
        auto outcome = observe(*op);
        mirrorEngine.enqueue(op);
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return outcome->done(); }));
        if (c.error) {
            EXPECT_EQ(outcome->errors, 1);
            EXPECT_EQ(outcome->error.code, *c.error);
        } else {
            // The error text is printed so that an unexpected failure explains itself.
            EXPECT_EQ(outcome->completions, 1) << outcome->error.description;
        }
    }
}

// ----- error descriptions -----

TEST(HttpErrorTest, EveryKindAndStatusReadsInChinese) {
    const std::pair<int, const char*> cases[] = {
        {HttpError::Unknown, "未知错误。"},
        {HttpError::Cancelled, "已取消"},
        {HttpError::BadURL, "URL 错误。"},
        {HttpError::TimedOut, "请求超时。"},
        {HttpError::UnsupportedURL, "不支持的 URL。"},
        {HttpError::CannotFindHost, "找不到指定主机名的服务器。"},
        {HttpError::CannotConnectToHost, "未能连接到服务器。"},
        {HttpError::NetworkConnectionLost, "网络连接已中断。"},
        {HttpError::NotConnectedToInternet, "似乎已断开与互联网的连接。"},
        {HttpError::BadServerResponse, "服务器响应无效。"},
        {HttpError::DataLengthExceedsMaximum, "回复超过了允许的最大大小。"},
        {-1234, "未知错误。"},  // a code of no kind keeps its number
        {301, "请求失败：永久移动 (301)"},
        {403, "请求失败：禁止访问 (403)"},
        {502, "请求失败：网关错误 (502)"},
        // Statuses without a phrase of their own read as their class.
        {399, "请求失败：重定向 (399)"},
        {418, "请求失败：客户端错误 (418)"},
        {599, "请求失败：服务器错误 (599)"},
        {999, "请求失败：未知状态 (999)"},
    };
    // withCode keeps any code unchanged and picks its text: known kinds by kind, HTTP statuses by
    // their own phrase or else by their hundred class, and anything else as unknown.
    for (const auto& [code, description] : cases) {
        HttpError error = HttpError::withCode(code);
        EXPECT_EQ(error.code, code);
        EXPECT_EQ(error.description, description) << code;
    }
}

// ----- host mapping -----

TEST_F(HttpEngineTest, MappedHostKeepsItsNameAndGoesToTheAddress) {
    TestServer mirror("127.0.0.2");
    HttpEngine mirrorEngine;  // closes its connections before the mirror stops
    // The mapping key carries port 80 because the URL names no port; the connection goes to the
    // mirror, while the Host header and the operation's URL keep the name.
    HttpEngine::setHostMapping("mirror.test.local:80", mirror.address());
    auto op = operation("http://mirror.test.local/echo", Value::dictionary({{"q", 1}}));
    auto outcome = observe(*op);
    mirrorEngine.enqueue(op);
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return outcome->done(); }));
    EXPECT_EQ(outcome->completions, 1);
    ASSERT_EQ(mirror.receivedCount(), 1u);
    EXPECT_EQ(mirror.received()[0].header("Host"), "mirror.test.local");
    EXPECT_EQ(op->url(), "http://mirror.test.local/echo?q=1");
}

// A fresh process, where the engine reads the settings' map at first use.
TEST(HostMappingDeathTest, SettingsMapIsReadAtFirstUseAndOverridden) {
    // The threadsafe style runs the test binary afresh for the child, so there the engine reads
    // the settings' map for the first time.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto requestsThroughSettings = [] {
        int completed = 0;
        {
            // This block ends before std::exit, which runs no destructors of locals, so the engine
            // and the mirror are torn down first.
            TestServer mirror("127.0.0.2");
            std::string settings = paths::join(std::getenv("BUS_SANDBOX"), "net-settings.json");
            std::ofstream(settings) << Value::dictionary({{"network", Value::dictionary({{"hostMap", Value::dictionary({
                                           {"a.test.local:80", mirror.address()},
                                           {"b.test.local:80", "127.0.0.1:1"},
                                       })}})}})
                                           .toJSON();
            setenv("BUS_SETTINGS", settings.c_str(), 1);
            Settings::shared().reload();
            // b is mapped twice, to a dead port by the settings and to the mirror here. Both
            // requests completing shows that the explicit mapping wins, while a keeps its mapping
            // from the settings.
            HttpEngine::setHostMapping("b.test.local:80", mirror.address());

            HttpEngine engine;
            for (const char* url : {"http://a.test.local/echo", "http://b.test.local/echo"}) {
                auto op = operation(url);
                op->onCompletion([&](HttpOperation&) { ++completed; });
                engine.enqueue(op);
            }
            // The result of the wait is not checked; completed alone decides the exit code.
            RunLoop::main().runUntil([&] { return completed == 2; });
        }
        // The exit status carries the outcome back to the parent process, which checks it with
        // EXPECT_EXIT.
        std::exit(completed == 2 ? 0 : 1);
    };
    EXPECT_EXIT(requestsThroughSettings(), ::testing::ExitedWithCode(0), "");
}

}  // namespace

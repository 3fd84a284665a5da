#pragma once
// A simulator on ephemeral ports on the test's virtual clock, and a client that asks
// it the way the application does: a GET to a host's address with the host's name in
// the Host header.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/foundation/Clock.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/Value.h"
#include "sim/Simulator.h"
#include "support/Patience.h"
#include "support/SharedClock.h"

namespace simtest {

// Friday 2024-05-10 08:00 in the city: morning service, peak lines running.
constexpr double kMorning = testing_support::kServiceTime;

using Params = std::vector<std::pair<std::string, std::string>>;

// A whole number as a request parameter carries it.
inline std::string text(int64_t n) { return std::to_string(n); }

// JSON kinds as the application's typed getters tell them apart.
enum class JsonKind { Integer, Number, Text, List, Object };

inline bool hasKind(const kit::Value& v, JsonKind kind) {
    switch (kind) {
        case JsonKind::Integer: return v.type() == kit::Value::Type::Int;
        case JsonKind::Number: return v.type() == kit::Value::Type::Int || v.type() == kit::Value::Type::Double;
        case JsonKind::Text: return v.isString();
        case JsonKind::List: return v.isArray();
        case JsonKind::Object: return v.isDictionary();
    }
    return false;
}

inline void expectShape(const kit::Value& object, std::initializer_list<std::pair<const char*, JsonKind>> fields) {
    for (const auto& [key, kind] : fields) {
        const kit::Value* v = object.find(key);
        EXPECT_TRUE(v && hasKind(*v, kind)) << "\"" << key << "\" in " << object.toJSON();
    }
}

class SimFixture : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Clock::setCurrent(clock);
        ASSERT_TRUE(sim.start());
        testing_support::shareClock(sim);
    }
    void TearDown() override {
        sim.stop();
        kit::Clock::setCurrent(nullptr);
    }

    // A test that expects no answer says how long it waits for none; otherwise an
    // answer is waited for as long as a busy machine may need.
    static httplib::Client clientFor(const std::string& address, double timeoutSeconds = testing_support::kPatience) {
        size_t colon = address.find(':');
        httplib::Client client(address.substr(0, colon), std::stoi(address.substr(colon + 1)));
        client.set_connection_timeout(std::chrono::seconds(int(testing_support::kPatience)));
        client.set_read_timeout(std::chrono::milliseconds(int(timeoutSeconds * 1000)));
        return client;
    }

    // The raw answer: empty when the connection gave none.
    httplib::Result get(const std::string& path, const Params& params = {}, const std::string& hostKey = "busApi",
                        double timeoutSeconds = testing_support::kPatience) {
        auto client = clientFor(sim.addressFor(hostKey), timeoutSeconds);
        httplib::Params query(params.begin(), params.end());
        std::string host = kit::Settings::shared().string("hosts." + hostKey, hostKey);
        return client.Get(path, query, {{"Host", host}});
    }

    httplib::Result operation(const std::string& method, Params params = {},
                              double timeoutSeconds = testing_support::kPatience) {
        params.emplace_back("method", method);
        return get("/v1/bus/mbcommonservice", params, "busApi", timeoutSeconds);
    }

    // A bus API operation's reply, parsed.
    kit::Value call(const std::string& method, Params params = {}) {
        auto res = operation(method, std::move(params));
        if (!res) {
            ADD_FAILURE() << method << ": no answer";
            return {};
        }
        EXPECT_EQ(res->status, 200) << method;
        auto parsed = kit::Value::parseJSON(res->body);
        EXPECT_TRUE(parsed) << method << ": " << res->body;
        return parsed.value_or(kit::Value());
    }

    // The envelope's data of a successful reply.
    kit::Value data(const std::string& method, Params params = {}) {
        kit::Value reply = call(method, std::move(params));
        EXPECT_TRUE(reply["success"].asBool()) << reply.toJSON();
        return reply["data"];
    }

    // A control request on the main address.
    httplib::Result control(const std::string& path, const std::string& body = "{}") {
        auto client = clientFor(sim.addressFor("busApi"));
        return client.Post(path, body, "application/json");
    }

    std::shared_ptr<kit::VirtualClock> clock = std::make_shared<kit::VirtualClock>(kMorning);
    sim::Simulator sim;
};

}  // namespace simtest

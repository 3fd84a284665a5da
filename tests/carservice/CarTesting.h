#pragma once
// What the car-service tests share: the member forgotten between processes, the API
// client against the in-process simulator's car service, members seeded there, and the
// settings and secrets as the files on disk hold them.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "carservice/VyxScreenLinks.h"
#include "carservice/VyxUser.h"
#include "core/TarvexEngine.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/Value.h"
#include "kit/net/HttpEngine.h"
#include "kit/services/SecretStore.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "sim/CarServiceOperations.h"
#include "sim/Simulator.h"
#include "support/AppTesting.h"
#include "support/CoreTesting.h"
#include "support/NetworkTesting.h"
#include "support/SharedClock.h"

namespace car_testing {

constexpr const char* kPhone = "13800138000";
constexpr const char* kPassword = "123456";

// The car service's share of a test world: no shared member until one is read again.
struct CarServiceState {
    static void reset() { VyxUser::resetForTests(); }
};

// Every layer up to the car service as a fresh process has it, for each test.
using CarWorldTest =
    testing_support::WorldTest<testing_support::UiState, testing_support::NetState, testing_support::LocationState,
                               testing_support::ServicesState, testing_support::UtilState, testing_support::CoreState,
                               CarServiceState>;

// The settings file and the secret store's file as they are on disk ("" when missing).
inline std::string settingsFileText() { return kit::paths::readFile(kit::UserDefaults::filePath()).value_or(""); }
inline std::string secretFileText() {
    return kit::paths::readFile(kit::services::SecretStore::filePath()).value_or("");
}
inline std::optional<std::string> keptSecret() {
    return kit::services::SecretStore::secret(VyxUser::kSecretService, VyxUser::kSecretAccount);
}

// Every callback a request made.
struct Outcome {
    int calls = 0;
    std::optional<ApiError> error;
    kit::Value data;
};

inline TarvexEngine::Completion recorder(const std::shared_ptr<Outcome>& outcome) {
    return [outcome](const ApiResult& result) {
        ++outcome->calls;
        if (!result.ok()) outcome->error = result.error();
        outcome->data = result.data();
    };
}

// The client and the simulator without the application: a window for the toasts.
class CarApiTest : public CarWorldTest {
protected:
    CarApiTest() : WorldTest(testing_support::kServiceTime) {}

    void SetUp() override {
        window->makeKeyAndVisible();
        ASSERT_TRUE(simulator.start());
        testing_support::shareClock(simulator);
        for (const auto& [hostAndPort, address] : simulator.hostMappings())
            kit::net::HttpEngine::setHostMapping(hostAndPort, address);
    }
    void TearDown() override { TarvexEngine::shareEngine()->engine().cancelAll(); }

    sim::CarService& cars() { return simulator.carService(); }
    int64_t seedMember(const std::string& phone = kPhone, const std::string& password = kPassword, int licence = 0) {
        return cars().seedMember({phone, password, licence, "", "", {}});
    }

    static void await(const Outcome& outcome) {
        ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return outcome.calls > 0; }));
        EXPECT_TRUE(testing_support::awaitNetworkQuiet());
    }
    // The car-service requests the simulator received, oldest first.
    std::vector<sim::Call> carCalls() const {
        std::vector<sim::Call> calls;
        for (const auto& call : simulator.requests())
            if (call.path == sim::CarService::kEndpoint) calls.push_back(call);
        return calls;
    }

    std::shared_ptr<kit::VirtualClock> clock = world.sharedClock();
    std::shared_ptr<kit::Window> window = kit::make<kit::Window>();
    sim::Simulator simulator;
};

// The whole application against the simulator, with the member forgotten between
// processes as a new process forgets it.
class CarAppTest : public testing_support::AppTest {
protected:
    void SetUp() override {
        VyxUser::resetForTests();
        AppTest::SetUp();
    }
    void TearDown() override {
        AppTest::TearDown();
        VyxUser::resetForTests();
        VyxScreenLinks::carDetail() = nullptr;
        VyxScreenLinks::records() = nullptr;
        VyxScreenLinks::registration() = nullptr;
    }
    // Launched as on a second start: the one-time guides were seen before.
    kit::Driver& launchApp() {
        guideAlreadySeen();
        launch();
        settle();
        return *driver;
    }
    // The car service's stack, presented over the tabs; null when none is.
    static std::shared_ptr<kit::NavigationController> carStack() {
        auto window = kit::Application::shared().keyWindow();
        auto root = window ? window->rootViewController() : nullptr;
        return root ? std::dynamic_pointer_cast<kit::NavigationController>(root->presentedViewController()) : nullptr;
    }
    template <class T>
    static std::shared_ptr<T> carTop() {
        auto stack = carStack();
        return stack ? std::dynamic_pointer_cast<T>(stack->topViewController()) : nullptr;
    }
    // What the car home presents (the login's stack); null when nothing.
    static std::shared_ptr<kit::NavigationController> overCarStack() {
        auto stack = carStack();
        return stack ? std::dynamic_pointer_cast<kit::NavigationController>(stack->presentedViewController()) : nullptr;
    }
    // Logs a seeded member in as a rider did before, and starts the process again.
    void loggedInMember(int64_t id, const std::string& phone = kPhone, const std::string& password = kPassword);
    std::vector<sim::Call> carCalls(const std::string& method = {}) const {
        std::vector<sim::Call> calls;
        for (const auto& call : simulator.requests())
            if (call.path == sim::CarService::kEndpoint && (method.empty() || call.param("method") == method))
                calls.push_back(call);
        return calls;
    }
    kit::Driver& relaunchApp() {
        VyxUser::resetForTests();
        return relaunch();
    }
    sim::CarService& cars() { return simulator.carService(); }
    int64_t seedMember(const std::string& phone = kPhone, const std::string& password = kPassword, int licence = 0) {
        return cars().seedMember({phone, password, licence, "", "", {}});
    }
};

inline void CarAppTest::loggedInMember(int64_t id, const std::string& phone, const std::string& password) {
    auto member = VyxUser::initWithDict(kit::Value::dictionary({{"user_id", id}, {"user_name", phone}, {"phone_num", phone}}));
    member->setPassword(sim::CarService::scramble(password));
    member->saveLocal();
    VyxUser::resetForTests();
}

}  // namespace car_testing

// Answers of the car service, through the API client's reply handling, into the member
// record, the car records and the car home. The input is a sequence of replies
// separated by a blank line; each request takes the next one (a request after the last
// gets an HTTP error). The member starts from a record an older version stored, with
// its password in it.
// Besides crashes, leaks and undefined behaviour, it aborts when
//   - a request is not answered exactly once, or with an error and a result together;
//   - the settings file ever holds the credential, or the secret store loses it while
//     the member stays logged in;
//   - the car home's pins or rows are not one per car, or a car's distance is negative
//     or not a number;
//   - a text the records or the screen hand on is not valid UTF-8.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzWorld.h"

#include "carservice/VyxCar.h"
#include "carservice/VyxCarApi.h"
#include "carservice/VyxHomeViewController.h"
#include "carservice/VyxUser.h"
#include "core/PublicLook.h"
#include "core/PublicMigration.h"
#include "core/TarvexEngine.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/location/LocationError.h"
#include "kit/location/LocationSource.h"
#include "kit/map/MapView.h"
#include "kit/net/HttpEngine.h"
#include "kit/services/SecretStore.h"
#include "kit/ui/Application.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/Window.h"

namespace {

using kit::Value;

constexpr kit::TimeInterval kStart = 1400000000.0;
constexpr const char* kCredential = "&%$#\"!";

[[noreturn]] void violated(const char* what) {
    std::fprintf(stderr, "CarReplyFuzz: %s\n", what);
    std::abort();
}

void requireUtf8(std::string_view text) {
    if (!kit::text::isValidUtf8(text)) violated("a text handed on is not valid UTF-8");
}

std::deque<std::string> replies;

std::optional<kit::net::HttpEngine::StubResponse> answer(const kit::net::HttpOperation&) {
    if (replies.empty()) return kit::net::HttpEngine::StubResponse{500, ""};
    kit::net::HttpEngine::StubResponse response{200, replies.front()};
    replies.pop_front();
    return response;
}

struct Outcome {
    int calls = 0;
    bool ok = false;
    Value data;
};

// Sends one request and runs the loop until it is answered.
template <class Send>
Outcome ask(Send send) {
    auto outcome = std::make_shared<Outcome>();
    send([outcome](const ApiResult& result) {
        ++outcome->calls;
        outcome->ok = result.ok();
        if (result.ok()) outcome->data = result.data();
        else if (!result.data().isNull()) violated("a failure that carries a result");
        if (!result.ok()) requireUtf8(result.error().localizedDescription);
    });
    for (int turn = 0; turn < 8 && outcome->calls == 0; ++turn) kit::RunLoop::main().runFor(1.0);
    kit::RunLoop::main().runFor(1.0);
    if (outcome->calls != 1) violated("a request not answered exactly once");
    return *outcome;
}

void checkMember(const VyxUser& member) {
    for (const std::string& text : {member.name(), member.phone(), member.headURL(), member.driveURL(),
                                    member.reserve_id()})
        requireUtf8(text);
}

void checkCredentialKept() {
    auto settings = kit::paths::readFile(kit::UserDefaults::filePath()).value_or("");
    if (settings.find("\"password\"") != std::string::npos) violated("the settings file holds a password");
    if (VyxUser::isLogin() &&
        kit::services::SecretStore::secret(VyxUser::kSecretService, VyxUser::kSecretAccount) !=
            VyxUser::sharedUser()->password())
        violated("the secret store lost the member's credential");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_world::start("car", kStart);
    kit::net::HttpEngine::setResponder(answer);
    Public::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_world::clock->set(kStart);
    kit::RunLoop::main().reset();
    kit::UserDefaults::standard().resetForTests();
    kit::paths::removeItem(kit::services::SecretStore::filePath());
    VyxUser::resetForTests();

    replies = fuzz_world::splitReplies(data, size);

    // A member as an older version stored it.
    kit::UserDefaults::standard().setObject(Value::dictionary({{"user_id", "57"},
                                                               {"user_name", "13800138000"},
                                                               {"phone_num", "13800138000"},
                                                               {"password", kCredential}}),
                                            VyxUser::kUserLocalKey);
    kit::UserDefaults::standard().synchronize();
    auto shared = VyxUser::sharedUser();
    checkCredentialKept();

    // The silent re-login, then the rest of the operations, as their screens read them.
    const Outcome login = ask([&](auto done) {
        VyxCarApi::login(shared->name(), shared->password(), nullptr, done,
                         RequestOptions{.showErrorDefaultMessage = false});
    });
    if (login.ok) {
        auto fresh = VyxUser::initWithDict(login.data);
        fresh->setPassword(kCredential);
        fresh->saveLocal();
    }
    checkMember(*shared);
    checkCredentialKept();

    const Outcome uploaded = ask([&](auto done) {
        VyxCarApi::uploadDriverLicenseImg(std::string(100, 'j'), shared->key(), nullptr, done);
    });
    if (uploaded.ok) {
        if (auto licence = VyxCarApi::licenseUploadFrom(uploaded.data)) {
            requireUtf8(licence->imagePath);
            shared->setDriveURL(licence->imagePath);
            shared->setDrive_status(licence->licenseStatus);
            shared->saveLocal();
        }
    }
    const Outcome reserved = ask([&](auto done) { VyxCarApi::reserveVyxCar(1, shared->key(), int64_t(kStart), nullptr, done); });
    if (reserved.ok) requireUtf8(VyxCarApi::reserveIdFrom(reserved.data));
    checkCredentialKept();

    // The car home: the first search after a failure to locate, the second after a fix.
    auto window = kit::make<kit::Window>();
    auto home = kit::make<VyxHomeViewController>();
    window->setRootViewController(Public::navigationControllerFromRootViewController(home));
    window->makeKeyAndVisible();
    kit::RunLoop::main().runFor(1.0);
    for (int search = 0; search < 2; ++search) {
        if (search == 0) home->didFailToLocateUser(*home->mapView(), {kit::LocationError::LocationUnknown, ""});
        else home->didUpdateUserLocation(*home->mapView(), kit::Location(22.52, 113.90));
        for (int turn = 0; turn < 8; ++turn) kit::RunLoop::main().runFor(1.0);
        const auto& cars = home->vyxCars();
        if (home->pins().size() != cars.size()) violated("pins that are not one per car");
        if (home->numberOfRowsInSection(*home->tableView(), 0) != int(cars.size())) violated("rows that are not one per car");
        for (size_t row = 0; row < cars.size(); ++row) {
            const float distance = cars[row]->distance();
            if (!std::isfinite(distance) || distance < 0) violated("a distance that is no distance");
            requireUtf8(cars[row]->number());
            requireUtf8(cars[row]->type());
            requireUtf8(home->pins()[row]->subtitle());
            auto cell = home->cellForRowAtIndexPath(*home->tableView(), kit::IndexPath::forRow(int(row), 0));
            requireUtf8(cell->detailTextLabel()->text());
        }
    }
    window->setRootViewController(nullptr);
    home.reset();
    window.reset();
    kit::RunLoop::main().runFor(2.0);
    TarvexEngine::shareEngine()->engine().cancelAll();
    // The windows and the position trackers the car home made.
    kit::Application::shared().resetForTests();
    kit::LocationSource::resetForTests();
    fuzz_world::leaveNothingBehind();
    kit::paths::removeItem(kit::services::SecretStore::filePath());
    VyxUser::resetForTests();
    replies.clear();
    return 0;
}

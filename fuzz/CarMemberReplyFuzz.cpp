// Answers of the car service to the member's pages: the drive records, the licence
// upload and the reservation, through the API client into the screens. The input is a
// sequence of replies separated by a blank line; each request takes the next one (a
// request after the last gets an HTTP error).
// Besides crashes, leaks and undefined behaviour, it aborts when
//   - the records' sections are not the trips plus the reservation, or a text they show
//     is not valid UTF-8;
//   - a licence path an upload answer hands on is not valid UTF-8;
//   - a reservation answer changes the member although it failed.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzWorld.h"

#include "app/PMViewController.h"
#include "carservice/VyxCar.h"
#include "carservice/VyxCarDetailViewController.h"
#include "carservice/VyxDriveUpload.h"
#include "carservice/VyxRecordViewController.h"
#include "carservice/VyxUser.h"
#include "core/PublicLook.h"
#include "core/PublicMigration.h"
#include "core/TarvexEngine.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/HttpEngine.h"
#include "kit/services/ImageDownloader.h"
#include "kit/services/ImagePickerController.h"
#include "kit/ui/Application.h"
#include "kit/ui/Image.h"
#include "kit/ui/AttributedLabel.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/Window.h"

namespace {

using kit::Value;

constexpr kit::TimeInterval kStart = 1400000000.0;

[[noreturn]] void violated(const char* what) {
    std::fprintf(stderr, "CarMemberReplyFuzz: %s\n", what);
    std::abort();
}

void requireUtf8(std::string_view text) {
    if (!kit::text::isValidUtf8(text)) violated("a text handed on is not valid UTF-8");
}

std::deque<std::string> replies;
int requests = 0;

std::optional<kit::net::HttpEngine::StubResponse> answer(const kit::net::HttpOperation&) {
    ++requests;
    if (replies.empty()) return kit::net::HttpEngine::StubResponse{500, ""};
    kit::net::HttpEngine::StubResponse response{200, replies.front()};
    replies.pop_front();
    return response;
}

void settle() {
    for (int turn = 0; turn < 8; ++turn) kit::RunLoop::main().runFor(1.0);
}

// The base screen's own, for the upload's overlay and tips.
class Host : public PMViewController {
    KIT_OBJECT;

protected:
    Host() = default;
};

void checkRecords(VyxRecordViewController& records) {
    auto& table = *records.tableView();
    const int sections = records.numberOfSections(table);
    const int expected = int(records.records().size()) + (records.hasReserve() ? 1 : 0);
    if (sections != expected) violated("sections that are not the trips and the reservation");
    for (int section = 0; section < sections; ++section) {
        auto cell = records.cellForRowAtIndexPath(table, kit::IndexPath::forRow(0, section));
        requireUtf8(cell->textLabel()->text());
        requireUtf8(cell->detailTextLabel()->text());
        auto header = records.viewForHeaderInSection(table, section);
        for (const auto& view : header->subviews())
            if (auto label = std::dynamic_pointer_cast<kit::Label>(view)) requireUtf8(label->text());
        if ((records.viewForFooterInSection(table, section) != nullptr) != (section == sections - 1))
            violated("a footer elsewhere than on the last section");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_world::start("carmember", kStart);
    kit::net::HttpEngine::setResponder(answer);
    Public::initApp();
    // The car detail's picture is a large bundle image, shared only while something
    // shows it: held here, it is decoded once rather than once an input.
    static const auto detailPicture = kit::Image::named("vyx_gudie_2.png");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_world::clock->set(kStart);
    kit::RunLoop::main().reset();
    kit::UserDefaults::standard().resetForTests();
    VyxUser::resetForTests();
    requests = 0;

    replies = fuzz_world::splitReplies(data, size);

    auto member = VyxUser::initWithDict(Value::dictionary(
        {{"user_id", 57}, {"user_name", "13800138000"}, {"phone_num", "13800138000"}, {"license_status", 1}}));
    member->setPassword("&%$#\"!");
    member->saveLocal();

    auto window = kit::make<kit::Window>();
    auto host = kit::make<Host>();
    auto nav = Public::navigationControllerFromRootViewController(host);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    kit::RunLoop::main().runFor(1.0);

    // The records, as the car home's user button opens them.
    auto records = kit::make<VyxRecordViewController>();
    nav->pushViewController(records, false);
    settle();
    checkRecords(*records);

    // A licence photo, taken and uploaded.
    VyxDriveUpload::sharedUpload()->onUploadDrive(host, nullptr);
    settle();
    const int beforeUpload = requests;
    kit::services::ImagePickerController::deliverPhoto(kit::Image::filled({40, 30}, kit::Color::white()));
    settle();
    if (requests != beforeUpload + 1) violated("a photo taken but not uploaded once");
    requireUtf8(VyxUser::sharedUser()->driveURL());

    // A reservation of a car the member has not reserved before.
    auto detail = kit::make<VyxCarDetailViewController>();
    detail->setVyxCar(VyxCar::initWithDict(Value::dictionary({{"car_id", 9}, {"plate_num", "粤B12345"}})));
    nav->pushViewController(detail, false);
    kit::RunLoop::main().runFor(1.0);
    const int32_t reservedBefore = VyxUser::sharedUser()->reserve_date();
    const int beforeReserve = requests;
    // The reservation is dated by the clock when it is sent (the screen's set-up has let
    // virtual time run on).
    const auto sentAt = int32_t(int64_t(kit::Clock::currentTime()));
    detail->onReserve();
    settle();
    if (requests == beforeReserve + 1) {
        const int32_t after = VyxUser::sharedUser()->reserve_date();
        if (after != reservedBefore && after != sentAt) violated("a reservation dated otherwise than sent");
        requireUtf8(VyxUser::sharedUser()->reserve_id());
    }

    window->setRootViewController(nullptr);
    detail.reset();
    records.reset();
    nav.reset();
    host.reset();
    window.reset();
    kit::RunLoop::main().runFor(2.0);
    TarvexEngine::shareEngine()->engine().cancelAll();
    // The windows, and the licence photo the upload kept in the image cache.
    kit::Application::shared().resetForTests();
    kit::services::ImageDownloader::resetForTests();
    fuzz_world::leaveNothingBehind();
    VyxUser::resetForTests();
    replies.clear();
    return 0;
}

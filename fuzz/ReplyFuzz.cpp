// Reply bytes from the network, through the API client's reply handling, into the
// bus models, the line-data file cache and the arrival board. Every operation of the
// file cache, the client's two reply modes and the board's refresh and change of
// waiting station see the same bytes; the first byte decides whether the same bytes
// also stand in the cache files beforehand (the "still current" path reads the file).
// Besides crashes, leaks and undefined behaviour, it aborts when
//   - a request is not answered exactly once, or is answered with an error and a
//     result together;
//   - a reply that failed every file-cache request changed a cache file;
//   - a reply the client failed changed the board's line or buses, or an answer left
//     the board without its next refresh;
//   - the board kept a bus at a station its line does not have, or its next refresh
//     would name more buses than the diagram shows;
//   - a text the models, the board's rows or an error hand on is not valid UTF-8;
//   - the city lookup stored a city from a reply the client failed, or named a city
//     folder outside the documents folder.
//   - a fetch or a post of the feedback conversation did not end in exactly one call of
//     its delegate, a failed fetch changed the conversation, the conversation stopped
//     being the one list, or a message's bubble left its bounds.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzWorld.h"

#include "bus/EleStationViewController.h"
#include "bus/WaitingViewController.h"
#include "core/Car.h"
#include "core/CityLookup.h"
#include "core/FileCache.h"
#include "core/LiveLine.h"
#include "core/PublicCity.h"
#include "core/PublicMigration.h"
#include "core/Station.h"
#include "core/SubBus.h"
#include "core/TarvexEngine.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/AttributedLabel.h"
#include "kit/ui/Label.h"
#include "kit/services/FeedbackClient.h"
#include "kit/ui/Window.h"
#include "more/FeedbackBubbleCell.h"
#include "more/FeedbackChatViewController.h"

namespace {

using kit::Value;

constexpr kit::TimeInterval kStart = 1400000000.0;

[[noreturn]] void violated(const char* what) {
    std::fprintf(stderr, "ReplyFuzz: %s\n", what);
    std::abort();
}

void requireUtf8(std::string_view text) {
    if (!kit::text::isValidUtf8(text)) violated("a text handed on is not valid UTF-8");
}

void exercise(const Station& station) { requireUtf8(station.name()); }

void exercise(const Car& car) {
    requireUtf8(car.name());
    requireUtf8(car.number());
}

void exercise(const std::shared_ptr<SubBus>& line) {
    if (!line) return;
    for (const std::string& text : {line->name(), line->original_name(), line->begin_station(), line->end_station(),
                                    line->price(), line->service_time(), line->returnEndStation()})
        requireUtf8(text);
    requireUtf8(line->description());
    for (const auto& station : line->stations()) exercise(*station);
    if (line->referStation()) exercise(*line->referStation());
    for (const auto& car : line->cars()) {
        exercise(*car);
        requireUtf8(line->tipFromCar(*car));
    }
    (void)line->isService(kit::Clock::currentTime());
}

// The board's line: the seeds' M101 (stations 100844 to 100858), waiting at its
// seventh station, with a data version so that either form of answer is in place.
std::shared_ptr<SubBus> boardLine() {
    auto line = std::make_shared<SubBus>();
    line->setKey(1032);
    line->setReturnKey(1033);
    line->setName("M101");
    line->setService_time("06:30-22:30");
    line->setUpdate_at(1);
    std::vector<std::shared_ptr<Station>> stations;
    for (int i = 0; i < 15; ++i) {
        auto station = std::make_shared<Station>();
        station->setKey(100844 + i);
        station->setName("站" + std::to_string(i));
        station->setSeq(i);
        stations.push_back(station);
    }
    line->setStations(stations);
    line->setReferStation(stations[6]);
    line->setReferIndex(6);
    return line;
}

void exercise(EleStationViewController& board) {
    if (!board.trackTimer() || !board.trackTimer()->isValid()) violated("an answer left the board without its refresh");
    requireUtf8(board.title());
    requireUtf8(board.titleLabel()->text());
    requireUtf8(board.waitText());
    const auto& line = *board.sub();
    for (const auto& car : line.cars())
        if (car->key() != 0 && line.indexOfStationKey(car->stationId()) < 0)
            violated("a bus at a station the line does not have was kept");
    const std::string ids = board.getCarIDs();
    if (!ids.empty() && size_t(std::count(ids.begin(), ids.end(), ',')) + 1 > LiveLine::maxShownBuses)
        violated("a refresh would name more buses than the diagram shows");
    auto table = board.outlet<kit::TableView>("tableView");
    for (int row = 0; row < board.numberOfRowsInSection(*table, 0); ++row)
        requireUtf8(board.cellForRowAtIndexPath(*table, kit::IndexPath::forRow(row, 0))->textLabel()->text());
    exercise(board.sub());
}

// Every file under the folder, with its bytes.
std::map<std::string, std::string> filesUnder(const std::string& folder) {
    std::map<std::string, std::string> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file()) files[it->path().string()] = kit::paths::readFile(it->path().string()).value_or("");
    }
    return files;
}

// The answers one request got.
struct Answers {
    int count = 0;
    bool failed = false;

    void answer(const ApiError* error) {
        if (++count > 1) violated("a request was answered more than once");
        failed = error != nullptr;
        if (error) requireUtf8(error->localizedDescription);
    }
};

// What the feedback conversation's delegate heard.
struct FeedbackAnswers : kit::services::FeedbackDataDelegate {
    void fetchFinished(const std::optional<kit::services::FeedbackError>& error) override {
        ++fetches;
        fetchFailed = error.has_value();
        if (error) requireUtf8(error->debugDescription());
    }
    void postFinished(const std::optional<kit::services::FeedbackError>& error) override {
        ++posts;
        if (error) requireUtf8(error->debugDescription());
    }
    int fetches = 0;
    int posts = 0;
    bool fetchFailed = false;
};

std::shared_ptr<kit::Window> fuzzWindow;

void exerciseFeedback() {
    auto client = kit::services::FeedbackClient::sharedInstance();
    const auto list = client->conversation();
    const auto before = *list;
    auto answers = std::make_shared<FeedbackAnswers>();
    client->setAppkey("5f3c2a9e81b04d67c2e9a013", answers);
    client->fetch();
    client->post(Value::dictionary({{"content", "[深圳]你好"}}));
    kit::RunLoop::main().runFor(1.0);
    if (answers->fetches != 1 || answers->posts != 1) violated("a feedback request did not end in exactly one call");
    if (client->conversation() != list) violated("the conversation is no longer the one list");
    if (answers->fetchFailed && *list != before) violated("a failed fetch changed the conversation");

    // The screen shows what the bytes made of the conversation, bubble by bubble.
    auto chat = kit::make<FeedbackChatViewController>();
    chat->setAppkey("5f3c2a9e81b04d67c2e9a013");
    fuzzWindow->addSubview(chat->view());
    chat->refreshTrigger();
    kit::RunLoop::main().runFor(1.5);
    chat->view()->layoutIfNeeded();
    for (const auto& row : chat->tableView()->visibleCells()) {
        auto cell = std::dynamic_pointer_cast<FeedbackBubbleCell>(row);
        if (!cell) violated("a row of the conversation is not a bubble");
        cell->layoutSubviews();
        requireUtf8(cell->contentLabel()->text());
        requireUtf8(cell->timeLabel()->text());
        const kit::Rect bubble = cell->talkImageView()->frame();
        if (!(bubble.width() >= 20 && bubble.width() <= FeedbackBubbleCell::kTextWidth + 20) ||
            !std::isfinite(bubble.height()))
            violated("a bubble left its bounds");
    }
    chat->view()->removeFromSuperview();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_world::start("reply", kStart);
    static auto window = kit::make<kit::Window>();
    window->makeKeyAndVisible();
    fuzzWindow = window;
    Public::initApp();
    auto& defaults = kit::UserDefaults::standard();
    // The board's guide would wait for a tap; its reminders are evaluated after every answer.
    defaults.setBool(false, kGuideEleKey);
    defaults.setBool(true, kTimeSwitchKey);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_world::reply.assign(reinterpret_cast<const char*>(data), size);
    // The same input behaves the same whatever ran before it.
    fuzz_world::clock->set(kStart);
    // Every input finds the rider on a first run, before the lookup stored a city.
    kit::UserDefaults::standard().removeObjectForKey(kCityNameKey);
    kit::UserDefaults::standard().removeObjectForKey(kCityNumberKey);
    const std::string documents = kit::paths::documents();
    const std::string city = kit::paths::join(documents, Public::cityNumber());
    std::filesystem::remove_all(documents);
    kit::paths::createDirectories(city);
    if (size > 0 && (data[0] & 1)) {
        for (const std::string& file : {kit::paths::join(city, "1路"), kit::paths::join(city, "alllines"),
                                        kit::paths::join(documents, "OpenCities")})
            kit::paths::writeFileAtomically(file, fuzz_world::reply);
    }
    const auto filesBefore = filesUnder(documents);

    // The file cache's requests first, then the client's two reply modes.
    constexpr size_t kFileCacheRequests = 5;
    std::vector<Answers> answers(kFileCacheRequests + 3);
    size_t next = 0;
    auto cache = FileCache::sharedCache();
    for (const char* type : {"type_id", "type_name"}) {
        cache->onGetDataFromParam(
            Value::dictionary({{"type", type}, {"id", 20001}, {"name", "1路"}}),
            [&answer = answers[next++]](const std::shared_ptr<SubBus>& line,
                                        const std::vector<std::shared_ptr<SubBus>>& lines, const ApiError* error) {
                answer.answer(error);
                if (error && (line || !lines.empty())) violated("a line handed on with an error");
                exercise(line);
                for (const auto& l : lines) exercise(l);
            });
    }
    // A failure hands on the stored lines together with the error, by design.
    cache->onGetAllLinesFromParam(Value(), [&answer = answers[next++]](const std::vector<std::shared_ptr<SubBus>>& lines,
                                                                        const ApiError* error) {
        answer.answer(error);
        for (const auto& l : lines) exercise(l);
    });
    auto listHandler = [](Answers& answer) {
        return [&answer](const Value& list, const ApiError* error) {
            answer.answer(error);
            if (error && !list.isNull()) violated("a list handed on with an error");
        };
    };
    cache->onGetTrackFromParam(Value::dictionary({{"id", 20001}}), listHandler(answers[next++]));
    cache->onGetOpenCitiesFromParam(Value(), listHandler(answers[next++]));
    for (const bool unwrap : {true, false}) {
        Answers& answer = answers[next++];
        TarvexEngine::shareEngine()->pathURL(
            TarvexEngine::busOperationURL(), Value::dictionary({{"method", "getnearcarinfo"}}), "GET",
            RequestOptions{.returnDataFromKey = unwrap}, nullptr, [&answer](const ApiResult& reply) {
                answer.answer(reply.ok() ? nullptr : &reply.error());
                if (!reply.ok()) return;
                for (const auto& car : Car::buildUpWithValue(reply.data())) exercise(*car);
                for (const auto& station : Station::buildUpWithValue(reply.data()["stations"])) exercise(*station);
            });
    }

    // The city lookup of a first run takes the bytes as its answer.
    bool cityChanged = false;
    CityLookup::lookUp({22.5, 114.0}, nullptr, [&answer = answers[next++], &cityChanged](bool changed) {
        answer.answer(nullptr);
        cityChanged = changed;
    });

    // Stubbed replies arrive on the next turn of the run loop; a second of virtual time
    // is ample, and far from the requests' timeout.
    kit::RunLoop::main().runFor(1.0);
    bool everyFileCacheRequestFailed = true;
    for (size_t i = 0; i < answers.size(); ++i) {
        if (answers[i].count == 0) violated("a request was never answered");
        if (i < kFileCacheRequests) everyFileCacheRequestFailed &= answers[i].failed;
    }
    if (everyFileCacheRequestFailed && filesUnder(documents) != filesBefore)
        violated("a failed reply changed the cache files");

    // The arrival board takes the bytes as a refresh's answer, then as a change of
    // waiting station's; it unwraps the reply as the client's first mode did.
    const bool clientFailed = answers[kFileCacheRequests].failed;
    if (clientFailed && (Public::isSetCity() || cityChanged)) violated("a failed lookup stored a city");
    if (const std::string name = FileCache::folderNameForCity(Public::cityNumber());
        name == "." || name == ".." || name.find('/') != std::string::npos)
        violated("a city code named a folder outside the documents folder");
    requireUtf8(Public::cityName());
    auto board = kit::make<EleStationViewController>();
    auto line = boardLine();
    board->setSub(line);
    board->setChangeStation(line->referStation());
    board->view();
    for (bool change : {false, true}) {
        const auto before = board->sub();
        const auto buses = before->cars();
        if (change) {
            // The refresh's answer may have replaced the line's stations with fewer.
            const auto stations = line->stations();
            if (stations.empty()) break;
            board->sendChangeStation(stations[std::min<size_t>(9, stations.size() - 1)]);
        } else {
            board->loadLineShowMsg(Value(false));
        }
        kit::RunLoop::main().runFor(1.0);
        if (clientFailed && (board->sub() != before || board->sub()->cars() != buses))
            violated("a failed reply changed the board");
        exercise(*board);
    }
    exerciseFeedback();
    return 0;
}

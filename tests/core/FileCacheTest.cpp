// The line-data file cache over real loopback HTTP against the in-process simulator,
// on a virtual clock: what is sent, what is stored under the documents folder and what
// callers get back from the reply or from the file.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "util/GlobalPopupAlert.h"
#include "core/Connect.h"
#include "core/FileCache.h"
#include "core/PublicCity.h"
#include "core/SubBus.h"
#include "core/TarvexEngine.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/HttpEngine.h"
#include "kit/net/Reachability.h"
#include "kit/ui/Application.h"
#include "kit/ui/Label.h"
#include "kit/ui/Window.h"
#include "sim/Simulator.h"
#include "support/CoreTesting.h"
#include "support/NetworkTesting.h"
#include "support/SharedClock.h"

namespace {

using testing_support::clearToast;
using testing_support::toast;

using kit::Value;
using kit::net::NetworkStatus;
using Lines = std::vector<std::shared_ptr<SubBus>>;

// The city whose folder SetUp creates. Line files and "alllines" are stored under
// documents/<kCity>.
constexpr const char* kCity = "860515";

std::string documentsFile(const std::string& name) { return kit::paths::join(kit::paths::documents(), name); }
std::string cityFile(const std::string& name) { return kit::paths::join(documentsFile(kCity), name); }
std::string trackFile(int64_t id) { return kit::paths::join(documentsFile("tracks"), std::to_string(id)); }
// A missing file reads as "(none)", so comparing an absent file with its earlier state still
// compares strings.
std::string contents(const std::string& path) { return kit::paths::readFile(path).value_or("(none)"); }

// Only kind and errcode are set; all other fault fields keep their defaults.
sim::Fault fault(sim::Fault::Kind kind, int errcode = 0) {
    sim::Fault f;
    f.kind = kind;
    f.errcode = errcode;
    return f;
}

// Exactly this reply, once.
sim::Fault reply(std::string body) {
    sim::Fault f = fault(sim::Fault::Kind::Body);
    f.body = std::move(body);
    return f;
}

// What a completion brought; calls counts them, there must be exactly one.
struct ListOutcome {
    // error is copied only when the callback passes a non-null pointer, so has_value() says
    // whether an error reached the caller.
    int calls = 0;
    Value list;
    std::optional<ApiError> error;
};

struct LinesOutcome {
    int calls = 0;
    Lines lines;
    std::optional<ApiError> error;
};

struct DataOutcome {
    int calls = 0;
    std::shared_ptr<SubBus> line;
    Lines lines;
    std::optional<ApiError> error;
};

// Runs the cache against the in-process simulator. Every test talks to the simulator's hosts and
// shares its clock.
class FileCacheTest : public testing_support::CoreWorldTest {
protected:
    // The world's clock starts at testing_support::kServiceTime.
    FileCacheTest() : WorldTest(testing_support::kServiceTime) {}

    void SetUp() override {
        window->makeKeyAndVisible();
        // Created up front, as test 949 creates the folder for other codes before lines are stored
        // in it.
        ASSERT_TRUE(kit::paths::createDirectories(documentsFile(kCity)));
        ASSERT_TRUE(simulator.start());
        // With one virtual clock for client and server, runFor(30) at 468 can move the client past
        // its timeout.
        testing_support::shareClock(simulator);
        // Each simulated host:port is mapped to the simulator's local address, so the engine's
        // requests reach it over loopback.
        for (const auto& [hostAndPort, address] : simulator.hostMappings())
            kit::net::HttpEngine::setHostMapping(hostAndPort, address);
    }

    void TearDown() override {
        // Cancels requests still queued so that none of them completes during the next test.
        TarvexEngine::shareEngine()->engine().cancelAll();
        // stop() returns once the server has closed its connections; a connection the
        // engine keeps is then seen closed by the next request that would take it,
        // which opens another, so no later test inherits a dead one.
        simulator.stop();
    }

    static FileCache& cache() { return *FileCache::sharedCache(); }

    // Set while the server holds every request without answering.
    bool serverSilent = false;

    // Until the request made after `logged` requests is done with. A second callback
    // would have come by then.
    template <class Outcome>
    void await(const Outcome& outcome, size_t logged) {
        if (serverSilent) {
            // The server holds the request: only the client's 30-second timeout, on the
            // virtual clock, can end it.
            ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return simulator.requests().size() > logged; }));
            EXPECT_EQ(outcome.calls, 0) << "answered before the timeout";
            kit::RunLoop::main().runFor(30);
        }
        ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return outcome.calls > 0; }));
        // Waits until no request is in flight, so a second callback would already have arrived
        // when the count is checked.
        EXPECT_TRUE(testing_support::awaitNetworkQuiet());
        EXPECT_EQ(outcome.calls, 1);
    }

    ListOutcome cities() {
        // The log size is taken before the call, so await waits for this call's request and not
        // for an earlier one.
        const size_t logged = simulator.requests().size();
        ListOutcome outcome;
        // outcome is captured by reference. That holds because await returns only after the
        // callback has run.
        cache().onGetOpenCitiesFromParam({}, [&outcome](const Value& list, const ApiError* error) {
            ++outcome.calls;
            outcome.list = list;
            if (error) outcome.error = *error;
        });
        await(outcome, logged);
        return outcome;
    }

    ListOutcome track(int64_t id) {
        const size_t logged = simulator.requests().size();
        ListOutcome outcome;
        // The id is formatted with %lld, so ids beyond 32 bits are sent whole (test 854).
        cache().onGetTrackFromParam(Value::dictionary({{"id", kit::text::format("%lld", (long long)id)}}),
                                    [&outcome](const Value& list, const ApiError* error) {
                                        ++outcome.calls;
                                        outcome.list = list;
                                        if (error) outcome.error = *error;
                                    });
        await(outcome, logged);
        return outcome;
    }

    LinesOutcome lines(bool openOnly = false) {
        const size_t logged = simulator.requests().size();
        LinesOutcome outcome;
        auto done = [&outcome](const Lines& lines, const ApiError* error) {
            ++outcome.calls;
            outcome.lines = lines;
            if (error) outcome.error = *error;
        };
        // openOnly selects the open-lines call. Otherwise every line is asked for.
        if (openOnly) cache().onGetOpenLinesFromParam({}, done);
        else cache().onGetAllLinesFromParam({}, done);
        await(outcome, logged);
        return outcome;
    }

    DataOutcome line(const Value& param) {
        const size_t logged = simulator.requests().size();
        DataOutcome outcome;
        cache().onGetDataFromParam(param, [&outcome](const std::shared_ptr<SubBus>& line, const Lines& lines,
                                                     const ApiError* error) {
            ++outcome.calls;
            outcome.line = line;
            outcome.lines = lines;
            if (error) outcome.error = *error;
        });
        await(outcome, logged);
        return outcome;
    }

    // As the board asks: by direction id, with the rider's position at a station.
    static Value byId(const sim::Line& line, const sim::Direction& direction, size_t riderAt = 0,
                      std::optional<std::string> name = std::nullopt) {
        // The rider stands at station riderAt of the direction. Its position goes out as lat and
        // lng with six decimals.
        const sim::GeoPoint rider = direction.stations[riderAt].position;
        return Value::dictionary(
            {{"type", "type_id"},
             {"id", kit::text::format("%d", direction.id)},
             {"name", name.value_or(line.name)},
             {"param", Value::dictionary({{"lat", kit::text::format("%.6f", rider.lat)},
                                          {"lng", kit::text::format("%.6f", rider.lng)}})},
             {"other_param", Value::dictionary({{"showErrorDefaultMessage", "NO"}})}});
    }

    // Finds the first open line in kCity with this many directions. If there is none, it records a
    // failure and returns the first line so the test can go on.
    const sim::Line& lineWithDirections(size_t count) const {
        for (const sim::Line* line : simulator.city().linesOf(kCity))
            if (line->open && line->directions.size() == count) return *line;
        ADD_FAILURE() << "no open line with " << count << " directions";
        return *simulator.city().linesOf(kCity).front();
    }

    // Scans the log from the end to find the latest request of this operation. A default Call is
    // returned with a failure when there is none.
    sim::Call lastCall(const std::string& operation) const {
        const auto calls = simulator.requests();
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->operation() == operation) return *it;
        ADD_FAILURE() << "no " << operation << " request";
        return {};
    }

    std::shared_ptr<kit::Window> window = kit::make<kit::Window>();
    sim::Simulator simulator;
};

// --- Files ---------------------------------------------------------------------------

struct FileNameCase {
    std::string line;
    std::string file;
};

// Every "%XX" back to its byte: the escaped names must give the names back.
std::string unescaped(const std::string& file) {
    std::string name;
    for (size_t i = 0; i < file.size(); ++i) {
        if (file[i] == '%' && i + 2 < file.size()) {
            // The two characters after "%" are read as hexadecimal.
            name += char(std::stoi(file.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            name += file[i];
        }
    }
    return name;
}

TEST(FileCacheNames, EscapeOnlyWhatWouldLeaveOrCollide) {
    // Only "/", "\\", "%", NUL and a leading "." are escaped, plus the first letter of the exact
    // name "alllines". "x.y" and "alllines2" pass unchanged, and "%2F" becomes "%252F" so it
    // cannot collide with "/".
    const std::vector<FileNameCase> cases = {
        {"1路", "1路"},
        {"高峰专线12", "高峰专线12"},
        {"x.y", "x.y"},
        {"alllines2", "alllines2"},
        {"../x", "%2E.%2Fx"},
        {"a/b", "a%2Fb"},
        {"/", "%2F"},
        {".", "%2E"},
        {"..", "%2E."},
        {".hidden", "%2Ehidden"},
        {"%", "%25"},
        {"%2F", "%252F"},
        {"a\\b", "a%5Cb"},
        {std::string("a\0b", 3), "a%00b"},
        {"alllines", "%61lllines"},
    };
    // Collected in a set, so that two lines sharing one file would make the size check below fail.
    std::set<std::string> files;
    for (const FileNameCase& c : cases) {
        const std::string file = FileCache::fileNameForLine(c.line);
        EXPECT_EQ(file, c.file) << c.line;
        EXPECT_EQ(unescaped(file), c.line);
        files.insert(file);
    }
    // No two lines share a file, and none takes the folder's own file.
    EXPECT_EQ(files.size(), cases.size());
    EXPECT_EQ(files.count("alllines"), 0u);
    // A line without a name has no file at all, rather than one that all such lines share.
    EXPECT_EQ(FileCache::fileNameForLine(""), "");
}

// City codes come from the server and name folders beside the cache's own entries.
TEST(FileCacheNames, CityCodesStayOneFolderBesideTheCachesOwnEntries) {
    // Codes use the same escaping. A code equal to one of the cache's own entries ("OpenCities",
    // "tracks", "qvpm.shenzhen") has its first letter escaped, and "0.5" passes as it is.
    const std::vector<FileNameCase> cases = {
        {"860515", "860515"},
        {"862307", "862307"},
        {"0.5", "0.5"},
        {"../../outside", "%2E.%2F..%2Foutside"},
        {"..", "%2E."},
        {"86/05", "86%2F05"},
        {"OpenCities", "%4FpenCities"},
        {"tracks", "%74racks"},
        {"qvpm.shenzhen", "%71vpm.shenzhen"},
        {"%41", "%2541"},
        {"8%", "8%25"},
        {std::string("8\0", 2), "8%00"},
    };
    std::set<std::string> folders;
    for (const FileNameCase& c : cases) {
        const std::string folder = FileCache::folderNameForCity(c.line);
        EXPECT_EQ(folder, c.file) << c.line;
        EXPECT_EQ(unescaped(folder), c.line);
        folders.insert(folder);
    }
    EXPECT_EQ(folders.size(), cases.size());
    EXPECT_EQ(FileCache::folderNameForCity(""), "");
}

// A stored file is used only when it is a JSON dictionary; anything else is absent.
TEST(FileCacheFiles, StoredVersionAndData) {
    const std::string path = kit::paths::join(kit::paths::documents(), "stored");
    struct Case {
        std::optional<std::string> content;
        std::string version;
        kit::Value data;
    };
    // A missing file, an empty one, cut-off JSON or a top-level array all give version "0" and
    // null data. tm may be a number or a string, 4294967297 is kept whole, and a null or missing
    // tm gives "0" even when data is present.
    const std::vector<Case> cases = {
        {std::nullopt, "0", {}},
        {"", "0", {}},
        {"{\"tm\":12,", "0", {}},
        {R"([{"tm":12}])", "0", {}},
        {R"({"tm":12,"data":[1,2]})", "12", kit::Value::array({1, 2})},
        {R"({"tm":"20140513","data":{"a":1}})", "20140513", kit::Value::dictionary({{"a", 1}})},
        {R"({"tm":4294967297})", "4294967297", {}},
        {R"({"tm":null,"data":null})", "0", {}},
        {R"({"data":[1]})", "0", kit::Value::array({1})},
        // Malformed UTF-8 is read, not rejected.
        {"{\"tm\":3,\"data\":[\"\xff\"]}", "3", kit::Value::array({"\xEF\xBF\xBD"})},
    };
    for (const Case& c : cases) {
        kit::paths::removeItem(path);
        if (c.content) {
            ASSERT_TRUE(kit::paths::writeFileAtomically(path, *c.content));
        }
        EXPECT_EQ(FileCache::lastmodiFromPath(path), c.version) << c.content.value_or("(none)");
        EXPECT_EQ(FileCache::dataFromPath(path), c.data) << c.content.value_or("(none)");
    }
    // Something that cannot be read as a file.
    kit::paths::removeItem(path);
    // A folder at the path cannot be read as a file: version "0" and null data.
    ASSERT_TRUE(kit::paths::createDirectories(path));
    EXPECT_EQ(FileCache::lastmodiFromPath(path), "0");
    EXPECT_TRUE(FileCache::dataFromPath(path).isNull());
    kit::paths::removeItem(path);
}

// --- One line ------------------------------------------------------------------------

TEST_F(FileCacheTest, FirstRequestForALineSendsVersionZeroAndStoresTheReply) {
    const sim::Line& busLine = lineWithDirections(2);
    const sim::Direction& outbound = busLine.directions[0];
    const sim::Direction& back = busLine.directions[1];

    // Starts a request only to look at the queue. It is cancelled at 689, so the measured call
    // below starts fresh.
    cache().onGetDataFromParam(byId(busLine, outbound, 3), [](auto&&...) {});
    // Tagged with the cache, so that no screen's back action cancels it.
    const auto queued = TarvexEngine::shareEngine()->engine().operations();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0]->tag(), "FileCache");
    TarvexEngine::shareEngine()->engine().cancelAll();

    // With no stored file, the request sends lastmodi "0". It goes to getnearcarinfov4 by
    // sublineid with the rider's latitude and no line_name.
    const DataOutcome outcome = line(byId(busLine, outbound, 3));
    const sim::Call sent = lastCall("getnearcarinfov4");
    EXPECT_EQ(sent.param("lastmodi"), "0");
    EXPECT_EQ(sent.param("sublineid"), std::to_string(outbound.id));
    EXPECT_EQ(sent.param("lat"), kit::text::format("%.6f", outbound.stations[3].position.lat));
    EXPECT_FALSE(sent.has("line_name"));

    // The reply is stored under the line's name with the server's version, and it holds both
    // directions.
    const std::string file = cityFile(busLine.name);
    EXPECT_EQ(FileCache::lastmodiFromPath(file), std::to_string(simulator.world().version("line")));
    EXPECT_EQ(FileCache::dataFromPath(file)["dir"].size(), 2u);

    ASSERT_FALSE(outcome.error);
    // An answer for a single line leaves the candidate list empty.
    EXPECT_TRUE(outcome.lines.empty());
    ASSERT_TRUE(outcome.line);
    const SubBus& line = *outcome.line;
    EXPECT_EQ(line.key(), outbound.id);
    EXPECT_EQ(line.name(), busLine.name);
    EXPECT_TRUE(line.isOpen());
    // The return key and return end station come from the other direction in the same reply.
    EXPECT_EQ(line.returnKey(), back.id);
    EXPECT_EQ(line.returnEndStation(), back.stations.back().name);
    ASSERT_EQ(line.stations().size(), outbound.stations.size());
    for (size_t i = 0; i < outbound.stations.size(); ++i) {
        EXPECT_EQ(line.stations()[i]->key(), outbound.stations[i].id);
        EXPECT_NEAR(line.stations()[i]->coordinate().latitude, outbound.stations[i].position.lat, 1e-5);
    }
    ASSERT_TRUE(line.referStation());
    EXPECT_EQ(line.referStation()->key(), outbound.stations[3].id);
    EXPECT_EQ(line.referIndex(), 0);
    ASSERT_FALSE(line.cars().empty());
    // Each car's station index must match the index of its station within the direction.
    for (const auto& car : line.cars())
        EXPECT_EQ(car->stationIndex(), outbound.stationIndex(int(car->stationId())));
}

TEST_F(FileCacheTest, ACurrentVersionTakesStationsFromTheFileAndBusesFromTheReply) {
    const sim::Line& busLine = lineWithDirections(2);
    const sim::Direction& outbound = busLine.directions[0];
    line(byId(busLine, outbound, 3));

    // Mark the stored copy, and strip its real-time part, to tell where each part comes from.
    const std::string file = cityFile(busLine.name);
    // Renames the first station of the first direction and empties cars and station in the stored
    // copy. A name from the file can then be told apart from data from the reply.
    Value stored = kit::Value::parseJSON(contents(file)).value();
    Value data = stored["data"];
    Value dirs = data["dir"];
    Value first = dirs[0];
    Value stations = first["stations"];
    stations.mutableArray()[0].set("name", "旧站名");
    first.set("stations", stations);
    dirs.mutableArray()[0] = first;
    data.set("dir", dirs);
    data.set("cars", Value::array());
    data.set("station", Value::dictionary());
    stored.set("data", data);
    ASSERT_TRUE(kit::paths::writeFileAtomically(file, stored.toJSON()));

    // The request sends the stored version. The renamed station shows that stations come from the
    // file, while the refer station at index 5 and the cars come from the reply.
    const DataOutcome outcome = line(byId(busLine, outbound, 5));
    EXPECT_EQ(lastCall("getnearcarinfov4").param("lastmodi"), std::to_string(simulator.world().version("line")));
    ASSERT_TRUE(outcome.line);
    EXPECT_EQ(outcome.line->stations().at(0)->name(), "旧站名");
    EXPECT_EQ(outcome.line->name(), busLine.name);
    EXPECT_EQ(outcome.line->referStation()->key(), outbound.stations[5].id);
    EXPECT_FALSE(outcome.line->cars().empty());
    // The stored copy is kept as it was.
    EXPECT_EQ(contents(file), stored.toJSON());
}

TEST_F(FileCacheTest, AskingByIdPicksThatDirectionFromTheSharedFile) {
    const sim::Line& busLine = lineWithDirections(2);
    const sim::Direction& outbound = busLine.directions[0];
    const sim::Direction& back = busLine.directions[1];
    struct Case {
        const sim::Direction& asked;
        const sim::Direction& other;
    };
    // The second time the directions come from the file the first request stored.
    for (const Case& c : {Case{back, outbound}, Case{outbound, back}, Case{back, outbound}}) {
        // The first request stores both directions. Later requests pick the asked direction from
        // that file and the return direction from the other one.
        const DataOutcome outcome = line(byId(busLine, c.asked));
        ASSERT_TRUE(outcome.line);
        EXPECT_EQ(outcome.line->key(), c.asked.id);
        EXPECT_EQ(outcome.line->returnKey(), c.other.id);
        EXPECT_EQ(outcome.line->returnEndStation(), c.other.stations.back().name);
        EXPECT_EQ(outcome.line->stations().back()->key(), c.asked.stations.back().id);
    }
    // Both directions share one file named after the line.
    EXPECT_EQ(kit::paths::contentsOfDirectory(documentsFile(kCity)), std::vector<std::string>{busLine.name});
}

TEST_F(FileCacheTest, ALineWithOneDirectionHasNoReturn) {
    const sim::Line& busLine = lineWithDirections(1);
    const DataOutcome outcome = line(byId(busLine, busLine.directions[0]));
    ASSERT_TRUE(outcome.line);
    EXPECT_EQ(outcome.line->key(), busLine.directions[0].id);
    // With no second direction, the return key is 0 and the return end station is empty.
    EXPECT_EQ(outcome.line->returnKey(), 0);
    EXPECT_EQ(outcome.line->returnEndStation(), "");
}

TEST_F(FileCacheTest, ANameMatchingSeveralLinesGivesTheCandidates) {
    // Picks a text that matches several lines but is not itself the name of a line.
    std::string text;
    for (const char* candidate : {"路", "M", "专线", "1"})
        if (simulator.city().search(kCity, candidate).size() > 1 && !simulator.city().line(kCity, candidate)) {
            text = candidate;
            break;
        }
    ASSERT_FALSE(text.empty());

    // A type_name request goes to getnearcarinfov3 with line_name and no sublineid.
    const DataOutcome outcome =
        line(Value::dictionary({{"type", "type_name"}, {"name", text}, {"param", Value::dictionary()}}));
    const sim::Call sent = lastCall("getnearcarinfov3");
    EXPECT_EQ(sent.param("line_name"), text);
    EXPECT_EQ(sent.param("lastmodi"), "0");
    EXPECT_FALSE(sent.has("sublineid"));
    EXPECT_FALSE(outcome.error);
    EXPECT_FALSE(outcome.line);
    ASSERT_GT(outcome.lines.size(), 1u);
    for (const auto& candidate : outcome.lines) EXPECT_TRUE(kit::text::contains(candidate->name(), text));
    // Candidates are not stored: the city folder stays empty.
    EXPECT_TRUE(kit::paths::contentsOfDirectory(documentsFile(kCity)).empty());
}

TEST_F(FileCacheTest, AskingByNameTakesTheDirectionTheServerChose) {
    const sim::Line& busLine = lineWithDirections(2);
    const sim::Direction& outbound = busLine.directions[0];
    const sim::Direction& back = busLine.directions[1];
    // The server answers for the direction passing nearest to the rider; only "type_name"
    // follows its choice, any other type asks by name but keeps the first direction.
    struct Case {
        const char* type;
        const sim::Direction& chosen;
        const sim::Direction& other;
    };
    for (const Case& c : {Case{"type_name", back, outbound}, Case{"type_name", back, outbound},
                          Case{"by_name", outbound, back}}) {
        SCOPED_TRACE(c.type);
        // The param is built by id for the back direction and then retyped. The id is still
        // present, but no sublineid is sent. The second type_name case reads the file the first
        // one stored.
        Value param = byId(busLine, back, 5);
        param.set("type", c.type);
        const DataOutcome outcome = line(param);
        const sim::Call sent = lastCall("getnearcarinfov3");
        EXPECT_EQ(sent.param("line_name"), busLine.name);
        EXPECT_FALSE(sent.has("sublineid"));
        ASSERT_TRUE(outcome.line);
        EXPECT_EQ(outcome.line->key(), c.chosen.id);
        EXPECT_EQ(outcome.line->returnKey(), c.other.id);
        EXPECT_EQ(outcome.line->referStation()->key(), back.stations[5].id);
    }
    EXPECT_TRUE(kit::paths::fileExists(cityFile(busLine.name)));
}

TEST_F(FileCacheTest, LineNamesAreFilesInsideTheCityFolder) {
    const sim::Line& busLine = lineWithDirections(2);
    // Stores "alllines" first. It must be unchanged after a line literally named "alllines" is
    // saved.
    lines();
    const std::string allLines = contents(cityFile("alllines"));
    const std::vector<std::string> documents = kit::paths::contentsOfDirectory(kit::paths::documents());

    // "%2E.%2Fx" is the escaped form of "../x" used as a name of its own. It must get a file
    // separate from "../x".
    const std::vector<std::string> names = {"../x", "a/b", ".", "alllines", "%2E.%2Fx"};
    for (const std::string& name : names) {
        const DataOutcome outcome = line(byId(busLine, busLine.directions[0], 0, name));
        ASSERT_TRUE(outcome.line) << name;
        EXPECT_EQ(outcome.line->stations().size(), busLine.directions[0].stations.size()) << name;
        EXPECT_EQ(lastCall("getnearcarinfov4").param("lastmodi"), "0") << name;
        EXPECT_TRUE(kit::paths::fileExists(cityFile(FileCache::fileNameForLine(name)))) << name;
    }
    // One file for each name, plus "alllines".
    EXPECT_EQ(kit::paths::contentsOfDirectory(documentsFile(kCity)).size(), names.size() + 1);
    EXPECT_EQ(contents(cityFile("alllines")), allLines);
    // Nothing appears beside the city folder in documents.
    EXPECT_EQ(kit::paths::contentsOfDirectory(kit::paths::documents()), documents);
}

TEST_F(FileCacheTest, IdsBeyond32BitsAreSentWhole) {
    // 4294967297 does not fit in 32 bits, so a truncated id would show in the logged sublineid.
    const int64_t id = 4294967297;
    const DataOutcome data = line(Value::dictionary(
        {{"id", id}, {"name", "x"}, {"other_param", Value::dictionary({{"showErrorDefaultMessage", "NO"}})}}));
    EXPECT_EQ(lastCall("getnearcarinfov4").param("sublineid"), "4294967297");
    // The server rejects this id with code 10001, but the sent parameter proves the id reached it
    // whole.
    ASSERT_TRUE(data.error);
    EXPECT_EQ(data.error->code, 10001);

    track(id);
    EXPECT_EQ(lastCall("get_track").param("sublineID"), "4294967297");
}

TEST_F(FileCacheTest, ACurrentVersionWithoutAFileGivesTheBusesAlone) {
    const sim::Line& busLine = lineWithDirections(2);
    const sim::Direction& outbound = busLine.directions[0];
    // A current version (tm 0) with only line, station and one car, and no dir.
    simulator.setFault("getnearcarinfov4",
                       reply(kit::text::format(R"({"success":true,"tm":0,"data":{"line":%d,"station":{"id":%d},)"
                                               R"("cars":[{"carid":9,"stationid":%d}]}})",
                                               outbound.id, outbound.stations[2].id, outbound.stations[1].id)));
    const DataOutcome outcome = line(byId(busLine, outbound));
    ASSERT_TRUE(outcome.line);
    // With no file to take stations from, the line has key 0, no name and no stations. Only the
    // refer station and the car come from the reply, and the car's stationIndex() is 0.
    EXPECT_EQ(outcome.line->key(), 0);
    EXPECT_EQ(outcome.line->name(), "");
    EXPECT_TRUE(outcome.line->stations().empty());
    EXPECT_EQ(outcome.line->referStation()->key(), outbound.stations[2].id);
    ASSERT_EQ(outcome.line->cars().size(), 1u);
    EXPECT_EQ(outcome.line->cars()[0]->stationIndex(), 0);
    // Nothing is stored for this reply.
    EXPECT_FALSE(kit::paths::fileExists(cityFile(busLine.name)));
}

// Lines asked for without a name: before, they all shared one file, and the second
// line was built from the first one's stations.
TEST_F(FileCacheTest, LinesWithoutANameShareNoFile) {
    std::vector<const sim::Line*> open;
    for (const sim::Line* busLine : simulator.city().linesOf(kCity))
        if (busLine->open) open.push_back(busLine);
    ASSERT_GE(open.size(), 2u);
    // The third pass repeats the first line. A file shared between nameless lines would then show
    // the second line's stations.
    for (const sim::Line* busLine : {open[0], open[1], open[0]}) {
        const sim::Direction& direction = busLine->directions[0];
        const DataOutcome outcome = line(byId(*busLine, direction, 0, ""));
        EXPECT_EQ(lastCall("getnearcarinfov4").param("lastmodi"), "0") << "no version without a file";
        ASSERT_TRUE(outcome.line);
        EXPECT_EQ(outcome.line->key(), direction.id);
        ASSERT_EQ(outcome.line->stations().size(), direction.stations.size()) << busLine->name;
        EXPECT_EQ(outcome.line->stations().front()->key(), direction.stations.front().id);
    }
    // A line with an empty name leaves no file.
    EXPECT_TRUE(kit::paths::contentsOfDirectory(documentsFile(kCity)).empty());
}

// A reply with a new version whose data the models cannot read as a line: stored, the
// server would call it current from then on, and the line would stay without stations.
TEST_F(FileCacheTest, LineDataThatIsNotALineIsNotStored) {
    const sim::Line& busLine = lineWithDirections(2);
    const sim::Line& unstored = lineWithDirections(1);
    line(byId(busLine, busLine.directions[0]));
    const std::string file = cityFile(busLine.name);
    const std::string stored = contents(file);
    // Each of these fails as a line: no dir, dir not an array, an empty array, an entry that is
    // not a dictionary, missing or empty stations, or a second direction whose stations is text.
    const char* notLines[] = {
        R"({"line":1,"cars":[],"station":{},"lineinfo":{"name":"1路"}})",
        R"({"line":1,"dir":{"id":1,"stations":[{"id":1}]}})",
        R"({"line":1,"dir":[]})",
        R"({"line":1,"dir":["1路"]})",
        R"({"line":1,"dir":[{"id":1}]})",
        R"({"line":1,"dir":[{"id":1,"stations":[]}]})",
        R"({"line":1,"dir":[{"id":1,"stations":[{"id":1}]},{"id":2,"stations":"none"}]})",
    };
    for (const char* data : notLines) {
        SCOPED_TRACE(data);
        // Each body claims the new version 99.
        const std::string body = std::string(R"({"success":true,"tm":99,"data":)") + data + "}";
        simulator.setFault("getnearcarinfov4", reply(body));
        line(byId(busLine, busLine.directions[0]));
        EXPECT_EQ(contents(file), stored);
        // A reply fault serves once, so it is set again for the second line.
        simulator.setFault("getnearcarinfov4", reply(body));
        line(byId(unstored, unstored.directions[0]));
        // A line with no stored file gets none from this data either.
        EXPECT_FALSE(kit::paths::fileExists(cityFile(unstored.name)));
    }
    // The next request still sends the version of the line it has.
    line(byId(busLine, busLine.directions[0]));
    EXPECT_EQ(lastCall("getnearcarinfov4").param("lastmodi"), FileCache::lastmodiFromPath(file));
    EXPECT_EQ(contents(file), stored);
}

// --- Folders -------------------------------------------------------------------------

TEST_F(FileCacheTest, ACityCodeNamesOneFolderInsideTheDocumentsFolder) {
    // Fetches the city list first. Its stored copy must be unchanged at 955.
    cities();
    const Value openCities = cache().openCities();
    kit::paths::library();  // the settings' folder, which saving the city makes
    // A snapshot of the sandbox root, compared at 954 to show nothing was made outside documents.
    const std::vector<std::string> root = kit::paths::contentsOfDirectory(kit::paths::sandboxRoot());
    // These codes would climb out of documents, collide with the cache's own entries, or nest
    // inside kCity's folder.
    const char* codes[] = {"../../outside", "..", "OpenCities", "tracks", "860515/x"};
    for (const char* code : codes) {
        SCOPED_TRACE(code);
        Public::setCityName("外城", code);
        const std::string folder = documentsFile(FileCache::folderNameForCity(code));
        // The folder is always documents joined with the escaped code.
        EXPECT_EQ(FileCache::cityFolder(), folder);
        ASSERT_TRUE(kit::paths::createDirectories(folder));
        // A single reply at version 5, stored as "alllines" inside that city's folder.
        simulator.setFault("get_all_lines", reply(R"({"success":true,"tm":5,"data":[{"id":7,"name":"7路"}]})"));
        ASSERT_EQ(lines().lines.size(), 1u);
        EXPECT_EQ(FileCache::lastmodiFromPath(kit::paths::join(folder, "alllines")), "5");
    }
    EXPECT_EQ(kit::paths::contentsOfDirectory(kit::paths::sandboxRoot()), root);
    EXPECT_EQ(cache().openCities(), openCities);
    // "860515/x" must not create an "x" inside kCity's folder.
    EXPECT_FALSE(kit::paths::fileExists(cityFile("x")));
}

TEST_F(FileCacheTest, TracksKeepToAFolderOfTheirOwn) {
    // A track whose id is also a city's code.
    simulator.setFault("get_track", reply(R"({"success":true,"tm":3,"data":[{"lat":22.5,"lng":114.0}]})"));
    ASSERT_EQ(track(862307).list.size(), 1u);
    // Stored under "tracks", so it does not take the name the city's folder would need.
    EXPECT_EQ(FileCache::lastmodiFromPath(trackFile(862307)), "3");
    EXPECT_EQ(lastCall("get_track").param("lastmodi"), "0");
    track(862307);
    // The second request sends the stored version 3.
    EXPECT_EQ(lastCall("get_track").param("lastmodi"), "3");
    // The city still gets its folder.
    Public::setCityName("广州", "862307");
    // Creating the city folder still works, because no track file is in its way.
    EXPECT_TRUE(kit::paths::createDirectories(FileCache::cityFolder()));
}

TEST_F(FileCacheTest, LaunchRemovesLeftoversAndTheTracksOfOlderVersions) {
    // "%2E." is the escaped folder name for the city code "..".
    const std::string escapedCity = documentsFile("%2E.");
    for (const std::string& folder : {documentsFile("tracks"), escapedCity, documentsFile("photos")})
        ASSERT_TRUE(kit::paths::createDirectories(folder));
    const std::vector<std::string> kept = {documentsFile("OpenCities"), documentsFile("share.png"),
                                           cityFile("alllines"), cityFile("1路"), trackFile(5),
                                           kit::paths::join(escapedCity, "alllines")};
    // A file directly in documents named like a code, and leftovers ending in ".tmp-" with six
    // characters, in any cache folder, are removed. Everything in kept stays.
    const std::vector<std::string> removed = {
        documentsFile("862307"),  // a track beside the city folders
        documentsFile("OpenCities.tmp-aB3dE6"), cityFile("1路.tmp-Xy12Z9"), cityFile("alllines.tmp-000000"),
        trackFile(5) + ".tmp-abcdef", kit::paths::join(escapedCity, "alllines.tmp-ABCDEF")};
    for (const auto& file : kept) ASSERT_TRUE(kit::paths::writeFileAtomically(file, "{}")) << file;
    for (const auto& file : removed) ASSERT_TRUE(kit::paths::writeFileAtomically(file, "{}")) << file;

    cache().removeStaleFiles();
    for (const auto& file : kept) EXPECT_TRUE(kit::paths::fileExists(file)) << file;
    for (const auto& file : removed) EXPECT_FALSE(kit::paths::fileExists(file)) << file;
    // The city folder itself survives as a directory.
    EXPECT_TRUE(kit::paths::isDirectory(documentsFile(kCity)));
    // The test removes share.png itself, since the cache keeps it.
    kit::paths::removeItem(documentsFile("share.png"));
}

TEST_F(FileCacheTest, AFailedWriteIsReportedOnce) {
    lines();  // a write that works
    // A file now stands where the city folder was, so saving "alllines" fails.
    kit::paths::removeItem(documentsFile(kCity));
    ASSERT_TRUE(kit::paths::writeFileAtomically(documentsFile(kCity), "in the way"));
    ::testing::internal::CaptureStderr();
    // Two failing saves in a row.
    lines();
    lines();
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Counts every report line on stderr.
    size_t reports = 0;
    for (size_t at = said.find("FileCache: cannot save"); at != std::string::npos;
         at = said.find("FileCache: cannot save", at + 1))
        ++reports;
    EXPECT_EQ(reports, 1u) << said;
    // The single report names the path that could not be saved.
    EXPECT_NE(said.find(cityFile("alllines")), std::string::npos) << said;
}

// --- Lists -----------------------------------------------------------------------------

TEST_F(FileCacheTest, AllLinesAreStoredAndServeWhileOffline) {
    // Each direction becomes one SubBus, so the expected counts add up directions over all lines
    // and over the open lines.
    size_t directions = 0, open = 0;
    for (const sim::Line* busLine : simulator.city().linesOf(kCity)) {
        directions += busLine->directions.size();
        if (busLine->open) open += busLine->directions.size();
    }

    const LinesOutcome online = lines();
    EXPECT_FALSE(online.error);
    EXPECT_EQ(online.lines.size(), directions);
    EXPECT_EQ(lastCall("get_all_lines").param("lastmodi"), "0");
    // The file keeps the server's version for "lines".
    EXPECT_EQ(FileCache::lastmodiFromPath(cityFile("alllines")),
              std::to_string(simulator.world().version("lines")));

    // Current: the reply is empty and the file answers.
    const LinesOutcome openLines = lines(true);
    EXPECT_EQ(lastCall("get_all_lines").param("lastmodi"), std::to_string(simulator.world().version("lines")));
    EXPECT_FALSE(openLines.error);
    // Only open lines are returned, each with isOpen() true.
    EXPECT_EQ(openLines.lines.size(), open);
    for (const auto& busLine : openLines.lines) EXPECT_TRUE(busLine->isOpen());

    // Offline: the call reports an error but still returns every line from the file, and no toast
    // is shown.
    kit::net::Reachability::setDeviceStatus(NetworkStatus::NotReachable);
    const LinesOutcome offline = lines();
    EXPECT_TRUE(offline.error);
    ASSERT_EQ(offline.lines.size(), directions);
    EXPECT_EQ(offline.lines[0]->key(), online.lines[0]->key());
    EXPECT_EQ(offline.lines[0]->name(), online.lines[0]->name());
    EXPECT_EQ(toast(), "");

    // With neither the network nor a file, the caller gets an error and no lines.
    kit::paths::removeItem(cityFile("alllines"));
    const LinesOutcome nothing = lines();
    EXPECT_TRUE(nothing.error);
    EXPECT_TRUE(nothing.lines.empty());
}

TEST_F(FileCacheTest, CitiesAreStoredAndReadWithoutARequest) {
    // Nothing is stored yet, so openCities() gives an empty array.
    EXPECT_EQ(cache().openCities(), Value::array());
    const ListOutcome first = cities();
    EXPECT_FALSE(first.error);
    ASSERT_TRUE(first.list.isArray());
    EXPECT_GE(first.list.size(), 3u);
    EXPECT_EQ(lastCall("get_realtime_city").param("lastmodi"), "0");
    EXPECT_EQ(cache().openCities(), first.list);

    // openCities() reads the stored file and makes no request.
    const size_t requests = simulator.requests().size();
    cache().openCities();
    EXPECT_EQ(simulator.requests().size(), requests);

    const ListOutcome again = cities();
    // The second request sends the stored version and gets the same list back.
    EXPECT_EQ(lastCall("get_realtime_city").param("lastmodi"), std::to_string(simulator.world().version("cities")));
    EXPECT_EQ(again.list, first.list);

    // A new version replaces the file.
    simulator.bumpVersion("cities");
    cities();
    EXPECT_EQ(FileCache::lastmodiFromPath(documentsFile("OpenCities")),
              std::to_string(simulator.world().version("cities")));
}

TEST_F(FileCacheTest, ATrackWithANewVersionButNoPointsKeepsTheFile) {
    // The second direction of a two-direction line; its id names the track file.
    const sim::Direction& direction = lineWithDirections(2).directions[1];
    const ListOutcome first = track(direction.id);
    const std::string file = trackFile(direction.id);
    EXPECT_EQ(lastCall("get_track").param("sublineID"), std::to_string(direction.id));
    EXPECT_EQ(lastCall("get_track").param("lastmodi"), "0");
    ASSERT_TRUE(first.list.isArray());
    EXPECT_EQ(first.list.size(), direction.track.size());
    const std::string stored = contents(file);

    // A newer version with no points: the file is kept and callers still get the stored points.
    simulator.setFault("get_track", reply(R"({"success":true,"tm":99,"data":[]})"));
    const ListOutcome empty = track(direction.id);
    EXPECT_FALSE(empty.error);
    EXPECT_EQ(empty.list, first.list);
    EXPECT_EQ(contents(file), stored);
}

// --- Faults --------------------------------------------------------------------------

TEST_F(FileCacheTest, ABadReplyLeavesTheStoredFilesAlone) {
    using Kind = sim::Fault::Kind;
    const sim::Line& busLine = lineWithDirections(2);
    const sim::Direction& outbound = busLine.directions[0];
    cities();
    // Stores all four files so that each fault case can check none of them is replaced.
    const Lines stored = lines().lines;
    line(byId(busLine, outbound));
    const Value points = track(outbound.id).list;
    const std::vector<std::string> files = {documentsFile("OpenCities"), cityFile("alllines"),
                                            cityFile(busLine.name), trackFile(outbound.id)};
    std::vector<std::string> before;
    for (const std::string& file : files) before.push_back(contents(file));
    // A new version on the server: every request would otherwise bring new data.
    for (const std::string& dataset : sim::World::datasets()) simulator.bumpVersion(dataset);

    struct Case {
        const char* name;
        std::optional<sim::Fault> fault;  // nothing: the bus API refuses connections
        bool failed;        // reaches callers as an error
        const char* toast;  // after the track's failure
    };
    // Every case but the last fails for callers. The envelope failure with code 10001 shows its
    // own toast text, and the "data as text" reply is not treated as an error.
    const Case cases[] = {
        {"HTTP 500", fault(Kind::Status), true, "查询失败"},
        {"no answer", fault(Kind::Timeout), true, "查询失败"},
        {"refused connection", std::nullopt, true, "查询失败"},
        {"dropped", fault(Kind::Drop), true, "查询失败"},
        {"empty", fault(Kind::Empty), true, "查询失败"},
        {"truncated", fault(Kind::Truncated), true, "查询失败"},
        {"not JSON", fault(Kind::NotJson), true, "查询失败"},
        {"envelope failure", fault(Kind::Envelope, 10001), true, "无此线路"},
        {"data as text", fault(Kind::DataAsText), false, ""},
    };
    // A snapshot of the user defaults. No fault case may change a stored setting.
    const Value settings(kit::UserDefaults::standard().dictionaryRepresentation());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearToast();
        if (c.fault) {
            sim::Fault fault = *c.fault;
            // Sticky, and set for every operation ("*"), so that all four requests in the case
            // meet it.
            fault.sticky = true;
            simulator.setFault("*", fault);
        } else {
            ASSERT_TRUE(simulator.setRefusing("busApi", true));
        }
        // Only the timeout case holds requests unanswered. await then moves the clock past the
        // client's timeout.
        serverSilent = c.fault && c.fault->kind == Kind::Timeout;

        const ListOutcome cityList = cities();
        const LinesOutcome allLines = lines();
        // Neither the city list nor the lines show a toast when they fail.
        EXPECT_EQ(toast(), "");
        const DataOutcome data = line(byId(busLine, outbound));
        const ListOutcome trackPoints = track(outbound.id);
        EXPECT_EQ(toast(), c.toast);

        EXPECT_EQ(cityList.error.has_value(), c.failed);
        EXPECT_EQ(allLines.error.has_value(), c.failed);
        EXPECT_EQ(data.error.has_value(), c.failed);
        EXPECT_EQ(trackPoints.error.has_value(), c.failed);
        // Cities and tracks fall back to the file only when the reply is no error.
        EXPECT_EQ(cityList.list.isNull(), c.failed);
        // When the reply is not an error, the stored points are returned; when it fails, the list
        // is null.
        EXPECT_EQ(trackPoints.list, c.failed ? Value() : points);
        // The lines always do.
        EXPECT_EQ(allLines.lines.size(), stored.size());
        // A line comes back only when the request did not fail.
        EXPECT_EQ(data.line != nullptr, !c.failed);
        for (size_t i = 0; i < files.size(); ++i)
            EXPECT_TRUE(contents(files[i]) == before[i]) << files[i] << " replaced";
        EXPECT_EQ(Value(kit::UserDefaults::standard().dictionaryRepresentation()), settings);
        serverSilent = false;
        // The held requests are let go only when the simulator's address closes.
        if (c.fault && c.fault->kind == Kind::Timeout) {
            // Closes the simulator's address to let the held requests go.
            ASSERT_TRUE(simulator.setRefusing("busApi", true));
        }
        simulator.setRefusing("busApi", false);
        // Reopens the address and clears every fault, so the next case starts clean.
        simulator.clearFaults();
    }
}

}  // namespace

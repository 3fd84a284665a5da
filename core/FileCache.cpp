#include "core/FileCache.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/PublicCity.h"
#include "core/SubBus.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Text.h"
#include "util/DictionaryHelpers.h"
#include "util/ObjectHelpers.h"

namespace {

constexpr std::string_view kAllLinesFile = "alllines";
constexpr std::string_view kTracksFolder = "tracks";
constexpr std::string_view kTypeId = "type_id";

bool isDigit(char byte) { return std::isdigit(static_cast<unsigned char>(byte)) != 0; }

// Names of tracks as older versions kept them, beside the city folders.
bool isNumber(std::string_view name) { return !name.empty() && std::all_of(name.begin(), name.end(), isDigit); }

// One entry inside a folder for any name: "%", "/", "\", NUL, a leading "." and a first
// byte escapeFirst picks become "%XX", so every other "%" starts an escape and the
// mapping can be undone.
std::string escapedName(std::string_view name, bool (*escapeFirst)(std::string_view name)) {
    std::string escaped;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(name[i]);
        const bool reservedStart = i == 0 && (byte == '.' || escapeFirst(name));
        if (reservedStart || byte == '%' || byte == '/' || byte == '\\' || byte == '\0')
            escaped += kit::text::format("%%%02X", byte);
        else
            escaped += char(byte);
    }
    return escaped;
}

bool isNonEmptyArray(const kit::Value& value) { return value.isArray() && value.size() > 0; }

int64_t versionOf(const kit::Value& result) { return getLongLongValueValueForKey(result, "tm", 0); }

// A reply that replaces a stored list: a positive version and something in it.
bool bringsNewList(const kit::Value& result) {
    return result.isDictionary() && versionOf(result) > 0 && isNonEmptyArray(result["data"]);
}

// The file is replaced whole or not at all; a failed write keeps the old file. The
// first failure after a success is reported: a full disk would fail every write.
void storeFile(const std::string& path, const kit::Value& result) {
    static bool failureReported = false;
    if (path.empty()) return;  // names no file
    if (kit::paths::writeFileAtomically(path, result.toJSON())) {
        failureReported = false;
    } else if (!failureReported) {
        failureReported = true;
        std::fprintf(stderr, "FileCache: cannot save %s (%s)\n", path.c_str(), std::strerror(errno));
    }
}

// Static line data the models can build a line from: its directions, each with
// its stations. Anything else must not be stored, as the server would call it current
// from then on and the line would stay without stations.
bool isLineData(const kit::Value& data) {
    const kit::Value& directions = data["dir"];
    if (!isNonEmptyArray(directions)) return false;
    return std::all_of(directions.asArray().begin(), directions.asArray().end(), [](const kit::Value& direction) {
        return direction.isDictionary() && isNonEmptyArray(direction["stations"]);
    });
}

kit::Value storedDictionary(const std::string& path) {
    const std::optional<std::string> bytes = kit::paths::readFile(path);
    if (!bytes) return {};
    std::optional<kit::Value> parsed = kit::Value::parseJSON(*bytes);
    return parsed && parsed->isDictionary() ? std::move(*parsed) : kit::Value();
}

kit::Value dictionaryOrEmpty(const kit::Value& value) {
    return value.isDictionary() ? value : kit::Value::dictionary();
}

// Every fetch is a bus API operation handed on as {"tm", "data"} (or the bare data).
void fetch(const FileCache& cache, const kit::Value& parameters, RequestOptions options,
           TarvexEngine::Completion completion) {
    options.isFileCache = true;
    TarvexEngine::shareEngine()->pathURL(TarvexEngine::busOperationURL(), parameters, "GET", options, &cache,
                                         std::move(completion));
}

// Cities and tracks: an error is handed on as it is; a reply without a new list falls
// back to the stored one.
void fetchList(const FileCache& cache, const std::string& path, const kit::Value& parameters,
               const RequestOptions& options, FileCache::ListHandler completion) {
    fetch(cache, parameters, options, [path, completion = std::move(completion)](const ApiResult& reply) {
        if (!reply.ok()) return completion({}, &reply.error());
        const kit::Value& result = reply.data();
        if (!result.isDictionary()) return completion({}, nullptr);
        if (bringsNewList(result)) {
            storeFile(path, result);
            return completion(result["data"], nullptr);
        }
        const kit::Value stored = FileCache::dataFromPath(path);
        completion(isNonEmptyArray(stored) ? stored : kit::Value(), nullptr);
    });
}

struct LineRequest {
    std::string path;  // empty: the line names no file
    bool byId = true;
    bool byName = false;  // exactly "type_name"; other types ask by name too but never pick by "line"
    int64_t id = 0;
};

// The line direction of a reply whose static part (directions and stations) is
// staticData, with the real-time part (buses, waiting station) of the reply's data.
std::shared_ptr<SubBus> buildLine(const LineRequest& request, const kit::Value& staticData,
                                  const kit::Value& data) {
    const kit::Value& directions = staticData["dir"];
    const kit::Value& first = directions[size_t(0)];
    const kit::Value& last = directions.size() > 0 ? directions[directions.size() - 1] : first;
    const bool twoWays = !(first == last);
    const int64_t lastId = getLongLongValueValueForKey(last, "id", 0);
    const bool pickLast = twoWays && ((request.byId && lastId == request.id) ||
                                      (request.byName && lastId == getLongLongValueValueForKey(data, "line", 0)));
    const kit::Value& chosen = pickLast ? last : first;

    auto line = SubBus::initWithDict(chosen);
    const kit::Value& info = staticData["lineinfo"];
    line->setName(textValueForKey(info, "name", ""));
    line->setIsOpen(getBoolValueForKey(info, "isopen", false));
    line->setOriginal_name(textValueForKey(info, "original_name", ""));
    line->setStations(Station::buildUpWithValue(chosen["stations"]));
    if (twoWays) {
        const kit::Value& other = pickLast ? first : last;
        line->setReturnKey(getLongLongValueValueForKey(other, "id", 0));
        line->setReturnEndStation(textValueForKey(other, "end_station", ""));
    }

    line->setReferStation(Station::initWithDict(data["station"]));
    auto cars = Car::buildUpWithValue(data["cars"]);
    for (const auto& car : cars) car->setStationIndex(line->calculateIndexFromStationKey(car->stationId()));
    line->setCars(std::move(cars));
    return line;
}

}  // namespace

std::shared_ptr<FileCache> FileCache::sharedCache() {
    static const auto shared = kit::make<FileCache>();
    return shared;
}

void FileCache::onGetOpenCitiesFromParam(const kit::Value&, ListHandler completionHandler) {
    const std::string path = kit::paths::join(kit::paths::documents(), "OpenCities");
    fetchList(*this, path,
              kit::Value::dictionary({{"method", "get_realtime_city"}, {"lastmodi", lastmodiFromPath(path)}}),
              RequestOptions{.showErrorDefaultMessage = false}, std::move(completionHandler));
}

kit::Value FileCache::openCities() const {
    const kit::Value cities = dataFromPath(kit::paths::join(kit::paths::documents(), "OpenCities"));
    return cities.isNull() ? kit::Value::array() : cities;
}

void FileCache::onGetAllLinesFromParam(const kit::Value&, LinesHandler completionHandler) {
    const std::string folder = cityFolder();
    const std::string path = folder.empty() ? std::string() : kit::paths::join(folder, kAllLinesFile);
    fetch(*this, kit::Value::dictionary({{"method", "get_all_lines"}, {"lastmodi", lastmodiFromPath(path)}}),
          RequestOptions{.showErrorDefaultMessage = false},
          [path, completion = std::move(completionHandler)](const ApiResult& reply) {
              if (reply.ok() && bringsNewList(reply.data())) {
                  auto lines = SubBus::buildUpWithValue(reply.data()["data"]);
                  storeFile(path, reply.data());
                  return completion(lines, nullptr);
              }
              // Anything else, a failed request included, falls back to the stored lines.
              completion(SubBus::buildUpWithValue(dataFromPath(path)), reply.ok() ? nullptr : &reply.error());
          });
}

void FileCache::onGetOpenLinesFromParam(const kit::Value& param, LinesHandler completionHandler) {
    onGetAllLinesFromParam(param, [completion = std::move(completionHandler)](
                                      const std::vector<std::shared_ptr<SubBus>>& lines, const ApiError* error) {
        std::vector<std::shared_ptr<SubBus>> open;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(open),
                     [](const auto& line) { return line->isOpen(); });
        completion(open, error);
    });
}

void FileCache::onGetTrackFromParam(const kit::Value& param, ListHandler completionHandler) {
    const std::string id = std::to_string(getLongLongValueValueForKey(param, "id", 0));
    const std::string path = kit::paths::join(tracksFolder(), id);
    fetchList(*this, path,
              kit::Value::dictionary(
                  {{"sublineID", id}, {"method", "get_track"}, {"lastmodi", lastmodiFromPath(path)}}),
              RequestOptions{}, std::move(completionHandler));
}

void FileCache::onGetDataFromParam(const kit::Value& param, DataHandler completionHandler) {
    const std::string type = textValueForKey(param, "type", std::string(kTypeId));
    const std::string name = textValueForKey(param, "name", "");
    LineRequest request;
    const std::string folder = cityFolder();
    const std::string file = fileNameForLine(name);
    // Without a name (or a city folder) no version is sent from a file, and nothing is
    // stored: the line's data comes whole with every reply.
    if (!folder.empty() && !file.empty()) request.path = kit::paths::join(folder, file);
    request.byId = type == kTypeId;
    request.byName = type == "type_name";
    request.id = getLongLongValueValueForKey(param, "id", 0);

    kit::Value parameters = dictionaryOrEmpty(param["param"]);
    parameters.set("lastmodi", lastmodiFromPath(request.path));
    if (request.byId) {
        parameters.set("sublineid", std::to_string(request.id));
        parameters.set("method", "getnearcarinfov4");
    } else {
        parameters.set("method", "getnearcarinfov3");
        parameters.set("line_name", name);
    }
    fetch(*this, parameters, RequestOptions::fromValue(param["other_param"]),
          [request, completion = std::move(completionHandler)](const ApiResult& reply) {
              if (!reply.ok()) return completion(nullptr, {}, &reply.error());
              const kit::Value& result = reply.data();
              if (!result.isDictionary()) return completion(nullptr, {}, nullptr);
              const kit::Value& data = result["data"];
              if (data["lines"].isArray()) return completion(nullptr, SubBus::buildUpWithValue(data["lines"]), nullptr);
              // Below 1 the stored directions are current; the buses always come fresh.
              const bool current = versionOf(result) < 1;
              if (!current && isLineData(data)) storeFile(request.path, result);
              completion(buildLine(request, current ? dataFromPath(request.path) : data, data), {}, nullptr);
          });
}

void FileCache::clearLocalData() {
    for (const char* city : {"860515", "862307", "860201"})
        kit::paths::removeItem(kit::paths::join(kit::paths::documents(), city));
}

std::string FileCache::lastmodiFromPath(const std::string& path) {
    return textValueForKey(storedDictionary(path), "tm", "0");
}

kit::Value FileCache::dataFromPath(const std::string& path) { return storedDictionary(path)["data"]; }

void FileCache::removeStaleFiles() {
    const std::string documents = kit::paths::documents();
    kit::paths::removeTemporaryFiles(documents);
    kit::paths::removeTemporaryFiles(tracksFolder());
    for (const std::string& name : kit::paths::contentsOfDirectory(documents)) {
        const std::string path = kit::paths::join(documents, name);
        // City folders begin with a digit or an escape; the folder's other entries with a letter.
        const bool cityFolderName = isDigit(name[0]) || name[0] == '%';
        if (kit::paths::isDirectory(path)) {
            if (cityFolderName) kit::paths::removeTemporaryFiles(path);
        } else if (isNumber(name)) {
            kit::paths::removeItem(path);
        }
    }
}

std::string FileCache::fileNameForLine(std::string_view name) {
    return escapedName(name, [](std::string_view line) { return line == kAllLinesFile; });
}

std::string FileCache::folderNameForCity(std::string_view code) {
    return escapedName(code, [](std::string_view city) { return !isDigit(city[0]); });
}

std::string FileCache::cityFolder() {
    const std::string folder = folderNameForCity(Public::cityNumber());
    return folder.empty() ? std::string() : kit::paths::join(kit::paths::documents(), folder);
}

std::string FileCache::tracksFolder() {
    const std::string folder = kit::paths::join(kit::paths::documents(), kTracksFolder);
    kit::paths::createDirectories(folder);
    return folder;
}

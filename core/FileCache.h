#pragma once
// The slowly changing line data of the bus API (cities with real-time service, a
// city's lines, one line's stations and directions, tracks) kept as JSON files under
// the documents folder, each line's in the folder of its city and the tracks in a
// folder of their own. Every fetch sends the
// stored file's version as "lastmodi"; the server answers with new data and a positive
// version, which replaces the file, or with a version below 1 when the file is current.
// Requests go out with this object as delegate, so no screen's back action cancels them.
// Main thread only: requests start there, and completions and file writes run there.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/TarvexEngine.h"
#include "kit/foundation/Object.h"
#include "kit/foundation/Value.h"

class SubBus;

class FileCache : public kit::Object {
    KIT_OBJECT;

protected:
    FileCache() = default;

public:
    // The error, when there is one, lives only for the duration of the call.
    // list: an array, or null for none.
    using ListHandler = std::function<void(const kit::Value& list, const ApiError* error)>;
    // lines: empty for none.
    using LinesHandler = std::function<void(const std::vector<std::shared_ptr<SubBus>>& lines, const ApiError* error)>;
    // Either the line direction asked for, or the candidates of a name that matched
    // several lines (then line is null), or neither.
    using DataHandler = std::function<void(const std::shared_ptr<SubBus>& line,
                                           const std::vector<std::shared_ptr<SubBus>>& lines, const ApiError* error)>;

    static std::shared_ptr<FileCache> sharedCache();

    // The cities with real-time service (dictionaries with "name" and "code"). A failed
    // request gives the error and never the stored list; a reply without new data gives
    // the stored list.
    void onGetOpenCitiesFromParam(const kit::Value& param, ListHandler completionHandler);
    // The stored cities without a request; an empty array when there is no usable file.
    kit::Value openCities() const;
    // The current city's line directions. Any failure falls back to the stored lines,
    // handed on together with the error.
    void onGetAllLinesFromParam(const kit::Value& param, LinesHandler completionHandler);
    // The same, only the line directions with real-time service.
    void onGetOpenLinesFromParam(const kit::Value& param, LinesHandler completionHandler);
    // The track of the line direction param["id"]: points with "lat" and "lng".
    void onGetTrackFromParam(const kit::Value& param, ListHandler completionHandler);
    // One direction of a line with its stations, its buses and the waiting station the
    // server chose. param: "type" ("type_id", the default, asks by the direction id
    // "id"; anything else by the line name "name"), "name" (also names the line's file),
    // "param" (further request parameters, the rider's "lat" and "lng") and
    // "other_param" (the client's options in their dictionary form, RequestOptions::fromValue).
    void onGetDataFromParam(const kit::Value& param, DataHandler completionHandler);

    // Removes the line folders of the three cities the application serves ("860515",
    // "862307", "860201") with everything in them, so that their data is fetched afresh;
    // failures are ignored.
    void clearLocalData();
    // At launch, before anything is fetched: removes what writes cut short left behind
    // and the tracks that older versions kept beside the city folders, where a track
    // could take a city folder's name.
    void removeStaleFiles();

    // The stored file's version as text; "0" when the file is missing (an empty path
    // names none), unreadable, not JSON or not a dictionary.
    static std::string lastmodiFromPath(const std::string& path);
    // The stored file's "data"; null when the file is missing (an empty path names
    // none), unreadable, not JSON or not a dictionary.
    static kit::Value dataFromPath(const std::string& path);

    // The file name of a line's data in its city's folder. Line names come from riders
    // and servers, so the name is escaped to stay one file inside the folder: "%", "/",
    // "\" and NUL bytes become "%XX" (upper-case hex), as does a leading "." (no ".",
    // ".." or hidden names) and the first byte of a name that is one of the folder's
    // own files ("alllines"). Every other "%" starts an escape, so the mapping can be
    // undone and two names never share a file. The empty name names no file: "".
    static std::string fileNameForLine(std::string_view name);
    // The folder name of a city under the documents folder. City codes come from the
    // server, so they are escaped as line names are; and since the documents folder's
    // own entries all begin with a letter, a first byte that is not a digit is escaped
    // too. Plain codes ("860515") stay as they are; the empty code names no folder: "".
    static std::string folderNameForCity(std::string_view code);
    // The current city's folder; "" when its code names none.
    static std::string cityFolder();
    // The folder of the tracks, created when missing.
    static std::string tracksFolder();
};

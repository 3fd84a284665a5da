#pragma once
// The slowly changing line data of the bus API (cities with real-time service, a
// city's lines, one line's stations and directions, tracks) kept as JSON files under
// the documents folder, each line's in the folder of its city.

#include <memory>

#include "kit/foundation/Object.h"

class FileCache : public kit::Object {
public:
    static std::shared_ptr<FileCache> sharedCache();

    // Removes the line folders of the three cities the application serves ("860515",
    // "862307", "860201") with everything in them, so that their data is fetched afresh;
    // failures are ignored.
    void clearLocalData();
};
